// What the Windows tests share: temporary folders, a recording UI seam, a real form.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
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
  explicit TempDir(const std::string& hint = "t");
  ~TempDir();
  // With one trailing backslash.
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + relative; }
  // Creates missing folders on the way.
  void Write(const std::string& relative, const std::string& content) const;
  void MakeDir(const std::string& relative) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
bool IsFile(const std::string& path);
bool IsDir(const std::string& path);
// Every file below a folder, as relative paths, sorted.
std::vector<std::string> ListFiles(const std::string& folder);

// Records what would block or start programs, and answers from queues.
class RecordingUi : public pl::UiSeam {
 public:
  struct Box {
    std::string text, caption;
    UINT flags;
  };
  struct Start {
    std::string verb, file, params, dir;
    int show;
  };
  std::vector<Box> boxes;
  std::vector<Start> starts;
  std::vector<std::string> browseTitles;
  // Answers for the folder browser: a path, "" for cancel, or "::drives" for an item
  // without a file-system path.
  std::deque<std::string> browseAnswers;
  std::deque<COLORREF> colorAnswers;  // empty: cancel
  std::deque<LOGFONTA> fontAnswers;
  std::deque<COLORREF> fontColorAnswers;
  int colorDialogs = 0, fontDialogs = 0;
  COLORREF lastColorOffered = 0;

  int ShowMessageBox(HWND, const std::string& text, const std::string& caption, UINT flags) override;
  PIDLIST_ABSOLUTE BrowseFolder(BROWSEINFOA& info) override;
  bool PickColor(CHOOSECOLORA& info) override;
  bool PickFont(CHOOSEFONTA& info) override;
  void StartProgram(HWND, const std::string& verb, const std::string& file,
                    const std::string& params, const std::string& dir, int show) override;
};

void Pump();
// A key as the user types it with Ctrl (and Shift) held, sent to the focused window.
void PressKey(HWND target, char letter, bool ctrl = true, bool shift = false);
// Builds a drop handle as the shell does and sends it to the window.
void DropFiles(HWND window, const std::vector<std::string>& paths);

// A real form whose program path lies in a temporary folder, so its settings file is its own.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Creates the form with this command line after the program name.
  pl::TForm1& Start(const std::string& args = "");
  void Restart(const std::string& args = "");
  std::string IniPath() const { return dir / "PathLeap.ini"; }
  std::string IniValue(const std::string& section, const std::string& key) const;
  std::string Status() const { return form->StatusBar1.PanelText(); }

  TempDir dir{"form"};
  RecordingUi ui;
  std::unique_ptr<pl::TForm1> form;
};

std::string U8(const char* utf8);  // the system code page text of a UTF-8 literal

// Writes the screen area of a rectangle as a 24-bit BMP file; false if it could not.
bool SaveScreenBmp(const RECT& area, const std::string& path);
// Where a test leaves pictures for the eye: PL_SHOT_DIR, else the working folder.
std::string ShotPath(const std::string& name);

// Records one kind of message reaching a window. With swallow set, the message goes no
// further: the system move command of a press on the label then starts no modal loop.
class MessageSpy {
 public:
  MessageSpy(HWND window, UINT message, bool swallow);
  ~MessageSpy();
  std::vector<WPARAM> commands;

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND window_;
  UINT message_;
  bool swallow_;
  WNDPROC old_;
};

struct SysCommandSpy : MessageSpy {
  explicit SysCommandSpy(HWND window) : MessageSpy(window, WM_SYSCOMMAND, true) {}
};

// Arguments left after the test framework took its own.
extern std::vector<std::string> g_argv;

}  // namespace plt
