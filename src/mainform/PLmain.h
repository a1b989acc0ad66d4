// The main form: a small always-on-top window showing the destination folder, onto which
// files and folders are dropped to be moved.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/graphics.h"
#include "platform/inifile.h"
#include "platform/window.h"
#include "mainform/DropMover.h"
#include "mainform/DropWorker.h"
#include "platform/droptarget.h"
#include "platform/heldtip.h"

namespace pl {

class HistoryWindow;
struct RemoteLooks;
void ReleaseLooks(RemoteLooks* looks);

// Called on the thread that looks whether a recent folder on a remote drive is there: with
// false before the look, with true once its answer is kept. Set before the look starts.
extern void (*RemoteLookHook)(const std::wstring& folder, bool looked);

enum TBorderStyle { bsNone, bsSingle };

// The system command that drags a window: move (SC_MOVE) from the caption (HTCAPTION).
constexpr WPARAM kScDragMove = SC_MOVE | HTCAPTION;

class TForm1 : public TWindow {
 public:
  TForm1();  // creates the window from its layout definition, then runs FormCreate
  ~TForm1() override;

  // The caption is the source folder.
  std::wstring Caption() const { return Text(); }
  void SetCaption(const std::wstring& caption) { SetText(caption); }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Dpi() const { return dpi_; }
  void Close();

  TFont Font;  // the form's own font
  TLabel Label1;
  TStatusBar StatusBar1;
  TEdit Edit1;
  TPopupMenu PopupMenu1;
  TFontDialog FontDialog1;
  TColorDialog ColorDialog1;
  TMenuItem *popG, *N1, *popF, *popT, *popM, *popZ, *popE, *N3, *popL, *popO, *popW, *popA,
      *N5, *popB, *popS, *N6, *popN, *popH, *N8, *popV, *N4, *popX, *popQ, *popU, *popR,
      *popY;
  // Recent destinations: the submenu after popT, its items chosen also by Ctrl+1 to Ctrl+9.
  static constexpr int kRecentCount = 9;
  TPopupMenu RecentMenu{kFirstMenuCommand + 900};
  TMenuItem *popD, *popDn[kRecentCount];

  // Life cycle.
  void FormCreate(void* Sender);
  void FormActivate(void* Sender);
  void FormDestroy(void* Sender);
  // Runs FormDestroy behind the exception boundary; the destructor calls it if nobody did.
  void Destroy();

  // Moving. Called here (not by a drop), a move runs at once on this thread.
  bool MoveOneFile(const std::wstring& root, const std::wstring& relative);
  void MoveTree(const std::wstring& root, const std::wstring& folder);
  void FormColorNotice();
  void WMDropFiles(HDROP drop);
  // The files of a drop, however it came, become a job.
  void TakeDrop(shell::DropList list, bool copy = false, std::wstring note = std::wstring());
  // Names given as text (after /D, or by another process of the pair): those that name an
  // existing file or folder by a full path are one drop; the others are named in the status.
  void TakeNamedDrop(const std::vector<std::wstring>& names);
  // Another process hands over a drop for this pair of folders; TRUE when it is taken.
  LRESULT OnHandOver(const COPYDATASTRUCT& data);
  // The window as an OLE drop target: registered once the window is up.
  IDropTarget* DropTarget() { return dropTarget_.get(); }
  const HeldTip& HeldTipWindow() const { return heldTip_; }
  // Drops run one at a time on the worker, in the order they came.
  // The start's own job counts while it has not been queued.
  bool DropsPending() const { return !tidyQueued_ || (worker_ && worker_->Pending()); }
  // A stop was asked for the running drop (read from any thread).
  bool StopRequested() const { return worker_ && worker_->StopRequested(); }
  // The running job's thread has ended, whether or not the window has taken its results.
  bool JobEnded() const { return worker_ && worker_->Ended(); }
  // How long closing waits for the file in hand before it says which file that is.
  static constexpr DWORD kWaitNoticeAfterMs = 5000;
  // Stops the running drop after the file in hand and forgets the waiting ones.
  void StopDrops();
  void popQClick(void* Sender);
  // Undo: this window's latest drop not yet undone moves back.
  void popUClick(void* Sender);
  // Opens the record in the user's editor, through the shell.
  void popRClick(void* Sender);
  // The history of drops: its window opened, or brought forward.
  void popYClick(void* Sender);
  HistoryWindow* History() const { return history_.get(); }
  // From the history: an undo of that drop, a drop of what an earlier one left, a folder
  // opened as Ctrl+G opens the destination.
  void UndoDropById(const std::wstring& id);
  void MoveRestOf(const std::wstring& id, const std::wstring& source,
                  const std::wstring& destination, bool copy);
  void OpenFolder(const std::wstring& folder);
  // The undo running now, once its drop is chosen (by Ctrl+Z or the history): the drop's
  // id, files done and of how many (-1: not yet known).
  bool UndoRunning(std::wstring& id, int64_t& done, int64_t& total) const;
  // The record of drops, beside the settings file, and the folder of its drops' journals.
  std::wstring RecordPath() const;
  std::wstring JournalFolder() const;

