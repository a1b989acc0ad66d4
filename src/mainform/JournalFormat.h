// The lines of the record and of each drop's journal, one struct per kind with its fields
// named. Write() builds a line from one, with its line end; Parse() reads a line back into
// one, false for a line that is not of that kind or lacks fields it must have. Which field
// stands where is known here and nowhere else. The README lists the kinds ("The record").
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fs/identity.h"
#include "platform/record.h"

namespace pl::journal {

enum class Kind {
  Other, Drop, Moved, Exists, Left, Folder, Partial, Failed, Stopped, End,
  Undo, Undone, NotUndone, Removed, UndoEnd, Forgotten, Told, Planned, Ahead, Copied, Item, Rest
};
// The kind a line names, read without splitting it. A kind that has fields is followed by a
// tab, so a line cut off just after its kind is of none; "stopped" has no fields, and a
// "forgotten" or "told" line still says so without its time.
Kind KindOf(const std::string& line);

// A number a line may leave empty.
using Number = std::optional<ULONGLONG>;

// A drop begins. Parse needs every field; an owner whose numbers do not read is left
// empty (pid 0), the rest of the line still counts.
struct DropLine {
  std::wstring time, source, destination, id;
  ProcessIdentity owner;
  bool copy = false;  // its files are copied, their sources kept ("copy" after the owner)
};

// A file moved: the identity it has at the target, to tell it apart later.
struct MovedLine {
  std::wstring source, target;
  std::optional<FileStamp> stamp;  // none: the source could not be read
  ULONGLONG volume = 0;            // at the target
  Number id;                       // at the target; none: not known
  ULONGLONG sourceVolume = 0;      // of the root it came from
  // The root it was taken from: the source folder, or (for an item from outside it) the
  // root of its drive or share. Empty on a line written without it: then only the drop's
  // source folder is taken for its root.
  std::wstring root;
  // After the root, written only when one of them is known: a line without them reads as
  // before.
  Number idHigh;            // the upper 64 bits of a 128-bit id; none: 64 bits
  Number created;           // creation time, in 100 ns since 1601
  bool noUniqueId = false;  // the volume gave no unique id ("nouniqueid")
};

// The files a drop is about to move are written ahead, a group at a time, to a file beside
// its journal ("<drop id>.ahead", rewritten for each group, removed when the drop ends), so
// that a kill loses none: an ahead line, then one planned line per file.
// The ahead line: how many files of the drop had their line (moved or exists) in the
// journal when the group was written, how many planned lines follow, and the temporary
// names the group's copies across volumes take: the k-th file's is the name given at
// `time` with the number `first` + k.
struct AheadLine {
  ULONGLONG before = 0, count = 0, time = 0, first = 0;
};
// A file a copy drop copied: a moved line's fields, the identity the copy has at the target.
// Undo counts it as it counts moved lines.
struct CopiedLine {
  MovedLine moved;
};

// A file about to move: the line its move will get, with the id the listing gave (a copy
// across volumes gets its own). It has no undo index of its own: when a journal cut off by
// a kill is closed, each file of its last group with no line in the journal that is found
// at its target as planned gets the moved line it would have had, and so the next index.
struct PlannedLine {
  MovedLine moved;
};

// Not moved: "exists" (a file at the target), "folder" (a folder in the way) or "inside"
// (a dropped item in the destination; the target is the destination).
struct ExistsLine {
  std::wstring source, target, reason;
  ULONGLONG error = 0;
};

// Passed over by the walk: "dot", "hidden", "link" or "unlistable".
struct LeftLine {
  std::wstring path, reason;
  ULONGLONG error = 0;
};

// A target folder the drop made.
struct FolderLine {
  std::wstring path;
};

// A copy across volumes is about to start under this temporary name.
struct PartialLine {
  std::wstring path;
};

// A refused move ("refused") or a failure of the library's checks ("internal") ended the drop.
struct FailedLine {
  std::wstring reason;
  long long error = 0;  // as the exception carried it
  std::wstring text;    // the box's text
};

// Esc or closing ended the job, or the next start found it cut off.
struct StoppedLine {};

// How long a job took; none for one that was cut off.
using Duration = std::optional<DWORD>;  // in ms, written as seconds

// The drop ended. It closes its job whatever its counts say: Parse needs the id and the
// moved count's place; a count that does not read is none.
struct EndLine {
  std::wstring id;
  Number moved, notMoved, left;
  Duration took;
  // The entries the walk counted, and those of them never tried (a refused file was);
  // none where the walk did not finish, and on lines written before they were kept.
  Number total, untried;
};

// An undo of the drop begins; its owner is read as a drop's is.
struct UndoLine {
  std::wstring time, id, source, destination;
  ProcessIdentity owner;
};

// The index-th moved line of the drop (from 0) went back.
struct UndoneLine {
  std::wstring target, source;
  ULONGLONG index = 0;
};

// The index-th moved line of the drop stays, and why.
struct NotUndoneLine {
  std::wstring target, source, reason;
  ULONGLONG error = 0;
  ULONGLONG index = 0;
};

// An empty folder the drop had made was removed.
struct RemovedLine {
  std::wstring path;
};

// The undo ended. As an end line, it closes its job whatever its counts say: Parse needs
// the place of what is still to be taken back.
struct UndoEndLine {
  std::wstring id;
  Number takenBack, notTakenBack, remaining;
  Duration took;
};

// The drop is no longer kept.
struct ForgottenLine {
  std::wstring time;
};

// A Ctrl+Z reached the drop no longer kept and said so.
struct ToldLine {
  std::wstring time;
};

// One item of the drop as it was dropped, written before anything moves: what is left of
// them can be moved later.
struct ItemLine {
  std::wstring path;
};

// This drop moves what an earlier one left: the earlier drop's id.
struct RestLine {
  std::wstring id;
};

const std::string& Write(RecordLineBuilder& line, const DropLine& l);
const std::string& Write(RecordLineBuilder& line, const MovedLine& l);
const std::string& Write(RecordLineBuilder& line, const ExistsLine& l);
const std::string& Write(RecordLineBuilder& line, const LeftLine& l);
const std::string& Write(RecordLineBuilder& line, const FolderLine& l);
const std::string& Write(RecordLineBuilder& line, const PartialLine& l);
const std::string& Write(RecordLineBuilder& line, const FailedLine& l);
const std::string& Write(RecordLineBuilder& line, const StoppedLine& l);
const std::string& Write(RecordLineBuilder& line, const EndLine& l);
const std::string& Write(RecordLineBuilder& line, const UndoLine& l);
const std::string& Write(RecordLineBuilder& line, const UndoneLine& l);
const std::string& Write(RecordLineBuilder& line, const NotUndoneLine& l);
const std::string& Write(RecordLineBuilder& line, const RemovedLine& l);
const std::string& Write(RecordLineBuilder& line, const UndoEndLine& l);
const std::string& Write(RecordLineBuilder& line, const ForgottenLine& l);
const std::string& Write(RecordLineBuilder& line, const ToldLine& l);
const std::string& Write(RecordLineBuilder& line, const PlannedLine& l);
const std::string& Write(RecordLineBuilder& line, const AheadLine& l);
const std::string& Write(RecordLineBuilder& line, const CopiedLine& l);
const std::string& Write(RecordLineBuilder& line, const ItemLine& l);
const std::string& Write(RecordLineBuilder& line, const RestLine& l);

// The line on its own, with its line end.
template <typename L>
std::string Line(const L& l) {
  RecordLineBuilder line;
  return Write(line, l);
}

// A line without its line end.
bool Parse(const std::string& line, DropLine& l);
bool Parse(const std::string& line, MovedLine& l);
bool Parse(const std::string& line, ExistsLine& l);
bool Parse(const std::string& line, LeftLine& l);
bool Parse(const std::string& line, FolderLine& l);
bool Parse(const std::string& line, PartialLine& l);
bool Parse(const std::string& line, FailedLine& l);
bool Parse(const std::string& line, StoppedLine& l);
bool Parse(const std::string& line, EndLine& l);
bool Parse(const std::string& line, UndoLine& l);
bool Parse(const std::string& line, UndoneLine& l);
bool Parse(const std::string& line, NotUndoneLine& l);
bool Parse(const std::string& line, RemovedLine& l);
bool Parse(const std::string& line, UndoEndLine& l);
bool Parse(const std::string& line, ForgottenLine& l);
bool Parse(const std::string& line, ToldLine& l);
bool Parse(const std::string& line, PlannedLine& l);
bool Parse(const std::string& line, AheadLine& l);
bool Parse(const std::string& line, CopiedLine& l);
bool Parse(const std::string& line, ItemLine& l);
bool Parse(const std::string& line, RestLine& l);
// Undo reads every moved or copied line: this one splits into fields kept from the line before. When
// it is false, the paths are still what the line has of them (empty where it has none),
// for the line that says the file stays.
bool Parse(const std::string& line, MovedLine& l, std::vector<std::wstring>& fields);

// Which moved line an undone or notundone line finished, read from its last field without
// splitting the line: a journal is read through for these before every undo.
bool UndoneIndex(const std::string& line, ULONGLONG& index);

// The local time as the record writes it: ISO 8601 with the offset from UTC.
std::wstring RecordTime();
// A drop's name: when it began (UTC, to the millisecond) and which process ran it. Names
// sort by time.
std::wstring NewJobId();
// When a drop so named began; false for a name not made by NewJobId.
bool IdTime(const std::wstring& id, ULONGLONG& time);

}  // namespace pl::journal
