// The window: its layout, fitting around the label, the bar toggles and the label's mouse.
#include <windows.h>

#include <algorithm>
#include <commctrl.h>

#include "platform/application.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "testbed.h"

using namespace pl;
using plt::TempDir;
using plt::U8;

class WindowTest : public plt::StartedFormTest {
 protected:
  // The client area is the label plus a 2-pixel margin, plus the status bar when shown.
  void ExpectFitted() {
    const auto& l = form->Label1;
    EXPECT_EQ(2, l.Left());
    EXPECT_EQ(2, l.Top());
    EXPECT_EQ(l.Width() + 4, form->ClientWidth());
    int bar = form->StatusBar1.Visible() ? form->StatusBar1.Height() : 0;
    EXPECT_EQ(l.Height() + 4 + bar, form->ClientHeight());
  }
  LONG_PTR Style() const { return GetWindowLongPtrW(form->Handle(), GWL_STYLE); }
  LONG_PTR ExStyle() const { return GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE); }
};

TEST_F(WindowTest, StartsFromItsLayoutDefinition) {
  EXPECT_EQ(src.Path(), form->Caption());
  EXPECT_EQ(dst.Path(), form->Label1.Caption());
  EXPECT_EQ(190, form->Left());
  EXPECT_EQ(137, form->Top());
  EXPECT_TRUE(Style() & WS_CAPTION);
  EXPECT_TRUE(Style() & WS_SYSMENU);
  EXPECT_FALSE(Style() & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL));
  EXPECT_TRUE(ExStyle() & WS_EX_TOPMOST);
  EXPECT_TRUE(ExStyle() & WS_EX_ACCEPTFILES);
  EXPECT_FALSE(ExStyle() & WS_EX_APPWINDOW);
  // No taskbar button: the window is owned by the hidden application window.
  EXPECT_EQ(Application.Handle(), GetWindow(form->Handle(), GW_OWNER));
  EXPECT_FALSE(IsWindowVisible(Application.Handle()));
  char title[64];
  GetWindowTextA(Application.Handle(), title, sizeof title);
  EXPECT_STREQ("PathLeap", title);
  // The first load gives the label the window's own font on the button-face colour.
  EXPECT_EQ(L"ＭＳ Ｐゴシック", form->Label1.Font().Name);
  EXPECT_EQ(9, form->Label1.Font().Size());
  EXPECT_EQ(clWindowText, form->Label1.Font().Color);
  EXPECT_EQ(clBtnFace, form->Label1.Color());
  EXPECT_EQ(form->Label1.Color(), form->Color());
  EXPECT_TRUE(form->StatusBar1.Visible());
  EXPECT_FALSE(form->Edit1.Visible());
  EXPECT_TRUE(form->popB->Checked);
  EXPECT_TRUE(form->popS->Checked);
  ExpectFitted();
}

// The label is as large as its caption in its font: after the start (where it is measured
// once, at the end), and after a held layout is released, not before.
TEST_F(WindowTest, LabelIsMeasuredForItsCaption) {
  auto& l = form->Label1;
  const SIZE atStart{l.Width(), l.Height()};
  l.SetCaption(l.Caption());
  EXPECT_EQ(atStart.cx, l.Width());
  EXPECT_EQ(atStart.cy, l.Height());
  const std::wstring caption = l.Caption();
  l.HoldLayout();
  l.SetCaption(caption + L"a longer name\\");
  EXPECT_EQ(atStart.cx, l.Width());
  l.ReleaseLayout();
  EXPECT_GT(l.Width(), atStart.cx);
  l.SetCaption(caption);
  EXPECT_EQ(atStart.cx, l.Width());
}

TEST_F(WindowTest, TogglesRefitAndKeepTheCheckMarks) {
  form->popSClick(nullptr);
  EXPECT_FALSE(form->StatusBar1.Visible());
  EXPECT_FALSE(form->popS->Checked);
  ExpectFitted();
  const int outer = form->Width();
  form->popBClick(nullptr);
  EXPECT_EQ(bsNone, form->BorderStyle());
  EXPECT_FALSE(form->popB->Checked);
  EXPECT_FALSE(Style() & WS_CAPTION);
  ExpectFitted();
  EXPECT_LT(form->Width(), outer);  // only the frame went
  form->popBClick(nullptr);
  form->popSClick(nullptr);
  EXPECT_TRUE(form->popB->Checked && form->popS->Checked);
  ExpectFitted();
}

