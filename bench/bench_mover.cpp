// Moves generated trees with the program's own drop handling and, side by side, with a bare
// loop of listing plus one MoveFileExW per file (the platform's limit). Each move runs in a
// child process of its own so that its peak memory is its own; the two alternate in order
// and each pair is repeated.
//
//   bench_mover.exe [--rounds N] [--per-folder N] [files ...]   (default: 3, 10, 2000 20000)
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fsutil.h"
#include "platform/text.h"
#include "mainform/PLmain.h"
#include "platform/application.h"
#include "platform/args.h"
#include "platform/ui_seam.h"

namespace {

using plt::MakeDirs;
using plt::MakeDrop;
using plt::RemoveTree;

double Now() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

std::wstring W(const std::string& s) { return pl::FromUtf8(s); }

// files spread over files/perFolder folders, three levels deep; sizes mostly small.
void Generate(const std::string& root, int files, int perFolder) {
  std::mt19937 rng(7);
  std::vector<char> data(256 * 1024, 'x');
  const int folders = files / perFolder > 0 ? files / perFolder : 1;
  for (int i = 0; i < files; ++i) {
    int f = i % folders;
    std::string dir = root + "a" + std::to_string(f % 10) + "\\b" + std::to_string(f / 10 % 10) +
                      "\\c" + std::to_string(f / 100) + "\\";
    if (i < folders) MakeDirs(W(dir));
    int r = static_cast<int>(rng() % 100);
    DWORD size = r < 80 ? rng() % 4096 : r < 98 ? rng() % 65536 : rng() % (256 * 1024);
    HANDLE h = CreateFileA((dir + "f" + std::to_string(i) + ".dat").c_str(), GENERIC_WRITE, 0,
                           nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n;
    WriteFile(h, data.data(), size, &n, nullptr);
    CloseHandle(h);
  }
}

// The limit: list the tree and call MoveFileExW once per file (a plain rename that replaces
// nothing); each target folder is made once, when its source folder is entered.
int BareMove(const std::string& from, const std::string& to) {
  CreateDirectoryA(to.c_str(), nullptr);
  int moved = 0;
  WIN32_FIND_DATAA e;
  HANDLE h = FindFirstFileA((from + "*").c_str(), &e);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    if (e.cFileName[0] == '.') continue;
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      moved += BareMove(from + e.cFileName + "\\", to + e.cFileName + "\\");
    else if (MoveFileExW(W(from + e.cFileName).c_str(), W(to + e.cFileName).c_str(), 0))
      ++moved;
  } while (FindNextFileA(h, &e));
  FindClose(h);
  return moved;
}

// A benchmark must not wait on a box: errors are printed instead.
class PrintingUi : public pl::UiSeam {
 public:
  int ShowMessageBox(HWND, const std::wstring& text, const std::wstring&, UINT) override {
    std::fprintf(stderr, "message: %s\n", pl::ToUtf8(text).c_str());
    return IDOK;
  }
};

// Child: moves one prepared tree and prints "seconds files peakKiB".
int Child(const std::string& mode, const std::string& work) {
  double seconds = 0;
  int files = 0;
  if (mode == "limit") {
    double t0 = Now();
    files = BareMove(work + "src\\tree\\", work + "dst\\tree\\");
    seconds = Now() - t0;
  } else {
    using namespace pl;
    static PrintingUi printing;
    SetUi(&printing);
    Application.Initialize();
    SetArgsForTesting(W(work + "PathLeap.exe"), W("p /F" + work + "src\\ /T" + work + "dst\\"));
    TForm1 form;
    double t0 = Now();
    SendMessageA(form.Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({W(work + "src\\tree")})), 0);
    seconds = Now() - t0;
    files = MovedCount;
  }
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  std::printf("%.6f %d %zu\n", seconds, files, static_cast<size_t>(pmc.PeakWorkingSetSize / 1024));
  return 0;
}

bool RunChild(const std::string& self, const std::string& mode, const std::string& work,
              double& seconds, int& files, size_t& peakKiB) {
  std::string out = work + mode + ".txt";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE file = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0,
                            nullptr);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = file;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // No backslash before the closing quote: the C run-time would read it as an escape.
  std::string line = "\"" + self + "\" --child " + mode + " \"" +
                     work.substr(0, work.size() - 1) + "\"";
  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcessA(self.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &si, &pi);
  CloseHandle(file);
  if (!ok) return false;
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  FILE* f = std::fopen(out.c_str(), "r");
  if (!f) return false;
  int n = std::fscanf(f, "%lf %d %zu", &seconds, &files, &peakKiB);
  std::fclose(f);
  return n == 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
    return Child(argv[2], std::string(argv[3]) + "\\");
  std::vector<int> sizes;
  int rounds = 3, perFolder = 10;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--per-folder") == 0 && i + 1 < argc)
      perFolder = std::max(1, std::atoi(argv[++i]));
    else
      sizes.push_back(std::atoi(argv[i]));
  }
  if (sizes.empty()) sizes = {2000, 20000};
  char self[MAX_PATH], temp[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  GetTempPathA(MAX_PATH, temp);
  std::printf("%8s %5s  %-6s %10s %12s %10s\n", "files", "round", "run", "seconds", "files/s",
              "peak KiB");
  const char* modes[2] = {"mover", "limit"};
  for (int size : sizes) {
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
      double secs[2] = {0, 0};
      // Alternate which of the two goes first, so neither always meets a warm cache.
      for (int k = 0; k < 2; ++k) {
        const int m = (round + k) % 2;
        std::string work = std::string(temp) + "pl-bench-" +
                           std::to_string(GetCurrentProcessId()) + "-" + modes[m] + "-" +
                           std::to_string(size) + "\\";
        MakeDirs(W(work + "src\\tree\\"));
        MakeDirs(W(work + "dst\\"));
        Generate(work + "src\\tree\\", size, perFolder);
        double seconds = 0;
        int files = 0;
        size_t peak = 0;
        if (!RunChild(self, modes[m], work, seconds, files, peak)) {
          std::printf("%8d %5d  %-6s failed\n", size, round + 1, modes[m]);
        } else {
          secs[m] = seconds;
          std::printf("%8d %5d  %-6s %10.3f %12.0f %10zu%s\n", size, round + 1, modes[m], seconds,
                      seconds > 0 ? files / seconds : 0, peak,
                      files == size ? "" : "  (not every file moved)");
        }
        RemoveTree(W(work));
      }
      if (secs[0] > 0 && secs[1] > 0) ratios.push_back(secs[0] / secs[1]);
      std::fflush(stdout);
    }
    if (!ratios.empty()) {
      std::sort(ratios.begin(), ratios.end());
      std::printf("%8d  time mover/limit: median %.2f, range %.2f-%.2f (%zu rounds)\n", size,
                  ratios[ratios.size() / 2], ratios.front(), ratios.back(), ratios.size());
    }
    std::fflush(stdout);
  }
  return 0;
}
