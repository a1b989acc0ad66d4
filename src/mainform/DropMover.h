// The work of one job, on the thread that calls it: the walk and the moves of a drop
// (DropMover.cpp), the undoing of one (DropUndo.cpp), the start-up clean-up (DropTidy.cpp).
#pragma once
#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mainform/DropJob.h"
#include "mainform/JournalFormat.h"
#include "platform/fs/copy.h"
#include "platform/fs/identity.h"
#include "platform/fs/listing.h"
#include "platform/fs/move.h"
#include "platform/record.h"

namespace pl {

class JournalCache;
struct Journal;
struct Scan;

// The test bed's hold on the worker, called on the worker thread: before each file is
// moved, before a copy across volumes starts, during it after each part, and before the
// walk lists a folder (with the folder).
enum class MoverStep { Move, Copy, CopyMidway, List };
extern std::function<void(const std::wstring& source, MoverStep step)> MoverHook;

// Where a drop writes its next group of files ahead of their moves: beside the folder of
// journals, so that the folder holds only journals.
std::wstring AheadFileOf(const std::wstring& journalPath);

class Mover {
 public:
  // What the job asks, what it tells as it goes, and what it leaves. `stop` (when given) is
  // set from another thread to stop; `journals` is what the worker knows of the journals'
  // folder (null: every journal is read).
  Mover(const DropRequest& request, DropProgress& progress, DropResult& result,
        volatile LONG* stop, JournalCache* journals = nullptr);
  Mover(const Mover&) = delete;
  Mover& operator=(const Mover&) = delete;

  // One file, or one tree, below a root: the target is the destination plus the same
  // relative path. False when a file was at the target.
  bool MoveOneFile(const std::wstring& root, const std::wstring& relative);
  void MoveTree(const std::wstring& root, const std::wstring& folder);
  void RunDrop();
  void RunUndo();
  void RunTidy();

 private:
  struct Listed;
  struct TreePlan;
  struct UndoState;

  // The record: a line of the job, built in the buffer kept for them.
  template <typename Line>
  void Note(const Line& line) {
    if (result_.record) result_.record->AddLine(journal::Write(line_, line));
  }
  bool OpenRecord();
  // The closing line, with the job's duration so far; then what Ctrl+Z would take back.
  template <typename Line>
  void CloseRecord(const Line& last) {
    if (!result_.record) return;
    Note(last);
    RecordClosed();
  }
  void RecordClosed();
  void CloseDrop();  // the drop's closing line, with what it left untried
  DWORD Elapsed() const { return GetTickCount() - began_; }
  static ULONGLONG Count(const std::atomic<int32_t>& n) { return static_cast<ULONGLONG>(n.load()); }

  // The walk and the moves.
  void LearnDestination();
  bool IsDestination(const std::wstring& folder);
  bool MayBeDestination(const std::wstring& name);
  bool LiesInDestination(const std::wstring& folder);
  bool RootIsDestination(const std::wstring& root);
  // Why an entry stays: a stable word and the system's error number (0: none).
  void LeaveBehind(const std::wstring& path, const wchar_t* why, DWORD error = 0);
  void NotMoved(const std::wstring& source, const std::wstring& target, MoveOutcome why);
  void NotMovedInside(const std::wstring& path);
  void EnsureTargetFolder(const std::wstring& target);
  bool MoveFileOfDrop(const std::wstring& root, const std::wstring& relative,
                      const Listed* listed);
  // What tells the file in hand apart later, asked before it moves; false when its own
  // identity could not be read.
  bool IdentifySource(const std::wstring& root, const Listed* listed, FileIdentity& before);
  // `before`: null when it was not known; `copied`: the copy's, when the move crossed volumes.
  void RecordMoved(const FileIdentity* before, const FileIdentity& copied);
  // A file moved from below `root` (source_ to target_): counted, and on record.
  void CountMoved(const std::wstring& root, const FileIdentity* before, const FileIdentity& copied);
  // The moved line's id fields from the file's number at the target.
  void NoteNumber(const FileNumber* id);
  void LearnVolumes(const std::wstring& root);
  void PlanTree(const std::wstring& folder, TreePlan& plan);
  void MovePlan(const std::wstring& root, const TreePlan& plan);
  // The sources held so far deleted (FinishHeldMoves), each then counted and on record as
  // its move ended; a source that would not go is raised once all are done, unless
  // `quietly` (another error is on its way already).
  void FinishHeld(bool quietly = false);
  // Write-ahead: the next group of files, on disk before the first of them moves; how many
  // were planned (all that are left, without a record).
  size_t PlanGroup(const std::wstring& root, const TreePlan& plan, size_t folder, size_t file);
  size_t PlanLooseFiles(size_t item, const std::vector<bool>& loose);
  void PlanFile(const std::wstring& root, const std::wstring& relative, const Listed* listed);
  void WriteGroup();
  bool NextPlanned(Listed* listed);
  void MoveItem(size_t i, size_t& looseAhead, const std::vector<bool>& loose, bool tree,
                TreePlan& plan);
  void WalkTree(const std::wstring& root, const std::wstring& folder);