TEST_F(WindowTest, FitFollowsCaptionAndFont) {
  form->Label1.SetCaption(dst.Path() + L"longer name\\");
  form->FitWindow();
  ExpectFitted();
  TFont big = form->Label1.Font();
  big.SetSize(16);
  big.Style = fsBold | fsItalic;
  const int before = form->Label1.Height();
  form->Label1.SetFont(big);
  EXPECT_GT(form->Label1.Height(), before);
  EXPECT_NE(form->Label1.Height() + 4 + form->StatusBar1.Height(), form->ClientHeight());
  form->FitWindow();  // the window follows only when fitted
  ExpectFitted();
}

TEST_F(WindowTest, DoubleClickSetsBothBarsFromTheTitleBar) {
  plt::SysCommandSpy spy(form->Handle());
  struct Case {
    bool border, bar, expected;
  } cases[] = {{true, false, false}, {false, true, true}, {true, true, false}, {false, false, true}};
  for (const auto& c : cases) {
    form->SetBorderStyle(c.border ? bsSingle : bsNone);
    form->StatusBar1.SetVisible(c.bar);
    SendMessageW(form->Label1.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(c.expected ? bsSingle : bsNone, form->BorderStyle());
    EXPECT_EQ(c.expected, form->StatusBar1.Visible());
    EXPECT_EQ(c.expected, form->popB->Checked);
    EXPECT_EQ(c.expected, form->popS->Checked);
    ExpectFitted();
  }
  // The second press of each double-click also started the system move.
  EXPECT_EQ(4u, spy.commands.size());
}

TEST_F(WindowTest, LeftPressOnTheLabelMovesTheWindowOthersDoNot) {
  plt::SysCommandSpy spy(form->Handle());
  SendMessageW(form->Label1.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, 0);
  SendMessageW(form->Label1.Handle(), WM_MBUTTONDOWN, MK_MBUTTON, 0);
  SendMessageW(form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));  // the margin
  EXPECT_TRUE(spy.commands.empty());
  SendMessageW(form->Label1.Handle(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(1, 1));
  form->popBClick(nullptr);  // also without a title bar
  SendMessageW(form->Label1.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  EXPECT_EQ((std::vector<WPARAM>{0xF012, 0xF012}), spy.commands);
}

TEST_F(WindowTest, DropsAndTopmostSurviveTheTitleBarToggle) {
  form->popBClick(nullptr);
  form->popBClick(nullptr);
  form->Label1DblClick(nullptr);
  EXPECT_TRUE(ExStyle() & WS_EX_ACCEPTFILES);
  EXPECT_TRUE(ExStyle() & WS_EX_TOPMOST);
  src.Write(L"a.txt", "a");
  plt::DropFiles(form->Handle(), {src / L"a.txt"});
  EXPECT_EQ("a", plt::ReadFile(dst / L"a.txt"));
  EXPECT_EQ(L"move:1 / no move:0", Status());
}

TEST_F(WindowTest, Screenshot) {
  src.Write(L"a.txt", "a");
  plt::DropFiles(form->Handle(), {src / L"a.txt"});
  // Painted at once; the picture reaches the screen when the thread next finds no message.
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  plt::Pump();
  RECT r;
  GetWindowRect(form->Handle(), &r);
  ASSERT_TRUE(plt::SaveScreenBmp(r, plt::ShotPath(L"window.bmp")));
  // The label's colour shows where the label is drawn.
  HDC screen = GetDC(nullptr);
  POINT p{form->Label1.Left() + 1, form->Label1.Top() + 1};
  ClientToScreen(form->Handle(), &p);
  COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(ColorToRGB(form->Label1.Color()), c);
}

// The status text is never cut, with or without the title bar, however short the label.
// The system keeps a titled window between a narrowest and a widest width. The fit sizes the
// window to the label within those, then adds the margin up to the widest.
TEST_F(WindowTest, FitKeepsTheWidthsTheSystemAllows) {
  form->StatusBar1.SetVisible(false);
  const std::wstring shortCaption = L"C:\\", longCaption = dst.Path() + std::wstring(300, L'w');
  struct Case {
    bool titleBar;
    const std::wstring& caption;
  } cases[] = {{true, shortCaption}, {false, shortCaption}, {true, longCaption},
               {false, longCaption}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.titleBar ? "title bar, " : "no title bar, ") +
                 (&c.caption == &shortCaption ? "short" : "long"));
    form->SetBorderStyle(c.titleBar ? bsSingle : bsNone);
    form->Label1.SetCaption(c.caption);
    const auto widthFor = [&](int asked) {
      SetWindowPos(form->Handle(), nullptr, 0, 0, asked, 200,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return form->Width();
    };
    const int narrowest = widthFor(1), widest = widthFor(100000);
    form->FitWindow();
    const int frame = form->Width() - form->ClientWidth();
    const int label = frame + form->Label1.Width();
    if (c.titleBar && &c.caption == &shortCaption) {
      EXPECT_GT(narrowest, label);
    }
    if (c.titleBar && &c.caption == &longCaption) {
      EXPECT_LT(widest, label);
    }
    // Never wider than the screen's work area either.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    const int work = monitor.rcWork.right - monitor.rcWork.left;
    EXPECT_EQ(std::min({std::max(narrowest, label) + 4, widest, work}), form->Width());
    EXPECT_EQ(form->Label1.Height() + 4, form->ClientHeight());
    EXPECT_EQ(2, form->Label1.Left());
  }
}

TEST_F(WindowTest, StatusTextFitsAfterADropWithAShortDestination) {
  TempDir shortDst(L"d");
  form->Label1.SetCaption(L"C:\\");
  form->FitWindow();
  for (int i = 0; i < 12; ++i) src.Write(L"f" + std::to_wstring(i), "x");
  std::vector<std::wstring> files;
  for (int i = 0; i < 12; ++i) files.push_back(src / (L"f" + std::to_wstring(i)));
  form->Label1.SetCaption(shortDst.Path().substr(0, 3));
  for (bool titleBar : {true, false}) {
    form->SetBorderStyle(titleBar ? bsSingle : bsNone);
    form->FitWindow();
    Drop({});
    const std::wstring text = L"move:11 / no move:1234";
    form->StatusBar1.SetPanelText(text);
    form->FitWindow();
    EXPECT_GE(form->ClientWidth(), form->StatusBar1.TextWidth(text));
    EXPECT_EQ(2, form->Label1.Left());
  }
}

// Shift+F10 and the Menu key open the menu at the window; the title bar keeps its own menu.
TEST_F(WindowTest, KeyboardMenuOpensAtTheWindow) {
  static POINT seen;
  static bool opened;
  opened = false;
  plt::InModalLoop whileOpen(form->Handle(), [] {
    HWND menuWindow = FindWindowW(L"#32768", nullptr);
    opened = menuWindow != nullptr;
    RECT r{};
    GetWindowRect(menuWindow, &r);
    seen = {r.left, r.top};
    EndMenu();
  });
  SendMessageW(form->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form->Handle()), -1);
  plt::Pump();
  POINT corner{0, 0};
  ClientToScreen(form->Handle(), &corner);
  ASSERT_TRUE(opened);
  EXPECT_EQ(corner.x, seen.x);
  EXPECT_EQ(corner.y, seen.y);
}

