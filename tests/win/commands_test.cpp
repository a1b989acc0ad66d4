// The popup menu and its shortcuts, run as the user runs them on a real window.
#include "platform/application.h"
#include "platform/args.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "testbed.h"

using namespace pl;
using plt::PressKey;
using plt::TempDir;
using plt::U8;

class CommandTest : public plt::StartedFormTest {
 protected:
  void Key(char letter, bool shift = false) { PressKey(form->Handle(), letter, true, shift); }
  void Choose(TMenuItem* item) {
    SendMessageW(form->Handle(), WM_COMMAND, item->Command, 0);
    plt::Pump();
  }
};

TEST_F(CommandTest, MenuItemsInOrderWithCaptionsAndShortcuts) {
  const char* expected[][3] = {
      {"popG", "移動先フォルダを起動(&G)", "G"}, {"popQ", "移動を中止(&Q)", "\x1b"},
      {"popU", "移動を元に戻す(&U)", "Z"},       {"popY", "移動の履歴(&Y)", "Y"},
      {"popR", "記録を開く(&R)", "R"},
      {"N1", "-", ""},
      {"popF", "移動元フォルダ設定(&F)", "F"},   {"popT", "移動先フォルダ設定(&T)", "T"},
      {"popD", "最近の移動先(&D)", ""},
      {"popM", "移動先フォルダを作成(&M)", "M"}, {"popZ", "移動先フォルダ作成キャンセル(&Z)", "Z"},
      {"popE", "移動元・移動先入れ替え(&E)", "E"}, {"N3", "-", ""},
      {"popL", "色の設定(&L)", "L"},             {"popO", "フォント(&O)", "O"},
      {"popW", "色を入れ替える(&W)", "W"},       {"popA", "標準設定とする(&A)", "A"},
      {"N5", "-", ""},                           {"popB", "タイトルバー(&B)", "B"},
      {"popS", "ステータスバー(&S)", "S"},       {"N6", "-", ""},
      {"popN", "別プロセスを起動する(&N)", "N"}, {"popH", "ショートカットの作成(&H)", "H"},
      {"N8", "-", ""},                           {"popV", "バージョン情報(&V)", "V"},
      {"N4", "-", ""},                           {"popX", "終了(&X)", "X"}};
  const auto& items = form->PopupMenu1.Items();
  ASSERT_EQ(sizeof expected / sizeof expected[0], items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(expected[i][0], items[i]->Name);
    EXPECT_EQ(FromUtf8(expected[i][1]), items[i]->Caption);
    const char key = expected[i][2][0];
    WORD sc = key == VK_ESCAPE ? key : key ? static_cast<WORD>(0x4000 | key) : 0;
    EXPECT_EQ(sc, items[i]->ShortCut) << items[i]->Name;
  }
  EXPECT_EQ(16455, form->popG->ShortCut);
  EXPECT_FALSE(form->popZ->Visible);
  EXPECT_FALSE(form->popQ->Enabled);  // until a drop runs
  EXPECT_FALSE(form->popU->Enabled);  // nothing to undo: greyed, and Ctrl+Z says so
}

TEST_F(CommandTest, SeparatorsNeverStandFirstLastOrTogether) {
  auto names = [&] {
    std::string s;
    for (TMenuItem* i : form->PopupMenu1.ShownItems()) s += i->Name + " ";
    return s;
  };
  EXPECT_EQ("popG popQ popU popY popR N1 popF popT popD popM popE N3 popL popO popW popA N5 popB popS "
            "N6 popN popH N8 popV N4 popX ",
            names());
  for (TMenuItem* i : {form->popG, form->popQ, form->popU, form->popL, form->popO, form->popW,
                       form->popA, form->popV, form->popX})
    i->Visible = false;
  EXPECT_EQ("popY popR N1 popF popT popD popM popE N3 popB popS N6 popN popH ", names());
}

