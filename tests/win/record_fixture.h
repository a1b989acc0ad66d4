// What the tests of the record share: a form on folders of its own, and lines and
// journals made as the program makes them.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "platform/fs/identity.h"
#include "platform/fs/partial.h"
#include "platform/record.h"
#include "platform/text.h"
#include "rules/intread.h"
#include "rules/numtext.h"
#include "rules/pathrules.h"
#include "testbed.h"

namespace plt::records {

using namespace pl;

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline std::string Tab(std::initializer_list<std::wstring> fields) {
  std::string line;
  for (const std::wstring& f : fields) line += (line.empty() ? "" : "\t") + ToUtf8(f);
  return line;
}

inline std::wstring Num(ULONGLONG n) { return DecimalText<wchar_t>(static_cast<long long>(n)); }

inline size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.rfind(prefix, 0) == 0;
  }));
}

// A folder's own name, without its parents.
inline std::wstring LastName(const std::wstring& folder) {
  const std::wstring f = ExcludeTrailingDelim(folder);
  return f.substr(ExtractFilePath(f).size());
}

// A process of this user that no longer runs, as a record names it.
inline constexpr wchar_t kGonePid[] = L"99991";

// The name a copy of that process would have had: the start-up clean-up removes only a
// journal's own process's copies.
inline std::wstring GonePartial(const std::wstring& target) {
  const std::wstring mine = PartialCopyName(target);
  const std::wstring pid = HexText<wchar_t>(GetCurrentProcessId());
  const size_t at = mine.rfind(L"." + pid + L"-");
  return mine.substr(0, at + 1) + HexText<wchar_t>(99991) + mine.substr(at + 1 + pid.size());
}

class RecordTest : public plt::StartedFormTest {
 protected:
  std::wstring Log() const { return dir / L"PathLeap.log"; }
  std::vector<std::string> LogLines() const { return SplitLines(ReadFile(Log())); }
  // The journals' names, oldest first.
  std::vector<std::wstring> JournalNames() const {
    std::vector<std::wstring> names = ListFiles(Journals());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> JournalLines(const std::wstring& name) const {
    return SplitLines(ReadFile(Journals() + name));
  }
  // A drop as the undo item and the status after its undo name it: "12/16 19:04  3 件 →
  // dst" (the journal's header time, "2026-12-16T19:04:32+09:00", as month/day hour:minute).
  std::wstring NamedDrop(const std::wstring& journalName, ULONGLONG files) const {
    const std::vector<std::wstring> header = SplitRecordLine(JournalLines(journalName)[0]);
    const std::wstring& t = header[1];
    return t.substr(5, 2) + L"/" + t.substr(8, 2) + L" " + t.substr(11, 5) + L"  " + Num(files) +
           L" 件 → " + LastName(dst.Path());
  }
  void Undo() {
    plt::PressKey(form->Handle(), 'Z');
    ASSERT_TRUE(plt::WaitForDrops());
  }
  // A drop's header as the program writes it, made by a process of this user that has
  // ended.
  std::string Header(const std::wstring& id, const std::wstring& source,
                     const std::wstring& destination, const std::wstring& time = L"2026-01-01 00:00:00") {
    const ProcessIdentity& me = ProcessIdentity::Current();
    return Tab({L"drop", time, source, destination, id, me.machine, me.user, kGonePid, L"1"}) + "\r\n";
  }
  // A moved line naming the file now at `target` as it is.
  std::string Moved(const std::wstring& source, const std::wstring& target) {
    FileIdentity t;
    DWORD volume = 0;
    EXPECT_TRUE(GetFileIdentity(target, t));
    EXPECT_TRUE(GetVolumeSerial(ExtractFilePath(target), volume));
    return Tab({L"moved", source, target, Num(t.stamp.size), Num(t.stamp.written), Num(volume),
                Num(t.id.low), Num(volume)}) + "\r\n";
  }
  void WriteJournal(const std::wstring& id, const std::string& text) {
    ASSERT_TRUE(plt::WriteFileData(Journals() + id + L".log", text));
  }
  // Starts again so that the worker reads the journals written meanwhile.
  void ReadAgain() {
    Restart(Args());
    ASSERT_TRUE(plt::WaitForDrops());
  }
};

}  // namespace plt::records