// After the creation mode the status bar lies above the label, not under it.
TEST_F(WindowTest, StatusBarStaysAboveTheLabel) {
  plt::PressKey(form->Handle(), 'M');
  plt::PressKey(GetFocus(), 'Z');
  HWND above = GetWindow(form->StatusBar1.Handle(), GW_HWNDPREV);
  for (; above; above = GetWindow(above, GW_HWNDPREV)) EXPECT_NE(form->Label1.Handle(), above);
}

// Sizes stay in points whatever the screen density: a font dialog at 192 DPI gives the
// same stored size as at 96, and absurd sizes are offered no more.
TEST_F(WindowTest, FontSizesAreKeptInPoints) {
  for (int dpi : {96, 144, 192}) {
    TFont f = form->Label1.Font();
    f.SetSize(11);
    LOGFONTW lf = f.ToLogFont(dpi);
    TFont back;
    back.FromLogFont(lf, dpi, 0);
    EXPECT_EQ(11, back.Size()) << dpi;
  }
  ui.fontAnswers.push_back(form->Label1.Font().ToLogFont(96));
  plt::PressKey(form->Handle(), 'O');
  EXPECT_TRUE(ui.lastFontDialog.Flags & CF_LIMITSIZE);
  EXPECT_EQ(6, ui.lastFontDialog.nSizeMin);
  EXPECT_EQ(72, ui.lastFontDialog.nSizeMax);
  EXPECT_EQ("9", IniValue(dst.Path(), "Size"));
}

namespace {

// The text the label's real tooltip control holds.
std::wstring ShownTip(const TForm1& form) {
  return plt::ToolTipText(form.Handle(), form.Label1.Handle());
}

}  // namespace