TEST_F(CommandTest, RightClickOpensTheRealMenu) {
  static std::vector<std::wstring> captions;
  static bool shot = false;
  captions.clear();
  plt::InModalLoop whileOpen(form->Handle(), [] {
    HWND menuWindow = FindWindowW(L"#32768", nullptr);
    if (menuWindow) {
      HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
      for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = L"";
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        captions.push_back(text);
      }
      RECT r;
      GetWindowRect(menuWindow, &r);
      RECT all{0, 0, r.right + 20, r.bottom + 20};
      shot = plt::SaveScreenBmp(all, plt::ShotPath(L"menu.bmp"));
    }
    EndMenu();
  });
  RECT r;
  GetWindowRect(form->Label1.Handle(), &r);
  SendMessageW(form->Label1.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
  SendMessageW(form->Label1.Handle(), WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
  plt::Pump();
  ASSERT_EQ(26u, captions.size());  // 20 shown items and 6 separators; popZ hidden
  EXPECT_EQ(L"移動先フォルダを起動(&G)\tCtrl+G", captions[0]);
  EXPECT_EQ(L"移動を中止(&Q)\tEsc", captions[1]);
  EXPECT_EQ(L"移動を元に戻す(&U)\tCtrl+Z", captions[2]);
  EXPECT_EQ(L"移動の履歴(&Y)\tCtrl+Y", captions[3]);
  EXPECT_EQ(L"記録を開く(&R)\tCtrl+R", captions[4]);
  EXPECT_EQ(L"", captions[5]);
  EXPECT_EQ(L"最近の移動先(&D)", captions[8]);
  EXPECT_EQ(L"終了(&X)\tCtrl+X", captions[25]);
  EXPECT_TRUE(shot);
}

TEST_F(CommandTest, ShortcutsRunEnabledItemsAndSwallowDisabledOnes) {
  const TColor text = form->Label1.Font().Color, back = form->Label1.Color();
  Key('W');
  EXPECT_EQ(back, form->Label1.Font().Color);
  EXPECT_EQ(text, form->Label1.Color());
  Key('W', true);  // Ctrl+Shift+W matches nothing
  EXPECT_EQ(text, form->Label1.Color());
  form->popW->Visible = false;  // hidden but enabled: still runs
  Key('W');
  EXPECT_EQ(back, form->Label1.Color());
  form->popW->Enabled = false;  // disabled: neither the key nor the menu runs it
  Key('W');
  Choose(form->popW);
  EXPECT_EQ(back, form->Label1.Color());
  // The focused edit box never sees a key that matches a shortcut.
  form->Edit1.SetVisible(true);
  form->Edit1.SetFocusAndSelectAll();
  plt::MessageSpy keys(form->Edit1.Handle(), WM_KEYDOWN, false);
  PressKey(form->Edit1.Handle(), 'W');
  PressKey(form->Edit1.Handle(), 'Q');
  EXPECT_EQ((std::vector<WPARAM>{'Q'}), keys.commands);
}

TEST_F(CommandTest, ChooseDestinationCancelledStillReloadsThePosition) {
  form->SetLeft(500);
  ui.browseAnswers = {L""};
  Key('T');
  EXPECT_EQ(190, form->Left());
  ASSERT_EQ(1u, ui.browseTitles.size());
  EXPECT_EQ(L"移動先フォルダを指定して下さい。", ui.browseTitles[0]);
  EXPECT_EQ(dst.Path(), form->Label1.Caption());
}

TEST_F(CommandTest, ChooseFoldersWithTheBrowser) {
  TempDir other(L"other");
  ui.browseAnswers = {other.Path().substr(0, other.Path().size() - 1), L"::drives", L"C:\\"};
  Key('T');
  EXPECT_EQ(other.Path(), form->Label1.Caption());
  EXPECT_EQ("137", IniValue(other.Path(), "Top"));  // loaded, saved and fitted
  EXPECT_EQ(form->Label1.Width() + 4, form->ClientWidth());
  Key('F');  // an item without a file-system path acts as a cancel
  EXPECT_EQ(src.Path(), form->Caption());
  Key('F');
  EXPECT_EQ(L"C:\\", form->Caption());
  EXPECT_EQ(L"移動元フォルダを指定して下さい。", ui.browseTitles[1]);
}

TEST_F(CommandTest, SwapReloadsTheNewDestination) {
  Put(src.Path(), "Top", "444");
  Key('E');
  EXPECT_EQ(dst.Path(), form->Caption());
  EXPECT_EQ(src.Path(), form->Label1.Caption());
  EXPECT_EQ(444, form->Top());
}

TEST_F(CommandTest, ColourCommands) {
  ui.colorAnswers = {RGB(10, 20, 30)};
  Key('L');
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), ui.lastColorOffered);
  EXPECT_EQ(static_cast<TColor>(RGB(10, 20, 30)), form->Label1.Color());
  EXPECT_EQ(form->Label1.Color(), form->Color());
  EXPECT_EQ(std::to_string(RGB(10, 20, 30)), IniValue(dst.Path(), "LabelColor"));
  Key('L');  // cancelled: nothing changes
  EXPECT_EQ(static_cast<TColor>(RGB(10, 20, 30)), form->Label1.Color());
  const TColor text = form->Label1.Font().Color, back = form->Label1.Color();
  Key('W');
  Key('W');
  EXPECT_EQ(text, form->Label1.Font().Color);
  EXPECT_EQ(back, form->Label1.Color());
  EXPECT_EQ(back, form->Color());
}

