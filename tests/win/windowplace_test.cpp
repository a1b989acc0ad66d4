// The window stays where the user left it, at the size it was fitted to, through a hold and
// a drop; what the status bar cannot show whole ends with an ellipsis and is whole in its
// tooltip; a running drop's progress is a bar across the status bar.
#include <windows.h>

#include <commctrl.h>

#include "files_object.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "rules/intread.h"
#include "rules/pathrules.h"
#include "testbed.h"

using namespace pl;
using plt::FilesObject;
using plt::ListFiles;
using plt::TempDir;

namespace {

constexpr DWORD kAll = DROPEFFECT_MOVE | DROPEFFECT_COPY | DROPEFFECT_LINK;

bool EndsWith(const std::wstring& s, const std::wstring& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// The text the status bar's own tooltip control holds for it; "(no tooltip)" without one.
std::wstring StatusBarTip(const TForm1& form) {
  return plt::ToolTipText(form.Handle(), form.StatusBar1.Handle());
}

// The bar as the status bar draws it, read back pixel by pixel.
class Drawn {
 public:
  explicit Drawn(const TStatusBar& bar) {
    GetClientRect(bar.Handle(), &client_);
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, client_.right, client_.bottom);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    SendMessageW(bar.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
  }
  ~Drawn() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // Pixels of a colour on one row, between two columns.
  int Count(int y, int from, int to, COLORREF color) const {
    int n = 0;
    for (int x = from; x < to; ++x) n += GetPixel(dc_, x, y) == color;
    return n;
  }

 private:
  RECT client_{};
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

}  // namespace

class WindowPlaceTest : public plt::StartedFormTest {
 protected:
  void StatusBar1Set(const std::wstring& text) { form->StatusBar1.SetPanelText(text); }
  RECT Rect() const {
    RECT r;
    GetWindowRect(form->Handle(), &r);
    return r;
  }
  RECT WorkArea() const {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
  }
  // What the status bar shows: whole, or cut with an ellipsis and whole in the tooltip.
  void ExpectReadable() {
    const std::wstring text = Status(), shown = form->StatusBar1.ShownText();
    if (shown == text) return;
    EXPECT_TRUE(EndsWith(shown, L"\u2026")) << ToUtf8(shown);
    EXPECT_EQ(0u, text.find(shown.substr(0, shown.size() - 1)));
    EXPECT_EQ(0u, form->StatusBar1.TipText().find(text));
    EXPECT_EQ(0u, StatusBarTip(*form).find(text));
  }
};

// Before a hold, while files are held, at a large drop's start, while it runs (its worker
// held halfway) and after it: the same rectangle, at 96 and 144 DPI, also near the right
// edge of the screen, where a window that grew would pass it.
TEST_F(WindowPlaceTest, HoldAndLargeDropNeverMoveOrResizeTheWindow) {
  constexpr int kFiles = 30000, kHeldAt = 15000;  // held at that file, wherever the walk finds it
  for (int i = 0; i < kFiles; ++i) {
    const std::wstring name = L"t\\d" + DecimalText<wchar_t>(i / 100) + L"\\f" +
                              DecimalText<wchar_t>(i) + L".txt";
    ASSERT_TRUE(plt::WriteFileData(src / name, "x"));
  }
  struct Case {
    int dpi;
    bool nearRightEdge;
  } cases[] = {{96, false}, {144, true}, {96, true}};
  const TempDir* from = &src;
  const TempDir* to = &dst;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + (c.nearRightEdge ? " DPI, near the right edge" : " DPI"));
    // Fitted to this pair and density first, as a new destination and a new font fit it.
    form->SetCaption(from->Path());
    form->Label1.SetCaption(to->Path());
    RECT r = Rect();
    SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&r));
    if (c.nearRightEdge) {
      r = Rect();
      SetWindowPos(form->Handle(), nullptr, WorkArea().right - (r.right - r.left) - 2, r.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    plt::Pump();
    const RECT before = Rect();
    // Held over the window, then dropped.
    FilesObject data({*from / L"t"});
    IDropTarget* target = form->DropTarget();
    DWORD effect = kAll;
    ASSERT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON, {before.left + 5, before.top + 5}, &effect));
    effect = kAll;
    ASSERT_EQ(S_OK, target->DragOver(MK_LBUTTON, {before.left + 6, before.top + 6}, &effect));
    plt::Pump();
    EXPECT_TRUE(SameRect(before, Rect())) << "held: " << Describe(Rect());
    ExpectReadable();
    const std::wstring heldName = L"\\f" + DecimalText<wchar_t>(kHeldAt) + L".txt";
    plt::WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, heldName); });
    effect = kAll;
    ASSERT_EQ(S_OK, target->Drop(&data, 0, {before.left + 6, before.top + 6}, &effect));
    EXPECT_TRUE(SameRect(before, Rect())) << "at the start: " << Describe(Rect());
    ASSERT_TRUE(hold.WaitReached());
    // Shown once the worker is at the held file: the counts, of the total, and the bar.
    ASSERT_TRUE(plt::PumpUntil([&] {
      return form->Label1.Hint().find(hold.HeldFile()) != std::wstring::npos;
    })) << ToUtf8(form->Label1.Hint());
    EXPECT_NE(std::wstring::npos, Status().find(L"/30,000)")) << ToUtf8(Status());
    EXPECT_TRUE(SameRect(before, Rect())) << "while it runs: " << Describe(Rect());
    EXPECT_GT(MovedCount, 0);
    EXPECT_LT(MovedCount, kFiles);
    EXPECT_EQ(MovedCount * 1000 / kFiles, form->StatusBar1.Progress());
    ExpectReadable();
    hold.Release();
    ASSERT_TRUE(plt::WaitForDrops());
    EXPECT_EQ(L"move:30000 / no move:0", Status());
    EXPECT_TRUE(SameRect(before, Rect())) << "after it: " << Describe(Rect());
    EXPECT_EQ(-1, form->StatusBar1.Progress());
    ExpectReadable();
    EXPECT_EQ(static_cast<size_t>(kFiles), ListFiles(to->Path()).size());
    std::swap(from, to);  // the next case moves them back
  }
  for (const auto& box : ui.boxes) ADD_FAILURE() << ToUtf8(box.text);
}

