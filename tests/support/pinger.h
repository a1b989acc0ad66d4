// Asks a window for an answer from another thread, as another program would, until stopped;
// counts the answers and keeps the slowest. Shared by the tests and the benchmark.
#pragma once
#include <windows.h>

#include <atomic>

namespace plt {

// Milliseconds on the performance counter.
double NowMs();

class Pinger {
 public:
  // A ping every `pauseMs` (0: one after the other); one unanswered for `timeoutMs` counts
  // as unanswered.
  Pinger(HWND window, DWORD pauseMs, DWORD timeoutMs);
  ~Pinger() { Stop(); }
  Pinger(const Pinger&) = delete;
  Pinger& operator=(const Pinger&) = delete;
  // The calling thread (the window's) handles its messages until the last ping is back.
  void Stop();
  int answered() const { return answered_; }
  int unanswered() const { return unanswered_; }
  double slowestMs() const { return slowestMs_; }

 private:
  static DWORD WINAPI Run(void* self);
  HWND window_;
  DWORD pauseMs_, timeoutMs_;
  HANDLE thread_ = nullptr;
  std::atomic<bool> done_{false};
  std::atomic<int> answered_{0}, unanswered_{0};
  std::atomic<double> slowestMs_{0};
};

}  // namespace plt
