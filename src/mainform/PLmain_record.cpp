// The record of drops beside the settings file, and the undo item that names what Ctrl+Z
// takes back. The record is read on the worker only.
#include "common/MyCommon.h"
#include "mainform/JournalFolder.h"
#include "mainform/PLmain.h"
#include "platform/args.h"
#include "platform/text.h"
#include "platform/ui_seam.h"
#include "platform/uitext.h"
#include "rules/intread.h"

namespace pl {

std::wstring TForm1::RecordPath() const {
  return ExtractFilePath(SettingsFileName()) + L"PathLeap.log";
}

// In the user's own profile, one folder for each program folder however it is spelled.
// Asked once per program path: naming it opens the program's folder, which the window's
// thread does not do at every drop.
std::wstring TForm1::JournalFolder() const {
  static std::wstring program, folder;
  const std::wstring self = ParamStr(0);
  if (self != program || folder.empty()) {
    folder = JournalFolderFor(ExtractFilePath(self));
    program = self;
  }
  return folder;
}

DropRequest TForm1::NewRequest(DropRequest::Kind kind) {
  DropRequest request;
  request.kind = kind;
  request.logPath = RecordPath();
  request.journalDir = JournalFolder();
  return request;
}

namespace {

// When the drop was made, then how many files it would bring back and into which folder
// they went, where these are known.
std::wstring DropNamed(const UndoOffer& offer, const wchar_t* gap, const uitext::Text& to) {
  std::wstring text = offer.time;
  if (offer.files < 0) return text;
  const std::wstring folder = ExcludeTrailingDelim(offer.destination);
  const std::wstring last = folder.substr(ExtractFilePath(folder).size());
  return text + gap + uitext::CountOf(offer.files, uitext::kFilesNoun) + uitext::T(to) +
         (last.empty() ? offer.destination : last);
}

}  // namespace

// The item names the drop it would take back: when it was made, how many files it would
// bring back and into which folder they went.
void TForm1::UpdateUndoItem() {
  std::wstring caption = uitext::T(uitext::kUndoMove);
  if (undoOffer_.any) caption += L"  " + DropNamed(undoOffer_, L"  ", uitext::kUndoTo);
  popU->Caption = caption;
  popU->Enabled = !Edit1.Visible();
}

std::wstring TForm1::NoUndoText(const DropResult& result) {
  namespace t = uitext;
  switch (result.found) {
    case DropResult::Found::Forgotten: return t::T(t::kUndoForgotten);
    case DropResult::Found::Elsewhere: return t::T(t::kUndoElsewhere);
    case DropResult::Found::Unreadable:
      return t::T(t::kUndoUnreadable) + DropNamed(result.named, L" ", t::kUnreadableTo);
    default: return t::T(t::kNothingToUndo);
  }
}

std::wstring TForm1::NotYetLine(const DropResult& result) {
  if (result.notYet <= 0) return L"";
  return L"\n" + uitext::CountOf(result.notYet, uitext::kFilesNoun) + uitext::T(uitext::kNotYetTail);
}

void TForm1::popRClick(void*) {
  Ui().StartProgram(hwnd_, L"open", RecordPath(), L"", L"", SW_SHOW);
}

// The undo waits its turn like a drop; which drop it takes back is found on the worker when
// its turn comes, so that a drop running meanwhile, or an undo before it, counts.
void TForm1::popUClick(void*) {
  if (Edit1.Visible()) return;
  QueueTidy();
  worker_->Add(NewRequest(DropRequest::Undo));
  StartNextDrop();
}

}  // namespace pl
