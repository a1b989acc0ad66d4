#include "platform/dialogs.h"

#include <commdlg.h>

#include "platform/ui_seam.h"

namespace pl {

bool TColorDialog::Execute(HWND owner) {
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner;
  cc.rgbResult = ColorToRGB(Color);
  cc.lpCustColors = custom_;
  cc.Flags = CC_RGBINIT;
  if (!Ui().PickColor(cc)) return false;
  Color = static_cast<TColor>(cc.rgbResult & 0x00FFFFFF);
  return true;
}

bool TFontDialog::Execute(HWND owner) {
  LOGFONTA lf = Font.ToLogFont();
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
  cf.rgbColors = ColorToRGB(Font.Color);
  if (!Ui().PickFont(cf)) return false;
  Font.FromLogFont(lf);
  Font.Color = static_cast<TColor>(cf.rgbColors & 0x00FFFFFF);
  return true;
}

}  // namespace pl
