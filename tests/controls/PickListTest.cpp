// The pick lists: splitting and showing items, pinyin initials, the pop-up's size and none-item, and
// the keyboard and mouse behaviour of the pop-up.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "controls/ControlUtils.h"
#include "controls/DropFM.h"
#include "controls/LBDropDownList.h"
#include "controls/PickItems.h"
#include "store/GbkText.h"
#include "PopupTestSupport.h"

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

TEST(PickItemsTest, SplitsTextsIntoPartsAndColour)
{
    // The colour number holds blue, green and red from high to low byte, so $003E7749 is red 0x49,
    // green 0x77 and blue 0x3E. A comma, a bar or the character 4 parts the text, but only the
    // comma is rewritten as " | " for display.
    struct Case {
        const char *text;
        const char *part1, *part2;
        bool hasColor;
        QColor color;
        const char *display;
    } cases[] = {
        {"工资,收入@$003E7749", "工资", "收入", true, QColor(0x49, 0x77, 0x3E), "工资 | 收入"},
        {"a\x04" "b", "a", "b", false, {}, "a\x04" "b"},
        {"a|b", "a", "b", false, {}, "a|b"},
        {" plain ", "plain", "", false, {}, " plain "},
        {"<无>@$00FF0000", "<无>", "", true, QColor(0, 0, 255), "<无>"},
        {"x@zz", "x", "", false, {}, "x"}, // a colour that is no number: the list's own colour
    };
    for (const Case &c : cases) {
        // The key is passed through unchanged whatever the text looks like. Part1 is trimmed,
        // while the display text of " plain " keeps its blanks.
        const TPickItemParts item = SplitItem({s(c.text), 5});
        EXPECT_EQ(item.Key, 5);
        EXPECT_EQ(item.Part1, s(c.part1)) << c.text;
        EXPECT_EQ(item.Part2, s(c.part2)) << c.text;
        EXPECT_EQ(item.HasColor, c.hasColor) << c.text;
        // Without a usable colour the Color field has no agreed value, so it is compared only when
        // HasColor is expected.
        if (c.hasColor) {
            EXPECT_EQ(item.Color, c.color) << c.text;
        }
        EXPECT_EQ(ItemDisplayText(s(c.text)), s(c.display)) << c.text;
    }
}

TEST(PickItemsTest, InitialsFollowTheCodeRanges)
{
    // Takes the two GBK bytes of a character as four hex digits.
    const auto initial = [](const char *hex) {
        const QByteArray b = QByteArray::fromHex(hex);
        // QByteArray yields char, which may be signed; the cast hands over 0xB0 as 176 and not as
        // a negative number.
        return PinyinInitial(uchar(b[0]), uchar(b[1]));
    };
    EXPECT_EQ(initial("B0A1"), 'A');
    // B0C4 and B0C5 are neighbouring codes on either side of the border between A and B.
    EXPECT_EQ(initial("B0C4"), 'A');
    EXPECT_EQ(initial("B0C5"), 'B');
    EXPECT_EQ(initial("D1B9"), 'Y');
    EXPECT_EQ(initial("D188"), 'X');
    // The X range ends at D188, and the code right after it belongs to no letter although Y codes
    // follow later. D7FA, just past the end of Z, gives a blank in the same way.
    EXPECT_EQ(initial("D189"), ' ');
    EXPECT_EQ(initial("D7F9"), 'Z');
    EXPECT_EQ(initial("D7FA"), ' ');

    // The second argument limits the number of initials; 0 sets no limit.
    EXPECT_EQ(PinyinInitials(s("工商银行"), 2), QStringLiteral("GS"));
    EXPECT_EQ(PinyinInitials(s("工商银行"), 0), QStringLiteral("GSYX")); // 行 lies in the X range
    EXPECT_EQ(PinyinInitials(s("ab中国c"), 0), QStringLiteral("ABZGC"));
    // ASCII letters are raised to upper case, digits are kept, and both count towards the limit,
    // so the Chinese character is not reached.
    EXPECT_EQ(PinyinInitials(s("x1建"), 2), QStringLiteral("X1"));
}