TEST_F(CommandTest, FontCommand) {
  LOGFONTW lf{};
  lf.lfHeight = -21;
  lf.lfWeight = FW_BOLD;
  lf.lfUnderline = 1;
  lf.lfCharSet = ANSI_CHARSET;
  wcscpy(lf.lfFaceName, L"Arial");
  ui.fontAnswers = {lf};
  ui.fontColorAnswers = {RGB(200, 0, 0)};
  Key('O');
  EXPECT_EQ(L"Arial", form->Label1.Font().Name);
  EXPECT_EQ(fsBold | fsUnderline, form->Label1.Font().Style);
  EXPECT_EQ(form->Label1.Width() + 4, form->ClientWidth());
  EXPECT_EQ("Arial", IniValue(dst.Path(), "Name"));
  EXPECT_EQ("16", IniValue(dst.Path(), "Size"));
  EXPECT_EQ("5", IniValue(dst.Path(), "Style"));
  EXPECT_EQ(std::to_string(RGB(200, 0, 0)), IniValue(dst.Path(), "Color"));
}

// A face the code page cannot spell is used but never stored mangled: the key keeps the
// last face it could hold.
TEST_F(CommandTest, FontTheCodePageCannotSpellIsNeverStored) {
  LOGFONTW lf{};
  lf.lfHeight = -16;
  lf.lfCharSet = ANSI_CHARSET;
  wcscpy(lf.lfFaceName, L"Arial");
  ui.fontAnswers = {lf};
  Key('O');
  ASSERT_EQ("Arial", IniValue(dst.Path(), "Name"));
  wcscpy(lf.lfFaceName, L"\u015Cample \u0110");  // letters code page 932 lacks
  ui.fontAnswers = {lf};
  Key('O');
  EXPECT_EQ(L"\u015Cample \u0110", form->Label1.Font().Name);
  EXPECT_EQ("Arial", IniValue(dst.Path(), "Name"));
  Restart(Args());
  EXPECT_EQ("Arial", IniValue(dst.Path(), "Name"));
  EXPECT_EQ(L"Arial", form->Label1.Font().Name);
}

TEST_F(CommandTest, MakeStandardThenANewDestinationOpensThere) {
  form->SetLeft(321);
  form->SetTop(123);
  Key('A');
  EXPECT_EQ("321", IniValue(L"Standard", "Left"));
  EXPECT_EQ("1", IniValue(L"Standard", "Border"));
  TempDir fresh(L"fresh");
  Restart(L"/F" + src.Path() + L" /T" + fresh.Path());
  EXPECT_EQ(321, form->Left());
  EXPECT_EQ(123, form->Top());
}

TEST_F(CommandTest, OpenDestinationStartsTheFileManager) {
  Key('G');
  ASSERT_EQ(1u, ui.starts.size());
  EXPECT_EQ(L"Open", ui.starts[0].verb);
  EXPECT_EQ(L"explorer", ui.starts[0].file);
  EXPECT_EQ(dst.Path(), ui.starts[0].params);
  EXPECT_EQ(L"", ui.starts[0].dir);
  EXPECT_EQ(SW_SHOW, ui.starts[0].show);
  src.Write(L"in\\a.txt", "a");
  plt::DropFiles(form->Handle(), {src / L"in\\a.txt"});
  Put(L"Standard", "exe", "no-such-program-here");
  Key('G');
  ASSERT_EQ(2u, ui.starts.size());
  EXPECT_EQ(L"no-such-program-here", ui.starts[1].file);
  EXPECT_EQ(dst / L"in\\", ui.starts[1].params);
  EXPECT_TRUE(ui.boxes.empty());  // no message of ours
  Put(L"Standard", "exe", "");
  Key('G');
  EXPECT_EQ(L"", ui.starts[2].file);  // present but empty is not "explorer"
}

