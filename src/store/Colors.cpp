#include "store/Colors.h"

#include <array>

namespace {

struct NamedColor {
    const char *name;
    TColor value;
};

constexpr TColor sys(int index) { return TColor(0xFF000000u | unsigned(index)); }

// The standard colour identifiers with their values.
constexpr NamedColor namedColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080}, {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
    {"clScrollBar", sys(0)}, {"clBackground", sys(1)}, {"clActiveCaption", sys(2)},
    {"clInactiveCaption", sys(3)}, {"clMenu", sys(4)}, {"clWindow", sys(5)},
    {"clWindowFrame", sys(6)}, {"clMenuText", sys(7)}, {"clWindowText", sys(8)},
    {"clCaptionText", sys(9)}, {"clActiveBorder", sys(10)}, {"clInactiveBorder", sys(11)},
    {"clAppWorkSpace", sys(12)}, {"clHighlight", sys(13)}, {"clHighlightText", sys(14)},
    {"clBtnFace", sys(15)}, {"clBtnShadow", sys(16)}, {"clGrayText", sys(17)},
    {"clBtnText", sys(18)}, {"clInactiveCaptionText", sys(19)}, {"clBtnHighlight", sys(20)},
    {"cl3DDkShadow", sys(21)}, {"cl3DLight", sys(22)}, {"clInfoText", sys(23)},
    {"clInfoBk", sys(24)}, {"clHotLight", sys(26)}, {"clGradientActiveCaption", sys(27)},
    {"clGradientInactiveCaption", sys(28)}, {"clMenuHighlight", sys(29)}, {"clMenuBar", sys(30)},
};

// The standard values of the system colours, by index (as RGB TColor values).
constexpr std::array<TColor, 31> systemColors = {
    RGBToColor(0xD4, 0xD0, 0xC8), // scroll bar
    RGBToColor(0x00, 0x4E, 0x98), // desktop
    RGBToColor(0x0A, 0x24, 0x6A), // active caption
    RGBToColor(0x80, 0x80, 0x80), // inactive caption
    RGBToColor(0xFF, 0xFF, 0xFF), // menu
    RGBToColor(0xFF, 0xFF, 0xFF), // window
    RGBToColor(0x00, 0x00, 0x00), // window frame
    RGBToColor(0x00, 0x00, 0x00), // menu text
    RGBToColor(0x00, 0x00, 0x00), // window text
    RGBToColor(0xFF, 0xFF, 0xFF), // caption text
    RGBToColor(0xD4, 0xD0, 0xC8), // active border
    RGBToColor(0xD4, 0xD0, 0xC8), // inactive border
    RGBToColor(0x80, 0x80, 0x80), // application work space
    RGBToColor(0x31, 0x6A, 0xC5), // highlight
    RGBToColor(0xFF, 0xFF, 0xFF), // highlight text
    RGBToColor(0xEC, 0xE9, 0xD8), // button face
    RGBToColor(0xAC, 0xA8, 0x99), // button shadow
    RGBToColor(0xAC, 0xA8, 0x99), // grey text
    RGBToColor(0x00, 0x00, 0x00), // button text
    RGBToColor(0xD4, 0xD0, 0xC8), // inactive caption text
    RGBToColor(0xFF, 0xFF, 0xFF), // button highlight
    RGBToColor(0x71, 0x6F, 0x64), // 3D dark shadow
    RGBToColor(0xF1, 0xEF, 0xE2), // 3D light
    RGBToColor(0x00, 0x00, 0x00), // info text
    RGBToColor(0xFF, 0xFF, 0xE1), // info background
    RGBToColor(0xB5, 0xD5, 0xFF), // (unused index 25)
    RGBToColor(0x00, 0x00, 0x80), // hot light
    RGBToColor(0x3D, 0x95, 0xFF), // gradient active caption
    RGBToColor(0x9D, 0xB9, 0xEB), // gradient inactive caption
    RGBToColor(0x31, 0x6A, 0xC5), // menu highlight
    RGBToColor(0xEC, 0xE9, 0xD8), // menu bar
};

} // namespace

TColor ColorToRGB(TColor color)
{
    if ((uint32_t(color) & 0xFF000000u) == 0xFF000000u) {
        const unsigned index = uint32_t(color) & 0xFFu;
        return index < systemColors.size() ? systemColors[index] : 0;
    }
    return TColor(uint32_t(color) & 0x00FFFFFFu);
}

bool IdentToColor(const QString &ident, TColor &color)
{
    for (const NamedColor &n : namedColors) {
        if (ident.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            color = n.value;
            return true;
        }
    }
    return false;
}

QString ColorToIdent(TColor color)
{
    for (const NamedColor &n : namedColors)
        if (n.value == color)
            return QString::fromLatin1(n.name);
    return {};
}
