// Drops carried out by the worker thread: the window answers meanwhile, shows the counts as
// they grow, stops on Esc or close, and queues later drops. The worker is held at a known
// file through the test bed's hook, never by waiting a while.
#include <atomic>
#include <thread>

#include "platform/application.h"
#include "platform/text.h"
#include "rules/intread.h"
#include "pinger.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;
using plt::WorkerHold;

namespace {

std::wstring Num(int n) { return DecimalText<wchar_t>(n); }

std::wstring Counts(int moved, int skipped) {
  return L"move:" + Num(moved) + L" / no move:" + Num(skipped);
}

bool EndsWith(const std::wstring& s, const std::wstring& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

class WorkerTest : public plt::StartedFormTest {
 protected:
  // n files of distinct contents in a few folders under src\t.
  std::vector<std::wstring> MakeTree(int n, int perFolder = 10) {
    std::vector<std::wstring> names;
    for (int i = 0; i < n; ++i) {
      const std::wstring name = L"t\\d" + Num(i / perFolder) + L"\\f" + Num(i) + L".txt";
      src.Write(name, "data " + std::to_string(i));
      names.push_back(name);
    }
    return names;
  }
  // Every file is whole, at its source or at its target, never both or neither.
  void ExpectEachAtOnePlace(const std::vector<std::wstring>& names, int expectMoved) {
    int moved = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      const bool there = IsFile(dst / names[i]), here = IsFile(src / names[i]);
      EXPECT_NE(there, here) << ToUtf8(names[i]);
      EXPECT_EQ("data " + std::to_string(i), ReadFile((there ? dst : src) / names[i]));
      moved += there;
    }
    EXPECT_EQ(expectMoved, moved);
  }
};

TEST_F(WorkerTest, LongDropKeepsTheWindowAnsweringAndShowsGrowingCounts) {
  constexpr int kFiles = 20000, kHeldAt = 12345;
  MakeTree(kFiles, 100);
  const std::wstring heldName = L"\\f" + Num(kHeldAt) + L".txt";
  WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, heldName); });
  plt::Pinger pinger(form->Handle(), 0, 5000);
  plt::SendDrop(form->Handle(), {src / L"t"});
  // The room for the counts is kept from the start: the window's size never changes while
  // the drop runs.
  RECT atStart;
  GetWindowRect(form->Handle(), &atStart);
  auto sameSize = [&] {
    RECT now;
    GetWindowRect(form->Handle(), &now);
    return now.right - now.left == atStart.right - atStart.left &&
           now.bottom - now.top == atStart.bottom - atStart.top;
  };
  ASSERT_TRUE(hold.WaitReached());
  EXPECT_TRUE(sameSize());
  EXPECT_TRUE(form->DropsPending());
  EXPECT_TRUE(form->popQ->Enabled);
  // The status shows what has moved so far; the tooltip names the file in hand.
  ASSERT_TRUE(plt::PumpUntil([&] {
    return form->Label1.Hint().find(hold.HeldFile()) != std::wstring::npos;
  }));
  const int movedSoFar = MovedCount;
  EXPECT_GT(movedSoFar, 0);
  EXPECT_LT(movedSoFar, kFiles);
  // With the total the walk counted before the first move.
  std::wstring done = Num(movedSoFar);
  if (done.size() > 3) done.insert(done.size() - 3, L",");
  EXPECT_EQ(Counts(movedSoFar, 0) + L" (" + done + L"/20,000)", Status());
  EXPECT_EQ(0u, form->Label1.Hint().find(Status() + L"\n" + hold.HeldFile()));
  const int answeredWhileHeld = pinger.answered();
  ASSERT_TRUE(plt::PumpUntil([&] { return pinger.answered() > answeredWhileHeld + 3; }));
  hold.Release();
  bool keptItsSize = true;
  ASSERT_TRUE(plt::PumpUntil([&] {
    if (!form->DropsPending()) return true;
    keptItsSize = keptItsSize && sameSize();
    return false;
  }, 120000));
  EXPECT_TRUE(keptItsSize);
  ASSERT_TRUE(plt::WaitForDrops());
  pinger.Stop();
  EXPECT_EQ(0, pinger.unanswered());
  RecordProperty("slowest_answer_ms", static_cast<int>(pinger.slowestMs()));
  EXPECT_EQ(Counts(kFiles, 0), Status());
  EXPECT_EQ(Status(), form->Label1.Hint());
  EXPECT_FALSE(form->popQ->Enabled);
  EXPECT_EQ(static_cast<size_t>(kFiles), ListFiles(dst.Path()).size());
  EXPECT_TRUE(ListFiles(src.Path()).empty());
}

