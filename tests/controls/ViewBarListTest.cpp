/*
 * Drives a bar list through its public calls and through simulated mouse and key events, then
 * checks order, selection, texts, fonts and colours. The fixture fills the list with six entries
 * and installs an owner callback that records each request and answers with the refuse flag. Tests
 * address bars by list index, so they depend on the order in which the fixture adds them. AddBar
 * also selects the new bar, which is why the click tests first select another one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

#include "controls/ControlUtils.h"
#include "controls/ViewBarList.h"

namespace {

// The bars of a book: two top-level bars with children, one spacer.
class ViewBarListTest : public ::testing::Test
{
protected:
    // The arguments are parent number, own number, text, inner number and class type, with -1 as
    // the parent of a top-level bar. The list then reads: 0 and 1 the first bar and its child, 2
    // and 3 the second and its child, 4 the spacer, 5 the reports bar.
    void SetUp() override
    {
        bar.resize(180, 400);
        bar.AddBar(-1, 1, QStringLiteral("我的账务中心"), 0, QStringLiteral("TFinanceCenterFm"));
        bar.AddBar(1, 11, QStringLiteral("存单列表"), 0, QStringLiteral("TSavingAccountListFm"));
        bar.AddBar(-1, 2, QStringLiteral("记账"), 0, QStringLiteral("TCategoryRegisterFm"));
        bar.AddBar(2, 21, QStringLiteral("新建账户"), 0, QStringLiteral("TGuideMainFrm"));
        bar.AddBar(-1, 0, QString(), 0, QString()); // a spacer
        bar.AddBar(-1, 4, QStringLiteral("报表中心"), 0, QStringLiteral("TReportsCenterFm"));
        bar.OnChange = [this](TViewBarList *, const QString &classType, int innerNum, bool &cancel) {
            asked.push_back({classType, innerNum});
            cancel = refuse;
        };
        bar.show();
    }

    // The texts in list order, as the list holds them: a child's text comes back with two blanks
    // in front, which AddBar was not given.
    QStringList Texts() const
    {
        QStringList texts;
        for (int i = 0; i < bar.Count(); ++i)
            texts << bar.ItemText(i);
        return texts;
    }
    void Click(int index) { ClickAt(bar.ItemRect(index).center()); }
    void ClickAt(const QPoint &pos) { QTest::mouseClick(bar.viewport(), Qt::LeftButton, {}, pos); }
    // Grabs the viewport anew on each call, so it shows the state after the latest change; x must
    // be clear of the text.
    QColor PixelAt(int index, int x)
    {
        const QImage image = bar.viewport()->grab().toImage();
        return image.pixelColor(x, bar.ItemRect(index).center().y());
    }

    TViewBarList bar;
    std::vector<std::pair<QString, int>> asked;
    bool refuse = false;
};

} // namespace

TEST_F(ViewBarListTest, BarsGoUnderTheirParentAfterItsLastChild)
{
    // Both bars carry the number 22 and differ only in the inner number, 7 and 8. They land at 4
    // and 5, after the child at 3, and push the spacer to 6 and the reports bar to 7.
    bar.AddBar(2, 22, QStringLiteral("工资卡"), 7, QStringLiteral("TCashRegisterFm"));
    bar.AddBar(2, 22, QStringLiteral("钱包"), 8, QStringLiteral("TCashRegisterFm"));
    bar.AddBar(9, 91, QStringLiteral("无父"), 0, QStringLiteral("TNoneFm")); // no bar 9: nothing
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("我的账务中心"), QStringLiteral("  存单列表"), QStringLiteral("记账"),
                                    QStringLiteral("  新建账户"), QStringLiteral("  工资卡"), QStringLiteral("  钱包"),
                                    QString(), QStringLiteral("报表中心")}));
    EXPECT_EQ(bar.ItemIndex(), 5); // the bar added last is selected
    // The class type is kept in capitals, whatever the case it was added in; an index outside the
    // list gives an empty node.
    EXPECT_EQ(bar.GetBarNode(5), (TBarNode{2, QStringLiteral("TCASHREGISTERFM"), 8, 22}));
    EXPECT_EQ(bar.GetBarNode(99), (TBarNode{0, QString(), 0, 0}));

    // The last argument allows a fallback: without it both numbers must match, with it the first
    // bar numbered 22 is taken when no inner number fits.
    EXPECT_EQ(bar.FindBar(22, 7, false), 4);
    EXPECT_EQ(bar.FindBar(22, 9, false), -1);
    EXPECT_EQ(bar.FindBar(22, 9, true), 4);

    bar.SelectBarOf(QStringLiteral("tcashregisterfm"), 7);
    EXPECT_EQ(bar.ItemIndex(), 4);
    bar.SelectBarOf(QStringLiteral("TCashRegisterFm"), 9); // no such bar: the selection stays
    EXPECT_EQ(bar.ItemIndex(), 4);

    bar.RemoveBar(2, 0, true); // the bars numbered 10 or less never go
    bar.RemoveBar(4, 0, false);
    EXPECT_EQ(bar.Count(), 8);
    bar.RemoveBar(22, 9, false);
    EXPECT_EQ(bar.Count(), 8);
    bar.RemoveBar(22, 9, true); // the first register, any account
    EXPECT_EQ(bar.Count(), 7);
    EXPECT_EQ(bar.FindBar(22, 7, false), -1);
    EXPECT_EQ(bar.ItemIndex(), -1); // the selected bar went
    // With bar 7 gone, the exact match on 8 is selected and removed, so the selection is lost by
    // this way of removing too.
    bar.SelectBarOf(QStringLiteral("TCashRegisterFm"), 8);
    bar.RemoveBar(22, 8, false);
    EXPECT_EQ(bar.ItemIndex(), -1);

    bar.ClearBars();
    EXPECT_EQ(bar.Count(), 0);
    EXPECT_EQ(bar.ItemIndex(), -1);
}

TEST_F(ViewBarListTest, AClickAsksTheOwnerWhoMayRefuse)
{
    bar.SelectBarOf(QStringLiteral("TFinanceCenterFm"), 0);
    Click(3);
    // One entry only: the click asked, while SelectBarOf just before it changed the selection
    // without asking.
    EXPECT_EQ(asked, (std::vector<std::pair<QString, int>>{{QStringLiteral("TGUIDEMAINFRM"), 0}}));
    EXPECT_EQ(bar.ItemIndex(), 3); // the owner did not refuse

    bar.SelectBarOf(QStringLiteral("TFinanceCenterFm"), 0);
    refuse = true;
    // The owner is asked but refuses, so the count rises to 2 while the selection stays at 0.
    Click(5);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(bar.ItemIndex(), 0);

    // The selected bar, a spacer, the space below the bars and the keys ask nothing.
    Click(0);
    Click(4);
    ClickAt(QPoint(20, bar.ItemRect(5).bottom() + 30));
    QTest::keyClick(&bar, Qt::Key_Down);
    QTest::keyClick(bar.viewport(), Qt::Key_Down);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(bar.ItemIndex(), 0);
}

TEST_F(ViewBarListTest, TheOwnerMovesTheSelectionWhileItShowsThePage)
{
    // The owner shows another page than the one clicked, and selects its bar.
    bar.OnChange = [](TViewBarList *sender, const QString &, int, bool &) {
        sender->AddBar(2, 22, QStringLiteral("新账户"), 9, QStringLiteral("TCashRegisterFm"));
    };
    // The handler's AddBar selects the new bar at index 4 and leaves cancel alone. The click must
    // not put the selection back on 3 afterwards.
    Click(3);
    EXPECT_EQ(bar.ItemIndex(), bar.FindBar(22, 9, false));
}

TEST_F(ViewBarListTest, LongTextsAreCutAndShownWholeAsAHint)
{
    // The limit counts wide characters, and two narrow ones make up one: with a limit of 2, a and
    // b use 1 and the next wide character uses the other.
    EXPECT_EQ(TViewBarList::CutBarText(QStringLiteral("招商银行一卡通工资卡账户"), 5), QStringLiteral("招商银行一..."));
    // Starts as true so that the call has to write false for a text that fits.
    bool cut = true;
    EXPECT_EQ(TViewBarList::CutBarText(QStringLiteral("  钱包"), 5, &cut), QStringLiteral("  钱包"));
    EXPECT_FALSE(cut);
    EXPECT_EQ(TViewBarList::CutBarText(QStringLiteral("ab工资"), 2, &cut), QStringLiteral("ab工..."));
    EXPECT_TRUE(cut);
    EXPECT_EQ(TViewBarList::CutBarText(QStringLiteral("   工资"), 1, &cut), QStringLiteral("  ")); // only blanks left
    EXPECT_TRUE(cut);

    const QString name = QStringLiteral("中国工商银行牡丹灵通卡活期储蓄账户");
    bar.AddBar(2, 22, name, 7, QStringLiteral("TCashRegisterFm"));
    bar.resize(156, 400);
    const int index = bar.FindBar(22, 7, false);
    bool wasCut = false;
    const QString shown = bar.ShownText(index, &wasCut);
    EXPECT_TRUE(wasCut);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("...")));
    // Without the three dots and the child's indent, what is left must be a beginning of the name.
    EXPECT_TRUE(name.startsWith(shown.chopped(3).trimmed()));

    QTest::mouseMove(bar.viewport(), bar.ItemRect(index).center());
    EXPECT_EQ(bar.MoveIndex(), index);
    EXPECT_EQ(QToolTip::text(), name);
    QTest::mouseMove(bar.viewport(), bar.ItemRect(0).center());
    EXPECT_EQ(bar.MoveIndex(), 0);
    bar.ShownText(0, &wasCut); // short: no hint
    EXPECT_FALSE(wasCut);

    // At 50 pixels the same text is expected back whole. The font sizes also follow the width: at
    // 96 dots per inch 7 points are 9.3 pixels, taken as 9, and 9 points are 12.
    bar.resize(50, 400);
    EXPECT_EQ(bar.ShownText(index, &wasCut), QStringLiteral("  ") + name);
    EXPECT_FALSE(wasCut);
    EXPECT_EQ(bar.BigClsBarFont().pixelSize(), 9);   // 7 points
    EXPECT_EQ(bar.SmallClsBarFont().pixelSize(), 9);
    bar.resize(120, 400);
    EXPECT_EQ(bar.BigClsBarFont().pixelSize(), 12);  // 9 points
}

TEST_F(ViewBarListTest, ATextThatFitsTheBarWholeIsNeverCut)
{
    // The longest caption of the main window's bar, in the main window's 160 pixels.
    const QString report = QStringLiteral("两段时间收支对比报表和图");
    bar.AddBar(4, 44, report, 0, QStringLiteral("TRptCompareIncExpFm"));
    bar.resize(160, 400);
    const int index = bar.FindBar(44, 0, false);
    bool cut = true;
    EXPECT_EQ(bar.ShownText(index, &cut), QStringLiteral("  ") + report);
    EXPECT_FALSE(cut);
    // Drawn whole inside its bar: 3 pixels in at each side, the text 8 pixels into the bar.
    EXPECT_LE(QFontMetrics(bar.ShownFont(index)).horizontalAdvance(bar.ItemText(index)), 160 - 2 * 3 - 8);
    // The text has 160 - 6 - 8 = 146 pixels. It may not be made to fit with a font smaller than
    // that of the child bars.
    EXPECT_GE(bar.ShownFont(index).pixelSize(), bar.SmallClsBarFont().pixelSize());
    // A short text keeps the bar's own font.
    EXPECT_EQ(bar.ShownFont(0).stretch(), bar.BigClsBarFont().stretch());
}

// The pen is the list colour less 25 red, 20 green and 33 blue: 255, 255, 255 gives 230, 235, 222.
// One channel that would fall below zero, such as red 20, turns the whole colour black; 25, 20, 33
// comes out at exactly zero.
TEST_F(ViewBarListTest, TheSeparatorPenIsDarkerThanTheListAndBlackBelowZero)
{
    EXPECT_EQ(TViewBarList::BarPenColor(RGBToColor(255, 255, 255)), RGBToColor(230, 235, 222));
    EXPECT_EQ(TViewBarList::BarPenColor(RGBToColor(20, 200, 200)), 0);
    EXPECT_EQ(TViewBarList::BarPenColor(RGBToColor(200, 19, 200)), 0);
    EXPECT_EQ(TViewBarList::BarPenColor(RGBToColor(200, 200, 32)), 0);
    EXPECT_EQ(TViewBarList::BarPenColor(RGBToColor(25, 20, 33)), RGBToColor(0, 0, 0));
}

TEST_F(ViewBarListTest, SelectionAndHoverAreDrawnInTheirColours)
{
    bar.SetSelectedBarColor(RGBToColor(10, 20, 30));
    bar.SetMoveBarColor(RGBToColor(166, 202, 240));
    bar.SelectBarOf(QStringLiteral("TReportsCenterFm"), 0);
    QTest::mouseMove(bar.viewport(), bar.ItemRect(3).center());
    const int x = 150; // clear of the text
    EXPECT_EQ(PixelAt(5, x), QColor(10, 20, 30));
    EXPECT_EQ(PixelAt(3, x), QColor(166, 202, 240));
    // Bar 2 is neither selected nor under the mouse, so it shows the plain list colour.
    EXPECT_EQ(PixelAt(2, x), Qt::white);

    // A locked list no longer paints the selected bar in its colour.
    bar.SetLock(true);
    EXPECT_EQ(PixelAt(5, x), Qt::white);
}
