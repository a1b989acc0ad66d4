// The form's window, its layout definition and its life cycle.
#include "mainform/PLmain.h"

#include "common/MyCommon.h"
#include "mainform/DropHandOver.h"
#include "platform/application.h"
#include "platform/args.h"
#include "mainform/HistoryWindow.h"
#include "platform/fs/folders.h"
#include "platform/text.h"
#include "platform/uitext.h"

namespace pl {

TForm1* Form1 = nullptr;

namespace {
constexpr WORD Ctrl(char letter) { return static_cast<WORD>(scCtrl | letter); }

// The window's own face: the Japanese one where the code page spells it, else the
// system's message font, which every system has and which draws a backslash as one.
std::wstring DefaultFaceName() {
  std::string ansi;
  if (ToAnsiExact(uitext::kFormFontName, ansi)) return uitext::kFormFontName;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) &&
      metrics.lfMessageFont.lfFaceName[0] &&
      ToAnsiExact(metrics.lfMessageFont.lfFaceName, ansi))
    return metrics.lfMessageFont.lfFaceName;
  return L"Tahoma";
}
}  // namespace

void TForm1::CreateParams(TBorderStyle style, DWORD& windowStyle, DWORD& exStyle) {
  windowStyle = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  windowStyle |= style == bsSingle ? (WS_CAPTION | WS_SYSMENU) : WS_POPUP;
  exStyle = WS_EX_TOPMOST | WS_EX_ACCEPTFILES;
}

TForm1::TForm1() {
  // Layout definition.
  Font.Name = DefaultFaceName();
  Font.Points = 9;
  Font.Charset = SHIFTJIS_CHARSET;
  Font.Color = clWindowText;
  DWORD style, exStyle;
  CreateParams(borderStyle_, style, exStyle);
  RECT r{0, 0, 104, 275};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  OffsetRect(&r, 190 - r.left, 137 - r.top);
  CreateHandle({L"TForm1", 0, true},
               exStyle, style, r, Application.Handle());
  dpi_ = WindowDpi(hwnd_);
  // Its font and caption change a few times before the window is fitted; it is measured
  // once, then.
  Label1.HoldLayout();
  CreateControls();
  CreateMenu();

  Form1 = this;
  // Nothing thrown reaches the drag's source: each call has the window's own guard.
  dropTarget_ = std::make_unique<FileDropTarget>(FileDropTarget::Calls{
      [this] { return CanTakeDrop(); },
      [this](size_t count, const std::wstring& first, bool takes, bool copy, bool described) {
        DoingScope doing(uitext::kWhileHolding);
        FileDropTarget::Words words;
        GuardedCall([&] { words = ShowHeld(count, first, takes, copy, described); });
        return words;
      },
      [this] {
        DoingScope doing(uitext::kWhileHolding);
        GuardedCall([&] { HideHeld(); });
      },
      [this](shell::DropList list, bool copy) {
        DoingScope doing(uitext::kWhileTakingDrop);
        GuardedCall([&] { TakeDrop(std::move(list), copy); });
      },
      [this] { GuardedCall([&] { RefuseDrop(); }); }},
      hwnd_);
  Application.SetMainForm(hwnd_, &PopupMenu1, [this] { FormActivate(this); });
  GuardedCall([this] {
    DoingScope doing(uitext::kWhileStarting);
    FormCreate(this);
  });
  Label1.ReleaseLayout();  // where the start stopped short of the fit
  handOverQuery_ = RegisterWindowMessageW(kHandOverQueryName);
}

TForm1::~TForm1() {
  if (!destroyed_) Destroy();
  if (Form1 == this) Form1 = nullptr;
  Application.SetMainForm(nullptr, nullptr, nullptr);
}

void TForm1::Destroy() {
  destroyed_ = true;
  GuardedCall([this] {
    DoingScope doing(uitext::kWhileClosing);
    FormDestroy(this);
  });
}

