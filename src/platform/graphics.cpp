/*
 * Turns stored colours and point-sized fonts into what GDI draws with, and logical fonts back into
 * stored ones. A font's size is scaled by the density passed in, so a logical font must be read
 * back with the density it was made for. System colours are looked up at each fill, so a changed
 * colour scheme shows at the next painting.
 */
#include "platform/graphics.h"
#include "platform/uitext.h"

#include <cwchar>

#include "platform/handles.h"
#include "platform/text.h"

namespace pl {

COLORREF ColorToRGB(TColor c) {
  uint32_t v = static_cast<uint32_t>(c);
  if ((v & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int>(v & 0xFF));
  return v & 0x00FFFFFFu;
}

void FillSolid(HDC dc, const RECT& r, TColor color) {
  BrushHandle brush(CreateSolidBrush(ColorToRGB(color)));
  FillRect(dc, &r, brush.get());
}

int ScreenPixelsPerInch() {
  // Asked once, at the first call; later calls return the same number.
  static const int ppi = [] {
    HDC dc = GetDC(nullptr);
    int v = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return v > 0 ? v : 96;
  }();
  return ppi;
}

void TFont::SetAnsiName(const std::string& name) {
  if (name.empty()) return;
  std::string cut = name.substr(0, LF_FACESIZE - 1);
  // A double-byte character cut in half is dropped whole.
  if (cut.size() < name.size() && IsTrailByte(name, cut.size(), SystemLeadBytes())) cut.pop_back();
  Name = ToWide(cut);
}

std::string TFont::AnsiName() const { return ToAnsiLossy(Name); }

// 9 points at 96 dpi give -12.
int TFont::HeightAt(int dpi) const { return -MulDiv(Points, dpi, 72); }

LOGFONTW TFont::ToLogFont(int dpi) const {
  LOGFONTW lf{};
  lf.lfHeight = HeightAt(dpi);
  lf.lfWeight = (Style & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (Style & fsItalic) ? 1 : 0;
  lf.lfUnderline = (Style & fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = (Style & fsStrikeOut) ? 1 : 0;
  // The Shift-JIS set goes with the Japanese face only: asked of any other face, the system
  // may draw every letter as an empty box where that face has no such set.
  lf.lfCharSet = Charset == SHIFTJIS_CHARSET && Name != uitext::kFormFontName ? DEFAULT_CHARSET
                                                                               : Charset;
  lf.lfQuality = DEFAULT_QUALITY;
  // The zeroed structure keeps its last character null, so a name cut here still ends properly.
  std::wcsncpy(lf.lfFaceName, Name.c_str(), LF_FACESIZE - 1);
  return lf;
}

void TFont::FromLogFont(const LOGFONTW& lf, int dpi, int pointSize10) {
  // Tenths round to the nearest point, halves up: 105 gives 11. Color is left as it was.
  Points = pointSize10 > 0 ? (pointSize10 + 5) / 10 : -MulDiv(lf.lfHeight, 72, dpi);
  Style = (lf.lfWeight >= FW_BOLD ? fsBold : 0) | (lf.lfItalic ? fsItalic : 0) |
          (lf.lfUnderline ? fsUnderline : 0) | (lf.lfStrikeOut ? fsStrikeOut : 0);
  Charset = lf.lfCharSet;
  Name.assign(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE));
}

HFONT TFont::CreateHandle(int dpi) const {
  LOGFONTW lf = ToLogFont(dpi);
  // The caller owns the handle and must delete it.
  return CreateFontIndirectW(&lf);
}

}  // namespace pl
