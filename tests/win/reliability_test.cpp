// Nothing is ever lost: large drops with collisions, faults in the middle of a drop, and a
// destination inside the source.
#include <map>
#include <random>

#include "platform/text.h"
#include "platform/uitext.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;

// Each test fills src and dst, starts the form on them, drops paths on its window and then checks
// the disk, the counters and the message boxes recorded in ui.boxes.
class ReliabilityTest : public plt::FolderFormTest {
 protected:
  void StartOn(const std::wstring& source, const std::wstring& destination) {
    Start(L"/F" + source + L" /T" + destination);
  }
  // Every original file is exactly once either at its source or at its target, intact.
  void ExpectEachFileOnce(const std::map<std::wstring, std::string>& originals,
                          const std::wstring& source, const std::wstring& destination) {
    // The folder and the relative name are simply joined, so source and destination must both end
    // in a backslash.
    for (const auto& [rel, content] : originals) {
      // Content is compared, not mere existence: when a file is skipped, a different file of the
      // same name at the target does not count as its arrival.
      const bool atSource = ReadFile(source + rel) == content;
      const bool atTarget = ReadFile(destination + rel) == content;
      // Fails both when the file is lost (neither side) and when it was copied but not removed
      // (both sides).
      EXPECT_TRUE(atSource != atTarget) << rel;
      if (atTarget) {
        // A source left behind with changed content would pass the check above, so its absence is
        // tested too.
        EXPECT_FALSE(IsFile(source + rel)) << rel;
      }
    }
  }
};

