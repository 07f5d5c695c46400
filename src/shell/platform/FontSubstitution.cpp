/*
 * Picks one installed font with Chinese glyphs and registers it as the substitute for the font
 * names used in the forms. It queries Qt's font database, so the application object must exist
 * first.
 */
#include "shell/platform/FontSubstitution.h"

#include <QFont>
#include <QFontDatabase>
#include <QList>
#include <QStringList>

namespace {

// Song-style faces first, then the common sans faces.
const char16_t *const candidates[] = {
    u"Noto Serif CJK SC", u"AR PL UMing CN", u"Noto Sans CJK SC", u"Source Han Sans SC",
    u"WenQuanYi Zen Hei", u"WenQuanYi Micro Hei", u"Droid Sans Fallback",
};

} // namespace

QString ChineseFontFamily()
{
    const QStringList installed = QFontDatabase::families();
    for (const char16_t *name : candidates) {
        const QString family = QString::fromUtf16(name);
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    // With none of the preferred faces installed, the first family that supports Simplified
    // Chinese is taken, in the database's order.
    for (const QString &family : installed)
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese))
            return family;
    return {};
}

void InstallFontSubstitutes()
{
    const QString family = ChineseFontFamily();
    if (family.isEmpty())
        return;
    // Qt consults a substitute only when the named font is missing, so an installed "SimSun" is
    // still used itself.
    for (const char16_t *name : {u"宋体", u"SimSun", u"MS Sans Serif"})
        QFont::insertSubstitution(QString::fromUtf16(name), family);
}
