// The form's window, its layout definition and its life cycle.
#include "mainform/PLmain.h"

#include "common/MyCommon.h"
#include "common/pathrules.h"
#include "platform/application.h"
#include "platform/args.h"
#include "platform/files.h"
#include "platform/text.h"

namespace pl {

TForm1* Form1 = nullptr;

namespace {
const char kFormClass[] = "TForm1";
constexpr WORD Ctrl(char letter) { return static_cast<WORD>(scCtrl | letter); }
}  // namespace

void TForm1::CreateParams(TBorderStyle style, DWORD& windowStyle, DWORD& exStyle) {
  windowStyle = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  windowStyle |= style == bsSingle ? (WS_CAPTION | WS_SYSMENU) : WS_POPUP;
  exStyle = WS_EX_TOPMOST | WS_EX_ACCEPTFILES;
}

TForm1::TForm1() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &TForm1::WndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(1));
  wc.lpszClassName = kFormClass;
  RegisterClassExA(&wc);

  // Layout definition.
  Font.Name = Ansi("ＭＳ Ｐゴシック");
  Font.Height = -12;
  Font.Charset = SHIFTJIS_CHARSET;
  Font.Color = clWindowText;
  DWORD style, exStyle;
  CreateParams(borderStyle_, style, exStyle);
  RECT r{0, 0, 104, 275};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  hwnd_ = CreateWindowExA(exStyle, kFormClass, "", style, 190, 137, r.right - r.left,
                          r.bottom - r.top, Application.Handle(), nullptr, wc.hInstance, this);
  CreateControls();
  CreateMenu();

  Form1 = this;
  Application.SetMainForm(hwnd_, &PopupMenu1, [this] { FormActivate(this); });
  GuardedCall([this] { FormCreate(this); });
}

TForm1::~TForm1() {
  if (!destroyed_) Destroy();
  DestroyWindow(hwnd_);
  if (Form1 == this) Form1 = nullptr;
  Application.SetMainForm(nullptr, nullptr, nullptr);
}

void TForm1::Destroy() {
  destroyed_ = true;
  GuardedCall([this] { FormDestroy(this); });
}

void TForm1::CreateControls() {
  Label1.Create(hwnd_, 8, 16);
  TFont labelFont;
  labelFont.Name = "Georgia";
  labelFont.Height = -32;
  labelFont.Charset = SHIFTJIS_CHARSET;
  labelFont.Color = clWindowText;
  Label1.SetFont(labelFont);
  Label1.SetColor(clBtnFace);
  Label1.OnDblClick = [this] { Label1DblClick(&Label1); };
  Label1.OnMouseDown = [this](TMouseButton b) { Label1MouseDown(&Label1, b, 0, 0, 0); };
  StatusBar1.Create(hwnd_);
  Edit1.Create(hwnd_, 8, 64, 65);
}

void TForm1::CreateMenu() {
  auto& m = PopupMenu1;
  popG = m.Add("popG", Ansi("移動先フォルダを起動(&G)"), Ctrl('G'), [this] { popGClick(popG); });
  N1 = m.AddSeparator("N1");
  popF = m.Add("popF", Ansi("移動元フォルダ設定(&F)"), Ctrl('F'), [this] { popFClick(popF); });
  popT = m.Add("popT", Ansi("移動先フォルダ設定(&T)"), Ctrl('T'), [this] { popTClick(popT); });
  popM = m.Add("popM", Ansi("移動先フォルダを作成(&M)"), Ctrl('M'), [this] { popMClick(popM); });
  popZ = m.Add("popZ", Ansi("移動先フォルダ作成キャンセル(&Z)"), Ctrl('Z'),
               [this] { popZClick(popZ); });
  popZ->Visible = false;
  popE = m.Add("popE", Ansi("移動元・移動先入れ替え(&E)"), Ctrl('E'), [this] { popEClick(popE); });
  N3 = m.AddSeparator("N3");
  popL = m.Add("popL", Ansi("色の設定(&L)"), Ctrl('L'), [this] { popLClick(popL); });
  popO = m.Add("popO", Ansi("フォント(&O)"), Ctrl('O'), [this] { popOClick(popO); });
  popW = m.Add("popW", Ansi("色を入れ替える(&W)"), Ctrl('W'), [this] { popWClick(popW); });
  popA = m.Add("popA", Ansi("標準設定とする(&A)"), Ctrl('A'), [this] { popAClick(popA); });
  N5 = m.AddSeparator("N5");
  popB = m.Add("popB", Ansi("タイトルバー(&B)"), Ctrl('B'), [this] { popBClick(popB); });
  popS = m.Add("popS", Ansi("ステータスバー(&S)"), Ctrl('S'), [this] { popSClick(popS); });
  N6 = m.AddSeparator("N6");
  popN = m.Add("popN", Ansi("別プロセスを起動する(&N)"), Ctrl('N'), [this] { popNClick(popN); });
  popH = m.Add("popH", Ansi("ショートカットの作成(&H)"), Ctrl('H'), [this] { popHClick(popH); });
  N8 = m.AddSeparator("N8");
  popV = m.Add("popV", Ansi("バージョン情報(&V)"), Ctrl('V'), [this] { popVClick(popV); });
  N4 = m.AddSeparator("N4");
  popX = m.Add("popX", Ansi("終了(&X)"), Ctrl('X'), [this] { popXClick(popX); });
}