TEST(PickItemsTest, FilterFindsNamesByPartOrInitials)
{
    const TPickItems items = {{s("工商银行"), 1}, {s("建设银行"), 2}, {s("交通银行"), 3},
                              {s("金山,招商卡"), 4}, {s("Cash|现金"), 5}};
    // Returns the keys in the order they were found, because the filter also ranks its results.
    const auto keys = [&](const char *search) {
        QList<int> k;
        for (const TPickItem &i : FilterItems(items, s(search)))
            k << i.Key;
        return k;
    };
    // The search text may be a beginning of the initials: "gs" finds the item with GSYX.
    EXPECT_EQ(keys("gs"), QList<int>({1}));
    EXPECT_EQ(keys("JS"), QList<int>({4, 2})); // 金山's initials are all of "JS": it comes before 建设银行
    EXPECT_EQ(keys("jtyx"), QList<int>({3}));
    EXPECT_EQ(keys("银行"), QList<int>({1, 2, 3}));
    EXPECT_EQ(keys("zs"), QList<int>({4}));   // initials of the second part
    EXPECT_EQ(keys("cas"), QList<int>({5}));  // ASCII compared without case
    EXPECT_EQ(keys("xj"), QList<int>({5}));
    EXPECT_EQ(keys("GONG"), QList<int>());     // initials, not spelled pinyin

    int key = -1;
    // The first item in list order whose initials begin with the letter wins. That is 2, although
    // 3 and 4 also begin with J.
    EXPECT_TRUE(PreSearchKey(items, QLatin1Char('j'), key));
    EXPECT_EQ(key, 2);
    EXPECT_FALSE(PreSearchKey(items, QLatin1Char('q'), key));
    // When nothing is found the caller's key is left untouched.
    EXPECT_EQ(key, 2);
}

// A list with a few items, on screen.
class DropDownListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.resize(150, 21);
        list.Items = {{s("工商银行"), 11}, {s("建设银行"), 12}, {s("交通银行"), 13}};
        list.show();
        list.setFocus();
    }
    // Opens the pop-up with the drop button, runs the step on it.
    void Drop(std::function<void(TDropFM &)> step)
    {
        // Must come before the click: the click opens the pop-up, and the step has to be waiting
        // for it. The tests read their results right after Drop, so the step has to close the
        // pop-up itself, by a choice, Escape or reject.
        WhenShown<TDropFM>(std::move(step));
        list.DropButton()->click();
    }

    TLBDropDownList list;
};

TEST_F(DropDownListTest, SetKeyShowsTheItemOrEmptiesTheEdit)
{
    // -1 means no key was ever set; an unknown key set later gives 0 instead.
    EXPECT_EQ(list.Key(), -1);
    list.AddItem(s("工资,收入@$003E7749"), 12); // replaces the text of key 12
    list.SetKey(12);
    EXPECT_EQ(list.text(), s("工资 | 收入"));
    // The hint joins the two parts with two spaces, not with the bar of the edit text.
    EXPECT_EQ(list.Hint(), s("工资  收入"));
    list.SetKey(99);
    EXPECT_EQ(list.text(), QString());
    EXPECT_EQ(list.Key(), 0);
    // Neither the replaced text nor the unknown key 99 added an item.
    EXPECT_EQ(list.Items.size(), 3);

    list.AllowNone = true;
    list.SetKey(11);
    // A second call checks that the none item is put in only once: three items become four, not
    // five.
    list.SetKey(13);
    ASSERT_EQ(list.Items.size(), 4);
    EXPECT_EQ(list.Items[0], TPickItem({s("<无>@$00FF0000"), 0}));
    list.SetKey(0);
    // The colour suffix of the none item is cut off for display.
    EXPECT_EQ(list.text(), s("<无>"));
}