// A walk that lists for long (a slow share, hundreds of thousands of files) shows what it
// has found so far, marked as still growing, before anything moves; then the total.
TEST_F(WorkerTest, WalkStillListingShowsWhatItHasFoundSoFar) {
  for (int i = 0; i < 1234; ++i) src.Write(L"t\\f" + Num(i) + L".txt", "x");
  src.Write(L"t\\.dot", "stays");  // left behind: counted with the rest
  src.Write(L"t\\sub\\g.txt", "g");
  WorkerHold hold([&](const std::wstring& folder) { return EndsWith(folder, L"\\t\\sub\\"); },
                  MoverStep::List);
  RECT atStart;
  plt::SendDrop(form->Handle(), {src / L"t"});
  GetWindowRect(form->Handle(), &atStart);
  ASSERT_TRUE(hold.WaitReached());
  const std::wstring growing = Counts(0, 0) + L" (1/1,235\u2026)";
  ASSERT_TRUE(plt::PumpUntil([&] { return Status() == growing; })) << ToUtf8(Status());
  EXPECT_EQ(0u, form->Label1.Hint().find(growing));
  EXPECT_EQ(0, MovedCount);
  RECT now;
  GetWindowRect(form->Handle(), &now);
  EXPECT_EQ(atStart.right - atStart.left, now.right - now.left);
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ(Counts(1235, 0), Status());
  EXPECT_TRUE(IsFile(dst / L"t\\sub\\g.txt"));
  EXPECT_TRUE(IsFile(src / L"t\\.dot"));
}

TEST_F(WorkerTest, EscStopsAfterTheFileInHandAndLosesNothing) {
  const auto names = MakeTree(40);
  WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, L"\\f17.txt"); });
  plt::SendDrop(form->Handle(), {src / L"t"});
  ASSERT_TRUE(hold.WaitReached());
  plt::PressKey(form->Handle(), VK_ESCAPE, false);
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  ExpectEachAtOnePlace(names, MovedCount);
  EXPECT_LT(MovedCount, 40);
  EXPECT_EQ(Counts(MovedCount, 0) + L" (中止: 残り " + std::to_wstring(40 - MovedCount) + L" 件)", Status());
  EXPECT_FALSE(IsFile(dst / L"t\\d1\\f17.txt"));
  EXPECT_FALSE(form->popQ->Enabled);
}

// In the edit box of the creation mode Esc is the box's own: the drop goes on.
TEST_F(WorkerTest, EscInTheEditBoxLeavesTheDropRunning) {
  const auto names = MakeTree(5);
  WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, L"\\f2.txt"); });
  plt::SendDrop(form->Handle(), {src / L"t"});
  ASSERT_TRUE(hold.WaitReached());
  plt::PressKey(form->Handle(), 'M');
  ASSERT_TRUE(form->Edit1.Visible());
  plt::PressKey(form->Edit1.Handle(), VK_ESCAPE, false);
  EXPECT_FALSE(form->StopRequested());
  EXPECT_TRUE(form->Edit1.Visible());
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  ExpectEachAtOnePlace(names, 5);
}

