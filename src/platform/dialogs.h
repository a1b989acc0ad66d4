// The colour and font dialogs, run through the UI seam.
#pragma once
#include <windows.h>

#include "platform/graphics.h"

namespace pl {

class TColorDialog {
 public:
  TColor Color = 0;
  // True when confirmed; Color then holds a plain RGB colour.
  bool Execute(HWND owner);

 private:
  COLORREF custom_[16] = {};
};

class TFontDialog {
 public:
  TFont Font;
  // With the effects section: colour, underline, strike-out.
  bool Execute(HWND owner);
};

}  // namespace pl
