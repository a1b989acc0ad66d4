// What the Windows tests share: temporary folders, a recording UI seam, a real form.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fsutil.h"
#include "mainform/PLmain.h"
#include "platform/ui_seam.h"

namespace plt {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  explicit TempDir(const std::wstring& hint = L"t");
  ~TempDir();
  // With one trailing backslash.
  const std::wstring& Path() const { return path_; }
  std::wstring operator/(const std::wstring& relative) const { return path_ + relative; }
  // Creates missing folders on the way.
  void Write(const std::wstring& relative, const std::string& content) const;
  void MakeDir(const std::wstring& relative) const;

 private:
  std::wstring path_;
};

std::string ReadFile(const std::wstring& path);
bool IsFile(const std::wstring& path);
bool IsDir(const std::wstring& path);
// Every file below a folder, as relative paths, sorted.
std::vector<std::wstring> ListFiles(const std::wstring& folder);
// The path without its last character (a folder as the shell delivers it).
std::wstring TrimLast(const std::wstring& s);

// The Linux path of a Windows path, and a Linux program run to its end (links and mounts
// that Windows calls cannot make here): its exit code, or -1 when it did not start or did
// not end within thirty seconds. The words of the command line are split at blanks.
std::string UnixPath(const std::wstring& path);
int RunUnix(const std::string& commandLine);
// The same started and left running; false when it did not start.
bool StartUnix(const std::string& commandLine);
// A folder made read-only by a bind mount of itself (false where mounting is not allowed),
// and the mount taken away again.
bool BindReadOnly(const std::wstring& folder);
void Unmount(const std::wstring& folder);

// Records what would block or start programs, and answers from queues.
class RecordingUi : public pl::UiSeam {
 public:
  struct Box {
    std::wstring text, caption;
    UINT flags;
  };
  struct Start {
    std::wstring verb, file, params, dir;
    int show;
  };
  std::vector<Box> boxes;
  // What the boxes answer, in turn; IDOK once these are used up.
  std::deque<int> boxAnswers;
  std::vector<Start> starts;
  std::vector<std::wstring> browseTitles;
  // Answers for the folder browser: a path, "" for cancel, or "::drives" for an item
  // without a file-system path.
  std::deque<std::wstring> browseAnswers;
  std::deque<COLORREF> colorAnswers;  // empty: cancel
  std::deque<LOGFONTW> fontAnswers;
  std::deque<COLORREF> fontColorAnswers;
  int colorDialogs = 0, fontDialogs = 0;
  // Run while the colour dialog is open, before it answers.
  std::function<void()> whileColorDialogOpen;
  COLORREF lastColorOffered = 0;
  CHOOSEFONTW lastFontDialog{};

  int ShowMessageBox(HWND, const std::wstring& text, const std::wstring& caption,
                     UINT flags) override;
  PIDLIST_ABSOLUTE BrowseFolder(BROWSEINFOW& info) override;
  bool PickColor(CHOOSECOLORW& info) override;
  bool PickFont(CHOOSEFONTW& info) override;
  // Every start is recorded; while startFails is set, each is answered as not started.
  bool startFails = false;
  bool StartProgram(HWND, const std::wstring& verb, const std::wstring& file,
                    const std::wstring& params, const std::wstring& dir, int show) override;
  // The requests to Windows about shutting down: "block: <reason>" or "allow".
  std::vector<std::wstring> shutdownRequests;
  void BlockShutdown(HWND, const std::wstring& reason) override {
    shutdownRequests.push_back(L"block: " + reason);
  }
  void AllowShutdown(HWND) override { shutdownRequests.push_back(L"allow"); }
  // The program the shell gives a kind of file: answered from the front of the queue, ""
  // or an empty queue for none; each question is kept.
  std::deque<std::wstring> programAnswers;
  std::vector<std::wstring> programsAsked;
  std::wstring ProgramFor(const std::wstring& extension) override;
};

