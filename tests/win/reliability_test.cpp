// Nothing is ever lost: large drops with collisions, faults in the middle of a drop, and a
// destination inside the source.
#include <map>
#include <random>

#include "platform/text.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;

class ReliabilityTest : public plt::FormTest {
 protected:
  void StartOn(const std::string& source, const std::string& destination) {
    Start("/F" + source + " /T" + destination);
  }
  // Every original file is exactly once either at its source or at its target, intact.
  void ExpectEachFileOnce(const std::map<std::string, std::string>& originals,
                          const std::string& source, const std::string& destination) {
    for (const auto& [rel, content] : originals) {
      const bool atSource = ReadFile(source + rel) == content;
      const bool atTarget = ReadFile(destination + rel) == content;
      EXPECT_TRUE(atSource != atTarget) << rel;
      if (atTarget) {
        EXPECT_FALSE(IsFile(source + rel)) << rel;
      }
    }
  }
  TempDir src{"src"}, dst{"dst"};
};

TEST_F(ReliabilityTest, ThousandsOfFilesWithRandomCollisions) {
  std::mt19937 rng(2026);
  std::map<std::string, std::string> originals;
  int collisions = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string rel = "top" + std::to_string(i % 3) + "\\d" + std::to_string(rng() % 7) + "\\" +
                      (rng() % 2 ? "e" + std::to_string(rng() % 5) + "\\" : "") + "f" +
                      std::to_string(i) + ".bin";
    std::string content(rng() % 3000, '\0');
    for (char& c : content) c = static_cast<char>(rng());
    content += std::to_string(i);
    src.Write(rel, content);
    originals[rel] = content;
    if (rng() % 10 == 0) {
      dst.Write(rel, "existing " + std::to_string(i));
      ++collisions;
    }
  }
  StartOn(src.Path(), dst.Path());
  plt::DropFiles(form->Handle(), {src / "top0", src / "top1", src / "top2"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(3000, MovedCount + SkippedCount);
  EXPECT_EQ(collisions, SkippedCount);
  EXPECT_EQ("move:" + std::to_string(3000 - collisions) +
                " / no move:" + std::to_string(collisions),
            Status());
  ExpectEachFileOnce(originals, src.Path(), dst.Path());
  for (const auto& [rel, content] : originals)
    if (IsFile(src / rel)) {
      EXPECT_EQ(0u, ReadFile(dst / rel).find("existing ")) << rel;
    }
}

TEST_F(ReliabilityTest, FileHeldOpenStopsTheDropLosingNothing) {
  std::map<std::string, std::string> originals;
  for (int i = 0; i < 20; ++i) {
    std::string rel = "t\\f" + std::to_string(i) + ".txt";
    originals[rel] = "content " + std::to_string(i);
    src.Write(rel, originals[rel]);
  }
  HANDLE held = CreateFileA((src / "t\\f7.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  StartOn(src.Path(), dst.Path());
  plt::DropFiles(form->Handle(), {src / "t"});
  CloseHandle(held);
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ(plt::U8("I/O エラー (32)"), ui.boxes[0].text);
  EXPECT_EQ("content 7", ReadFile(src / "t\\f7.txt"));
  ExpectEachFileOnce(originals, src.Path(), dst.Path());
  for (const auto& f : ListFiles(dst.Path())) EXPECT_TRUE(originals.count(f)) << f;
}

TEST_F(ReliabilityTest, DestinationThatCannotTakeTheFiles) {
  src.Write("t\\a.txt", "a");
  src.Write("t\\b.txt", "b");
  dst.Write("blocked", "a file where a folder should be");
  StartOn(src.Path(), dst.Path());
  form->Label1.SetCaption(dst / "blocked\\");  // a destination that is a file
  plt::DropFiles(form->Handle(), {src / "t"});
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ("a", ReadFile(src / "t\\a.txt"));
  EXPECT_EQ("b", ReadFile(src / "t\\b.txt"));
  EXPECT_EQ("a file where a folder should be", ReadFile(dst / "blocked"));
}

TEST_F(ReliabilityTest, ReadOnlyDestinationFolder) {
  src.Write("a.txt", "a");
  dst.MakeDir("ro");
  SetFileAttributesA((dst / "ro").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
  HANDLE probe = CreateFileA((dst / "ro\\probe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    SetFileAttributesA((dst / "ro").c_str(), FILE_ATTRIBUTE_DIRECTORY);
    GTEST_SKIP() << "this user may write into read-only folders";
  }
  StartOn(src.Path(), dst / "ro\\");
  plt::DropFiles(form->Handle(), {src / "a.txt"});
  EXPECT_EQ(1u, ui.boxes.size());
  EXPECT_EQ("a", ReadFile(src / "a.txt"));
  SetFileAttributesA((dst / "ro").c_str(), FILE_ATTRIBUTE_DIRECTORY);
}

// A destination so deep that the targets pass what the platform takes (MAX_PATH on
// Windows; under Wine the ANSI calls take 260 bytes and Linux 4096).
TEST_F(ReliabilityTest, DestinationPathTooLong) {
  std::map<std::string, std::string> originals{{"t\\short.txt", "s"},
                                              {"t\\" + std::string(200, 'n') + ".txt", "long"}};
  for (const auto& [rel, content] : originals) src.Write(rel, content);
  std::string deep = dst.Path();
  while (deep.size() < 3880) {
    deep += std::string(240, 'd') + "\\";
    CreateDirectoryW(ToWide("\\\\?\\" + deep).c_str(), nullptr);
  }
  StartOn(src.Path(), dst.Path());
  form->Label1.SetCaption(deep);
  plt::DropFiles(form->Handle(), {src / "t"});
  ASSERT_EQ(1u, ui.boxes.size());
  ExpectEachFileOnce(originals, src.Path(), deep);
  EXPECT_EQ("long", ReadFile(src / ("t\\" + std::string(200, 'n') + ".txt")));
}

// With the destination inside the source, dropping the source must handle each file once:
// a walk never enters the destination folder.
TEST_F(ReliabilityTest, DestinationInsideTheSourceIsNeverWalked) {
  src.Write("a.txt", "a");
  src.Write("b\\c.txt", "c");
  src.Write("out\\old.txt", "old");
  StartOn(src.Path(), src / "out\\");
  plt::DropFiles(form->Handle(), {src.Path().substr(0, src.Path().size() - 1)});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ((std::vector<std::string>{"out\\a.txt", "out\\b\\c.txt", "out\\old.txt"}),
            ListFiles(src.Path()));
  EXPECT_EQ(2, MovedCount);
  EXPECT_EQ("move:2 / no move:0", Status());
  // Spelled differently, it is still the same folder.
  src.Write("d.txt", "d");
  std::string upper = src.Path();
  CharUpperBuffA(&upper[0], static_cast<DWORD>(upper.size()));
  form->Label1.SetCaption(upper + "OUT\\");
  plt::DropFiles(form->Handle(), {src.Path().substr(0, src.Path().size() - 1)});
  EXPECT_EQ(1, MovedCount);
  EXPECT_EQ("d", ReadFile(src / "out\\d.txt"));
}
