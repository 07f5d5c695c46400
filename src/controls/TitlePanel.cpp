/*
 * Paints a panel with a coloured header holding a title, a picture and a menu button, and turns
 * clicks on the picture or button into a callback or a pop-up menu. The header height follows from
 * the font, and the margins, the window mask, painting and hit tests build on it. Changed renews
 * margins and mask together, while most setters only store a value and repaint. Painting and mouse
 * handling take positions from the same MenuButtonLeft and PictureRect, so a change there moves
 * both.
 */
#include "controls/TitlePanel.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "controls/ControlUtils.h"

namespace {
constexpr int CornerSize = 15;
}

TTitlePanel::TTitlePanel(QWidget *parent)
    : QWidget(parent)
{
    // Qt no longer clears the background with this set, so paintEvent must cover the whole
    // rectangle itself, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 200);
    Changed();
}

int TTitlePanel::GetHeaderHeight() const
{
    return fontMetrics().height() + 8;
}

void TTitlePanel::Changed()
{
    // The top margin keeps laid-out children below the header; the one pixel at the right matches
    // the mask, whose body is one pixel narrower than the panel.
    setContentsMargins(0, GetHeaderHeight(), 1, 0);
    UpdateShape();
    update();
}

// The window shape: the header's rounded rectangle joined with the body from half the header down.
void TTitlePanel::UpdateShape()
{
    const int h = GetHeaderHeight();
    const int w = width();
    QRegion header;
    if (m_hasRound) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, w, h), CornerSize / 2.0, CornerSize / 2.0);
        header = QRegion(path.toFillPolygon().toPolygon());
    } else {
        header = QRegion(0, 0, w, h);
    }
    setMask(header.united(QRegion(0, h / 2, w - 1, height() - h / 2)));
}

void TTitlePanel::SetHasRound(bool value)
{
    // This setting alters the mask as well as the picture on screen, so a repaint alone would
    // leave the old corners.
    if (StoreAndRepaint(this, m_hasRound, value))
        Changed();
}

void TTitlePanel::SetHeaderColor(TColor value)
{
    StoreAndRepaint(this, m_headerColor, value);
}

void TTitlePanel::SetHeaderFontColor(TColor value)
{
    StoreAndRepaint(this, m_headerFontColor, value);
}

void TTitlePanel::SetHeadPopupMenu(QMenu *menu)
{
    if (menu == m_headPopupMenu)
        return;
    // Drops the link to the previous menu first, so that its later destruction no longer repaints
    // this panel. The QPointer clears itself; the new connection only adds the repaint.
    disconnect(m_menuGone);
    m_headPopupMenu = menu;
    if (menu)
        m_menuGone = connect(menu, &QObject::destroyed, this, [this] { update(); });
    update();
}

void TTitlePanel::SetMainColor(TColor value)
{
    StoreAndRepaint(this, m_mainColor, value);
}

void TTitlePanel::SetPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void TTitlePanel::SetPictureAlign(TPictureAlign value)
{
    StoreAndRepaint(this, m_pictureAlign, value);
}

void TTitlePanel::SetPopUpBtnColor(TColor value)
{
    StoreAndRepaint(this, m_popUpBtnColor, value);
}

void TTitlePanel::SetPopUpBtnFontColor(TColor value)
{
    StoreAndRepaint(this, m_popUpBtnFontColor, value);
}

void TTitlePanel::SetPopUpBtnText(const QString &value)
{
    StoreAndRepaint(this, m_popUpBtnText, value);
}

void TTitlePanel::SetTitle(const QString &value)
{
    StoreAndRepaint(this, m_title, value);
}

bool TTitlePanel::MenuHasItems() const
{
    // An empty menu gets no button, yet MenuButtonLeft still reserves its width.
    return m_headPopupMenu && !m_headPopupMenu->actions().isEmpty();
}