void Pump();
// What the status says after an undo with these counts: the counts, then the drop the undo
// item named when Ctrl+Z was last pressed.
std::wstring Undone(const std::wstring& counts);
// The text a real tooltip control of the owner holds for that tool; "(no tooltip)" where no
// tooltip of the owner has it.
std::wstring ToolTipText(HWND owner, HWND tool);
// A key as the user types it with Ctrl (and Shift) held, sent to the focused window.
void PressKey(HWND target, char letter, bool ctrl = true, bool shift = false);
// Builds a drop handle as the shell does and sends it to the window, then waits, handling
// messages, until the form has carried out every drop (and shown any box).
void DropFiles(HWND window, const std::vector<std::wstring>& paths);
// The same without waiting: the drop is taken and runs on the worker.
void SendDrop(HWND window, const std::vector<std::wstring>& paths);
// Handles messages until the form has no drop running or waiting; false after two minutes.
bool WaitForDrops();
// Handles messages until a condition holds; false after the time given. The condition is
// looked at again after every message and whenever `wake` (an event, a process) is
// signalled.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000, HANDLE wake = nullptr);

// Tells of every change of a name in a folder (a file made, renamed or deleted there).
class FolderChanges {
 public:
  explicit FolderChanges(const std::wstring& folder);
  ~FolderChanges();
  FolderChanges(const FolderChanges&) = delete;
  FolderChanges& operator=(const FolderChanges&) = delete;
  // Handles messages until a condition holds, looked at again on every change; false after
  // the time given.
  bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);
  // The same without handling messages.
  bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000);

 private:
  HANDLE change_;
};

// Holds the form's worker just before it moves (or starts to copy) the first file for which
// `at` is true, until released or until the form asks the drop to stop (as the file in hand
// would end); at the latest when the hold goes out of scope, which also waits for the drops.
class WorkerHold {
 public:
  explicit WorkerHold(std::function<bool(const std::wstring& source)> at,
                      pl::MoverStep step = pl::MoverStep::Move);
  ~WorkerHold();
  WorkerHold(const WorkerHold&) = delete;
  WorkerHold& operator=(const WorkerHold&) = delete;
  // Handles messages until the worker is held; false after thirty seconds.
  bool WaitReached();
  void Release();
  std::wstring HeldFile() const { return held_; }
  // Held until released even when the drop is stopped, as a file on a hung share would.
  std::atomic<bool> keepThroughStop{false};

 private:
  std::function<bool(const std::wstring&)> at_;
  HANDLE reached_, release_;
  std::atomic<bool> taken_{false};
  std::wstring held_;
};

// Where the program of that folder keeps its drops' journals: every test that needs them
// asks here.
std::wstring JournalsOf(const std::wstring& programFolder);

// A real form whose program path lies in a temporary folder, so its settings file is its own.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Creates the form with this command line after the program name, and (settled) waits
  // for the job the start leaves to the time after the window is up.
  pl::TForm1& Start(const std::wstring& args = L"", bool settled = true);
  void Restart(const std::wstring& args = L"");
  std::wstring IniPath() const { return dir / L"PathLeap.ini"; }
  std::wstring Journals() const { return JournalsOf(dir.Path()); }
  // A value as the file holds it, in its code page; "<absent>" when missing.
  std::string IniValue(const std::wstring& section, const std::string& key) const;
  void Put(const std::wstring& section, const std::string& key, const std::string& value) const;
  std::wstring Status() const { return form->StatusBar1.PanelText(); }

  TempDir dir{L"form"};
  RecordingUi ui;
  std::unique_ptr<pl::TForm1> form;
};

// A form started on a source and a destination folder of its own.
class FolderFormTest : public FormTest {
 protected:
  std::wstring Args() const { return L"/F" + src.Path() + L" /T" + dst.Path(); }
  void StartOnFolders() { Start(Args()); }
  void Drop(const std::vector<std::wstring>& paths) { DropFiles(form->Handle(), paths); }
  TempDir src{L"src"}, dst{L"dst"};
};

