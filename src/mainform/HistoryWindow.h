// The history of drops: a window of its own, owned by the main window, that lists every
// kept drop of this user (newest first), finds where a name went, and takes back, moves the
// rest of or opens the destination of the drop chosen. The journals are read on a thread of
// its own; everything it does to files goes through the main window's worker.
#pragma once
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mainform/HistoryRead.h"
#include "platform/graphics.h"
#include "platform/window.h"

namespace pl {

class HistoryWindow : public TWindow {
 public:
  // What it asks of the main window.
  struct Calls {
    std::function<std::wstring()> journalDir;
    // This window's folders: source, destination.
    std::function<std::pair<std::wstring, std::wstring>()> folders;
    std::function<void(const std::wstring& id)> undo;
    std::function<void(const std::wstring& id, const std::wstring& source,
                       const std::wstring& destination)> moveRest;
    std::function<void(const std::wstring& folder)> openFolder;
    std::function<void()> openLog;
    // The undo running now: its drop's id, files done and of how many (-1: not known).
    std::function<bool(std::wstring& id, int64_t& done, int64_t& total)> undoRunning;
  };
  enum Control { kSearchLabel = 101, kSearch, kList, kEntries, kUndo, kRest, kOpen, kLog };

  HistoryWindow(HWND owner, int dpi, Calls calls);
  ~HistoryWindow() override;
  bool IsOpen() const { return hwnd_ != nullptr && IsWindow(hwnd_); }
  void BringForward();
  void Close();
  // A job of the main window ended: the rows are read again.
  void JobEnded();
  // Reading (or about to read) the journals.
  bool Reading() const { return !readingDone_ || searchPending_; }
  HWND Item(Control c) const { return GetDlgItem(hwnd_, c); }
  size_t RowCount() const { return rows_.size(); }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // One row: a drop, and the drops that moved its rest (newest first).
  struct Row {
    std::vector<history::Drop> parts;
    std::array<std::wstring, 5> cells;
    std::wstring progress;  // an undo of it running now
  };
  void CreateControls();
  void MakeFont();
  void Layout();
  void LoadPlace(int& width, int& height);
  void SavePlace();
  void StartReading();
  void TakeDrop(std::unique_ptr<history::Drop> drop);
  void Finished();
  void FillCells(Row& row) const;
  void ShowEntries();
  void UpdateButtons();
  LRESULT OnNotify(const NMHDR& nm);
  void OnCommand(int id, int code);
  Row* Selected();
  void UndoSelected();
  void MoveRest();
  void OpenDestination();
  void ShowProgress();
  void NextControl(bool previous);
  int Scale(int v) const { return MulDiv(v, dpi_, 96); }
  static constexpr UINT_PTR kProgressTimer = 1, kSearchTimer = 2;
  static constexpr UINT kProgressMs = 250, kSearchMs = 200;  // a search waits for typing to pause

  Calls calls_;
  int dpi_;
  FontHandle font_;
  std::unique_ptr<history::Reader> reader_;
  unsigned reading_ = 0;  // the reading whose rows are taken
  bool readingDone_ = true;
  HWND focus_ = nullptr;  // the control that had the keys when the window was left
  bool searchPending_ = false;
  std::wstring search_;
  std::vector<Row> rows_;
  std::wstring keep_;  // the id selected before the rows were read again
};

// Posted by the history's reader.
constexpr UINT kHistoryDropMessage = WM_APP + 20;
constexpr UINT kHistoryDoneMessage = WM_APP + 21;

}  // namespace pl
