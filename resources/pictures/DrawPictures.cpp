// Draws the program's built-in pictures into PNG files in the current folder. Run it after changing a
// picture and commit the PNG files; the build only embeds them.
//   g++ -std=c++20 -fPIC DrawPictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw-pictures
//   QT_QPA_PLATFORM=offscreen /tmp/draw-pictures

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QImage>
#include <functional>

namespace {

void save(const char *name, int w, int h, const std::function<void(QPainter &)> &draw)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    img.save(QString::fromLatin1(name) + QStringLiteral(".png"));
}

// A ledger with a red spine and ruled lines: each line keeps margin from the spine and from the right
// edge; the first lies first below the top, then one every step down to 4 above the bottom.
struct LedgerLook {
    double pen, corner, spine, margin, first, step;
};

void ledger(QPainter &p, const QRectF &book, const LedgerLook &look)
{
    p.setPen(QPen(QColor(60, 50, 30), look.pen));
    p.setBrush(QColor(247, 235, 214));
    p.drawRoundedRect(book, look.corner, look.corner);
    p.setBrush(QColor(150, 60, 40));
    p.drawRect(QRectF(book.left(), book.top(), look.spine, book.height()));
    p.setPen(QPen(QColor(150, 140, 110), 1));
    for (double y = book.top() + look.first; y < book.bottom() - 4; y += look.step)
        p.drawLine(QPointF(book.left() + look.spine + look.margin, y), QPointF(book.right() - look.margin, y));
}

void floppy(QPainter &p, const QColor &body)
{
    p.setPen(QPen(QColor(30, 40, 80), 1));
    p.setBrush(body);
    QPainterPath disk;
    disk.moveTo(1.5, 1.5);
    disk.lineTo(12.5, 1.5);
    disk.lineTo(14.5, 3.5);
    disk.lineTo(14.5, 14.5);
    disk.lineTo(1.5, 14.5);
    disk.closeSubpath();
    p.drawPath(disk);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);

    save("IMG_OK", 16, 16, [](QPainter &p) {
        p.setPen(QPen(QColor(0, 140, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
    });
    save("IMG_CANCEL", 16, 16, [](QPainter &p) {
        p.setPen(QPen(QColor(200, 30, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
    save("IMG_HELP", 16, 16, [](QPainter &p) {
        p.setPen(QPen(QColor(20, 60, 150), 1));
        p.setBrush(QColor(60, 110, 210));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        QPainterPath q;
        q.moveTo(5.5, 6.0);
        q.cubicTo(5.5, 2.5, 11.0, 2.5, 10.8, 6.0);
        q.cubicTo(10.6, 8.0, 8.0, 8.0, 8.0, 10.0);
        p.drawPath(q);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(6.8, 11.4, 2.4, 2.4));
    });
    save("IMG_SAVE", 16, 16, [](QPainter &p) { floppy(p, QColor(50, 90, 170)); });
    save("IMG_SAVENEW", 16, 16, [](QPainter &p) {
        floppy(p, QColor(50, 90, 170));
        p.setPen(QPen(QColor(0, 150, 40), 2.4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(12, 7), QPointF(12, 15.5));
        p.drawLine(QPointF(7.8, 11.3), QPointF(16, 11.3));
    });
    save("CLOSE", 16, 16, [](QPainter &p) {
        p.setPen(QPen(QColor(90, 125, 90), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    });
    save("OPERATE", 16, 16, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 125, 90));
        p.drawPolygon(QPolygonF({QPointF(3.5, 6), QPointF(12.5, 6), QPointF(8, 11)}));
    });
    // The picture at the left of the OK/Cancel dialogs: a ledger on a warm gradient.
    save("IMG_OKCANCEL", 113, 225, [](QPainter &p) {
        QLinearGradient g(0, 0, 0, 225);
        g.setColorAt(0, QColor(90, 125, 90));
        g.setColorAt(1, QColor(222, 215, 181));
        p.fillRect(0, 0, 113, 225, g);
        ledger(p, {22, 60, 70, 90}, {1.5, 4, 10, 6, 18, 10});
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 190, 60));
        p.drawEllipse(QRectF(62, 150, 30, 30));
        p.setBrush(QColor(250, 215, 90));
        p.drawEllipse(QRectF(66, 154, 22, 22));
    });
    // The advertisement area's own picture, shown until a downloaded one exists: the product's name
    // over a ledger and coins.
    save("LOCALDOWNAD", 150, 110, [](QPainter &p) {
        QLinearGradient g(0, 0, 0, 110);
        g.setColorAt(0, QColor(46, 107, 63));
        g.setColorAt(1, QColor(222, 215, 181));
        p.fillRect(0, 0, 150, 110, g);
        QFont title(QStringLiteral("Noto Sans CJK SC"));
        title.setPixelSize(20);
        title.setBold(true);
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 6, 150, 28), Qt::AlignCenter, QStringLiteral("岚澄记账本"));
        QFont line(QStringLiteral("Noto Sans CJK SC"));
        line.setPixelSize(12);
        p.setFont(line);
        p.drawText(QRectF(0, 32, 150, 18), Qt::AlignCenter, QStringLiteral("家庭理财好帮手"));
        ledger(p, {36, 56, 44, 46}, {1.2, 3, 7, 4, 10, 7});
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(QColor(200, 160, 40));
            p.drawEllipse(QRectF(88 + i * 6, 86 - i * 8, 26, 12));
            p.setBrush(QColor(250, 215, 90));
            p.drawEllipse(QRectF(90 + i * 6, 87 - i * 8, 22, 9));
        }
    });
    return 0;
}
