// What would block or start other programs: the error and version boxes, the modal
// dialogs and starting a program. Tests put a recording double in place of the real calls.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>

namespace pl {

class UiSeam {
 public:
  virtual ~UiSeam() = default;
  virtual int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                             UINT flags);
  virtual PIDLIST_ABSOLUTE BrowseFolder(BROWSEINFOW& info);
  virtual bool PickColor(CHOOSECOLORW& info);
  virtual bool PickFont(CHOOSEFONTW& info);
  // False where the shell could not start it (the shell has shown nothing of its own).
  virtual bool StartProgram(HWND owner, const std::wstring& verb, const std::wstring& file,
                            const std::wstring& params, const std::wstring& dir, int show);
  // The program the shell gives files of that extension; empty where there is none.
  virtual std::wstring ProgramFor(const std::wstring& extension);
  // Asks Windows to hold a shutdown or logoff for this window, with a reason the user is
  // shown; and withdraws the request.
  virtual void BlockShutdown(HWND window, const std::wstring& reason);
  virtual void AllowShutdown(HWND window);
};

// Marks the time a modal dialog or box of the program is open; the window takes no drops
// meanwhile.
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};
bool ModalOpen();

UiSeam& Ui();
// nullptr puts the real calls back.
void SetUi(UiSeam* seam);

}  // namespace pl
