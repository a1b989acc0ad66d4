// The order of each line's fields, both ways.
#include "mainform/JournalFormat.h"

#include <atomic>
#include <cstring>

#include "platform/numbers.h"
#include "rules/intread.h"
#include "rules/numtext.h"

namespace pl::journal {

namespace {

using Fields = std::vector<std::wstring>;

// Indexed by the value of Kind, so the order here has to be the order of the enum. KindOf compares
// these narrow spellings with the raw bytes of a line, before anything is split. The empty name at
// 0 keeps the other names at their kinds' values; KindOf starts at 1 and never matches it.
constexpr const char* kNames[] = {"",        "drop",   "moved",     "exists",  "left",
                                  "folder",  "partial", "failed",   "stopped", "end",
                                  "undo",    "undone", "notundone", "removed", "undoend",
                                  "forgotten", "told", "planned", "ahead", "copied",
                                  "item", "rest"};
// The same names for the other side: Begin writes them and Is compares them with a split line's
// first field. A name changed in one table only would be written in one spelling and looked for in
// another.
constexpr const wchar_t* kWideNames[] = {L"",        L"drop",    L"moved",     L"exists",
                                         L"left",    L"folder",  L"partial",   L"failed",
                                         L"stopped", L"end",     L"undo",      L"undone",
                                         L"notundone", L"removed", L"undoend", L"forgotten",
                                         L"told",    L"planned", L"ahead",     L"copied",
                                         L"item",    L"rest"};
constexpr size_t kKinds = sizeof(kNames) / sizeof(kNames[0]);
// Rest has to stay the last kind. The two checks compare counts, not order: two names swapped in a
// table would still compile.
static_assert(kKinds == static_cast<size_t>(Kind::Rest) + 1, "a name for every kind");
static_assert(kKinds == sizeof(kWideNames) / sizeof(kWideNames[0]), "both spellings");

const wchar_t* Name(Kind kind) { return kWideNames[static_cast<size_t>(kind)]; }

// At most 20 characters: a number of the record is never written with more.
template <typename Char>
bool ReadNumber(const Char* text, size_t length, ULONGLONG& value) {
  // The value is handed over only once the whole text has been read, so a failed read leaves the
  // caller's number as it was. The largest 64-bit number, 18446744073709551615, has exactly 20
  // digits.
  unsigned long long v = 0;
  if (length > 20 || !ReadDecimal(text, length, v)) return false;
  value = v;
  return true;
}

bool ReadNumber(const std::wstring& text, ULONGLONG& value) {
  return ReadNumber(text.data(), text.size(), value);
}

// The sign is taken off first and the rest read as an unsigned magnitude; `negative` counts as 1
// in the pointer and the length, which skips the minus.
bool ReadSigned(const std::wstring& text, long long& value) {
  const bool negative = !text.empty() && text[0] == L'-';
  ULONGLONG magnitude = 0;
  if (!ReadNumber(text.data() + negative, text.size() - negative, magnitude)) return false;
  // The negative side reaches one further: "-9223372036854775808" is accepted, the same digits
  // without the minus are not.
  const ULONGLONG most = negative ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull;
  if (magnitude > most) return false;
  // The subtraction is done unsigned, where it wraps by definition; negating the lowest value as a
  // signed number would overflow.
  value = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
  return true;
}

// An empty field is none.
bool ReadOptional(const std::wstring& text, Number& value) {
  ULONGLONG v = 0;
  // Three outcomes: an empty field clears the value and succeeds, a number sets it, and anything
  // else fails and leaves it untouched. A missing value is thus told apart from a damaged one.
  if (text.empty())
    value.reset();
  else if (ReadNumber(text, v))
    value = v;
  else
    return false;
  return true;
}

// A count of a closing line: none where it is missing or does not read.
Number Lenient(const Fields& f, size_t at) {
  // Unlike ReadOptional, a field that does not read is no failure here: the closing line still
  // counts as one, and only this figure is lost.
  ULONGLONG v = 0;
  if (at < f.size() && ReadNumber(f[at], v)) return v;
  return std::nullopt;
}

// Seconds with three decimals, as WriteDuration writes them.
Duration LenientDuration(const Fields& f, size_t at) {
  if (at >= f.size()) return std::nullopt;
  const std::wstring& text = f[at];
  const size_t dot = text.find(L'.');
  ULONGLONG seconds = 0, ms = 0;
  // The dot and three digits make four characters: "12.034" has its dot at 2 and a length of 6,
  // and passes. "12.34" is refused, since its 34 would otherwise be taken for 34 ms instead of
  // 340.
  if (dot == std::wstring::npos || text.size() - dot != 4 ||
      !ReadNumber(text.data(), dot, seconds) || !ReadNumber(text.data() + dot + 1, 3, ms))
    return std::nullopt;
  const ULONGLONG all = seconds * 1000 + ms;
  // The seconds are tested by themselves too, because a huge number times 1000 can wrap round to a
  // small total. The longest duration accepted is "4294967.295", which is exactly MAXDWORD
  // milliseconds.
  if (seconds > MAXDWORD || all > MAXDWORD) return std::nullopt;
  return static_cast<DWORD>(all);
}

// Who wrote what follows a header: empty where its numbers do not read.
ProcessIdentity Owner(const Fields& f, size_t at) {
  // Four fields from `at`: machine, user, process id, start. Everything is checked before anything
  // is assigned, so the result is either whole or empty, never a machine and user without their
  // process.
  ProcessIdentity who;
  ULONGLONG pid = 0, start = 0;
  if (f.size() < at + 4 || !ReadNumber(f[at + 2], pid) || !ReadNumber(f[at + 3], start) ||
      pid > MAXDWORD)
    return who;
  who.machine = f[at];
  who.user = f[at + 1];
  who.pid = static_cast<DWORD>(pid);
  who.start = start;
  return who;
}

// The count includes the name itself. It is a minimum: a line with more fields passes, which lets
// a kind gain fields at its end. The size is tested first, so f[0] is not touched on an empty
// list.
bool Is(const Fields& f, Kind kind, size_t count) {
  return f.size() >= count && f[0] == Name(kind);
}

// Every Write begins here, which keeps the name in the first field, where KindOf and Is look for
// it.
RecordLineBuilder& Begin(RecordLineBuilder& line, Kind kind) {
  const wchar_t* name = Name(kind);
  return line.Start().Field(name, wcslen(name));
}

RecordLineBuilder& WriteOwner(RecordLineBuilder& line, const ProcessIdentity& who) {
  return line.Field(who.machine).Field(who.user).Number(who.pid).Number(who.start);
}

// A missing number still takes up its field; left out, it would shift all later fields, which are
// read by position.
RecordLineBuilder& WriteOptional(RecordLineBuilder& line, const Number& n) {
  return n ? line.Number(*n) : line.Empty();
}

// Seconds with three decimals: "12.034".
RecordLineBuilder& WriteDuration(RecordLineBuilder& line, const Duration& ms) {
  // Each decimal is worked out on its own so that zeros are kept: 12034 ms gives 12, then 0, 3 and
  // 4; 5 ms gives "0.005". LenientDuration relies on there being exactly three.
  if (!ms) return line.Empty();
  const wchar_t decimals[] = {L'.', static_cast<wchar_t>(L'0' + *ms / 100 % 10),
                              static_cast<wchar_t>(L'0' + *ms / 10 % 10),
                              static_cast<wchar_t>(L'0' + *ms % 10)};
  return line.Number(*ms / 1000).More(decimals, 4);
}

constexpr wchar_t kCopyMode[] = L"copy";

bool Read(const Fields& f, DropLine& l) {
  // Nine fields are the name, the four below and the owner's four. An owner that does not read
  // leaves an empty identity but does not fail the line, so the caller has to look at it.
  if (!Is(f, Kind::Drop, 9)) return false;
  l.time = f[1];
  l.source = f[2];
  l.destination = f[3];
  l.id = f[4];
  l.owner = Owner(f, 5);
  // The mode is an optional tenth field; a line without it, or with another word there, is not a
  // copy.
  l.copy = f.size() > 9 && f[9] == kCopyMode;
  return true;
}

constexpr wchar_t kNoUniqueId[] = L"nouniqueid";

// The fields after the root (9 to 11 of a moved line), where the line has them.
bool ReadIdentityFields(const Fields& f, size_t at, MovedLine& l) {
  // Cleared first because the caller may use one MovedLine for many lines: a shorter line would
  // otherwise keep the identity of the line before.
  l.idHigh.reset();
  l.created.reset();
  l.noUniqueId = false;
  if (f.size() > at + 8 && !ReadOptional(f[at + 8], l.idHigh)) return false;
  if (f.size() > at + 9 && !ReadOptional(f[at + 9], l.created)) return false;
  if (f.size() > at + 10 && !f[at + 10].empty()) {
    // Only the one word or an empty field is accepted; anything else makes the line unreadable
    // instead of passing for a file with a unique id.
    if (f[at + 10] != kNoUniqueId) return false;
    l.noUniqueId = true;
  }
  return true;
}

// A moved line's fields from `at` (the source) on; a planned line carries them after its own.
bool ReadMoved(const Fields& f, size_t at, MovedLine& l) {
  // With `at` 1 the fields are source 1, target 2, size 3, last write 4, volume 5, id 6, source
  // volume 7 and root 8. The three texts are set or cleared before the length is tested, so they
  // are never left over from an earlier line, even when this returns false.
  if (f.size() > at) l.source = f[at]; else l.source.clear();
  if (f.size() > at + 1) l.target = f[at + 1]; else l.target.clear();
  if (f.size() > at + 7) l.root = f[at + 7]; else l.root.clear();
  if (f.size() < at + 7) return false;
  // No stamp is written as two empty fields. With only one of them empty the line is not taken as
  // one without a stamp.
  if (f[at + 2].empty() && f[at + 3].empty()) {
    l.stamp.reset();
  } else {
    // Read into a local first, so that a size without its time never reaches l.
    FileStamp stamp;
    if (!ReadNumber(f[at + 2], stamp.size) || !ReadNumber(f[at + 3], stamp.written)) return false;
    l.stamp = stamp;
  }
  // Stops at the first field that fails, so after false the numbers in l may be partly this line's
  // and partly older ones; only its texts can be used then.
  return ReadNumber(f[at + 4], l.volume) && ReadOptional(f[at + 5], l.id) &&
         ReadNumber(f[at + 6], l.sourceVolume) && ReadIdentityFields(f, at, l);
}

// The paths are read even from a line that is not whole, for the line that says it stays.
bool Read(const Fields& f, MovedLine& l) {
  // The kind is tested first but joined last: with `kind &&` in front, a line whose name does not
  // match would skip ReadMoved and leave the paths unset.
  const bool kind = Is(f, Kind::Moved, 1);
  return ReadMoved(f, 1, l) && kind;
}

bool Read(const Fields& f, CopiedLine& l) {
  const bool kind = Is(f, Kind::Copied, 1);
  return ReadMoved(f, 1, l.moved) && kind;
}

bool Read(const Fields& f, AheadLine& l) {
  return Is(f, Kind::Ahead, 5) && ReadNumber(f[1], l.before) && ReadNumber(f[2], l.count) &&
         ReadNumber(f[3], l.time) && ReadNumber(f[4], l.first);
}

bool Read(const Fields& f, PlannedLine& l) {
  // Here the kind comes first, so a line of another kind leaves l untouched.
  return Is(f, Kind::Planned, 1) && ReadMoved(f, 1, l.moved);
}

bool Read(const Fields& f, ExistsLine& l) {
  if (!Is(f, Kind::Exists, 5)) return false;
  l.source = f[1];
  l.target = f[2];
  l.reason = f[3];
  return ReadNumber(f[4], l.error);
}

bool Read(const Fields& f, LeftLine& l) {
  if (!Is(f, Kind::Left, 4)) return false;
  l.path = f[1];
  l.reason = f[2];
  return ReadNumber(f[3], l.error);
}

// The lines that name one path.
template <typename L>
bool ReadPath(const Fields& f, Kind kind, L& l) {
  // The kind is passed in because the line types sharing this reader differ only in their name,
  // not in their fields.
  if (!Is(f, kind, 2)) return false;
  l.path = f[1];
  return true;
}
bool Read(const Fields& f, FolderLine& l) { return ReadPath(f, Kind::Folder, l); }
bool Read(const Fields& f, PartialLine& l) { return ReadPath(f, Kind::Partial, l); }
bool Read(const Fields& f, RemovedLine& l) { return ReadPath(f, Kind::Removed, l); }
bool Read(const Fields& f, ItemLine& l) { return ReadPath(f, Kind::Item, l); }
bool Read(const Fields& f, RestLine& l) {
  if (!Is(f, Kind::Rest, 2)) return false;
  l.id = f[1];
  return true;
}

bool Read(const Fields& f, FailedLine& l) {
  if (!Is(f, Kind::Failed, 4)) return false;
  l.reason = f[1];
  l.text = f[3];
  return ReadSigned(f[2], l.error);
}

bool Read(const Fields& f, StoppedLine&) { return Is(f, Kind::Stopped, 1); }

bool Read(const Fields& f, EndLine& l) {
  // Only the id and one field more are required. The counts and the duration are each none where
  // they are missing or damaged, and the last two are absent from shorter lines.
  if (!Is(f, Kind::End, 3)) return false;
  l.id = f[1];
  l.moved = Lenient(f, 2);
  l.notMoved = Lenient(f, 3);
  l.left = Lenient(f, 4);
  l.took = LenientDuration(f, 5);
  l.total = Lenient(f, 6);
  l.untried = Lenient(f, 7);
  return true;
}

bool Read(const Fields& f, UndoLine& l) {
  if (!Is(f, Kind::Undo, 9)) return false;
  // The id comes before the folders here, while a drop line has it after them.
  l.time = f[1];
  l.id = f[2];
  l.source = f[3];
  l.destination = f[4];
  l.owner = Owner(f, 5);
  return true;
}

bool Read(const Fields& f, UndoneLine& l) {
  if (!Is(f, Kind::Undone, 4)) return false;
  l.target = f[1];
  l.source = f[2];
  // The index has to stay the last field of this line and of a notundone line: UndoneIndex finds
  // it by the last tab.
  return ReadNumber(f[3], l.index);
}

bool Read(const Fields& f, NotUndoneLine& l) {
  if (!Is(f, Kind::NotUndone, 6)) return false;
  l.target = f[1];
  l.source = f[2];
  l.reason = f[3];
  return ReadNumber(f[4], l.error) && ReadNumber(f[5], l.index);
}

bool Read(const Fields& f, UndoEndLine& l) {
  if (!Is(f, Kind::UndoEnd, 5)) return false;
  l.id = f[1];
  l.takenBack = Lenient(f, 2);
  l.notTakenBack = Lenient(f, 3);
  l.remaining = Lenient(f, 4);
  l.took = LenientDuration(f, 5);
  return true;
}

// A forgotten or told line cut off before its time still says what it says.
template <typename L>
bool ReadTime(const Fields& f, Kind kind, L& l) {
  // Only the name is required, in step with KindOf, which accepts these two kinds without a tab.
  if (!Is(f, kind, 1)) return false;
  if (f.size() > 1) l.time = f[1]; else l.time.clear();
  return true;
}
bool Read(const Fields& f, ForgottenLine& l) { return ReadTime(f, Kind::Forgotten, l); }
bool Read(const Fields& f, ToldLine& l) { return ReadTime(f, Kind::Told, l); }

// A line is split, and its fields freed, in one place; each kind brings its reader.
using Reader = bool (*)(const Fields& f, void* l);

template <typename L>
bool ReadAs(const Fields& f, void* l) {
  return Read(f, *static_cast<L*>(l));
}

bool SplitAndRead(const std::string& line, Reader read, void* l) {
  return read(SplitRecordLine(line), l);
}

template <typename L>
bool Split(const std::string& line, L& l) {
  // The reader and the pointer are both made from the same L, which is what makes the cast in
  // ReadAs right. SplitAndRead itself must not be called with a pair that differs.
  return SplitAndRead(line, &ReadAs<L>, &l);
}

// Pads to two digits: 7 gives "07", 12 gives "12". It expects no negative number, so RecordTime
// takes the sign off first.
std::wstring Two(int v) { return (v < 10 ? L"0" : L"") + DecimalText<wchar_t>(v); }

}  // namespace

// Tells the kind from the bytes before the first tab, without splitting the line. The lengths have
// to agree as well, so "undone" is not taken for "undo".
Kind KindOf(const std::string& line) {
  const size_t tab = line.find('\t');
  const size_t length = tab == std::string::npos ? line.size() : tab;
  for (size_t k = 1; k < kKinds; ++k) {
    if (std::strlen(kNames[k]) != length || line.compare(0, length, kNames[k]) != 0) continue;
    const Kind kind = static_cast<Kind>(k);
    // These kinds may stand without any field. Another name with no tab after it was cut off
    // before its first field, and counts as Other.
    const bool alone = kind == Kind::Stopped || kind == Kind::Forgotten || kind == Kind::Told;
    return tab != std::string::npos || alone ? kind : Kind::Other;
  }
  return Kind::Other;
}

const std::string& Write(RecordLineBuilder& line, const DropLine& l) {
  Begin(line, Kind::Drop).Field(l.time).Field(l.source).Field(l.destination).Field(l.id);
  WriteOwner(line, l.owner);
  if (l.copy) line.Field(kCopyMode, wcslen(kCopyMode));
  return line.Line();
}

// The counterpart of ReadMoved, shared by the moved, copied and planned lines; a field added here
// has to be read at the same place there.
static RecordLineBuilder& WriteMoved(RecordLineBuilder& line, const MovedLine& l) {
  line.Field(l.source).Field(l.target);
  if (l.stamp)
    line.Number(l.stamp->size).Number(l.stamp->written);
  else
    line.Empty().Empty();
  line.Number(l.volume);
  WriteOptional(line, l.id).Number(l.sourceVolume);
  const bool identity = l.idHigh || l.created || l.noUniqueId;
  // A line without a root or these stays as lines were before there was one.
  if (l.root.empty() && !identity) return line;
  // The root is written even when it is empty, since the identity fields after it are found by
  // position. For the same reason a missing last word still ends in an empty field.
  line.Field(l.root);
  if (!identity) return line;
  WriteOptional(WriteOptional(line, l.idHigh), l.created);
  return l.noUniqueId ? line.Field(kNoUniqueId, wcslen(kNoUniqueId)) : line.Empty();
}

const std::string& Write(RecordLineBuilder& line, const MovedLine& l) {
  return WriteMoved(Begin(line, Kind::Moved), l).Line();
}

const std::string& Write(RecordLineBuilder& line, const CopiedLine& l) {
  return WriteMoved(Begin(line, Kind::Copied), l.moved).Line();
}

const std::string& Write(RecordLineBuilder& line, const AheadLine& l) {
  return Begin(line, Kind::Ahead).Number(l.before).Number(l.count).Number(l.time)
      .Number(l.first).Line();
}

const std::string& Write(RecordLineBuilder& line, const PlannedLine& l) {
  return WriteMoved(Begin(line, Kind::Planned), l.moved).Line();
}

const std::string& Write(RecordLineBuilder& line, const ExistsLine& l) {
  return Begin(line, Kind::Exists).Field(l.source).Field(l.target).Field(l.reason)
      .Number(l.error).Line();
}

const std::string& Write(RecordLineBuilder& line, const LeftLine& l) {
  return Begin(line, Kind::Left).Field(l.path).Field(l.reason).Number(l.error).Line();
}

const std::string& Write(RecordLineBuilder& line, const FolderLine& l) {
  return Begin(line, Kind::Folder).Field(l.path).Line();
}

const std::string& Write(RecordLineBuilder& line, const PartialLine& l) {
  return Begin(line, Kind::Partial).Field(l.path).Line();
}

const std::string& Write(RecordLineBuilder& line, const FailedLine& l) {
  return Begin(line, Kind::Failed).Field(l.reason).Field(DecimalText<wchar_t>(l.error))
      .Field(l.text).Line();
}

const std::string& Write(RecordLineBuilder& line, const StoppedLine&) {
  return Begin(line, Kind::Stopped).Line();
}

const std::string& Write(RecordLineBuilder& line, const EndLine& l) {
  Begin(line, Kind::End).Field(l.id);
  // The innermost call writes first: moved, then not moved, then left, as Read takes them from
  // fields 2 to 4.
  WriteOptional(WriteOptional(WriteOptional(line, l.moved), l.notMoved), l.left);
  WriteDuration(line, l.took);
  // Lines without them end where they always did.
  if (l.total || l.untried) WriteOptional(WriteOptional(line, l.total), l.untried);
  return line.Line();
}

const std::string& Write(RecordLineBuilder& line, const UndoLine& l) {
  Begin(line, Kind::Undo).Field(l.time).Field(l.id).Field(l.source).Field(l.destination);
  return WriteOwner(line, l.owner).Line();
}

const std::string& Write(RecordLineBuilder& line, const UndoneLine& l) {
  return Begin(line, Kind::Undone).Field(l.target).Field(l.source).Number(l.index).Line();
}

const std::string& Write(RecordLineBuilder& line, const NotUndoneLine& l) {
  return Begin(line, Kind::NotUndone).Field(l.target).Field(l.source).Field(l.reason)
      .Number(l.error).Number(l.index).Line();
}

const std::string& Write(RecordLineBuilder& line, const RemovedLine& l) {
  return Begin(line, Kind::Removed).Field(l.path).Line();
}

const std::string& Write(RecordLineBuilder& line, const UndoEndLine& l) {
  Begin(line, Kind::UndoEnd).Field(l.id);
  // Again from the inside out: taken back, not taken back, remaining.
  WriteOptional(WriteOptional(WriteOptional(line, l.takenBack), l.notTakenBack), l.remaining);
  return WriteDuration(line, l.took).Line();
}

const std::string& Write(RecordLineBuilder& line, const ForgottenLine& l) {
  return Begin(line, Kind::Forgotten).Field(l.time).Line();
}

const std::string& Write(RecordLineBuilder& line, const ToldLine& l) {
  return Begin(line, Kind::Told).Field(l.time).Line();
}

const std::string& Write(RecordLineBuilder& line, const ItemLine& l) {
  return Begin(line, Kind::Item).Field(l.path).Line();
}

const std::string& Write(RecordLineBuilder& line, const RestLine& l) {
  return Begin(line, Kind::Rest).Field(l.id).Line();
}

// The type of l chooses the reader, and with it the kind the line must have. After false, l may be
// partly filled.
bool Parse(const std::string& line, DropLine& l) { return Split(line, l); }
bool Parse(const std::string& line, MovedLine& l) { return Split(line, l); }
bool Parse(const std::string& line, ExistsLine& l) { return Split(line, l); }
bool Parse(const std::string& line, LeftLine& l) { return Split(line, l); }
bool Parse(const std::string& line, FolderLine& l) { return Split(line, l); }
bool Parse(const std::string& line, PartialLine& l) { return Split(line, l); }
bool Parse(const std::string& line, FailedLine& l) { return Split(line, l); }
bool Parse(const std::string& line, StoppedLine& l) { return Split(line, l); }
bool Parse(const std::string& line, EndLine& l) { return Split(line, l); }
bool Parse(const std::string& line, UndoLine& l) { return Split(line, l); }
bool Parse(const std::string& line, UndoneLine& l) { return Split(line, l); }
bool Parse(const std::string& line, NotUndoneLine& l) { return Split(line, l); }
bool Parse(const std::string& line, RemovedLine& l) { return Split(line, l); }
bool Parse(const std::string& line, UndoEndLine& l) { return Split(line, l); }
bool Parse(const std::string& line, ForgottenLine& l) { return Split(line, l); }
bool Parse(const std::string& line, ToldLine& l) { return Split(line, l); }
bool Parse(const std::string& line, PlannedLine& l) { return Split(line, l); }
bool Parse(const std::string& line, AheadLine& l) { return Split(line, l); }
bool Parse(const std::string& line, CopiedLine& l) { return Split(line, l); }
bool Parse(const std::string& line, ItemLine& l) { return Split(line, l); }
bool Parse(const std::string& line, RestLine& l) { return Split(line, l); }

// For reading many lines in a row: the caller's vector is handed to the splitter each time instead
// of a new one being made. Moved and copied lines are both accepted, as their fields are the same;
// which of the two it was is not reported.
bool Parse(const std::string& line, MovedLine& l, std::vector<std::wstring>& fields) {
  SplitRecordLine(line, fields);
  const bool kind = Is(fields, Kind::Moved, 1) || Is(fields, Kind::Copied, 1);
  return ReadMoved(fields, 1, l) && kind;
}

// Reads only what follows the last tab: a line ending in a tab and 7 gives 7. The name is not
// looked at, so the caller has to know already that the line is an undone or notundone one.
bool UndoneIndex(const std::string& line, ULONGLONG& index) {
  const size_t tab = line.rfind('\t');
  return tab != std::string::npos &&
         ReadNumber(line.data() + tab + 1, line.size() - tab - 1, index);
}

std::wstring RecordTime() {
  SYSTEMTIME utc, t;
  GetSystemTime(&utc);
  // Local time is worked out from the same instant as utc, so their difference is exactly the
  // offset. Where the conversion fails, UTC is used for both and the text ends in "+00:00".
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &t)) t = utc;
  FILETIME fu, fl;
  SystemTimeToFileTime(&utc, &fu);
  SystemTimeToFileTime(&t, &fl);
  // File times count in units of 100 ns, so 600000000 of them are one minute.
  const long long minutes = (static_cast<long long>(FileTimeValue(fl)) -
                             static_cast<long long>(FileTimeValue(fu))) / 600000000;  // east of UTC
  // The sign is written separately, so hours and minutes are split from a positive number: -210
  // minutes gives "-03:30", where dividing the negative would give -3 and -30.
  const long long off = minutes < 0 ? -minutes : minutes;
  return DecimalText<wchar_t>(t.wYear) + L"-" + Two(t.wMonth) + L"-" + Two(t.wDay) + L"T" +
         Two(t.wHour) + L":" + Two(t.wMinute) + L":" + Two(t.wSecond) + (minutes < 0 ? L"-" : L"+") +
         Two(static_cast<int>(off / 60)) + L":" + Two(static_cast<int>(off % 60));
}