TEST_F(WorkerTest, LaterDropsWaitTheirTurnAndEscForgetsThem) {
  const auto names = MakeTree(6);
  src.Write(L"second.txt", "second");
  src.Write(L"third.txt", "third");
  {
    WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, L"\\f3.txt"); });
    plt::SendDrop(form->Handle(), {src / L"t"});
    ASSERT_TRUE(hold.WaitReached());
    plt::SendDrop(form->Handle(), {src / L"second.txt"});  // taken at once, run after
    plt::Pump();
    EXPECT_EQ("second", ReadFile(src / L"second.txt"));
    hold.Release();
    ASSERT_TRUE(plt::WaitForDrops());
  }
  ExpectEachAtOnePlace(names, 6);
  EXPECT_EQ("second", ReadFile(dst / L"second.txt"));
  EXPECT_EQ(Counts(1, 0), Status());  // the last drop's counts
  // Esc forgets the drops waiting behind the running one.
  src.Write(L"second.txt", "again");
  WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, L"third.txt"); });
  plt::SendDrop(form->Handle(), {src / L"third.txt"});
  ASSERT_TRUE(hold.WaitReached());
  plt::SendDrop(form->Handle(), {src / L"second.txt"});
  TPopupMenu::Click(*form->popQ);
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ("third", ReadFile(src / L"third.txt"));
  EXPECT_EQ("again", ReadFile(src / L"second.txt"));
  EXPECT_EQ(Counts(0, 0) + L" (中止: 残り 1 件)", Status());
}

// The box of a refused move comes from the window, and the drop waiting behind runs only
// once it is closed.
TEST_F(WorkerTest, RefusedMoveShowsItsBoxBeforeTheNextDropRuns) {
  struct OrderUi : plt::RecordingUi {
    std::wstring watched;
    bool waitingWasUntouched = false;
    int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                       UINT flags) override {
      waitingWasUntouched = IsFile(watched);
      return RecordingUi::ShowMessageBox(owner, text, caption, flags);
    }
  } order;
  order.watched = src / L"next.txt";
  SetUi(&order);
  src.Write(L"first.txt", "1");
  src.Write(L"next.txt", "n");
  {
    WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, L"first.txt"); });
    plt::SendDrop(form->Handle(), {src / L"first.txt", src / L"gone.txt"});
    ASSERT_TRUE(hold.WaitReached());
    plt::SendDrop(form->Handle(), {src / L"next.txt"});
    hold.Release();
    ASSERT_TRUE(plt::WaitForDrops());
  }
  SetUi(&ui);
  ASSERT_EQ(1u, order.boxes.size());
  EXPECT_EQ(0u, order.boxes[0].text.find(L"ファイルが見つかりません.\n" + (src / L"gone.txt")));
  EXPECT_TRUE(order.waitingWasUntouched);
  EXPECT_EQ("1", ReadFile(dst / L"first.txt"));
  EXPECT_EQ("n", ReadFile(dst / L"next.txt"));
  EXPECT_EQ(Counts(1, 0), Status());
}

// A drop that ends while one of the program's dialogs is open waits for it: its counts, its
// notice colour and the next drop come once the dialog has answered, so the answer never
// paints over them and nothing starts under the dialog.
TEST_F(WorkerTest, DropEndingUnderAnOpenDialogWaitsForIt) {
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  dst.Write(L"b.txt", "kept");
  src.Write(L"c.txt", "c");
  dst.Write(L"c.txt", "kept");
  src.Write(L"d.txt", "d");
  WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, L"a.txt"); });
  plt::SendDrop(form->Handle(), {src / L"a.txt", src / L"b.txt"});
  ASSERT_TRUE(hold.WaitReached());
  plt::SendDrop(form->Handle(), {src / L"c.txt", src / L"d.txt"});
  const std::wstring before = Status();
  bool endedUnderTheDialog = false;
  std::wstring statusUnderTheDialog;
  ui.colorAnswers = {RGB(10, 20, 30)};
  ui.whileColorDialogOpen = [&] {
    hold.Release();
    endedUnderTheDialog = plt::PumpUntil([&] { return form->JobEnded(); });
    plt::Pump();  // the done message, and a timer tick or more
    plt::PumpUntil([] { return false; }, 300);
    statusUnderTheDialog = Status();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(IsFile(dst / L"d.txt"));  // the next drop waits
    EXPECT_EQ("c", ReadFile(src / L"c.txt"));
  };
  plt::PressKey(form->Handle(), 'L');
  ui.whileColorDialogOpen = nullptr;
  ASSERT_TRUE(endedUnderTheDialog);
  EXPECT_NE(Counts(1, 1), statusUnderTheDialog);
  EXPECT_EQ(before.substr(0, 6), statusUnderTheDialog.substr(0, 6));
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
  EXPECT_EQ("d", ReadFile(dst / L"d.txt"));
  EXPECT_EQ(Counts(1, 1), Status());  // the second drop's
  EXPECT_EQ(static_cast<TColor>(RGB(10, 20, 30)), form->Label1.Color());
  EXPECT_EQ(static_cast<TColor>(RGB(10, 20, 30) ^ 0x00FFFFFF), form->Color());  // its notice
}

