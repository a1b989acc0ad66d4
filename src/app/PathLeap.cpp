// Program entry: the application object and the one main form.
#include <windows.h>

#include "mainform/DropHandOver.h"
#include "mainform/PLmain.h"
#include "platform/application.h"
#include "platform/record.h"
#include "platform/uitext.h"

using namespace pl;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Files dropped on a shortcut of a pair whose window is open go to that window.
  if (HandOverStartDrop()) return 0;
  Application.Initialize();
  Application.SetTitle(uitext::kAppTitle);
  {
    TForm1 form;
    Application.Run();
    form.Destroy();
  }
  // The record's lines that still wait for its lock get a last, short wait: the window is gone.
  WriteLateLines(2000);
  LastTargetDir.clear();
  DropRoot.clear();
  Application.Finalize();
  return 0;
}