TEST_F(DropDownListTest, PopupHeightFollowsTheRows)
{
    TDropFM form;
    const int row = form.RowHeight();
    // Ten rows is the most the pop-up shows, so 12 and 10 rows give the same height. Below that
    // there is room for one row more than needed: 9 rows take 10 and 3 rows take 4.
    EXPECT_EQ(form.HeightForRows(12), 10 * row + 25 + 2);
    EXPECT_EQ(form.HeightForRows(10), 10 * row + 25 + 2);
    EXPECT_EQ(form.HeightForRows(9), 10 * row + 25);
    EXPECT_EQ(form.HeightForRows(3), 4 * row + 25);

    // Together with the three items of SetUp this makes 12, more than the pop-up can show at once.
    for (int i = 0; i < 9; ++i)
        list.AddItem(QStringLiteral("item%1").arg(i), 100 + i);
    int height = 0, visibleRows = 0;
    bool data2Hidden = false;
    Drop([&](TDropFM &popup) {
        // The values are copied out because the checks run after the pop-up has closed.
        height = popup.height();
        data2Hidden = popup.Tree()->isColumnHidden(TDropFM::Data2);
        visibleRows = popup.Tree()->viewport()->height() / row;
        popup.reject();
    });
    EXPECT_EQ(height, 10 * row + 25 + 2);
    EXPECT_EQ(visibleRows, 10);
    // The plain list keeps the second part's column out of sight; the tree list below shows it.
    EXPECT_TRUE(data2Hidden);
}