void TForm1::CreateControls() {
  Label1.SetDpi(dpi_);
  Label1.Create(hwnd_, 8, 16);
  TFont labelFont;
  labelFont.Name = L"Georgia";
  labelFont.Points = 24;
  labelFont.Charset = SHIFTJIS_CHARSET;
  labelFont.Color = clWindowText;
  Label1.SetFont(labelFont);
  Label1.SetColor(clBtnFace);
  Label1.OnDblClick = [this] { Label1DblClick(&Label1); };
  Label1.OnMouseDown = [this](TMouseButton b) { Label1MouseDown(&Label1, b, 0, 0, 0); };
  StatusBar1.Create(hwnd_);
  Edit1.Create(hwnd_, 8, 64, 65);
  KeepStatusBarOnTop();
}

void TForm1::CreateMenu() {
  namespace t = uitext;
  auto& m = PopupMenu1;
  popG = m.Add("popG", T(t::kOpenDestination), Ctrl('G'), [this] { popGClick(popG); });
  popQ = m.Add("popQ", T(t::kStopMove), VK_ESCAPE, [this] { popQClick(popQ); });
  popQ->Enabled = false;  // while a drop runs or waits
  popU = m.Add("popU", T(t::kUndoMove), Ctrl('Z'), [this] { popUClick(popU); });
  popU->Enabled = false;  // until the start's job has found a drop to take back
  popU->OnGreyedKey = [this] { UndoKeyWhileGreyed(); };
  popY = m.Add("popY", T(t::kMoveHistory), Ctrl('Y'), [this] { popYClick(popY); });
  popR = m.Add("popR", T(t::kOpenRecord), Ctrl('R'), [this] { popRClick(popR); });
  N1 = m.AddSeparator("N1");
  popF = m.Add("popF", T(t::kChooseSource), Ctrl('F'), [this] { popFClick(popF); });
  popT = m.Add("popT", T(t::kChooseDestination), Ctrl('T'), [this] { popTClick(popT); });
  popD = m.AddSubmenu("popD", T(t::kRecentDestinations), &RecentMenu);
  static const char* const kRecentNames[kRecentCount] = {"popD1", "popD2", "popD3", "popD4", "popD5",
                                                         "popD6", "popD7", "popD8", "popD9"};
  for (int i = 0; i < kRecentCount; ++i) {
    popDn[i] = RecentMenu.Add(kRecentNames[i], L"", Ctrl(static_cast<char>('1' + i)),
                              [this, i] { ChooseRecent(i); });
    popDn[i]->Visible = false;  // until the list is read
  }
  popM = m.Add("popM", T(t::kMakeDestination), Ctrl('M'), [this] { popMClick(popM); });
  popZ = m.Add("popZ", T(t::kCancelMakeDestination), Ctrl('Z'), [this] { popZClick(popZ); });
  popZ->Visible = false;
  popE = m.Add("popE", T(t::kSwapFolders), Ctrl('E'), [this] { popEClick(popE); });
  N3 = m.AddSeparator("N3");
  popL = m.Add("popL", T(t::kLabelColor), Ctrl('L'), [this] { popLClick(popL); });
  popO = m.Add("popO", T(t::kLabelFont), Ctrl('O'), [this] { popOClick(popO); });
  popW = m.Add("popW", T(t::kSwapColors), Ctrl('W'), [this] { popWClick(popW); });
  popA = m.Add("popA", T(t::kMakeStandard), Ctrl('A'), [this] { popAClick(popA); });
  N5 = m.AddSeparator("N5");
  popB = m.Add("popB", T(t::kTitleBar), Ctrl('B'), [this] { popBClick(popB); });
  popS = m.Add("popS", T(t::kStatusBar), Ctrl('S'), [this] { popSClick(popS); });
  N6 = m.AddSeparator("N6");
  popN = m.Add("popN", T(t::kNewInstance), Ctrl('N'), [this] { popNClick(popN); });
  popH = m.Add("popH", T(t::kMakeShortcut), Ctrl('H'), [this] { popHClick(popH); });
  N8 = m.AddSeparator("N8");
  popV = m.Add("popV", T(t::kVersionInfo), Ctrl('V'), [this] { popVClick(popV); });
  N4 = m.AddSeparator("N4");
  popX = m.Add("popX", T(t::kExit), Ctrl('X'), [this] { popXClick(popX); });
}

