// The finance centre on the sample book as the program opens it: the home page after the book is
// loaded, the balances of its accounts and the month's totals (read back from the book's own lines),
// the net assets over every account kind with hidden accounts left out everywhere, the sections that
// the user switches off staying off, and a click on an account opening its register.
#include "MainWindowTestSupport.h"

#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QPieSeries>

#include "controls/HeaderPanel.h"
#include "controls/LBCalcuEdit.h"
#include "controls/PrintGR.h"
#include "entry/EntryScreens.h"
#include "entry/registers/CashRegisterFm.h"
#include "model/BalanceBuild.h"
#include "model/Balance.h"
#include "model/BusiTransUT.h"
#include "reports/MonthIncExpChart.h"
#include "shell/MainCtrl.h"
#include "shell/MainUnit.h"
#include "controls/WebBrowserEx.h"
#include "shell/centre/FinanceCenter.h"
#include "shell/centre/NavigateForm.h"
#include "store/ChangeCount.h"
#include "store/RowSet.h"
#include "support/AnchorClick.h"

#include <sqlite3.h>

namespace {

class FinanceCenterFlow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        windowSize = QSize(1100, 800);
        MainWindowFixture::SetUp();
    }

    // Opens the sample book on the day of its last entry, as the user starts the program then.
    void openSample()
    {
        ASSERT_TRUE(form->Ctrl().LoadBook(books.dataFile(QStringLiteral("例子账簿.tb1"))));
        day = QDate::fromString(TLbQuery().GetSQLValue(QStringLiteral("select max(TransDate) as D from TBStatement"),
                                                       QStringLiteral("D")),
                                QStringLiteral("yyyy-MM-dd"));
        ASSERT_TRUE(day.isValid());
        Clock::setFixed(QDateTime(day, QTime(20, 0)));
        // The day is the book's: the home page is shown again for it.
        IncChangeCount();
        ASSERT_TRUE(form->Ctrl().ShowPage(QStringLiteral("TFinanceCenterFm"), 0, 0));
        // The page fills its month after it has been painted.
        ASSERT_TRUE(QTest::qWaitFor([this] { return centre() && centre()->FiguresShown(); }, 10000));
    }

    TFinanceCenterFm *centre() const { return qobject_cast<TFinanceCenterFm *>(form->Ctrl().CurrentPage()); }

    static qint64 value(const QString &sql, const SqlParams &params = {})
    {
        return TLbQuery().GetSQLValue(sql, QStringLiteral("v"), params).toLongLong();
    }
    // What the book's lines hold for an account, in cents.
    static qint64 balanceCents(int acct)
    {
        return value(QStringLiteral("select coalesce(sum(Amount), 0) / 100 as v from TBStatement where AcctID=?"), {acct});
    }
    // The month's lines of the book's accounts in income (1) or expense (2) categories, in cents.
    qint64 monthCents(int ctype) const
    {
        return value(QStringLiteral("select coalesce(sum(s.Amount), 0) / 100 as v from TBStatement s "
                                    "join TBCategory c on c.ID=s.CategoryID where s.AcctID>0 and c.CType=? "
                                    "and s.TransDate>=? and s.TransDate<=?"),
                     {ctype, QDate(day.year(), day.month(), 1).toString(Qt::ISODate),
                      QDate(day.year(), day.month(), day.daysInMonth()).toString(Qt::ISODate)});
    }
    // A shown amount ("-1,234.50") in cents.
    static qint64 cents(const QString &text)
    {
        QString plain = text;
        plain.remove(QLatin1Char(','));
        return qRound64(plain.toDouble() * 100);
    }
    static QTreeWidgetItem *accountNode(TFinanceCenterFm &page, const QString &name)
    {
        for (int k = 0; k < page.TreeAcct->topLevelItemCount(); ++k)
            for (int c = 0; c < page.TreeAcct->topLevelItem(k)->childCount(); ++c)
                if (page.TreeAcct->topLevelItem(k)->child(c)->text(TCenterFm::ColAcctName).trimmed() == name)
                    return page.TreeAcct->topLevelItem(k)->child(c);
        return nullptr;
    }
    // Clicks the account's row of the tree, as the user opens its register; the page shown.
    TCashRegisterFm *clickAccount(TFinanceCenterFm &page, const QString &name)
    {
        QTreeWidgetItem *node = accountNode(page, name);
        if (!node)
            return nullptr;
        QTest::mouseClick(page.TreeAcct->viewport(), Qt::LeftButton, Qt::NoModifier, page.TreeAcct->visualItemRect(node).center());
        QApplication::processEvents();
        return qobject_cast<TCashRegisterFm *>(form->Ctrl().CurrentPage());
    }
    static int accountId(const QString &name)
    {
        return int(value(QStringLiteral("select ID as v from TBStdAcct where Name=?"), {name}));
    }
    // An account of a kind with one line of an amount (yuan) on the book's day.
    int addAccount(const QString &name, int kind, qint64 yuan, bool hidden)
    {
        TLbQuery q;
        EXPECT_TRUE(q.ExecSQL(QStringLiteral("insert into TBStdAcct (Name, AcctType, CurrType, HideFlag) values (?, ?, 1, ?)"),
                              {name, kind, hidden ? 1 : 0}));
        const int acct = accountId(name);
        EXPECT_TRUE(q.ExecSQL(QStringLiteral("insert into TBTransaction (TransType, TDate, AcctNo1, Sum1, AssetID1) "
                                             "values (0, ?, ?, ?, 1)"),
                              {day.toString(Qt::ISODate), acct, yuan * 10000}));
        const int trans = int(value(QStringLiteral("select max(ID) as v from TBTransaction")));
        EXPECT_TRUE(q.ExecSQL(QStringLiteral("insert into TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) "
                                             "values (?, ?, 1, ?, ?)"),
                              {trans, acct, yuan * 10000, day.toString(Qt::ISODate)}));
        return acct;
    }
    static QStringList sliceNames(QChartView *view)
    {
        QStringList names;
        for (QAbstractSeries *series : view->chart()->series())
            if (auto *pie = qobject_cast<QPieSeries *>(series))
                for (QPieSlice *slice : pie->slices())
                    names << slice->label().section(QLatin1Char(' '), 0, 0);
        return names;
    }

    QDate day;
};

} // namespace