TEST_F(DropDownListTest, TypingInitialsAndEnterChoosesTheFirstFound)
{
    int closeUps = 0;
    list.OnCloseUp = [&](QObject *) { ++closeUps; };
    QStringList shown;
    Drop([&](TDropFM &popup) {
        QTest::keyClicks(popup.SearchEdit(), QStringLiteral("jt"));
        // The rows must be read before Enter, which closes the pop-up.
        for (int i = 0; i < popup.Tree()->topLevelItemCount(); ++i)
            shown << popup.Tree()->topLevelItem(i)->text(TDropFM::Data1);
        QTest::keyClick(popup.SearchEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(shown, QStringList({s("交通银行")}));
    EXPECT_EQ(list.Key(), 13);
    EXPECT_EQ(list.text(), s("交通银行"));
    EXPECT_EQ(closeUps, 1);

    // The same key again: no close-up.
    Drop([&](TDropFM &popup) {
        QTest::keyClicks(popup.SearchEdit(), QStringLiteral("jt"));
        QTest::keyClick(popup.SearchEdit(), Qt::Key_Return);
    });
    // OnCloseUp reports a changed key, not the mere closing of the pop-up: 13 was already chosen.
    EXPECT_EQ(closeUps, 1);
}

// Initials typed in full pick the item they name before one whose initials only begin with them:
// "jj" and Enter is 奖金 (JJ), not 居家物业 (JJWY) listed before it.
TEST_F(DropDownListTest, InitialsTypedInFullPickTheirItemFirst)
{
    // The third item has the initials JY and must drop out of the search for "jj".
    list.Items = {{s("居家物业,支出@$00426CC4"), 21}, {s("奖金,收入@$003E7749"), 22}, {s("加油"), 23}};
    QStringList shown;
    Drop([&](TDropFM &popup) {
        QTest::keyClicks(popup.SearchEdit(), QStringLiteral("jj"));
        for (int i = 0; i < popup.Tree()->topLevelItemCount(); ++i)
            shown << popup.Tree()->topLevelItem(i)->text(TDropFM::Data1);
        QTest::keyClick(popup.SearchEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(shown, QStringList({s("奖金"), s("居家物业")}));
    EXPECT_EQ(list.Key(), 22);
}

TEST_F(DropDownListTest, APrintableKeyOpensThePopupPreSearched)
{
    QString searchText;
    int key = 0;
    // Registered directly and not through Drop, because here a key press on the list opens the
    // pop-up, not the button.
    WhenShown<TDropFM>([&](TDropFM &popup) {
        searchText = popup.SearchEdit()->text();
        // The typed letter has already selected the first match, 工商银行 with key 11, before anything
        // else is entered.
        key = popup.Key;
        // A letter typed while the list has the focus goes to the search box.
        popup.Tree()->setFocus();
        QTest::keyClick(popup.Tree(), Qt::Key_S);
        // Gives "g/gs": the text on opening, then the text after the key sent to the tree was
        // appended in the search box.
        searchText += QLatin1Char('/') + popup.SearchEdit()->text();
        QTest::keyClick(popup.Tree(), Qt::Key_Return);
    });
    QTest::keyClick(&list, Qt::Key_G);
    EXPECT_EQ(searchText, QStringLiteral("g/gs"));
    EXPECT_EQ(key, 11);
    EXPECT_EQ(list.Key(), 11);
    EXPECT_EQ(list.text(), s("工商银行"));
}

TEST_F(DropDownListTest, EscAndEnterOnAnEmptyListKeepTheKey)
{
    list.SetKey(12);
    QWidget window;
    // The list moves into a window with a second control, so that there is somewhere for the focus
    // to go.
    list.setParent(&window);
    auto *next = new QLineEdit(&window);
    next->move(0, 30);
    window.show();
    // Changing the parent hides a widget, so the list has to be shown again.
    list.show();
    window.activateWindow();
    list.setFocus();
    int tag = 0;
    Drop([&](TDropFM &popup) {
        QTest::keyClicks(popup.SearchEdit(), QStringLiteral("zzz"));
        QTest::keyClick(popup.SearchEdit(), Qt::Key_Return);
        // The tag tells how the pop-up was closed; here it is the value for Enter with no row to
        // choose.
        tag = Tag(&popup);
    });
    EXPECT_EQ(tag, TDropFM::TagEnterOnEmpty);
    EXPECT_EQ(list.Key(), 12);
    // Lets pending events run first, so that a focus change still waiting in the queue is carried
    // out.
    QApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), next) << "Enter on an empty result moves on to the next control";

    list.setFocus();
    Drop([&](TDropFM &popup) {
        // Moves into the rows first, so Escape has to discard a selection and not just close an
        // untouched pop-up.
        QTest::keyClick(popup.SearchEdit(), Qt::Key_Down);
        QTest::keyClick(popup.Tree(), Qt::Key_Escape);
    });
    EXPECT_EQ(list.Key(), 12);
    // The list is a member of the fixture, not a heap object. The window is destroyed first and
    // would delete it as a child, so it must be taken out before the body ends.
    list.setParent(nullptr);
}

TEST_F(DropDownListTest, AddNewSelectsTheNewRecord)
{
    // Without an OnAddNew handler the button is not offered.
    Drop([](TDropFM &popup) { EXPECT_FALSE(popup.AddNewButton()->isVisible()); popup.reject(); });
    int closeUps = 0;
    list.OnCloseUp = [&](QObject *) { ++closeUps; };
    list.OnAddNew = [&](QObject *sender, int &newId, bool &display) {
        EXPECT_EQ(sender, &list);
        EXPECT_TRUE(display);
        // The handler adds the item itself; the list then only selects the key returned in newId.
        list.AddItem(s("招商银行"), 7);
        newId = 7;
    };
    Drop([](TDropFM &popup) {
        ASSERT_TRUE(popup.AddNewButton()->isVisible());
        popup.AddNewButton()->click();
    });
    EXPECT_EQ(list.Key(), 7);
    EXPECT_EQ(list.text(), s("招商银行"));
    EXPECT_EQ(closeUps, 1);

    // A handler that creates nothing leaves the key.
    list.OnAddNew = [](QObject *, int &, bool &) {};
    Drop([](TDropFM &popup) { popup.AddNewButton()->click(); });
    // newId was left alone, so neither the key changes nor is OnCloseUp called again.
    EXPECT_EQ(list.Key(), 7);
    EXPECT_EQ(closeUps, 1);
}

TEST_F(DropDownListTest, AClickOnARowChoosesItAndAClickOutsideCancels)
{
    list.SetKey(11);
    Drop([](TDropFM &popup) {
        QTreeWidget *tree = popup.Tree();
        // Item rectangles are relative to the viewport, so the mouse events go to the viewport and
        // not to the tree.
        const QPoint at = tree->visualItemRect(tree->topLevelItem(2)).center();
        QTest::mouseMove(tree->viewport(), at);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(list.Key(), 13);

    bool closedByTheClick = false;
    Drop([&](TDropFM &popup) {
        QTest::keyClick(popup.SearchEdit(), Qt::Key_Down);
        // A press inside leaves it open; one outside the pop-up closes it.
        QTest::mouseClick(&popup, Qt::LeftButton, {}, popup.SearchEdit()->geometry().center());
        const bool openAfterInside = popup.isVisible();
        // The geometry of a top-level window is in screen coordinates, while mouseClick expects a
        // position in the widget, hence the conversion.
        const QPoint outside = popup.mapFromGlobal(popup.geometry().bottomRight() + QPoint(40, 40));
        QTest::mouseClick(&popup, Qt::LeftButton, {}, outside);
        // Both halves are needed: a pop-up already closed by the inner click would otherwise look
        // like a success.
        closedByTheClick = openAfterInside && !popup.isVisible();
    });
    EXPECT_TRUE(closedByTheClick);
    EXPECT_EQ(list.Key(), 13);
}

TEST(TreeCloumDropDownListTest, ChoosesForACellAndTellsTheTransactionKind)
{
    TLBTreeCloumDropDownList list;
    list.AddItem(s("工资,收入@$003E7749"), 21);
    list.AddItem(s("餐饮,支出@$00426CC4"), 22);
    // The second part of the text decides: 收入 gives 1 and 支出 gives 2. An unknown key gives 2 as
    // well, so the result does not tell whether the key exists.
    EXPECT_EQ(list.TransTypeOfKey(21), 1);
    EXPECT_EQ(list.TransTypeOfKey(22), 2);
    EXPECT_EQ(list.TransTypeOfKey(99), 2);
    EXPECT_EQ(list.TextOfKey(22), s("餐饮 | 支出"));
    EXPECT_EQ(list.TextOfKey(99), QString());

    // A plain widget stands in for the grid, since DropDown needs only a widget and the rectangle
    // of the cell.
    QWidget grid;
    grid.resize(300, 200);
    grid.show();
    // Goes in as the cell's current key and comes back as the chosen one. The pop-up starts on the
    // row of 21, so one step down reaches 22.
    int key = 21;
    QString text;
    bool data2Shown = false;
    WhenShown<TDropFM>([&](TDropFM &popup) {
        data2Shown = !popup.Tree()->isColumnHidden(TDropFM::Data2);
        QTest::keyClick(popup.SearchEdit(), Qt::Key_Down);
        QTest::keyClick(popup.Tree(), Qt::Key_Return);
    });
    list.DropDown(&grid, QRect(10, 10, 80, 20), key, text);
    EXPECT_TRUE(data2Shown);
    EXPECT_EQ(key, 22);
    EXPECT_EQ(text, s("餐饮 | 支出"));

    WhenShown<TDropFM>([](TDropFM &popup) { popup.reject(); });
    list.DropDown(&grid, QRect(10, 10, 80, 20), key, text);
    // A cancelled pop-up leaves the caller's key as it was.
    EXPECT_EQ(key, 22);
}

} // namespace