// ---- properties -------------------------------------------------------------

void TForm1::ApplyWindowStyles() {
  DWORD style, exStyle;
  CreateParams(borderStyle_, style, exStyle);
  DWORD visible = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)) & WS_VISIBLE;
  SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(style | visible));
  SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle));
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
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// A drop running stops after the file in hand; the ones waiting are forgotten.
void TForm1::Close() {
  StopDrops();
  WaitForFileInHand();
  Application.Terminate();
}

// ---- life cycle -------------------------------------------------------------

void TForm1::FormCreate(void*) {
  ShowWindow(Application.Handle(), SW_HIDE);
  // The worker is there however the start ends (the settings may be unwritable). Its first
  // job, before any drop: it tidies what a cut-off process left and finds what Ctrl+Z would
  // take back, in the record beside the settings file once that file is known. It starts
  // once the window is up and answering, or with the first drop if that comes sooner: on
  // the worker it would still slow the start, through the system's one server under Wine.
  // The drop target (OLE) is registered then too; a drag before comes the old way.
  worker_ = std::make_unique<DropWorker>(hwnd_, kDropDoneMessage);
  struct FirstJob {
    TForm1& form;
    ~FirstJob() { SetTimer(form.hwnd_, kAfterStartTimer, kAfterStartMs, nullptr); }
  } firstJob{*this};
  // A switch that names no folder gives the default, and the window says so.
  std::wstring source, destination, missingSource, missingDestination;
  // the default is no one's choice
  const bool chosen = StartFolders(source, destination, &missingSource, &missingDestination);
  SetCaption(source);
  Label1.SetCaption(destination);
  ShowStartNotice(missingSource, missingDestination);

  {
    // Loaded and written back under one lock; the write asks the file nothing it was
    // already asked.
    SettingsScope scope;
    LoadSettings(Label1.Caption());
    SaveSettings(Label1.Caption());
    if (chosen) RememberDestination(Label1.Caption());
  }
  Label1.ReleaseLayout();
  FitWindow();
}

void TForm1::ShowStartNotice(const std::wstring& source, const std::wstring& destination) {
  namespace t = uitext;
  std::wstring notice;
  if (!destination.empty())
    notice = t::T(t::kNoDestinationPrefix) + destination + t::T(t::kUsingDefault);
  if (!source.empty())
    notice += (notice.empty() ? L"" : L"  ") + std::wstring(t::T(t::kNoSourcePrefix)) + source +
              t::T(t::kUsingDefault);
  if (notice.empty()) return;
  startNotice_ = notice;
  ShowStatus(notice);
}

void TForm1::FormActivate(void*) { ShowWindow(Application.Handle(), SW_HIDE); }

void TForm1::FormDestroy(void*) {
  history_.reset();
  if (dropRegistered_) RevokeDragDrop(hwnd_);
  dropRegistered_ = false;
  StopDrops();
  if (worker_) worker_->Finish();
  SaveSettings(Label1.Caption());
}

// ---- window procedure -------------------------------------------------------

