/*
 * Paints a borderless window by hand with QPainter: a green gradient, a ledger with a coin and
 * three lines of text. The constructor fixes the size and centres the window, and paintEvent draws
 * at literal coordinates that fit that size alone, so the two have to change together.
 */
#include "shell/SplashForm.h"


#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

TSplashForm::TSplashForm()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen)
{
    // The size comes before move(), which takes half of it from rect(): for 454 × 285 the offset
    // is (226, 142).
    setFixedSize(454, 285);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x2E, 0x6B, 0x3F));
    sky.setColorAt(1, QColor(0xC6, 0xE2, 0xB4));
    p.fillRect(rect(), sky);
    // A ledger with a coin: the picture of the program.
    p.setPen(QPen(QColor(0x1F, 0x4A, 0x2B), 2));
    p.setBrush(QColor(0xFA, 0xF6, 0xE8));
    p.drawRoundedRect(QRectF(40, 70, 120, 150), 6, 6);
    for (int y = 100; y < 210; y += 18)
        p.drawLine(55, y, 145, y);
    // Drawn after the ledger, so that the coin covers its lower right corner.
    p.setBrush(QColor(0xE8, 0xB8, 0x30));
    p.drawEllipse(QPointF(150, 200), 28, 28);
    QFont title(QStringLiteral("宋体"), 17, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(180, 80, 260, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("岚澄记账本"));
    QFont sub(QStringLiteral("宋体"), 10);
    p.setFont(sub);
    p.drawText(QRect(180, 125, 260, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("澜桥银行客户专用版"));
    p.setPen(QColor(0x1F, 0x4A, 0x2B));
    p.drawText(QRect(180, 230, 260, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("正在启动，请稍候……"));
}
