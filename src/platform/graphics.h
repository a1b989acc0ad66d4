// Colour values and fonts as the program stores them.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace pl {

// 0x00BBGGRR for a plain colour, 0xFF0000nn for system colour nn.
using TColor = int32_t;
constexpr TColor clNavy = 0x00800000;
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);

// A system colour is resolved by its low byte only; an index no system colour has is black.
COLORREF ColorToRGB(TColor c);

// Logical pixels per inch of the screen.
int ScreenPixelsPerInch();

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
  std::string Name;
  int Height = -12;  // negative: character height in pixels
  TColor Color = clWindowText;
  int Style = 0;  // TFontStyle bits
  BYTE Charset = DEFAULT_CHARSET;

  int Size() const;
  void SetSize(int points);
  // An empty name changes nothing; a longer one is cut to the 31 bytes of a face name.
  void SetName(const std::string& name);
  HFONT CreateHandle() const;
  LOGFONTA ToLogFont() const;
  void FromLogFont(const LOGFONTA& lf);
  bool operator==(const TFont& o) const {
    return Name == o.Name && Height == o.Height && Color == o.Color && Style == o.Style &&
           Charset == o.Charset;
  }
};

}  // namespace pl
