// A large drop from a data object, as a file manager hands it over: its list is read once
// for the hold and once on the worker, each in one pass, the window's thread is back from
// the drop before any file moves, the window answers another thread throughout, and every
// file is moved.
#include <cwchar>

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
  // Back from the drop with the worker at its first file: the list was read once more, on
  // the worker, nothing has moved yet, and the window answers meanwhile.
  ASSERT_TRUE(hold.WaitReached());
  EXPECT_EQ((std::vector<size_t>{kFiles, kFiles}), passes);
  EXPECT_EQ(0, byIndex);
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

// A hundred thousand files from a data object, a thousand to a folder: held, dropped and
// moved with the window pinged from another thread throughout. Every answer comes within a
// tenth of a second, and every file is moved.
TEST_F(LargeDropTest, AHundredThousandFilesNeverStopTheWindow) {
  constexpr int kFolders = 100, kPerFolder = 1000, kFiles = kFolders * kPerFolder;
  // Made by a Linux program: through Wine, making them would take minutes of this test.
  plt::TempDir scripts(L"make");
  scripts.Write(L"make.sh",
                "set -e\ncd \"$1\"\nfor d in $(seq 0 99); do\n  dir=$(printf d%03d $d)\n"
                "  mkdir \"$dir\"\n"
                "  seq -f \"$dir/f%06g.txt\" $((d*1000)) $((d*1000+999)) | xargs touch\ndone\n");
  ASSERT_EQ(0, plt::RunUnix("/bin/sh " + plt::UnixPath(scripts / L"make.sh") + " " +
                            plt::UnixPath(src.Path())));
  std::vector<std::wstring> paths;
  paths.reserve(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    wchar_t name[32];
    swprintf(name, 32, L"d%03d\\f%06d.txt", i / kPerFolder, i);
    paths.push_back(src / name);
  }
  ASSERT_TRUE(plt::IsFile(paths.front()));
  ASSERT_TRUE(plt::IsFile(paths.back()));
  FilesObject data(paths);
  IDropTarget* target = form->DropTarget();
  plt::Pinger pinger(form->Handle(), 5, 120000);

  DWORD effect = kAll;
  ASSERT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON, {200, 150}, &effect));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), effect);
  EXPECT_EQ(L"移動先: " + (dst / L"d000\\") + L" (100,000 件)", Status());
  for (int i = 0; i < 5; ++i) {
    effect = kAll;
    EXPECT_EQ(S_OK, target->DragOver(MK_LBUTTON, {200 + i, 150}, &effect));
    plt::Pump();
  }
  effect = kAll;
  ASSERT_EQ(S_OK, target->Drop(&data, 0, {205, 150}, &effect));
  EXPECT_TRUE(plt::PumpUntil([&] { return !form->DropsPending(); }, 280000));
  pinger.Stop();
  EXPECT_EQ(0, pinger.unanswered());
  EXPECT_GT(pinger.answered(), 0);
  EXPECT_LE(pinger.slowestMs(), 100.0);
  EXPECT_EQ(L"move:100000 / no move:0", Status());
  for (const auto& box : ui.boxes) ADD_FAILURE() << ToUtf8(box.text);
  EXPECT_EQ(static_cast<size_t>(kFiles), ListFiles(dst.Path()).size());
  EXPECT_TRUE(ListFiles(src.Path()).empty());
}
