/*
 * Drives the panels and the picture button from outside: properties are set, mouse events are
 * sent, and geometry, callback counts or grabbed pixels are compared with values worked out by
 * hand. A panel that is clicked or painted is a child of a window on the stack, which is shown
 * first and deletes the panel at the end of the test. The drop of a title panel's menu goes
 * through a virtual method, so a small subclass can note the point instead. The handlers capture
 * locals of the test by reference, so they must not be called after it returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "controls/ControlUtils.h"
#include "controls/HeaderPanel.h"
#include "controls/LBBmpButton.h"
#include "controls/TitlePanel.h"

namespace {

// A title panel that records where it would drop its menu down.
class RecordingTitlePanel : public TTitlePanel
{
public:
    // Screen positions, one entry for each drop, so the size tells how often a click reached the
    // menu button.
    QList<QPoint> drops;

protected:
    // The base method is not called, so a click in the test leaves one entry here and nothing else
    // happens.
    void PopupHeadMenu(const QPoint &topRight) override { drops << topRight; }
};

QPixmap filled(const QColor &color, int size = 16)
{
    QPixmap p(size, size);
    // A new pixmap has undefined contents, so it must be filled before its pixels can be compared.
    p.fill(color);
    return p;
}

} // namespace

TEST(HeaderPanelTest, InnerSizesAddBordersHeaderAndLine)
{
    struct Case {
        int outer, inner, headerHeight, lineWidth;
    };
    for (const Case &c : {Case{1, 0, 20, 1}, Case{2, 3, 24, 0}, Case{0, 0, 20, 2}}) {
        THeaderPanel panel;
        panel.SetOuterBorderWidth(c.outer);
        panel.SetInnerBorderWidth(c.inner);
        panel.SetHeaderHeight(c.headerHeight);
        panel.SetHeaderLineWidth(c.lineWidth);
        // Both borders count on both sides. With borders 2 and 3, b is 5, so an inner width of 300
        // gives 310, and an inner height of 100 with a header of 24 and no line gives 134.
        const int b = c.outer + c.inner;
        panel.SetInnerWidth(300);
        EXPECT_EQ(panel.width(), 300 + 2 * b);
        panel.SetInnerHeight(100);
        EXPECT_EQ(panel.height(), 100 + 2 * b + c.headerHeight + c.lineWidth);
        // Children sit in the client area below the header.
        const int edge = std::max(0, b - 1);
        EXPECT_EQ(panel.contentsMargins(), QMargins(edge, b + c.headerHeight + c.lineWidth - 1, b, edge));
    }
    THeaderPanel standard;
    standard.SetInnerWidth(300);
    // An untouched panel has borders that add up to one pixel a side, hence 300 + 2.
    EXPECT_EQ(standard.width(), 302);
}

TEST(HeaderPanelTest, ButtonsSitInTheHeaderAndOperateGivesTheDropPoint)
{
    QWidget window;
    auto *panel = new THeaderPanel(&window);
    panel->setGeometry(10, 20, 240, 120);
    // The isVisible checks below depend on this: children of a hidden window report false whether
    // or not the panel hid them.
    window.show();
    QToolButton *close = panel->CloseButton();
    QToolButton *operate = panel->OperateButton();
    // The close button starts at x = 217, so the right edge of the operate button lies at 213,
    // four pixels before it.
    EXPECT_EQ(close->geometry(), QRect(240 - 1 - 20 - 2, 2, 20, 18));
    EXPECT_EQ(operate->x(), close->x() - 4 - operate->width());

    QPoint dropped;
    QObject *sender = nullptr;
    panel->OnOperateClick = [&](QObject *s, const QPoint &point) {
        sender = s;
        dropped = point;
    };
    int closed = 0;
    panel->OnCloseClick = [&](QObject *) { ++closed; };
    operate->click();
    close->click();
    EXPECT_EQ(sender, operate);
    // The drop point is the operate button's right edge at the bottom of the header, in screen
    // coordinates, so a menu can be right-aligned with the button.
    EXPECT_EQ(dropped, panel->mapToGlobal(QPoint(operate->x() + operate->width(), panel->HeaderHeight())));
    EXPECT_EQ(closed, 1);

    // Hiding both buttons leaves the header as it is.
    const QImage before = panel->grab(QRect(0, 0, 150, 20)).toImage();
    panel->SetHideCloseBtn(true);
    panel->SetHideOperateBtn(true);
    EXPECT_FALSE(close->isVisible());
    EXPECT_FALSE(operate->isVisible());
    EXPECT_EQ(panel->grab(QRect(0, 0, 150, 20)).toImage(), before);
}

TEST(TitlePanelTest, TheMenuButtonDropsOnlyAMenuWithItems)
{
    QWidget window;
    auto *panel = new RecordingTitlePanel;
    // The subclass declares no constructor that takes a parent, so the window becomes the owner
    // here.
    panel->setParent(&window);
    panel->setGeometry(0, 0, 200, 150);
    window.show();
    const int h = panel->GetHeaderHeight();
    const QPoint rightEnd(195, h / 2);

    QMenu menu;
    panel->SetHeadPopupMenu(&menu);
    QTest::mouseClick(panel, Qt::LeftButton, {}, rightEnd);
    EXPECT_TRUE(panel->drops.isEmpty()); // no items: no button

    // The item comes after the menu was assigned, so whether there is a button cannot be settled
    // once in SetHeadPopupMenu.
    menu.addAction(QStringLiteral("修改"));
    QTest::mouseClick(panel, Qt::LeftButton, {}, rightEnd);
    ASSERT_EQ(panel->drops.size(), 1);
    // 199 is the last pixel column of the 200 wide panel, and h is the first row below the header.
    EXPECT_EQ(panel->drops[0], panel->mapToGlobal(QPoint(199, h)));
    // Five pixels left of the button is still header, but must not drop the menu.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(panel->MenuButtonLeft() - 5, h / 2));
    EXPECT_EQ(panel->drops.size(), 1);
    QTest::mouseClick(panel, Qt::RightButton, {}, rightEnd);
    EXPECT_EQ(panel->drops.size(), 1);
}

TEST(TitlePanelTest, PictureClicksAndPlacement)
{
    QWidget window;
    auto *panel = new TTitlePanel(&window);
    panel->setGeometry(0, 0, 200, 150);
    window.show();
    int clicks = 0;
    panel->OnImageClick = [&](TTitlePanel *) { ++clicks; };
    // This point lies inside the area the picture takes up below, x 186 to 197 and y 2 to 13, so
    // only the lack of a picture can stop the click.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(190, 5));
    EXPECT_EQ(clicks, 0); // no picture

    panel->SetPicture(filled(Qt::red, 12));
    EXPECT_EQ(panel->PictureRect(), QRect(200 - 12 - 2, 2, 12, 12));
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->PictureRect().center());
    EXPECT_EQ(clicks, 1);
    panel->SetPictureAlign(TTitlePanel::paLeft);
    EXPECT_EQ(panel->PictureRect(), QRect(6, 2, 12, 12));
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_EQ(clicks, 1);
}

TEST(TitlePanelTest, PaintsHeaderSeparatorAndRoundCorners)
{
    QWidget window;
    auto *panel = new TTitlePanel(&window);
    panel->setGeometry(0, 0, 200, 150);
    QMenu menu;
    menu.addAction(QStringLiteral("修改"));
    panel->SetHeadPopupMenu(&menu);
    // Title and button text are emptied so that no glyph covers the pixels sampled below.
    panel->SetTitle(QString());
    panel->SetPopUpBtnText(QString());
    window.show();
    const int h = panel->GetHeaderHeight();
    const int b = panel->MenuButtonLeft();
    const QImage image = panel->grab().toImage();
    EXPECT_EQ(image.pixelColor(30, h / 2), ToQColor(panel->HeaderColor()));
    EXPECT_EQ(image.pixelColor(b + 3, 1), ToQColor(panel->PopUpBtnColor()));
    EXPECT_EQ(image.pixelColor(b, 1), ToQColor(TTitlePanel::SeparatorColor(panel->PopUpBtnColor())));
    EXPECT_EQ(image.pixelColor(30, h + 5), ToQColor(panel->MainColor()));
    EXPECT_EQ(TTitlePanel::SeparatorColor(9745044), TColor(9745044 + 2696489));
    // The sum is cut to 24 bits: white plus 2696489 wraps round to 2696488.
    EXPECT_EQ(TTitlePanel::SeparatorColor(0xFFFFFF), TColor((0xFFFFFF + 2696489) & 0xFFFFFF));

    // Rounded: the header's top corners are outside the shape, the body's are inside.
    EXPECT_FALSE(panel->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(panel->mask().contains(QPoint(0, 140)));
    EXPECT_TRUE(panel->mask().contains(QPoint(100, 0)));
    panel->SetHasRound(false);
    // A widget without a mask returns an empty region that contains no point, so the square panel
    // must still have one that covers the corner.
    EXPECT_TRUE(panel->mask().contains(QPoint(0, 0)));

    // The button colour equal to the body colour: no separator, a black line under the header.
    panel->SetPopUpBtnColor(panel->MainColor());
    const QImage plain = panel->grab().toImage();
    EXPECT_EQ(plain.pixelColor(b, 1), ToQColor(panel->MainColor()));
    EXPECT_EQ(plain.pixelColor(30, h - 1), QColor(Qt::black));
}

TEST(LBBmpButtonTest, TheHotPictureShowsWhileTheMouseIsOver)
{
    TLBBmpButton button;
    const QPixmap normal = filled(Qt::blue);
    button.SetPicture(normal);
    button.SetHotPicture(filled(Qt::yellow));
    EXPECT_EQ(button.size(), QSize(16, 16));
    QStringList events;
    button.OnMouseEnter = [&](TLBBmpButton *) { events << QStringLiteral("enter"); };
    button.OnMouseLeave = [&](TLBBmpButton *) { events << QStringLiteral("leave"); };

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.Picture().toImage().pixelColor(3, 3), QColor(Qt::yellow));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    // QPixmap has no equality operator, so the pictures are compared as images.
    EXPECT_EQ(button.Picture().toImage(), normal.toImage());
    EXPECT_EQ(events, QStringList({"enter", "leave"}));
}