TEST_F(CommandTest, NewInstanceVersionAndExit) {
  Key('N');
  ASSERT_EQ(1u, ui.starts.size());
  EXPECT_EQ(ParamStr(0), ui.starts[0].file);
  EXPECT_EQ(L"", ui.starts[0].params);
  Key('V');
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ(0u, ui.boxes[0].text.find(L"PathLeap ver.1.0 "));
  // Under the version: the build, and the settings file in use.
  EXPECT_NE(std::wstring::npos, ui.boxes[0].text.find(L"\n64 ビット版\n設定ファイル: " + IniPath()));
  EXPECT_EQ(L"PathLeap", ui.boxes[0].caption);
  EXPECT_EQ(0u, ui.boxes[0].flags & (MB_ICONMASK | MB_TYPEMASK));
  form->SetLeft(250);
  Key('X');
  EXPECT_TRUE(Application.Terminated());
  form.reset();  // the form's destruction saves the settings
  EXPECT_EQ("250", IniValue(dst.Path(), "Left"));
}

// The real version box is the window's own: once it is closed, the keys reach the window
// again without a click.
TEST_F(CommandTest, KeysWorkAgainAfterTheVersionBox) {
  static bool boxSeen;
  static HWND owner;
  boxSeen = false;
  owner = nullptr;
  SetForegroundWindow(form->Handle());
  SetFocus(form->Handle());
  SetUi(nullptr);
  plt::InModalLoop whileOpen(form->Handle(), [] {
    HWND box = FindWindowW(L"#32770", L"PathLeap");
    boxSeen = box != nullptr;
    if (box) {
      owner = GetWindow(box, GW_OWNER);
      SendMessageW(box, WM_COMMAND, IDOK, 0);
    }
  });
  Key('V');
  SetUi(&ui);
  EXPECT_TRUE(boxSeen);
  EXPECT_EQ(form->Handle(), owner);
  HWND focus = GetFocus();
  ASSERT_TRUE(focus == form->Handle() || IsChild(form->Handle(), focus));
  const TColor back = form->Label1.Color();
  plt::PressKey(focus, 'W');
  EXPECT_NE(back, form->Label1.Color());
}

// Where the user's language is not Japanese, the menu and the boxes speak English, from the
// same table, with the same keys and the same "&" letters.
TEST_F(CommandTest, OtherLanguagesGetTheSameMenuInEnglish) {
  std::vector<std::pair<std::wstring, WORD>> before;
  for (const auto& i : form->PopupMenu1.Items()) before.push_back({i->Caption, i->ShortCut});
  struct English {
    English() { uitext::SetJapaneseForTesting(0); }
    ~English() { uitext::SetJapaneseForTesting(-1); }
  } english;
  Restart(Args());
  const auto& items = form->PopupMenu1.Items();
  ASSERT_EQ(before.size(), items.size());
  auto letter = [](const std::wstring& caption) {
    const size_t amp = caption.find(L'&');
    return amp == std::wstring::npos ? L'\0' : static_cast<wchar_t>(towupper(caption[amp + 1]));
  };
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(before[i].second, items[i]->ShortCut) << items[i]->Name;
    EXPECT_EQ(letter(before[i].first), letter(items[i]->Caption)) << items[i]->Name;
    if (!items[i]->IsSeparator()) {
      EXPECT_NE(before[i].first, items[i]->Caption) << items[i]->Name;
    }
  }
  EXPECT_EQ(L"&Go to the destination folder", form->popG->Caption);
  EXPECT_EQ(L"E&xit", form->popX->Caption);
  // An error box in English too: a dropped file that is gone.
  plt::DropFiles(form->Handle(), {src / L"gone.txt"});
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ(0u, ui.boxes[0].text.find(L"File not found.\n" + (src / L"gone.txt")));
}
