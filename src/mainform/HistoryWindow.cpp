// The history window: its controls, its rows as the reader posts them, and its keys.
#include "mainform/HistoryWindow.h"

#include <windows.h>
#include <commctrl.h>

#include "mainform/PLmain.h"
#include "platform/application.h"
#include "platform/ui_seam.h"
#include "platform/uitext.h"

namespace pl {

namespace {

// Shows the kept drops as a virtual list fed from rows_, with matching entries below it and
// buttons that hand the work to the main window. StartReading empties the rows and starts the
// reader; posted drops arrive in TakeDrop, which joins a drop to the row that continued it or
// opens a new one, and ShowRows tells the list how many rows there are. The list stores no text,
// so FillCells must run, and the item be redrawn, whenever a row's drops or progress change.
// UpdateButtons decides what the selected row allows, and the actions go by the buttons' enabled
// state.
constexpr int kColumns = 5;
constexpr const uitext::Text* kColumnTitle[kColumns] = {
    &uitext::kColumnWhen, &uitext::kColumnWhat, &uitext::kColumnFrom, &uitext::kColumnTo,
    &uitext::kColumnState};
// What the settings keep, in pixels at 96 dots per inch: the window's size, then each
// column's width; each value with its default and the range it is taken from.
constexpr char kSection[] = "History";
constexpr const char* kKey[HistoryWindow::kKept] = {"Width",   "Height",  "Column1", "Column2",
                                                    "Column3", "Column4", "Column5"};
constexpr int kDefault[HistoryWindow::kKept] = {760, 440, 130, 250, 170, 170, 130};
constexpr int kLeast[HistoryWindow::kKept] = {420, 260, 0, 0, 0, 0, 0};
constexpr int kMost[HistoryWindow::kKept] = {10000, 10000, 4000, 4000, 4000, 4000, 4000};

void AddColumn(HWND list, int i, const uitext::Text& title, int width) {
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  c.pszText = const_cast<wchar_t*>(uitext::T(title));
  c.cx = width;
  c.iSubItem = i;
  SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
}

const uitext::Text& StateText(history::State s) {
  using history::State;
  switch (s) {
    case State::Stopped: return uitext::kStateStopped;
    case State::Failed: return uitext::kStateFailed;
    case State::PartlyBack: return uitext::kStatePartlyBack;
    case State::Back: return uitext::kStateBack;
    case State::Forgotten: return uitext::kStateForgotten;
    case State::Unreadable: return uitext::kStateUnreadable;
    case State::Moving: return uitext::kStateMoving;
    default: return uitext::kStateMoved;
  }
}

// A row's drops as the drops themselves.
struct Each {
  using Parts = std::vector<std::unique_ptr<history::Drop>>;
  struct Iter {
    Parts::const_iterator at;
    const history::Drop& operator*() const { return **at; }
    Iter& operator++() {
      ++at;
      return *this;
    }
    bool operator!=(const Iter& o) const { return at != o.at; }
  };
  // Keeps a reference, so the row must outlive the loop and its parts must not change during it.
  // The order is the row's own, newest drop first.
  explicit Each(const Parts& parts) : parts(parts) {}
  Iter begin() const { return {parts.begin()}; }
  Iter end() const { return {parts.end()}; }
  const Parts& parts;
};

}  // namespace

// The steps depend on each other: LoadPlace scales by dpi_ and gives the bounds and column widths,
// MakeFont must precede CreateControls, which gives each control the font, the reader needs hwnd_,
// and StartReading needs both the reader and the list.
HistoryWindow::HistoryWindow(TForm1& form) : form_(form), dpi_(form.Dpi()) {
  const HWND owner = form.Handle();
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  LoadPlace();
  int width = place_[0], height = place_[1];
  // Centred on the screen of the main window.
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &mi);
  const RECT& work = mi.rcWork;
  width = std::min<int>(width, work.right - work.left);
  height = std::min<int>(height, work.bottom - work.top);
  const int left = work.left + (work.right - work.left - width) / 2;
  const int top = work.top + (work.bottom - work.top - height) / 2;
  const RECT bounds{left, top, left + width, top + height};
  CreateHandle({L"PathLeapHistory", 0, true}, WS_EX_CONTROLPARENT,
               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, bounds, owner);
  SetText(uitext::T(uitext::kHistoryTitle));
  MakeFont();
  CreateControls();
  Layout();
  reader_ = std::make_unique<history::Reader>(hwnd_, kHistoryDropMessage, kHistoryDoneMessage);
  ShowWindow(hwnd_, SW_SHOW);
  SetFocus(Item(kList));
  SetTimer(hwnd_, kProgressTimer, kProgressMs, nullptr);
  StartReading();
}

