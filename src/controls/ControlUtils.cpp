#include "controls/ControlUtils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QColor ToQColor(TColor color)
{
    const uint32_t bgr = uint32_t(ColorToRGB(color));
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

TColor FromQColor(const QColor &color)
{
    return RGBToColor(color.red(), color.green(), color.blue());
}

QFont ProgramFont(bool bold)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    font.setBold(bold);
    return font;
}

QPixmap ResourcePicture(const QString &name)
{
    return QPixmap(QStringLiteral(":/pictures/") + name.toUpper() + QStringLiteral(".png"));
}

void CenterOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameSize().isValid() ? window->frameSize() : window->size();
    window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

int Tag(const QObject *control)
{
    return control->property("Tag").toInt();
}

void SetTag(QObject *control, int tag)
{
    control->setProperty("Tag", tag);
}

QString FormatAmount(Currency amount, int decimals)
{
    QString text = amount.toString(decimals);
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    for (qsizetype at = (point < 0 ? text.size() : point) - 3; at > 0; at -= 3)
        text.insert(at, QLatin1Char(','));
    return negative ? QLatin1Char('-') + text : text;
}

QString FormatNumber(Currency value, const QString &displayFormat)
{
    const QString positive = displayFormat.section(QLatin1Char(';'), 0, 0);
    const qsizetype point = positive.indexOf(QLatin1Char('.'));
    int decimals = 0;
    for (qsizetype i = point + 1;
         point >= 0 && i < positive.size() && (positive[i] == QLatin1Char('0') || positive[i] == QLatin1Char('#')); ++i)
        ++decimals;
    return positive.contains(QLatin1Char(',')) ? FormatAmount(value, decimals) : value.toString(decimals);
}
