// The lines of the record and the journals: every kind as the program writes it reads back
// into its fields and is written again byte for byte; lines that lack what they must have
// are refused.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>

#include "mainform/JournalFormat.h"

using namespace pl;
using namespace pl::journal;

namespace {

// Parses with the struct of one kind and writes it again; none when it does not parse.
template <typename L>
std::optional<std::string> Through(const std::string& line) {
  L l;
  if (!Parse(line, l)) return std::nullopt;
  RecordLineBuilder builder;
  return Write(builder, l);
}

std::optional<std::string> Again(Kind kind, const std::string& line) {
  switch (kind) {
    case Kind::Drop: return Through<DropLine>(line);
    case Kind::Moved: return Through<MovedLine>(line);
    case Kind::Exists: return Through<ExistsLine>(line);
    case Kind::Left: return Through<LeftLine>(line);
    case Kind::Folder: return Through<FolderLine>(line);
    case Kind::Partial: return Through<PartialLine>(line);
    case Kind::Failed: return Through<FailedLine>(line);
    case Kind::Stopped: return Through<StoppedLine>(line);
    case Kind::End: return Through<EndLine>(line);
    case Kind::Undo: return Through<UndoLine>(line);
    case Kind::Undone: return Through<UndoneLine>(line);
    case Kind::NotUndone: return Through<NotUndoneLine>(line);
    case Kind::Removed: return Through<RemovedLine>(line);
    case Kind::UndoEnd: return Through<UndoEndLine>(line);
    case Kind::Forgotten: return Through<ForgottenLine>(line);
    case Kind::Told: return Through<ToldLine>(line);
    case Kind::Planned: return Through<PlannedLine>(line);
    case Kind::Ahead: return Through<AheadLine>(line);
    case Kind::Copied: return Through<CopiedLine>(line);
    case Kind::Item: return Through<ItemLine>(line);
    case Kind::Rest: return Through<RestLine>(line);
    case Kind::Other: break;
  }
  return std::nullopt;
}

struct Sample {
  Kind kind;
  const char* line;  // UTF-8, without its line end
};

// Lines as the program writes them: full, with the fields it leaves empty, with escaped
// tabs, line ends and "%", with names that are not ASCII.
const Sample kWritten[] = {
    {Kind::Drop,
     "drop\t2026-12-16T19:04:32+09:00\tC:\\src\\\tD:\\\xE5\x86\x99\xE7\x9C\x9F\\\t"
     "20261216-100432123-4242-1\tPC\tuser\t4242\t134100000000000000"},
    {Kind::Moved,
     "moved\tC:\\src\\a.txt\tD:\\dst\\a.txt\t1234\t134099999999999999\t3735928559\t"
     "9223372036854780468\t305419896"},
    {Kind::Moved, "moved\tC:\\src\\b.txt\tD:\\dst\\b.txt\t\t\t3735928559\t\t0"},
    {Kind::Moved, "moved\tC:\\src\\c.txt\tZ:\\tmp\\c.txt\t\t\t12\t77\t0"},
    {Kind::Moved, "moved\tC:\\src\\a%09b%25c%0D%0A.txt\tD:\\dst\\a%09b%25c%0D%0A.txt\t0\t0\t0\t0\t0"},
    {Kind::Exists, "exists\tC:\\src\\a.txt\tD:\\dst\\a.txt\texists\t80"},
    {Kind::Exists, "exists\tC:\\src\\b\tD:\\dst\\b\tfolder\t183"},
    {Kind::Left, "left\tC:\\src\\.git\tdot\t0"},
    {Kind::Left, "left\tC:\\src\\locked\\\tunlistable\t5"},
    {Kind::Folder, "folder\tD:\\dst\\sub\\"},
    {Kind::Partial, "partial\tZ:\\tmp\\dst\\.c.txt.4242.1.partial"},
    {Kind::Failed, "failed\trefused\t5\tAccess is denied.%0AC:\\src\\a.txt%0AThe rest was not moved."},
    {Kind::Failed, "failed\trefused\t-2147024891\tThe file could not be moved."},
    {Kind::Stopped, "stopped"},
    {Kind::End, "end\t20261216-100432123-4242-1\t3\t1\t2\t0.250"},
    {Kind::End, "end\t20261216-100432123-4242-1\t0\t0\t0\t4294967.295"},
    {Kind::End, "end\t20261216-100432123-4242-1\t3\t1\t2\t"},
    {Kind::Undo,
     "undo\t2026-12-16T19:10:00-05:30\t20261216-100432123-4242-1\tC:\\src\\\tD:\\dst\\\t"
     "PC\tuser\t4243\t134100000000000001"},
    {Kind::Undone, "undone\tD:\\dst\\a.txt\tC:\\src\\a.txt\t0"},
    {Kind::NotUndone, "notundone\tD:\\dst\\b.txt\tC:\\src\\b.txt\tchanged\t0\t1"},
    {Kind::NotUndone, "notundone\tD:\\dst\\c.txt\tC:\\src\\c.txt\trefused\t32\t2"},
    {Kind::NotUndone, "notundone\t\t\trecord\t0\t3"},
    {Kind::Removed, "removed\tD:\\dst\\sub\\"},
    {Kind::UndoEnd, "undoend\t20261216-100432123-4242-1\t2\t1\t0\t12.034"},
    {Kind::UndoEnd, "undoend\t20261216-100432123-4242-1\t\t\t3\t"},
    {Kind::Forgotten, "forgotten\t2026-12-23T08:00:00+09:00"},
    {Kind::Told, "told\t2026-12-24T08:00:00+09:00"},
    // The root a file was taken from, and the files a drop writes ahead of their moves.
    {Kind::Moved,
     "moved\tC:\\src\\a.txt\tD:\\dst\\a.txt\t1234\t134099999999999999\t3735928559\t77\t"
     "305419896\tC:\\src\\"},
    {Kind::Moved, "moved\tE:\\out\\c.txt\tD:\\dst\\out\\c.txt\t5\t6\t12\t77\t99\tE:\\"},
    {Kind::Planned,
     "planned\tC:\\src\\a.txt\tD:\\dst\\a.txt\t1234\t134099999999999999\t3735928559\t77\t"
     "305419896\tC:\\src\\"},
    {Kind::Planned, "planned\tC:\\src\\c.txt\tZ:\\tmp\\c.txt\t5\t6\t12\t77\t99\tC:\\src\\"},
    {Kind::Ahead, "ahead\t9361\t512\t134433879023295920\t4097"},
    // A copy drop: its header says so, and each copy has a moved line's fields.
    {Kind::Drop,
     "drop\t2026-12-16T19:04:32+09:00\tC:\\src\\\tD:\\dst\\\t"
     "20261216-100432123-4242-2\tPC\tuser\t4242\t134100000000000000\tcopy"},
    {Kind::Copied,
     "copied\tC:\\src\\a.txt\tD:\\dst\\a.txt\t1234\t134099999999999999\t3735928559\t78\t"
     "305419896\tC:\\src\\\t0\t134100000000000500\t"},
    {Kind::Item, "item\tC:\\src\\photos"},
    {Kind::Item, "item\tC:\\src\\a%09b%25c.txt"},
    {Kind::Rest, "rest\t20261216-100432123-4242-1"},
    // A drop's total, and how many of its entries were never tried.
    {Kind::End, "end\t20261216-100432123-4242-1\t3301\t0\t0\t61.250\t30000\t26699"},
    {Kind::End, "end\t20261216-100432123-4242-1\t0\t0\t0\t\t2\t1"},
};

// Lines that lack a field their kind must have, or whose numbers do not read.
const Sample kRefused[] = {
    {Kind::Drop, "drop\t2026-12-16T19:04:32+09:00\tC:\\src\\\tD:\\dst\\\tid\tPC\tuser\t4242"},
    {Kind::Drop, "undo\ttime\tid\tC:\\src\\\tD:\\dst\\\tPC\tuser\t4242\t1"},
    {Kind::Moved, "moved\tC:\\a\tD:\\a\t1\t2\t3\t4"},
    {Kind::Moved, "moved\tC:\\a\tD:\\a\t12\t\t3\t4\t5"},
    {Kind::Moved, "moved\tC:\\a\tD:\\a\t\t12\t3\t4\t5"},
    {Kind::Moved, "moved\tC:\\a\tD:\\a\t1\t2\tx\t4\t5"},
    {Kind::Moved, "moved\tC:\\a\tD:\\a\t1\t2\t3\t4x\t5"},
    {Kind::Moved, "moved\tC:\\a\tD:\\a\t1\t2\t3\t4\t"},
    {Kind::Moved, "moved\tC:\\a\tD:\\a\t18446744073709551616\t2\t3\t4\t5"},
    {Kind::Moved, "moved\tC:\\a\tD:\\a\t-1\t2\t3\t4\t5"},
    {Kind::Moved, "exists\tC:\\a\tD:\\a\t1\t2\t3\t4\t5"},
    {Kind::Moved, "copied\tC:\\a\tD:\\a\t1\t2\t3\t4\t5"},
    {Kind::Copied, "moved\tC:\\a\tD:\\a\t1\t2\t3\t4\t5"},
    {Kind::Copied, "copied\tC:\\a\tD:\\a\t1\t2\tx\t4\t5"},
    {Kind::Exists, "exists\tC:\\a\tD:\\a\texists"},
    {Kind::Exists, "exists\tC:\\a\tD:\\a\texists\t8o"},
    {Kind::Left, "left\tC:\\a\tdot"},
    {Kind::Folder, "folder"},
    {Kind::Item, "item"},
    {Kind::Item, "folder\tC:\\src\\a"},
    {Kind::Rest, "rest"},
    {Kind::Partial, "partial"},
    {Kind::Failed, "failed\trefused\t5"},
    {Kind::Failed, "failed\trefused\t-\ttext"},
    {Kind::Failed, "failed\trefused\t-9223372036854775809\ttext"},
    {Kind::Stopped, "stop"},
    {Kind::End, "end\tid"},
    {Kind::End, "end"},
    {Kind::End, "undoend\tid\t1\t2\t3\t0.001"},
    {Kind::Undo, "undo\ttime\tid\tC:\\src\\\tD:\\dst\\\tPC\tuser\t4242"},
    {Kind::Undo, "undoend\tid\t1\t2\t3\t0.001\tx\ty\tz"},
    {Kind::Undone, "undone\tD:\\a\tC:\\a"},
    {Kind::Undone, "undone\tD:\\a\tC:\\a\tfirst"},
    {Kind::NotUndone, "notundone\tD:\\a\tC:\\a\tchanged\t0"},
    {Kind::Removed, "removed"},
    {Kind::UndoEnd, "undoend\tid\t1\t2"},
    {Kind::Forgotten, "forgot\t2026-12-23T08:00:00+09:00"},
    {Kind::Told, "tol\t2026-12-24T08:00:00+09:00"},
    {Kind::Planned, "planned"},
    {Kind::Planned, "planned\tC:\\a\tD:\\a\t1\t2\t3\t4"},
    {Kind::Planned, "moved\tC:\\a\tD:\\a\t1\t2\t3\t4\t5"},
    {Kind::Ahead, "ahead\t1\t2\t3"},
    {Kind::Ahead, "ahead\t1\tx\t3\t4"},
};

}  // namespace