// A text the bar cannot show whole ends with an ellipsis and is whole in the tooltip; a
// text that fits is shown as it is, with no tooltip of its own. Neither resizes the window.
TEST_F(WindowPlaceTest, CutStatusTextEndsWithAnEllipsisAndIsWholeInTheTooltip) {
  const RECT before = Rect();
  const std::wstring fits = L"move:1 / no move:0";
  const std::wstring tooLong = L"move:1 / no move:0 " + std::wstring(200, L'x') + L" end";
  StatusBar1Set(fits);
  EXPECT_EQ(fits, form->StatusBar1.ShownText());
  EXPECT_EQ(L"", form->StatusBar1.TipText());
  StatusBar1Set(tooLong);
  const std::wstring shown = form->StatusBar1.ShownText();
  EXPECT_TRUE(EndsWith(shown, L"\u2026")) << ToUtf8(shown);
  EXPECT_LT(shown.size(), tooLong.size());
  EXPECT_EQ(0u, tooLong.find(shown.substr(0, shown.size() - 1)));
  EXPECT_LE(form->StatusBar1.TextWidth(shown), form->StatusBar1.TextWidth(tooLong));
  EXPECT_EQ(tooLong, form->StatusBar1.TipText());
  EXPECT_EQ(tooLong, StatusBarTip(*form));
  // Lines under it (the time left) come after the whole text.
  form->StatusBar1.SetTipDetail(L"About 3 minutes left");
  EXPECT_EQ(tooLong + L"\nAbout 3 minutes left", StatusBarTip(*form));
  form->StatusBar1.SetTipDetail(L"");
  StatusBar1Set(fits);
  EXPECT_EQ(L"", StatusBarTip(*form));
  EXPECT_TRUE(SameRect(before, Rect()));
}

