// How the cash register shows its numbers: the footer totals whole, grouped and red when negative,
// beside an account-kind text that is not cut; negative balances red in the grid; the columns fill
// a wide page.

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "controls/RowSetModel.h"
#include "entry/registers/CashRegisterFm.h"
#include "model/CashBook.h"
#include "support/ColorContrast.h"

namespace {

class RegisterDisplayTest : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        acct = newAccount<TCashAcct>(QStringLiteral("钱包"));
        salary = newCategory(QStringLiteral("工资"), 1);
        meal = newCategory(QStringLiteral("餐饮"), 2);
    }
    std::unique_ptr<TCashRegisterFm> openPage(int width)
    {
        auto page = std::make_unique<TCashRegisterFm>();
        page->PageId = acct;
        page->resize(width, 500);
        page->show();
        (void)QTest::qWaitForWindowExposed(page.get());
        page->RefreshData();
        QApplication::processEvents();
        return page;
    }
    static QString cell(TCashRegisterFm &page, int row, const char *field, int role = Qt::DisplayRole)
    {
        TRowSetModel &model = *page.DBGrid->GridModel();
        return model.data(model.index(row, page.GridColumnOf(QLatin1String(field))), role).toString();
    }
    static QColor textColor(const QLineEdit *edit) { return edit->palette().color(QPalette::Text); }
    // The text fits the box it stands in.
    static bool shownWhole(const QWidget *box, const QString &text, int frame)
    {
        return box->fontMetrics().horizontalAdvance(text) + frame <= box->width();
    }

    int acct = 0, salary = 0, meal = 0;
};

TEST_F(RegisterDisplayTest, TheFooterShowsItsTotalsWholeGroupedAndNegativeOnesRed)
{
    datedIncExp(acct, salary, 22200, QDate(2024, 1, 2));
    datedIncExp(acct, meal, 999999999999, QDate(2024, 1, 3));
    auto page = openPage(900);

    // 22,200 in, 999,999,999,999 out: −999,999,977,799.00 on balance.
    EXPECT_EQ(page->EditInc->text(), QStringLiteral("22,200.00"));
    EXPECT_EQ(page->EditEXp->text(), QStringLiteral("999,999,999,999.00"));
    EXPECT_EQ(page->editsum->text(), QStringLiteral("-999,999,977,799.00"));
    EXPECT_EQ(page->editBaba->text(), QStringLiteral("-999,999,977,799.00"));
    for (const QLineEdit *edit : {page->EditEXp, page->editsum, page->editBaba})
        EXPECT_TRUE(shownWhole(edit, edit->text(), 6)) << edit->objectName().toStdString() << " " << edit->width();
    EXPECT_EQ(textColor(page->editBaba), QColor(Qt::red));
    EXPECT_EQ(textColor(page->editsum), QColor(Qt::red));
    EXPECT_NE(textColor(page->EditInc), QColor(Qt::red));
    EXPECT_NE(textColor(page->EditEXp), QColor(Qt::red)) << "an outflow total is no negative number";

    // The totals are no place to calculate: no glyph, and the keys open nothing.
    EXPECT_FALSE(page->editBaba->DropButton()->isVisible());
    EXPECT_TRUE(page->editBaba->isReadOnly());

    // The balance column: the same form, red below zero.
    EXPECT_EQ(cell(*page, 0, "Bala"), QStringLiteral("22,200.00"));
    EXPECT_EQ(cell(*page, 1, "Bala"), QStringLiteral("-999,999,977,799.00"));
    EXPECT_EQ(page->DBGrid->GridModel()->data(page->DBGrid->GridModel()->index(1, page->GridColumnOf(QStringLiteral("Bala"))),
                                              Qt::ForegroundRole)
                  .value<QColor>(),
              QColor(Qt::red));
}

TEST_F(RegisterDisplayTest, TheAccountKindTextIsWholeWhenThereIsRoom)
{
    datedIncExp(acct, salary, 22200, QDate(2024, 1, 2));
    auto page = openPage(900);
    EXPECT_EQ(page->LbAcctType->text(), QStringLiteral("账户类型：(人民币)现金"));
    EXPECT_TRUE(shownWhole(page->LbAcctType, page->LbAcctType->text(), 0)) << page->LbAcctType->width();
}

