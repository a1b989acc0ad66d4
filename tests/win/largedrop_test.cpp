// A large drop from a data object, as a file manager hands it over: its list is read once,
// in one pass, the window's thread is back from the drop before any file moves, the window
// answers another thread throughout, and every file is moved.
#include "files_object.h"
#include "pinger.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "testbed.h"

using namespace pl;
using plt::FilesObject;
using plt::ListFiles;

namespace {
constexpr DWORD kAll = DROPEFFECT_MOVE | DROPEFFECT_COPY | DROPEFFECT_LINK;
}  // namespace

class LargeDropTest : public plt::StartedFormTest {
 protected:
  void TearDown() override {
    shell::DropReadHook = nullptr;
    StartedFormTest::TearDown();
  }
};

TEST_F(LargeDropTest, ItsListIsReadOnceAndTheWindowAnswersWhileItMoves) {
  constexpr int kFiles = 5000;
  std::vector<std::wstring> paths;
  for (int i = 0; i < kFiles; ++i) {
    const std::wstring name = L"f" + std::to_wstring(i) + L".txt";
    ASSERT_TRUE(plt::WriteFileData(src / name, "x"));
    paths.push_back(src / name);
  }
  // Each pass over a list in memory, with the names it counted; each name asked by index.
  std::vector<size_t> passes;
  int byIndex = 0;
  shell::DropReadHook = [&](shell::DropRead how, size_t names) {
    if (how == shell::DropRead::Pass)
      passes.push_back(names);
    else
      ++byIndex;
  };
  FilesObject data(paths);
  IDropTarget* target = form->DropTarget();
  plt::Pinger pinger(form->Handle(), 5, 120000);
  plt::WorkerHold hold([](const std::wstring&) { return true; });

  DWORD effect = kAll;
  ASSERT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON, {200, 150}, &effect));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), effect);
  EXPECT_EQ(L"移動先: " + dst.Path() + L" (5,000 件)", Status());
  // Held and moved about: the list is not read again.
  for (int i = 0; i < 5; ++i) {
    effect = kAll;
    EXPECT_EQ(S_OK, target->DragOver(MK_LBUTTON, {200 + i, 150}, &effect));
    plt::Pump();
  }
  EXPECT_EQ(std::vector<size_t>{kFiles}, passes);

  effect = kAll;
  ASSERT_EQ(S_OK, target->Drop(&data, 0, {205, 150}, &effect));
  EXPECT_EQ((std::vector<size_t>{kFiles, kFiles}), passes);
  EXPECT_EQ(0, byIndex);
  // Back from the drop with the worker at its first file: nothing has moved yet, and the
  // window answers meanwhile.
  ASSERT_TRUE(hold.WaitReached());
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  const int answered = pinger.answered();
  EXPECT_TRUE(plt::PumpUntil([&] { return pinger.answered() >= answered + 5; }));
  hold.Release();
  EXPECT_TRUE(plt::WaitForDrops());
  pinger.Stop();
  EXPECT_EQ(0, pinger.unanswered());
  EXPECT_EQ(L"move:5000 / no move:0", Status());
  EXPECT_EQ(static_cast<size_t>(kFiles), ListFiles(dst.Path()).size());
  EXPECT_TRUE(ListFiles(src.Path()).empty());
  for (const auto& box : ui.boxes) ADD_FAILURE() << ToUtf8(box.text);
  EXPECT_EQ(2u, passes.size());
}
