// Start-up time of a window program: from CreateProcess until its window is shown and its
// message loop waits for input, then it is closed with WM_CLOSE. PathLeap and a minimal
// window program built the same way alternate, each started --rounds times; a third
// program, when named, takes its turn too and is compared the same way.
//
//   bench_startup.exe [--rounds N] [--record MIB] PathLeap.exe minimal_window.exe
//                     [minimal_controls.exe]
// --record puts a record of that size beside PathLeap before each of its starts.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "mainform/JournalFolder.h"
#include "platform/record.h"
#include "platform/text.h"
#include "bench_clock.h"

namespace {

struct Found {
  DWORD pid;
  HWND wnd;
};

BOOL CALLBACK FindVisible(HWND wnd, LPARAM lp) {
  auto* found = reinterpret_cast<Found*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(wnd, &pid);
  if (pid != found->pid || !IsWindowVisible(wnd)) return TRUE;
  found->wnd = wnd;
  return FALSE;
}

// Seconds until the window is up, or a negative number when it never came.
double StartAndClose(const std::wstring& exe) {
  std::wstring line = L"\"" + exe + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const double t0 = Now();
  if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return -1;
  double seconds = -1;
  Found found{pi.dwProcessId, nullptr};
  if (WaitForInputIdle(pi.hProcess, 30000) == 0) {
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&found));
    if (found.wnd) seconds = Now() - t0;
  }
  if (found.wnd) PostMessageW(found.wnd, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return seconds;
}

// The program runs from a folder of its own, so that its settings file is its own.
std::wstring CopyToTemp(const std::wstring& exe, const wchar_t* folder) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring dir = std::wstring(temp) + folder + L"\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring copy = dir + exe.substr(exe.find_last_of(L"\\/") + 1);
  CopyFileW(exe.c_str(), copy.c_str(), FALSE);
  return copy;
}

// A record of that many MiB where the program keeps its journals: a drop's journal of this
// user cut off by a crash (no closing line, so the start-up clean-up reads it all), of
// another process long gone.
void WriteRecord(const std::wstring& program, int mib) {
  const std::wstring dir = pl::JournalFolderFor(program.substr(0, program.find_last_of(L'\\') + 1));
  pl::MakeJournalFolder(dir);
  HANDLE h = CreateFileW((dir + L"20260101-000000000-99991-1.log").c_str(), GENERIC_WRITE, 0,
                         nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  const pl::ProcessIdentity& me = pl::ProcessIdentity::Current();
  std::string block = "drop\t2026-01-01 00:00:00\tC:\\src\\\tC:\\dst\\\t"
                      "20260101-000000000-99991-1\t" + pl::ToUtf8(me.machine) + "\t" +
                      pl::ToUtf8(me.user) + "\t99991\t1\r\n";
  const std::string moved = "moved\tC:\\src\\some\\folder\\file.txt\tC:\\dst\\some\\folder\\"
                            "file.txt\t1\t1\t1\t1\t1\r\n";
  while (block.size() < 1024 * 1024) block += moved;
  DWORD n;
  for (int i = 0; i < mib; ++i) WriteFile(h, block.data(), static_cast<DWORD>(block.size()), &n, nullptr);
  CloseHandle(h);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int rounds = 20, recordMiB = 0;
  std::vector<std::wstring> exes;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--rounds") == 0 && i + 1 < argc)
      rounds = std::max(1, _wtoi(argv[++i]));
    else if (std::wcscmp(argv[i], L"--record") == 0 && i + 1 < argc)
      recordMiB = std::max(0, _wtoi(argv[++i]));
    else
      exes.push_back(argv[i]);
  }
  if (exes.size() != 2 && exes.size() != 3) {
    std::fprintf(stderr, "usage: bench_startup [--rounds N] [--record MIB] PathLeap.exe "
                         "minimal_window.exe [minimal_controls.exe]\n");
    return 2;
  }
  const wchar_t* folders[3] = {L"pl-startup-program", L"pl-startup-minimal",
                               L"pl-startup-controls"};
  const char* names[3] = {"PathLeap", "minimal", "minimal with common controls"};
  const size_t n = exes.size();
  std::vector<std::wstring> programs;
  for (size_t m = 0; m < n; ++m) programs.push_back(CopyToTemp(exes[m], folders[m]));
  if (recordMiB > 0) WriteRecord(programs[0], recordMiB);
  for (const std::wstring& program : programs) StartAndClose(program);  // fills the caches
  std::vector<double> times[3], ratios[3];
  for (int round = 0; round < rounds; ++round) {
    double t[3] = {0, 0, 0};
    // Each round starts with another program, so that none always meets a warm cache.
    for (size_t k = 0; k < n; ++k) {
      const size_t m = (round + k) % n;
      if (m == 0 && recordMiB > 0) WriteRecord(programs[0], recordMiB);
      t[m] = StartAndClose(programs[m]);
      if (t[m] > 0) times[m].push_back(t[m]);
    }
    for (size_t m = 1; m < n; ++m)
      if (t[0] > 0 && t[m] > 0) ratios[m].push_back(t[0] / t[m]);
  }
  std::printf("window up, median of %d starts:", rounds);
  for (size_t m = 0; m < n; ++m)
    std::printf("%s %s %.1f ms", m ? "," : "", names[m], Median(times[m]) * 1000);
  std::printf("\n");
  for (size_t m = 1; m < n; ++m) {
    std::vector<double>& r = ratios[m];
    std::sort(r.begin(), r.end());
    if (!r.empty())
      std::printf("PathLeap / %s: median %.2f, range %.2f-%.2f (%zu pairs)\n", names[m],
                  r[r.size() / 2], r.front(), r.back(), r.size());
  }
  return ratios[1].empty() ? 1 : 0;
}
