// Moves generated trees with the program's own drop handling and, side by side, with a bare
// loop of listing plus one MoveFileExW per file (the platform's limit). Each move runs in a
// child process of its own so that its peak memory is its own; the two alternate in order
// and each pair is repeated (an even number of times by default, so that each goes first
// equally often). With --other-volume the destination of one more case lies on
// another file system, and the loop beside the mover copies and deletes each file the way a
// careful copy tool does (copy to a temporary name, rename, delete the source).
//
//   bench_mover.exe [--rounds N] [--work DIR] [--other-volume DIR] [--cross FILES]
//                   [--big MIB] [--undo FILES] [--kept DROPS] [--calibrate]
//                   [--loop-in-window] [--leave-trees] [FILES[:PER-FOLDER] ...]
// --undo adds a case of that many files (ten per folder) dropped and then taken back with
// Ctrl+Z, beside the bare loop moving them back; only the way back is timed.
// --big adds a case of one file of that many MiB moved onto the other volume: the window
// must stay as quick to answer while one long copy runs.
// --kept puts the journals of that many earlier drops of this user (this week's, so all are
// kept) in the record folder of every drop, as after a week of use.
// --calibrate runs each row's loop against itself instead of the program: the ratios' spread
// is the benchmark's own, what the machine's changing speed leaves it able to tell apart.
// --loop-in-window runs the loop beside each row on this volume in a process with the
// program's window up, its start's job done, as the drop's process has it: what a windowed
// process costs the same moves is then left out of the ratio.
// --leave-trees leaves each case's trees, under names of their own, for the caller to throw
// away with its volume (scripts/bench.sh --check): removing them here takes longer than
// moving them.
// --work names where the trees are made (default: the temporary folder).
//   default cases: 2000 20000 100000 (ten files per folder) and 20000:1000
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fsutil.h"
#include "pinger.h"
#include "platform/text.h"
#include "mainform/DropWorker.h"
#include "mainform/PLmain.h"
#include "platform/application.h"
#include "platform/args.h"
#include "platform/record.h"
#include "platform/system_functions.h"
#include "platform/ui_seam.h"
#include "bench_clock.h"

