// Shortcut files written through the shell's link object and read back through it.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "platform/application.h"
#include "platform/args.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;
using plt::TempDir;

namespace {

struct Link {
  std::wstring path, arguments, workingDir, description;
};

Link ReadLink(const std::wstring& file) {
  Link l;
  Application.UseCom();
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.put_void())))
    return l;
  ComPtr<IPersistFile> persist;
  link->QueryInterface(IID_IPersistFile, persist.put_void());
  if (FAILED(persist->Load(file.c_str(), STGM_READ))) return l;
  wchar_t buf[1024];
  if (SUCCEEDED(link->GetPath(buf, 1024, nullptr, SLGP_RAWPATH))) l.path = buf;
  if (SUCCEEDED(link->GetArguments(buf, 1024))) l.arguments = buf;
  if (SUCCEEDED(link->GetWorkingDirectory(buf, 1024))) l.workingDir = buf;
  if (SUCCEEDED(link->GetDescription(buf, 1024))) l.description = buf;
  return l;
}

}  // namespace

class ShortcutTest : public plt::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    dir.Write(L"PathLeap.exe", "MZ");
    work.MakeDir(L"Out");
    Start(L"/F" + src.Path() + L" /T" + (work / L"Out"));
  }
  void MakeLink() { plt::PressKey(form->Handle(), 'H'); }
  TempDir src{L"In"}, work{L"Work"};
};

TEST_F(ShortcutTest, WritesTheLinkForThePairOfFolders) {
  MakeLink();
  const std::wstring file = src / L"Out.lnk";
  ASSERT_TRUE(IsFile(file));
  Link l = ReadLink(file);
  EXPECT_EQ(ParamStr(0), l.path);
  EXPECT_EQ(L" /F" + src.Path() + L" /T" + (work / L"Out\\") + L" /D", l.arguments);
  EXPECT_EQ(dir.Path(), l.workingDir);
  EXPECT_EQ(work / L"Out\\", l.description);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ShortcutTest, LinkNames) {
  work.MakeDir(L"xソ");
  work.MakeDir(L"한국😀");
  struct Case {
    std::wstring destination, file;
  } cases[] = {{L"C:\\", L"root.lnk"},
               {L"\\\\server\\share\\", L"share.lnk"},
               {work / L"xソ\\", L"xソ.lnk"},
               {work / L"한국😀\\", L"한국😀.lnk"}};
  for (const auto& c : cases) {
    form->Label1.SetCaption(c.destination);
    MakeLink();
    EXPECT_TRUE(IsFile(src / c.file)) << c.file;
    EXPECT_EQ(c.destination, ReadLink(src / c.file).description);
  }
}

// Folders that no code page spells reach the link exactly, in both switches.
TEST_F(ShortcutTest, FoldersOutsideTheCodePage) {
  src.MakeDir(L"café¥");
  work.MakeDir(L"目標 한국");
  form->SetCaption(src / L"café¥\\");
  form->Label1.SetCaption(work / L"目標 한국\\");
  MakeLink();
  Link l = ReadLink(src / L"café¥\\目標 한국.lnk");
  EXPECT_EQ(L" /F" + (src / L"café¥\\") + L" /T\"" + (work / L"目標 한국\\") + L"\" /D", l.arguments);
  EXPECT_EQ(work / L"目標 한국\\", l.description);
}

TEST_F(ShortcutTest, SameFolderTwiceAndReplacingALink) {
  form->SetCaption(work / L"Out\\");
  src.Write(L"junk", "");
  MakeLink();
  const std::wstring file = work / L"Out\\Out.lnk";
  ASSERT_TRUE(IsFile(file));
  EXPECT_EQ(L" /F" + (work / L"Out\\") + L" /T" + (work / L"Out\\") + L" /D", ReadLink(file).arguments);
  // A second run with other folders replaces the first link without a question.
  work.MakeDir(L"Other\\Out");
  form->SetCaption(work / L"Out\\");
  form->Label1.SetCaption(work / L"Other\\Out\\");
  MakeLink();
  EXPECT_EQ(work / L"Other\\Out\\", ReadLink(file).description);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ShortcutTest, DeletedSourceFolderWritesNothingAndSaysNothing) {
  form->SetCaption(src / L"gone\\");
  MakeLink();
  EXPECT_FALSE(IsFile(src / L"gone\\Out.lnk"));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ShortcutTest, FoldersWithBlanksAreQuotedAfterTheirSwitch) {
  src.MakeDir(L"My Data");
  work.MakeDir(L"Out Box");
  form->SetCaption(src / L"My Data\\");
  form->Label1.SetCaption(work / L"Out Box\\");
  MakeLink();
  Link l = ReadLink(src / L"My Data\\Out Box.lnk");
  EXPECT_EQ(L" /F\"" + (src / L"My Data\\") + L"\" /T\"" + (work / L"Out Box\\") + L"\" /D",
            l.arguments);
}

TEST(ComErrors, Messages) {
  EXPECT_EQ(L"OLE エラー 8fff1234", EOleSysError(static_cast<long>(0x8FFF1234)).Message());
  EXPECT_EQ(L"Interface はサポートされていません", EIntfCastError().Message());
}
