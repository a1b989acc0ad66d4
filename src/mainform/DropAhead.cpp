// The groups of files a drop writes ahead of their moves, in one write each, so that a kill
// loses none of them (beside the journal, in the file AheadFileOf names).
#include <algorithm>
#include <vector>

#include "common/MyCommon.h"
#include "mainform/DropMover.h"
#include "mainform/DropPlan.h"
#include "platform/fs/partial.h"
#include "platform/fs/pathtext.h"
#include "platform/numbers.h"
#include "platform/owner.h"
#include "platform/record.h"

namespace pl {

namespace {

// A group is written ahead in one write: a kill loses none of it, and a drop of many small
// files pays one write per group, not per file.
constexpr size_t kGroupFiles = 512;
constexpr size_t kGroupBytes = 256 * 1024;

}  // namespace

std::wstring AheadFileOf(const std::wstring& journalPath) {
  const std::wstring folder = ExtractFilePath(journalPath);
  std::wstring name = journalPath.substr(folder.size());
  if (name.size() > 4) name.resize(name.size() - 4);  // less ".log"
  return ExcludeTrailingDelim(folder) + L".ahead\\" + name + L".ahead";
}

// The line the file's move will get, with the listing's id.
void Mover::PlanFile(const std::wstring& root, const std::wstring& relative,
                     const Listed* listed) {
  LearnVolumes(root);
  journal::MovedLine& m = plannedLine_.moved;
  m.source.assign(root).append(relative);
  m.target.assign(request_.destination).append(relative);
  if (listed) {
    m.stamp = listed->stamp;
    m.id = listed->id.low;
    m.idHigh = listed->id.high;
  } else {
    m.stamp.reset();
    m.id.reset();
    m.idHigh.reset();
  }
  m.volume = destinationVolume_;
  m.sourceVolume = sourceVolume_;
  if (m.root != root) m.root = root;
  planned_.push_back({listed != nullptr, listed ? listed->stamp : FileStamp{},
                      listed ? listed->id : FileNumber{}, listed ? listed->created : 0});
  plannedLines_ += journal::Write(line_, plannedLine_);
}

// The lines of the files moved so far go to the journal first, so that the group's file,
// rewritten in place (its ahead line says how many lines are its own), never names a file
// whose line is only in memory.
void Mover::WriteGroup() {
  groupOnDisk_ = false;
  if (aheadPath_.empty()) return plannedLines_.clear();
  result_.record->FlushJournal();  // the journal's header too, before the file beside it
  if (!ahead_) {
    MakePrivateFolder(ExtractFilePath(aheadPath_));  // as the journals' own folder
    ahead_.reset(CreateFileW(LongPath(aheadPath_).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  // The copies' names: one number each, whether or not they cross volumes.
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  groupTime_ = FileTimeValue(now);
  groupFirst_ = ReservePartialNames(planned_.size());
  const journal::AheadLine head{Count(progress_.moved) + Count(progress_.skipped),
                                planned_.size(), groupTime_, groupFirst_};
  plannedLines_.insert(0, journal::Write(line_, head));
  OVERLAPPED at{};  // from the file's start
  DWORD n = 0;
  groupOnDisk_ = ahead_ && WriteFile(ahead_.get(), plannedLines_.data(),
                                     static_cast<DWORD>(plannedLines_.size()), &n, &at) &&
                 n == plannedLines_.size();
  plannedLines_.clear();
}

// What the group's next file was planned with; its copy takes the name planned for it.
bool Mover::NextPlanned(Listed* listed) {
  if (plannedNext_ >= planned_.size()) {
    plannedInHand_ = kNotPlanned;
    return false;
  }
  plannedInHand_ = plannedNext_;
  const Planned& p = planned_[plannedNext_++];
  if (listed) *listed = {p.stamp, p.id, p.created};
  return p.known;
}

// The files of the plan from the given one on, in the order they move, as far as a group
// goes.
size_t Mover::PlanGroup(const std::wstring& root, const TreePlan& plan, size_t f, size_t i) {
  planned_.clear();
  plannedNext_ = 0;
  if (!result_.record) return static_cast<size_t>(-1);
  size_t n = 0;
  while (f < plan.folders.size() && n < kGroupFiles && plannedLines_.size() < kGroupBytes) {
    const TreePlan::Folder& folder = plan.folders[f];
    if (i >= folder.first + folder.count) {
      if (++f < plan.folders.size()) i = plan.folders[f].first;
      continue;
    }
    const TreePlan::File& file = plan.files[i++];
    const Listed listed{file.stamp, file.id, file.created};
    plannedRelative_.assign(folder.path, std::min(root.size(), folder.path.size()),
                            std::wstring::npos)
        .append(plan.names, file.nameAt, file.nameLength);
    PlanFile(root, plannedRelative_, &listed);
    ++n;
  }
  WriteGroup();
  return n;
}

// Dropped files that follow each other, as one group: their identities are read here,
// before any of them moves, rather than as each moves.
size_t Mover::PlanLooseFiles(size_t item, const std::vector<bool>& loose) {
  planned_.clear();
  plannedNext_ = 0;
  if (!result_.record) return static_cast<size_t>(-1);
  size_t n = 0;
  FileIdentity identity;
  for (; item < loose.size() && loose[item] && n < kGroupFiles &&
         plannedLines_.size() < kGroupBytes;
       ++item, ++n) {
    const DropRequest::Item& it = DropItems(request_, result_)[item];
    const bool known = GetFileIdentity(it.path, identity);
    const Listed listed{identity.stamp, identity.id, identity.created};
    plannedRelative_ = it.path.substr(std::min(it.root.size(), it.path.size()));
    PlanFile(it.root, plannedRelative_, known ? &listed : nullptr);
  }
  WriteGroup();
  return n;
}

}  // namespace pl
