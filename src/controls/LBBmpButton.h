#pragma once
// A picture that shows a second picture, its hot picture, while the mouse is over it; the centre
// pages use it for their picture links.

#include <QLabel>
#include <QPixmap>
#include <functional>

class TLBBmpButton : public QLabel
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TLBBmpButton *sender)>;

    explicit TLBBmpButton(QWidget *parent = nullptr);

    // The picture shown; the control takes its size.
    QPixmap Picture() const { return pixmap(); }
    void SetPicture(const QPixmap &picture);
    const QPixmap &HotPicture() const { return m_hotPicture; }
    void SetHotPicture(const QPixmap &picture) { m_hotPicture = picture; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnClick;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_hotPicture;
    QPixmap m_saved; // the normal picture while the hot one is shown
};
