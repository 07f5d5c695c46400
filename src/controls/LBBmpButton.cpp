/*
 * Swaps a label's pixmap for the hot picture on entering and back on leaving, and reports enter,
 * leave and left click through optional callbacks.
 */
#include "controls/LBBmpButton.h"

#include <QMouseEvent>

TLBBmpButton::TLBBmpButton(QWidget *parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TLBBmpButton::SetPicture(const QPixmap &picture)
{
    setPixmap(picture);
    adjustSize();
}

void TLBBmpButton::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    // Taken anew at each entry, so a picture set while the mouse was away is the one that comes
    // back.
    m_saved = pixmap();
    setPixmap(m_hotPicture);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TLBBmpButton::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    setPixmap(m_saved);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TLBBmpButton::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A button released after dragging off the picture is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick(this);
}
