// A drop's list read where it lies, in its own global memory as the shell hands it over:
// wide names, names in the code page, an empty list and damaged ones. Each is read in one
// pass, never past its block, and gives only whole names.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/shell.h"

using namespace pl;

namespace {

// The bytes of a list: a header whose offset and kind are given, then the names' bytes.
std::string Header(DWORD offset, bool wide) {
  DROPFILES header{};
  header.pFiles = offset;
  header.fWide = wide;
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

std::string Wide(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// Wide names, each with its zero, and the list's own zero.
std::string WideList(const std::vector<std::wstring>& names) {
  std::string bytes;
  for (const auto& n : names) bytes += Wide(n) + std::string(2, '\0');
  return bytes + std::string(2, '\0');
}

// A block of global memory holding the bytes; whatever the system adds at its end is filled
// with letters, so that no zero there can end a name the bytes left open.
class Block {
 public:
  explicit Block(const std::string& bytes) : memory_(GlobalAlloc(GMEM_MOVEABLE, bytes.size())) {
    auto* at = static_cast<char*>(GlobalLock(memory_));
    const SIZE_T size = GlobalSize(memory_);
    std::memset(at, 'A', size);
    std::memcpy(at, bytes.data(), bytes.size());
    GlobalUnlock(memory_);
  }
  ~Block() { GlobalFree(memory_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  HDROP drop() const { return static_cast<HDROP>(memory_); }
  size_t size() const { return GlobalSize(memory_); }

 private:
  HGLOBAL memory_;
};

// How the reads went: passes over lists in memory, names asked by index.
struct ReadCounter {
  ReadCounter() {
    shell::DropReadHook = [this](shell::DropRead how, size_t) {
      ++(how == shell::DropRead::Pass ? passes : byIndex);
    };
  }
  ~ReadCounter() { shell::DropReadHook = nullptr; }
  int passes = 0, byIndex = 0;
};

}  // namespace

TEST(DropListTest, EveryKindOfListReadsAsItsWholeNames) {
  ASSERT_EQ(932u, GetACP()) << "the test bed runs in code page 932";
  const DWORD h = sizeof(DROPFILES);
  // 表ソ\ファイル.txt in code page 932: both first letters end in the byte of "\".
  const std::string sjis = "Z:\\\x95\x5C\x83\x5C\\\x83\x74\x83\x40\x83\x43\x83\x8B.txt";
  const std::wstring sjisWide = L"Z:\\表ソ\\ファイル.txt";
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::wstring> names;
  };
  const std::vector<Case> cases{
      {"wide", Header(h, true) + WideList({L"C:\\a\\b.txt", L"Z:\\한국어\\😀.txt", L"D:\\c"}),
       {L"C:\\a\\b.txt", L"Z:\\한국어\\😀.txt", L"D:\\c"}},
      {"ANSI in code page 932", Header(h, false) + sjis + '\0' + "C:\\x.txt" + '\0' + '\0',
       {sjisWide, L"C:\\x.txt"}},
      {"empty", Header(h, true) + std::string(4, '\0'), {}},
      {"empty ANSI", Header(h, false) + std::string(2, '\0'), {}},
      {"a header alone", Header(h, true), {}},
      {"shorter than its header", Header(h, true).substr(0, 10), {}},
      {"cut off in a wide name", Header(h, true) + Wide(L"C:\\a.txt") + std::string(2, '\0') + Wide(L"C:\\b.t"),
       {L"C:\\a.txt"}},
      {"cut off in an ANSI name", Header(h, false) + "C:\\a.txt" + '\0' + "C:\\b.t", {L"C:\\a.txt"}},
      {"cut off inside a wide letter", Header(h, true) + Wide(L"C:\\a") + std::string(2, '\0') + "C",
       {L"C:\\a"}},
      {"no final zero", Header(h, true) + Wide(L"C:\\a") + std::string(2, '\0') + Wide(L"C:\\b") +
                            std::string(2, '\0'),
       {L"C:\\a", L"C:\\b"}},
      {"no zero at all", Header(h, false) + "C:\\never ends", {}},
      {"offset past the end", Header(h + 1000, true) + WideList({L"C:\\a"}), {}},
      {"offset at the end", Header(h + 8, true) + WideList({L"C:\\a"}).substr(0, 8), {}},
      {"offset of all ones", Header(0xFFFFFFFF, false) + "C:\\a" + '\0' + '\0', {}},
      {"offset inside the header", Header(4, true) + WideList({L"C:\\a"}), {}},
      {"names after a gap", Header(h + 6, true) + "gap..." + WideList({L"C:\\g"}), {L"C:\\g"}},
      {"wide names at an odd offset", Header(h + 1, true) + "x" + WideList({L"C:\\odd", L"C:\\é"}),
       {L"C:\\odd", L"C:\\é"}},
      {"an empty name ends the list", Header(h, true) + WideList({L"C:\\a"}) + WideList({L"C:\\b"}),
       {L"C:\\a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Block block(c.bytes);
    ReadCounter reads;
    EXPECT_EQ(c.names, shell::DroppedPaths(block.drop()));
    const shell::HeldNames held = shell::DroppedSummary(block.drop());
    EXPECT_EQ(c.names.size(), held.count);
    EXPECT_EQ(c.names.empty() ? L"" : c.names[0], held.first);
    EXPECT_EQ(2, reads.passes);
    EXPECT_EQ(0, reads.byIndex);
    // The same from the memory itself, and only as many names made as asked for.
    auto* at = GlobalLock(block.drop());
    std::vector<std::wstring> some;
    EXPECT_EQ(c.names.size(), shell::ReadDropList(at, block.size(), 1, &some));
    EXPECT_EQ(c.names.empty() ? 0u : 1u, some.size());
    EXPECT_EQ(c.names.size(), shell::ReadDropList(at, block.size(), 0, nullptr));
    GlobalUnlock(block.drop());
  }
}

// Stopping at the block's end is the reader's own doing, not the system's slack: a list
// that fills its block exactly, with its last name open, gives the names before it.
TEST(DropListTest, AListEndingAtItsBlocksEndIsReadToThere) {
  std::string bytes = Header(sizeof(DROPFILES), true) + WideList({L"C:\\a", L"C:\\b"});
  bytes.resize(bytes.size() - 6);  // the last name loses its last letter and both zeros
  std::vector<char> exact(bytes.begin(), bytes.end());
  std::vector<std::wstring> names;
  EXPECT_EQ(1u, shell::ReadDropList(exact.data(), exact.size(), SIZE_MAX, &names));
  EXPECT_EQ(std::vector<std::wstring>{L"C:\\a"}, names);
  EXPECT_EQ(0u, shell::ReadDropList(nullptr, 100, SIZE_MAX, &names));
}

// A list of a hundred thousand names is read in one pass, whole.
TEST(DropListTest, AHundredThousandNamesInOnePass) {
  std::vector<std::wstring> names;
  for (int i = 0; i < 100000; ++i) names.push_back(L"C:\\photos\\IMG_" + std::to_wstring(i) + L".JPG");
  Block block(Header(sizeof(DROPFILES), true) + WideList(names));
  ReadCounter reads;
  EXPECT_EQ(names, shell::DroppedPaths(block.drop()));
  const shell::HeldNames held = shell::DroppedSummary(block.drop());
  EXPECT_EQ(100000u, held.count);
  EXPECT_EQ(names[0], held.first);
  EXPECT_EQ(2, reads.passes);
  EXPECT_EQ(0, reads.byIndex);
}

// Memory that cannot be locked (a block the system has discarded) gives no names, through
// the system's own reading.
TEST(DropListTest, AListThatCannotBeReachedGivesNoNames) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64);
  ASSERT_NE(nullptr, memory);
  memory = GlobalDiscard(memory);
  ASSERT_NE(nullptr, memory);
  ASSERT_EQ(nullptr, GlobalLock(memory));
  ReadCounter reads;
  EXPECT_TRUE(shell::DroppedPaths(static_cast<HDROP>(memory)).empty());
  EXPECT_EQ(0u, shell::DroppedSummary(static_cast<HDROP>(memory)).count);
  EXPECT_EQ(0, reads.passes);
  GlobalFree(memory);
}
