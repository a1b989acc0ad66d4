// Moving files: the tree mover and the handling of dropped items.
#include <algorithm>
#include <vector>

#include "common/MyCommon.h"
#include "mainform/PLmain.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/ui_seam.h"
#include "platform/uitext.h"
#include "platform/record.h"
#include "rules/intread.h"

namespace pl {

int32_t MovedCount = 0;
int32_t SkippedCount = 0;
std::wstring LastTargetDir;
std::wstring DropRoot;
std::wstring DropName;
std::function<void(const std::wstring&, MoverStep)> MoverHook;

namespace {

// Releases the drop handle on every way out.
struct DropHandleGuard {
  HDROP drop;
  ~DropHandleGuard() { shell::FinishDrop(drop); }
};

}  // namespace

// Folders are compared by identity, not by text: a short name, a link or another spelling
// of the destination is still the destination.
void TForm1::LearnDestination() {
  if (drop_.destinationKnown) return;
  drop_.destinationFound = GetFileId(drop_.job->destination, drop_.destination);
  drop_.destinationNamed = GetFinalName(drop_.job->destination, drop_.destinationName);
  drop_.destinationKnown = true;
}

bool TForm1::IsDestination(const std::wstring& folder) {
  LearnDestination();
  FileId id;
  return drop_.destinationFound && GetFileId(folder, id) && id == drop_.destination;
}

// A walked sub-folder is never a link, so it can only be the destination under the name
// the destination has once its links are resolved; other names need no identity check.
bool TForm1::MayBeDestination(const std::wstring& name) {
  LearnDestination();
  if (!drop_.destinationFound) return false;
  return !drop_.destinationNamed || SameFileName(name, drop_.destinationName);
}

bool TForm1::LiesInDestination(const std::wstring& folder) {
  for (std::wstring f = ExcludeTrailingDelim(FullPath(folder));;) {
    if (IsDestination(f)) return true;
    std::wstring parent = ExcludeTrailingDelim(ExtractFilePath(f));
    if (parent.empty() || parent.size() >= f.size()) return false;
    f = parent;
  }
}

// Only a move within the destination folder itself can land on its own source, and such a
// rename would succeed: there the target is looked for first.
bool TForm1::RootIsDestination(const std::wstring& root) {
  if (!drop_.rootChecked || drop_.root != root) {
    drop_.root = root;
    drop_.rootIsDestination = IsDestination(root);
    drop_.rootChecked = true;
  }
  return drop_.rootIsDestination;
}

// A call from the window's own thread, outside any drop: it runs at once, and its counts,
// the folder last moved into and (for a tree) the notice go straight to the window.
class TForm1::MoveHere {
 public:
  MoveHere(TForm1& form, bool notice) : form_(form), notice_(notice) {
    job_.destination = form.Label1.Caption();
    form_.drop_ = DropState();
    form_.drop_.job = &job_;
  }
  ~MoveHere() {
    MovedCount += job_.moved.load();
    SkippedCount += job_.skipped.load();
    if (!job_.lastTargetDir.empty()) LastTargetDir = job_.lastTargetDir;
    if (notice_ && job_.collided) form_.FormColorNotice();
    form_.drop_ = DropState();
  }
  MoveHere(const MoveHere&) = delete;
  MoveHere& operator=(const MoveHere&) = delete;