// The same, started at once.
class StartedFormTest : public FolderFormTest {
 protected:
  void SetUp() override {
    FolderFormTest::SetUp();
    StartOnFolders();
  }
};

std::string U8(const char* utf8);  // the system code page text of a UTF-8 literal
std::string Narrow(const std::wstring& ansiSpellable);  // the code page's text of a path

// Writes the screen area of a rectangle as a 24-bit BMP file; false if it could not.
bool SaveScreenBmp(const RECT& area, const std::wstring& path);
// Where a test leaves pictures for the eye: PL_SHOT_DIR, else the working folder.
std::wstring ShotPath(const std::wstring& name);

// Records one kind of message reaching a window. With swallow set, the message goes no
// further: the system move command of a press on the label then starts no modal loop.
class MessageSpy {
 public:
  MessageSpy(HWND window, UINT message, bool swallow);
  ~MessageSpy();
  std::vector<WPARAM> commands;
  // Called with each such message before it goes on.
  std::function<void(WPARAM, LPARAM)> onMessage;

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND window_;
  UINT message_;
  bool swallow_;
  WNDPROC old_;
};

// Runs `act` once inside the next modal loop of this thread that `owner` owns (a menu, a
// box, a dialog), as soon as that loop waits for input with its window shown: a menu or a
// dialog then sends the owner WM_ENTERIDLE. A message box sends none; it is activated as it
// is set up, and a timer set then runs `act` from its loop once it shows. Should neither
// come within ten seconds, `act` runs then all the same (and finds no loop): the test
// fails rather than hangs.
class InModalLoop {
 public:
  InModalLoop(HWND owner, std::function<void()> act);
  ~InModalLoop();
  InModalLoop(const InModalLoop&) = delete;
  InModalLoop& operator=(const InModalLoop&) = delete;

 private:
  static void CALLBACK Soon(HWND, UINT, UINT_PTR, DWORD);
  static void CALLBACK Late(HWND, UINT, UINT_PTR, DWORD);
  static LRESULT CALLBACK Activating(int code, WPARAM wp, LPARAM lp);
  void Act();
  MessageSpy idle_;
  std::function<void()> act_;
  HHOOK hook_ = nullptr;
  UINT_PTR soon_ = 0, late_ = 0;
  HWND activated_ = nullptr;
  bool askedServer_ = false;
  bool done_ = false;
};

struct SysCommandSpy : MessageSpy {
  explicit SysCommandSpy(HWND window) : MessageSpy(window, WM_SYSCOMMAND, true) {}
};

// Run as `<tests> --second-window <program> <source> <destination> <item> <event prefix>`:
// a second process with a window of its own on one program folder, driven through named
// events (<prefix>-ready, -go, -dropped, -undo, -undone, -close). With "hold-undo" after
// the prefix it drops nothing, and its undo is held before the file named as the item
// goes back: -held once it is, and on until -release.
int SecondWindow(const std::vector<std::wstring>& args);
// "--held-drop program source destination item prefix n [copy]": a second window that drops
// the item (with "copy", as a drop with Ctrl held) and holds its worker before the file after
// the n-th, saying so through the event "<prefix>-held"; it waits there until the test ends
// the process.
int HeldDropWindow(const std::vector<std::wstring>& args);
// Starts such a window (this program, "--held-drop", folders given without their last
// backslash), waits until its worker is held, then until `ready` (when given) is true, and
// ends the process. True when it was held and ready in time.
bool DropHeldAndKilled(const std::wstring& program, const std::wstring& source,
                       const std::wstring& destination, const std::wstring& item, int after,
                       bool copy = false, const std::function<bool()>& ready = {});

// Arguments left after the test framework took its own.
extern std::vector<std::wstring> g_argv;

}  // namespace plt