int TTitlePanel::MenuButtonLeft() const
{
    if (!m_headPopupMenu)
        return width();
    // The 28 pixels are 6 before the text, 4 after it and 18 for the arrow's part. With a panel
    // 200 wide and a text of 24 the button starts at 148.
    return width() - (fontMetrics().horizontalAdvance(m_popUpBtnText) + 28);
}

QRect TTitlePanel::PictureRect() const
{
    if (m_picture.isNull())
        return {};
    const int left = m_pictureAlign == paRight ? MenuButtonLeft() - m_picture.width() - 2 : 6;
    return QRect(left, 2, m_picture.width(), m_picture.height());
}

TColor TTitlePanel::SeparatorColor(TColor popUpBtnColor)
{
    // The sum is cut to 24 bits, so it wraps round: 0xFFFFFF gives 2696488.
    return TColor((uint32_t(popUpBtnColor) + 2696489u) & 0xFFFFFFu);
}

void TTitlePanel::paintEvent(QPaintEvent *)
{
    const int h = GetHeaderHeight();
    const int w = width();
    QPainter p(this);
    p.fillRect(rect(), ToQColor(m_mainColor));
    p.fillRect(QRect(0, 0, w, h), ToQColor(m_headerColor));

    const QRect picture = PictureRect();
    if (!m_title.trimmed().isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(ToQColor(m_headerFontColor));
        // A picture 16 wide covers x 6 to 21, and the title then starts at 23.
        const int shift = (!picture.isEmpty() && m_pictureAlign == paLeft) ? picture.width() + 1 : 0;
        p.drawText(QRect(6 + shift, 4, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_title);
        p.setFont(font());
    }
    const int b = MenuButtonLeft();
    if (!picture.isEmpty())
        p.drawPixmap(picture.topLeft(), m_picture);
    if (MenuHasItems()) {
        p.fillRect(QRect(b, 0, w - b, h), ToQColor(m_popUpBtnColor));
        // With equal button and main colours the separator is left out, and a line under the
        // header is drawn further down instead.
        if (m_popUpBtnColor != m_mainColor) {
            p.setPen(ToQColor(SeparatorColor(m_popUpBtnColor)));
            p.drawLine(b, 0, b, h);
        }
        if (!m_popUpBtnText.trimmed().isEmpty()) {
            p.setPen(ToQColor(m_popUpBtnFontColor));
            p.drawText(QRect(b + 6, 4, w - b, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_popUpBtnText);
        }
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygon({QPoint(w - 18, h / 2), QPoint(w - 10, h / 2), QPoint(w - 14, h / 2 + 4)}));
    }
    if (m_popUpBtnColor == m_mainColor) {
        p.setPen(Qt::black);
        p.drawLine(2, h - 1, w - 4, h - 1);
    }
}

void TTitlePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask has a fixed size and must be rebuilt here; the margins do not depend on the panel's
    // size.
    UpdateShape();
}

void TTitlePanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Changed();
}

void TTitlePanel::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // buttons() holds all buttons down, so a left press while another is held is ignored too.
    if (event->buttons() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const int h = GetHeaderHeight();
    const int w = width();
    const int b = MenuButtonLeft();
    if (MenuHasItems() && pos.x() >= b + 2 && pos.x() <= w - 2 && pos.y() > 1 && pos.y() <= h - 2)
        PopupHeadMenu(mapToGlobal(QPoint(w - 1, h)));
    const QRect picture = PictureRect();
    if (!picture.isEmpty() && pos.x() >= picture.left() && pos.x() <= picture.left() + picture.width()
        && pos.y() >= 2 && pos.y() <= picture.height() + 2 && OnImageClick)
        OnImageClick(this);
}

void TTitlePanel::PopupHeadMenu(const QPoint &topRight)
{
    QMenu *menu = m_headPopupMenu;
    // popup() takes the top-left corner, hence the shift by the menu's width. The menu must exist;
    // mousePressEvent checks that through MenuHasItems.
    menu->popup(topRight - QPoint(menu->sizeHint().width(), 0));
}