TEST_F(ReliabilityTest, ThousandsOfFilesWithRandomCollisions) {
  // The fixed seed gives the same number sequence on every run, so a failure can be repeated.
  std::mt19937 rng(2026);
  std::map<std::wstring, std::string> originals;
  int collisions = 0;
  for (int i = 0; i < 3000; ++i) {
    // The index in the name keeps every path unique; i = 7 gives top1\d4\f7.bin or
    // top1\d4\e2\f7.bin, for example.
    std::wstring rel = L"top" + std::to_wstring(i % 3) + L"\\d" + std::to_wstring(rng() % 7) +
                       L"\\" + (rng() % 2 ? L"e" + std::to_wstring(rng() % 5) + L"\\" : L"") +
                       L"f" + std::to_wstring(i) + L".bin";
    std::string content(rng() % 3000, '\0');
    for (char& c : content) c = static_cast<char>(rng());
    // The random part may have length 0; the index keeps the file from being empty.
    content += std::to_string(i);
    src.Write(rel, content);
    originals[rel] = content;
    if (rng() % 10 == 0) {
      // About one file in ten finds its name already taken at the destination and must be skipped.
      dst.Write(rel, "existing " + std::to_string(i));
      ++collisions;
    }
  }
  StartOn(src.Path(), dst.Path());
  plt::DropFiles(form->Handle(), {src / L"top0", src / L"top1", src / L"top2"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(3000, MovedCount + SkippedCount);
  EXPECT_EQ(collisions, SkippedCount);
  EXPECT_EQ(L"move:" + std::to_wstring(3000 - collisions) +
                L" / no move:" + std::to_wstring(collisions),
            Status());
  ExpectEachFileOnce(originals, src.Path(), dst.Path());
  for (const auto& [rel, content] : originals)
    if (IsFile(src / rel)) {
      // A file still at the source must be one that collided, and the file that blocked it must
      // not have been overwritten.
      EXPECT_EQ(0u, ReadFile(dst / rel).find("existing ")) << rel;
    }
}

TEST_F(ReliabilityTest, FileHeldOpenStopsTheDropLosingNothing) {
  std::map<std::wstring, std::string> originals;
  for (int i = 0; i < 20; ++i) {
    std::wstring rel = L"t\\f" + std::to_wstring(i) + L".txt";
    originals[rel] = "content " + std::to_string(i);
    src.Write(rel, originals[rel]);
  }
  // Share mode 0 refuses every other open until the handle is closed, which gives error 32, the
  // sharing violation expected in the message below.
  HANDLE held = CreateFileW((src / L"t\\f7.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  StartOn(src.Path(), dst.Path());
  plt::DropFiles(form->Handle(), {src / L"t"});
  // Closed before the checks, since ReadFile could not open f7.txt while it is held.
  CloseHandle(held);
  ASSERT_EQ(1u, ui.boxes.size());
  // The message, the file, then why and that the rest of the drop was not moved.
  EXPECT_EQ(0u, ui.boxes[0].text.find(L"I/O エラー (32)\n" + (src / L"t\\f7.txt") + L"\n"));
  EXPECT_EQ(std::wstring(uitext::T(uitext::kRestNotMoved)),
            ui.boxes[0].text.substr(ui.boxes[0].text.rfind(L'\n') + 1));
  EXPECT_EQ("content 7", ReadFile(src / L"t\\f7.txt"));
  ExpectEachFileOnce(originals, src.Path(), dst.Path());
  // Nothing but the dropped files may appear at the destination, so a leftover under another name
  // fails here.
  for (const auto& f : ListFiles(dst.Path())) EXPECT_TRUE(originals.count(f)) << f;
}

TEST_F(ReliabilityTest, DestinationThatCannotTakeTheFiles) {
  src.Write(L"t\\a.txt", "a");
  src.Write(L"t\\b.txt", "b");
  dst.Write(L"blocked", "a file where a folder should be");
  StartOn(src.Path(), dst.Path());
  form->Label1.SetCaption(dst / L"blocked\\");  // a destination that is a file
  plt::DropFiles(form->Handle(), {src / L"t"});
  // Two files cannot be placed, yet only one box may appear.
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ("a", ReadFile(src / L"t\\a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"t\\b.txt"));
  EXPECT_EQ("a file where a folder should be", ReadFile(dst / L"blocked"));
}

TEST_F(ReliabilityTest, ReadOnlyDestinationFolder) {
  src.Write(L"a.txt", "a");
  dst.MakeDir(L"ro");
  SetFileAttributesW((dst / L"ro").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
  // On Windows the read-only attribute does not stop files being created in a folder, so a probe
  // finds out whether this setup refuses them. It deletes itself on close.
  HANDLE probe = CreateFileW((dst / L"ro\\probe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    // Cleared before skipping, because a read-only folder cannot be removed.
    SetFileAttributesW((dst / L"ro").c_str(), FILE_ATTRIBUTE_DIRECTORY);
    GTEST_SKIP() << "this user may write into read-only folders";
  }
  StartOn(src.Path(), dst / L"ro\\");
  plt::DropFiles(form->Handle(), {src / L"a.txt"});
  // EXPECT rather than ASSERT, so that a failure still reaches the line that clears the attribute.
  EXPECT_EQ(1u, ui.boxes.size());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  SetFileAttributesW((dst / L"ro").c_str(), FILE_ATTRIBUTE_DIRECTORY);
}

// A destination so deep that the targets pass what the platform takes (MAX_PATH on
// Windows; under Wine the ANSI calls take 260 bytes and Linux 4096).
TEST_F(ReliabilityTest, DestinationPathTooLong) {
  std::map<std::wstring, std::string> originals{
      {L"t\\short.txt", "s"}, {L"t\\" + std::wstring(200, L'n') + L".txt", "long"}};
  for (const auto& [rel, content] : originals) src.Write(rel, content);
  std::wstring deep = dst.Path();
  // Each pass adds 241 characters. From a 50-character path, 16 passes give 3906; the long name
  // with its folder adds 206, making 4112, while the short one ends at 3917.
  while (deep.size() < 3880) {
    deep += std::wstring(240, L'd') + L"\\";
    CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr);
  }
  StartOn(src.Path(), dst.Path());
  form->Label1.SetCaption(deep);
  plt::DropFiles(form->Handle(), {src / L"t"});
  ASSERT_EQ(1u, ui.boxes.size());
  ExpectEachFileOnce(originals, src.Path(), deep);
  EXPECT_EQ("long", ReadFile(src / (L"t\\" + std::wstring(200, L'n') + L".txt")));
}

// With the destination inside the source, dropping the source must handle each file once:
// a walk never enters the destination folder.
TEST_F(ReliabilityTest, DestinationInsideTheSourceIsNeverWalked) {
  src.Write(L"a.txt", "a");
  src.Write(L"b\\c.txt", "c");
  src.Write(L"out\\old.txt", "old");
  StartOn(src.Path(), src / L"out\\");
  // The trailing backslash is cut off, so the folder itself is dropped by its plain path.
  plt::DropFiles(form->Handle(), {src.Path().substr(0, src.Path().size() - 1)});
  EXPECT_TRUE(ui.boxes.empty());
  // The dropped folder's own name is not repeated under the destination, but its subfolder b is
  // kept.
  EXPECT_EQ((std::vector<std::wstring>{L"out\\a.txt", L"out\\b\\c.txt", L"out\\old.txt"}),
            ListFiles(src.Path()));
  // Two and not three: old.txt was already in the destination and must not be counted.
  EXPECT_EQ(2, MovedCount);
  EXPECT_EQ(L"move:2 / no move:0", Status());
  // Spelled differently, it is still the same folder.
  src.Write(L"d.txt", "d");
  std::wstring upper = src.Path();
  CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
  form->Label1.SetCaption(upper + L"OUT\\");
  plt::DropFiles(form->Handle(), {src.Path().substr(0, src.Path().size() - 1)});
  // The count covers this drop alone; d.txt is the only file left outside the destination.
  EXPECT_EQ(1, MovedCount);
  EXPECT_EQ("d", ReadFile(src / L"out\\d.txt"));
}
