/*
 * Paints the small pictures of the centre pages in code, so no image files are loaded. Each
 * function starts from a transparent canvas and draws on it with antialiasing, using fixed
 * coordinates that fit that picture's size. The quick-function pictures are built once and kept
 * for the whole run, while the other pictures are drawn afresh at every call.
 */
#include "shell/centre/CentrePictures.h"

#include <QPainter>
#include <QPainterPath>

#include "controls/ControlUtils.h"

namespace {

// The two arrays run in parallel and are indexed by the quick function's number, as are the cases
// in quickPicture and the count of 5 in MainButtonImages. A new function needs an entry in each of
// them.
const char16_t *const QuickNames[] = {u"收支类别维护", u"货币与汇率维护", u"人员机构维护", u"联网更新", u"系统设置"};
const QColor QuickColors[] = {QColor(214, 120, 40), QColor(200, 160, 30), QColor(70, 130, 190), QColor(60, 150, 90),
                              QColor(120, 110, 160)};

// A new QPixmap has undefined contents, so it is filled before anything is painted; parts left
// unpainted then let the page show through.
QPixmap canvas(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A round badge with a symbol of the function, then its name; the hot picture is underlined in blue.
QPixmap quickPicture(int index, bool hot)
{
    QPixmap pixmap = canvas(160, 24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = QuickColors[index];
    p.setPen(Qt::NoPen);
    p.setBrush(hot ? color.lighter(120) : color);
    p.drawEllipse(QRectF(1, 2, 20, 20));
    p.setPen(QPen(Qt::white, 2));
    switch (index) {
    case 0: // a list
        for (int y : {8, 12, 16})
            p.drawLine(6, y, 16, y);
        break;
    case 1: // a coin
        p.drawEllipse(QRectF(6, 7, 10, 10));
        break;
    case 2: // a person
        p.drawEllipse(QRectF(8, 5, 6, 6));
        // Arc angles are given in sixteenths of a degree: 180 * 16 is the upper half circle, the
        // shoulders below the head.
        p.drawArc(QRectF(5, 12, 12, 10), 0, 180 * 16);
        break;
    case 3: // a circular arrow
        // The arc starts at 30 degrees and sweeps 280, which leaves a gap of 80 degrees near the
        // short stroke drawn next.
        p.drawArc(QRectF(6, 7, 10, 10), 30 * 16, 280 * 16);
        p.drawLine(15, 6, 15, 10);
        break;
    default: // a cog
        p.drawEllipse(QRectF(7, 8, 8, 8));
        // Each stroke passes through the badge's centre (11, 12), so four strokes at 0, 45, 90 and
        // 135 degrees give eight teeth. Without save and restore the shifts and turns would add
        // up.
        for (int k = 0; k < 4; ++k) {
            p.save();
            p.translate(11, 12);
            p.rotate(45 * k);
            p.drawLine(0, -7, 0, 7);
            p.restore();
        }
        break;
    }
    QFont font = ProgramFont(hot);
    p.setFont(font);
    p.setPen(hot ? QColor(0, 51, 204) : QColor(0, 0, 0));
    const QRect text(28, 0, 132, 24);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf16(QuickNames[index]));
    if (hot) {
        // The line is measured with the font that drew the name, so it ends where the text ends
        // and not at the picture's edge.
        const int width = QFontMetrics(font).horizontalAdvance(QString::fromUtf16(QuickNames[index]));
        p.drawLine(28, 20, 28 + width, 20);
    }
    return pixmap;
}

} // namespace

// The list is built at the first call and not at program start, because a QPixmap needs the
// running GUI application. Later calls answer the same vector, so the reference stays valid.
// Pushing normal then hot puts function 3 at images 6 and 7.
const std::vector<QPixmap> &MainButtonImages()
{
    static const std::vector<QPixmap> images = [] {
        std::vector<QPixmap> list;
        for (int i = 0; i < 5; ++i) {
            list.push_back(quickPicture(i, false));
            list.push_back(quickPicture(i, true));
        }
        return list;
    }();
    return images;
}

QPixmap NewAccountPicture()
{
    QPixmap pixmap = canvas(170, 44);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 44);
    fill.setColorAt(0, QColor(255, 244, 214));
    fill.setColorAt(1, QColor(246, 206, 130));
    p.setPen(QPen(QColor(196, 140, 50), 1));
    p.setBrush(fill);
    // The half-pixel offset centres the one-pixel pen on whole pixels, which keeps the straight
    // edges sharp under antialiasing.
    p.drawRoundedRect(QRectF(0.5, 0.5, 169, 43), 6, 6);
    // A ledger with a plus sign.
    p.setBrush(QColor(247, 235, 214));
    p.setPen(QPen(QColor(60, 50, 30), 1));
    p.drawRoundedRect(QRectF(10, 8, 22, 28), 2, 2);
    p.setBrush(QColor(150, 60, 40));
    p.drawRect(QRectF(10, 8, 4, 28));
    p.setPen(QPen(QColor(30, 130, 60), 3));
    p.drawLine(QPointF(30, 26), QPointF(40, 26));
    p.drawLine(QPointF(35, 21), QPointF(35, 31));
    p.setPen(QColor(90, 50, 0));
    p.setFont(ProgramFont(true));
    p.drawText(QRect(48, 0, 120, 44), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("创建新账户"));
    return pixmap;
}

QPixmap CustomisePicture()
{
    QPixmap pixmap = canvas(14, 14);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 100, 160), 1.5));
    p.drawLine(QPointF(3, 11), QPointF(10, 4));
    p.setBrush(QColor(250, 210, 90));
    p.drawEllipse(QRectF(8, 1, 5, 5));
    return pixmap;
}

QPixmap KindNodePicture()
{
    QPixmap pixmap = canvas(16, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 30), 1));
    p.setBrush(QColor(250, 216, 110));
    QPainterPath folder;
    folder.moveTo(1.5, 4.5);
    folder.lineTo(6.5, 4.5);
    folder.lineTo(7.5, 6.5);
    folder.lineTo(14.5, 6.5);
    folder.lineTo(14.5, 13.5);
    folder.lineTo(1.5, 13.5);
    folder.closeSubpath();
    p.drawPath(folder);
    return pixmap;
}

QPixmap CentreBackground()
{
    QPixmap pixmap = canvas(120, 90);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Three pale coins in a stack.
    for (int k = 0; k < 3; ++k) {
        // The colour is partly transparent, so the coins show through each other where they
        // overlap: each is 26 high but only 16 above the one before.
        p.setBrush(QColor(236, 226, 196, 140));
        p.drawEllipse(QRectF(20 + k * 8, 50 - k * 16, 70, 26));
    }
    p.setPen(QColor(210, 198, 160));
    QFont font = ProgramFont(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.drawText(QRect(0, 0, 120, 90), Qt::AlignCenter, QStringLiteral("¥"));
    return pixmap;
}
