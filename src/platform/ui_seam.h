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
  virtual int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                         UINT flags);
  virtual PIDLIST_ABSOLUTE BrowseFolder(BROWSEINFOA& info);
  virtual bool PickColor(CHOOSECOLORA& info);
  virtual bool PickFont(CHOOSEFONTA& info);
  virtual void StartProgram(HWND owner, const std::string& verb, const std::string& file,
                            const std::string& params, const std::string& dir, int show);
};

UiSeam& Ui();
// nullptr puts the real calls back.
void SetUi(UiSeam* seam);

}  // namespace pl
