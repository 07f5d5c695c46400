// The program's edits dropped over grid cells: what each editor hands back reaches the row set in
// the column's stored form.
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "GridTestSupport.h"
#include "PopupTestSupport.h"
#include "controls/Calculator.h"
#include "controls/DropFM.h"
#include "controls/DropdownDateTimeUnt.h"
#include "controls/GridCellEditors.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/fqDatetimePicker.h"

namespace {

enum { AmountColumn = 1, DayColumn = 2, CategoryColumn = 3 };

class GridCellEditorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rows.Reset({{"ID", "main", "T", "ID"},
                    {"Amount", "main", "T", "Amount"},
                    {"Day", "main", "T", "Day"},
                    {"CategoryID", "main", "T", "CategoryID"}});
        rows.AddRow({qint64(1), qint64(1000), QStringLiteral("2026-03-05"), qint64(7)});
        rows.AddRow({qint64(2), QVariant(), QVariant(), QVariant()});
        rows.Activate();
        TGridColumn id{.FieldName = "ID", .Caption = "编号", .Kind = TColumnKind::Integer, .ReadOnly = true};
        TGridColumn amount{.FieldName = "Amount", .Caption = "金额", .Alignment = Qt::AlignRight,
                           .Kind = TColumnKind::Calc, .Decimals = 4};
        TGridColumn day{.FieldName = "Day", .Caption = "日期", .Kind = TColumnKind::Date};
        TGridColumn category{.FieldName = "CategoryID", .Caption = "收支项目", .Kind = TColumnKind::PickList};
        grid.SetRowSelect(false);
        grid.SetEditorFactory(TColumnKind::PickList,
                              std::make_shared<TPickListEditorFactory>([](TLBDropDownList &list, const TGridColumn &) {
                                  list.AddItem(QStringLiteral("工资"), 7);
                                  list.AddItem(QStringLiteral("奖金"), 9);
                              }));
        grid.SetColumns({id, amount, day, category});
        grid.SetRowSet(&rows);
        ShowFocused(grid);
    }

    // Enters a cell and returns its editor once it is open (the grid opens it from a posted message,
    // and only while it has the focus, which a closing pop-up gives back a little later).
    template <typename Editor>
    Editor *Enter(int row, int column)
    {
        grid.activateWindow();
        (void)QTest::qWaitForWindowActive(&grid);
        grid.setFocus();
        const QModelIndex cell = grid.model()->index(row, column);
        grid.setCurrentIndex(cell);
        Editor *editor = nullptr;
        const bool open = QTest::qWaitFor(
            [&] {
                editor = qobject_cast<Editor *>(grid.GridDelegate()->OpenEditor());
                return editor && grid.currentIndex() == cell;
            },
            5000);
        return open ? editor : nullptr;
    }
    // The edit button of the open cell editor.
    void DropDown() const
    {
        grid.EditorFactory(grid.GridColumn(grid.currentIndex().column()).Kind).DropDown(grid.GridDelegate()->OpenEditor());
    }
    void Commit(QWidget *editor) { QTest::keyClick(editor, Qt::Key_Return); }

    TRowSet rows;
    TLBEditGrid grid;
};

} // namespace

TEST_F(GridCellEditorsTest, TheCalculatorWritesTheExactFixedPointAmount)
{
    auto *edit = Enter<TLBCalcuEdit>(0, AmountColumn);
    ASSERT_NE(edit, nullptr) << "a Calc column gets the calculator edit";
    EXPECT_EQ(edit->Value(), Currency::fromRaw(1000));
    WhenShown<TCalcuFm>([](TCalcuFm &form) {
        for (char k : std::string("+0.2="))
            form.Calculator()->Press(k);
    });
    DropDown();
    Commit(edit);
    EXPECT_EQ(rows.Value(0, AmountColumn).toLongLong(), 3000) << "0.1 + 0.2 is 0.3 exactly";

    // An amount beyond what a double holds exactly keeps its last digit.
    edit = Enter<TLBCalcuEdit>(1, AmountColumn);
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("1234567890123.4567"));
    Commit(edit);
    EXPECT_EQ(rows.Value(1, AmountColumn).toLongLong(), 12345678901234567LL);
}

// The window change of a closing calendar must not end the edit before the day is written back.
TEST_F(GridCellEditorsTest, TheDateEditWritesTheDayPickedOnItsCalendar)
{
    auto *picker = Enter<TLBDatetimePicker>(0, DayColumn);
    ASSERT_NE(picker, nullptr) << "a Date column gets the date edit";
    EXPECT_EQ(picker->date(), QDate(2026, 3, 5));
    WhenShown<TDropdowndate>([](TDropdowndate &popup) { ClickDay(popup.Calendar(), 18); });
    DropDown();
    Commit(picker);
    EXPECT_EQ(rows.Value(0, DayColumn).toString(), "2026-03-18");
}

TEST_F(GridCellEditorsTest, ThePickListWritesTheChosenId)
{
    auto *list = Enter<TLBDropDownList>(0, CategoryColumn);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(), QStringLiteral("工资")) << "the cell's id shows its item";
    WhenShown<TDropFM>([](TDropFM &popup) {
        QTest::keyClicks(popup.SearchEdit(), QStringLiteral("jj"));
        QTest::keyClick(popup.SearchEdit(), Qt::Key_Return);
    });
    DropDown();
    EXPECT_EQ(list->Key(), 9);
    Commit(list);
    EXPECT_EQ(rows.Value(0, CategoryColumn).toLongLong(), 9);

    // A cell without an id shows no item and stays empty when nothing is chosen.
    list = Enter<TLBDropDownList>(1, CategoryColumn);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(), QString());
    Commit(list);
    EXPECT_TRUE(rows.Value(1, CategoryColumn).isNull());
}
