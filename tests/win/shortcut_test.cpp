// Shortcut files written through the shell's link object and read back through it.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "platform/args.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;
using plt::TempDir;
using plt::U8;

namespace {

struct Link {
  std::string path, arguments, workingDir, description;
};

Link ReadLink(const std::string& file) {
  Link l;
  ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.put_void())))
    return l;
  ComPtr<IPersistFile> persist;
  link->QueryInterface(IID_IPersistFile, persist.put_void());
  if (FAILED(persist->Load(ToWide(file).c_str(), STGM_READ))) return l;
  char buf[1024];
  if (SUCCEEDED(link->GetPath(buf, sizeof buf, nullptr, SLGP_RAWPATH))) l.path = buf;
  if (SUCCEEDED(link->GetArguments(buf, sizeof buf))) l.arguments = buf;
  if (SUCCEEDED(link->GetWorkingDirectory(buf, sizeof buf))) l.workingDir = buf;
  if (SUCCEEDED(link->GetDescription(buf, sizeof buf))) l.description = buf;
  return l;
}

}  // namespace

class ShortcutTest : public plt::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    dir.Write("PathLeap.exe", "MZ");
    work.MakeDir("Out");
    Start("/F" + src.Path() + " /T" + (work / "Out"));
  }
  void MakeLink() { plt::PressKey(form->Handle(), 'H'); }
  TempDir src{"In"}, work{"Work"};
};

TEST_F(ShortcutTest, WritesTheLinkForThePairOfFolders) {
  MakeLink();
  const std::string file = src / "Out.lnk";
  ASSERT_TRUE(IsFile(file));
  Link l = ReadLink(file);
  EXPECT_EQ(ParamStr(0), l.path);
  EXPECT_EQ(" /F" + src.Path() + " /T" + (work / "Out\\"), l.arguments);
  EXPECT_EQ(dir.Path(), l.workingDir);
  EXPECT_EQ(work / "Out\\", l.description);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ShortcutTest, LinkNames) {
  const std::string so = U8("ソ");
  work.MakeDir("x" + so);
  struct Case {
    std::string destination, file;
  } cases[] = {{"C:\\", "root.lnk"},
               {"\\\\server\\share\\", "share.lnk"},
               {work / ("x" + so + "\\"), "x" + so + ".lnk"}};
  for (const auto& c : cases) {
    form->Label1.SetCaption(c.destination);
    MakeLink();
    EXPECT_TRUE(IsFile(src / c.file)) << c.file;
    EXPECT_EQ(c.destination, ReadLink(src / c.file).description);
  }
}

TEST_F(ShortcutTest, SameFolderTwiceAndReplacingALink) {
  form->SetCaption(work / "Out\\");
  src.Write("junk", "");
  MakeLink();
  const std::string file = work / "Out\\Out.lnk";
  ASSERT_TRUE(IsFile(file));
  EXPECT_EQ(" /F" + (work / "Out\\") + " /T" + (work / "Out\\"), ReadLink(file).arguments);
  // A second run with other folders replaces the first link without a question.
  work.MakeDir("Other\\Out");
  form->SetCaption(work / "Out\\");
  form->Label1.SetCaption(work / "Other\\Out\\");
  MakeLink();
  EXPECT_EQ(work / "Other\\Out\\", ReadLink(file).description);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ShortcutTest, DeletedSourceFolderWritesNothingAndSaysNothing) {
  form->SetCaption(src / "gone\\");
  MakeLink();
  EXPECT_FALSE(IsFile(src / "gone\\Out.lnk"));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ShortcutTest, FoldersWithBlanksAreQuotedAfterTheirSwitch) {
  src.MakeDir("My Data");
  work.MakeDir("Out Box");
  form->SetCaption(src / "My Data\\");
  form->Label1.SetCaption(work / "Out Box\\");
  MakeLink();
  Link l = ReadLink(src / "My Data\\Out Box.lnk");
  EXPECT_EQ(" /F\"" + (src / "My Data\\") + "\" /T\"" + (work / "Out Box\\") + "\"", l.arguments);
}

TEST(ComErrors, Messages) {
  EXPECT_EQ(U8("OLE エラー 8fff1234"), EOleSysError(static_cast<long>(0x8FFF1234)).Message());
  EXPECT_EQ(U8("Interface はサポートされていません"), EIntfCastError().Message());
}