TEST_F(FinanceCenterFlow, TheSampleBookOpensOnTheFinanceCentreWithItsBalancesAndMonth)
{
    openSample();
    TFinanceCenterFm *page = centre();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->lblName->text(), QStringLiteral("我的账务中心"));

    // The four kinds of cash-like accounts, each with the sample's one account, expanded.
    QStringList kinds;
    for (int k = 0; k < page->TreeAcct->topLevelItemCount(); ++k) {
        kinds << page->TreeAcct->topLevelItem(k)->text(TCenterFm::ColAcctName);
        EXPECT_TRUE(page->TreeAcct->topLevelItem(k)->isExpanded());
    }
    EXPECT_EQ(kinds, (QStringList{QStringLiteral(" 现金"), QStringLiteral(" 活期"), QStringLiteral(" 信用卡"), QStringLiteral(" 定期")}));
    qint64 total = 0, assets = 0, debts = 0;
    for (const char *name : {"钱包现金", "工资卡", "信用卡", "一年定期"}) {
        QTreeWidgetItem *node = accountNode(*page, QString::fromUtf8(name));
        ASSERT_NE(node, nullptr) << name;
        const qint64 expected = balanceCents(accountId(QString::fromUtf8(name)));
        EXPECT_EQ(cents(node->text(TCenterFm::ColSum)), expected) << name;
        EXPECT_EQ(node->text(TCenterFm::ColCurr), QStringLiteral("人民币"));
        EXPECT_EQ(cents(node->parent()->text(TCenterFm::ColSum)), expected) << name;
        total += expected;
        (expected < 0 ? debts : assets) += expected;
    }
    // The fixed deposit holds the 10,000 put in; the credit card owes this month's spending.
    EXPECT_EQ(accountNode(*page, QStringLiteral("一年定期"))->text(TCenterFm::ColSum), QStringLiteral("10,000.00"));
    QTreeWidgetItem *card = accountNode(*page, QStringLiteral("信用卡"));
    EXPECT_TRUE(card->text(TCenterFm::ColSum).startsWith(QLatin1Char('-')));
    EXPECT_EQ(card->foreground(TCenterFm::ColSum).color(), QColor(Qt::red));
    EXPECT_EQ(page->RzLabelAll->text(), QStringLiteral("按人民币合计："));
    EXPECT_EQ(cents(page->RzLabelAllSum->text()), total);

    EXPECT_EQ(cents(page->RzPanelTreeList->Value(TFinanceCenterFm::RowAssets)), assets);
    EXPECT_EQ(page->RzPanelTreeList->Value(TFinanceCenterFm::RowClaims), QStringLiteral("0.00"));
    EXPECT_EQ(cents(page->RzPanelTreeList->Value(TFinanceCenterFm::RowDebts)), debts);
    EXPECT_EQ(cents(page->RzPanelTreeList->Value(TFinanceCenterFm::RowNet)), total);
    EXPECT_TRUE(page->mpProperty->Title().startsWith(QStringLiteral("资产与负债 - %1年%2月%3日 按人民币折算")
                                                         .arg(day.year()).arg(day.month()).arg(day.day())));

    // The month: the salary is the one income of a month without bonus or gifts.
    const qint64 income = monthCents(1);
    const qint64 expense = -monthCents(2);
    if (day.month() != 2 && day.month() != 7) {
        EXPECT_EQ(income, 920000);
    }
    EXPECT_EQ(cents(page->RzPanelTreeList2->Value(TFinanceCenterFm::RowIncome)), income);
    EXPECT_EQ(cents(page->RzPanelTreeList2->Value(TFinanceCenterFm::RowExpense)), expense);
    EXPECT_EQ(cents(page->RzPanelTreeList2->Value(TFinanceCenterFm::RowBalance)), income - expense);
    EXPECT_EQ(page->Chart1->chart()->title(), QStringLiteral("本月收支对比图"));
    EXPECT_EQ(sliceNames(page->ChartProperty), (QStringList{QStringLiteral("活期"), QStringLiteral("定期"), QStringLiteral("现金")}));
}