// Atomic, so that two threads asking at once get different numbers. It starts again in each
// process; the process id in the job's id keeps those apart.
std::atomic<unsigned> g_jobCounter{0};

std::wstring NewJobId() {
  SYSTEMTIME t;
  GetSystemTime(&t);
  // Adding 1000 and dropping the first digit keeps three digits: 7 ms becomes 1007, then "007".
  // The date and time thus have a fixed width, on which IdTime's positions depend.
  const std::wstring ms = DecimalText<wchar_t>(1000 + t.wMilliseconds).substr(1);
  return DecimalText<wchar_t>(t.wYear) + Two(t.wMonth) + Two(t.wDay) + L"-" + Two(t.wHour) +
         Two(t.wMinute) + Two(t.wSecond) + ms + L"-" +
         DecimalText<wchar_t>(GetCurrentProcessId()) + L"-" + DecimalText<wchar_t>(++g_jobCounter);
}

bool IdTime(const std::wstring& id, ULONGLONG& time) {
  // 18 characters are the date's 8, the hyphen and the time's 9 with its milliseconds. What
  // follows them is not checked.
  if (id.size() < 18 || id[8] != L'-') return false;
  auto num = [&](size_t at, size_t n) {
    unsigned long long v = 0;
    return ReadDecimal(id, at, n, v) ? static_cast<int>(v) : -1;
  };
  SYSTEMTIME t{};
  // The hours begin at 9, past the hyphen. The milliseconds are not read, so ids made within the
  // same second give the same time. The result is in UTC, as NewJobId writes it.
  const int parts[] = {num(0, 4), num(4, 2), num(6, 2), num(9, 2), num(11, 2), num(13, 2)};
  for (int p : parts)
    if (p < 0) return false;
  t.wYear = static_cast<WORD>(parts[0]);
  t.wMonth = static_cast<WORD>(parts[1]);
  t.wDay = static_cast<WORD>(parts[2]);
  t.wHour = static_cast<WORD>(parts[3]);
  t.wMinute = static_cast<WORD>(parts[4]);
  t.wSecond = static_cast<WORD>(parts[5]);
  FILETIME f;
  // Digits alone do not make a date: a month of 13 is refused here, and time is left as it was.
  if (!SystemTimeToFileTime(&t, &f)) return false;
  time = FileTimeValue(f);
  return true;
}

}  // namespace pl::journal
