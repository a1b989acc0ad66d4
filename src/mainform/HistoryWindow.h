// The history of drops: a window of its own, owned by the main window, that lists every
// kept drop of this user (newest first), finds where a name went, and takes back, moves the
// rest of or opens the destination of the drop chosen. The journals are read on a thread of
// its own; everything it does to files goes through the main window's worker.
#pragma once
#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "mainform/HistoryRead.h"
#include "platform/graphics.h"
#include "platform/window.h"

namespace pl {

class TForm1;

class HistoryWindow : public TWindow {
 public:
  enum Control { kSearchLabel = 101, kSearch, kList, kEntries, kUndo, kRest, kOpen, kLog };

  // Owned by the main window, whose worker does what the history asks.
  explicit HistoryWindow(TForm1& form);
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
  static constexpr int kKept = 7;  // the settings it keeps

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // One row: a drop, and the drops that moved its rest (newest first).
  struct Row {
    std::vector<std::unique_ptr<history::Drop>> parts;
    std::array<std::wstring, 5> cells;
    std::wstring progress;  // an undo of it running now
  };
  void CreateControls();
  void MakeFont();
  void Layout();
  void LoadPlace();
  void SavePlace();
  void StartReading();
  static bool RestOf(const history::Drop& rest, const history::Drop& drop);
  void TakeDrop(std::unique_ptr<history::Drop> drop);
  void Finished();
  void ShowRows();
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
  static constexpr UINT_PTR kProgressTimer = 1, kSearchTimer = 2, kRowsTimer = 3;
  static constexpr UINT kProgressMs = 250, kSearchMs = 200, kRowsMs = 100;  // a search waits for typing to pause

  TForm1& form_;
  int place_[kKept] = {};  // the size and the columns' widths, in pixels
  int dpi_;
  FontHandle font_;
  std::unique_ptr<history::Reader> reader_;
  unsigned reading_ = 0;  // the reading whose rows are taken
  bool readingDone_ = true;
  HWND focus_ = nullptr;  // the control that had the keys when the window was left
  bool searchPending_ = false;
  std::wstring search_;
  std::vector<Row> rows_;
  size_t shown_ = 0;  // rows the list has been told of
  int select_ = -1;   // the row to select once shown
  std::wstring keep_;  // the id selected before the rows were read again
};

// Posted by the history's reader.
constexpr UINT kHistoryDropMessage = WM_APP + 20;
constexpr UINT kHistoryDoneMessage = WM_APP + 21;

}  // namespace pl
