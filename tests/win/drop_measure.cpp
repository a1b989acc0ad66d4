// Figures, not a test: how long a drop's list takes to read, and how the window answers
// while a large drop from a data object is held over it, dropped and moved.
//   xvfb-run -a ./cmake/wine-run.sh build/win64/drop_measure.exe
//       [--by-index-up-to N] [--drop FILES] [--outside] [--drop-only] [--work FOLDER]
//       [NAMES ...]
// NAMES: lists read (default 10000 20000 100000), each wide and in the ANSI code page, by
// the program (one pass; a hold's count and first name; the window's copy of it) and, up to --by-index-up-to names (default 20000: beyond, it takes
// minutes), name by name through DragQueryFileW, twice per name, as a reader by index does.
// --drop FILES (default 100000, 0: none): that many files (a thousand to a folder), held
// over a real window as one list, dropped through its drop target and moved, the window
// pinged from another thread every 10 ms throughout; with --outside, the source folder is
// another one, so that every file comes from outside it. --drop-only: no lists read before.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "files_object.h"
#include "fsutil.h"
#include "mainform/DropWorker.h"
#include "mainform/PLmain.h"
#include "pinger.h"
#include "platform/application.h"
#include "platform/args.h"
#include "platform/shell.h"
#include "platform/system_functions.h"
#include "platform/text.h"
#include "platform/ui_seam.h"

namespace {

using plt::NowMs;

// Names as a camera folder gives them, about 50 characters each.
std::wstring NameOf(int i) {
  wchar_t name[64];
  std::swprintf(name, 64, L"C:\\Users\\someone\\Pictures\\2026-01 trip\\IMG_%06d.JPG", i);
  return name;
}

// The same list with ANSI names (DROPFILES.fWide off).
HDROP MakeAnsiDrop(const std::vector<std::wstring>& paths) {
  std::string names;
  for (const auto& p : paths) names += pl::ToAnsiLossy(p) + '\0';
  names += '\0';
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size());
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = FALSE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(), names.size());
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// What a reader by index does: the count, then each name's length and the name.
size_t ReadByIndex(HDROP drop) {
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  size_t read = 0;
  std::wstring path;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    path.assign(length + 1, L'\0');
    DragQueryFileW(drop, i, &path[0], length + 1);
    ++read;
  }
  return read;
}

// The best of a few rounds; a read that takes seconds is timed once.
template <typename Read>
double BestMs(int rounds, Read read) {
  double best = 1e300;
  for (int r = 0; r < rounds && (r == 0 || best < 1000); ++r) {
    const double t0 = NowMs();
    read();
    best = std::min(best, NowMs() - t0);
  }
  return best;
}

void ReadRows(const std::vector<int>& counts, int byIndexUpTo) {
  std::printf("%-8s %-5s %14s %14s %14s %14s\n", "names", "list", "one pass ms", "hold ms",
              "copy ms", "by index ms");
  for (const int n : counts) {
    std::vector<std::wstring> paths;
    paths.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) paths.push_back(NameOf(i));
    for (const bool wide : {true, false}) {
      HDROP drop = wide ? plt::MakeDrop(paths) : MakeAnsiDrop(paths);
      size_t read = 0;
      const double pass = BestMs(5, [&] { read = pl::shell::DroppedPaths(drop).size(); });
      const double hold = BestMs(5, [&] { pl::shell::DroppedSummary(drop); });
      // What the window's thread does with a drop's list: one copy, for the worker to read.
      const double copy = BestMs(5, [&] { pl::shell::DropList::Copy(drop); });
      char byIndex[32] = "-";
      if (n <= byIndexUpTo) {
        const double ms = BestMs(1, [&] { ReadByIndex(drop); });
        std::snprintf(byIndex, sizeof byIndex, "%.1f", ms);
      }
      std::printf("%-8d %-5s %14.1f %14.2f %14.2f %14s%s\n", n, wide ? "wide" : "ansi", pass,
                  hold, copy, byIndex, read == static_cast<size_t>(n) ? "" : "  (names lost)");
      std::fflush(stdout);
      GlobalFree(drop);
    }
  }
}

class CountingUi : public pl::UiSeam {
 public:
  int ShowMessageBox(HWND, const std::wstring& text, const std::wstring&, UINT) override {
    std::fprintf(stderr, "box: %s\n", pl::ToUtf8(text).c_str());
    ++boxes;
    return IDOK;
  }
  int boxes = 0;
};

void PumpWhile(const pl::TForm1& form) {
  while (form.DropsPending()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    pl::Application.ProcessMessages();
  }
}

