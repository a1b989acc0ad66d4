#include "testbed.h"

#include <shlobj.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "files_object.h"
#include "mainform/JournalFolder.h"
#include "platform/application.h"
#include "platform/record.h"
#include "platform/args.h"
#include "platform/fs/folders.h"
#include "platform/fs/listing.h"
#include "platform/fs/pathtext.h"
#include "platform/handles.h"
#include "platform/system_functions.h"
#include "platform/text.h"

namespace plt {

std::vector<std::wstring> g_argv;

std::string U8(const char* utf8) { return pl::Ansi(utf8); }

std::string Narrow(const std::wstring& path) {
  std::string s;
  EXPECT_TRUE(pl::ToAnsiExact(path, s));
  return s;
}

std::wstring TrimLast(const std::wstring& s) { return s.substr(0, s.size() - 1); }

TempDir::TempDir(const std::wstring& hint) {
  static std::atomic<int> counter{0};
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  path_ = std::wstring(base) + L"pl-" + std::to_wstring(GetCurrentProcessId()) + L"-" + hint +
          L"-" + std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount()) + L"\\";
  MakeDirs(path_);
}

TempDir::~TempDir() { RemoveTree(path_); }

void TempDir::Write(const std::wstring& relative, const std::string& content) const {
  ASSERT_TRUE(WriteFileData(path_ + relative, content)) << pl::ToUtf8(path_ + relative);
}

void TempDir::MakeDir(const std::wstring& relative) const { MakeDirs(path_ + relative); }

