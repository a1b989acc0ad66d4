// Every spelling of a dropped item's path, held over the window and dropped: the source
// folder itself with and without its backslash, a drive root and a share root (as source
// and as item), an item one level below, an item from outside. Each is previewed where the
// drop then puts it, and nothing shows a box.
#include <algorithm>

#include "files_object.h"
#include "platform/fs/pathtext.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "rules/pathrules.h"
#include "testbed.h"

using namespace pl;
using plt::FilesObject;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;

namespace {

// The prefix's folder of drives and shares: Wine maps a drive letter, and a share
// \\server\share, through the links there.
std::string DeviceFolder() {
  const std::string c = plt::UnixPath(L"C:\\");
  const size_t at = c.find("/dosdevices/");
  if (at != std::string::npos) return c.substr(0, at + 12);
  return c.substr(0, c.rfind('/') + 1) + "dosdevices/";
}

bool LinuxFolderExists(const std::string& path) {
  std::wstring windows = L"Z:" + FromUtf8(path);
  std::replace(windows.begin(), windows.end(), L'/', L'\\');
  return plt::IsDir(windows);
}

// A temporary folder seen as a drive root ("P:\") or a share root ("\\server\share\"),
// through a link in the prefix, taken away again at the end.
class MappedRoot {
 public:
  // A drive: the first letter from P that names none.
  explicit MappedRoot(const TempDir& folder) {
    const DWORD drives = GetLogicalDrives();
    for (wchar_t letter = L'P'; letter <= L'Y' && root_.empty(); ++letter) {
      if (drives & (1u << (letter - L'A'))) continue;
      link_ = DeviceFolder() + static_cast<char>(letter - L'A' + 'a') + ":";
      Link(folder, std::wstring(1, letter) + L":\\");
    }
  }
  // A share of a server of this process's own name: the server is the folder, the share
  // a folder in it, so that the share itself is no link.
  MappedRoot(const TempDir& server, const std::wstring& share) {
    const std::string name = "plsrv" + std::to_string(GetCurrentProcessId());
    unc_ = DeviceFolder() + "unc";
    if (!LinuxFolderExists(unc_)) {
      plt::RunUnix("/bin/mkdir -p " + unc_);
      if (!LinuxFolderExists(unc_)) return;  // RunUnix has waited for the folder's making
    }
    server.MakeDir(share);
    link_ = unc_ + "/" + name;
    Link(server, L"\\\\" + FromUtf8(name) + L"\\" + share + L"\\");
  }
  ~MappedRoot() {
    if (!link_.empty()) plt::RunUnix("/bin/rm -f " + link_);
    if (!unc_.empty()) plt::RunUnix("/bin/rmdir " + unc_);  // where no other share is left
  }
  MappedRoot(const MappedRoot&) = delete;
  MappedRoot& operator=(const MappedRoot&) = delete;
  // With its backslash; empty where the link could not be made.
  const std::wstring& Root() const { return root_; }

 private:
  void Link(const TempDir& folder, const std::wstring& root) {
    plt::RunUnix("/bin/ln -s " + plt::UnixPath(folder.Path()) + " " + link_);
    if (plt::IsDir(root)) root_ = root;
  }
  std::string link_, unc_;
  std::wstring root_;
};

constexpr DWORD kAll = DROPEFFECT_MOVE | DROPEFFECT_COPY | DROPEFFECT_LINK;

std::wstring Upper(std::wstring text) {
  CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

}  // namespace

class SpellingTest : public plt::FolderFormTest {
 protected:
  struct Case {
    const char* what;
    std::wstring source;  // the source folder, with its backslash
    std::wstring item;    // as the drag source spells it
    std::wstring heldStatus, heldHint;
    bool drop;  // some items are only held: a whole drive is not dropped here
    std::vector<std::wstring> moved;  // below the destination, after the drop
  };
  // The files of a case, made afresh at its source.
  void Prepare(const std::wstring& folder) {
    plt::WriteFileData(folder + L"a.txt", "a");
    plt::WriteFileData(folder + L"s\\b.txt", "b");
  }
  void Run(const Case& c) {
    SCOPED_TRACE(c.what);
    // Quoted without its backslash, which would escape the quote.
    Restart(L"\"/F" + plt::TrimLast(c.source) + L"\" /T" + dst.Path());
    ASSERT_EQ(c.source, form->Caption());
    IDropTarget* target = form->DropTarget();
    FilesObject data({c.item});
    DWORD effect = kAll;
    ASSERT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON, {200, 150}, &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), effect);
    EXPECT_EQ(c.heldStatus, Status());
    EXPECT_EQ(c.heldHint, form->Label1.Hint());
    if (c.drop) {
      effect = kAll;
      ASSERT_EQ(S_OK, target->Drop(&data, 0, {200, 150}, &effect));
      EXPECT_TRUE(plt::WaitForDrops());
      EXPECT_EQ(L"move:" + std::to_wstring(c.moved.size()) + L" / no move:0", Status());
    } else {
      EXPECT_EQ(S_OK, target->DragLeave());
    }
    EXPECT_EQ(c.moved, ListFiles(dst.Path()));
    for (const auto& box : ui.boxes) ADD_FAILURE() << ToUtf8(box.text);
    ui.boxes.clear();
    plt::RemoveTree(dst.Path());
    plt::MakeDirs(dst.Path());
  }
  static std::wstring HeldTo(const std::wstring& shown, const wchar_t* count = L"1") {
    return L"移動先: " + shown + L" (" + count + L" 件)";
  }
};