namespace {

using plt::MakeDirs;
using plt::MakeDrop;
using plt::RemoveTree;

std::wstring W(const std::string& s) { return pl::FromUtf8(s); }

// files spread over files/perFolder folders, three levels deep; sizes mostly small, or (sized)
// each from 4 to 64 KiB.
void Generate(const std::string& root, int files, int perFolder, bool sized = false) {
  std::mt19937 rng(7);
  std::vector<char> data(256 * 1024, 'x');
  const int folders = files / perFolder > 0 ? files / perFolder : 1;
  for (int i = 0; i < files; ++i) {
    int f = i % folders;
    std::string dir = root + "a" + std::to_string(f % 10) + "\\b" + std::to_string(f / 10 % 10) +
                      "\\c" + std::to_string(f / 100) + "\\";
    if (i < folders) MakeDirs(W(dir));
    int r = static_cast<int>(rng() % 100);
    DWORD size = sized ? 4096 + rng() % (60 * 1024 + 1)
                 : r < 80 ? rng() % 4096 : r < 98 ? rng() % 65536 : rng() % (256 * 1024);
    HANDLE h = CreateFileA((dir + "f" + std::to_string(i) + ".dat").c_str(), GENERIC_WRITE, 0,
                           nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n;
    WriteFile(h, data.data(), size, &n, nullptr);
    CloseHandle(h);
  }
}

// Lists a tree and hands each file to move(source, target); each target folder is made
// once, when its source folder is entered. Returns how many files move took.
template <typename Move>
int EachFile(const std::wstring& from, const std::wstring& to, Move move) {
  CreateDirectoryW(to.c_str(), nullptr);
  int moved = 0;
  WIN32_FIND_DATAW e;
  HANDLE h = FindFirstFileExW((from + L"*").c_str(), FindExInfoBasic, &e, FindExSearchNameMatch,
                              nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    if (e.cFileName[0] == L'.') continue;
    if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      moved += EachFile(from + e.cFileName + L"\\", to + e.cFileName + L"\\", move);
    else if (move(from + e.cFileName, to, e.cFileName))
      ++moved;
  } while (FindNextFileW(h, &e));
  FindClose(h);
  return moved;
}

// The limit: one MoveFileExW per file, a plain rename that replaces nothing.
int BareMove(const std::wstring& from, const std::wstring& to) {
  return EachFile(from, to, [](const std::wstring& source, const std::wstring& folder,
                               const wchar_t* name) {
    return MoveFileExW(source.c_str(), (folder + name).c_str(), 0) != FALSE;
  });
}

// The limit of a move onto another volume: per file, the system's copy (refusing to
// replace) and the deletion of the source.
int CopyDelete(const std::wstring& from, const std::wstring& to) {
  return EachFile(from, to, [](const std::wstring& source, const std::wstring& folder,
                               const wchar_t* name) {
    return CopyFileExW(source.c_str(), (folder + name).c_str(), nullptr, nullptr, nullptr,
                       COPY_FILE_FAIL_IF_EXISTS) &&
           DeleteFileW(source.c_str());
  });
}

// A benchmark must not wait on a box: errors are printed instead.
class PrintingUi : public pl::UiSeam {
 public:
  int ShowMessageBox(HWND, const std::wstring& text, const std::wstring&, UINT) override {
    std::fprintf(stderr, "message: %s\n", pl::ToUtf8(text).c_str());
    return IDOK;
  }
};

// Processor time in seconds used so far by all threads of a Linux process, ended ones
// included, read from /proc through Wine's Z: drive; -1 where it cannot be read (not under
// Wine). `process` is a folder such as "Z:\\proc\\1234". In clock ticks: a hundredth of
// a second.
double ProcessorSeconds(const std::wstring& process) {
  FILE* f = _wfopen((process + L"\\stat").c_str(), L"r");
  if (!f) return -1;
  char line[1024] = "";
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  const char* p = read ? std::strrchr(line, ')') : nullptr;  // the name may hold blanks
  if (!p) return -1;
  // After the name: state (field 3) ... utime (14) and stime (15), in clock ticks.
  unsigned long long utime = 0, stime = 0;
  int field = 2;
  for (const char* q = p + 1; *q && field < 15; ++q) {
    if (*q != ' ') continue;
    ++field;
    if (field == 14) utime = std::strtoull(q + 1, nullptr, 10);
    if (field == 15) stime = std::strtoull(q + 1, nullptr, 10);
  }
  return static_cast<double>(utime + stime) / 100.0;  // USER_HZ is 100 on Linux
}

// A file of a process's /proc folder, whole.
std::string ProcessFile(const std::wstring& dir, const wchar_t* file) {
  FILE* f = _wfopen((dir + L"\\" + file).c_str(), L"rb");
  if (!f) return std::string();
  std::string text;
  char part[4096];
  for (size_t n; (n = std::fread(part, 1, sizeof part, f)) > 0;) text.append(part, n);
  std::fclose(f);
  return text;
}

// The /proc folder (through Z:) of the first process whose file of that name holds
// `wanted` and, when `also` is given, whose file `alsoFile` holds it; empty when there is
// none.
std::wstring FindProcess(const wchar_t* file, const std::string& wanted,
                         const wchar_t* alsoFile = nullptr, const std::string& also = "") {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(L"Z:\\proc\\*", &found);
  if (find == INVALID_HANDLE_VALUE) return L"";
  std::wstring match;
  do {
    if (found.cFileName[0] < L'0' || found.cFileName[0] > L'9') continue;
    const std::wstring dir = std::wstring(L"Z:\\proc\\") + found.cFileName;
    if (ProcessFile(dir, file).find(wanted) == std::string::npos) continue;
    if (alsoFile && ProcessFile(dir, alsoFile).find(also) == std::string::npos) continue;
    match = dir;
    break;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return match;
}

// The processor time the wineserver has used: every request a Windows program makes of the
// system goes through it, so a program's cost is its own time and this. Other programs'
// tests run servers of their own prefixes beside it: this prefix's is the one started with
// it in its environment.
double ServerSeconds() {
  static const std::wstring server = [] {
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix) return FindProcess(L"comm", "wineserver");
    return FindProcess(L"comm", "wineserver", L"environ",
                       std::string("WINEPREFIX=") + prefix + std::string(1, '\0'));
  }();
  return server.empty() ? -1 : ProcessorSeconds(server);
}

// What names this child in its command line (arguments are separated by zero bytes): its
// mode and its work folder, which no other run shares.
std::string childMark = std::string("--child\0", 8);

// This child's own folder under /proc ("self" would be resolved by the wineserver, which
// opens files for Windows programs).
std::wstring OwnProcess() { return FindProcess(L"cmdline", childMark); }

// What this process and the wineserver have used so far; -1 where it cannot be read.
double UsedSeconds() {
  static const std::wstring self = OwnProcess();
  const double own = self.empty() ? -1 : ProcessorSeconds(self), server = ServerSeconds();
  return own >= 0 && server >= 0 ? own + server : -1;
}

// A mark in the wineserver's trace (scripts/bench.sh --requests): a named event made and
// closed, so that the requests between a run's two marks can be counted. Two requests,
// outside the timed part.
void Mark(const std::string& mode, const char* when) {
  const std::wstring name = L"pl-bench-mark-" + W(mode) + L"-" + W(when);
  if (HANDLE h = CreateEventW(nullptr, FALSE, FALSE, name.c_str())) CloseHandle(h);
}

// Child: moves one prepared tree from work\src\tree to dest\tree; prints "seconds files
// peakKiB slowestAnswerMs cpuSeconds firstMoveMs" (the window's slowest answer during the
// drop, 0 for the loops; the processor time of all its threads and of the wineserver
// during the timed part, -1 where it cannot be read; when the drop moved its first file).
int Child(const std::string& mode, const std::wstring& work, const std::wstring& dest) {
  double seconds = 0, slowest = 0, used = -1, firstMoveMs = 0;
  int files = 0;
  const std::wstring folder = work.substr(0, work.size() - 1);  // as Quoted passed it
  childMark += mode + std::string(1, '\0') + pl::ToUtf8(folder) + std::string(1, '\0');
  UsedSeconds();  // finds the processes it reads now, before any mark or timing
  if (mode == "limit" || mode == "copy") {
    Mark(mode, "start");
    const double used0 = UsedSeconds(), t0 = Now();
    files = mode == "limit" ? BareMove(work + L"src\\tree\\", dest + L"tree\\")
                            : CopyDelete(work + L"src\\tree\\", dest + L"tree\\");
    seconds = Now() - t0;
    Mark(mode, "end");
    if (used0 >= 0) used = UsedSeconds() - used0;
  } else if (mode == "back") {
    // The limit for undo: the moved tree moved back by the bare loop.
    BareMove(work + L"src\\tree\\", dest + L"tree\\");
    Mark(mode, "start");
    const double used0 = UsedSeconds(), t0 = Now();
    files = BareMove(dest + L"tree\\", work + L"src\\tree\\");
    seconds = Now() - t0;
    Mark(mode, "end");
    if (used0 >= 0) used = UsedSeconds() - used0;
  } else {
    using namespace pl;
    static PrintingUi printing;
    SetUi(&printing);
    Application.Initialize();
    ResolveLibraryFunctions();
    SetArgsForTesting(work + L"PathLeap.exe", L"p /F" + work + L"src\\ /T" + dest);
    TForm1 form;
    // Twenty pings a second see any stall that matters (a tenth of a second and more)
    // without loading the system the mover shares.
    plt::Pinger pinger(form.Handle(), 50, 60000);
    // As a user drops: on a window that is up, its start's own job done.
    while (form.DropsPending()) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      Application.ProcessMessages();
    }
    // When the first file moves: what came before it is the walk and the job's start.
    static double firstMove = 0;
    MoverHook = [](const std::wstring&, MoverStep step) {
      if (step == MoverStep::Move && firstMove == 0) firstMove = Now();
    };
    if (mode != "undo") Mark(mode, "start");
    double used0 = UsedSeconds(), t0 = Now();
    if (mode == "wloop") {
      // The bare loop itself, in a process set up as the drop's is.
      files = BareMove(work + L"src\\tree\\", dest + L"tree\\");
    } else {
      SendMessageW(form.Handle(), WM_DROPFILES,
                   reinterpret_cast<WPARAM>(MakeDrop({work + L"src\\tree"})), 0);
    }
    // The drop runs on the form's worker; the window handles its messages meanwhile.
    while (form.DropsPending()) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      Application.ProcessMessages();
    }
    if (mode == "undo") {
      // The drop was the preparation: what is timed is Ctrl+Z taking it back.
      firstMove = 0;
      Mark(mode, "start");
      used0 = UsedSeconds();
      t0 = Now();
      form.popUClick(nullptr);
      while (form.DropsPending()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Application.ProcessMessages();
      }
    }
    seconds = Now() - t0;
    Mark(mode, "end");
    if (used0 >= 0) used = UsedSeconds() - used0;
    if (firstMove > 0) firstMoveMs = (firstMove - t0) * 1000;
    pinger.Stop();
    slowest = pinger.slowestMs() / 1000;
    if (mode != "wloop") files = MovedCount;
  }
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  std::printf("%.6f %d %zu %.1f %.6f %.1f\n", seconds, files,
              static_cast<size_t>(pmc.PeakWorkingSetSize / 1024), slowest * 1000, used,
              firstMoveMs);
  return 0;
}

