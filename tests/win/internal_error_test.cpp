// A failure of the library's own checks that reaches the window's exception boundary is an
// internal error in plain words, with what was being done, in the user's language; never
// the library's text. The program's own errors keep their boxes.
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/guard.h"
#include "platform/uitext.h"
#include "platform/window.h"
#include "testbed.h"

using namespace pl;

namespace {

// A window whose handler of one message runs what the test gives it.
class ThrowingWindow : public TWindow {
 public:
  ThrowingWindow() {
    CreateHandle({L"PLThrowingWindow", 0, false}, 0, WS_POPUP, RECT{0, 0, 10, 10}, nullptr);
  }
  std::function<void()> handler;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_APP && handler) {
      handler();
      return 1;
    }
    return Default(msg, wp, lp);
  }
};

}  // namespace

class InternalErrorTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUi(&ui); }
  void TearDown() override {
    SetUi(nullptr);
    uitext::SetJapaneseForTesting(-1);
  }
  // The one box a message to the window left.
  std::wstring BoxOf(std::function<void()> handler) {
    window.handler = std::move(handler);
    ui.boxes.clear();
    SendMessageW(window.Handle(), WM_APP, 0, 0);
    EXPECT_EQ(1u, ui.boxes.size());
    if (ui.boxes.empty()) return L"";
    EXPECT_EQ(L"PathLeap", ui.boxes[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONSTOP), ui.boxes[0].flags);
    return ui.boxes[0].text;
  }
  plt::RecordingUi ui;
  ThrowingWindow window;
};

TEST_F(InternalErrorTest, TheLibrarysChecksAreAnInternalErrorWithWhatWasBeingDone) {
  const std::wstring internal = L"プログラムの内部エラーです.\n";
  struct Case {
    const char* what;
    std::function<void()> handler;
    std::wstring box;
  };
  const std::vector<Case> cases{
      {"an index out of range while holding",
       [] {
         DoingScope doing(uitext::kWhileHolding);
         (void)std::wstring(L"C:\\src").substr(8);
       },
       internal + L"ドラッグ中の項目の移動先を表示しているときに起きました。"},
      {"a length past the limit, in no scope",
       [] {
         std::wstring text;
         text.resize(text.max_size() + 1);
       },
       internal + L"ウィンドウへの操作を処理しているときに起きました。"},
      {"memory that ran out, in a scope inside another",
       [] {
         DoingScope outer(uitext::kWhileTakingDrop);
         DoingScope inner(uitext::kWhileMoving);
         throw std::bad_alloc();
       },
       internal + L"ドロップされた項目を移動しているときに起きました。"},
      {"a failure after the inner scope closed",
       [] {
         DoingScope outer(uitext::kWhileTakingDrop);
         { DoingScope inner(uitext::kWhileMoving); }
         throw std::out_of_range("%s: __pos (which is %zu) > this->size() (which is %zu)");
       },
       internal + L"ドロップされた項目を受け取っているときに起きました。"},
      {"something that is no exception class", [] { throw 42; },
       internal + L"ウィンドウへの操作を処理しているときに起きました。"},
      {"the program's own error", [] { throw EInOutError(5, L"C:\\x.txt"); },
       L"ファイルへのアクセスが拒否されました.\nC:\\x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.box, BoxOf(c.handler));
  }
}

// A guarded call inside an open scope, as the drop target's calls are made: the scope
// still open names what was being done.
TEST_F(InternalErrorTest, AGuardInsideAScope) {
  ui.boxes.clear();
  {
    DoingScope doing(uitext::kWhileCommand);
    GuardedCall([] { throw std::length_error("basic_string::_M_create"); });
  }
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ(L"プログラムの内部エラーです.\nメニューのコマンドを実行しているときに起きました。",
            ui.boxes[0].text);
}

TEST_F(InternalErrorTest, InEnglish) {
  uitext::SetJapaneseForTesting(0);
  EXPECT_EQ(L"An internal error in the program.\nIt happened while showing where the held items would go.",
            BoxOf([] {
              DoingScope doing(uitext::kWhileHolding);
              throw std::out_of_range("%s: __pos (which is %zu) > this->size() (which is %zu)");
            }));
  EXPECT_EQ(L"An internal error in the program.\nIt happened while handling the window.",
            BoxOf([] { throw std::bad_alloc(); }));
}
