// What a job carries, and what the window says of one.
#include "mainform/DropJob.h"

#include "mainform/HistoryRead.h"

#include <algorithm>

#include "common/MyCommon.h"
#include "platform/errors.h"
#include "platform/fs/pathtext.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "rules/intread.h"

namespace pl {

std::wstring DropProgress::InHand() const {
  AcquireSRWLockShared(&inHandLock_);
  std::wstring path = inHand_;
  ReleaseSRWLockShared(&inHandLock_);
  return path;
}

void DropProgress::SetInHand(const std::wstring& path) {
  AcquireSRWLockExclusive(&inHandLock_);
  inHand_ = path;
  ReleaseSRWLockExclusive(&inHandLock_);
  fileStart.store(GetTickCount(), std::memory_order_relaxed);
}

std::wstring DropProgress::Undoing() const {
  AcquireSRWLockShared(&inHandLock_);
  std::wstring id = undoing_;
  ReleaseSRWLockShared(&inHandLock_);
  return id;
}

void DropProgress::SetUndoing(const std::wstring& id) {
  AcquireSRWLockExclusive(&inHandLock_);
  undoing_ = id;
  ReleaseSRWLockExclusive(&inHandLock_);
}

RootFinder::RootFinder(const std::wstring& source) : source_(source), lowerSource_(LowerCase(source)) {}

std::wstring RootFinder::Of(const std::wstring& path, bool& outside) const {
  // Spelt as the source folder is spelt, as most of a large drop is: below it, and no
  // string made or case mapped to know it.
  const size_t folder = source_.size() - 1;
  if (source_.size() >= 2 && source_[folder] == L'\\' && source_[folder - 1] != L'\\' &&
      path.compare(0, folder, source_, 0, folder) == 0 &&
      (path.size() == folder || path[folder] == L'\\')) {
    outside = false;
    return source_;
  }
  // Otherwise as AddTrailingDelim and LowerCase would spell its start, in one buffer kept
  // for the drop.
  prefix_.assign(path, 0, source_.size());
  while (!prefix_.empty() && prefix_.back() == L'\\') prefix_.pop_back();
  prefix_ += L'\\';
  prefix_ = LowerCase(std::move(prefix_));
  outside = lowerSource_ != prefix_;
  return outside ? AddTrailingDelim(ExtractFileDrive(path)) : source_;
}

std::wstring RootOf(const std::wstring& path, const std::wstring& source, bool& outside) {
  return RootFinder(source).Of(path, outside);
}

// As SameFileName of both with AddTrailingDelim, compared in place: it runs for every kept
// journal and folder pair at each job's end.
bool SameFolder(const std::wstring& a, const std::wstring& b) {
  size_t na = a.size(), nb = b.size();
  while (na > 0 && a[na - 1] == L'\\') --na;
  while (nb > 0 && b[nb - 1] == L'\\') --nb;
  return CompareStringOrdinal(a.c_str(), static_cast<int>(na), b.c_str(), static_cast<int>(nb),
                              TRUE) == CSTR_EQUAL;
}

bool SamePair(const FolderPair& a, const FolderPair& b) {
  return SameFolder(a.source, b.source) && SameFolder(a.destination, b.destination);
}

std::wstring BelowRoot(const std::wstring& path, const std::wstring& root) {
  return path.substr(std::min(root.size(), path.size()));
}

void ReadDropItems(const DropRequest& request, DropResult& result) {
  if (request.list.Empty() && request.restOf.empty()) return;
  std::vector<std::wstring> paths =
      request.restOf.empty()
          ? request.list.Names()
          : history::ItemsStillThere(request.journalDir, request.restOf, request.source,
                                     request.destination);
  const RootFinder roots(request.source);
  result.items.reserve(paths.size());
  for (std::wstring& path : paths) {
    DropRequest::Item item;
    item.root = roots.Of(path, item.outside);
    item.path = std::move(path);
    result.items.push_back(std::move(item));
  }
}

const std::vector<DropRequest::Item>& DropItems(const DropRequest& request, const DropResult& result) {
  return request.list.Empty() && request.restOf.empty() ? request.items : result.items;
}

const std::vector<DropRequest::Item>& FinishedJob::Items() const {
  return DropItems(job_->request, job_->result_);
}

std::wstring CountsText(DropRequest::Kind kind, int32_t done, int32_t notDone, bool copy) {
  const bool undo = kind == DropRequest::Undo;
  const wchar_t* word = undo ? L"undo" : copy ? L"copy" : L"move";
  return word + (L":" + DecimalText<wchar_t>(done)) + L" / no " + word + L":" +
         DecimalText<wchar_t>(notDone);
}

std::wstring ExplainedDetail(const EInOutError& e, bool restRemains) {
  std::wstring detail = e.Detail();
  const std::wstring why = SystemExplanation(static_cast<unsigned long>(e.ErrorCode));
  if (!why.empty()) detail += L"\n" + why;
  if (restRemains) detail += L"\n" + std::wstring(uitext::T(uitext::kRestNotMoved));
  return detail;
}

std::wstring BoxText(const EInOutError& e, bool restRemains) {
  return WithFinalPeriod(e.Message()) + L"\n" + ExplainedDetail(e, restRemains);
}

std::wstring InternalDetail(bool restRemains) {
  std::wstring detail = uitext::T(uitext::kWhileMoving);
  if (restRemains) detail += L"\n" + std::wstring(uitext::T(uitext::kRestNotMoved));
  return detail;
}

std::wstring InternalBoxText(bool restRemains) {
  return WithFinalPeriod(std::wstring(uitext::T(uitext::kInternalError))) + L"\n" +
         InternalDetail(restRemains);
}

}  // namespace pl
