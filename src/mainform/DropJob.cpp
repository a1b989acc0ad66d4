// What a job carries, and what the window says of one.
#include "mainform/DropJob.h"

#include "platform/errors.h"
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

std::wstring CountsText(DropRequest::Kind kind, int32_t done, int32_t notDone) {
  const bool undo = kind == DropRequest::Undo;
  return (undo ? L"undo:" : L"move:") + DecimalText<wchar_t>(done) +
         (undo ? L" / no undo:" : L" / no move:") + DecimalText<wchar_t>(notDone);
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