// While files are being moved Windows is asked to hold a shutdown or logoff, with the
// reason it shows; the request is withdrawn once no drop runs or waits.
TEST_F(WorkerTest, ShutdownIsHeldWhileMovingAndAllowedAfter) {
  EXPECT_TRUE(ui.shutdownRequests.empty());  // the start's own job moves nothing
  EXPECT_EQ(TRUE, SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0));
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  {
    WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, L"a.txt"); });
    plt::SendDrop(form->Handle(), {src / L"a.txt"});
    ASSERT_TRUE(hold.WaitReached());
    plt::SendDrop(form->Handle(), {src / L"b.txt"});
    EXPECT_EQ(FALSE, SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0));
  }
  EXPECT_EQ((std::vector<std::wstring>{L"block: PathLeap はファイルを移動しています", L"allow"}),
            ui.shutdownRequests);
  EXPECT_EQ(TRUE, SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0));
  EXPECT_EQ("b", ReadFile(dst / L"b.txt"));
}

// Closing stops the drop and waits for the file in hand, however long it takes (a file on a
// hung share, say); after five seconds the window says which file it waits for.
TEST_F(WorkerTest, ClosingWaitsForTheFileInHandAndSaysWhich) {
  src.Write(L"slow.txt", "s");
  src.Write(L"next.txt", "n");
  WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, L"slow.txt"); });
  hold.keepThroughStop = true;
  plt::SendDrop(form->Handle(), {src / L"slow.txt", src / L"next.txt"});
  ASSERT_TRUE(hold.WaitReached());
  // Watched from another thread: the window is busy closing. Its status bar answers it.
  const HWND bar = form->StatusBar1.Handle();
  std::wstring told;
  DWORD toldAfter = 0;
  const DWORD start = GetTickCount();
  {
    // When the notice is set, on the window's thread, a spy there tells the watcher.
    HANDLE noticed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD noticedAt = 0;
    plt::MessageSpy spy(bar, SB_SETTEXTW, false);
    spy.onMessage = [&](WPARAM, LPARAM text) {
      if (!noticedAt && std::wstring(reinterpret_cast<const wchar_t*>(text)).find(L"待って") !=
                            std::wstring::npos) {
        noticedAt = GetTickCount();
        SetEvent(noticed);
      }
    };
    std::thread watcher([&] {
      wchar_t text[1024] = L"";
      DWORD_PTR length = 0;
      if (WaitForSingleObject(noticed, 30000) == WAIT_OBJECT_0 &&
          SendMessageTimeoutW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 1000,
                              &length) &&
          std::wstring(text).find(L"待って") != std::wstring::npos) {
        told = text;
        toldAfter = noticedAt - start;
      }
      hold.Release();
    });
    PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
    plt::Pump();
    watcher.join();
    CloseHandle(noticed);
  }
  EXPECT_TRUE(Application.Terminated());
  EXPECT_EQ(L"移動の終わりを待っています: " + (src / L"slow.txt"), told);
  EXPECT_GE(toldAfter, Form1->kWaitNoticeAfterMs);
  form.reset();
  Application.ResetTerminated();
  EXPECT_EQ("n", ReadFile(src / L"next.txt"));  // the rest was not moved
  EXPECT_NE(IsFile(src / L"slow.txt"), IsFile(dst / L"slow.txt"));
}