 private:
  TForm1& form_;
  bool notice_;
  DropJob job_;
};

bool TForm1::MoveOneFile(const std::wstring& root, const std::wstring& relative) {
  MoveHere here(*this, false);
  return MoveFileOfDrop(root, relative, nullptr);
}

void TForm1::MoveTree(const std::wstring& root, const std::wstring& folder) {
  MoveHere here(*this, true);
  WalkTree(root, folder);
}

void TForm1::Note(const std::vector<std::wstring>& fields) {
  if (drop_.job->record) drop_.job->record->Add(fields);
}

// Runs on the worker: the counts go to the drop, which the window shows, and each file to
// the record. The stamp is what the file's listing said of it (null: asked here).
bool TForm1::MoveFileOfDrop(const std::wstring& root, const std::wstring& relative,
                            const FileStamp* stamp) {
  DropJob& job = *drop_.job;
  const std::wstring source = root + relative;
  job.SetInHand(source);
  if (MoverHook) MoverHook(source, MoverStep::Move);
  if (drop_.control.Stopping()) throw EAbort();
  const std::wstring target = job.destination + relative;
  job.lastTargetDir = ExtractFilePath(target);
  // Files of one folder share their target folder: it is made (or found) once for them.
  if (job.lastTargetDir != drop_.ensuredDir) {
    std::vector<std::wstring> made;
    const DWORD error = EnsureFolder(job.lastTargetDir, &made);
    for (const std::wstring& folder : made) Note({L"folder", folder});
    if (error)
      throw EInOutError(static_cast<int>(error), uitext::T(uitext::kFolderPrefix) + job.lastTargetDir);
    drop_.ensuredDir = job.lastTargetDir;
  }
  if (RootIsDestination(root) && FileExists(target)) {
    job.skipped.fetch_add(1, std::memory_order_relaxed);
    Note({L"exists", source, target});
    return false;
  }
  FileStamp asked;
  if (!stamp && job.record && GetFileStamp(source, asked)) stamp = &asked;
  switch (MoveFileWhole(source, target, &drop_.moveHint, &drop_.control)) {
    case MoveOutcome::TargetExists:
      job.skipped.fetch_add(1, std::memory_order_relaxed);
      Note({L"exists", source, target});
      return false;
    case MoveOutcome::Stopped: throw EAbort();
    case MoveOutcome::Moved: break;
  }
  job.moved.fetch_add(1, std::memory_order_relaxed);
  if (job.record)
    Note({L"moved", source, target, stamp ? DecimalText<wchar_t>(stamp->size) : L"",
          stamp ? DecimalText<wchar_t>(stamp->written) : L""});
  return true;
}

// An entry the walk passes over: dot names, hidden and system folders, links, folders that
// cannot be listed. They stay where they are, are counted and go to the record.
void TForm1::LeaveBehind(const std::wstring& path) {
  drop_.job->leftBehind.fetch_add(1, std::memory_order_relaxed);
  Note({L"left", path});
}

namespace {

// File names kept by the folders on the way down while their sub-folders are walked, in
// characters (a name costs its length plus its string's own size). Past it, a folder
// lists its files again after its sub-folders, so memory stays bounded by the largest
// folder whatever the depth.
constexpr size_t kKeptNamesBudget = 64 * 1024;
struct KeptFile {
  std::wstring name;
  FileStamp stamp;
};
constexpr size_t kNameOverhead = sizeof(KeptFile) / sizeof(wchar_t);

// One folder's share of the kept names, given back however the folder is left.
class KeptNames {
 public:
  explicit KeptNames(size_t& total) : total_(total) {}
  ~KeptNames() { Release(); }
  KeptNames(const KeptNames&) = delete;
  KeptNames& operator=(const KeptNames&) = delete;
  bool Take(size_t cost) {
    if (total_ + cost > kKeptNamesBudget) return false;
    total_ += cost;
    own_ += cost;
    return true;
  }
  void Release() {
    total_ -= own_;
    own_ = 0;
  }

