/*
 * Draws a framed panel with a header band and keeps two tool buttons at the right end of that
 * band. Setters that alter the geometry go on to Changed, which renews the contents margins,
 * places the buttons and asks for a repaint; the colour setters leave the layout alone. A resize
 * moves the buttons again. Button clicks are passed on to callbacks, which the owner may leave
 * empty.
 */
#include "controls/HeaderPanel.h"

#include <QPainter>
#include <QToolButton>

#include "controls/ControlUtils.h"

THeaderPanel::THeaderPanel(QWidget *parent)
    : QWidget(parent), m_headerFont(ProgramFont(true))
{
    // This tells Qt not to clear the background first, so the fills in paintEvent together have to
    // cover the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A widget that has not been shown gets its resize event later, on showing, so PlaceButtons
    // does not run here before the buttons exist.
    resize(200, 200);
    m_closeBtn = MakeButton(QStringLiteral("close"));
    m_operateBtn = MakeButton(QStringLiteral("operate"));
    connect(m_closeBtn, &QToolButton::clicked, this, [this] {
        if (OnCloseClick)
            OnCloseClick(m_closeBtn);
    });
    connect(m_operateBtn, &QToolButton::clicked, this, [this] {
        // The point is the button's right edge at a depth of the header height, turned into screen
        // coordinates.
        if (OnOperateClick)
            OnOperateClick(m_operateBtn, mapToGlobal(QPoint(m_operateBtn->x() + m_operateBtn->width(), m_headerHeight)));
    });
    Changed();
}

QToolButton *THeaderPanel::MakeButton(const QString &picture)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(ResourcePicture(picture)));
    button->setIconSize(QSize(16, 16));
    // With the default header height of 20 the button is 20 by 18; placed one pixel below the
    // border, it leaves one header pixel free above and one below.
    button->setFixedSize(m_headerHeight, m_headerHeight - 2);
    return button;
}

void THeaderPanel::Changed()
{
    // The client area reaches one pixel into the border (never beyond the panel).
    const int b = Borders();
    const int edge = qMax(0, b - 1);
    setContentsMargins(edge, b + m_headerHeight + m_headerLineWidth - 1, b, edge);
    PlaceButtons();
    update();
}

void THeaderPanel::PlaceButtons()
{
    const int top = Borders() + 1;
    // Laid out from the right: at width 200, border 1 and buttons 20 wide, close stands at 177 and
    // operate at 153. Operate keeps its place when close is hidden.
    const int closeLeft = width() - Borders() - m_closeBtn->width() - 2;
    m_closeBtn->move(closeLeft, top);
    m_operateBtn->move(closeLeft - 4 - m_operateBtn->width(), top);
    m_closeBtn->setVisible(!m_hideCloseBtn);
    m_operateBtn->setVisible(!m_hideOperateBtn);
}

void THeaderPanel::SetHeaderColor(TColor value)
{
    StoreAndRepaint(this, m_headerColor, value);
}

void THeaderPanel::SetHeaderFont(const QFont &font)
{
    m_headerFont = font;
    update();
}

void THeaderPanel::SetHeaderFontColor(TColor value)
{
    StoreAndRepaint(this, m_headerFontColor, value);
}

void THeaderPanel::SetHeaderHeight(int value)
{
    // Colours need just a repaint, but a height also moves the margins, so a changed value goes
    // through Changed too.
    if (StoreAndRepaint(this, m_headerHeight, value))
        Changed();
}

void THeaderPanel::SetHeaderLineColor(TColor value)
{
    StoreAndRepaint(this, m_headerLineColor, value);
}

void THeaderPanel::SetHeaderLineWidth(int value)
{
    if (StoreAndRepaint(this, m_headerLineWidth, value))
        Changed();
}

void THeaderPanel::SetHideOperateBtn(bool value)
{
    if (value != m_hideOperateBtn) {
        m_hideOperateBtn = value;
        m_operateBtn->setVisible(!value);
    }
}

void THeaderPanel::SetHideCloseBtn(bool value)
{
    if (value != m_hideCloseBtn) {
        m_hideCloseBtn = value;
        m_closeBtn->setVisible(!value);
    }
}

void THeaderPanel::SetMainColor(TColor value)
{
    StoreAndRepaint(this, m_mainColor, value);
}

void THeaderPanel::SetInnerBorderColor(TColor value)
{
    StoreAndRepaint(this, m_innerBorderColor, value);
}

void THeaderPanel::SetOuterBorderColor(TColor value)
{
    StoreAndRepaint(this, m_outerBorderColor, value);
}

void THeaderPanel::SetInnerBorderWidth(int value)
{
    if (StoreAndRepaint(this, m_innerBorderWidth, value))
        Changed();
}

void THeaderPanel::SetOuterBorderWidth(int value)
{
    if (StoreAndRepaint(this, m_outerBorderWidth, value))
        Changed();
}

void THeaderPanel::SetHeaderPicture(const QPixmap &picture)
{
    m_headerPicture = picture;
    update();
}

void THeaderPanel::SetTitle(const QString &value)
{
    StoreAndRepaint(this, m_title, value);
}

void THeaderPanel::SetInnerHeight(int h)
{
    // With the default sizes an inner height of 100 gives a panel 123 high.
    resize(width(), h + 2 * Borders() + m_headerHeight + m_headerLineWidth);
}

void THeaderPanel::SetInnerWidth(int w)
{
    resize(w + 2 * Borders(), height());
}

void THeaderPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceButtons();
}

// The band between header and body shows the header line colour.
void THeaderPanel::paintEvent(QPaintEvent *)
{
    const int o = m_outerBorderWidth;
    const int i = m_innerBorderWidth;
    const int b = o + i;
    const int W = width();
    const int H = height();
    QPainter p(this);
    if (o > 0)
        p.fillRect(rect(), ToQColor(m_outerBorderColor));
    if (i > 0)
        p.fillRect(rect().adjusted(o, o, -o, -o), ToQColor(m_innerBorderColor));
    // A rectangle made of two corner points includes both, hence the -1. With border 1 and header
    // 20 the header fills rows 1 to 20, the line row 21, and the body starts at row 22.
    p.fillRect(QRect(QPoint(b, b), QPoint(W - b - 1, b + m_headerHeight - 1)), ToQColor(m_headerColor));
    if (m_headerLineWidth > 0)
        p.fillRect(QRect(b, b + m_headerHeight, W - 2 * b, m_headerLineWidth), ToQColor(m_headerLineColor));
    p.fillRect(QRect(QPoint(b, b + m_headerHeight + m_headerLineWidth), QPoint(W - b - 1, H - b - 1)),
               ToQColor(m_mainColor));
    // A title of blanks draws nothing. The text rectangle may run past the right edge, where the
    // widget clips it.
    if (!m_title.trimmed().isEmpty()) {
        p.setFont(m_headerFont);
        p.setPen(ToQColor(m_headerFontColor));
        p.drawText(QRect(b + 6, b + 4, W, m_headerHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   m_title);
    }
}