// Arguments for the child never end in a backslash before a closing quote: the C run-time
// would read it as an escape.
std::wstring Quoted(const std::wstring& folder) {
  return L"\"" + folder.substr(0, folder.size() - 1) + L"\"";
}

bool RunChild(const std::wstring& self, const std::string& mode, const std::wstring& work,
              const std::wstring& dest, double& seconds, int& files, size_t& peakKiB,
              double& slowestMs, double& cpuSeconds, double& firstMoveMs) {
  const std::wstring out = work + W(mode) + L".txt";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0,
                            nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = file;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring line = L"\"" + self + L"\" --child " + W(mode) + L" " + Quoted(work) + L" " +
                      Quoted(dest);
  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcessW(self.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &si, &pi);
  CloseHandle(file);
  if (!ok) return false;
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  FILE* f = _wfopen(out.c_str(), L"r");
  if (!f) return false;
  int n = std::fscanf(f, "%lf %d %zu %lf %lf %lf", &seconds, &files, &peakKiB, &slowestMs,
                      &cpuSeconds, &firstMoveMs);
  std::fclose(f);
  return n == 6;
}

struct Case {
  int files;
  int perFolder;
  bool otherVolume;
  int bigMiB = 0;  // not 0: one file of this size instead of a tree
  bool undo = false;  // the moved tree taken back: Ctrl+Z against the bare loop
  bool sized = false;  // files of 4 to 64 KiB each
};

