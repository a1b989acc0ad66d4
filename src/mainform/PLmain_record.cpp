// The record of drops beside the settings file, and the undo item that names what Ctrl+Z
// takes back. The record is read on the worker only.
#include "common/MyCommon.h"
#include "mainform/JournalFolder.h"
#include "mainform/PLmain.h"
#include "mainform/RecordOpen.h"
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
  // Undo chooses, and every job names what Ctrl+Z finds, for the folders shown now.
  request.source = Caption();
  request.destination = Label1.Caption();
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
  const UndoOffer* offer = OfferHere();
  std::wstring caption = uitext::T(uitext::kUndoMove);
  if (offer && offer->any) caption += L"  " + DropNamed(*offer, L"  ", uitext::kUndoTo);
  popU->Caption = caption;
  popU->Enabled = !creating_ && offer && offer->chosen;
}

const UndoOffer* TForm1::OfferHere() const {
  const FolderPair here{Caption(), Label1.Caption()};
  for (const UndoOffer& offer : undoOffers_)
    if (SamePair(offer.pair, here)) return &offer;
  return nullptr;
}

// The item is greyed from what the last job found; the folders, or the record, may have
// changed since. The key asks the worker all the same, which says why where it finds
// nothing to take back.
void TForm1::UndoKeyWhileGreyed() {
  if (!creating_) popUClick(popU);
}

std::wstring TForm1::EndText(const DropRequest& request, const DropResult& result,
                             const std::wstring& counts) const {
  namespace t = uitext;
  std::wstring text = counts;
  if (request.kind == DropRequest::Undo && result.found == DropResult::Found::Drop)
    text += L"  " + DropNamed(result.named, L"  ", t::kUndoTo);
  // Where nothing was left untried the end reads as it always did.
  const bool leftKnown = request.kind == DropRequest::Drop && result.untried > 0;
  const std::wstring left = leftKnown ? t::Grouped(result.untried) + t::T(t::kLeftSuffix) : L"";
  if (result.stopped)
    text += leftKnown ? t::T(t::kStoppedLeftPrefix) + left : std::wstring(t::T(t::kStoppedSuffix));
  else if (result.failure)
    text += leftKnown ? t::T(t::kFailedLeftPrefix) + left : std::wstring(t::T(t::kFailedSuffix));
  return text;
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
  const std::wstring why = OpenRecordFile(hwnd_, RecordPath());
  if (!why.empty()) ShowStatus(why);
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
