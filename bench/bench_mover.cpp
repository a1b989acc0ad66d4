// Moves generated trees with the program's own drop handling and, side by side, with a bare
// loop of listing plus one MoveFileA per file (the platform's limit). Each move runs in a
// child process of its own so that its peak memory is its own.
//
//   bench_mover.exe [files ...]        (default: 2000 20000)
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fsutil.h"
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

// files spread over about files/10 folders, three levels deep; sizes mostly small.
void Generate(const std::string& root, int files) {
  std::mt19937 rng(7);
  std::vector<char> data(256 * 1024, 'x');
  const int folders = files / 10 > 0 ? files / 10 : 1;
  for (int i = 0; i < files; ++i) {
    int f = i % folders;
    std::string dir = root + "a" + std::to_string(f % 10) + "\\b" + std::to_string(f / 10 % 10) +
                      "\\c" + std::to_string(f / 100) + "\\";
    if (i < folders) MakeDirs(dir);
    int r = static_cast<int>(rng() % 100);
    DWORD size = r < 80 ? rng() % 4096 : r < 98 ? rng() % 65536 : rng() % (256 * 1024);
    HANDLE h = CreateFileA((dir + "f" + std::to_string(i) + ".dat").c_str(), GENERIC_WRITE, 0,
                           nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n;
    WriteFile(h, data.data(), size, &n, nullptr);
    CloseHandle(h);
  }
}

// The limit: list the tree and call MoveFileA once per file; each target folder is made
// once, when its source folder is entered.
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
    else if (MoveFileA((from + e.cFileName).c_str(), (to + e.cFileName).c_str()))
      ++moved;
  } while (FindNextFileA(h, &e));
  FindClose(h);
  return moved;
}

// A benchmark must not wait on a box: errors are printed instead.
class PrintingUi : public pl::UiSeam {
 public:
  int ShowMessageBox(HWND, const std::string& text, const std::string&, UINT) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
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
    SetArgsForTesting(work + "PathLeap.exe",
                      "p /F" + work + "src\\ /T" + work + "dst\\");
    TForm1 form;
    double t0 = Now();
    SendMessageA(form.Handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({work + "src\\tree"})), 0);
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
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {2000, 20000};
  char self[MAX_PATH], temp[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  GetTempPathA(MAX_PATH, temp);
  std::printf("%8s  %-6s %10s %12s %10s\n", "files", "run", "seconds", "files/s", "peak KiB");
  for (int size : sizes) {
    double rate[2] = {0, 0};
    const char* modes[2] = {"mover", "limit"};
    for (int m = 0; m < 2; ++m) {
      std::string work = std::string(temp) + "pl-bench-" + std::to_string(GetCurrentProcessId()) +
                         "-" + modes[m] + "-" + std::to_string(size) + "\\";
      MakeDirs(work + "src\\tree\\");
      MakeDirs(work + "dst\\");
      Generate(work + "src\\tree\\", size);
      double seconds = 0;
      int files = 0;
      size_t peak = 0;
      if (!RunChild(self, modes[m], work, seconds, files, peak)) {
        std::printf("%8d  %-6s failed\n", size, modes[m]);
      } else {
        rate[m] = seconds > 0 ? files / seconds : 0;
        std::printf("%8d  %-6s %10.3f %12.0f %10zu%s\n", size, modes[m], seconds, rate[m], peak,
                    files == size ? "" : "  (not every file moved)");
      }
      RemoveTree(work);
    }
    if (rate[1] > 0) std::printf("%8d  ratio mover/limit: %.2f\n", size, rate[0] / rate[1]);
    std::fflush(stdout);
  }
  return 0;
}
