// Drops and their undo on volumes whose file numbers follow other rules than Wine's: numbers
// that change with a move (FAT, exFAT) and volumes without unique numbers (ReFS through the
// 64-bit calls). The test bed gives Wine's volume those rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mainform/DropMover.h"
#include "platform/fs/identity.h"
#include "platform/handles.h"
#include "platform/record.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "rules/pathrules.h"
#include "rules/intread.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;
using plt::ReadFile;

namespace {

std::wstring Num(ULONGLONG n) { return std::to_wstring(n); }

FILETIME AsFileTime(ULONGLONG t) {
  FILETIME f;
  f.dwLowDateTime = static_cast<DWORD>(t);
  f.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return f;
}

bool SetLastWrite(const std::wstring& path, ULONGLONG written) {
  FileHandle h(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr));
  const FILETIME t = AsFileTime(written);
  return h && SetFileTime(h.get(), nullptr, nullptr, &t);
}

// The file made again under its name: the same bytes and last write, another file with
// another number (made beside it first, so that its number cannot be the old one's).
bool MakeAgain(const std::wstring& path) {
  FileIdentity was;
  if (!GetFileIdentity(path, was)) return false;
  const std::wstring again = path + L".again";
  return plt::WriteFileData(again, ReadFile(path)) && SetLastWrite(again, was.stamp.written) &&
         MoveFileExW(again.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

class VolumeRulesTest : public plt::StartedFormTest {
 protected:
  void TearDown() override {
    MoverHook = nullptr;
    MovesChangeNumbersForTesting(false);
    NoUniqueNumbersForTesting(false);
    plt::StartedFormTest::TearDown();
  }
  // The fields of every moved line of the readable record.
  std::vector<std::vector<std::wstring>> MovedLines() const {
    std::vector<std::vector<std::wstring>> moved;
    const std::string text = ReadFile(dir / L"PathLeap.log");
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      std::vector<std::wstring> fields = SplitRecordLine(text.substr(start, end - start));
      if (!fields.empty() && fields[0] == L"moved") moved.push_back(std::move(fields));
    }
    return moved;
  }
  size_t Lines(const std::string& prefix) const {
    const std::string text = ReadFile(dir / L"PathLeap.log");
    size_t n = 0;
    for (size_t at = 0; (at = text.find("\r\n" + prefix, at)) != std::string::npos; ++at) ++n;
    return n;
  }
  void Undo() {
    plt::PressKey(form->Handle(), 'Z');
    ASSERT_TRUE(plt::WaitForDrops());
  }
  std::wstring DestinationVolume() const {
    wchar_t volume[MAX_PATH + 1] = {};
    EXPECT_TRUE(GetVolumePathNameW(dst.Path().c_str(), volume, MAX_PATH + 1));
    return volume;
  }
  // The journal of the one drop made, each moved line's fields passed through `edit`.
  void EditMovedLines(const std::function<void(std::vector<std::wstring>&)>& edit) {
    const std::wstring folder = Journals();
    const std::vector<std::wstring> journals = plt::ListFiles(folder);
    ASSERT_EQ(1u, journals.size());
    const std::string text = ReadFile(folder + journals[0]);
    std::string edited;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = text.substr(start, end - start);
      std::vector<std::wstring> fields = SplitRecordLine(line);
      if (fields.empty() || fields[0] != L"moved") {
        edited += line + "\r\n";
        continue;
      }
      edit(fields);
      std::string joined;
      for (const std::wstring& f : fields) joined += (joined.empty() ? "" : "\t") + ToUtf8(f);
      edited += joined + "\r\n";
    }
    ASSERT_TRUE(plt::WriteFileData(folder + journals[0], edited));
  }
  const std::vector<std::wstring> names{L"t\\a.txt", L"t\\b.txt", L"t\\sub\\c.txt"};
};