  // The window's folders, as the job was asked; what Ctrl+Z finds after the job.
  FolderPair Pair() const { return {request_.source, request_.destination}; }
  void NoteOffers(std::vector<Journal>& journals);
  // Undo.
  bool TakeUpDrop(Journal& drop);
  Journal* Choose(std::vector<Journal>& journals);
  void TellForgotten(std::vector<Journal>& journals, Journal* chosen, bool locked);
  void TellUnreadable(std::vector<Journal>& journals, Journal* chosen);
  void ToldHere(Journal& j);
  void UndoMoves(LineReader& reader, Scan& scan, UndoState& undo);
  bool UndoFile(const std::string& line, size_t index, UndoState& undo);
  bool AlreadyBack(const UndoState& undo);
  const wchar_t* Refusal(bool whole, UndoState& undo, DWORD& error);
  static DWORD VolumeOf(const std::wstring& folder, DWORD& serial);
  const wchar_t* WhatIsThere(UndoState& undo, DWORD& error);
  const wchar_t* MoveBack(UndoState& undo, DWORD& error);
  const wchar_t* RecycleCopy(UndoState& undo, DWORD& error);
  // A file of a volume without unique ids: path, size and both times tell it.
  const wchar_t* WithoutNumber(const FileIdentity& now, UndoState& undo);
  void RemoveMadeFolder(const std::string& line, UndoState& undo);
  // A journal whose job was cut off, closed when no process of its last header runs: true
  // when it was.
  bool CloseCutOff(const Journal& j);

  const DropRequest& request_;
  DropProgress& progress_;
  DropResult& result_;
  JournalCache* journals_;
  std::wstring id_;  // names the drop in the record
  MoveControl control_;
  bool destinationKnown_ = false, destinationFound_ = false;
  FileIdentity destinationId_;
  // The destination's own name in its parent: only a sub-folder so named can be it.
  bool destinationNamed_ = false;
  std::wstring destinationName_;
  std::set<std::wstring> outsideDestination_;  // folders known not to lie in it
  std::wstring root_;  // the root last asked about, and whether it is the destination
  bool rootChecked_ = false, rootIsDestination_ = false;
  std::wstring ensuredDir_;  // the target folder last made or found
  std::wstring sourceVolumeRoot_;  // the root whose volume serial was asked last
  DWORD sourceVolume_ = 0, destinationVolume_ = 0;
  bool destinationVolumeKnown_ = false;
  // On FAT and exFAT a file's number is its place: it is read at the target after the move.
  bool destinationKeepsNumbers_ = true;
  ListingHint listingHint_;  // the way the tree in hand is listed
  MoveHint moveHint_;
  MoveFolders folders_;  // held for a drop's copies across volumes
  // A walked tree's files that cross volumes have their sources held, and deleted together a
  // run of them at a time, within one folder: one look at where the folder is serves them all.
  static constexpr size_t kHeldMost = 16;
  bool holdSources_ = false;
  std::vector<HeldMove> held_;
  struct HeldFile {
    std::wstring source, target, root;
    bool known = false;
    FileIdentity before, copied;
  };
  std::vector<HeldFile> heldFiles_;
  // The group written ahead: per file, its temporary name across volumes and what its
  // listing said; the next to move.
  struct Planned {
    bool known = false;  // its identity was read
    FileStamp stamp;
    FileNumber id;
    ULONGLONG created = 0;
  };
  std::vector<Planned> planned_;
  // The temporary names of the group's copies: given at this time, numbered from `first`;
  // the file in hand's place in the group (none: not planned).
  static constexpr size_t kNotPlanned = static_cast<size_t>(-1);
  ULONGLONG groupTime_ = 0, groupFirst_ = 0;
  size_t plannedInHand_ = kNotPlanned;
  bool groupOnDisk_ = false;  // the group was written ahead
  // The copy in hand takes the name planned for it, on disk with its group.
  bool PlannedNameInHand() const { return groupOnDisk_ && plannedInHand_ != kNotPlanned; }
  std::wstring aheadPath_;  // the group's file beside the journal
  FileHandle ahead_;
  size_t plannedNext_ = 0;
  std::string plannedLines_;
  journal::PlannedLine plannedLine_;
  std::wstring plannedRelative_;
  std::wstring relative_, source_, target_;  // the file in hand, in buffers kept for the next
  journal::MovedLine moved_;                 // its line, likewise
  journal::CopiedLine copied_;               // or, in a copy drop, that line
  RecordLineBuilder line_;
  DWORD began_ = GetTickCount();  // for the closing line's duration
};

}  // namespace pl