// Closing here, while the members still exist, lets WM_DESTROY reach this class's HandleMessage
// and stop the reader; once this destructor is done, a virtual call would no longer come here.
HistoryWindow::~HistoryWindow() { Close(); }

void HistoryWindow::BringForward() {
  if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  SetForegroundWindow(hwnd_);
  SetActiveWindow(hwnd_);
}

void HistoryWindow::Close() {
  if (!hwnd_) return;
  // Before the window goes, since the size and the column widths are asked of it and its list.
  SavePlace();
  HWND window = hwnd_;
  DestroyWindow(window);  // its WM_DESTROY stops the reader
  hwnd_ = nullptr;
}

// Takes the face and weight of the system's message font but sets its own height, 9 points at
// dpi_: 12 pixels at 96, 18 at 144. The minus sign makes it the height of the characters, not of
// the cell.
void HistoryWindow::MakeFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW lf = metrics.lfMessageFont;
  // The system gives it at its own density; the window may be on another screen.
  lf.lfHeight = -MulDiv(9, dpi_, 72);
  font_.reset(CreateFontIndirectW(&lf));
}

void HistoryWindow::CreateControls() {
  namespace t = uitext;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  auto make = [&](DWORD ex, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    HWND c = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return c;
  };
  make(0, L"STATIC", T(t::kHistorySearch), SS_LEFT | SS_CENTERIMAGE, kSearchLabel);
  make(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, kSearch);
  // LVS_OWNERDATA leaves the texts in rows_: the list knows a count and asks for cells through
  // LVN_GETDISPINFOW. With LVS_SINGLESEL, Selected has one row at most to find.
  HWND list = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                   WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                   kList);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (int i = 0; i < kColumns; ++i) AddColumn(list, i, *kColumnTitle[i], place_[2 + i]);
  HWND entries = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                      WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, kEntries);
  SendMessageW(entries, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  AddColumn(entries, 0, t::kColumnEntry, Scale(300));
  AddColumn(entries, 1, t::kColumnTarget, Scale(300));
  AddColumn(entries, 2, t::kColumnOutcome, Scale(100));
  make(0, L"BUTTON", T(t::kHistoryUndo), WS_TABSTOP | BS_PUSHBUTTON, kUndo);
  make(0, L"BUTTON", T(t::kHistoryRest), WS_TABSTOP | BS_PUSHBUTTON, kRest);
  make(0, L"BUTTON", T(t::kHistoryOpen), WS_TABSTOP | BS_PUSHBUTTON, kOpen);
  make(0, L"BUTTON", T(t::kHistoryLog), WS_TABSTOP | BS_PUSHBUTTON, kLog);
  UpdateButtons();
}

// Works from both ends: the search line at the top, the buttons and entries at fixed heights from
// the bottom, and the list takes what is between. With a client height of 400 at 96 dpi the
// buttons start at 368, the entries at 252 and the list at 38, leaving it 208. In a small window
// the differences could go negative, hence the floors of 0.
void HistoryWindow::Layout() {
  RECT r;
  GetClientRect(hwnd_, &r);
  const int m = Scale(8), h = Scale(24), gap = Scale(6);
  const int labelWidth = Scale(90);
  MoveWindow(Item(kSearchLabel), m, m, labelWidth, h, TRUE);
  MoveWindow(Item(kSearch), m + labelWidth, m, std::max(0, int(r.right) - 2 * m - labelWidth), h, TRUE);
  const int buttonsTop = r.bottom - m - h;
  // Wide enough for the longest of the buttons' words in either language.
  const int w = Scale(150);
  // Relies on kUndo, kRest, kOpen and kLog being consecutive in Control.
  for (int i = 0; i < 4; ++i)
    MoveWindow(Item(static_cast<Control>(kUndo + i)), m + i * (w + gap), buttonsTop, w, h, TRUE);
  const int entriesHeight = Scale(110);
  const int entriesTop = buttonsTop - gap - entriesHeight;
  const int listTop = m + h + gap;
  MoveWindow(Item(kList), m, listTop, std::max(0, int(r.right) - 2 * m),
             std::max(0, entriesTop - gap - listTop), TRUE);
  MoveWindow(Item(kEntries), m, entriesTop, std::max(0, int(r.right) - 2 * m), entriesHeight, TRUE);
}