void DropRow(int files, bool outside, const std::wstring& work) {
  using namespace pl;
  const std::wstring src = work + L"src\\", dst = work + L"dst\\";
  plt::MakeDirs(src);
  plt::MakeDirs(dst);
  std::vector<std::wstring> paths;
  paths.reserve(static_cast<size_t>(files));
  const double made0 = NowMs();
  // A thousand to a folder: Wine looks a new name up through its whole folder, so that
  // filling one folder with a hundred thousand would time Wine, not the drop.
  for (int i = 0; i < files; ++i) {
    wchar_t name[32];
    std::swprintf(name, 32, L"d%03d\\f%06d.txt", i / 1000, i);
    paths.push_back(src + name);
    plt::WriteFileData(paths.back(), "x");
  }
  std::printf("\n%d files made in %.1f s\n", files, (NowMs() - made0) / 1000);
  std::fflush(stdout);
  static CountingUi ui;
  SetUi(&ui);
  const std::wstring source = outside ? work + L"elsewhere\\" : src;
  plt::MakeDirs(source);
  SetArgsForTesting(work + L"PathLeap.exe", L"p /F" + source + L" /T" + dst);
  {
    TForm1 form;
    ShowWindow(form.Handle(), SW_SHOWNOACTIVATE);
    PumpWhile(form);
    static double firstMove = 0;
    MoverHook = [](const std::wstring&, MoverStep step) {
      if (step == MoverStep::Move && firstMove == 0) firstMove = NowMs();
    };
    plt::FilesObject data(paths);
    // What the data object itself takes to hand its list over (a source's own cost, here
    // in the window's process): the best of three.
    const double given = BestMs(3, [&] {
      FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      STGMEDIUM medium{};
      if (SUCCEEDED(data.GetData(&format, &medium))) ReleaseStgMedium(&medium);
    });
    IDropTarget* target = form.DropTarget();
    plt::Pinger pinger(form.Handle(), 10, 600000);
    // Some answers first, so that the pings run when the drag comes.
    for (int i = 0; i < 10; ++i) {
      Sleep(10);
      Application.ProcessMessages();
    }
    DWORD effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
    const double t0 = NowMs();
    target->DragEnter(&data, MK_LBUTTON, {10, 10}, &effect);
    const double held = NowMs() - t0;
    const std::wstring shown = form.StatusBar1.PanelText();
    // Held a while, as a hand holds it: the window handles its messages meanwhile.
    for (int i = 0; i < 20; ++i) {
      effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
      target->DragOver(MK_LBUTTON, {11, 11}, &effect);
      Sleep(10);
      Application.ProcessMessages();
    }
    effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
    const double d0 = NowMs();
    target->Drop(&data, 0, {11, 11}, &effect);
    const double dropped = NowMs() - d0;
    PumpWhile(form);
    const double all = NowMs() - d0;
    pinger.Stop();
    MoverHook = nullptr;
    std::printf("held: %.1f ms to show \"%s\"\n", held, ToUtf8(shown).c_str());
    std::printf("drop: Drop returned after %.1f ms (the data object's GetData alone: %.1f ms); "
                "first file moved %.1f ms after the drop; all moved after %.1f s\n",
                dropped, given, firstMove > 0 ? firstMove - d0 : -1.0, all / 1000);
    std::printf("window: %d answers, slowest %.1f ms, %d unanswered; %s, %d boxes\n",
                pinger.answered(), pinger.slowestMs(), pinger.unanswered(),
                ToUtf8(form.StatusBar1.PanelText()).c_str(), ui.boxes);
  }
  SetUi(nullptr);
  ResetArgs();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<int> counts;
  int byIndexUpTo = 20000, drop = 100000;
  bool dropOnly = false, outside = false;
  std::wstring work;
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"--by-index-up-to") == 0 && i + 1 < argc) {
      byIndexUpTo = _wtoi(argv[++i]);
    } else if (std::wcscmp(argv[i], L"--drop") == 0 && i + 1 < argc) {
      drop = _wtoi(argv[++i]);
    } else if (std::wcscmp(argv[i], L"--outside") == 0) {
      outside = true;
    } else if (std::wcscmp(argv[i], L"--drop-only") == 0) {
      dropOnly = true;
    } else if (std::wcscmp(argv[i], L"--work") == 0 && i + 1 < argc) {
      work = argv[++i];
    } else {
      counts.push_back(std::max(1, _wtoi(argv[i])));
    }
  }
  if (counts.empty()) counts = {10000, 20000, 100000};
  pl::Application.Initialize();
  pl::ResolveLibraryFunctions();
  pl::Application.SetTitle(L"PathLeap");
  if (!dropOnly) ReadRows(counts, byIndexUpTo);
  if (drop > 0) {
    if (work.empty()) {
      wchar_t temp[MAX_PATH];
      GetTempPathW(MAX_PATH, temp);
      work = temp;
    }
    if (work.back() != L'\\') work += L'\\';
    work += L"pl-drop-measure-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    DropRow(drop, outside, work);
    plt::RemoveTree(work);
  }
  pl::Application.Finalize();
  return 0;
}
