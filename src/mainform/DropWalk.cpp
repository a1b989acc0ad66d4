// The walk of a dropped tree, every file listed before any moves, and its files then moved in
// the walk's order: a group of them written ahead at a time, and across volumes the sources
// of a folder's files deleted a run at a time.
#include <algorithm>
#include <vector>

#include "mainform/DropMover.h"
#include "mainform/DropPlan.h"
#include "platform/fs/listing.h"
#include "platform/fs/pathtext.h"
#include "rules/pathrules.h"

namespace pl {

void Mover::PlanTree(const std::wstring& folder, TreePlan& plan) {
  if (MoverHook) MoverHook(folder, MoverStep::List);
  if (control_.Stopping()) throw EAbort();
  std::vector<std::wstring> subFolders;
  const size_t first = plan.files.size();
  {
    DirListing listing(folder, &listingHint_);
    // A folder that cannot be listed is passed over; the walk goes on beside it.
    if (listing.Error()) return LeaveBehind(folder, L"unlistable", listing.Error());
    DirEntry entry;
    while (listing.Next(entry)) {
      if (entry.name == L"." || entry.name == L"..") continue;
      if (!entry.IsFolder()) {
        // A file link would move what it points to, from outside the tree.
        if (entry.IsDotName() || entry.IsLink()) {
          LeaveBehind(folder + entry.name, entry.IsDotName() ? L"dot" : L"link");
          continue;
        }
        plan.files.push_back({static_cast<uint32_t>(plan.names.size()),
                              static_cast<uint32_t>(entry.name.size()), entry.stamp, entry.id,
                              entry.created});
        plan.names += entry.name;
        continue;
      }
      // Hidden, system and dot folders stay; links lead out of the tree, and the
      // destination would be walked again with the files already moved into it.
      if (entry.IsHiddenOrSystem() || entry.IsDotName() || entry.IsLink()) {
        LeaveBehind(folder + entry.name, entry.IsDotName() ? L"dot"
                                         : entry.IsLink()  ? L"link"
                                                           : L"hidden");
        continue;
      }
      if (MayBeDestination(entry.name) && IsDestination(AddTrailingDelim(folder + entry.name)))
        continue;
      subFolders.push_back(std::move(entry.name));
    }
  }
  const size_t count = plan.files.size() - first;
  progress_.counted.fetch_add(static_cast<int64_t>(count), std::memory_order_relaxed);
  for (const std::wstring& sub : subFolders) PlanTree(AddTrailingDelim(folder + sub), plan);
  plan.folders.push_back({folder, first, count});
}

void Mover::MovePlan(const std::wstring& root, const TreePlan& plan) {
  size_t ahead = 0;  // files of the group written ahead still to move
  held_.reserve(kHeldMost);
  try {
    for (size_t f = 0; f < plan.folders.size(); ++f) {
      const TreePlan::Folder& folder = plan.folders[f];
      const size_t below = std::min(root.size(), folder.path.size());
      for (size_t i = folder.first; i < folder.first + folder.count; ++i) {
        if (ahead == 0) {
          // A group written ahead says how many lines come before it: all of them are in.
          FinishHeld();
          ahead = PlanGroup(root, plan, f, i);
        }
        --ahead;
        NextPlanned(nullptr);
        const TreePlan::File& file = plan.files[i];
        const Listed listed{file.stamp, file.id, file.created};
        relative_.assign(folder.path, below, std::wstring::npos)
            .append(plan.names, file.nameAt, file.nameLength);
        holdSources_ = moveHint_.treeCrosses;
        if (!MoveFileOfDrop(root, relative_, &listed))
          progress_.collided.store(true, std::memory_order_relaxed);
        if (held_.size() >= kHeldMost) FinishHeld();
      }
      FinishHeld();  // before another folder's files
    }
  } catch (...) {
    // What was copied before the stop or the failure moves whole.
    holdSources_ = false;
    FinishHeld(true);
    throw;
  }
  holdSources_ = false;
  plannedInHand_ = kNotPlanned;
}

void Mover::FinishHeld(bool quietly) {
  if (held_.empty()) return;
  FinishHeldMoves(held_, &control_);
  DWORD refused = 0;
  std::wstring refusedSource;
  for (size_t k = 0; k < held_.size() && k < heldFiles_.size(); ++k) {
    const HeldMove& move = held_[k];
    HeldFile& file = heldFiles_[k];
    source_ = file.source;
    target_ = file.target;
    if (move.error) {
      if (!refused) {
        refused = move.error;
        refusedSource = file.source;
      }
      continue;
    }
    if (move.outcome != MoveOutcome::Moved) {
      NotMoved(file.source, file.target, move.outcome);
      progress_.collided.store(true, std::memory_order_relaxed);
      continue;
    }
    CountMoved(file.root, file.known ? &file.before : nullptr, file.copied);
  }
  held_.clear();
  heldFiles_.clear();
  if (refused && !quietly) throw EInOutError(static_cast<int>(refused), refusedSource);
}

void Mover::WalkTree(const std::wstring& root, const std::wstring& folder) {
  TreePlan plan;
  PlanTree(folder, plan);
  progress_.total.store(static_cast<int64_t>(plan.files.size()) + progress_.leftBehind.load());
  MovePlan(root, plan);
}

// One dropped item: a tree as planned, a file with the dropped files around it.
void Mover::MoveItem(size_t i, size_t& looseAhead, const std::vector<bool>& loose, bool tree,
                     TreePlan& plan) {
  const DropRequest::Item& item = DropItems(request_, result_)[i];
  if (tree) {
    // The tree's files cross volumes together: its walk passed links by.
    moveHint_.fromTree = AddTrailingDelim(item.path);
    moveHint_.toTree = request_.destination;
    moveHint_.treeCrosses = false;
    MovePlan(item.root, plan);
    moveHint_.fromTree.clear();
    moveHint_.treeCrosses = false;
    plan = TreePlan();  // its memory goes back as the drop goes on
  } else if (loose[i]) {
    if (looseAhead == 0) looseAhead = PlanLooseFiles(i, loose);
    --looseAhead;
    Listed listed;
    const bool known = NextPlanned(&listed);
    const std::wstring relative = item.path.substr(std::min(item.root.size(), item.path.size()));
    if (!MoveFileOfDrop(item.root, relative, known ? &listed : nullptr))
      progress_.collided.store(true, std::memory_order_relaxed);
    plannedInHand_ = kNotPlanned;
  }
}

}  // namespace pl
