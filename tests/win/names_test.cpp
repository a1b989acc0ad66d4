// Every file under its own name: names no code page spells, look-alikes that a best-fit
// mapping would turn into other files, and paths past MAX_PATH, through drop and walk.
#include "platform/text.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;

class NamesTest : public plt::StartedFormTest {};

// a¥b.txt read through code page 932 is a\b.txt, café.txt is cafe.txt: each look-alike
// stands beside the file it would be mistaken for, and only the dropped one moves.
TEST_F(NamesTest, DroppedFilesKeepTheirOwnNames) {
  struct Case {
    std::wstring dropped, lookAlike;
  } cases[] = {{L"a¥b.txt", L"a\\b.txt"},  {L"café.txt", L"cafe.txt"},
               {L"한국어.txt", L""},        {L"emoji😀.txt", L""},
               {L"表ソ.txt", L""},          {L"fold¥er\\in.txt", L"fold\\er\\in.txt"}};
  for (const auto& c : cases) {
    src.Write(c.dropped, "dropped " + ToUtf8(c.dropped));
    if (!c.lookAlike.empty()) src.Write(c.lookAlike, "stays");
    Drop({src / c.dropped});
    EXPECT_TRUE(ui.boxes.empty()) << ToUtf8(c.dropped);
    EXPECT_EQ("dropped " + ToUtf8(c.dropped), ReadFile(dst / c.dropped)) << ToUtf8(c.dropped);
    EXPECT_FALSE(IsFile(src / c.dropped));
    EXPECT_EQ(L"move:1 / no move:0", Status());
    if (!c.lookAlike.empty()) {
      EXPECT_EQ("stays", ReadFile(src / c.lookAlike)) << ToUtf8(c.lookAlike);
      EXPECT_FALSE(IsFile(dst / c.lookAlike)) << ToUtf8(c.lookAlike);
    }
  }
}

TEST_F(NamesTest, AWalkMeetsEachNameOnce) {
  const std::wstring names[] = {L"a¥b.txt", L"café.txt", L"cafe.txt", L"한국어.txt",
                                L"emoji😀.txt", L"表.txt", L"ソ\\in.txt", L"한\\😀\\deep.txt"};
  for (const auto& n : names) src.Write(L"tree\\" + n, ToUtf8(n));
  src.Write(L"tree\\a\\b.txt", "the other b");
  Drop({src / L"tree"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:9 / no move:0", Status());
  for (const auto& n : names) EXPECT_EQ(ToUtf8(n), ReadFile(dst / (L"tree\\" + n))) << ToUtf8(n);
  EXPECT_EQ("the other b", ReadFile(dst / L"tree\\a\\b.txt"));
  EXPECT_TRUE(ListFiles(src / L"tree").empty());
}

// Trees past MAX_PATH at the source, and ones that pass it only at the target.
TEST_F(NamesTest, PathsOfAnyLengthMoveWhole) {
  const std::wstring deepAtSource = L"long\\" + std::wstring(150, L's') + L"\\" +
                                    std::wstring(150, L't') + L"\\f.txt";
  src.Write(deepAtSource, "deep");
  ASSERT_GT((src / deepAtSource).size(), 300u);
  const std::wstring nearLimit(250 - src.Path().size(), L'n');
  src.Write(L"long\\" + nearLimit.substr(5) + L".txt", "near");
  form->Label1.SetCaption(dst / (std::wstring(120, L'd') + L"\\"));
  Drop({src / L"long"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:2 / no move:0", Status());
  const std::wstring target = form->Label1.Caption();
  EXPECT_EQ("deep", ReadFile(target + deepAtSource));
  EXPECT_GT((target + L"long\\" + nearLimit.substr(5) + L".txt").size(), 260u);
  EXPECT_EQ("near", ReadFile(target + L"long\\" + nearLimit.substr(5) + L".txt"));
  EXPECT_TRUE(ListFiles(src / L"long").empty());
}

// Source and destination folders that no code page spells, from the command line and in
// the creation mode.
TEST_F(NamesTest, FoldersOutsideTheCodePage) {
  src.MakeDir(L"출발¥");
  dst.MakeDir(L"도착😀");
  Restart(L"\"/F" + (src / L"출발¥") + L"\" /T" + (dst / L"도착😀"));
  EXPECT_EQ(src / L"출발¥\\", form->Caption());
  EXPECT_EQ(dst / L"도착😀\\", form->Label1.Caption());
  src.Write(L"출발¥\\x.txt", "x");
  Drop({src / L"출발¥\\x.txt"});
  EXPECT_EQ("x", ReadFile(dst / L"도착😀\\x.txt"));
  plt::PressKey(form->Handle(), 'M');
  form->Edit1.SetText(dst / L"새 폴더 é");
  plt::PressKey(GetFocus(), 'M');
  EXPECT_TRUE(plt::IsDir(dst / L"새 폴더 é"));
  EXPECT_EQ(dst / L"새 폴더 é\\", form->Label1.Caption());
}

// The settings file keeps its bytes for a destination the code page spells; one it cannot
// spell gets the standard look and no section at all.
TEST_F(NamesTest, SettingsSectionsOnlyForSpellableFolders) {
  dst.MakeDir(L"日本語");
  dst.MakeDir(L"café");
  Put(L"Standard", "Top", "321");
  Restart(L"/F" + src.Path() + L" /T" + (dst / L"日本語"));
  EXPECT_EQ("321", IniValue(dst / L"日本語\\", "Top"));
  const std::string before = ReadFile(IniPath());
  EXPECT_NE(std::string::npos, before.find(plt::Narrow(dst / L"日本語\\")));  // Shift-JIS bytes
  Restart(L"/F" + src.Path() + L" /T" + (dst / L"café"));
  EXPECT_EQ(321, form->Top());
  form->SetLeft(77);
  form.reset();
  // "cafe" is what the best-fit mapping would have named the section.
  const std::string after = ReadFile(IniPath());
  EXPECT_EQ(std::string::npos, after.find("caf"));
  EXPECT_EQ(before, after);
}
