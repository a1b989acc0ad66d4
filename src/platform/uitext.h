// Every text the program shows, in UTF-16, so that it reads right whatever the system's
// code page: in Japanese where the user's language is Japanese, in English elsewhere, from
// this one table.
#pragma once
#include <string>

#include "pathleap_version.h"

namespace pl::uitext {

struct Text {
  const wchar_t* ja;
  const wchar_t* en;
};

// The user's UI language is Japanese (GetUserDefaultUILanguage), asked once.
bool Japanese();
// Tests choose the language: 1 Japanese, 0 English, -1 the user's again.
void SetJapaneseForTesting(int japanese);
// A text in the user's language.
inline const wchar_t* T(const Text& text) { return Japanese() ? text.ja : text.en; }

inline constexpr wchar_t kAppTitle[] = L"PathLeap";
inline constexpr wchar_t kVersion[] = L"PathLeap ver." PL_VERSION_SHORT L" Copyright (C) 2026 PathLeap developers";
inline constexpr Text kBuild32{L"32 ビット版", L"32-bit build"};
inline constexpr Text kBuild64{L"64 ビット版", L"64-bit build"};
inline constexpr Text kSettingsFileLabel{L"設定ファイル: ", L"Settings file: "};

// The command menu: the same "&" letters in both languages, as the keys are the same.
inline constexpr Text kOpenDestination{L"移動先フォルダを起動(&G)", L"&Go to the destination folder"};
inline constexpr Text kStopMove{L"移動を中止(&Q)", L"Stop moving(&Q)"};
inline constexpr Text kUndoMove{L"移動を元に戻す(&U)", L"&Undo the last move"};
inline constexpr Text kOpenRecord{L"記録を開く(&R)", L"Open the &record"};
inline constexpr Text kChooseSource{L"移動元フォルダ設定(&F)", L"Choose the source &folder"};
inline constexpr Text kChooseDestination{L"移動先フォルダ設定(&T)", L"Choose the des&tination folder"};
inline constexpr Text kMakeDestination{L"移動先フォルダを作成(&M)", L"&Make a destination folder"};
inline constexpr Text kMakeAndSetDestination{L"移動先フォルダを作成・設定(&M)",
                                             L"&Make and set the destination folder"};
inline constexpr Text kCancelMakeDestination{L"移動先フォルダ作成キャンセル(&Z)",
                                             L"Cancel making the folder(&Z)"};
inline constexpr Text kSwapFolders{L"移動元・移動先入れ替え(&E)", L"&Exchange source and destination"};
inline constexpr Text kLabelColor{L"色の設定(&L)", L"&Label color"};
inline constexpr Text kLabelFont{L"フォント(&O)", L"F&ont"};
inline constexpr Text kSwapColors{L"色を入れ替える(&W)", L"S&wap the colors"};
inline constexpr Text kMakeStandard{L"標準設定とする(&A)", L"Use &as the standard look"};
inline constexpr Text kTitleBar{L"タイトルバー(&B)", L"Title &bar"};
inline constexpr Text kStatusBar{L"ステータスバー(&S)", L"&Status bar"};
inline constexpr Text kNewInstance{L"別プロセスを起動する(&N)", L"Start a &new window"};
inline constexpr Text kMakeShortcut{L"ショートカットの作成(&H)", L"Make a s&hortcut"};
inline constexpr Text kVersionInfo{L"バージョン情報(&V)", L"&Version"};
inline constexpr Text kExit{L"終了(&X)", L"E&xit"};

// The folder chooser.
inline constexpr wchar_t kSourceKind[] = L"移動元";  // which folder is chosen; never shown
inline constexpr wchar_t kDestinationKind[] = L"移動先";
inline constexpr Text kChooseSourceTitle{L"移動元フォルダを指定して下さい。",
                                         L"Choose the source folder."};
inline constexpr Text kChooseDestinationTitle{L"移動先フォルダを指定して下さい。",
                                              L"Choose the destination folder."};

// Error messages.
inline constexpr Text kFileNotFound{L"ファイルが見つかりません", L"File not found"};
inline constexpr Text kInvalidFileName{L"ファイル名の指定が間違っています", L"Invalid file name"};
inline constexpr Text kTooManyOpenFiles{L"オープンしたファイルが多すぎます", L"Too many open files"};
inline constexpr Text kAccessDenied{L"ファイルへのアクセスが拒否されました", L"File access denied"};
inline constexpr Text kReadBeyondEnd{L"ファイルの末尾以降を読み込みました", L"Read beyond end of file"};
inline constexpr Text kDiskFull{L"ディスクがいっぱいです", L"Disk full"};
inline constexpr Text kNotANumber{L"入力値が数値ではありません", L"Invalid numeric input"};
inline constexpr Text kIoErrorPrefix{L"I/O エラー (", L"I/O error ("};  // then the code and ")"
inline constexpr Text kCannotMakeFolder{L"ディレクトリを作成できません", L"Unable to create directory"};
inline constexpr Text kCannotWriteSuffix{L" に書き込めません", L" cannot be written"};  // after a path
inline constexpr Text kOleErrorPrefix{L"OLE エラー ", L"OLE error "};  // then eight hex digits
inline constexpr Text kInterfaceNotSupported{L"Interface はサポートされていません",
                                             L"Interface not supported"};
// A failure of the library's own checks (an index out of range, memory that ran out): the
// program's fault, not the user's; the line below says what was being done.
inline constexpr Text kInternalError{L"プログラムの内部エラーです",
                                     L"An internal error in the program"};
inline constexpr Text kWhileHolding{L"ドラッグ中の項目の移動先を表示しているときに起きました。",
                                    L"It happened while showing where the held items would go."};
inline constexpr Text kWhileTakingDrop{L"ドロップされた項目を受け取っているときに起きました。",
                                       L"It happened while taking the dropped items."};
inline constexpr Text kWhileMoving{L"ドロップされた項目を移動しているときに起きました。",
                                   L"It happened while moving the dropped items."};
inline constexpr Text kWhileCommand{L"メニューのコマンドを実行しているときに起きました。",
                                    L"It happened while carrying out a menu command."};
inline constexpr Text kWhileStarting{L"起動しているときに起きました。",
                                     L"It happened while starting."};
inline constexpr Text kWhileClosing{L"終了しているときに起きました。",
                                    L"It happened while closing."};
inline constexpr Text kWhileWindow{L"ウィンドウへの操作を処理しているときに起きました。",
                                   L"It happened while handling the window."};
// Second lines of a refused move's box.
inline constexpr Text kFolderPrefix{L"フォルダ: ", L"Folder: "};
inline constexpr Text kTargetPrefix{L"移動先: ", L"Destination: "};
inline constexpr Text kFolderInTheWay{L"移動先に同じ名前のフォルダがあります: ",
                                      L"A folder of that name is in the way: "};
// While files are held over the window: where the first would go, and how many are held;
// a mark for an item from outside the source folder.
inline constexpr Text kHeldToPrefix{L"移動先: ", L"To: "};
inline constexpr Text kHeldCountSuffix{L" 件)", L" items)"};  // after " (" and the count
inline constexpr Text kHeldOutside{L"移動元フォルダの外から", L"From outside the source folder"};
// While one of the program's dialogs or boxes is open, or a folder is being made: held
// files, and a drop that comes all the same, are told why nothing is taken.
inline constexpr Text kCloseDialogFirst{L"ダイアログを閉じてからドロップしてください",
                                        L"Close the dialog first to drop here"};
// Why the program asks Windows to wait before a shutdown or logoff.
inline constexpr Text kShutdownReason{L"PathLeap はファイルを移動しています",
                                      L"PathLeap is moving files"};
// The status while closing waits for the file in hand; then its path.
inline constexpr Text kWaitingForPrefix{L"移動の終わりを待っています: ", L"Waiting for: "};
// The last line of the box of a drop that stopped before its end.
inline constexpr Text kRestNotMoved{L"この後の項目は移動していません。",
                                    L"The rest of this drop was not moved."};
// The tooltip's lines under the counts: entries a drop left where they were, a record
// that could not be kept.
inline constexpr Text kLeftBehindPrefix{L"移動せずに残した項目: ", L"Left where they were: "};
inline constexpr Text kRecordedIn{L"  記録: ", L"  Record: "};
inline constexpr Text kRecordNotWritten{L"記録を書き込めませんでした: ",
                                        L"The record could not be written: "};
// The record's lock is held elsewhere: the lines wait and are written once it is free.
inline constexpr Text kRecordLate{L"記録は後から書き込まれます（ほかのプログラムが使用中）: ",
                                  L"The record will be written later (in use elsewhere): "};
// What a drop did not move, named in the tooltip with why (up to five, then how many more).
inline constexpr Text kWhyExists{L"移動先に同じ名前のファイルがあります: ", L"A file of that name is there: "};
inline constexpr Text kWhyFolder{L"移動先に同じ名前のフォルダがあります: ", L"A folder of that name is in the way: "};
inline constexpr Text kWhyDot{L"名前が「.」で始まります: ", L"Its name begins with \".\": "};
inline constexpr Text kWhyHidden{L"隠しフォルダまたはシステムフォルダです: ", L"A hidden or system folder: "};
inline constexpr Text kWhyLink{L"リンクです: ", L"A link: "};
inline constexpr Text kWhyUnlistable{L"中身を一覧できません: ", L"Cannot be listed: "};
inline constexpr Text kWhyReplaced{L"移動中に別のファイルに置き換えられました: ", L"Replaced by another file while it was moved: "};
inline constexpr Text kWhyInside{L"移動先フォルダの中にあります: ", L"It is inside the destination folder: "};
inline constexpr Text kMoreNotMovedPrefix{L"ほか ", L"and "};
inline constexpr Text kMoreNotMovedSuffix{L" 件", L" more"};
// The tooltip of a job that has run a while: the time it has left.
inline constexpr Text kTimeLeftPrefix{L"残り約 ", L"About "};
inline constexpr Text kTimeLeftSuffix{L" 秒", L" s left"};
// How a job ended, after its counts, when it did not end whole.
inline constexpr Text kStoppedSuffix{L" (中止)", L" (stopped)"};
inline constexpr Text kFailedSuffix{L" (エラー)", L" (failed)"};
// Undo: the item names the drop it takes back ("  12/16 19:04  3 files to photos"); the
// status says when there is none, or when its files are no longer on record.
inline constexpr Text kUndoFilesTo{L" 件 → ", L" files to "};
inline constexpr Text kNothingToUndo{L"このフォルダの組で元に戻す移動はありません (Ctrl+Y: 移動の履歴)",
                                    L"Nothing to undo for these folders (Ctrl+Y: Move history)"};
// An undo's tooltip: a volume whose files have no unique ids, so that each was known by its
// path, size and times.
inline constexpr Text kCheckedWithoutIds{L"ファイル ID のないボリューム (パス・サイズ・日時で確認): ",
                                         L"No file ids on this volume (checked by path, size and times): "};
inline constexpr Text kUndoForgotten{L"この移動の記録はもう残っていません",
                                     L"That move is no longer on record"};
// Ctrl+Z while another window is taking that very move back.
inline constexpr Text kUndoElsewhere{L"この移動は別のウィンドウで元に戻しているところです",
                                     L"That move is being taken back in another window"};
// A move whose record cannot be read, named as the item names it
// ("01/02 13:08 3 件 → photos").
inline constexpr Text kUndoUnreadable{L"この移動の記録を読めません: ",
                                      L"That move's record cannot be read: "};
inline constexpr Text kUnreadableFilesTo{L" 件 → ", L" files → "};
// Under the counts of an undo: files it could not take back for now (after their number).
inline constexpr Text kNotYetTakenBack{L" 件はまだ元に戻せません。Ctrl+Z でもう一度試します",
                                       L" files could not be taken back yet; Ctrl+Z tries again"};

// ---- Counts with their nouns, time left, the start's notices, the creation mode.
// A noun after a count: one form in Japanese, one and many in English.
struct Noun {
  const wchar_t* ja;
  const wchar_t* one;
  const wchar_t* many;
};
inline constexpr Noun kFilesNoun{L" 件", L" file", L" files"};
inline constexpr Noun kItemsNoun{L" 件", L" item", L" items"};
// 26699 as "26,699".
std::wstring Grouped(long long n);
// "1 file", "26,699 files", "3 件".
std::wstring CountOf(long long n, const Noun& noun);
// In seconds up to a minute and a half, in minutes past it.
std::wstring TimeLeft(long long seconds);
inline constexpr Text kTimeLeftMinutesPrefix{L"残り約 ", L"About "};
inline constexpr Noun kMinutesLeft{L" 分", L" minute left", L" minutes left"};
// The undo item's and an unreadable move's folder, after the count of its files.
inline constexpr Text kUndoTo{L" → ", L" to "};
inline constexpr Text kUnreadableTo{L" → ", L" → "};
// After the count of files an undo could not take back for now.
inline constexpr Text kNotYetTail{L"はまだ元に戻せません。Ctrl+Z でもう一度試します",
                                  L" could not be taken back yet; Ctrl+Z tries again"};
// A /T or /F that names no folder: the default is used, and the status bar says so.
inline constexpr Text kNoDestinationPrefix{L"移動先フォルダがありません: ",
                                           L"The destination folder does not exist: "};
inline constexpr Text kNoSourcePrefix{L"移動元フォルダがありません: ",
                                      L"The source folder does not exist: "};
inline constexpr Text kUsingDefault{L" — 既定のフォルダを使います", L" — using the default"};
// Recent destinations: the submenu after the destination command; its items are "&1 " and
// the folder. Words of a start that named nothing, after the counts or alone.
inline constexpr Text kRecentDestinations{L"最近の移動先(&D)", L"Recent &destinations"};
inline constexpr Text kIgnoredNotFound{L"見つからないため無視しました: ", L"Not found, ignored: "};
// What a drop left untried, after its counts ("move:3301 / no move:0 (stopped: 26,699 left)").
inline constexpr Text kStoppedLeftPrefix{L" (中止: 残り ", L" (stopped: "};
inline constexpr Text kFailedLeftPrefix{L" (エラー: 残り ", L" (failed: "};
inline constexpr Text kLeftSuffix{L" 件)", L" left)"};
// Ctrl+R where the record cannot be opened, before its path.
inline constexpr Text kNoRecordYet{L"記録はまだありません: ", L"There is no record yet: "};
inline constexpr Text kRecordNotPlain{L"記録がふつうのファイルではないため開きません: ",
                                      L"The record is not a plain file and was not opened: "};
inline constexpr Text kRecordProgramFailed{L"記録を開くプログラムを起動できません: ",
                                           L"The program to open the record could not be started: "};
inline constexpr Text kNoProgramForRecord{L"記録を開くプログラムが見つかりません: ",
                                          L"No program was found to open the record: "};
// Copies (a drop with Ctrl held): while held, where the first would be copied to.
inline constexpr Text kHeldCopyToPrefix{L"コピー先: ", L"Copy to: "};
// The drag's image while files are held: what a drop does, and where (%1: the folder's name).
inline constexpr Text kDescribeMove{L"移動先 %1", L"Move to %1"};
inline constexpr Text kDescribeCopy{L"コピー先 %1", L"Copy to %1"};
// An undo's tooltip: copies left where their volume keeps no Recycle Bin (then the count).
inline constexpr Text kNotRecycled{L"ごみ箱のないボリュームにあるためコピーを残しました: ",
                                   L"Copies left where their volume has no Recycle Bin: "};
// The history of drops: the command, its window, the words of its rows and its box.
inline constexpr Text kMoveHistory{L"移動の履歴(&Y)", L"Move histor&y"};
inline constexpr Text kHistoryTitle{L"移動の履歴", L"Move history"};
inline constexpr Text kHistorySearch{L"検索(&S):", L"&Search:"};
inline constexpr Text kHistoryUndo{L"元に戻す(&U)", L"&Undo"};
inline constexpr Text kHistoryRest{L"残りを移動(&R)", L"Move the &rest"};
inline constexpr Text kHistoryOpen{L"移動先を開く(&O)", L"&Open the destination"};
inline constexpr Text kHistoryLog{L"記録を開く(&L)", L"Open the &log"};
inline constexpr Text kColumnWhen{L"日時", L"When"};
inline constexpr Text kColumnWhat{L"内容", L"What"};
inline constexpr Text kColumnFrom{L"移動元", L"From"};
inline constexpr Text kColumnTo{L"移動先", L"To"};
inline constexpr Text kColumnState{L"状態", L"State"};
inline constexpr Text kColumnEntry{L"項目", L"Entry"};
inline constexpr Text kColumnTarget{L"移動先の名前", L"Target"};
inline constexpr Text kColumnOutcome{L"結果", L"Outcome"};
inline constexpr Text kStateMoved{L"移動済み", L"moved"};
inline constexpr Text kStateStopped{L"中止", L"stopped"};
inline constexpr Text kStateFailed{L"エラー", L"failed"};
inline constexpr Text kStatePartlyBack{L"一部を元に戻した", L"partly taken back"};
inline constexpr Text kStateBack{L"元に戻した", L"taken back"};
inline constexpr Text kStateForgotten{L"記録はもう残っていません", L"no longer on record"};
inline constexpr Text kStateUnreadable{L"読めません", L"unreadable"};
inline constexpr Text kStateMoving{L"移動中", L"moving"};
// "%" stands for each number or name in turn.
inline constexpr Text kStateTakingBack{L"元に戻しています % / %", L"taking back % of %"};
inline constexpr Text kStateContinued{L" (残りを移動)", L" (rest moved)"};
inline constexpr Text kWhatMoved{L"移動 % 件 / 移動せず % 件 / 残し % 件", L"% moved, % not moved, % left"};
inline constexpr Text kWhatCopied{L"コピー % 件 / コピーせず % 件 / 残し % 件",
                                  L"% copied, % not copied, % left"};
inline constexpr Text kWhatOf{L" (全 % 件)", L" (of %)"};
inline constexpr Text kEntryMoved{L"移動", L"moved"};
inline constexpr Text kEntryNotMoved{L"移動せず", L"not moved"};
inline constexpr Text kEntryLeft{L"残した", L"left"};
inline constexpr Text kEntryMore{L"ほか % 件", L"and % more"};
// Asked before a drop of other folders is taken back.
inline constexpr Text kUndoOtherAsk{
    L"この移動はこのウィンドウのフォルダの組のものではありません。元に戻しますか?\n"
    L"日時: %\nファイル: % 件\n移動元: %\n移動先: %",
    L"This move is not of this window's folders. Take it back?\nWhen: %\nFiles: %\nFrom: %\nTo: %"};

// The default face of the window's own font, where the code page can spell it.
inline constexpr wchar_t kFormFontName[] = L"ＭＳ Ｐゴシック";

}  // namespace pl::uitext