TEST(JournalFormatTest, EveryKindAsWrittenReadsBackToTheSameBytes) {
  for (const Sample& s : kWritten) {
    SCOPED_TRACE(s.line);
    EXPECT_EQ(s.kind, KindOf(s.line));
    const std::optional<std::string> again = Again(s.kind, s.line);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(std::string(s.line) + "\r\n", *again);
  }
}

TEST(JournalFormatTest, LinesWithoutWhatTheirKindNeedsAreRefused) {
  for (const Sample& s : kRefused) {
    SCOPED_TRACE(s.line);
    EXPECT_FALSE(Again(s.kind, s.line).has_value());
  }
}

// The fields land where their names say, and each kind is only itself.
TEST(JournalFormatTest, FieldsAreReadIntoTheirNames) {
  DropLine drop;
  ASSERT_TRUE(Parse(kWritten[0].line, drop));
  EXPECT_EQ(L"2026-12-16T19:04:32+09:00", drop.time);
  EXPECT_EQ(L"C:\\src\\", drop.source);
  EXPECT_EQ(L"D:\\\u5199\u771F\\", drop.destination);
  EXPECT_EQ(L"20261216-100432123-4242-1", drop.id);
  EXPECT_EQ(L"PC", drop.owner.machine);
  EXPECT_EQ(L"user", drop.owner.user);
  EXPECT_EQ(4242u, drop.owner.pid);
  EXPECT_EQ(134100000000000000ull, drop.owner.start);

  MovedLine moved;
  ASSERT_TRUE(Parse(kWritten[1].line, moved));
  EXPECT_EQ(L"C:\\src\\a.txt", moved.source);
  EXPECT_EQ(L"D:\\dst\\a.txt", moved.target);
  ASSERT_TRUE(moved.stamp.has_value());
  EXPECT_EQ(1234u, moved.stamp->size);
  EXPECT_EQ(134099999999999999ull, moved.stamp->written);
  EXPECT_EQ(3735928559ull, moved.volume);
  EXPECT_EQ(Number(9223372036854780468ull), moved.id);
  EXPECT_EQ(305419896ull, moved.sourceVolume);
  ASSERT_TRUE(Parse(kWritten[2].line, moved));
  EXPECT_FALSE(moved.stamp.has_value());
  EXPECT_FALSE(moved.id.has_value());
  ASSERT_TRUE(Parse(kWritten[4].line, moved));
  EXPECT_EQ(L"C:\\src\\a\tb%c\r\n.txt", moved.source);

  UndoLine undo;
  ASSERT_TRUE(Parse(kWritten[17].line, undo));
  EXPECT_EQ(L"20261216-100432123-4242-1", undo.id);
  EXPECT_EQ(L"C:\\src\\", undo.source);
  EXPECT_EQ(L"D:\\dst\\", undo.destination);
  EXPECT_EQ(4243u, undo.owner.pid);
  EXPECT_FALSE(Parse(kWritten[17].line, drop));

  EndLine end;
  ASSERT_TRUE(Parse(kWritten[14].line, end));
  EXPECT_EQ(Number(3), end.moved);
  EXPECT_EQ(Number(1), end.notMoved);
  EXPECT_EQ(Number(2), end.left);
  EXPECT_EQ(Duration(250), end.took);
  EXPECT_FALSE(end.total.has_value());
  EXPECT_FALSE(end.untried.has_value());
  ASSERT_TRUE(Parse(kWritten[16].line, end));
  EXPECT_FALSE(end.took.has_value());
  ASSERT_TRUE(Parse(kWritten[std::size(kWritten) - 2].line, end));
  EXPECT_EQ(Number(3301), end.moved);
  EXPECT_EQ(Number(30000), end.total);
  EXPECT_EQ(Number(26699), end.untried);

  UndoEndLine undoEnd;
  ASSERT_TRUE(Parse(kWritten[24].line, undoEnd));
  EXPECT_FALSE(undoEnd.takenBack.has_value());
  EXPECT_FALSE(undoEnd.notTakenBack.has_value());
  EXPECT_EQ(Number(3), undoEnd.remaining);

  NotUndoneLine notUndone;
  ASSERT_TRUE(Parse(kWritten[20].line, notUndone));
  EXPECT_EQ(L"D:\\dst\\c.txt", notUndone.target);
  EXPECT_EQ(L"C:\\src\\c.txt", notUndone.source);
  EXPECT_EQ(L"refused", notUndone.reason);
  EXPECT_EQ(32u, notUndone.error);
  EXPECT_EQ(2u, notUndone.index);

  FailedLine failed;
  ASSERT_TRUE(Parse(kWritten[12].line, failed));
  EXPECT_EQ(-2147024891ll, failed.error);
  ASSERT_TRUE(Parse(kWritten[11].line, failed));
  EXPECT_EQ(L"Access is denied.\nC:\\src\\a.txt\nThe rest was not moved.", failed.text);
}

