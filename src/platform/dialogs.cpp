/*
 * Runs the Windows colour and font dialogs on a structure filled from the public Color or Font,
 * and writes the choice back only when the user confirms.
 */
#include "platform/dialogs.h"

#include <commdlg.h>

#include "platform/ui_seam.h"

namespace pl {

bool TColorDialog::Execute(HWND owner) {
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner;
  cc.rgbResult = ColorToRGB(Color);
  // The dialog edits this array in place, so custom colours last as long as the object.
  cc.lpCustColors = custom_;
  cc.Flags = CC_RGBINIT;
  ModalScope modal;
  if (!Ui().PickColor(cc)) return false;
  Color = static_cast<TColor>(cc.rgbResult & 0x00FFFFFF);
  return true;
}

bool TFontDialog::Execute(HWND owner, int dpi) {
  LOGFONTW lf = Font.ToLogFont(dpi);
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE;
  cf.nSizeMin = kMinPoints;
  cf.nSizeMax = kMaxPoints;
  cf.rgbColors = ColorToRGB(Font.Color);
  ModalScope modal;
  if (!Ui().PickFont(cf)) return false;
  // iPointSize counts tenths of a point: 120 is 12 points.
  Font.FromLogFont(lf, dpi, cf.iPointSize);
  if (Font.Points < kMinPoints) Font.Points = kMinPoints;
  if (Font.Points > kMaxPoints) Font.Points = kMaxPoints;
  Font.Color = static_cast<TColor>(cf.rgbColors & 0x00FFFFFF);
  return true;
}

}  // namespace pl
