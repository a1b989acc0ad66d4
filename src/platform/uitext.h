// Every text the program shows, in UTF-16, so that it reads right whatever the system's
// code page.
#pragma once

namespace pl::uitext {

inline constexpr wchar_t kAppTitle[] = L"PathLeap";
inline constexpr wchar_t kVersion[] = L"PathLeap ver.1.0 Copyright (C) 2026 PathLeap developers";
inline constexpr wchar_t kBuild32[] = L"32 ビット版";
inline constexpr wchar_t kBuild64[] = L"64 ビット版";
inline constexpr wchar_t kSettingsFileLabel[] = L"設定ファイル: ";

// The command menu.
inline constexpr wchar_t kOpenDestination[] = L"移動先フォルダを起動(&G)";
inline constexpr wchar_t kChooseSource[] = L"移動元フォルダ設定(&F)";
inline constexpr wchar_t kChooseDestination[] = L"移動先フォルダ設定(&T)";
inline constexpr wchar_t kMakeDestination[] = L"移動先フォルダを作成(&M)";
inline constexpr wchar_t kMakeAndSetDestination[] = L"移動先フォルダを作成・設定(&M)";
inline constexpr wchar_t kCancelMakeDestination[] = L"移動先フォルダ作成キャンセル(&Z)";
inline constexpr wchar_t kSwapFolders[] = L"移動元・移動先入れ替え(&E)";
inline constexpr wchar_t kLabelColor[] = L"色の設定(&L)";
inline constexpr wchar_t kLabelFont[] = L"フォント(&O)";
inline constexpr wchar_t kSwapColors[] = L"色を入れ替える(&W)";
inline constexpr wchar_t kMakeStandard[] = L"標準設定とする(&A)";
inline constexpr wchar_t kTitleBar[] = L"タイトルバー(&B)";
inline constexpr wchar_t kStatusBar[] = L"ステータスバー(&S)";
inline constexpr wchar_t kNewInstance[] = L"別プロセスを起動する(&N)";
inline constexpr wchar_t kMakeShortcut[] = L"ショートカットの作成(&H)";
inline constexpr wchar_t kVersionInfo[] = L"バージョン情報(&V)";
inline constexpr wchar_t kExit[] = L"終了(&X)";
inline constexpr wchar_t kStopMove[] = L"移動を中止(&Q)";
inline constexpr wchar_t kUndoMove[] = L"移動を元に戻す(&U)";

// The folder chooser.
inline constexpr wchar_t kSourceKind[] = L"移動元";
inline constexpr wchar_t kDestinationKind[] = L"移動先";
inline constexpr wchar_t kChooseSourceTitle[] = L"移動元フォルダを指定して下さい。";
inline constexpr wchar_t kChooseDestinationTitle[] = L"移動先フォルダを指定して下さい。";

// Error messages.
inline constexpr wchar_t kFileNotFound[] = L"ファイルが見つかりません";
inline constexpr wchar_t kInvalidFileName[] = L"ファイル名の指定が間違っています";
inline constexpr wchar_t kTooManyOpenFiles[] = L"オープンしたファイルが多すぎます";
inline constexpr wchar_t kAccessDenied[] = L"ファイルへのアクセスが拒否されました";
inline constexpr wchar_t kReadBeyondEnd[] = L"ファイルの末尾以降を読み込みました";
inline constexpr wchar_t kDiskFull[] = L"ディスクがいっぱいです";
inline constexpr wchar_t kNotANumber[] = L"入力値が数値ではありません";
inline constexpr wchar_t kIoErrorPrefix[] = L"I/O エラー (";  // followed by the code and ")"
inline constexpr wchar_t kCannotMakeFolder[] = L"ディレクトリを作成できません";
inline constexpr wchar_t kCannotWriteSuffix[] = L" に書き込めません";  // after the file's path
inline constexpr wchar_t kOleErrorPrefix[] = L"OLE エラー ";          // then eight hex digits
inline constexpr wchar_t kInterfaceNotSupported[] = L"Interface はサポートされていません";
// Second lines of a refused move's box.
inline constexpr wchar_t kCopiedTo[] = L"コピー先: ";
inline constexpr wchar_t kFolderPrefix[] = L"フォルダ: ";
inline constexpr wchar_t kTargetPrefix[] = L"移動先: ";
inline constexpr wchar_t kFolderInTheWay[] = L"移動先に同じ名前のフォルダがあります: ";
// The last line of the box of a drop that stopped before its end.
inline constexpr wchar_t kRestNotMoved[] = L"この後の項目は移動していません。";
// The tooltip's line under the counts when a drop left entries where they were.
inline constexpr wchar_t kLeftBehindPrefix[] = L"移動せずに残した項目: ";
inline constexpr wchar_t kRecordedIn[] = L"  記録: ";
inline constexpr wchar_t kRecordNotWritten[] = L"記録を書き込めませんでした: ";

// The default face of the window's own font.
inline constexpr wchar_t kFormFontName[] = L"ＭＳ Ｐゴシック";

}  // namespace pl::uitext
