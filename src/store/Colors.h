#pragma once
// Colours as the program stores them: a TColor is 0x00BBGGRR (blue in the high byte, red in the
// low one); values with the top byte 0xFF are system colours (0xFF000000 | index) resolved through a
// table of the standard system colours.

#include <QString>
#include <cstdint>

using TColor = int32_t;

inline constexpr TColor clSystemColor = TColor(0xFF000000u);

inline constexpr TColor RGBToColor(int r, int g, int b) { return TColor((b << 16) | (g << 8) | r); }

// The RGB value of a colour; system colours resolve to their standard value.
TColor ColorToRGB(TColor color);

// A colour identifier ("clWhite", "clBtnFace", ...; compared without regard to case) to its value.
bool IdentToColor(const QString &ident, TColor &color);
// The identifier of a colour value, when it has one.
QString ColorToIdent(TColor color);