// A title cut short by a narrow window, or hidden with the title bar, is shown whole in the
// label's tooltip, below the counts; a title that fits is not repeated there.
TEST_F(WindowTest, CutTitleIsReadableInTheTooltip) {
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  const std::wstring counts = L"move:1 / no move:0";
  const std::wstring longTitle = L"C:\\" + std::wstring(120, L'x') + L"\\";
  form->SetCaption(longTitle);
  EXPECT_EQ(counts + L"\r\n" + longTitle, form->Label1.TipText());
  EXPECT_EQ(form->Label1.TipText(), ShownTip(*form));
  EXPECT_EQ(counts, form->Label1.Hint());  // the counts themselves are unchanged

  // A wide window (a long destination) shows a short title whole.
  form->Label1.SetCaption(dst.Path() + std::wstring(60, L'y'));
  form->FitWindow();
  form->SetCaption(L"C:\\");
  EXPECT_EQ(counts, form->Label1.TipText());
  EXPECT_EQ(counts, ShownTip(*form));

  // Without the title bar the title is nowhere to be seen but in the tooltip.
  form->popBClick(nullptr);
  EXPECT_EQ(counts + L"\r\nC:\\", form->Label1.TipText());
  form->popBClick(nullptr);
  EXPECT_EQ(counts, form->Label1.TipText());
}

// The stored size is in points: loads and saves at 96, 144 and 192 DPI keep it, the label
// is drawn larger on a denser screen, and a destination without a size gets 9 points at
// every density.
TEST_F(WindowTest, SettingsRoundTripKeepsTheFontSizeAtEveryDpi) {
  TempDir plain(L"plain");
  Put(dst.Path(), "Size", "11");
  int heightAt96 = 0;
  for (int dpi : {96, 144, 192, 96}) {
    RECT r;
    GetWindowRect(form->Handle(), &r);
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
    form->LoadSettings(dst.Path());
    EXPECT_EQ(11, form->Label1.Font().Size()) << dpi;
    if (dpi == 96) heightAt96 = form->Label1.Height();
    if (dpi == 192) {
      EXPECT_GT(form->Label1.Height(), heightAt96 * 3 / 2);
    }
    form->SaveSettings(dst.Path());
    EXPECT_EQ("11", IniValue(dst.Path(), "Size")) << dpi;

    form->LoadSettings(plain.Path());
    EXPECT_EQ(9, form->Label1.Font().Size()) << dpi;
    form->SaveSettings(plain.Path());
    EXPECT_EQ("9", IniValue(plain.Path(), "Size")) << dpi;
  }
}

// A destination too long for the screen: the window stays within the work area, the label
// shows the path shortened in the middle with its drive and last folder whole, and the
// tooltip and the stored look keep the whole path.
TEST_F(WindowTest, LongDestinationIsShortenedToFitTheScreen) {
  std::wstring deep = dst.Path();
  while (deep.size() < 256) deep += L"a-rather-long-folder-name\\";
  deep += L"last folder\\";
  ASSERT_TRUE(plt::WriteFileData(deep + L"x", ""));
  ASSERT_GE(deep.size(), 269u);
  Restart(L"/F" + src.Path() + L" /T\"" + deep + L"\"");
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST), &info));
  RECT r;
  GetWindowRect(form->Handle(), &r);
  EXPECT_LE(r.right - r.left, info.rcWork.right - info.rcWork.left);
  // Wholly inside the work area, though it starts at x=190: the last folder and the close
  // button are seen.
  EXPECT_GE(r.left, info.rcWork.left);
  EXPECT_LE(r.right, info.rcWork.right);
  EXPECT_EQ(deep, form->Label1.Caption());
  const std::wstring shown = form->Label1.DisplayText();
  EXPECT_NE(std::wstring::npos, shown.find(L"\u2026"));
  EXPECT_EQ(0u, shown.find(L"C:\\"));
  EXPECT_EQ(L"\\last folder\\", shown.substr(shown.size() - 13));
  EXPECT_NE(std::wstring::npos, form->Label1.TipText().find(deep));
  // The tooltip shows it whole, broken after backslashes into lines that fit the screen.
  const std::wstring tip = form->Label1.TipText(), shownTip = form->Label1.ShownTipText();
  auto lines = [](const std::wstring& s) { return std::count(s.begin(), s.end(), L'\n'); };
  EXPECT_GT(lines(shownTip), lines(tip));
  std::wstring joined = shownTip;
  for (size_t at = 0; (at = joined.find(L"\\\n", at)) != std::wstring::npos;) joined.erase(at + 1, 1);
  EXPECT_EQ(tip, joined);
  EXPECT_EQ("9", IniValue(deep, "Size"));
  // A short destination is shown whole again.
  Restart(Args());
  EXPECT_EQ(dst.Path(), form->Label1.DisplayText());
  // A window remembered near the right or bottom edge moves left or up to be seen whole.
  form.reset();
  Put(dst.Path(), "Left", std::to_string(info.rcWork.right - 20));
  Put(dst.Path(), "Top", std::to_string(info.rcWork.bottom - 20));
  Start(Args());
  GetWindowRect(form->Handle(), &r);
  EXPECT_LE(r.right, info.rcWork.right);
  EXPECT_LE(r.bottom, info.rcWork.bottom);
  EXPECT_GT(r.left, info.rcWork.left);
}