TEST_F(FinanceCenterFlow, TheBalancesAppearOnceSummedAndCountASaveMadeRightAfterTheOpening)
{
    openSample();
    const QString file = books.book.BookFile;
    const int salaryCard = accountId(QStringLiteral("工资卡"));
    const qint64 before = balanceCents(salaryCard);
    ASSERT_TRUE(form->Ctrl().UnloadBook(true));

    // The start on that day: the home page is there at once; until the balances are summed it
    // shows no figure of them, only that they are being summed (the sum is kept back meanwhile).
    std::vector<std::function<void()>> keptBack;
    SetBalanceBuildRunner([&keptBack](std::function<void()> begin) { keptBack.push_back(std::move(begin)); });
    const bool opened = form->Ctrl().LoadBook(file);
    TFinanceCenterFm *page = centre();
    const bool pendingShown = page && !page->FiguresShown();
    // The month is filled after the page's first paint: until then it says so too.
    const QString monthShown = page ? page->RzPanelTreeList2->Value(TFinanceCenterFm::RowIncome) : QString();
    QApplication::processEvents();
    const bool stillPending = page && !page->FiguresShown();
    SetBalanceBuildRunner({});
    const bool wasKeptBack = !keptBack.empty();
    for (const auto &begin : keptBack)
        begin();
    ASSERT_TRUE(wasKeptBack);
    ASSERT_TRUE(opened);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(pendingShown);
    EXPECT_TRUE(stillPending);
    const QString pending = QString::fromUtf16(TFinanceCenterFm::BalancesPendingText);
    for (int row = TFinanceCenterFm::RowAssets; row <= TFinanceCenterFm::RowNet; ++row)
        EXPECT_EQ(page->RzPanelTreeList->Value(row), pending) << row;
    EXPECT_EQ(page->RzLabelAllSum->text(), pending);
    EXPECT_EQ(monthShown, pending);
    EXPECT_EQ(accountNode(*page, QStringLiteral("工资卡")), nullptr);

    // An income of 123.45 saved into the salary card before the event loop ran again.
    TStdTransaction income(tsLive);
    income.TransDate = DateToDateTime(day);
    income.Category.TransType = 1;
    income.Lines.Add({salaryCard, 0, 1, Currency::fromDouble(123.45), Currency(), Currency()});
    income.Lines.Add({-1, 0, 1, Currency::fromDouble(-123.45), Currency(), Currency()});
    ASSERT_TRUE(income.Save());
    ASSERT_EQ(balanceCents(salaryCard), before + 12345);

    // Once summed the page shows the book's own sums, the saved income among them.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->FiguresShown(); }, 5000));
    IncChangeCount();
    ASSERT_TRUE(form->Ctrl().ShowPage(QStringLiteral("TFinanceCenterFm"), 0, 0));
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->FiguresShown(); }, 5000));
    QTreeWidgetItem *node = accountNode(*page, QStringLiteral("工资卡"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(cents(node->text(TCenterFm::ColSum)), before + 12345);
    qint64 total = 0;
    for (const char *name : {"钱包现金", "工资卡", "信用卡", "一年定期"})
        total += balanceCents(accountId(QString::fromUtf8(name)));
    EXPECT_EQ(cents(page->RzLabelAllSum->text()), total);
    EXPECT_EQ(cents(page->RzPanelTreeList->Value(TFinanceCenterFm::RowNet)), total);
}

TEST_F(FinanceCenterFlow, ClickingAnAccountInTheTreeOpensItsRegister)
{
    openSample();
    TFinanceCenterFm *page = centre();
    ASSERT_NE(page, nullptr);
    TCashRegisterFm *reg = clickAccount(*page, QStringLiteral("工资卡"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->PageId, accountId(QStringLiteral("工资卡")));
    EXPECT_TRUE(reg->isVisible());
    EXPECT_FALSE(page->isVisible());
    // Back to the home page.
    ASSERT_TRUE(form->Ctrl().GoBack());
    EXPECT_EQ(centre(), page);
}

// Another program saves 2,500 incomes into the open book, one commit each: the balances shown
// afterwards (the home page's and the register's footer) are the book's own sums.
TEST_F(FinanceCenterFlow, TheBalancesFollowSavesThatAnotherProgramMadeIntoTheOpenBook)
{
    openSample();
    TFinanceCenterFm *page = centre();
    ASSERT_NE(page, nullptr);
    const int salaryCard = accountId(QStringLiteral("工资卡"));
    const qint64 before = balanceCents(salaryCard);
    TCashRegisterFm *reg = clickAccount(*page, QStringLiteral("工资卡"));
    ASSERT_NE(reg, nullptr);
    ASSERT_EQ(cents(reg->editBaba->text()), before);

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(books.book.BookFile).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(other, 10000);
    sqlite3_exec(other, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    const QByteArray date = day.toString(Qt::ISODate).toLatin1();
    constexpr int Saves = 2500;
    for (int i = 0; i < Saves; ++i) {
        const QByteArray sql = "BEGIN; insert into TBTransaction (TransType, TDate, AcctNo1, Sum1, AssetID1) values (0, '" + date
                             + "', " + QByteArray::number(salaryCard) + ", 501900, 1);"
                               " insert into TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) values"
                               " ((select max(ID) from TBTransaction), " + QByteArray::number(salaryCard) + ", 1, 501900, '" + date
                             + "'); COMMIT";
        ASSERT_EQ(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    }
    sqlite3_close(other);
    const qint64 after = before + Saves * 5019;
    ASSERT_EQ(balanceCents(salaryCard), after);

    ASSERT_TRUE(form->Ctrl().GoBack());
    ASSERT_EQ(centre(), page);
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->FiguresShown(); }, 10000));
    QTreeWidgetItem *node = accountNode(*page, QStringLiteral("工资卡"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(cents(node->text(TCenterFm::ColSum)), after);
    qint64 total = 0;
    for (const char *name : {"钱包现金", "工资卡", "信用卡", "一年定期"})
        total += balanceCents(accountId(QString::fromUtf8(name)));
    EXPECT_EQ(cents(page->RzLabelAllSum->text()), total);

    ASSERT_TRUE(form->Ctrl().GoForward());
    ASSERT_EQ(form->Ctrl().CurrentPage(), reg);
    EXPECT_EQ(cents(reg->editBaba->text()), after);
}

TEST_F(FinanceCenterFlow, NetAssetsCountEveryKindAndHiddenAccountsCountNowhere)
{
    openSample();
    const qint64 before = cents(centre()->RzPanelTreeList->Value(TFinanceCenterFm::RowNet));
    const qint64 assetsBefore = cents(centre()->RzPanelTreeList->Value(TFinanceCenterFm::RowAssets));
    addAccount(QStringLiteral("借给朋友"), 6, 3000, false);
    addAccount(QStringLiteral("家用轿车"), 7, 80000, false);
    addAccount(QStringLiteral("私房钱"), 1, 500, true);
    LoadAcctObjBalance();
    IncChangeCount();
    ASSERT_TRUE(form->Ctrl().ShowPage(QStringLiteral("TFinanceCenterFm"), 0, 0));
    TFinanceCenterFm *page = centre();
    EXPECT_EQ(accountNode(*page, QStringLiteral("私房钱")), nullptr);
    EXPECT_EQ(page->RzPanelTreeList->Value(TFinanceCenterFm::RowClaims), QStringLiteral("3,000.00"));
    EXPECT_EQ(cents(page->RzPanelTreeList->Value(TFinanceCenterFm::RowAssets)), assetsBefore + 8000000);
    EXPECT_EQ(cents(page->RzPanelTreeList->Value(TFinanceCenterFm::RowNet)), before + 8300000);
    EXPECT_EQ(sliceNames(page->ChartProperty).first(), QStringLiteral("重大资产"));
    EXPECT_FALSE(sliceNames(page->ChartProperty).contains(QStringLiteral("私房钱")));
    // The claims pie names the debt account; the hidden cash account is in no pie.
    QTest::mouseClick(page->RzPanelTreeList->Labels()[TFinanceCenterFm::RowClaims], Qt::LeftButton);
    EXPECT_EQ(page->PieKind(), TAssetPie::Claims);
    EXPECT_EQ(sliceNames(page->ChartProperty), QStringList{QStringLiteral("借给朋友")});
    EXPECT_TRUE(page->miCredit->isChecked());
}

TEST_F(FinanceCenterFlow, SwitchedOffSectionsAndTheMonthChartStayAfterARestart)
{
    openSample();
    TFinanceCenterFm *page = centre();
    ASSERT_NE(page, nullptr);
    // Hide the table and then the chart of "资产与负债": the section goes.
    page->miShowGrid1->trigger();
    EXPECT_TRUE(page->RzPanelTreeList->isHidden());
    EXPECT_FALSE(page->mpProperty->isHidden());
    page->miShowGraph1->trigger();
    EXPECT_TRUE(page->mpProperty->isHidden());
    // The expense pie for the month.
    QTest::mouseClick(page->RzPanelTreeList2->Labels()[TFinanceCenterFm::RowExpense], Qt::LeftButton);
    EXPECT_EQ(page->MonthKind(), 2);
    EXPECT_TRUE(page->actMonthExp->isChecked());
    EXPECT_TRUE(page->Chart1->isHidden());
    EXPECT_EQ(page->Chart2->chart()->title(), QStringLiteral("本月支出构成图"));
    page->RefreshData();
    EXPECT_TRUE(page->mpProperty->isHidden());

    // A restart: the window and its pages go and come again.
    const QString path = books.book.BookFile;
    form->Ctrl().UnloadBook(true);
    form.reset();
    EXPECT_EQ(books.settings.IniFile().ReadInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("MonthReport"), -1), 2);
    form = std::make_unique<TMainForm>(&books.book);
    form->show();
    if (auto *startUp = form->findChild<QTimer *>(QStringLiteral("fqTimer")))
        startUp->stop();
    ASSERT_TRUE(form->Ctrl().LoadBook(path));
    page = centre();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->mpProperty->isHidden());
    EXPECT_FALSE(page->PnlChart->isHidden());
    EXPECT_TRUE(page->actMonthExp->isChecked());
    EXPECT_FALSE(page->Chart2->isHidden());
    // The page menu brings the section back with its table and chart.
    page->miProperty_->trigger();
    EXPECT_FALSE(page->mpProperty->isHidden());
    EXPECT_FALSE(page->RzPanelTreeList->isHidden());
    EXPECT_FALSE(page->ChartProperty->isHidden());
}

TEST_F(FinanceCenterFlow, ANewBookShowsOnlyTheStartAndAccountSectionsUntilItsFirstAccount)
{
    books.settings.IniFile().WriteInteger(QStringLiteral("CenterSettings"), QStringLiteral("TFinanceCenterFm"), 3);
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    TFinanceCenterFm *page = centre();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->mpProperty->isHidden());
    EXPECT_TRUE(page->PnlChart->isHidden());
    EXPECT_FALSE(page->mpAccounts->isHidden());
    EXPECT_EQ(page->TreeAcct->topLevelItemCount(), 4);
    EXPECT_EQ(page->RzLabelAllSum->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(page->miProperty_->isVisible());

    day = Clock::today();
    addAccount(QStringLiteral("现金"), 1, 100, false);
    LoadAcctObjBalance();
    IncChangeCount();
    page->RefreshData();
    EXPECT_FALSE(page->mpProperty->isHidden());
    EXPECT_FALSE(page->PnlChart->isHidden());
    EXPECT_EQ(books.settings.IniFile().ReadInteger(QStringLiteral("Ledgerbay"), QStringLiteral("FirstNewAcct"), 1), 0);
    EXPECT_EQ(accountNode(*page, QStringLiteral("现金"))->text(TCenterFm::ColSum), QStringLiteral("100.00"));
}

// 打印 on the knowledge page into a PDF file (the print dialog's "print to file"): the file reads back
// as the page shows, ideographs and not the radicals whose glyphs the CJK fonts share with them.
TEST_F(FinanceCenterFlow, TheKnowledgePagePrintedIntoAPdfFileReadsBackAsItShows)
{
    openSample();
    form->Action(QStringLiteral("dxBBKnowledge"))->trigger();
    QApplication::processEvents();
    ASSERT_NE(qobject_cast<TNavigateFm *>(form->Ctrl().CurrentPage()), nullptr);
    const QString pdf = books.root.file(QStringLiteral("理财知识.pdf"));
    SetPrintSetup([&pdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    form->Action(QStringLiteral("tbPrint"))->trigger();
    QApplication::processEvents();
    SetPrintSetup({});
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput()).remove(QLatin1Char('\n'));
    for (const char *shown : {"学习理财知识", "基础知识", "规划指南", "储蓄、保险和投资的先后次序"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}]")))) << text.toStdString();
    EXPECT_TRUE(books.ui.boxes.empty());
}

TEST_F(FinanceCenterFlow, TheMenusOpenTheReportCentreAndTheKnowledgePage)
{
    openSample();
    form->Action(QStringLiteral("dxBBReportsCenter"))->trigger();
    QApplication::processEvents();
    TChildForm *reports = form->Ctrl().CurrentPage();
    ASSERT_NE(reports, nullptr);
    EXPECT_TRUE(reports->inherits("TReportsCenterFm"));
    EXPECT_TRUE(reports->isVisible());
    EXPECT_TRUE(form->Title().contains(QStringLiteral("报表中心")));

    form->Action(QStringLiteral("dxBBKnowledge"))->trigger();
    QApplication::processEvents();
    auto *knowledge = qobject_cast<TNavigateFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(knowledge, nullptr);
    EXPECT_EQ(knowledge->GetPage(), 1);
    EXPECT_TRUE(knowledge->WebBrowserEx->LocationURL().endsWith(QStringLiteral("/scdir.htm")));
    // A planning guide from its link; the home page back from the navigation bar's first entry.
    ASSERT_TRUE(ClickAnchor(*knowledge->WebBrowserEx, QStringLiteral("scdir.htm$TNavigateFm,4")));
    QApplication::processEvents();
    EXPECT_EQ(form->Ctrl().CurrentPage(), knowledge);
    EXPECT_EQ(knowledge->lblName->text(), QStringLiteral("房地产投资规划"));
    EXPECT_TRUE(knowledge->WebBrowserEx->LocationURL().endsWith(QStringLiteral("/house.htm")));
    form->Action(QStringLiteral("dxBBFinanceCenter"))->trigger();
    EXPECT_NE(centre(), nullptr);
}