// A kind with fields is followed by a tab; a line cut off right after its kind is of none,
// but for the kinds that still say what they say without their fields.
TEST(JournalFormatTest, KindIsTheFirstFieldFollowedByItsTab) {
  EXPECT_EQ(Kind::Moved, KindOf("moved\t"));
  EXPECT_EQ(Kind::Other, KindOf("moved"));
  EXPECT_EQ(Kind::Other, KindOf("end"));
  EXPECT_EQ(Kind::Undo, KindOf("undo\tx"));
  EXPECT_EQ(Kind::UndoEnd, KindOf("undoend\tx"));
  EXPECT_EQ(Kind::Undone, KindOf("undone\tx"));
  EXPECT_EQ(Kind::NotUndone, KindOf("notundone\tx"));
  EXPECT_EQ(Kind::Other, KindOf("dropped\tx"));
  EXPECT_EQ(Kind::Other, KindOf("Moved\tx"));
  EXPECT_EQ(Kind::Other, KindOf(""));
  EXPECT_EQ(Kind::Stopped, KindOf("stopped"));
  EXPECT_EQ(Kind::Forgotten, KindOf("forgotten"));
  EXPECT_EQ(Kind::Told, KindOf("told"));
  ForgottenLine forgotten;
  ASSERT_TRUE(Parse("forgotten", forgotten));
  EXPECT_TRUE(forgotten.time.empty());
}

