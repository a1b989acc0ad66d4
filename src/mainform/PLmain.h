// The main form: a small always-on-top window showing the destination folder, onto which
// files and folders are dropped to be moved.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/graphics.h"
#include "platform/inifile.h"

namespace pl {

enum TBorderStyle { bsNone, bsSingle };

class TForm1 {
 public:
  TForm1();  // creates the window from its layout definition, then runs FormCreate
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return hwnd_; }

  // Form properties. The caption is the source folder.
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Left() const;
  int Top() const;
  void SetLeft(int left);
  void SetTop(int top);
  int Width() const;
  void SetWidth(int width);
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  void Close();

  TFont Font;  // the form's own font
  TLabel Label1;
  TStatusBar StatusBar1;
  TEdit Edit1;
  TPopupMenu PopupMenu1;
  TFontDialog FontDialog1;
  TColorDialog ColorDialog1;
  TMenuItem *popG, *N1, *popF, *popT, *popM, *popZ, *popE, *N3, *popL, *popO, *popW, *popA,
      *N5, *popB, *popS, *N6, *popN, *popH, *N8, *popV, *N4, *popX;

  // Life cycle.
  void FormCreate(void* Sender);
  void FormActivate(void* Sender);
  void FormDestroy(void* Sender);
  // Runs FormDestroy behind the exception boundary; the destructor calls it if nobody did.
  void Destroy();

  // Moving.
  bool MoveOneFile(const std::string& root, const std::string& relative);
  void MoveTree(const std::string& root, const std::string& folder);
  void FormColorNotice();
  void WMDropFiles(HDROP drop);

  // Settings.
  void LoadSettings(const std::string& section);
  void SaveSettings(const std::string& section);

  // Layout and toggles.
  void FitWindow();
  void popBClick(void* Sender);
  void popSClick(void* Sender);
  void Label1DblClick(void* Sender);
  void Label1MouseDown(void* Sender, TMouseButton Button, int Shift, int X, int Y);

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
  std::string PickFolder(const std::string& kind);
  void MakeShortcut(const std::string& linkFile, const std::string& target,
                    const std::string& arguments, const std::string& description,
                    const std::string& workingDir);

  // The window styles for a border style; used at creation and at every style change.
  static void CreateParams(TBorderStyle style, DWORD& windowStyle, DWORD& exStyle);

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  void CreateControls();
  void CreateMenu();
  void ApplyWindowStyles();
  void SetCreationLock(bool locked);
  bool IsDestination(const std::string& folder) const;

  HWND hwnd_ = nullptr;
  TBorderStyle borderStyle_ = bsSingle;
  TColor color_ = clNavy;
  BrushHandle background_;
  bool destroyed_ = false;
  std::string ensuredDir_;  // the target folder last made or found during this drop
};

extern TForm1* Form1;

extern int32_t MovedCount;
extern int32_t SkippedCount;
extern std::string LastTargetDir;
extern std::string DropRoot;
extern std::string DropName;
extern std::unique_ptr<TIniFile> SettingsFile;

// The settings file: argument 0 with the extension ".ini".
std::string SettingsFileName();

// One settings-file object per operation, held in SettingsFile and released (which flushes
// the profile cache) when the operation ends.
struct SettingsScope {
  SettingsScope();
  ~SettingsScope();
  SettingsScope(const SettingsScope&) = delete;
  SettingsScope& operator=(const SettingsScope&) = delete;
  TIniFile& ini() { return *SettingsFile; }
};

}  // namespace pl