// A value that does not read, or is out of reason, costs only itself.
void HistoryWindow::LoadPlace() {
  SettingsScope scope;
  for (int i = 0; i < kKept; ++i) {
    const int v = scope.ini().ReadInteger(kSection, kKey[i], kDefault[i]);
    // The range is checked on the kept value, before scaling: a width of 300 is below 420 and
    // becomes 760, which at 144 dpi is 1140 pixels.
    place_[i] = Scale(v < kLeast[i] || v > kMost[i] ? kDefault[i] : v);
  }
}

void HistoryWindow::SavePlace() {
  WINDOWPLACEMENT place{};
  place.length = sizeof place;
  if (!GetWindowPlacement(hwnd_, &place)) return;
  // The restored size, also when the window is maximized or minimized.
  const RECT& r = place.rcNormalPosition;
  place_[0] = r.right - r.left;
  place_[1] = r.bottom - r.top;
  for (int i = 0; i < kColumns; ++i)
    place_[2 + i] = static_cast<int>(SendMessageW(Item(kList), LVM_GETCOLUMNWIDTH, i, 0));
  SettingsScope scope;
  // Back to 96 dpi, the reverse of LoadPlace: 1140 pixels at 144 are kept as 760.
  for (int i = 0; i < kKept; ++i) scope.ini().WriteInteger(kSection, kKey[i], MulDiv(place_[i], 96, dpi_));
}

// Leaves keep_ alone, since JobEnded and the search timer set it just before to have the same drop
// selected again. Drops of the earlier reading may still be queued; the new number in reading_
// makes HandleMessage discard them.
void HistoryWindow::StartReading() {
  rows_.clear();
  shown_ = 0;
  select_ = -1;
  KillTimer(hwnd_, kRowsTimer);
  SendMessageW(Item(kList), LVM_SETITEMCOUNT, 0, 0);
  SendMessageW(Item(kEntries), LVM_DELETEALLITEMS, 0, 0);
  reading_ = reader_->Start(form_.JournalFolder(), search_);
  readingDone_ = false;
  UpdateButtons();
}

void HistoryWindow::JobEnded() {
  if (!IsOpen()) return;
  // Without a selection keep_ stays as it is: a reading cut short before the kept drop arrived
  // still wants it.
  if (const Row* row = Selected()) keep_ = row->parts.front()->id;
  StartReading();
}

// A drop that moved the rest of another is shown in that one's row: only the rest of a
// drop cut short, of the same folders, since a row goes back as a whole.
bool HistoryWindow::RestOf(const history::Drop& rest, const history::Drop& drop) {
  return !rest.restOf.empty() && rest.restOf == drop.id && drop.cutShort && drop.hasItems &&
         drop.state != history::State::Unreadable && SameFolder(rest.source, drop.source) &&
         SameFolder(rest.destination, drop.destination);
}

// Relies on the drops coming newest first, so a rest is here before the drop it continued. Each
// row is asked by its last part, the oldest so far: if C continued B and B continued A, C opens a
// row, B joins it through C's restOf and A through B's, giving the parts C, B, A.
void HistoryWindow::TakeDrop(std::unique_ptr<history::Drop> drop) {
  HWND list = Item(kList);
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    if (!RestOf(*row.parts.back(), *drop)) continue;
    row.parts.push_back(std::move(drop));
    FillCells(row);
    SendMessageW(list, LVM_REDRAWITEMS, i, i);
    // The selection has not changed, so no LVN_ITEMCHANGED will come to refresh the entries below.
    if (static_cast<int>(i) == SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED))
      ShowEntries();
    return;
  }
  rows_.emplace_back();
  rows_.back().parts.push_back(std::move(drop));
  FillCells(rows_.back());
  // A row is recognised by its newest drop, whose id is what keep_ holds. With nothing to keep,
  // the first row is chosen. select_ is only a wish until ShowRows has given the list the row.
  const bool kept = !keep_.empty() && rows_.back().parts.front()->id == keep_;
  if (kept || (keep_.empty() && rows_.size() == 1)) select_ = static_cast<int>(rows_.size()) - 1;
  // The first row at once, the others a few times a second: the list's count costs the
  // window a repaint each time it is set.
  if (shown_ == 0)
    ShowRows();
  else
    SetTimer(hwnd_, kRowsTimer, kRowsMs, nullptr);
}