TEST_F(RegisterDisplayTest, TheColumnsFillAWidePageAndKeepTheirWidthsOnANarrowOne)
{
    auto page = openPage(1200);
    const auto columnsWidth = [&] {
        int sum = 0;
        for (int c = 0; c < page->DBGrid->GridColumnCount(); ++c)
            if (page->DBGrid->ColumnVisible(c))
                sum += page->DBGrid->columnWidth(c);
        return sum;
    };
    EXPECT_EQ(columnsWidth(), page->DBGrid->viewport()->width());
    const int description = page->GridColumnOf(QStringLiteral("Description"));
    EXPECT_GT(page->DBGrid->columnWidth(description), 220);

    page->resize(600, 500);
    QApplication::processEvents();
    EXPECT_EQ(page->DBGrid->columnWidth(description), 220) << "never narrower than its design width";
    page->resize(1000, 500);
    QApplication::processEvents();
    EXPECT_EQ(columnsWidth(), page->DBGrid->viewport()->width());
}

// The page's disabled tool-bar captions (修改 and 删除 while the entry row waits) read as well as text
// must on the bar (4.5 : 1), and still look lighter than an enabled one.
TEST_F(RegisterDisplayTest, DisabledToolBarCaptionsAreReadable)
{
    auto page = openPage(900);
    page->ApplyColorScheme(1);
    QApplication::processEvents();
    ASSERT_TRUE(page->sbSearch->isEnabled());
    const QImage enabledImage = page->sbSearch->grab().toImage();
    const QColor enabled = DarkestStroke(enabledImage, 0);
    for (QToolButton *button : {page->SBModify, page->sbDelete}) {
        SCOPED_TRACE(button->text().toStdString());
        ASSERT_FALSE(button->isEnabled());
        const QImage image = button->grab().toImage();
        const QColor background = image.pixelColor(1, 1);
        const QColor disabled = DarkestStroke(image, 0);
        EXPECT_GE(Contrast(disabled, background), 4.5) << disabled.name().toStdString() << " on "
                                                        << background.name().toStdString();
        EXPECT_GT(Luminance(disabled), Luminance(enabled) + 0.02) << "a disabled caption looks disabled";
    }
}

// The column widths a narrow page stored are read back on a wide one: the columns still fill it.
TEST_F(RegisterDisplayTest, TheColumnsFillTheWidePageAfterANarrowOneStoredItsLayout)
{
    openPage(600).reset();
    auto page = openPage(1200);
    int sum = 0;
    for (int c = 0; c < page->DBGrid->GridColumnCount(); ++c)
        sum += page->DBGrid->ColumnVisible(c) ? page->DBGrid->columnWidth(c) : 0;
    EXPECT_EQ(sum, page->DBGrid->viewport()->width());
}

} // namespace

namespace {

TEST_F(RegisterDisplayTest, ANumberTooWideForItsCellIsMarkedNotCut)
{
    const QFontMetrics metrics(QApplication::font());
    const QString balance = QStringLiteral("-999,999,995,509.00");
    const int whole = metrics.horizontalAdvance(balance);
    EXPECT_EQ(FittedCellText(metrics, balance, whole), balance);
    const QString narrow = FittedCellText(metrics, balance, whole / 2);
    EXPECT_TRUE(narrow.endsWith(QChar(0x2026))) << narrow.toStdString();
    EXPECT_TRUE(balance.startsWith(narrow.chopped(1))) << "the sign and the leading digits stay";

    // The grid's cells are cut the same way.
    datedIncExp(acct, meal, 999999995509, QDate(2024, 1, 3));
    auto page = openPage(900);
    EXPECT_EQ(page->DBGrid->itemDelegate()->metaObject()->className(), QByteArray("TLBGridDelegate"));
    const int column = page->GridColumnOf(QStringLiteral("Bala"));
    page->DBGrid->setColumnWidth(column, 60);
    const QModelIndex cellIndex = page->DBGrid->GridModel()->index(0, column);
    QStyleOptionViewItem option;
    option.initFrom(page->DBGrid);
    option.rect = page->DBGrid->visualRect(cellIndex);
    option.textElideMode = Qt::ElideNone;
    QImage painted(option.rect.size() + QSize(option.rect.x(), option.rect.y()), QImage::Format_ARGB32);
    painted.fill(Qt::white);
    QPainter painter(&painted);
    page->DBGrid->itemDelegate()->paint(&painter, option, cellIndex);
    // An ellipsis replaces what does not fit; a cut text would fill the cell to its left edge.
    int inkLeft = painted.width();
    for (int y = option.rect.top(); y < option.rect.bottom(); ++y)
        for (int x = option.rect.left(); x < option.rect.right(); ++x)
            if (qGray(painted.pixel(x, y)) < 100)
                inkLeft = std::min(inkLeft, x);
    EXPECT_GT(inkLeft, option.rect.left() + 2) << "text drawn from its start, not clipped at the left";
}

} // namespace