std::string ReadFile(const std::wstring& path) {
  pl::FileHandle h(CreateFileW(pl::LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  if (!h) return "<missing>";
  std::string data;
  char buf[65536];
  DWORD n = 0;
  while (::ReadFile(h.get(), buf, sizeof buf, &n, nullptr) && n) data.append(buf, n);
  return data;
}

bool IsFile(const std::wstring& path) { return pl::FileExists(path); }

bool IsDir(const std::wstring& path) { return pl::DirectoryExists(path); }

namespace {
void CollectFiles(const std::wstring& root, const std::wstring& rel,
                  std::vector<std::wstring>& out) {
  pl::DirListing listing(root + rel);
  pl::DirEntry e;
  while (listing.Next(e)) {
    if (e.name == L"." || e.name == L"..") continue;
    if (e.IsFolder() && !e.IsLink())
      CollectFiles(root, rel + e.name + L"\\", out);
    else if (!e.IsFolder())
      out.push_back(rel + e.name);
  }
}
}  // namespace

std::vector<std::wstring> ListFiles(const std::wstring& folder) {
  std::vector<std::wstring> out;
  CollectFiles(folder.back() == L'\\' ? folder : folder + L"\\", L"", out);
  std::sort(out.begin(), out.end());
  return out;
}

std::string UnixPath(const std::wstring& path) {
  using Fn = char*(CDECL*)(LPCWSTR);
  static const auto toUnix = reinterpret_cast<Fn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return std::string();
  char* unix = toUnix(pl::FullPath(path).c_str());
  if (!unix) return std::string();
  std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

namespace {
bool CreateUnixProcess(std::wstring line) {
  const std::wstring program = L"Z:" + line.substr(0, line.find(L' '));
  std::wstring exe = program;
  std::replace(exe.begin(), exe.end(), L'/', L'\\');
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Wine starts a Linux program without a process handle (both handles stay null).
  if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return false;
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  return true;
}
}  // namespace

bool StartUnix(const std::string& commandLine) {
  return CreateUnixProcess(pl::FromUtf8(commandLine));
}

int RunUnix(const std::string& commandLine) {
  // A Linux program gives no handle to wait on: a shell runs it, then leaves its exit code
  // in a file of a folder watched for it. The shell splits the words as Wine does (at
  // blanks) and expands no patterns.
  static TempDir ends(L"unix");
  static std::atomic<int> serial{0};
  const std::wstring name = L"end-" + std::to_wstring(serial++);
  const std::string done = UnixPath(ends / name);
  FolderChanges changes(ends.Path());
  const std::wstring line = L"/bin/sh -c \"set -f; $@; echo $? >" + pl::FromUtf8(done) +
                            L".part; mv " + pl::FromUtf8(done) + L".part " +
                            pl::FromUtf8(done) + L"\" sh " + pl::FromUtf8(commandLine);
  if (done.empty() || !CreateUnixProcess(line)) return -1;
  if (!changes.WaitUntil([&] { return IsFile(ends / name); }, 30000)) return -1;
  const std::string code = ReadFile(ends / name);
  DeleteFileW((ends / name).c_str());
  return std::atoi(code.c_str());
}

bool BindReadOnly(const std::wstring& folder) {
  const std::string point = UnixPath(folder);
  if (point.empty()) return false;
  // One command: mount makes the bind mount and its read-only remount.
  RunUnix("/bin/mount --bind -o ro " + point + " " + point);
  const std::wstring probe = (folder.back() == L'\\' ? folder : folder + L"\\") + L"probe";
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  CloseHandle(h);
  return false;
}

void Unmount(const std::wstring& folder) { RunUnix("/bin/umount " + UnixPath(folder)); }

// ---- RecordingUi ------------------------------------------------------------

int RecordingUi::ShowMessageBox(HWND, const std::wstring& text, const std::wstring& caption,
                                UINT flags) {
  boxes.push_back({text, caption, flags});
  if (boxAnswers.empty()) return IDOK;
  const int answer = boxAnswers.front();
  boxAnswers.pop_front();
  return answer;
}

PIDLIST_ABSOLUTE RecordingUi::BrowseFolder(BROWSEINFOW& info) {
  browseTitles.push_back(info.lpszTitle ? info.lpszTitle : L"");
  if (browseAnswers.empty()) return nullptr;
  std::wstring answer = browseAnswers.front();
  browseAnswers.pop_front();
  if (answer.empty()) return nullptr;
  PIDLIST_ABSOLUTE pidl = nullptr;
  if (answer == L"::drives") {
    SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &pidl);
    return pidl;
  }
  SHParseDisplayName(answer.c_str(), nullptr, &pidl, 0, nullptr);
  return pidl;
}

bool RecordingUi::PickColor(CHOOSECOLORW& info) {
  ++colorDialogs;
  lastColorOffered = info.rgbResult;
  if (whileColorDialogOpen) whileColorDialogOpen();
  if (colorAnswers.empty()) return false;
  info.rgbResult = colorAnswers.front();
  colorAnswers.pop_front();
  return true;
}

bool RecordingUi::PickFont(CHOOSEFONTW& info) {
  ++fontDialogs;
  lastFontDialog = info;
  if (fontAnswers.empty()) return false;
  *info.lpLogFont = fontAnswers.front();
  fontAnswers.pop_front();
  if (!fontColorAnswers.empty()) {
    info.rgbColors = fontColorAnswers.front();
    fontColorAnswers.pop_front();
  }
  return true;
}

bool RecordingUi::StartProgram(HWND, const std::wstring& verb, const std::wstring& file,
                               const std::wstring& params, const std::wstring& dir, int show) {
  starts.push_back({verb, file, params, dir, show});
  return !startFails;
}

std::wstring RecordingUi::ProgramFor(const std::wstring& extension) {
  programsAsked.push_back(extension);
  if (programAnswers.empty()) return std::wstring();
  std::wstring answer = programAnswers.front();
  programAnswers.pop_front();
  return answer;
}

// ---- messages, keys and drops -----------------------------------------------

namespace {
std::wstring g_namedByUndoItem;  // what the undo item named at the last Ctrl+Z
}  // namespace

std::wstring ToolTipText(HWND owner, HWND tool) {
  struct Search {
    HWND owner, tool;
    std::wstring text;
  } search{owner, tool, L"(no tooltip)"};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND wnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        wchar_t cls[64];
        GetClassNameW(wnd, cls, 64);
        if (std::wstring(cls) != TOOLTIPS_CLASSW || GetWindow(wnd, GW_OWNER) != s->owner)
          return TRUE;
        wchar_t text[2048] = L"";
        TOOLINFOW ti{};
        ti.cbSize = TTTOOLINFOW_V2_SIZE;
        ti.hwnd = s->owner;
        ti.uId = reinterpret_cast<UINT_PTR>(s->tool);
        if (!SendMessageW(wnd, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti))) return TRUE;
        ti.lpszText = text;
        SendMessageW(wnd, TTM_GETTEXTW, 2048, reinterpret_cast<LPARAM>(&ti));
        s->text = text;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.text;
}

std::wstring Undone(const std::wstring& counts) {
  return g_namedByUndoItem.empty() ? counts : counts + L"  " + g_namedByUndoItem;
}

void Pump() {
  for (int i = 0; i < 3; ++i) {
    pl::Application.ProcessMessages();
    // What the X server sends back comes with no sign to wait for: a moment for it.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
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
  if (letter == 'Z' && ctrl && !shift && pl::Form1) {
    // The item's own words hold no two blanks in a row: what follows them names the drop.
    const std::wstring caption = pl::Form1->popU->Caption;
    const size_t gap = caption.find(L"  ");
    g_namedByUndoItem = gap == std::wstring::npos ? L"" : caption.substr(gap + 2);
  }
  PostMessageW(target, WM_KEYDOWN, static_cast<WPARAM>(letter), 1);
  PostMessageW(target, WM_KEYUP, static_cast<WPARAM>(letter), 0xC0000001);
  Pump();
  SetKeyboardState(saved);
}

void SendDrop(HWND window, const std::vector<std::wstring>& paths) {
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
}

void DropFiles(HWND window, const std::vector<std::wstring>& paths) {
  SendDrop(window, paths);
  EXPECT_TRUE(WaitForDrops());
}

namespace {
// Handles messages until `done`; after `wake` is signalled, `rearm` (if any) runs.
bool PumpWaiting(const std::function<bool()>& done, DWORD timeoutMs, HANDLE wake,
                 const std::function<void()>& rearm) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    // Also every 20 ms: the worker and the form change some of what is looked at (counts,
    // flags) with no message or event to wait on.
    if (MsgWaitForMultipleObjects(wake ? 1 : 0, &wake, FALSE, 20, QS_ALLINPUT) == WAIT_OBJECT_0 &&
        wake && rearm)
      rearm();
    pl::Application.ProcessMessages();
  }
  return true;
}
}  // namespace

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs, HANDLE wake) {
  return PumpWaiting(done, timeoutMs, wake, nullptr);
}