LRESULT TForm1::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == handOverQuery_ && msg) return kHandOverAnswer;
  switch (msg) {
    case WM_ERASEBKGND: PaintBackground(reinterpret_cast<HDC>(wp)); return 1;
    case WM_SIZE:
      // A size the bar and the tooltip already follow (the first show sends one) changes
      // nothing.
      if (fitting_ || static_cast<DWORD>(lp) == laidOutSize_) break;
      laidOutSize_ = static_cast<DWORD>(lp);
      StatusBar1.ParentResized();
      UpdateTitleHint();
      break;
    case WM_GETMINMAXINFO:
      if (fitting_) {
        const LRESULT result = Default(msg, wp, lp);
        fitWidth_.limits = *reinterpret_cast<const MINMAXINFO*>(lp);
        fitWidth_.limitsKnown = true;
        return result;
      }
      break;
    case WM_WINDOWPOSCHANGING:
      if (fitting_ && !(reinterpret_cast<const WINDOWPOS*>(lp)->flags & SWP_NOSIZE)) {
        const LRESULT result = Default(msg, wp, lp);  // the system's limits first
        FitToLimits(*reinterpret_cast<WINDOWPOS*>(lp));
        return result;
      }
      break;
    case WM_SETTEXT: {
      const LRESULT result = Default(msg, wp, lp);
      UpdateTitleHint();
      return result;
    }
    case WM_DROPFILES: WMDropFiles(reinterpret_cast<HDROP>(wp)); return 0;
    case WM_COPYDATA: return lp ? OnHandOver(*reinterpret_cast<const COPYDATASTRUCT*>(lp)) : FALSE;
    case WM_CONTEXTMENU: OnContextMenu(reinterpret_cast<HWND>(wp), lp); return 0;
    case WM_COMMAND: return OnCommand(wp, lp);
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lp) == Edit1.Handle())
        return reinterpret_cast<LRESULT>(Edit1.PaintColors(reinterpret_cast<HDC>(wp)));
      break;
    case WM_DISPLAYCHANGE: KeepOnScreen(); break;
    case WM_DPICHANGED: OnDpiChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp)); return 0;
    case WM_CLOSE: Close(); return 0;
    case WM_TIMER:
      if (wp == kProgressTimer) {
        ShowDropProgress();
        return 0;
      }
      if (wp == kAfterStartTimer) {
        KillTimer(hwnd_, kAfterStartTimer);
        QueueTidy();
        StartNextDrop();
        RegisterDropTarget();
        // Started with /D and no open window of the pair took the names: this one drops them.
        TakeNamedDrop(DropNames());
        return 0;
      }
      break;
    case kDropDoneMessage: OnDropDone(static_cast<unsigned>(wp)); return 0;

    case WM_ENDSESSION:
      // The session ends without the message loop's end: the drop stops and the settings
      // are saved here.
      if (wp) {
        StopDrops();
        WaitForFileInHand();
        if (worker_) worker_->Finish();
        SaveSettings(Label1.Caption());
      }
      return 0;
    case WM_QUERYENDSESSION:
      // While files are being moved Windows is asked to wait, with the reason it shows.
      return shutdownBlocked_ ? FALSE : TRUE;
  }
  return Default(msg, wp, lp);
}

void TForm1::PaintBackground(HDC dc) {
  RECT r;
  GetClientRect(hwnd_, &r);
  FillSolid(dc, r, color_);
}

// The command menu belongs to the client area; the title bar keeps its system menu. From
// the keyboard the menu opens at the window, not wherever the mouse happens to be.
void TForm1::OnContextMenu(HWND target, LPARAM lp) {
  if (target == Edit1.Handle()) {
    Default(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), lp);
    return;
  }
  POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  if (lp == -1) {
    p = {0, 0};
    ClientToScreen(hwnd_, &p);
  } else if (SendMessageW(hwnd_, WM_NCHITTEST, 0, lp) != HTCLIENT) {
    Default(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), lp);
    return;
  }
  UpdateRecentItems();
  UpdateUndoItem();  // the folders may have changed since the last job
  PopupMenu1.Popup(hwnd_, p.x, p.y);
}

LRESULT TForm1::OnCommand(WPARAM wp, LPARAM lp) {
  if (lp != 0 || HIWORD(wp) != 0) return Default(WM_COMMAND, wp, lp);
  if (TMenuItem* item = PopupMenu1.FindCommand(LOWORD(wp))) {
    DoingScope doing(uitext::kWhileCommand);
    TPopupMenu::Click(*item);
  }
  return 0;
}

// Fonts are kept in points: a new density only remakes them and refits the window.
void TForm1::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  Label1.SetDpi(dpi_);
  if (Edit1.Visible()) Edit1.SetFont(Edit1.Font(), dpi_);
  SendMessageW(StatusBar1.Handle(), WM_SETTINGCHANGE, 0, 0);
  FitWindow();
}

}  // namespace pl
