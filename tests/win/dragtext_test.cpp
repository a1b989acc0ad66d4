// The target named where Windows names it: a drag whose source draws an image is given the
// description of what a drop would do ("Move to %1" with the folder's name), and one whose
// source draws none gets a tooltip of the window's own beside it, with the whole path and
// the count, within the screen; both go when the drag leaves or drops.
#include <shlobj.h>

#include "platform/text.h"
#include "platform/uitext.h"
#include "rules/pathrules.h"
#include "files_object.h"
#include "fsutil.h"
#include "testbed.h"

using namespace pl;
using plt::FilesObject;
using plt::ReadFile;
using plt::TempDir;

namespace {

constexpr DWORD kAll = DROPEFFECT_MOVE | DROPEFFECT_COPY | DROPEFFECT_LINK;

// A source's data object that draws an image (it offers "DragImageBits") and, where `takes`,
// keeps the description it is given, as the shell's own data object does.
class ImageObject : public FilesObject {
 public:
  ImageObject(std::vector<std::wstring> paths, bool takes)
      : FilesObject(std::move(paths)), takes_(takes),
        image_(static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"DragImageBits"))),
        description_(static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"DropDescription"))) {}
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
    return FilesObject::GetData(format, medium);
  }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    if (format->cfFormat == image_ && (format->tymed & TYMED_HGLOBAL)) return S_OK;
    return FilesObject::QueryGetData(format);
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
    if (!takes_ || format->cfFormat != description_ || medium->tymed != TYMED_HGLOBAL)
      return E_NOTIMPL;
    const auto* d = static_cast<const DROPDESCRIPTION*>(GlobalLock(medium->hGlobal));
    described.push_back(*d);
    GlobalUnlock(medium->hGlobal);
    if (release) ReleaseStgMedium(medium);
    return S_OK;
  }
  std::vector<DROPDESCRIPTION> described;

 private:
  bool takes_;
  CLIPFORMAT image_, description_;
};

struct Said {
  DROPIMAGETYPE type;
  std::wstring message, insert;
};

Said Last(const ImageObject& o) {
  if (o.described.empty()) return {DROPIMAGE_NOIMAGE, L"<none>", L""};
  const DROPDESCRIPTION& d = o.described.back();
  return {d.type, d.szMessage, d.szInsert};
}

}  // namespace

class DragTextTest : public plt::StartedFormTest {
 protected:
  void SetUp() override {
    StartedFormTest::SetUp();
    target = form->DropTarget();
    ASSERT_NE(nullptr, target);
  }
  DWORD Enter(IDataObject& data, DWORD keys = 0) {
    DWORD effect = kAll;
    EXPECT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON | keys, {200, 150}, &effect));
    return effect;
  }
  DWORD Over(DWORD keys = 0) {
    DWORD effect = kAll;
    EXPECT_EQ(S_OK, target->DragOver(MK_LBUTTON | keys, {201, 151}, &effect));
    return effect;
  }
  void DropOn(IDataObject& data, DWORD keys = 0) {
    DWORD effect = kAll;
    EXPECT_EQ(S_OK, target->Drop(&data, keys, {201, 151}, &effect));
    EXPECT_TRUE(plt::WaitForDrops());
  }
  bool TipShown() const {
    const HeldTip& tip = form->HeldTipWindow();
    return tip.Shown() && tip.Handle() && IsWindowVisible(tip.Handle());
  }
  // The tooltip lies within the work area of the window's screen, beside the window.
  void ExpectBesideWithinScreen() const {
    RECT tip{}, window{};
    ASSERT_TRUE(GetWindowRect(form->HeldTipWindow().Handle(), &tip));
    ASSERT_TRUE(GetWindowRect(form->Handle(), &window));
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST), &info));
    const RECT& work = info.rcWork;
    EXPECT_GT(tip.right - tip.left, 0);
    EXPECT_GE(tip.left, work.left);
    EXPECT_LE(tip.right, work.right);
    EXPECT_GE(tip.top, work.top);
    EXPECT_LE(tip.bottom, work.bottom);
    EXPECT_TRUE(tip.left == window.right || tip.right == window.left)
        << tip.left << " " << tip.right << " window " << window.left << " " << window.right;
  }
  IDropTarget* target = nullptr;
};