FolderChanges::FolderChanges(const std::wstring& folder)
    : change_(FindFirstChangeNotificationW(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME)) {
  EXPECT_NE(INVALID_HANDLE_VALUE, change_) << pl::ToUtf8(folder);
}

FolderChanges::~FolderChanges() {
  if (change_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(change_);
}

bool FolderChanges::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  if (change_ == INVALID_HANDLE_VALUE) return false;
  return PumpWaiting(done, timeoutMs, change_, [this] { FindNextChangeNotification(change_); });
}

bool FolderChanges::WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  if (change_ == INVALID_HANDLE_VALUE) return false;
  const DWORD start = GetTickCount();
  while (!done()) {
    const DWORD waited = GetTickCount() - start;
    if (waited > timeoutMs) return false;
    if (WaitForSingleObject(change_, timeoutMs - waited) == WAIT_OBJECT_0)
      FindNextChangeNotification(change_);
  }
  return true;
}

bool WaitForDrops() {
  const bool idle = PumpUntil([] { return !pl::Form1 || !pl::Form1->DropsPending(); }, 120000);
  Pump();
  return idle;
}

WorkerHold::WorkerHold(std::function<bool(const std::wstring&)> at, pl::MoverStep step)
    : at_(std::move(at)),
      reached_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  pl::MoverHook = [this, step](const std::wstring& source, pl::MoverStep now) {
    if (now != step || taken_ || !at_(source)) return;
    taken_ = true;
    held_ = source;
    SetEvent(reached_);
    // The release is an event; the form's request to stop is a flag, looked at every 10 ms.
    for (int waited = 0; waited < 6000 || keepThroughStop; ++waited)
      if (WaitForSingleObject(release_, 10) == WAIT_OBJECT_0 ||
          (!keepThroughStop && pl::Form1 && pl::Form1->StopRequested()))
        break;
  };
}