// The source folder itself, however spelt, is what lies in it: its files go straight into
// the destination, and the preview says so.
TEST_F(SpellingTest, TheSourceFolderAndWhatLiesBelowIt) {
  TempDir outside(L"outside");
  const std::wstring below = outside.Path().substr(3);  // below its drive's root
  // "...\src-1-123x\" beside "...\src-1-123\".
  const std::wstring sibling = plt::TrimLast(src.Path()) + L"x\\";
  const std::wstring besideBelow = sibling.substr(3);
  const std::vector<std::wstring> both{L"a.txt", L"s\\b.txt"};
  const std::vector<Case> cases{
      {"the source folder without its backslash", src.Path(), plt::TrimLast(src.Path()),
       HeldTo(dst.Path()), L"移動先: " + dst.Path(), true, both},
      {"the source folder with its backslash", src.Path(), src.Path(), HeldTo(dst.Path()),
       L"移動先: " + dst.Path(), true, both},
      {"a folder one level below", src.Path(), src / L"s", HeldTo(dst / L"s\\"),
       L"移動先: " + (dst / L"s\\"), true, {L"s\\b.txt"}},
      {"a folder one level below, with its backslash", src.Path(), src / L"s\\",
       HeldTo(dst / L"s\\"), L"移動先: " + (dst / L"s\\"), true, {L"s\\b.txt"}},
      {"a file one level below", src.Path(), src / L"a.txt", HeldTo(dst.Path()),
       L"移動先: " + (dst / L"a.txt"), true, {L"a.txt"}},
      {"a file below the source folder spelt in capitals", src.Path(), Upper(src.Path()) + L"A.TXT",
       HeldTo(dst.Path()), L"移動先: " + (dst / L"A.TXT"), true, {L"A.TXT"}},
      {"a folder beside the source whose name begins with the source's",
       src.Path(), sibling + L"s", L"移動元フォルダの外から " + HeldTo(dst.Path() + besideBelow + L"s\\"),
       L"移動先: " + dst.Path() + besideBelow + L"s\\\n移動元フォルダの外から: " + (sibling + L"s"), true,
       {besideBelow + L"s\\b.txt"}},
      {"a folder from outside", src.Path(), plt::TrimLast(outside.Path()),
       L"移動元フォルダの外から " + HeldTo(dst.Path() + below),
       L"移動先: " + dst.Path() + below + L"\n移動元フォルダの外から: " + plt::TrimLast(outside.Path()),
       true, {below + L"a.txt", below + L"s\\b.txt"}},
  };
  for (const Case& c : cases) {
    Prepare(src.Path());
    Prepare(outside.Path());
    Prepare(sibling);
    Run(c);
  }
  EXPECT_TRUE(ListFiles(outside.Path()).empty());
  plt::RemoveTree(sibling);
}

