// Start-up time of a window program: from CreateProcess until its window is shown and its
// message loop waits for input, then it is closed with WM_CLOSE. PathLeap and a minimal
// window program built the same way alternate, each started --rounds times.
//
//   bench_startup.exe [--rounds N] [--record MIB] PathLeap.exe minimal_window.exe
// --record puts a record of that size beside PathLeap before each of its starts.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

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

// A record of that many MiB beside the program: a drop's journal cut off by a crash (no
// closing line, so the start-up clean-up reads it all), of another process long gone.
void WriteRecord(const std::wstring& program, int mib) {
  const std::wstring dir = program.substr(0, program.find_last_of(L'\\') + 1) + L"PathLeap.drops\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  HANDLE h = CreateFileW((dir + L"20260101-000000000-99991-1.log").c_str(), GENERIC_WRITE, 0,
                         nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  std::string block = "drop\t2026-01-01 00:00:00\tC:\\src\\\tC:\\dst\\\t"
                      "20260101-000000000-99991-1\tM\tU\t99991\t1\r\n";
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
  if (exes.size() != 2) {
    std::fprintf(stderr,
                 "usage: bench_startup [--rounds N] [--record MIB] PathLeap.exe minimal_window.exe\n");
    return 2;
  }
  const std::wstring programs[2] = {CopyToTemp(exes[0], L"pl-startup-program"),
                                    CopyToTemp(exes[1], L"pl-startup-minimal")};
  if (recordMiB > 0) WriteRecord(programs[0], recordMiB);
  StartAndClose(programs[0]);  // a first start of each fills the caches
  StartAndClose(programs[1]);
  std::vector<double> times[2], ratios;
  for (int round = 0; round < rounds; ++round) {
    double t[2];
    for (int k = 0; k < 2; ++k) {
      const int m = (round + k) % 2;
      if (m == 0 && recordMiB > 0) WriteRecord(programs[0], recordMiB);
      t[m] = StartAndClose(programs[m]);
      if (t[m] > 0) times[m].push_back(t[m]);
    }
    if (t[0] > 0 && t[1] > 0) ratios.push_back(t[0] / t[1]);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("window up, median of %d starts: PathLeap %.1f ms, minimal %.1f ms\n", rounds,
              Median(times[0]) * 1000, Median(times[1]) * 1000);
  if (!ratios.empty())
    std::printf("PathLeap / minimal: median %.2f, range %.2f-%.2f (%zu pairs)\n",
                ratios[ratios.size() / 2], ratios.front(), ratios.back(), ratios.size());
  return ratios.empty() ? 1 : 0;
}