void GenerateBig(const std::string& folder, int mib) {
  std::vector<char> data(1024 * 1024, 'b');
  HANDLE h = CreateFileA((folder + "big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         0, nullptr);
  for (int i = 0; i < mib; ++i) {
    DWORD n;
    WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
  }
  CloseHandle(h);
}

int KeptDrops = 0;  // --kept
bool Calibrate = false;     // --calibrate
bool LoopInWindow = false;  // --loop-in-window
bool LeaveTrees = false;    // --leave-trees

// Journals of earlier drops beside the program, as the program writes them: each of 50
// files, closed, made today by a process of this user that has ended.
void WriteKeptJournals(const std::wstring& work, int count) {
  const std::wstring dir = work + L"PathLeap.drops\\";
  MakeDirs(dir);
  const pl::ProcessIdentity& me = pl::ProcessIdentity::Current();
  SYSTEMTIME t;
  GetSystemTime(&t);
  char day[16];
  std::snprintf(day, sizeof day, "%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
  for (int i = 0; i < count; ++i) {
    char id[48];
    std::snprintf(id, sizeof id, "%s-%09d-99991-%d", day, i, i + 1);
    std::string text = "drop\t2026-01-01T00:00:00+00:00\tC:\\src\\\tC:\\dst\\\t" +
                       std::string(id) + "\t" + pl::ToUtf8(me.machine) + "\t" +
                       pl::ToUtf8(me.user) + "\t99991\t1\r\n";
    for (int k = 0; k < 50; ++k)
      text += "moved\tC:\\src\\some\\folder\\file" + std::to_string(k) +
              ".txt\tC:\\dst\\some\\folder\\file" + std::to_string(k) + ".txt\t1\t1\t1\t1\t1\r\n";
    text += "end\t" + std::string(id) + "\t50\t0\t0\t0.100\r\n";
    HANDLE h = CreateFileW((dir + pl::FromUtf8(id) + L".log").c_str(), GENERIC_WRITE, 0,
                           nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    CloseHandle(h);
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Where the median of the rounds' ratios lies, 19 times in 20: the rounds drawn again at
// random, with repeats, 2,000 times (a bootstrap). On a machine whose speed changes from run
// to run, this, not the range, says whether a median tells two things apart.
struct Interval {
  double low, high;
};
Interval MedianInterval(const std::vector<double>& ratios) {
  std::mt19937 rng(20261217);
  std::uniform_int_distribution<size_t> pick(0, ratios.size() - 1);
  std::vector<double> medians, drawn(ratios.size());
  for (int k = 0; k < 2000; ++k) {
    for (double& d : drawn) d = ratios[pick(rng)];
    medians.push_back(Median(drawn));
  }
  std::sort(medians.begin(), medians.end());
  return {medians[50], medians[1949]};
}

void RunCase(const Case& c, int rounds, const std::wstring& self, const std::wstring& workRoot,
             const std::wstring& otherVolume) {
  const char* modes[2] = {c.undo ? "undo" : "mover",
                          c.undo ? "back" : c.otherVolume ? "copy" : "limit"};
  if (LoopInWindow && !c.undo && !c.otherVolume) modes[1] = "wloop";
  if (Calibrate) modes[0] = modes[1];
  const std::string label =
      (c.bigMiB ? "1 of " + std::to_string(c.bigMiB) + " MiB"
                : std::to_string(c.files) + ":" + std::to_string(c.perFolder)) +
      (c.otherVolume ? (c.sized ? " other 4-64K" : " other volume") : "") + (c.undo ? " undo" : "");
  std::vector<double> ratios, cpuRatios, bytesPerFile;
  double slowestAnswer = 0;
  static int caseNumber = 0;
  ++caseNumber;
  for (int round = 0; round < rounds; ++round) {
    double secs[2] = {0, 0}, cpu[2] = {0, 0};
    size_t peaks[2] = {0, 0};
    // Both trees are made before either runs, so that the two runs of a round follow each
    // other closely: this machine's speed changes from one second to the next.
    std::wstring works[2], dests[2], names[2];
    for (int m = 0; m < 2; ++m) {
      names[m] = L"pl-bench-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 (LeaveTrees ? std::to_wstring(caseNumber) + L"-" + std::to_wstring(round) + L"-"
                             : L"") +
                 std::to_wstring(m) + L"-" + W(modes[m]) + L"\\";
      works[m] = workRoot + names[m];
      dests[m] = (c.otherVolume ? otherVolume + names[m] : works[m]) + L"dst\\";
      MakeDirs(works[m] + L"src\\tree\\");
      MakeDirs(dests[m]);
      if (c.bigMiB)
        GenerateBig(pl::ToUtf8(works[m]) + "src\\tree\\", c.bigMiB);
      else
        Generate(pl::ToUtf8(works[m]) + "src\\tree\\", c.files, c.perFolder, c.sized);
      if (m == 0 && KeptDrops > 0) WriteKeptJournals(works[m], KeptDrops);
    }
    // Alternate which of the two goes first, so neither always meets a warm cache.
    for (int k = 0; k < 2; ++k) {
      const int m = (round + k) % 2;
      double seconds = 0;
      int files = 0;
      size_t peak = 0;
      double slowestMs = 0, cpuSeconds = 0, firstMoveMs = 0;
      if (!RunChild(self, modes[m], works[m], dests[m], seconds, files, peak, slowestMs,
                    cpuSeconds, firstMoveMs)) {
        std::printf("%-22s %5d  %-6s failed\n", label.c_str(), round + 1, modes[m]);
      } else {
        secs[m] = seconds;
        cpu[m] = cpuSeconds;
        peaks[m] = peak;
        if (m == 0) slowestAnswer = std::max(slowestAnswer, slowestMs);
        std::printf("%-22s %5d  %-6s %10.3f %12.0f %10zu %8.3f %8.0f%s\n", label.c_str(),
                    round + 1, modes[m], seconds, seconds > 0 ? files / seconds : 0, peak,
                    cpuSeconds, firstMoveMs, files == c.files ? "" : "  (not every file moved)");
      }
      std::fflush(stdout);
    }
    for (int m = 0; m < 2 && !LeaveTrees; ++m) {
      RemoveTree(works[m]);
      if (c.otherVolume) RemoveTree(otherVolume + names[m]);
    }
    if (secs[0] > 0 && secs[1] > 0) ratios.push_back(secs[0] / secs[1]);
    if (cpu[0] > 0 && cpu[1] > 0) cpuRatios.push_back(cpu[0] / cpu[1]);
    // What the program holds beyond the bare loop, per file: the walk's lists, the record's
    // buffers and the window, all counted against the files.
    if (peaks[0] && peaks[1] && c.files > 0)
      bytesPerFile.push_back((static_cast<double>(peaks[0]) - static_cast<double>(peaks[1])) * 1024 / c.files);
  }
  if (!ratios.empty()) {
    std::sort(ratios.begin(), ratios.end());
    const Interval in = MedianInterval(ratios);
    std::printf("%-22s time %s/%s: median %.2f, range %.2f-%.2f (%zu rounds), median within "
                "%.2f-%.2f; window's slowest answer during a drop %.0f ms\n",
                label.c_str(), modes[0], modes[1], Median(ratios), ratios.front(), ratios.back(),
                ratios.size(), in.low, in.high, slowestAnswer);
  }
  if (!cpuRatios.empty()) {
    std::sort(cpuRatios.begin(), cpuRatios.end());
    const Interval in = MedianInterval(cpuRatios);
    std::printf("%-22s processor time (program and wineserver) %s/%s: median %.2f, "
                "range %.2f-%.2f, median within %.2f-%.2f\n",
                label.c_str(), modes[0], modes[1], Median(cpuRatios), cpuRatios.front(),
                cpuRatios.back(), in.low, in.high);
  }
  // The window and its libraries are in it too: what a file costs is the growth of this
  // from a small tree to a large one.
  if (!bytesPerFile.empty())
    std::printf("%-22s peak memory beyond the bare loop: median %.1f MiB, %.0f bytes per file\n",
                label.c_str(), Median(bytesPerFile) * c.files / 1048576, Median(bytesPerFile));
  std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 5 && std::wcscmp(argv[1], L"--child") == 0)
    return Child(pl::ToUtf8(argv[2]), std::wstring(argv[3]) + L"\\",
                 std::wstring(argv[4]) + L"\\");
  std::vector<Case> cases;
  int rounds = 4, cross = 20000, bigMiB = 0, undo = 0, crossSized = 0;
  std::wstring otherVolume, workRoot;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, _wtoi(argv[++i]));
    } else if (std::wcscmp(argv[i], L"--other-volume") == 0 && i + 1 < argc) {
      otherVolume = argv[++i];
      if (!otherVolume.empty() && otherVolume.back() != L'\\') otherVolume += L'\\';
    } else if (std::wcscmp(argv[i], L"--work") == 0 && i + 1 < argc) {
      workRoot = argv[++i];
      if (!workRoot.empty() && workRoot.back() != L'\\') workRoot += L'\\';
    } else if (std::wcscmp(argv[i], L"--cross") == 0 && i + 1 < argc) {
      cross = _wtoi(argv[++i]);
    } else if (std::wcscmp(argv[i], L"--cross-sized") == 0 && i + 1 < argc) {
      crossSized = _wtoi(argv[++i]);
    } else if (std::wcscmp(argv[i], L"--big") == 0 && i + 1 < argc) {
      bigMiB = _wtoi(argv[++i]);
    } else if (std::wcscmp(argv[i], L"--undo") == 0 && i + 1 < argc) {
      undo = _wtoi(argv[++i]);
    } else if (std::wcscmp(argv[i], L"--calibrate") == 0) {
      Calibrate = true;
    } else if (std::wcscmp(argv[i], L"--loop-in-window") == 0) {
      LoopInWindow = true;
    } else if (std::wcscmp(argv[i], L"--leave-trees") == 0) {
      LeaveTrees = true;
    } else if (std::wcscmp(argv[i], L"--kept") == 0 && i + 1 < argc) {
      KeptDrops = std::max(0, _wtoi(argv[++i]));
    } else {
      const wchar_t* colon = std::wcschr(argv[i], L':');
      cases.push_back({std::max(1, _wtoi(argv[i])), colon ? std::max(1, _wtoi(colon + 1)) : 10,
                       false});
    }
  }
  if (cases.empty()) cases = {{2000, 10, false}, {20000, 10, false}, {100000, 10, false},
                              {20000, 1000, false}};
  if (!otherVolume.empty() && cross > 0) cases.push_back({cross, 10, true});
  if (!otherVolume.empty() && crossSized > 0) cases.push_back({crossSized, 10, true, 0, false, true});
  if (!otherVolume.empty() && bigMiB > 0) cases.push_back({1, 1, true, bigMiB});
  if (undo > 0) cases.push_back({undo, 10, false, 0, true});
  wchar_t self[MAX_PATH], temp[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  GetTempPathW(MAX_PATH, temp);
  if (workRoot.empty()) workRoot = temp;
  // "1st ms": when the drop moved its first file, after the walk listed its trees.
  std::printf("%-22s %5s  %-6s %10s %12s %10s %8s %8s\n", "files:per folder", "round", "run",
              "seconds", "files/s", "peak KiB", "cpu s", "1st ms");
  for (const Case& c : cases) RunCase(c, rounds, self, workRoot, otherVolume);
  return 0;
}