  // Settings.
  void LoadSettings(const std::wstring& section);
  void SaveSettings(const std::wstring& section);

  // Layout and toggles.
  void FitWindow();
  void popBClick(void* Sender);
  void popSClick(void* Sender);
  void Label1DblClick(void* Sender);
  void Label1MouseDown(void* Sender, TMouseButton Button, int Shift, int X, int Y);
  // Moves the window onto the nearest screen's work area when it is not visible on one.
  void KeepOnScreen();

  // Commands.
  void popGClick(void* Sender);
  void popFClick(void* Sender);
  void popTClick(void* Sender);
  void popMClick(void* Sender);
  void popZClick(void* Sender);
  void popEClick(void* Sender);
  void popLClick(void* Sender);
  void popOClick(void* Sender);
  void popWClick(void* Sender);
  void popAClick(void* Sender);
  void popNClick(void* Sender);
  void popHClick(void* Sender);
  void popVClick(void* Sender);
  void popXClick(void* Sender);
  std::wstring PickFolder(const std::wstring& kind);
  // A destination chosen (not the default one) goes first in the recent list.
  void RememberDestination(const std::wstring& folder);
  // The recent list as the settings file holds it now: captions, grey for a folder gone.
  void UpdateRecentItems();
  void ChooseRecent(int index);
  // Whether the folder is there; for one on a remote drive, what the last look found (there
  // while none has), so that an offline share never holds the window.
  bool RecentFolderThere(const std::wstring& folder);
  // The listed folders on remote drives are looked at anew, on a thread of their own.
  void LookAtRemote(const std::vector<std::wstring>& folders);
  void MakeShortcut(const std::wstring& linkFile, const std::wstring& target,
                    const std::wstring& arguments, const std::wstring& description,
                    const std::wstring& workingDir);

  // The window styles for a border style; used at creation and at every style change.
  static void CreateParams(TBorderStyle style, DWORD& windowStyle, DWORD& exStyle);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CreateControls();
  void CreateMenu();
  void ApplyWindowStyles();
  void SetCreationLock(bool locked);
  void LeaveCreationMode();
  void ShowStatus(const std::wstring& text);
  int StatusTextWidth() const;
  // A /F or /T that named no folder: said in the status bar until the first drop.
  void ShowStartNotice(const std::wstring& source, const std::wstring& destination);
  std::wstring startNotice_;
  bool TitleIsCut() const;
  void UpdateTitleHint();
  void KeepStatusBarOnTop();
  void PaintBackground(HDC dc);
  void OnContextMenu(HWND target, LPARAM lp);
  LRESULT OnCommand(WPARAM wp, LPARAM lp);
  void OnDpiChanged(int dpi, const RECT& suggested);
  // A job's request for the worker, with the record's place.
  DropRequest NewRequest(DropRequest::Kind kind);
  // The undo item for the folders shown now, from what the last job found; greyed where
  // it found nothing for them.
  void UpdateUndoItem();
  const UndoOffer* OfferHere() const;
  void UndoKeyWhileGreyed();
  bool creating_ = false;  // a destination is being typed: Ctrl+Z cancels that instead
  // How a job ended: its counts, and for an undo what came back, for a drop what it left.
  std::wstring EndText(const DropRequest& request, const DropResult& result,
                       const std::wstring& counts) const;
  // What the status says of an undo that took up no drop, and the line under an undo's
  // counts for the files it left for now.
  static std::wstring NoUndoText(const DropResult& result);
  static std::wstring NotYetLine(const DropResult& result);
  std::vector<UndoOffer> undoOffers_;
  void StartNextDrop();
  // The running job has ended: its serial number, from its done message or the timer.
  void OnDropDone(unsigned serial);
  void ShowDropProgress();
  // Asks Windows to wait while a drop or an undo runs, and no longer when none does.
  void UpdateShutdownRequest();
  bool shutdownBlocked_ = false;
  // After a stop: waits for the file in hand, saying after a while which it is.
  void WaitForFileInHand();

