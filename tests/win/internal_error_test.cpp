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
#include "platform/record.h"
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

// The same failure on the worker, at a known file of a drop: the drop ends there as at a
// refused move, its box says it in plain words with what was being done and that the rest
// was not moved, and the record has it as an internal error with the box's text.
class WorkerInternalErrorTest : public plt::FolderFormTest {
 protected:
  void TearDown() override {
    MoverHook = nullptr;
    uitext::SetJapaneseForTesting(-1);
    FolderFormTest::TearDown();
  }
  // The record's last failed line, split into its fields; empty when there is none.
  std::vector<std::wstring> FailedLine() const {
    const std::string record = plt::ReadFile(form->RecordPath());
    const size_t at = record.rfind("\nfailed\t");
    if (at == std::string::npos) return {};
    return SplitRecordLine(record.substr(at + 1, record.find("\r\n", at) - at - 1));
  }
};

TEST_F(WorkerInternalErrorTest, StopsTheDropAndIsShownAndRecordedInPlainWords) {
  struct Case {
    int japanese;
    std::wstring box, status;
  };
  const std::vector<Case> cases{
      {1,
       L"プログラムの内部エラーです.\nドロップされた項目を移動しているときに起きました。\n"
       L"この後の項目は移動していません。",
       L"move:1 / no move:0 (エラー: 残り 1 件)"},
      {0,
       L"An internal error in the program.\nIt happened while moving the dropped items.\n"
       L"The rest of this drop was not moved.",
       L"move:1 / no move:0 (failed: 1 left)"},
  };
  StartOnFolders();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.japanese);
    uitext::SetJapaneseForTesting(c.japanese);
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) src.Write(name, "x");
    const std::wstring failing = src / L"b.txt";
    MoverHook = [failing](const std::wstring& source, MoverStep step) {
      if (step == MoverStep::Move && source == failing)
        (void)std::wstring(L"C:\\src").substr(8);  // the library's check throws
    };
    ui.boxes.clear();
    Drop({src / L"a.txt", src / L"b.txt", src / L"c.txt"});
    MoverHook = nullptr;
    ASSERT_EQ(1u, ui.boxes.size());
    EXPECT_EQ(c.box, ui.boxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONSTOP), ui.boxes[0].flags);
    EXPECT_EQ(c.status, Status());
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt"}), plt::ListFiles(dst.Path()));
    EXPECT_EQ((std::vector<std::wstring>{L"b.txt", L"c.txt"}), plt::ListFiles(src.Path()));
    EXPECT_EQ((std::vector<std::wstring>{L"failed", L"internal", L"0", c.box}), FailedLine());
    // The next drop goes as ever.
    ui.boxes.clear();
    Drop({src / L"b.txt", src / L"c.txt"});
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(L"move:2 / no move:0", Status());
    for (const std::wstring& f : plt::ListFiles(dst.Path())) DeleteFileW((dst / f).c_str());
  }
}

// In the walk, before anything moved: the drop ends with nothing moved, and says so.
TEST_F(WorkerInternalErrorTest, InTheWalkNothingMoves) {
  src.Write(L"a.txt", "a");
  src.Write(L"t\\b.txt", "b");
  StartOnFolders();
  const std::wstring failing = src / L"t\\";
  MoverHook = [failing](const std::wstring& folder, MoverStep step) {
    if (step == MoverStep::List && folder == failing) throw std::length_error("vector::reserve");
  };
  Drop({src / L"a.txt", src / L"t"});
  MoverHook = nullptr;
  const std::wstring box =
      L"プログラムの内部エラーです.\nドロップされた項目を移動しているときに起きました。\n"
      L"この後の項目は移動していません。";
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ(box, ui.boxes[0].text);
  EXPECT_EQ(L"move:0 / no move:0 (エラー)", Status());
  EXPECT_TRUE(plt::ListFiles(dst.Path()).empty());
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"t\\b.txt"}), plt::ListFiles(src.Path()));
  EXPECT_EQ((std::vector<std::wstring>{L"failed", L"internal", L"0", box}), FailedLine());
}