WorkerHold::~WorkerHold() {
  Release();
  WaitForDrops();
  pl::MoverHook = nullptr;
  CloseHandle(reached_);
  CloseHandle(release_);
}

bool WorkerHold::WaitReached() {
  return PumpUntil([this] { return WaitForSingleObject(reached_, 0) == WAIT_OBJECT_0; }, 30000,
                   reached_);
}

void WorkerHold::Release() { SetEvent(release_); }

// ---- pictures and spies ------------------------------------------------------

bool SaveScreenBmp(const RECT& area, const std::wstring& path) {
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
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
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

std::wstring ShotPath(const std::wstring& name) {
  wchar_t buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"PL_SHOT_DIR", buf, MAX_PATH);
  std::wstring dir = n && n < MAX_PATH ? std::wstring(buf, n) + L"\\" : std::wstring();
  return dir + name;
}

namespace {
std::vector<MessageSpy*> g_spies;
}

MessageSpy::MessageSpy(HWND window, UINT message, bool swallow)
    : window_(window), message_(message), swallow_(swallow) {
  g_spies.push_back(this);
  old_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageSpy::Proc)));
}

MessageSpy::~MessageSpy() {
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
  g_spies.erase(std::find(g_spies.begin(), g_spies.end(), this));
}

LRESULT CALLBACK MessageSpy::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  for (MessageSpy* spy : g_spies) {
    if (spy->window_ != hwnd) continue;
    if (msg == spy->message_) {
      spy->commands.push_back(wp);
      if (spy->onMessage) spy->onMessage(wp, lp);
      if (spy->swallow_) return 0;
    }
    return CallWindowProcW(spy->old_, hwnd, msg, wp, lp);
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

namespace {
InModalLoop* g_inModalLoop = nullptr;
}

InModalLoop::InModalLoop(HWND owner, std::function<void()> act)
    : idle_(owner, WM_ENTERIDLE, false), act_(std::move(act)) {
  g_inModalLoop = this;
  idle_.onMessage = [this](WPARAM, LPARAM) { Act(); };
  hook_ = SetWindowsHookExW(WH_CBT, &InModalLoop::Activating, nullptr, GetCurrentThreadId());
  late_ = SetTimer(nullptr, 0, 10000, &InModalLoop::Late);
}

InModalLoop::~InModalLoop() {
  if (hook_) UnhookWindowsHookEx(hook_);
  if (soon_) KillTimer(nullptr, soon_);
  if (late_) KillTimer(nullptr, late_);
  g_inModalLoop = nullptr;
}

LRESULT CALLBACK InModalLoop::Activating(int code, WPARAM wp, LPARAM lp) {
  InModalLoop* self = g_inModalLoop;
  wchar_t cls[16] = L"";
  if (code == HCBT_ACTIVATE && self && !self->done_ && !self->activated_ &&
      GetClassNameW(reinterpret_cast<HWND>(wp), cls, 16) && std::wcscmp(cls, L"#32770") == 0) {
    self->activated_ = reinterpret_cast<HWND>(wp);
    self->soon_ = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &InModalLoop::Soon);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

void CALLBACK InModalLoop::Soon(HWND, UINT, UINT_PTR, DWORD) {
  InModalLoop* self = g_inModalLoop;
  // A dialog's loop shows it once it first finds no message; a tick before that comes
  // again with the next one.
  if (!self || !IsWindow(self->activated_) || !IsWindowVisible(self->activated_)) return;
  // The X server tells of the focus it gave the box with events; its answer to a question
  // comes after them (GetCursorPos asks it), and the loop handles them before the next
  // tick. Closed before that, the box's late events would take the focus from the owner.
  if (!self->askedServer_) {
    POINT p;
    GetCursorPos(&p);
    self->askedServer_ = true;
    return;
  }
  self->Act();
}

void CALLBACK InModalLoop::Late(HWND, UINT, UINT_PTR, DWORD) {
  if (g_inModalLoop) g_inModalLoop->Act();
}

void InModalLoop::Act() {
  if (done_) return;
  done_ = true;
  if (soon_) KillTimer(nullptr, soon_);
  if (late_) KillTimer(nullptr, late_);
  soon_ = late_ = 0;
  act_();
}

// ---- FormTest ---------------------------------------------------------------

std::wstring JournalsOf(const std::wstring& programFolder) {
  return pl::JournalFolderFor(programFolder);
}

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
  // The journals this program folder left in the profile go with it.
  const std::wstring journals = JournalsOf(dir.Path());
  if (!journals.empty()) {
    RemoveTree(journals);
    DeleteFileW(pl::LockBeside(journals).c_str());
  }
  pl::Application.ResetTerminated();
  pl::ResetArgs();
  pl::SetUi(nullptr);
}

pl::TForm1& FormTest::Start(const std::wstring& args, bool settled) {
  std::wstring program = dir / L"PathLeap.exe";
  pl::SetArgsForTesting(program, L"\"" + program + L"\" " + args);
  form = std::make_unique<pl::TForm1>();
  ShowWindow(form->Handle(), SW_SHOWNOACTIVATE);
  Pump();
  if (settled) {
    EXPECT_TRUE(WaitForDrops());
  }
  return *form;
}

void FormTest::Restart(const std::wstring& args) {
  form.reset();
  Pump();
  Start(args);
}

std::string FormTest::IniValue(const std::wstring& section, const std::string& key) const {
  char buf[2048];
  GetPrivateProfileStringA(Narrow(section).c_str(), key.c_str(), "<absent>", buf, sizeof buf,
                           Narrow(IniPath()).c_str());
  return buf;
}

void FormTest::Put(const std::wstring& section, const std::string& key,
                   const std::string& value) const {
  WritePrivateProfileStringA(Narrow(section).c_str(), key.c_str(), value.c_str(),
                             Narrow(IniPath()).c_str());
}

// A helper process's window on the folders it was given, up and settled.
static std::unique_ptr<pl::TForm1> HelperForm(const std::wstring& program, const std::wstring& from,
                                              const std::wstring& to) {
  pl::SetArgsForTesting(program, L"\"" + program + L"\" \"/F" + from + L"\" \"/T" + to + L"\"");
  auto form = std::make_unique<pl::TForm1>();
  ShowWindow(form->Handle(), SW_SHOWNOACTIVATE);
  WaitForDrops();
  return form;
}

// A window of its own in this second process: it drops one item when told, then takes its
// drop back when told, and says when each is done through named events.
int SecondWindow(const std::vector<std::wstring>& a) {
  if (a.size() < 7) return 2;
  const std::wstring& program = a[2];
  const std::wstring& prefix = a[6];
  // With "hold-undo" this window drops nothing, and its undo is held before the file named
  // as the item goes back (-held), until -release.
  const bool holdUndo = a.size() > 7 && a[7] == L"hold-undo";
  auto event = [&](const wchar_t* name) {
    return CreateEventW(nullptr, TRUE, FALSE, (prefix + name).c_str());
  };
  HANDLE ready = event(L"-ready"), go = event(L"-go"), dropped = event(L"-dropped"),
         undo = event(L"-undo"), undone = event(L"-undone"), close = event(L"-close"),
         held = event(L"-held"), release = event(L"-release");
  RecordingUi ui;
  pl::SetUi(&ui);
  auto form = HelperForm(program, a[3], a[4]);
  auto signalled = [](HANDLE h) {
    return PumpUntil([h] { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }, 120000, h);
  };
  SetEvent(ready);
  if (!signalled(go)) return 3;
  if (!holdUndo) {
    SendDrop(form->Handle(), {a[5]});
    WaitForDrops();
  }
  SetEvent(dropped);
  if (!signalled(undo)) return 4;
  {
    std::unique_ptr<WorkerHold> hold;
    if (holdUndo) hold = std::make_unique<WorkerHold>([&a](const std::wstring& s) { return s == a[5]; });
    PressKey(form->Handle(), 'Z');
    if (hold) {
      if (!hold->WaitReached()) return 5;
      SetEvent(held);
      if (!signalled(release)) return 6;
      hold->Release();
    }
    WaitForDrops();
  }
  SetEvent(undone);
  signalled(close);
  form.reset();
  pl::SetUi(nullptr);
  for (HANDLE h : {ready, go, dropped, undo, undone, close, held, release}) CloseHandle(h);
  return 0;
}

bool DropHeldAndKilled(const std::wstring& program, const std::wstring& source,
                       const std::wstring& destination, const std::wstring& item, int after,
                       bool copy, const std::function<bool()>& ready) {
  static int runs = 0;
  const std::wstring prefix = L"Local\\pl-held-" + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(++runs);
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, (prefix + L"-held").c_str());
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" --held-drop \"" + program + L"\" \"" +
                      TrimLast(source) + L"\" \"" + TrimLast(destination) + L"\" \"" + item +
                      L"\" \"" + prefix + L"\" " + std::to_wstring(after) + (copy ? L" copy" : L"");
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(self, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(held);
    return false;
  }
  const bool reached = PumpUntil([&] { return WaitForSingleObject(held, 0) == WAIT_OBJECT_0; }, 120000);
  const bool done = reached && (!ready || PumpUntil(ready));
  TerminateProcess(pi.hProcess, 9);
  const bool ended = WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(held);
  return done && ended;
}