void HistoryWindow::ShowRows() {
  KillTimer(hwnd_, kRowsTimer);
  HWND list = Item(kList);
  // The count must be set before the selection: the list cannot select a row it does not know of.
  if (shown_ != rows_.size()) {
    shown_ = rows_.size();
    SendMessageW(list, LVM_SETITEMCOUNT, shown_, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  }
  if (select_ >= 0) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(select_), reinterpret_cast<LPARAM>(&item));
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(select_), FALSE);
    // Done once, so that later batches of rows do not undo a selection the user has made since.
    select_ = -1;
  }
  InvalidateRect(list, nullptr, FALSE);
}

void HistoryWindow::Finished() {
  ShowRows();
  readingDone_ = true;
  keep_.clear();
  UpdateButtons();
}

// The row as a whole: when and where the first drop went, what all of them did, and the
// state of the last.
void HistoryWindow::FillCells(Row& row) const {
  namespace t = uitext;
  using uitext::Grouped;
  using history::State;
  // Parts run newest to oldest, so the first drop made is at the back and the last at the front.
  const history::Drop& first = *row.parts.back();
  const history::Drop& last = *row.parts.front();
  row.cells[0] = first.time.empty() ? first.id : first.time;
  row.cells[2] = first.source;
  row.cells[3] = first.destination;
  if (first.state == State::Unreadable) {
    row.cells[1].clear();
    row.cells[4] = T(t::kStateUnreadable);
    return;
  }
  ULONGLONG moved = 0;
  size_t back = 0, partly = 0;
  for (const history::Drop& d : Each(row.parts)) {
    moved += d.moved;
    back += d.state == State::Back;
    partly += d.state == State::PartlyBack;
  }
  // Moved files add up over the parts, but what was left is the last part's alone, since each rest
  // took up what the one before had left: 60 of 100 moved with 40 left, then those 40 moved, reads
  // 100 moved and 0 left.
  row.cells[1] = history::Fill(T(last.copy ? t::kWhatCopied : t::kWhatMoved),
                               {Grouped(moved).c_str(), Grouped(last.notMoved).c_str(),
                                Grouped(last.left).c_str()});
  if (first.total) row.cells[1] += history::Fill(T(t::kWhatOf), {Grouped(*first.total).c_str()});
  State state = last.state;
  // One part of two taken back gives PartlyBack even if the last was stopped; Back needs them all.
  if (back == row.parts.size()) state = State::Back;
  else if (back + partly > 0) state = State::PartlyBack;
  row.cells[4] = row.progress.empty() ? T(StateText(state)) : row.progress;
  if (row.parts.size() > 1) row.cells[4] += T(t::kStateContinued);
}