// The bar is drawn across the panel as far as the job has come, with the text over it.
TEST_F(WindowPlaceTest, ProgressIsABarAcrossTheStatusBar) {
  StatusBar1Set(L"move:1 / no move:0");
  const RECT bar = form->StatusBar1.BarRect();
  const int width = bar.right - bar.left;
  const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT);
  // Glyphs are centred: the bar's first row is the fill's alone.
  struct Case {
    int permille, filled;
  } cases[] = {{-1, 0}, {0, 0}, {250, width / 4}, {500, width / 2}, {1000, width}, {2000, width}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permille);
    form->StatusBar1.SetProgress(c.permille);
    Drawn drawn(form->StatusBar1);
    EXPECT_EQ(c.filled, drawn.Count(bar.top, bar.left, bar.right, fill));
    // The text is still there to read, over the bar or beside it.
    const int middle = (bar.top + bar.bottom) / 2;
    const int plain = drawn.Count(middle, bar.left, bar.right, GetSysColor(COLOR_BTNFACE));
    const int onFill = drawn.Count(middle, bar.left, bar.right, fill);
    EXPECT_LT(plain + onFill, width) << "no text drawn";
  }
  form->StatusBar1.SetProgress(-1);
}

// Words as Windows writes them: seconds up to a minute and a half, then minutes; one and
// many in English; thousands separated.
TEST_F(WindowPlaceTest, TimeLeftAndCountsInBothLanguages) {
  struct Time {
    long long seconds;
    const wchar_t *ja, *en;
  } times[] = {{1, L"残り約 1 秒", L"About 1 s left"},
               {90, L"残り約 90 秒", L"About 90 s left"},
               {91, L"残り約 2 分", L"About 2 minutes left"},
               {180, L"残り約 3 分", L"About 3 minutes left"},
               {2400, L"残り約 40 分", L"About 40 minutes left"},
               {150000, L"残り約 2,500 分", L"About 2,500 minutes left"}};
  struct Count {
    long long n;
    const uitext::Noun& noun;
    const wchar_t *ja, *en;
  } counts[] = {{1, uitext::kFilesNoun, L"1 件", L"1 file"},
                {2, uitext::kFilesNoun, L"2 件", L"2 files"},
                {0, uitext::kItemsNoun, L"0 件", L"0 items"},
                {1, uitext::kItemsNoun, L"1 件", L"1 item"},
                {26699, uitext::kFilesNoun, L"26,699 件", L"26,699 files"},
                {1234567, uitext::kItemsNoun, L"1,234,567 件", L"1,234,567 items"}};
  for (int japanese : {1, 0}) {
    uitext::SetJapaneseForTesting(japanese);
    for (const Time& t : times)
      EXPECT_EQ(japanese ? t.ja : t.en, uitext::TimeLeft(t.seconds)) << t.seconds;
    for (const Count& c : counts)
      EXPECT_EQ(japanese ? c.ja : c.en, uitext::CountOf(c.n, c.noun)) << c.n;
  }
  uitext::SetJapaneseForTesting(-1);
  EXPECT_EQ(L"-1,000", uitext::Grouped(-1000));
  EXPECT_EQ(L"999", uitext::Grouped(999));
}

// The held count and the undo item in English: one and many.
TEST_F(WindowPlaceTest, EnglishCountsTellOneFromMany) {
  struct English {
    English() { uitext::SetJapaneseForTesting(0); }
    ~English() { uitext::SetJapaneseForTesting(-1); }
  } english;
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  IDropTarget* target = form->DropTarget();
  for (const auto& [paths, count] :
       {std::pair{std::vector<std::wstring>{src / L"a.txt"}, std::wstring(L"(1 item)")},
        std::pair{std::vector<std::wstring>{src / L"a.txt", src / L"b.txt"}, std::wstring(L"(2 items)")}}) {
    FilesObject data(paths);
    DWORD effect = kAll;
    ASSERT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON, {200, 150}, &effect));
    EXPECT_TRUE(EndsWith(Status(), L" " + count)) << ToUtf8(Status());
    ASSERT_EQ(S_OK, target->DragLeave());
  }
  Drop({src / L"a.txt"});
  const std::wstring dstName = ExcludeTrailingDelim(dst.Path()).substr(ExtractFilePath(ExcludeTrailingDelim(dst.Path())).size());
  EXPECT_NE(std::wstring::npos, form->popU->Caption.find(L"  1 file to " + dstName)) << ToUtf8(form->popU->Caption);
  Drop({src / L"b.txt"});
  EXPECT_EQ("b", plt::ReadFile(dst / L"b.txt"));
}