// A drive root as the source, and as the item; a drive root from outside the source.
TEST_F(SpellingTest, ADriveRoot) {
  TempDir drive(L"drive");
  MappedRoot mapped(drive);
  const std::wstring root = mapped.Root();
  ASSERT_FALSE(root.empty()) << "no drive letter could be linked";
  const std::wstring bare = plt::TrimLast(root);  // "P:"
  const std::vector<Case> cases{
      {"a folder below a drive root", root, root + L"s", HeldTo(dst / L"s\\"),
       L"移動先: " + (dst / L"s\\"), true, {L"s\\b.txt"}},
      {"a file below a drive root", root, root + L"a.txt", HeldTo(dst.Path()),
       L"移動先: " + (dst / L"a.txt"), true, {L"a.txt"}},
      {"the drive root itself", root, root, HeldTo(dst.Path()), L"移動先: " + dst.Path(), true,
       {L"a.txt", L"s\\b.txt"}},
      {"the drive root without its backslash", root, bare, HeldTo(dst.Path()),
       L"移動先: " + dst.Path(), true, {L"a.txt", L"s\\b.txt"}},
      {"a drive root from outside the source", src.Path(), bare,
       L"移動元フォルダの外から " + HeldTo(dst.Path()),
       L"移動先: " + dst.Path() + L"\n移動元フォルダの外から: " + bare, true,
       {L"a.txt", L"s\\b.txt"}},
  };
  for (const Case& c : cases) {
    Prepare(drive.Path());
    Run(c);
  }
}

// A drive root as the destination: dropped itself, with or without its backslash, or an
// item on it, it is what it says, also while the drive's current folder is another one
// ("P:" alone names that folder).
TEST_F(SpellingTest, ADriveRootAsTheDestination) {
  TempDir drive(L"drive");
  MappedRoot mapped(drive);
  const std::wstring root = mapped.Root();
  ASSERT_FALSE(root.empty()) << "no drive letter could be linked";
  Prepare(drive.Path());
  wchar_t before[MAX_PATH];
  ASSERT_NE(0u, GetCurrentDirectoryW(MAX_PATH, before));
  ASSERT_TRUE(SetCurrentDirectoryW((root + L"s").c_str()));
  struct Back {
    const wchar_t* to;
    ~Back() { SetCurrentDirectoryW(to); }
  } back{before};
  Restart(L"/F" + src.Path() + L" /T" + root);
  const std::wstring why = uitext::T(uitext::kWhyInside);
  for (const std::wstring& item : {root, plt::TrimLast(root), root + L"a.txt", root + L"s"}) {
    plt::DropFiles(form->Handle(), {item});
    EXPECT_EQ(L"move:0 / no move:1", Status()) << ToUtf8(item);
    EXPECT_EQ(Status() + L"\n" + why + item, form->Label1.Hint()) << ToUtf8(item);
  }
  // The drive's current folder as the destination: the rest of the drive is outside it.
  Restart(L"/F" + src.Path() + L" /T" + root + L"s");
  plt::DropFiles(form->Handle(), {root + L"a.txt"});
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ("a", ReadFile(root + L"s\\a.txt"));
  for (const auto& box : ui.boxes) ADD_FAILURE() << ToUtf8(box.text);
}

// A share root as the source, and as the item.
TEST_F(SpellingTest, AShareRoot) {
  TempDir server(L"server");
  MappedRoot mapped(server, L"pl");
  const std::wstring root = mapped.Root();
  ASSERT_FALSE(root.empty()) << "no share could be linked";
  const std::wstring bare = plt::TrimLast(root);  // "\\server\pl"
  const std::vector<Case> cases{
      {"a folder below a share root", root, root + L"s", HeldTo(dst / L"s\\"),
       L"移動先: " + (dst / L"s\\"), true, {L"s\\b.txt"}},
      {"the share root itself", root, root, HeldTo(dst.Path()), L"移動先: " + dst.Path(), true,
       {L"a.txt", L"s\\b.txt"}},
      {"the share root without its backslash", root, bare, HeldTo(dst.Path()),
       L"移動先: " + dst.Path(), true, {L"a.txt", L"s\\b.txt"}},
      {"a share root from outside the source", src.Path(), bare,
       L"移動元フォルダの外から " + HeldTo(dst.Path()),
       L"移動先: " + dst.Path() + L"\n移動元フォルダの外から: " + bare, true,
       {L"a.txt", L"s\\b.txt"}},
      {"a share that is not there", src.Path(), L"\\\\nowhere\\none",
       L"移動元フォルダの外から " + HeldTo(dst.Path()),
       L"移動先: " + dst.Path() + L"\n移動元フォルダの外から: \\\\nowhere\\none", false, {}},
  };
  for (const Case& c : cases) {
    Prepare(server / L"pl\\");
    Run(c);
  }
}
