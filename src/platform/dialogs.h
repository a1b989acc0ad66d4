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
  // Sizes the dialog offers and accepts, in points: no typo can make the window larger
  // than a screen.
  static constexpr int kMinPoints = kMinReadablePoints, kMaxPoints = kMaxReadablePoints;
  TFont Font;
  // With the effects section: colour, underline, strike-out.
  bool Execute(HWND owner, int dpi);
};

}  // namespace pl
