#include "testbed.h"

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>

#include "platform/application.h"
#include "platform/args.h"
#include "platform/text.h"

namespace plt {

std::vector<std::string> g_argv;

std::string U8(const char* utf8) { return pl::Ansi(utf8); }

TempDir::TempDir(const std::string& hint) {
  static std::atomic<int> counter{0};
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  path_ = std::string(base) + "pl-" + std::to_string(GetCurrentProcessId()) + "-" + hint + "-" +
          std::to_string(counter++) + "-" + std::to_string(GetTickCount()) + "\\";
  MakeDirs(path_);
}

TempDir::~TempDir() { RemoveTree(path_); }

void TempDir::Write(const std::string& relative, const std::string& content) const {
  std::string full = path_ + relative;
  MakeDirs(full.substr(0, full.find_last_of('\\') + 1));
  HANDLE h = CreateFileA(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h) << full;
  DWORD written = 0;
  WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(h);
}

void TempDir::MakeDir(const std::string& relative) const { MakeDirs(path_ + relative); }

std::string ReadFile(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string data;
  char buf[65536];
  DWORD n = 0;
  while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n) data.append(buf, n);
  CloseHandle(h);
  return data;
}

bool IsFile(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDir(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {
void CollectFiles(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
  WIN32_FIND_DATAA e;
  HANDLE h = FindFirstFileA((root + rel + "*").c_str(), &e);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = e.cFileName;
    if (name == "." || name == "..") continue;
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CollectFiles(root, rel + name + "\\", out);
    else
      out.push_back(rel + name);
  } while (FindNextFileA(h, &e));
  FindClose(h);
}
}  // namespace

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> out;
  CollectFiles(folder.back() == '\\' ? folder : folder + "\\", "", out);
  std::sort(out.begin(), out.end());
  return out;
}

// ---- RecordingUi ------------------------------------------------------------

int RecordingUi::ShowMessageBox(HWND, const std::string& text, const std::string& caption,
                            UINT flags) {
  boxes.push_back({text, caption, flags});
  return IDOK;
}

PIDLIST_ABSOLUTE RecordingUi::BrowseFolder(BROWSEINFOA& info) {
  browseTitles.push_back(info.lpszTitle ? info.lpszTitle : "");
  if (browseAnswers.empty()) return nullptr;
  std::string answer = browseAnswers.front();
  browseAnswers.pop_front();
  if (answer.empty()) return nullptr;
  PIDLIST_ABSOLUTE pidl = nullptr;
  if (answer == "::drives") {
    SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &pidl);
    return pidl;
  }
  SHParseDisplayName(pl::ToWide(answer).c_str(), nullptr, &pidl, 0, nullptr);
  return pidl;
}

bool RecordingUi::PickColor(CHOOSECOLORA& info) {
  ++colorDialogs;
  lastColorOffered = info.rgbResult;
  if (colorAnswers.empty()) return false;
  info.rgbResult = colorAnswers.front();
  colorAnswers.pop_front();
  return true;
}

bool RecordingUi::PickFont(CHOOSEFONTA& info) {
  ++fontDialogs;
  if (fontAnswers.empty()) return false;
  *info.lpLogFont = fontAnswers.front();
  fontAnswers.pop_front();
  if (!fontColorAnswers.empty()) {
    info.rgbColors = fontColorAnswers.front();
    fontColorAnswers.pop_front();
  }
  return true;
}

void RecordingUi::StartProgram(HWND, const std::string& verb, const std::string& file,
                               const std::string& params, const std::string& dir, int show) {
  starts.push_back({verb, file, params, dir, show});
}

// ---- messages, keys and drops -----------------------------------------------

void Pump() {
  for (int i = 0; i < 3; ++i) {
    pl::Application.ProcessMessages();
    Sleep(1);
  }
}

void PressKey(HWND target, char letter, bool ctrl, bool shift) {
  BYTE keys[256];
  GetKeyboardState(keys);
  BYTE saved[256];
  std::memcpy(saved, keys, sizeof keys);
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  keys[VK_LCONTROL] = keys[VK_CONTROL];
  keys[VK_SHIFT] = shift ? 0x80 : 0;
  keys[VK_LSHIFT] = keys[VK_SHIFT];
  SetKeyboardState(keys);
  PostMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(letter), 1);
  PostMessageA(target, WM_KEYUP, static_cast<WPARAM>(letter), 0xC0000001);
  Pump();
  SetKeyboardState(saved);
}

void DropFiles(HWND window, const std::vector<std::string>& paths) {
  SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  Pump();
}

// ---- pictures and spies ------------------------------------------------------

bool SaveScreenBmp(const RECT& area, const std::string& path) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
  SelectObject(mem, old);
  const DWORD stride = ((w * 3 + 3) / 4) * 4, size = stride * h;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + size;
  bool ok = false;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD n;
    ok = WriteFile(f, &fh, sizeof fh, &n, nullptr) &&
         WriteFile(f, &bi.bmiHeader, sizeof bi.bmiHeader, &n, nullptr) &&
         WriteFile(f, bits, size, &n, nullptr);
    CloseHandle(f);
  }
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok;
}

std::string ShotPath(const std::string& name) {
  char buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("PL_SHOT_DIR", buf, MAX_PATH);
  std::string dir = n && n < MAX_PATH ? std::string(buf, n) + "\\" : std::string();
  return dir + name;
}

namespace {
std::vector<MessageSpy*> g_spies;
}

MessageSpy::MessageSpy(HWND window, UINT message, bool swallow)
    : window_(window), message_(message), swallow_(swallow) {
  g_spies.push_back(this);
  old_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageSpy::Proc)));
}

MessageSpy::~MessageSpy() {
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
  g_spies.erase(std::find(g_spies.begin(), g_spies.end(), this));
}

LRESULT CALLBACK MessageSpy::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  for (MessageSpy* spy : g_spies) {
    if (spy->window_ != hwnd) continue;
    if (msg == spy->message_) {
      spy->commands.push_back(wp);
      if (spy->swallow_) return 0;
    }
    return CallWindowProcA(spy->old_, hwnd, msg, wp, lp);
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// ---- FormTest ---------------------------------------------------------------

void FormTest::SetUp() {
  pl::SetUi(&ui);
  pl::Application.ResetTerminated();
  pl::MovedCount = pl::SkippedCount = 0;
  pl::LastTargetDir.clear();
  pl::DropRoot.clear();
}

void FormTest::TearDown() {
  form.reset();
  Pump();
  pl::Application.ResetTerminated();
  pl::ResetArgs();
  pl::SetUi(nullptr);
}

pl::TForm1& FormTest::Start(const std::string& args) {
  std::string program = dir / "PathLeap.exe";
  pl::SetArgsForTesting(program, "\"" + program + "\" " + args);
  form = std::make_unique<pl::TForm1>();
  ShowWindow(form->Handle(), SW_SHOWNOACTIVATE);
  Pump();
  return *form;
}

void FormTest::Restart(const std::string& args) {
  form.reset();
  Pump();
  Start(args);
}

std::string FormTest::IniValue(const std::string& section, const std::string& key) const {
  char buf[2048];
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "<absent>", buf, sizeof buf,
                           IniPath().c_str());
  return buf;
}

}  // namespace plt

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  plt::g_argv.assign(argv, argv + argc);
  pl::Application.Initialize();
  pl::Application.SetTitle("PathLeap");
  int result = RUN_ALL_TESTS();
  pl::Application.Finalize();
  return result;
}
