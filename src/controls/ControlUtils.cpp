/*
 * Collects small helpers for the screens: colour conversion, the program's font and pictures,
 * window placement, number tags on objects, amounts as text and a readable colour for disabled
 * captions. They keep no state of their own; tags live on the object and colours in the palette
 * passed in. FormatNumber reads a display format and hands grouped numbers to FormatAmount.
 */
#include "controls/ControlUtils.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

QColor ToQColor(TColor color)
{
    const uint32_t bgr = uint32_t(ColorToRGB(color));
    // Red sits in the lowest byte and blue in the third, the reverse of the usual hex notation:
    // 0xD6EBF7 gives red F7, green EB, blue D6.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

TColor FromQColor(const QColor &color)
{
    return RGBToColor(color.red(), color.green(), color.blue());
}

QFont ProgramFont(bool bold)
{
    QFont font(QStringLiteral("宋体"));
    // A size in pixels does not grow with the screen's DPI setting as points would, so text keeps
    // fitting layouts of fixed size.
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

QPixmap ResourcePicture(const QString &name)
{
    // Resource paths are case-sensitive, hence the upper case. An unknown name gives a null
    // pixmap.
    return QPixmap(QStringLiteral(":/pictures/") + name.toUpper() + QStringLiteral(".png"));
}

void CenterOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame size includes the title bar, so the whole window is centred and not just its
    // contents.
    const QSize size = window->frameSize().isValid() ? window->frameSize() : window->size();
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

int Tag(const QObject *control)
{
    // An object without a tag answers 0, the same as one tagged 0.
    return control->property("Tag").toInt();
}

void SetTag(QObject *control, int tag)
{
    control->setProperty("Tag", tag);
}

QString FormatAmount(Currency amount, int decimals)
{
    QString text = amount.toString(decimals);
    // The sign is set aside while grouping; otherwise "-123456" would become "-,123,456".
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Works from the point to the left, so inserted commas do not shift the places still to come:
    // "1234567.89" gets one at 4, then at 1. Stopping above 0 avoids a leading comma.
    for (qsizetype at = (point < 0 ? text.size() : point) - 3; at > 0; at -= 3)
        text.insert(at, QLatin1Char(','));
    return negative ? QLatin1Char('-') + text : text;
}

QString FormatNumber(Currency value, const QString &displayFormat)
{
    // Only the part before the first ";" counts. "#,##0.00;-#,##0.00" gives two decimals and
    // grouping, so 1234.5 becomes "1,234.50". A "#" after the point counts like a "0", and without
    // a point there are no decimals.
    const QString positive = displayFormat.section(QLatin1Char(';'), 0, 0);
    const qsizetype point = positive.indexOf(QLatin1Char('.'));
    int decimals = 0;
    for (qsizetype i = point + 1;
         point >= 0 && i < positive.size() && (positive[i] == QLatin1Char('0') || positive[i] == QLatin1Char('#')); ++i)
        ++decimals;
    return positive.contains(QLatin1Char(',')) ? FormatAmount(value, decimals) : value.toString(decimals);
}

namespace {

// The relative luminance of a colour, each channel linearised from its sRGB value.
double RelativeLuminance(const QColor &colour)
{
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double ContrastRatio(const QColor &one, const QColor &other)
{
    const double a = RelativeLuminance(one), b = RelativeLuminance(other);
    // Lighter over darker, so the order of arguments does not matter: 1 for equal colours, 21 for
    // black on white. The added 0.05 also keeps black from dividing by zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

void SetReadableDisabledText(QPalette &palette)
{
    constexpr double Readable = 4.5;
    // Reads the active colours and sets only the disabled ones, so a second call gives the same
    // result.
    const QColor ground = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::ButtonText);
    // From halfway between the bar and the text towards the text, until the caption reads well.
    QColor caption = text;
    // For black on white, a share of 50 gives grey 127 with a contrast of about 4.0, too low; 55
    // gives 114 with about 4.8 and is taken. When no mix reaches the limit, the caption keeps the
    // full text colour.
    for (int share = 50; share < 100; share += 5) {
        const QColor mixed((ground.red() * (100 - share) + text.red() * share) / 100,
                           (ground.green() * (100 - share) + text.green() * share) / 100,
                           (ground.blue() * (100 - share) + text.blue() * share) / 100);
        if (ContrastRatio(mixed, ground) >= Readable) {
            caption = mixed;
            break;
        }
    }
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, caption);
}