  TBorderStyle borderStyle_ = bsSingle;
  TColor color_ = clNavy;
  int dpi_ = 96;
  bool destroyed_ = false;
  bool fitting_ = false;  // FitWindow is resizing: the bar and tooltip follow at its end
  DWORD laidOutSize_ = 0;  // the client size (as WM_SIZE gives it) they last followed
  // FitWindow's one resize asks for the label's width; the margin and the width the bar's
  // text needs are added once the system has set its limits on that width.
  struct FitWidth {
    int margin = 0, atLeast = 0;
    MINMAXINFO limits{};
    bool limitsKnown = false;
  } fitWidth_;
  void FitToLimits(WINDOWPOS& pos);
  int WorkAreaWidth() const;

  std::unique_ptr<DropWorker> worker_;
  // Shared with the look's thread, which may outlive the window.
  struct LooksRelease {
    void operator()(RemoteLooks* looks) const { ReleaseLooks(looks); }
  };
  std::unique_ptr<RemoteLooks, LooksRelease> remoteLooks_;
  std::unique_ptr<HistoryWindow> history_;
  // Files held over the window: where they would go, shown until they leave or drop.
  std::unique_ptr<FileDropTarget> dropTarget_;
  bool dropRegistered_ = false;
  void RegisterDropTarget();
  // The start's tidying job, queued before any other.
  void QueueTidy();
  bool tidyQueued_ = false;
  UINT handOverQuery_ = 0;  // the message another process asks whether this is PathLeap
  bool CanTakeDrop() const;
  FileDropTarget::Words ShowHeld(size_t count, const std::wstring& first, bool takes, bool copy,
                                 bool described);
  // Beside the window while files are held, for a drag whose image shows no description.
  HeldTip heldTip_;
  void HideHeld();
  // A drop let go while none is taken: the status bar says why nothing was done.
  void RefuseDrop();
  struct Held {
    bool shown = false;
    std::wstring status, hint;        // what the window showed before
    std::wstring heldStatus, heldHint;  // what it shows while files are held
  } held_;
  bool progressShown_ = false, noticeShown_ = false;
  std::wstring statusBefore_;  // what the status showed before the running drop
  DWORD jobStart_ = 0;         // when the running job started
};

// Posted by the worker when its drop has ended; the timer that shows a drop's progress.
constexpr UINT kDropDoneMessage = WM_APP + 1;
// Set at the end of the start: what the start leaves to the time after the window is up.
constexpr UINT_PTR kAfterStartTimer = 2;
constexpr UINT kAfterStartMs = 100;
constexpr UINT_PTR kProgressTimer = 1;

extern TForm1* Form1;

extern int32_t MovedCount;
extern int32_t SkippedCount;
extern std::wstring LastTargetDir;
extern std::wstring DropRoot;
extern std::wstring DropName;
extern std::unique_ptr<TIniFile> SettingsFile;

// The settings file: argument 0 with the extension ".ini".
std::wstring SettingsFileName();

// One settings-file object per operation, held in SettingsFile and released (which flushes
// the profile cache) when the operation ends; an operation inside another uses the outer
// one's object and lock.
class SettingsScope {
 public:
  SettingsScope();
  ~SettingsScope();
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;
  TIniFile& ini() { return *SettingsFile; }

 private:
  bool nested_;
};

}  // namespace pl
