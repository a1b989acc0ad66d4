// The history window's messages: the reader's rows, the list's notices, the commands and
// the keys a dialog box has (Tab, Enter, Esc and the buttons' letters, through the message
// loop's IsDialogMessage).
#include <windows.h>
#include <commctrl.h>

#include "mainform/HistoryWindow.h"
#include "mainform/PLmain.h"
#include "platform/application.h"

namespace pl {

// Turns what reaches the window into calls on its other methods. Each posted drop is owned here
// from its arrival, so one with an outdated reading number is freed rather than shown. Typing
// starts a timer, and only when that fires does a new reading begin; two more timers show waiting
// rows and the progress of an undo. OnNotify answers the virtual list from rows_ and follows its
// selection, while OnCommand runs the buttons and keys. WM_DESTROY must stop the reader before it
// empties the queue, or drops posted afterwards would leak.
LRESULT HistoryWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kHistoryDropMessage: {
      std::unique_ptr<history::Drop> drop(reinterpret_cast<history::Drop*>(lp));
      if (static_cast<unsigned>(wp) == reading_ && !readingDone_) TakeDrop(std::move(drop));
      return 0;
    }
    case kHistoryDoneMessage:
      if (static_cast<unsigned>(wp) == reading_) Finished();
      return 0;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lp));
    case WM_COMMAND: OnCommand(LOWORD(wp), HIWORD(wp)); return 0;
    case WM_NEXTDLGCTL:
      // With lp set, wp is the control itself; otherwise wp tells whether to go backwards.
      if (lp)
        SetFocus(reinterpret_cast<HWND>(wp));
      else
        NextControl(wp != 0);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) focus_ = focus;
      } else {
        SetFocus(focus_ && IsWindow(focus_) ? focus_ : Item(kList));
      }
      return 0;
    case WM_SIZE: Layout(); return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      info->ptMinTrackSize = {Scale(420), Scale(260)};
      return 0;
    }
    case WM_DPICHANGED: {
      // The old density is needed for the columns: 130 pixels at 96 become 195 at 144. dpi_
      // changes first because MakeFont and Layout read it.
      const int old = dpi_;
      dpi_ = HIWORD(wp);
      const RECT& r = *reinterpret_cast<const RECT*>(lp);
      MakeFont();
      for (HWND c = GetWindow(hwnd_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
      for (HWND list : {Item(kList), Item(kEntries)})
        for (int i = 0; i < 5; ++i) {
          const int w = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
          // The entries have three columns; a width of 0, as for the missing two, is passed over.
          if (w > 0) SendMessageW(list, LVM_SETCOLUMNWIDTH, i, MulDiv(w, dpi_, old));
        }
      SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      // Needed even if the size stays the same, when no WM_SIZE comes.
      Layout();
      return 0;
    }
    case WM_TIMER:
      if (wp == kProgressTimer) ShowProgress();
      if (wp == kRowsTimer) ShowRows();
      if (wp == kSearchTimer) {
        KillTimer(hwnd_, kSearchTimer);
        searchPending_ = false;
        search_ = WindowText(Item(kSearch));
        // Noted before StartReading clears the rows, or the selection would be lost.
        if (const Row* row = Selected()) keep_ = row->parts.front()->id;
        StartReading();
      }
      return 0;
    case WM_CLOSE: Close(); return 0;
    case WM_DESTROY: {
      KillTimer(hwnd_, kProgressTimer);
      KillTimer(hwnd_, kSearchTimer);
      KillTimer(hwnd_, kRowsTimer);
      searchPending_ = false;
      if (reader_) reader_->Stop();
      // Rows posted and not taken are freed here.
      MSG m;
      while (PeekMessageW(&m, hwnd_, kHistoryDropMessage, kHistoryDropMessage, PM_REMOVE))
        delete reinterpret_cast<history::Drop*>(m.lParam);
      readingDone_ = true;
      Application.SetDialogWindow(nullptr);
      return 0;
    }
  }
  return Default(msg, wp, lp);
}

LRESULT HistoryWindow::OnNotify(const NMHDR& nm) {
  if (nm.idFrom != kList) return 0;
  switch (nm.code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(nm)).item;
      // While a reading starts, the list may ask for a row that rows_ has just lost.
      if (!(item.mask & LVIF_TEXT) || item.iItem < 0 ||
          static_cast<size_t>(item.iItem) >= rows_.size() || item.iSubItem < 0 ||
          item.iSubItem >= 5 || item.cchTextMax <= 0)
        return 0;
      const std::wstring& text = rows_[static_cast<size_t>(item.iItem)].cells[static_cast<size_t>(item.iSubItem)];
      // Copied into the list's buffer, cut to leave room for the ending zero: a buffer of 260
      // takes 259 characters.
      const size_t n = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
      text.copy(item.pszText, n);
      item.pszText[n] = L'\0';
      return 0;
    }
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(nm);
      if (change.uChanged & LVIF_STATE) {
        ShowEntries();
        UpdateButtons();
      }
      return 0;
    }
    case NM_DBLCLK: OpenDestination(); return 0;
  }
  return 0;
}

void HistoryWindow::OnCommand(int id, int code) {
  switch (id) {
    case IDOK: OpenDestination(); return;  // Enter
    case IDCANCEL: Close(); return;        // Esc
    case kSearch:
      if (code == EN_CHANGE) {
        // Reading() counts the wait as reading. Each change restarts the timer, so the search
        // begins 200 ms after the last one.
        searchPending_ = true;
        SetTimer(hwnd_, kSearchTimer, kSearchMs, nullptr);
      }
      return;
    case kUndo: if (code == BN_CLICKED) UndoSelected(); return;
    case kRest: if (code == BN_CLICKED) MoveRest(); return;
    case kOpen: if (code == BN_CLICKED) OpenDestination(); return;
    case kLog: if (code == BN_CLICKED) form_.popRClick(form_.popR); return;
  }
}

void HistoryWindow::NextControl(bool previous) {
  // Disabled controls are passed over, and the last leads round to the first.
  HWND next = GetNextDlgTabItem(hwnd_, GetFocus(), previous);
  if (next) SetFocus(next);
}

}  // namespace pl