// What the readers need of a damaged line: a header whose owner does not read still names
// its drop; a closing line closes whatever its counts say; a moved line that does not read
// still names its paths for the line that says the file stays.
TEST(JournalFormatTest, DamagedLinesGiveWhatTheyStillHave) {
  DropLine drop;
  ASSERT_TRUE(Parse("drop\ttime\tC:\\src\\\tD:\\dst\\\tthe-id\tPC\tuser\tpid\t1", drop));
  EXPECT_EQ(L"the-id", drop.id);
  EXPECT_EQ(0u, drop.owner.pid);
  EXPECT_TRUE(drop.owner.machine.empty());
  ASSERT_TRUE(Parse("drop\ttime\tC:\\src\\\tD:\\dst\\\tthe-id\tPC\tuser\t4294967296\t1", drop));
  EXPECT_EQ(0u, drop.owner.pid);

  EndLine end;
  ASSERT_TRUE(Parse("end\tid\tmany", end));
  EXPECT_FALSE(end.moved.has_value());
  EXPECT_FALSE(end.notMoved.has_value());
  EXPECT_FALSE(end.took.has_value());
  ASSERT_TRUE(Parse("end\tid\t7\t1\t0\t1.5", end));
  EXPECT_EQ(Number(7), end.moved);
  EXPECT_FALSE(end.took.has_value());

  MovedLine moved;
  std::vector<std::wstring> fields;
  EXPECT_FALSE(Parse("moved\tC:\\src\\a\tD:\\dst\\a\t1", moved, fields));
  EXPECT_EQ(L"C:\\src\\a", moved.source);
  EXPECT_EQ(L"D:\\dst\\a", moved.target);
  EXPECT_FALSE(Parse("moved\tC:\\src\\b", moved, fields));
  EXPECT_EQ(L"C:\\src\\b", moved.source);
  EXPECT_TRUE(moved.target.empty());
  ASSERT_TRUE(Parse(kWritten[1].line, moved, fields));
  EXPECT_EQ(L"D:\\dst\\a.txt", moved.target);
}

