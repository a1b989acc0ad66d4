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
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/inifile.h"
#include "platform/window.h"

namespace pl {

enum TBorderStyle { bsNone, bsSingle };

// The system command that drags a window: move (SC_MOVE) from the caption (HTCAPTION).
constexpr WPARAM kScDragMove = SC_MOVE | HTCAPTION;

class RecordFile;
class EInOutError;

// One drop (or the undoing of one), taken by the window and carried out by the worker
// thread. The worker touches no window: it moves files, writes the record and updates the
// counters, which the window reads on a timer.
struct DropJob {
  enum Kind { Drop, Undo };
  Kind kind = Drop;
  std::wstring id;                      // names the drop in the record
  std::unique_ptr<RecordFile> record;   // null: nothing is recorded
  // An undo: the files the drop moved, in the order they moved, and the folders it made.
  struct Moved {
    std::wstring source, target;
    FileStamp stamp;
  };
  std::vector<Moved> undoMoves;
  std::vector<std::wstring> undoFolders;
  DropJob();
  ~DropJob();

  struct Item {
    std::wstring path, root;
    bool outside = false;  // not in the source folder: its root is its drive's
  };
  std::vector<Item> items;
  std::wstring source, destination;  // as shown when it was dropped

  // Written by the worker while it runs, read by the window's timer.
  std::atomic<int32_t> moved{0}, skipped{0};
  std::atomic<bool> collided{false};
  std::atomic<int32_t> leftBehind{0};  // entries the walk passed over
  std::atomic<int> copyPercent{-1};
  std::atomic<DWORD> fileStart{0};  // tick count when the file in hand was taken
  std::wstring InHand();            // the file in hand
  void SetInHand(const std::wstring& path);

  // Written by the worker, read by the window once the worker has ended.
  size_t itemsStarted = 0, itemsDone = 0;
  int32_t movedAtItem = 0, skippedAtItem = 0;  // the counts after the last whole item
  std::wstring lastTargetDir;
  bool stopped = false;
  std::exception_ptr failure;
  bool restRemains = false;  // a failure left entries of the drop not yet handled

 private:
  SRWLOCK inHandLock_ = SRWLOCK_INIT;
  std::wstring inHand_;
};

// "move:N / no move:M", or for an undo "undo:N / no undo:M".
std::wstring CountsText(DropJob::Kind kind, int32_t done, int32_t notDone);
// What the error box says below a refused move's message: the file, the system's own
// explanation, and whether the rest of the drop was left; and the whole box's text.
std::wstring ExplainedDetail(const EInOutError& e, bool restRemains);
std::wstring BoxText(const EInOutError& e, bool restRemains);
// The local time as the record writes it; a new drop's name in it (when it began, and
// which process ran it).
std::wstring RecordTime();
std::wstring NewJobId();

// The test bed's hold on the worker, called on the worker thread: before each file is
// moved, before a copy across volumes starts, and during it after each part.
enum class MoverStep { Move, Copy, CopyMidway };
extern std::function<void(const std::wstring& source, MoverStep step)> MoverHook;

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
      *N5, *popB, *popS, *N6, *popN, *popH, *N8, *popV, *N4, *popX, *popQ, *popU;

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
  // Drops run one at a time on a worker thread, in the order they came.
  bool DropsPending() const { return running_ != nullptr || !waiting_.empty(); }
  // A stop was asked for the running drop (read from any thread).
  bool StopRequested() const { return InterlockedCompareExchange(&stop_, 0, 0) != 0; }
  // Stops the running drop after the file in hand and forgets the waiting ones.
  void StopDrops();
  void popQClick(void* Sender);
  // Undo: the latest drop in the record not yet undone moves back.
  void popUClick(void* Sender);
  // The record of drops, beside the settings file.
  std::wstring RecordPath() const;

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
  void MakeShortcut(const std::wstring& linkFile, const std::wstring& target,
                    const std::wstring& arguments, const std::wstring& description,
                    const std::wstring& workingDir);

  // The window styles for a border style; used at creation and at every style change.
  static void CreateParams(TBorderStyle style, DWORD& windowStyle, DWORD& exStyle);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // What one drop learns once and uses for every file (the worker's alone).
  struct DropState {
    DropJob* job = nullptr;
    MoveControl control;
    bool destinationKnown = false, destinationFound = false;
    FileId destination;
    // The destination's own name in its parent: only a sub-folder so named can be it.
    bool destinationNamed = false;
    std::wstring destinationName;
    std::wstring root;  // the root last asked about, and whether it is the destination
    bool rootChecked = false, rootIsDestination = false;
    std::wstring ensuredDir;  // the target folder last made or found
    MoveHint moveHint;
    size_t keptNames = 0;  // file names held by the walk, counted as in MoveTree
  };

  void CreateControls();
  void CreateMenu();
  void ApplyWindowStyles();
  void SetCreationLock(bool locked);
  void ShowStatus(const std::wstring& text);
  int StatusTextWidth() const;
  void FitStatusText();
  bool TitleIsCut() const;
  void UpdateTitleHint();
  void KeepStatusBarOnTop();
  void PaintBackground(HDC dc);
  void OnContextMenu(HWND target, LPARAM lp);
  LRESULT OnCommand(WPARAM wp, LPARAM lp);
  void OnDpiChanged(int dpi, const RECT& suggested);
  void LearnDestination();
  bool IsDestination(const std::wstring& folder);
  bool MayBeDestination(const std::wstring& name);
  bool LiesInDestination(const std::wstring& folder);
  bool RootIsDestination(const std::wstring& root);
  void LeaveBehind(const std::wstring& path);
  void Note(const std::vector<std::wstring>& fields);
  bool BeginJob(DropJob& job);
  void RunUndo(DropJob& job);
  // Fills an undo from the record; false when it holds nothing to undo.
  bool PrepareUndo(DropJob& job);
  // What the record tells at start: temporary copies cut off with the program are removed,
  // and whether a drop can be undone.
  void ReadRecordAtStart();
  void UpdateUndoItem();
  // Whether the record still holds a drop to undo.
  void RecordedDropCheck();
  bool undoable_ = false;
  class MoveHere;
  bool MoveFileOfDrop(const std::wstring& root, const std::wstring& relative,
                      const FileStamp* stamp);
  void WalkTree(const std::wstring& root, const std::wstring& folder);
  void RunDrop(DropJob& job);
  static DWORD WINAPI DropThread(void* form);
  void StartNextDrop();
  void OnDropDone();
  void ShowDropProgress();
  void WaitForWorker();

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
  DropState drop_;

  // The drops: the one the worker carries out, those waiting their turn.
  std::unique_ptr<DropJob> running_;
  std::deque<std::unique_ptr<DropJob>> waiting_;
  KernelHandle worker_;
  mutable volatile LONG stop_ = 0;
  bool progressShown_ = false, noticeShown_ = false;
  std::wstring statusBefore_;  // what the status showed before the running drop
};

// Posted by the worker when its drop has ended; the timer that shows a drop's progress.
constexpr UINT kDropDoneMessage = WM_APP + 1;
constexpr UINT_PTR kProgressTimer = 1;
// Once the window is up, the record is read for what a start must know.
constexpr UINT_PTR kRecordTimer = 2;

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