// As on FAT, each file gets another number by its move: here each source is made again
// just before it moves, after the walk listed its number. Where the volume's rule says so,
// the number kept is the one read at the target after the move, and undo brings every file
// back; kept from the listing, it names another file, and undo leaves them all.
class NumbersChangeTest : public VolumeRulesTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NumbersChangeTest, UndoKnowsFilesByTheirNumberAtTheTarget) {
  const bool fatRule = GetParam();
  for (const std::wstring& n : names) src.Write(n, ToUtf8(n));
  MovesChangeNumbersForTesting(fatRule);
  const std::wstring from = src.Path();
  int remade = 0;
  MoverHook = [&](const std::wstring& path, MoverStep step) {
    if (step == MoverStep::Move && path.compare(0, from.size(), from) == 0 && MakeAgain(path))
      ++remade;
  };
  Drop({src / L"t"});
  MoverHook = nullptr;
  ASSERT_EQ(L"move:3 / no move:0", Status());
  ASSERT_EQ(3, remade);
  const auto moved = MovedLines();
  ASSERT_EQ(3u, moved.size());
  for (const auto& line : moved) {
    ASSERT_EQ(12u, line.size());
    FileNumber there;
    ASSERT_TRUE(GetFileNumber(line[2], there));
    EXPECT_EQ(fatRule, Num(there.low) == line[6]) << ToUtf8(line[2]);
    EXPECT_EQ(Num(there.high), line[9]);
    EXPECT_EQ(pl::AddTrailingDelim(src.Path()), line[8]);  // the root it was taken from
    EXPECT_EQ(L"", line[11]);
  }
  Undo();
  if (fatRule) {
    EXPECT_EQ(plt::Undone(L"undo:3 / no undo:0"), Status());
    for (const std::wstring& n : names) EXPECT_EQ(ToUtf8(n), ReadFile(src / n));
  } else {
    EXPECT_EQ(plt::Undone(L"undo:0 / no undo:3"), Status());
    EXPECT_EQ(3u, Lines("notundone\t"));
    for (const std::wstring& n : names) EXPECT_TRUE(IsFile(dst / n));
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, NumbersChangeTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Fat" : "NumbersKept"; });

// A volume without unique numbers: each moved line says so, with the file's creation time,
// and undo knows a file by its path, size, last write and creation time; it leaves one
// changed in any of them and names the volume in its tooltip.
TEST_F(VolumeRulesTest, WithoutUniqueNumbersUndoChecksSizeAndTimes) {
  const std::vector<std::wstring> files{L"t\\same.txt", L"t\\bigger.txt", L"t\\written.txt"};
  for (const std::wstring& n : files) src.Write(n, "12345");
  std::vector<FileIdentity> before(files.size());
  for (size_t i = 0; i < files.size(); ++i) ASSERT_TRUE(GetFileIdentity(src / files[i], before[i]));
  NoUniqueNumbersForTesting(true);
  Drop({src / L"t"});
  ASSERT_EQ(L"move:3 / no move:0", Status());
  const auto moved = MovedLines();
  ASSERT_EQ(3u, moved.size());
  for (const auto& line : moved) {
    ASSERT_EQ(12u, line.size());
    EXPECT_EQ(L"nouniqueid", line[11]);
    EXPECT_EQ(Num(~0ull), line[6]);
    size_t i = 0;
    while (i < files.size() && line[1] != src / files[i]) ++i;
    ASSERT_LT(i, files.size()) << ToUtf8(line[1]);
    EXPECT_EQ(Num(before[i].created), line[10]);
  }
  ASSERT_TRUE(plt::WriteFileData(dst / files[1], "123456"));
  FileIdentity written;
  ASSERT_TRUE(GetFileIdentity(dst / files[2], written));
  ASSERT_TRUE(SetLastWrite(dst / files[2], written.stamp.written + 10000000));
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:2"), Status());
  EXPECT_EQ("12345", ReadFile(src / files[0]));
  for (size_t i = 1; i < files.size(); ++i) EXPECT_TRUE(IsFile(dst / files[i])) << ToUtf8(files[i]);
  EXPECT_EQ(2u, Lines("notundone\t"));
  const std::wstring hint = form->Label1.Hint();
  EXPECT_NE(std::wstring::npos,
            hint.find(L"\n" + std::wstring(uitext::T(uitext::kCheckedWithoutIds)) + DestinationVolume()))
      << ToUtf8(hint);
}

// A line that says its volume had no unique number is not believed where the file now has
// one: the volume is checked as every volume with numbers is, and named nowhere.
TEST_F(VolumeRulesTest, AVolumeWithNumbersIsNeverCheckedWithoutThem) {
  for (const std::wstring& n : names) src.Write(n, "x");
  NoUniqueNumbersForTesting(true);
  Drop({src / L"t"});
  ASSERT_EQ(L"move:3 / no move:0", Status());
  NoUniqueNumbersForTesting(false);
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:0 / no undo:3"), Status());
  for (const std::wstring& n : names) EXPECT_TRUE(IsFile(dst / n));
  EXPECT_EQ(std::wstring::npos, form->Label1.Hint().find(uitext::T(uitext::kCheckedWithoutIds)));
}

// An id recorded whole is compared whole: a line whose upper half is not the file's names
// another file, though its lower half is this one's; a line of the old eight fields, with
// the lower half alone, still names the file on a volume whose ids fit 64 bits.
TEST_F(VolumeRulesTest, AWiderIdIsNeverTakenForItsLowerHalf) {
  src.Write(L"t\\old.txt", "o");
  src.Write(L"t\\wide.txt", "w");
  Drop({src / L"t"});
  ASSERT_EQ(L"move:2 / no move:0", Status());
  EditMovedLines([&](std::vector<std::wstring>& f) {
    ASSERT_EQ(12u, f.size());
    if (f[1] == src / L"t\\old.txt")
      f.resize(8);
    else
      f[9] = L"1";
  });
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:1"), Status());
  EXPECT_EQ("o", ReadFile(src / L"t\\old.txt"));
  EXPECT_EQ("w", ReadFile(dst / L"t\\wide.txt"));
  EXPECT_EQ(1u, Lines(ToUtf8(L"notundone\t" + (dst / L"t\\wide.txt") + L"\t" +
                             (src / L"t\\wide.txt") + L"\tchanged")));
}

}  // namespace