 private:
  size_t& total_;
  size_t own_ = 0;
};

}  // namespace

void TForm1::WalkTree(const std::wstring& root, const std::wstring& folder) {
  // First pass: the sub-folders. The names of the files are kept on the way, so that the
  // folder is listed once. A folder whose names do not fit what is left of the budget
  // lets them go before it walks a sub-folder and lists its files again afterwards.
  std::vector<KeptFile> files;
  KeptNames kept(drop_.keptNames);
  bool overBudget = false, complete = true;
  {
    DirListing listing(folder);
    // A folder that cannot be listed is passed over; the walk goes on beside it.
    if (listing.Error()) return LeaveBehind(folder);
    DirEntry entry;
    while (listing.Next(entry)) {
      if (entry.name == L"." || entry.name == L"..") continue;
      if (!entry.IsFolder()) {
        // A file link would move what it points to, from outside the tree. Each file is
        // judged here once, also when the files are listed again below.
        if (entry.IsDotName() || entry.IsLink()) {
          LeaveBehind(folder + entry.name);
          continue;
        }
        if (!complete) continue;
        if (!overBudget && !kept.Take(entry.name.size() + kNameOverhead)) overBudget = true;
        files.push_back({std::move(entry.name), entry.stamp});
        continue;
      }
      // Hidden, system and dot folders stay; links lead out of the tree, and the
      // destination would be walked again with the files already moved into it.
      if (entry.IsHiddenOrSystem() || entry.IsDotName() || entry.IsLink()) {
        LeaveBehind(folder + entry.name);
        continue;
      }
      const std::wstring sub = AddTrailingDelim(folder + entry.name);
      if (MayBeDestination(entry.name) && IsDestination(sub)) continue;
      if (overBudget && complete) {
        complete = false;
        kept.Release();
        std::vector<KeptFile>().swap(files);
      }
      WalkTree(root, sub);
    }
  }
  // Second pass: this folder's own files, hidden and system ones included.
  if (!complete) {
    DirListing listing(folder);
    if (listing.Error()) return LeaveBehind(folder);
    DirEntry entry;
    while (listing.Next(entry))
      if (!entry.IsFolder() && !entry.IsDotName() && !entry.IsLink())
        files.push_back({entry.name, entry.stamp});
  }
  for (const KeptFile& file : files) {
    const std::wstring relative = (folder + file.name).substr(root.size());
    if (!MoveFileOfDrop(root, relative, &file.stamp))
      drop_.job->collided.store(true, std::memory_order_relaxed);
  }
}

void TForm1::FormColorNotice() { SetColor(Label1.Color() ^ kColorComplementMask); }

void TForm1::ShowStatus(const std::wstring& text) {
  StatusBar1.SetPanelText(text);
  Label1.SetHint(StatusBar1.PanelText());
  FitStatusText();
}

// The drop becomes a job: its paths read whole, its folders as shown at this moment. The
// handle goes back to the shell at once, so the next drag is taken while this one runs.
void TForm1::WMDropFiles(HDROP drop) {
  DropHandleGuard guard{drop};
  // While a dialog or box of ours is open the window takes no drops: it may be choosing
  // another destination this very moment.
  if (ModalOpen()) return;
  auto job = std::make_unique<DropJob>();
  job->source = Caption();
  job->destination = Label1.Caption();
  job->id = NewJobId();
  job->record = std::make_unique<RecordFile>(RecordPath());
  const UINT count = shell::DroppedCount(drop);
  for (UINT i = 0; i < count; ++i) {
    DropJob::Item item;
    item.path = shell::DroppedPath(drop, i);
    const std::wstring prefix = AddTrailingDelim(item.path.substr(0, job->source.size()));
    if (LowerCase(job->source) == LowerCase(prefix)) {
      item.root = job->source;
    } else {
      item.root = AddTrailingDelim(ExtractFileDrive(item.path));
      item.outside = true;
    }
    job->items.push_back(std::move(item));
  }
  waiting_.push_back(std::move(job));
  StartNextDrop();
}

// The worker's part of a drop: every item in order, until the end, a stop or a failure.
// What a drop and an undo share on the worker: the stop flag, the copy's progress, the
// record opened. False when nothing can be recorded.
bool TForm1::BeginJob(DropJob& job) {
  drop_ = DropState();
  drop_.job = &job;
  drop_.control.stop = &stop_;
  drop_.control.percent = &job.copyPercent;
  // The temporary copy's name goes to the record before the copy starts, so that a copy cut
  // off with the program can be found and removed at the next start.
  drop_.control.beforeCopy = [this](const std::wstring& from, const std::wstring& partial) {
    if (drop_.job->record) {
      Note({L"partial", partial});
      drop_.job->record->Flush();
    }
    if (MoverHook) MoverHook(from, MoverStep::Copy);
  };
  drop_.control.copying = [](const std::wstring& from) {
    if (MoverHook) MoverHook(from, MoverStep::CopyMidway);
  };
  return job.record && job.record->Open();
}

void TForm1::RunDrop(DropJob& job) {
  if (BeginJob(job)) Note({L"drop", RecordTime(), job.source, job.destination, job.id});
  try {
    for (const DropJob::Item& item : job.items) {
      if (drop_.control.Stopping()) throw EAbort();
      ++job.itemsStarted;
      // Whatever stops the drop from here leaves the rest of it unmoved, unless this is
      // its last item and a single file.
      job.restRemains = job.itemsStarted < job.items.size();
      const DWORD attributes = EntryAttributes(item.path);
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        job.restRemains = true;
        const std::wstring folder = AddTrailingDelim(item.path);
        // A link stays as it is; the destination, or a folder in it, would only push its
        // files one level deeper on every drop.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
          LeaveBehind(item.path);
        else if (!LiesInDestination(folder))
          WalkTree(item.root, folder);
        job.lastTargetDir =
            job.destination + folder.substr(std::min(item.root.size(), folder.size()));
      } else if (attributes != INVALID_FILE_ATTRIBUTES &&
                 (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        LeaveBehind(item.path);  // a file link stays, as a folder link does
      } else if (!LiesInDestination(ExtractFilePath(item.path))) {
        // A file in the destination would only go one level deeper on every drop.
        const std::wstring relative = item.path.substr(std::min(item.root.size(), item.path.size()));
        if (!MoveFileOfDrop(item.root, relative, nullptr))
          job.collided.store(true, std::memory_order_relaxed);
      }
      job.movedAtItem = job.moved.load(std::memory_order_relaxed);
      job.skippedAtItem = job.skipped.load(std::memory_order_relaxed);
      ++job.itemsDone;
    }
  } catch (const EAbort&) {
    job.stopped = true;
    Note({L"stopped"});
  } catch (const EInOutError& e) {
    job.failure = std::current_exception();
    Note({L"failed", BoxText(e, job.restRemains)});
  } catch (...) {
    job.failure = std::current_exception();
  }
  if (job.record) {
    Note({L"end", job.id, CountsText(job.kind, job.moved, job.skipped),
          L"left:" + DecimalText<wchar_t>(job.leftBehind.load())});
    job.record->Close();
  }
}

}  // namespace pl
