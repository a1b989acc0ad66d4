// A /F or /T that names no folder: the default is used, and the status bar says so until
// the first drop.
#include "platform/text.h"
#include "platform/uitext.h"
#include "testbed.h"

using namespace pl;
using plt::TempDir;

class StartNoticeTest : public plt::FolderFormTest {};

TEST_F(StartNoticeTest, MissingFolderIsNamedAndTheDefaultUsed) {
  const std::wstring gone = dst / L"renamed since";
  const std::wstring typo = src / L"typo";
  src.Write(L"file.txt", "f");
  const std::wstring program = dir.Path();
  const std::wstring drive = program.substr(0, 3);
  const std::wstring noDst = L"移動先フォルダがありません: " + gone + L" — 既定のフォルダを使います";
  const std::wstring noSrc = L"移動元フォルダがありません: " + typo + L" — 既定のフォルダを使います";
  struct Case {
    std::wstring args, source, destination, status;
    bool english = false;
  } cases[] = {
      {L"/F" + src.Path() + L" /T\"" + gone + L"\"", src.Path(), program, noDst},
      {L"/F" + typo + L" /T" + dst.Path(), drive, dst.Path(), noSrc},
      {L"/F" + (src / L"file.txt") + L" /T" + dst.Path(), drive, dst.Path(),
       L"移動元フォルダがありません: " + (src / L"file.txt") + L" — 既定のフォルダを使います"},
      {L"/F" + typo + L" /T\"" + gone + L"\"", drive, program, noDst + L"  " + noSrc},
      {L"/F" + src.Path() + L" /T\"" + gone + L"\"", src.Path(), program,
       L"The destination folder does not exist: " + gone + L" — using the default", true},
      {L"/F" + typo + L" /T" + dst.Path(), drive, dst.Path(),
       L"The source folder does not exist: " + typo + L" — using the default", true},
      // Nothing named, nothing said.
      {L"/F /T", drive, program, L""},
      {L"/F" + src.Path() + L" /T" + dst.Path(), src.Path(), dst.Path(), L""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.args));
    uitext::SetJapaneseForTesting(c.english ? 0 : 1);
    Restart(c.args);
    EXPECT_EQ(c.source, form->Caption());
    EXPECT_EQ(c.destination, form->Label1.Caption());
    EXPECT_EQ(c.status, Status());
    EXPECT_EQ(c.status, form->Label1.Hint());
    if (c.status.empty()) continue;
    // The window is fitted to the label, not to the notice: cut, it is whole in the tooltip.
    EXPECT_LT(form->ClientWidth(), form->StatusBar1.TextWidth(c.status));
    EXPECT_NE(c.status, form->StatusBar1.ShownText());
    EXPECT_EQ(c.status, form->StatusBar1.TipText());
  }
  uitext::SetJapaneseForTesting(-1);
  // Until the first drop, which goes to the default destination.
  Restart(L"/F" + src.Path() + L" /T\"" + gone + L"\"");
  ASSERT_EQ(noDst, Status());
  form->FitWindow();  // a later fit leaves it to the tooltip as well
  EXPECT_NE(noDst, form->StatusBar1.ShownText());
  Drop({src / L"file.txt"});
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ("f", plt::ReadFile(dir / L"file.txt"));
}
