// Colour values, fonts as the program stores them, and painting helpers.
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
constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
// The complement of a colour's red, green and blue bytes; the top byte stays.
constexpr uint32_t kColorComplementMask = 0x00FFFFFF;

// A system colour is resolved by its low byte only; an index no system colour has is black.
COLORREF ColorToRGB(TColor c);

// Fills a rectangle with one colour.
void FillSolid(HDC dc, const RECT& r, TColor color);

// Logical pixels per inch of the screen the program started on.
int ScreenPixelsPerInch();

// The sizes, in points, a label is drawn at, and that the font dialog offers.
constexpr int kMinReadablePoints = 6, kMaxReadablePoints = 72;

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Sizes are kept in points, so that they mean the same at every screen density.
struct TFont {
  std::wstring Name;
  int Points = 9;
  TColor Color = clWindowText;
  int Style = 0;  // TFontStyle bits
  BYTE Charset = DEFAULT_CHARSET;

  int Size() const { return Points; }
  void SetSize(int points) { Points = points; }
  // The name as the settings file holds it: bytes of the ANSI code page. An empty name
  // changes nothing; a longer one is cut to the 31 bytes of a face name.
  void SetAnsiName(const std::string& name);
  std::string AnsiName() const;
  // The character height in pixels at a screen density (negative, as a logical font has it).
  int HeightAt(int dpi) const;
  HFONT CreateHandle(int dpi) const;
  LOGFONTW ToLogFont(int dpi) const;
  // From a logical font made at a density; pointSize10 (tenths of points) wins when given.
  void FromLogFont(const LOGFONTW& lf, int dpi, int pointSize10);
  bool operator==(const TFont& o) const {
    return Name == o.Name && Points == o.Points && Color == o.Color && Style == o.Style &&
           Charset == o.Charset;
  }
};

}  // namespace pl