// ---- properties -------------------------------------------------------------

std::string TForm1::Caption() const { return WindowText(hwnd_); }

void TForm1::SetCaption(const std::string& caption) { SetWindowTextA(hwnd_, caption.c_str()); }

void TForm1::ApplyWindowStyles() {
  DWORD style, exStyle;
  CreateParams(borderStyle_, style, exStyle);
  DWORD visible = static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_STYLE)) & WS_VISIBLE;
  SetWindowLongPtrA(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(style | visible));
  SetWindowLongPtrA(hwnd_, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle));
  SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm1::SetBorderStyle(TBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  ApplyWindowStyles();
}

void TForm1::SetColor(TColor color) {
  color_ = color;
  background_.reset();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

namespace {
RECT OuterRect(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return r;
}
RECT InnerRect(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r;
}
}  // namespace

int TForm1::Left() const { return OuterRect(hwnd_).left; }
int TForm1::Top() const { return OuterRect(hwnd_).top; }
int TForm1::Width() const {
  RECT r = OuterRect(hwnd_);
  return r.right - r.left;
}
int TForm1::ClientWidth() const { return InnerRect(hwnd_).right; }
int TForm1::ClientHeight() const { return InnerRect(hwnd_).bottom; }

void TForm1::SetLeft(int left) {
  SetWindowPos(hwnd_, nullptr, left, Top(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::SetTop(int top) {
  SetWindowPos(hwnd_, nullptr, Left(), top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::SetWidth(int width) {
  RECT r = OuterRect(hwnd_);
  SetWindowPos(hwnd_, nullptr, 0, 0, width, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::SetClientWidth(int width) { SetWidth(Width() - ClientWidth() + width); }

void TForm1::SetClientHeight(int height) {
  RECT r;
  GetWindowRect(hwnd_, &r);
  int outer = r.bottom - r.top - ClientHeight() + height;
  SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, outer,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::Close() { Application.Terminate(); }

// ---- life cycle -------------------------------------------------------------

void TForm1::FormCreate(void*) {
  ShowWindow(Application.Handle(), SW_HIDE);
  const LeadBytes& lb = SystemLeadBytes();
  const std::string program = ParamStr(0);

  std::string source;
  if (int n = FindSwitch("F")) {
    std::string value = SwitchValue(n);
    if (DirectoryExists(value)) source = AddTrailingDelim(value);
  }
  if (source.empty()) source = AddTrailingDelim(ExtractFileDrive(program, lb));
  SetCaption(source);

  std::string destination;
  if (int n = FindSwitch("T")) {
    std::string value = SwitchValue(n);
    if (DirectoryExists(value)) destination = AddTrailingDelim(value);
  }
  if (destination.empty()) destination = AddTrailingDelim(ExtractFileDir(program, lb));
  Label1.SetCaption(destination);

  LoadSettings(Label1.Caption());
  SaveSettings(Label1.Caption());
  FitWindow();
}

void TForm1::FormActivate(void*) { ShowWindow(Application.Handle(), SW_HIDE); }

void TForm1::FormDestroy(void*) { SaveSettings(Label1.Caption()); }

// ---- window procedure -------------------------------------------------------

LRESULT CALLBACK TForm1::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    auto* self = static_cast<TForm1*>(cs->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TForm1*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
  return Guarded([&] { return self->HandleMessage(msg, wp, lp); }, 0);
}

LRESULT TForm1::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND: {
      if (!background_) background_.reset(CreateSolidBrush(ColorToRGB(color_)));
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, background_.get());
      return 1;
    }
    case WM_SIZE: StatusBar1.ParentResized(); break;
    case WM_DROPFILES: WMDropFiles(reinterpret_cast<HDROP>(wp)); return 0;
    case WM_CONTEXTMENU: {
      if (reinterpret_cast<HWND>(wp) == Edit1.Handle()) break;
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      if (lp == -1) GetCursorPos(&p);
      PopupMenu1.Popup(hwnd_, p.x, p.y);
      return 0;
    }
    case WM_COMMAND:
      if (lp == 0 && HIWORD(wp) == 0) {
        if (TMenuItem* item = PopupMenu1.FindCommand(LOWORD(wp))) TPopupMenu::Click(*item);
        return 0;
      }
      break;
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lp) == Edit1.Handle())
        return reinterpret_cast<LRESULT>(Edit1.PaintColors(reinterpret_cast<HDC>(wp)));
      break;
    case WM_CLOSE: Close(); return 0;
  }
  return DefWindowProcA(hwnd_, msg, wp, lp);
}

}  // namespace pl
