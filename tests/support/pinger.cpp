#include "pinger.h"

#include "platform/application.h"

namespace plt {

double NowMs() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

Pinger::Pinger(HWND window, DWORD pauseMs, DWORD timeoutMs)
    : window_(window), pauseMs_(pauseMs), timeoutMs_(timeoutMs) {
  thread_ = CreateThread(nullptr, 0, &Pinger::Run, this, 0, nullptr);
}

void Pinger::Stop() {
  if (!thread_) return;
  done_ = true;
  while (MsgWaitForMultipleObjects(1, &thread_, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
    pl::Application.ProcessMessages();
  CloseHandle(thread_);
  thread_ = nullptr;
}

DWORD WINAPI Pinger::Run(void* p) {
  auto* self = static_cast<Pinger*>(p);
  while (!self->done_) {
    const double start = NowMs();
    DWORD_PTR result;
    if (SendMessageTimeoutW(self->window_, WM_NULL, 0, 0, SMTO_NORMAL, self->timeoutMs_, &result))
      ++self->answered_;
    else
      ++self->unanswered_;
    const double took = NowMs() - start;
    if (took > self->slowestMs_) self->slowestMs_ = took;
    if (self->pauseMs_) Sleep(self->pauseMs_);
  }
  return 0;
}

}  // namespace plt