void HistoryWindow::ShowEntries() {
  namespace t = uitext;
  HWND entries = Item(kEntries);
  SendMessageW(entries, LVM_DELETEALLITEMS, 0, 0);
  const Row* row = Selected();
  if (!row) return;
  int n = 0;
  ULONGLONG matches = 0;
  auto add = [&](const std::wstring& a, const std::wstring& b, const wchar_t* c) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = n;
    item.pszText = const_cast<wchar_t*>(a.c_str());
    SendMessageW(entries, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<wchar_t*>(b.c_str());
    SendMessageW(entries, LVM_SETITEMTEXTW, n, reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 2;
    item.pszText = const_cast<wchar_t*>(c);
    SendMessageW(entries, LVM_SETITEMTEXTW, n, reinterpret_cast<LPARAM>(&item));
    ++n;
  };
  size_t shown = 0;
  for (const history::Drop& d : Each(row->parts)) {
    matches += d.matches;
    for (const history::Entry& e : d.entries) {
      const uitext::Text& what = e.what == history::Entry::Moved      ? t::kEntryMoved
                                 : e.what == history::Entry::NotMoved ? t::kEntryNotMoved
                                                                      : t::kEntryLeft;
      add(e.source, e.target, T(what));
      ++shown;
    }
  }
  // A drop counts all its matches but holds just the first ones: with 120 matches and 50 entries,
  // a closing line tells of 70 more.
  if (matches > shown)
    add(history::Fill(T(t::kEntryMore), {uitext::Grouped(matches - shown).c_str()}), L"", L"");
}

void HistoryWindow::UpdateButtons() {
  using history::State;
  const Row* row = Selected();
  bool undo = false, rest = false, open = false;
  if (row) {
    const history::Drop& last = *row->parts.front();
    bool anyBack = true;
    // Ends true only if each part is Back; undo stays possible while one part is not.
    for (const history::Drop& d : Each(row->parts)) anyBack = anyBack && d.state == State::Back;
    const State s = last.state;
    const bool readable = row->parts.back()->state != State::Unreadable;
    undo = readable && !anyBack && s != State::Forgotten && s != State::Moving &&
           s != State::Unreadable && row->progress.empty();
    // Asks the newest part alone: an older part's rest has been taken up by the one after it.
    rest = readable && (s == State::Stopped || s == State::Failed) && last.hasItems;
    open = readable && !last.lastTarget.empty();
  }
  EnableWindow(Item(kUndo), undo);
  EnableWindow(Item(kRest), rest);
  EnableWindow(Item(kOpen), open);
}

HistoryWindow::Row* HistoryWindow::Selected() {
  if (!hwnd_) return nullptr;
  const LRESULT i = SendMessageW(Item(kList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  return i >= 0 && static_cast<size_t>(i) < rows_.size() ? &rows_[static_cast<size_t>(i)] : nullptr;
}

// A drop of other folders than this window's is named and asked about first.
void HistoryWindow::UndoSelected() {
  namespace t = uitext;
  Row* row = Selected();
  if (!row || !IsWindowEnabled(Item(kUndo))) return;
  const history::Drop& first = *row->parts.back();
  if (!SameFolder(first.source, form_.Caption()) ||
      !SameFolder(first.destination, form_.Label1.Caption())) {
    ULONGLONG files = 0;
    // What is still to be taken back; the minimum keeps the unsigned difference from wrapping
    // should undone exceed moved.
    for (const history::Drop& d : Each(row->parts)) files += d.moved - std::min(d.moved, d.undone);
    const std::wstring text = history::Fill(
        T(t::kUndoOtherAsk), {first.time.c_str(), uitext::Grouped(files).c_str(),
                              first.source.c_str(), first.destination.c_str()});
    int answer;
    {
      ModalScope modal;
      answer = Ui().ShowMessageBox(hwnd_, text, Application.Title(), MB_YESNO | MB_ICONQUESTION);
    }
    if (answer != IDYES) return;
  }
  // The latest first: a rest moved later goes back before the drop it continued.
  for (const history::Drop& d : Each(row->parts)) form_.UndoDropById(d.id);
}

void HistoryWindow::MoveRest() {
  const Row* row = Selected();
  if (!row || !IsWindowEnabled(Item(kRest))) return;
  const history::Drop& last = *row->parts.front();
  form_.MoveRestOf(last.id, last.source, last.destination, last.copy);
}

void HistoryWindow::OpenDestination() {
  const Row* row = Selected();
  // Enter and a double click come here without the button, so its state is checked again.
  if (!row || !IsWindowEnabled(Item(kOpen))) return;
  form_.OpenFolder(row->parts.front()->lastTarget);
}

// What the main window's undo of a row's drop has done so far, in its row.
void HistoryWindow::ShowProgress() {
  std::wstring id;
  int64_t done = 0, total = -1;
  std::wstring now;
  if (form_.UndoRunning(id, done, total))
    now = history::Fill(T(uitext::kStateTakingBack),
                        {uitext::Grouped(done).c_str(),
                         total >= 0 ? uitext::Grouped(total).c_str() : L"?"});
  // A row is found by the id of any of its parts. When no undo runs, now is empty, so a row that
  // had progress gets its state text back and the Undo button is judged again.
  for (size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    std::wstring progress;
    for (const history::Drop& d : Each(row.parts))
      if (!now.empty() && d.id == id) progress = now;
    if (progress == row.progress) continue;
    row.progress = progress;
    FillCells(row);
    SendMessageW(Item(kList), LVM_REDRAWITEMS, i, i);
    UpdateButtons();
  }
}

}  // namespace pl