// The Shift-JIS set goes with the Japanese face only: any other face, as on a system whose
// code page cannot spell the Japanese one, takes the default set and draws its letters.
TEST_F(WindowTest, ShiftJisSetOnlyWithTheJapaneseFace) {
  struct Case {
    const wchar_t* face;
    BYTE charset;
  } cases[] = {{L"Tahoma", DEFAULT_CHARSET}, {L"Georgia", DEFAULT_CHARSET},
               {pl::uitext::kFormFontName, SHIFTJIS_CHARSET}};
  for (const Case& c : cases) {
    pl::TFont font = form->Label1.Font();
    font.Name = c.face;
    font.Charset = SHIFTJIS_CHARSET;
    EXPECT_EQ(c.charset, font.ToLogFont(96).lfCharSet) << pl::ToUtf8(c.face);
    // The edit box of the creation mode takes the label's font as the system makes it.
    form->Label1.SetFont(font);
    plt::PressKey(form->Handle(), 'M');
    ASSERT_TRUE(form->Edit1.Visible());
    LOGFONTW made{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form->Edit1.Handle(), WM_GETFONT, 0, 0)),
               sizeof made, &made);
    EXPECT_EQ(c.charset, made.lfCharSet) << pl::ToUtf8(c.face);
    plt::PressKey(GetFocus(), 'Z');
    ASSERT_FALSE(form->Edit1.Visible());
  }
}

// On a code page 1252 system, where the Japanese face cannot be spelled, the label and the
// edit box take the system's message font with the default character set, and every letter
// of the destination is drawn. Run by a test entry of its own with an English locale; under
// the Japanese one it is skipped.
class CodePage1252Test : public plt::FormTest {};

TEST_F(CodePage1252Test, EveryLetterOfTheLabelIsDrawn) {
  // Its own entry asks for code page 1252 and must get it.
  if (GetACP() != 1252 && !GetEnvironmentVariableW(L"PL_EXPECT_CODE_PAGE_1252", nullptr, 0))
    GTEST_SKIP() << "for code page 1252; this process has " << GetACP();
  ASSERT_EQ(1252u, GetACP());
  TempDir dst(L"Café_déjà");
  Start(L"/T" + dst.Path());
  const TFont font = form->Label1.Font();
  EXPECT_NE(std::wstring(uitext::kFormFontName), font.Name);
  const LOGFONTW logFont = font.ToLogFont(96);
  EXPECT_NE(SHIFTJIS_CHARSET, logFont.lfCharSet);
  EXPECT_EQ(L"E&xit", form->popX->Caption);
  // The font the label draws with has a glyph for every letter of its caption.
  const std::wstring caption = form->Label1.Caption();
  ASSERT_NE(std::wstring::npos, caption.find(L"Café_déjà")) << ToUtf8(caption) << " " << ToUtf8(dst.Path());
  HFONT made = CreateFontIndirectW(&logFont);
  HDC dc = GetDC(form->Handle());
  HGDIOBJ old = SelectObject(dc, made);
  std::vector<WORD> glyphs(caption.size());
  ASSERT_EQ(caption.size(), static_cast<size_t>(GetGlyphIndicesW(
                                dc, caption.c_str(), static_cast<int>(caption.size()),
                                glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS)));
  SelectObject(dc, old);
  ReleaseDC(form->Handle(), dc);
  DeleteObject(made);
  for (size_t i = 0; i < caption.size(); ++i)
    EXPECT_NE(0xFFFF, glyphs[i]) << "no glyph for " << ToUtf8(caption.substr(i, 1));
}