// The running drop keeps the folders shown when it was dropped, whatever changes them.
TEST_F(WorkerTest, DestinationChangedDuringADropTakesEffectForLaterDrops) {
  TempDir other(L"other");
  const std::vector<std::function<void()>> changes{
      [&] { plt::PressKey(form->Handle(), 'E'); },  // swap
      [&] {
        ui.browseAnswers.push_back(plt::TrimLast(other.Path()));
        plt::PressKey(form->Handle(), 'T');
      },
      [&] {
        plt::PressKey(form->Handle(), 'M');
        form->Edit1.SetText(other.Path() + L"made");
        plt::PressKey(GetFocus(), 'M');
      }};
  for (size_t c = 0; c < changes.size(); ++c) {
    SCOPED_TRACE(c);
    Restart(Args());
    src.Write(L"a.txt", "a");
    src.Write(L"b.txt", "b");
    {
      WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, L"b.txt"); });
      plt::SendDrop(form->Handle(), {src / L"a.txt", src / L"b.txt"});
      ASSERT_TRUE(hold.WaitReached());
      changes[c]();
      EXPECT_NE(dst.Path(), form->Label1.Caption());
      hold.Release();
      ASSERT_TRUE(plt::WaitForDrops());
    }
    EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
    EXPECT_EQ("b", ReadFile(dst / L"b.txt"));
    DeleteFileW((dst / L"a.txt").c_str());
    DeleteFileW((dst / L"b.txt").c_str());
    // A later drop goes where the window now points.
    const std::wstring now = form->Label1.Caption(), from = form->Caption();
    plt::WriteFileData(from + L"c.txt", "c");
    plt::DropFiles(form->Handle(), {from + L"c.txt"});
    EXPECT_EQ("c", ReadFile(now + L"c.txt"));
    DeleteFileW((now + L"c.txt").c_str());
  }
}

// Closing during a drop stops it after the file in hand, saves the settings and loses
// nothing, however it comes: the close message, Ctrl+X, or the end of the session.
TEST_F(WorkerTest, ClosingDuringADropStopsItAndSavesTheSettings) {
  const std::vector<std::function<void()>> closes{
      [&] { PostMessageW(form->Handle(), WM_CLOSE, 0, 0); },
      [&] { plt::PressKey(form->Handle(), 'X'); },
      [&] { SendMessageW(form->Handle(), WM_ENDSESSION, TRUE, 0); }};
  for (size_t c = 0; c < closes.size(); ++c) {
    SCOPED_TRACE(c);
    Restart(Args());
    const auto names = MakeTree(30);
    form->SetLeft(200 + static_cast<int>(c));
    WorkerHold hold([&](const std::wstring& source) { return EndsWith(source, L"\\f9.txt"); });
    plt::SendDrop(form->Handle(), {src / L"t"});
    ASSERT_TRUE(hold.WaitReached());
    const DWORD start = GetTickCount();
    closes[c]();
    plt::Pump();
    if (c < 2) {
      EXPECT_TRUE(Application.Terminated());
      form.reset();  // the end of the program: the worker is waited for, the settings saved
    }
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_EQ(std::to_string(200 + c), IniValue(dst.Path(), "Left"));
    if (c == 2) {
      EXPECT_TRUE(form->StopRequested());
    }
    int moved = 0;
    for (const auto& n : names) moved += IsFile(dst / n);
    ExpectEachAtOnePlace(names, moved);
    EXPECT_LT(moved, 30);
    form.reset();
    Application.ResetTerminated();
    plt::RemoveTree(src / L"t");
    plt::RemoveTree(dst / L"t");
  }
}