// A source that takes the description: it names the folder's last part and what a drop
// would do, follows the keys, marks an item from outside the source folder, and is taken
// back at leave and at drop. The window shows no tooltip of its own then.
TEST_F(DragTextTest, ADragImageIsToldWhatADropWouldDo) {
  TempDir outside(L"outside");
  src.Write(L"photos\\x.txt", "x");
  outside.Write(L"o\\z.txt", "z");
  ImageObject data({src / L"photos\\x.txt"}, true);
  Enter(data);
  Said s = Last(data);
  EXPECT_EQ(DROPIMAGE_MOVE, s.type);
  EXPECT_EQ(L"移動先 %1", s.message);
  EXPECT_EQ(L"photos", s.insert);
  EXPECT_FALSE(TipShown());
  Over(MK_CONTROL);
  s = Last(data);
  EXPECT_EQ(DROPIMAGE_COPY, s.type);
  EXPECT_EQ(L"コピー先 %1", s.message);
  EXPECT_EQ(L"photos", s.insert);
  uitext::SetJapaneseForTesting(0);
  Over(0);
  uitext::SetJapaneseForTesting(-1);
  s = Last(data);
  EXPECT_EQ(DROPIMAGE_MOVE, s.type);
  EXPECT_EQ(L"Move to %1", s.message);
  EXPECT_EQ(S_OK, target->DragLeave());
  s = Last(data);
  EXPECT_EQ(DROPIMAGE_INVALID, s.type);
  EXPECT_EQ(L"", s.message);
  // From outside the source folder: marked as the status bar marks it.
  ImageObject away({outside / L"o\\z.txt"}, true);
  Enter(away, MK_CONTROL);
  s = Last(away);
  EXPECT_EQ(DROPIMAGE_COPY, s.type);
  EXPECT_EQ(L"移動元フォルダの外から コピー先 %1", s.message);
  EXPECT_EQ(L"o", s.insert);
  DropOn(away, MK_CONTROL);
  EXPECT_EQ(DROPIMAGE_INVALID, Last(away).type);
  EXPECT_FALSE(TipShown());
  EXPECT_EQ(L"copy:1 / no copy:0", Status());
}

// A source that draws no image, or one that will not take the description: the window's
// own tooltip beside it says the same with the whole target path and the count, within the
// screen (also with the window at the screen's right edge), from the drag's entry until it
// leaves or drops.
TEST_F(DragTextTest, WithoutADragImageTheWindowsOwnTooltipSaysIt) {
  src.Write(L"photos\\x.txt", "x");
  src.Write(L"photos\\y.txt", "y");
  FilesObject plain({src / L"photos\\x.txt", src / L"photos\\y.txt"});
  ImageObject refusing({src / L"photos\\x.txt"}, false);
  EXPECT_FALSE(TipShown());
  Enter(plain);
  ASSERT_TRUE(TipShown());
  EXPECT_EQ(L"移動先 " + (dst / L"photos\\") + L" (2 件)", form->HeldTipWindow().Text());
  ExpectBesideWithinScreen();
  Over(MK_CONTROL);
  EXPECT_EQ(L"コピー先 " + (dst / L"photos\\") + L" (2 件)", form->HeldTipWindow().Text());
  EXPECT_EQ(S_OK, target->DragLeave());
  EXPECT_FALSE(TipShown());
  Enter(refusing);
  EXPECT_TRUE(refusing.described.empty());
  ASSERT_TRUE(TipShown());
  EXPECT_EQ(L"移動先 " + (dst / L"photos\\") + L" (1 件)", form->HeldTipWindow().Text());
  DropOn(refusing);
  EXPECT_FALSE(TipShown());
  EXPECT_EQ(L"move:1 / no move:0", Status());
  // At the right edge of the screen it goes to the window's left, still within the screen.
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST), &info));
  RECT window{};
  ASSERT_TRUE(GetWindowRect(form->Handle(), &window));
  SetWindowPos(form->Handle(), nullptr, info.rcWork.right - (window.right - window.left), 40, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Enter(plain);
  ASSERT_TRUE(TipShown());
  ExpectBesideWithinScreen();
  RECT tip{};
  GetWindowRect(form->HeldTipWindow().Handle(), &tip);
  ASSERT_TRUE(GetWindowRect(form->Handle(), &window));
  EXPECT_EQ(window.left, tip.right);
  EXPECT_EQ(S_OK, target->DragLeave());
  EXPECT_FALSE(TipShown());
}

// Keys that ask for a link: the drag image says nothing and shows no drop; the words come
// back with the keys.
TEST_F(DragTextTest, KeysNotTakenLeaveTheImageSilent) {
  src.Write(L"photos\\x.txt", "x");
  ImageObject data({src / L"photos\\x.txt"}, true);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), Enter(data, MK_CONTROL | MK_SHIFT));
  EXPECT_EQ(DROPIMAGE_INVALID, Last(data).type);
  EXPECT_EQ(L"", Last(data).message);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), Over(MK_CONTROL));
  EXPECT_EQ(DROPIMAGE_COPY, Last(data).type);
  EXPECT_EQ(L"コピー先 %1", Last(data).message);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), Over(MK_ALT));
  EXPECT_EQ(DROPIMAGE_INVALID, Last(data).type);
  EXPECT_EQ(S_OK, target->DragLeave());
  EXPECT_EQ("x", ReadFile(src / L"photos\\x.txt"));
}
