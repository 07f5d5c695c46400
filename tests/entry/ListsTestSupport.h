#pragma once
// The ground of the list pages' tests: the wizards' book (a family member 爸爸 and a bank 工商银行 on a
// fixed day) and what a user does on a list page: click a row, press a tool button, pick from a drop
// list by its pinyin initials, and answer the dialog that a click opens.

#include "WizardTestSupport.h"

#include <QAbstractItemView>
#include <QToolButton>
#include <QHeaderView>
#include <QTreeWidget>

#include "controls/DropFM.h"
#include "controls/LBBrowseGrid.h"
#include "controls/RowSetModel.h"
#include "controls/PopupTestSupport.h"
#include "model/AcctKinds.h"
#include "model/BusiTransUT.h"
#include "model/IncExp.h"
#include "store/RowSet.h"

class ListsBook : public WizardBook
{
public:
    void TearDown() override
    {
        WizardBook::TearDown();
        for (int kind = 0; kind <= TStdTransaction::MaxTransType; ++kind)
            RegisterTransKind(kind, nullptr);
    }

    // An expense of 20 from a cash account, booked today under the category by the person.
    static void bookExpense(int category, int person = 0, int currency = 1)
    {
        RegisterModelTransKinds();
        TCashAcct wallet;
        wallet.Name = QStringLiteral("钱包%1").arg(currency);
        wallet.CurrType = currency;
        ASSERT_TRUE(wallet.Save());
        TIncExp expense;
        expense.SetTransDate(Clock::todayValue());
        expense.SetAcct(wallet.ID);
        expense.SetCategory(category);
        expense.SetAmount(Currency::fromInt(20));
        expense.PersonID = person;
        ASSERT_TRUE(expense.Save());
    }

    // Shows a page on screen with its data loaded.
    template <typename Page>
    static std::unique_ptr<Page> openPage()
    {
        auto page = std::make_unique<Page>();
        page->resize(760, 460);
        page->show();
        page->RefreshData();
        QApplication::processEvents();
        return page;
    }

    // Clicks a cell of a view (a grid row or a tree node).
    static void clickAt(QAbstractItemView *view, const QModelIndex &index)
    {
        ASSERT_TRUE(index.isValid());
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QApplication::processEvents();
    }
    static void doubleClickAt(QAbstractItemView *view, const QModelIndex &index)
    {
        ASSERT_TRUE(index.isValid());
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Clicks a node of a tree (in its name column); a double click when asked.
    static void clickItem(QTreeWidget *tree, QTreeWidgetItem *item, bool twice = false)
    {
        ASSERT_NE(item, nullptr);
        tree->scrollToItem(item);
        QRect rect = tree->visualItemRect(item);
        rect.setLeft(tree->header()->sectionViewportPosition(1) + 40);
        rect.setWidth(20);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
        if (twice)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
    }
    // The grid row whose key field holds the value; -1 when the grid does not show it.
    static int gridRow(TLBBrowseGrid *grid, const QString &field, const QVariant &value)
    {
        const TRowSet *rows = grid->DataSet();
        TRowSetModel *model = grid->GridModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const int record = model->RecordOfRow(row);
            if (record >= 0 && rows->Value(record, rows->IndexOf(field)) == value)
                return row;
        }
        return -1;
    }
    // Clicks the grid row of the key (in its second column, which every list shows).
    static void clickGridRow(TLBBrowseGrid *grid, const QString &field, const QVariant &value)
    {
        const int row = gridRow(grid, field, value);
        ASSERT_GE(row, 0) << "not listed: " << qPrintable(value.toString());
        clickAt(grid, grid->GridModel()->index(row, 1));
    }
    // The texts a grid column shows, top to bottom.
    static QStringList gridColumn(TLBBrowseGrid *grid, int column)
    {
        QStringList texts;
        TRowSetModel *model = grid->GridModel();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->data(model->index(row, column)).toString();
        return texts;
    }
    static void press(QToolButton *button)
    {
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << qPrintable(button->text());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Presses the button; the step runs on the dialog it opens. False when no dialog came up.
    template <typename Dialog>
    static bool pressWithDialog(QAbstractButton *button, std::function<void(Dialog &)> step)
    {
        bool ran = false;
        whenModal<Dialog>([&ran, step](Dialog &dialog) {
            ran = true;
            step(dialog);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        return ran;
    }
    // Drops the list with its button and picks the item whose pinyin initials are typed.
    static void choose(TLBDropDownList *list, const QString &initials)
    {
        WhenShown<TDropFM>([initials](TDropFM &popup) {
            QTest::keyClicks(popup.SearchEdit(), initials);
            QTest::keyClick(popup.SearchEdit(), Qt::Key_Return);
        });
        QTest::mouseClick(list->DropButton(), Qt::LeftButton);
        QApplication::processEvents();
    }
};