TEST(JournalFormatTest, UndoneIndexIsTheLastField) {
  ULONGLONG index = 0;
  ASSERT_TRUE(UndoneIndex("undone\tD:\\a\tC:\\a\t17", index));
  EXPECT_EQ(17u, index);
  ASSERT_TRUE(UndoneIndex("notundone\tD:\\a\tC:\\a\tchanged\t0\t3", index));
  EXPECT_EQ(3u, index);
  EXPECT_FALSE(UndoneIndex("undone\tD:\\a\tC:\\a\tx", index));
  EXPECT_FALSE(UndoneIndex("undone\tD:\\a\tC:\\a\t", index));
  EXPECT_FALSE(UndoneIndex("undone", index));
}

// The id names when the drop began, to the second, in UTC.
TEST(JournalFormatTest, JobIdTellsWhenTheDropBegan) {
  const std::wstring id = NewJobId();
  ULONGLONG began = 0;
  ASSERT_TRUE(IdTime(id, began));
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG t = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  EXPECT_LE(began, t);
  EXPECT_LT(t - began, 60ull * 10000000);
  EXPECT_NE(id, NewJobId());
  EXPECT_FALSE(IdTime(L"2026121x-100432123-4242-1", began));
  EXPECT_FALSE(IdTime(L"short", began));
}

