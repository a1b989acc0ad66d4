#include "platform/graphics.h"

#include <cstring>

namespace pl {

COLORREF ColorToRGB(TColor c) {
  uint32_t v = static_cast<uint32_t>(c);
  if ((v & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int>(v & 0xFF));
  return v & 0x00FFFFFFu;
}

int ScreenPixelsPerInch() {
  static const int ppi = [] {
    HDC dc = GetDC(nullptr);
    int v = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return v > 0 ? v : 96;
  }();
  return ppi;
}

int TFont::Size() const { return -MulDiv(Height, 72, ScreenPixelsPerInch()); }

void TFont::SetSize(int points) { Height = -MulDiv(points, ScreenPixelsPerInch(), 72); }

void TFont::SetName(const std::string& name) {
  if (name.empty()) return;
  Name = name.substr(0, LF_FACESIZE - 1);
}

LOGFONTA TFont::ToLogFont() const {
  LOGFONTA lf{};
  lf.lfHeight = Height;
  lf.lfWeight = (Style & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (Style & fsItalic) ? 1 : 0;
  lf.lfUnderline = (Style & fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = (Style & fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = Charset;
  lf.lfQuality = DEFAULT_QUALITY;
  std::strncpy(lf.lfFaceName, Name.c_str(), LF_FACESIZE - 1);
  return lf;
}

void TFont::FromLogFont(const LOGFONTA& lf) {
  Height = lf.lfHeight;
  Style = (lf.lfWeight >= FW_BOLD ? fsBold : 0) | (lf.lfItalic ? fsItalic : 0) |
          (lf.lfUnderline ? fsUnderline : 0) | (lf.lfStrikeOut ? fsStrikeOut : 0);
  Charset = lf.lfCharSet;
  Name.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
}

HFONT TFont::CreateHandle() const {
  LOGFONTA lf = ToLogFont();
  return CreateFontIndirectA(&lf);
}

}  // namespace pl
