// The walk and the moves of a drop: every dropped item in order, each file to the same
// relative place under the destination, each on record with the identity it has there.
#include "mainform/DropMover.h"

#include <algorithm>
#include <vector>

#include "common/MyCommon.h"
#include "mainform/DropPlan.h"
#include "mainform/JournalFolder.h"
#include "platform/errors.h"
#include "platform/fs/folders.h"
#include "platform/fs/copy.h"
#include "platform/fs/identity.h"
#include "platform/fs/listing.h"
#include "platform/fs/move.h"
#include "platform/fs/partial.h"
#include "platform/fs/pathtext.h"
#include "platform/numbers.h"
#include "platform/owner.h"
#include "platform/record.h"
#include "platform/text.h"
#include "platform/uitext.h"

namespace pl {

std::function<void(const std::wstring&, MoverStep)> MoverHook;

Mover::Mover(const DropRequest& request, DropProgress& progress, DropResult& result,
             volatile LONG* stop, JournalCache* journals)
    : request_(request), progress_(progress), result_(result), journals_(journals) {
  control_.stop = stop;
  control_.percent = &progress_.copyPercent;
  // The temporary copy's name is on disk before the copy starts, so that a copy cut off with
  // the program can be found and removed at the next start: with its group written ahead,
  // else written to the journal at once. It goes to the record either way.
  control_.partialName = [this](const std::wstring& to) {
    if (!PlannedNameInHand()) return PartialCopyName(to);
    return PartialCopyNameOf(to, GetCurrentProcessId(), groupTime_, groupFirst_ + plannedInHand_);
  };
  // Asked right after the name, with nothing changed between.
  control_.beforeCopy = [this](const std::wstring& from, const std::wstring& partial) {
    if (result_.record) {
      Note(journal::PartialLine{partial});
      if (!PlannedNameInHand()) result_.record->FlushJournal();
    }
    if (MoverHook) MoverHook(from, MoverStep::Copy);
  };
  control_.copying = [](const std::wstring& from) {
    if (MoverHook) MoverHook(from, MoverStep::CopyMidway);
  };
}

// A drop opens its own journal; the header names it and who made it.
bool Mover::OpenRecord() {
  if (request_.logPath.empty()) return false;
  id_ = journal::NewJobId();
  std::wstring journalPath;
  if (MakeJournalFolder(request_.journalDir)) {
    journalPath = request_.journalDir + id_ + L".log";
    aheadPath_ = AheadFileOf(journalPath);
  }
  result_.record = std::make_unique<RecordWriter>(request_.logPath, journalPath);
  Note(journal::DropLine{journal::RecordTime(), request_.source, request_.destination, id_,
                         ProcessIdentity::Current(), request_.copy});
  // What was dropped, on record before anything moves: what of it stays can be moved later.
  if (!request_.restOf.empty()) Note(journal::RestLine{request_.restOf});
  for (const DropRequest::Item& item : DropItems(request_, result_))
    Note(journal::ItemLine{item.path});
  return true;
}

void Mover::RecordClosed() {
  result_.record->Close();
  // The drop's every line is on disk with its end: what it wrote ahead is no longer needed.
  if (ahead_) {
    ahead_.reset();
    DeleteFileW(LongPath(aheadPath_).c_str());
  }
  if (request_.journalDir.empty()) return;
  RecordLock lock(request_.logPath, request_.journalDir);
  std::vector<Journal> journals = ListJournals(request_.journalDir, journals_);
  if (request_.kind == DropRequest::Drop && lock.Held()) Prune(journals);
  NoteOffers(journals);
}

void Mover::NoteOffers(std::vector<Journal>& journals) {
  result_.offers = OffersByPair(journals, Pair());
}

// Folders are compared by identity, not by text: a short name, a link or another spelling
// of the destination is still the destination.
void Mover::LearnDestination() {
  if (destinationKnown_) return;
  destinationFound_ = GetEntryIdentity(request_.destination, destinationId_);
  destinationNamed_ = GetFinalName(request_.destination, destinationName_);
  destinationKnown_ = true;
}

bool Mover::IsDestination(const std::wstring& folder) {
  LearnDestination();
  return destinationFound_ && IsEntry(folder, destinationId_);
}

// A walked sub-folder is never a link, so it can only be the destination under the name
// the destination has once its links are resolved; other names need no identity check.
bool Mover::MayBeDestination(const std::wstring& name) {
  LearnDestination();
  if (!destinationFound_) return false;
  return !destinationNamed_ || SameFileName(name, destinationName_);
}

// Each folder on the way up is opened for its identity; the items of one drop mostly share
// their parent, so a folder found outside the destination, with every folder above it, is
// not asked about again in this drop. The way ends at the root of the drive or share, asked
// with its backslash: "C:" alone is the drive's current folder, "\\server" no folder.
bool Mover::LiesInDestination(const std::wstring& folder) {
  std::vector<std::wstring> walked;
  const std::wstring full = FullPath(folder);
  const size_t root = ExtractFileDrive(full).size();
  for (std::wstring f = ExcludeTrailingDelim(full);;) {
    if (outsideDestination_.count(f)) break;
    const bool atRoot = root && f.size() <= root;
    if (IsDestination(atRoot ? AddTrailingDelim(f) : f)) return true;
    std::wstring parent = ExcludeTrailingDelim(ExtractFilePath(f));
    const bool top = atRoot || parent.empty() || parent.size() >= f.size();
    walked.push_back(std::move(f));
    if (top) break;
    f = std::move(parent);
  }
  outsideDestination_.insert(walked.begin(), walked.end());
  return false;
}

// Only a move within the destination folder itself can land on its own source, and such a
// rename would succeed: there the target is looked for first.
bool Mover::RootIsDestination(const std::wstring& root) {
  if (!rootChecked_ || root_ != root) {
    root_ = root;
    rootIsDestination_ = IsDestination(root);
    rootChecked_ = true;
  }
  return rootIsDestination_;
}

bool Mover::MoveOneFile(const std::wstring& root, const std::wstring& relative) {
  return MoveFileOfDrop(root, relative, nullptr);
}

void Mover::MoveTree(const std::wstring& root, const std::wstring& folder) {
  WalkTree(root, folder);
}

// Files of one folder share their target folder: it is made (or found) once for them.
void Mover::EnsureTargetFolder(const std::wstring& target) {
  result_.lastTargetDir.assign(target, 0, FilePathLength(target));
  if (result_.lastTargetDir == ensuredDir_) return;
  std::vector<std::wstring> made;
  // Where its files will be copied, the folder is made and held in one call.
  bool madeHere = false;
  DWORD error = 0;
  if (control_.folders && moveHint_.treeCrosses &&
      control_.folders->MakeTarget(result_.lastTargetDir, madeHere)) {
    if (madeHere) made.push_back(result_.lastTargetDir);
  } else {
    error = EnsureFolder(result_.lastTargetDir, &made);
  }
  for (const std::wstring& folder : made) Note(journal::FolderLine{folder});
  if (error)
    throw EInOutError(static_cast<int>(error),
                      uitext::T(uitext::kFolderPrefix) + result_.lastTargetDir);
  ensuredDir_ = result_.lastTargetDir;
  control_.targetFolderMade = !made.empty() && made.back() == ensuredDir_;
}

// The counts go to the job, which the window shows, and each file to the record with what
// tells it apart later: its volume and id at the target, its size and last write, and the
// volume of the root it came from.
bool Mover::MoveFileOfDrop(const std::wstring& root, const std::wstring& relative,
                           const Listed* listed) {
  // Built in buffers that keep their room: a drop of many files allocates for the first.
  std::wstring& source = source_;
  source.assign(root).append(relative);
  progress_.SetInHand(source);
  if (MoverHook) MoverHook(source, MoverStep::Move);
  if (control_.Stopping()) throw EAbort();
  std::wstring& target = target_;
  target.assign(request_.destination).append(relative);
  EnsureTargetFolder(target);
  if (RootIsDestination(root) && FileExists(target)) {
    NotMoved(source, target, MoveOutcome::TargetExists);
    return false;
  }
  FileIdentity before;
  const bool known = result_.record && IdentifySource(root, listed, before);
  FileIdentity copied;
  copied.attributes = INVALID_FILE_ATTRIBUTES;  // stays so unless the move crossed volumes
  // Across volumes, and in a copy drop, the file copied must be the one the walk saw. A
  // copy drop copies on one volume too: a rename would take the source away.
  const FileIdentity* expected = known ? &before : nullptr;
  // A move that may hold its source gets a place for it; one that did not hold it gives
  // the place back, however it ended.
  struct HoldPlace {
    Mover& m;
    bool given;
    ~HoldPlace() {
      m.control_.holdSource = nullptr;
      if (given && !m.held_.back().held) m.held_.pop_back();
    }
  } place{*this, holdSources_ && !request_.copy};
  if (place.given) {
    held_.emplace_back();
    control_.holdSource = &held_.back();
  }
  const MoveOutcome outcome =
      request_.copy ? CopyKeepingSource(source, target, &control_, &copied, expected)
                    : MoveFileWhole(source, target, &moveHint_, &control_, &copied, expected);
  const bool heldNow = place.given && held_.back().held;
  // The record keeps the files' order, on which a cut-off group is read back: a file that
  // ended on its own waits for those held before it.
  if (!heldNow && held_.size() > (place.given ? 1u : 0u)) {
    if (place.given) held_.pop_back();
    place.given = false;
    FinishHeld();
  }
  switch (outcome) {
    case MoveOutcome::TargetExists:
    case MoveOutcome::FolderInTheWay:
    case MoveOutcome::Replaced:
      NotMoved(source, target, outcome);
      return false;
    case MoveOutcome::Stopped: throw EAbort();
    case MoveOutcome::Moved: break;
  }
  if (heldNow) {
    // Counted and on record once its source is gone.
    heldFiles_.push_back({source, target, root, known, before, copied});
    return true;
  }
  CountMoved(root, known ? &before : nullptr, copied);
  return true;
}

void Mover::CountMoved(const std::wstring& root, const FileIdentity* before,
                       const FileIdentity& copied) {
  progress_.moved.fetch_add(1, std::memory_order_relaxed);
  if (!result_.record) return;
  if (moved_.root != root) moved_.root = root;
  RecordMoved(before, copied);
}

bool Mover::IdentifySource(const std::wstring& root, const Listed* listed, FileIdentity& before) {
  bool known = true;
  if (listed) {
    before.stamp = listed->stamp;
    before.id = listed->id;
    before.created = listed->created;
  } else {
    known = GetFileIdentity(source_, before);
  }
  LearnVolumes(root);
  return known;
}

void Mover::LearnVolumes(const std::wstring& root) {
  if (root != sourceVolumeRoot_) {
    sourceVolumeRoot_ = root;
    if (!GetVolumeSerial(root, sourceVolume_)) sourceVolume_ = 0;
  }
  // Every target lies below the destination, with no link on the way that undo would
  // accept: its volume is the destination's, as its identity already says (asking it costs
  // a round trip to the volume).
  if (!destinationVolumeKnown_) {
    destinationVolumeKnown_ = true;
    LearnDestination();
    if (destinationFound_)
      destinationVolume_ = destinationId_.volume;
    else if (!GetVolumeSerial(request_.destination, destinationVolume_))
      destinationVolume_ = 0;
  }
}

void Mover::RecordMoved(const FileIdentity* before, const FileIdentity& copied) {
  // A rename keeps the file's id on most volumes; a copy is a file of its own.
  const bool crossed = copied.attributes != INVALID_FILE_ATTRIBUTES;
  moved_.source = source_;
  moved_.target = target_;
  if (before)
    moved_.stamp = before->stamp;
  else
    moved_.stamp.reset();
  moved_.volume = destinationVolume_;
  moved_.created.reset();
  if (before) moved_.created = before->created;
  if (request_.copy && crossed) moved_.created = copied.created;  // the copy's own
  FileIdentity there;
  if (!destinationKeepsNumbers_) {
    // Its number, and the times as the volume keeps them (FAT rounds them), at the target:
    // one open of the file.
    const bool read = GetFileIdentity(target_, there);
    if (read && before) {
      moved_.stamp = there.stamp;
      moved_.created = there.created;
    }
    NoteNumber(read ? &there.id : nullptr);
  } else {
    // A copy whose id could not be read is never known by its source's.
    NoteNumber(crossed ? &copied.id : before && !request_.copy ? &before->id : nullptr);
  }
  moved_.sourceVolume = sourceVolume_;
  if (request_.copy) {
    copied_.moved = moved_;
    return result_.record->AddLine(journal::Write(line_, copied_));
  }
  result_.record->AddLine(journal::Write(line_, moved_));
}

void Mover::NoteNumber(const FileNumber* id) {
  if (id) {
    moved_.id = id->low;
    moved_.idHigh = id->high;
  } else {
    moved_.id.reset();
    moved_.idHigh.reset();
  }
  // Undo then knows the file by its path, size and times alone.
  moved_.noUniqueId = id && !id->Unique();
}

// A file or a folder at the target, or a source replaced while it was copied: the file
// stays, counted as not moved, with the notice.
void Mover::NotMoved(const std::wstring& source, const std::wstring& target, MoveOutcome why) {
  progress_.skipped.fetch_add(1, std::memory_order_relaxed);
  const bool folder = why == MoveOutcome::FolderInTheWay;
  const bool replaced = why == MoveOutcome::Replaced;
  const wchar_t* reason = replaced ? L"replaced" : folder ? L"folder" : L"exists";
  if (result_.notMoved.size() < DropResult::kNamedNotMoved)
    result_.notMoved.emplace_back(source, reason);
  Note(journal::ExistsLine{source, target, reason,
                           static_cast<ULONGLONG>(replaced ? 0
                                                  : folder ? ERROR_ALREADY_EXISTS
                                                           : ERROR_FILE_EXISTS)});
  // A file found at a copy's target is on disk as such at once: a killed drop's last group
  // is never taken for copies of its own.
  if (request_.copy && result_.record) result_.record->FlushJournal();
}

// A dropped item that is the destination or lies below it would only go one level deeper
// on every drop: it stays, counted as not moved, with the notice and why.
void Mover::NotMovedInside(const std::wstring& path) {
  progress_.skipped.fetch_add(1, std::memory_order_relaxed);
  progress_.collided.store(true, std::memory_order_relaxed);
  if (result_.notMoved.size() < DropResult::kNamedNotMoved)
    result_.notMoved.emplace_back(path, L"inside");
  Note(journal::ExistsLine{path, request_.destination, L"inside", 0});
}

// An entry the walk passes over: dot names, hidden and system folders, links, folders that
// cannot be listed. They stay where they are, are counted and go to the record.
void Mover::LeaveBehind(const std::wstring& path, const wchar_t* why, DWORD error) {
  progress_.leftBehind.fetch_add(1, std::memory_order_relaxed);
  if (result_.notMoved.size() < DropResult::kNamedNotMoved)
    result_.notMoved.emplace_back(path, why);
  Note(journal::LeftLine{path, why, error});
}

void Mover::RunDrop() {
  // The names of a drop that came as a list are read here, in one pass, before anything.
  ReadDropItems(request_, result_);
  const std::vector<DropRequest::Item>& items = DropItems(request_, result_);
  OpenRecord();
  control_.folders = &folders_;
  // The destination's file system, asked once: every target lies on its volume.
  const VolumeRules rules = GetVolumeRules(request_.destination);
  destinationKeepsNumbers_ = rules.movesKeepNumbers;
  NarrowNumbersScope width(rules.numbersFit64);
  // First the walk, with nothing moved: every dropped tree is listed, so that the total is
  // known before the first move. Links stay where they are, and so does what lies in the
  // destination, counted as not moved.
  enum class Way { Stay, File, Tree, Inside };
  std::vector<Way> ways(items.size(), Way::Stay);
  std::vector<bool> folders(items.size(), false);
  std::vector<TreePlan> plans(items.size());
  result_.restRemains = !items.empty();  // whatever fails in the walk, nothing has moved
  try {
    int64_t total = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      const DropRequest::Item& item = items[i];
      if (control_.Stopping()) throw EAbort();
      const DWORD attributes = EntryAttributes(item.path);
      folders[i] = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        LeaveBehind(item.path, L"link");
      } else if (LiesInDestination(folders[i] ? AddTrailingDelim(item.path)
                                              : ExtractFilePath(item.path))) {
        ways[i] = Way::Inside;
        ++total;
        progress_.counted.fetch_add(1, std::memory_order_relaxed);
      } else if (folders[i]) {
        ways[i] = Way::Tree;
        listingHint_ = ListingHint();  // each dropped tree may lie on a volume of its own
        PlanTree(AddTrailingDelim(item.path), plans[i]);
        total += static_cast<int64_t>(plans[i].files.size());
      } else {
        ways[i] = Way::File;
        ++total;
        progress_.counted.fetch_add(1, std::memory_order_relaxed);
      }
    }
    progress_.total.store(total + progress_.leftBehind.load());
    std::vector<bool> loose(items.size());
    for (size_t i = 0; i < loose.size(); ++i) loose[i] = ways[i] == Way::File;
    size_t looseAhead = 0;  // dropped files written ahead still to move
    for (size_t i = 0; i < items.size(); ++i) {
      const DropRequest::Item& item = items[i];
      if (control_.Stopping()) throw EAbort();
      ++result_.itemsStarted;
      // Whatever stops the drop from here leaves the rest of it unmoved, unless this is
      // its last item and a single file.
      result_.restRemains = folders[i] || result_.itemsStarted < items.size();
      if (ways[i] != Way::File) looseAhead = 0;
      if (ways[i] == Way::Inside)
        NotMovedInside(item.path);
      else
        MoveItem(i, looseAhead, loose, ways[i] == Way::Tree, plans[i]);
      if (folders[i]) {
        const std::wstring path = AddTrailingDelim(item.path);
        result_.lastTargetDir =
            request_.destination + path.substr(std::min(item.root.size(), path.size()));
      }
    }
  } catch (const EAbort&) {
    result_.stopped = true;
    Note(journal::StoppedLine{});
  } catch (const EInOutError& e) {
    result_.failure = std::current_exception();
    Note(journal::FailedLine{L"refused", e.ErrorCode, BoxText(e, result_.restRemains)});
  } catch (const Exception&) {
    result_.failure = std::current_exception();
  } catch (...) {
    // The library's own checks failed: the program's fault, ending the drop as a refusal
    // does, on record in the words its box shows.
    result_.failure = std::current_exception();
    Note(journal::FailedLine{L"internal", 0, InternalBoxText(result_.restRemains)});
  }
  CloseDrop();
}

// Of what the walk counted, the entries never tried: not moved, not found in the way, not
// passed over; a file whose move was refused was tried. Unknown when the walk did not end.
void Mover::CloseDrop() {
  // The folders the drop held are let go before anything reads them.
  control_.folders = nullptr;
  folders_.Release();
  journal::Number total, untried;
  result_.total = progress_.total.load();
  if (result_.total >= 0) {
    const int64_t tried = int64_t{progress_.moved.load()} + progress_.skipped.load() +
                          progress_.leftBehind.load() + (result_.failure ? 1 : 0);
    result_.untried = std::max<int64_t>(0, result_.total - tried);
    total = static_cast<ULONGLONG>(result_.total);
    untried = static_cast<ULONGLONG>(result_.untried);
  }
  CloseRecord(journal::EndLine{id_, Count(progress_.moved), Count(progress_.skipped),
                               Count(progress_.leftBehind), Elapsed(), total, untried});
}

}  // namespace pl