// A moved line with the id's upper half, the creation time and the mark of a volume without
// unique ids: after the root's field, which stays empty; an eight-field line reads as before.
TEST(JournalFormatTest, MovedLineCarriesTheWideIdAndTheCreationTime) {
  MovedLine moved;
  moved.source = L"C:\\src\\a.txt";
  moved.target = L"D:\\dst\\a.txt";
  moved.stamp = FileStamp{12, 134099999999999999ull};
  moved.volume = 77;
  moved.id = 18446744073709551615ull;
  moved.sourceVolume = 78;
  moved.idHigh = 1311768467463790320ull;
  moved.created = 134000000000000000ull;
  const std::string wide =
      "moved\tC:\\src\\a.txt\tD:\\dst\\a.txt\t12\t134099999999999999\t77\t18446744073709551615\t78"
      "\t\t1311768467463790320\t134000000000000000\t\r\n";
  EXPECT_EQ(wide, Line(moved));
  moved.noUniqueId = true;
  moved.idHigh = 0;
  const std::string without =
      "moved\tC:\\src\\a.txt\tD:\\dst\\a.txt\t12\t134099999999999999\t77\t18446744073709551615\t78"
      "\t\t0\t134000000000000000\tnouniqueid\r\n";
  EXPECT_EQ(without, Line(moved));

  MovedLine read;
  ASSERT_TRUE(Parse(wide.substr(0, wide.size() - 2), read));
  EXPECT_EQ(Number(1311768467463790320ull), read.idHigh);
  EXPECT_EQ(Number(134000000000000000ull), read.created);
  EXPECT_FALSE(read.noUniqueId);
  EXPECT_EQ(Number(18446744073709551615ull), read.id);
  EXPECT_EQ(78u, read.sourceVolume);
  ASSERT_TRUE(Parse(without.substr(0, without.size() - 2), read));
  EXPECT_TRUE(read.noUniqueId);
  EXPECT_EQ(Number(0), read.idHigh);
  EXPECT_EQ(without, Line(read));
  // The same struct read again from an old line: nothing of the wider one stays.
  ASSERT_TRUE(Parse("moved\tC:\\a\tD:\\a\t1\t2\t3\t4\t5", read));
  EXPECT_FALSE(read.idHigh.has_value());
  EXPECT_FALSE(read.created.has_value());
  EXPECT_FALSE(read.noUniqueId);
  EXPECT_EQ("moved\tC:\\a\tD:\\a\t1\t2\t3\t4\t5\r\n", Line(read));
  // A root's field alone (nine fields), or one of the new fields without the rest.
  ASSERT_TRUE(Parse("moved\tC:\\a\tD:\\a\t1\t2\t3\t4\t5\tC:\\", read));
  EXPECT_FALSE(read.idHigh.has_value());
  ASSERT_TRUE(Parse("moved\tC:\\a\tD:\\a\t1\t2\t3\t4\t5\t\t9", read));
  EXPECT_EQ(Number(9), read.idHigh);
  EXPECT_FALSE(read.created.has_value());
  // Fields that do not read make the line damaged.
  for (const char* bad : {"moved\tC:\\a\tD:\\a\t1\t2\t3\t4\t5\t\tx\t1\t",
                          "moved\tC:\\a\tD:\\a\t1\t2\t3\t4\t5\t\t1\t-1\t",
                          "moved\tC:\\a\tD:\\a\t1\t2\t3\t4\t5\t\t1\t1\tunique",
                          "moved\tC:\\a\tD:\\a\t1\t2\t3\t4\t5\t\t18446744073709551616\t1\t"})
    EXPECT_FALSE(Parse(bad, read)) << bad;
}

// The root a moved line names, and a planned line's fields: the temporary name, then the
// fields its moved line will have.
TEST(JournalFormatTest, RootAndPlannedFieldsAreReadIntoTheirNames) {
  MovedLine moved;
  ASSERT_TRUE(Parse(kWritten[1].line, moved));
  EXPECT_TRUE(moved.root.empty());
  ASSERT_TRUE(Parse("moved\tE:\\out\\c.txt\tD:\\dst\\out\\c.txt\t5\t6\t12\t77\t99\tE:\\", moved));
  EXPECT_EQ(L"E:\\", moved.root);
  EXPECT_EQ(99u, moved.sourceVolume);

  PlannedLine planned;
  ASSERT_TRUE(Parse("planned\tC:\\src\\c.txt\tZ:\\t\\c.txt\t5\t6\t12\t77\t99\tC:\\src\\", planned));
  EXPECT_EQ(L"C:\\src\\c.txt", planned.moved.source);
  EXPECT_EQ(L"Z:\\t\\c.txt", planned.moved.target);
  ASSERT_TRUE(planned.moved.stamp.has_value());
  EXPECT_EQ(5u, planned.moved.stamp->size);
  EXPECT_EQ(6u, planned.moved.stamp->written);
  EXPECT_EQ(12u, planned.moved.volume);
  EXPECT_EQ(Number(77), planned.moved.id);
  EXPECT_EQ(L"C:\\src\\", planned.moved.root);
  // A planned line is no moved line: undo never counts it as one.
  EXPECT_FALSE(Parse("planned\tC:\\src\\c.txt\tZ:\\t\\c.txt\t5\t6\t12\t77\t99", moved));
  AheadLine ahead;
  ASSERT_TRUE(Parse("ahead\t9361\t512\t134433879023295920\t4097", ahead));
  EXPECT_EQ(9361u, ahead.before);
  EXPECT_EQ(512u, ahead.count);
  EXPECT_EQ(134433879023295920ull, ahead.time);
  EXPECT_EQ(4097u, ahead.first);
  EXPECT_EQ(Kind::Planned, KindOf("planned\tx"));
}