int HeldDropWindow(const std::vector<std::wstring>& a) {
  if (a.size() < 8) return 2;
  const std::wstring& program = a[2];
  const long long n = _wtoi64(a[7].c_str());
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, (a[6] + L"-held").c_str());
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<long long> files{0};
  pl::MoverHook = [&](const std::wstring&, pl::MoverStep step) {
    if (step != pl::MoverStep::Move || files++ != n) return;
    SetEvent(held);
    WaitForSingleObject(never, 120000);  // the test ends the process long before
  };
  RecordingUi ui;
  pl::SetUi(&ui);
  auto form = HelperForm(program, a[3], a[4]);
  if (a.size() > 8 && a[8] == L"copy") {
    // With Ctrl held, through the drop target: a copy drop.
    FilesObject data({a[5]});
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    form->DropTarget()->DragEnter(&data, MK_LBUTTON | MK_CONTROL, {0, 0}, &effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    form->DropTarget()->Drop(&data, MK_CONTROL, {0, 0}, &effect);
  } else {
    SendDrop(form->Handle(), {a[5]});
  }
  WaitForDrops();
  return 5;  // the worker was never held
}

}  // namespace plt

namespace {
// The emulator (cmake/wine-run.sh) names a file to create as the very first act, so that it
// can tell a program that ran from a start that Wine gave up; it looks for this name, in
// plain bytes, in the program.
const char kStartedMarker[] = "PL_STARTED_MARKER";

void SayStarted() {
  const std::wstring name(kStartedMarker, kStartedMarker + sizeof kStartedMarker - 1);
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(name.c_str(), path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}
}  // namespace

int main(int argc, char** argv) {
  SayStarted();
  ::testing::InitGoogleTest(&argc, argv);
  int wargc = 0;
  wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
  // What gtest left: the program and the arguments it did not take, in their own spelling.
  plt::g_argv.assign(wargv, wargv + wargc);
  plt::g_argv.erase(std::remove_if(plt::g_argv.begin() + 1, plt::g_argv.end(),
                                   [](const std::wstring& a) { return a.rfind(L"--gtest", 0) == 0; }),
                    plt::g_argv.end());
  LocalFree(wargv);
  pl::Application.Initialize();
  pl::ResolveLibraryFunctions();
  pl::Application.SetTitle(L"PathLeap");
  if (plt::g_argv.size() > 1 && plt::g_argv[1] == L"--held-drop") return plt::HeldDropWindow(plt::g_argv);
  if (plt::g_argv.size() > 1 && plt::g_argv[1] == L"--second-window") {
    const int helper = plt::SecondWindow(plt::g_argv);
    pl::Application.Finalize();
    return helper;
  }
  int result = RUN_ALL_TESTS();
  pl::Application.Finalize();
  return result;
}
