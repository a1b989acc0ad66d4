// The history window against a week of kept drops: 100 journals, 20 of them of 30,000
// files, written as the program writes them. Each round opens the window as Ctrl+Y does
// and times its first row and its last, then a search for one file's name; the growth of
// the process's private memory while it reads is the most of any round.
//
//   bench_history.exe [--rounds N] [--drops N] [--large N] [--files N]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "mainform/HistoryWindow.h"
#include "mainform/JournalFolder.h"
#include "mainform/JournalFormat.h"
#include "mainform/PLmain.h"
#include "platform/application.h"
#include "platform/args.h"
#include "platform/record.h"
#include "bench_clock.h"

using namespace pl;

namespace {

SIZE_T Private() {
  PROCESS_MEMORY_COUNTERS_EX m{};
  m.cb = sizeof m;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m);
  // Wine leaves the private count empty; the page-file use is the same figure there.
  return m.PrivateUsage ? m.PrivateUsage : m.PagefileUsage;
}

// A drop's journal as the program writes it: its header, its item, a moved line per file
// and its end.
void WriteJournal(const std::wstring& dir, const std::wstring& src, const std::wstring& dst,
                  int files) {
  const std::wstring id = journal::NewJobId();
  std::string text = journal::Line(
      journal::DropLine{journal::RecordTime(), src, dst, id, ProcessIdentity::Current()});
  text += journal::Line(journal::ItemLine{src + L"t"});
  for (int i = 0; i < files; ++i) {
    journal::MovedLine m;
    const std::wstring below = L"t\\d" + std::to_wstring(i / 100) + L"\\f" + std::to_wstring(i) + L".txt";
    m.source = src + below;
    m.target = dst + below;
    m.stamp = FileStamp{1234, 134100000000000000ull + static_cast<ULONGLONG>(i)};
    m.volume = 1;
    m.id = static_cast<ULONGLONG>(i) + 1;
    m.sourceVolume = 1;
    m.root = src;
    text += journal::Line(m);
  }
  journal::EndLine end{id, static_cast<ULONGLONG>(files), 0ull, 0ull, DWORD{1000}, {}, {}};
  end.total = static_cast<ULONGLONG>(files);  // as a whole drop writes it
  end.untried = 0ull;
  text += journal::Line(end);
  HANDLE f = CreateFileW((dir + id + L".log").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

void RemoveFolder(const std::wstring& dir) {
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &d);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((dir + d.cFileName).c_str());
    } while (FindNextFileW(h, &d));
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}

double g_slowest = 0;  // the longest one message took, while the window read

// Handles messages until the condition holds, noting the most private memory seen.
bool PumpUntil(bool (*done)(void*), void* arg, SIZE_T& most, double timeout = 60) {
  const double start = Now();
  while (!done(arg)) {
    // One message at a time, so that the first row is seen as it comes.
    const double a = Now();
    if (!Application.ProcessMessage()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    g_slowest = std::max(g_slowest, Now() - a);
    most = std::max(most, Private());
    if (Now() - start > timeout) return false;
  }
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int rounds = 5, drops = 100, large = 20, files = 30000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const int v = _wtoi(argv[i + 1]);
    if (!wcscmp(argv[i], L"--rounds")) rounds = v;
    if (!wcscmp(argv[i], L"--drops")) drops = v;
    if (!wcscmp(argv[i], L"--large")) large = v;
    if (!wcscmp(argv[i], L"--files")) files = v;
  }
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring base = std::wstring(temp) + L"plhist-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(base.c_str(), nullptr);
  const std::wstring program = base + L"PathLeap.exe";
  SetArgsForTesting(program, L"\"" + program + L"\"");
  const std::wstring dir = JournalFolderFor(base);
  if (dir.empty() || !MakeJournalFolder(dir)) {
    std::fprintf(stderr, "no folder for the journals\n");
    return 1;
  }
  const double writeStart = Now();
  // The large ones spread among the others, oldest first as the journals are named.
  for (int i = 0; i < drops; ++i)
    WriteJournal(dir, L"C:\\src" + std::to_wstring(i % 3) + L"\\", L"D:\\dst\\",
                 i % (drops / std::max(1, large)) == 0 && i / (drops / std::max(1, large)) < large ? files : 50);
  std::printf("journals: %d (%d of %d files) written in %.1f s\n", drops, large, files, Now() - writeStart);
  Application.Initialize();
  Application.SetTitle(L"PathLeap");
  {
    TForm1 form;
    ShowWindow(form.Handle(), SW_SHOWNOACTIVATE);
    SIZE_T ignored = 0;
    PumpUntil([](void* f) { return !static_cast<TForm1*>(f)->DropsPending(); }, &form, ignored);
    std::vector<double> opened, first, complete, search;
    SIZE_T mostGrowth = 0;
    size_t rows = 0, found = 0;
    for (int r = 0; r < rounds; ++r) {
      const SIZE_T before = Private();
      SIZE_T most = before;
      const double t0 = Now();
      form.popYClick(nullptr);
      opened.push_back(Now() - t0);
      HistoryWindow* h = form.History();
      PumpUntil([](void* p) { return static_cast<HistoryWindow*>(p)->RowCount() > 0; }, h, most);
      first.push_back(Now() - t0);
      PumpUntil([](void* p) { return !static_cast<HistoryWindow*>(p)->Reading(); }, h, most);
      complete.push_back(Now() - t0);
      rows = h->RowCount();
      const double t1 = Now();
      SetWindowTextW(h->Item(HistoryWindow::kSearch), (L"f" + std::to_wstring(files - 7) + L".txt").c_str());
      PumpUntil([](void* p) { return !static_cast<HistoryWindow*>(p)->Reading(); }, h, most);
      search.push_back(Now() - t1);
      found = h->RowCount();
      mostGrowth = std::max(mostGrowth, most - before);
      h->Close();
      Application.ProcessMessages();
    }
    std::printf("rows %zu, found by the search %zu\n", rows, found);
    std::printf("window made: median %.0f ms\n", Median(opened) * 1000);
    std::printf("first row: median %.0f ms (%.0f-%.0f)\n", Median(first) * 1000,
                *std::min_element(first.begin(), first.end()) * 1000,
                *std::max_element(first.begin(), first.end()) * 1000);
    std::printf("complete: median %.0f ms (%.0f-%.0f)\n", Median(complete) * 1000,
                *std::min_element(complete.begin(), complete.end()) * 1000,
                *std::max_element(complete.begin(), complete.end()) * 1000);
    std::printf("search (its 200 ms pause for typing included): median %.0f ms (%.0f-%.0f)\n",
                Median(search) * 1000, *std::min_element(search.begin(), search.end()) * 1000,
                *std::max_element(search.begin(), search.end()) * 1000);
    std::printf("slowest message while reading: %.0f ms\n", g_slowest * 1000);
    std::printf("private memory grown while reading: at most %.1f MB\n", mostGrowth / 1048576.0);
    form.Destroy();
  }
  Application.Finalize();
  RemoveFolder(dir);
  DeleteFileW(LockBeside(dir).c_str());
  DeleteFileW((base + L"PathLeap.ini").c_str());
  DeleteFileW((base + L"PathLeap.log").c_str());
  RemoveDirectoryW(base.c_str());
  return 0;
}
