// A household's first week with the program, on the real main window from its first start: the
// first-run book, a cash, a current, a credit-card and a fixed-deposit account (and a dollar purse)
// made in their wizards, income and expense typed into registers and dialogs, a transfer, a currency
// exchange, a reconciliation, a budget, a planned rent executed when due, a diary note, the finance
// centre, the daily and yearly reports, an export imported into a new book, a backup and a restore,
// and the program closed and started again. At the end every account's balance is the sum worked out
// by hand, and the reports and the imported book agree with it.
#include "ProgramTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "controls/RowSetModel.h"
#include "controls/fqDatetimePicker.h"
#include "entry/PickByKeys.h"
#include "entry/RegisterButtons.h"
#include "entry/calendar/EditDiary.h"
#include "entry/dialogs/CurrChgXferDlg.h"
#include "entry/dialogs/CashXferDlg.h"
#include "entry/dialogs/IncExpDlg.h"
#include "entry/dialogs/ReconcileDlg.h"
#include "entry/dialogs/TransDlg.h"
#include "entry/registers/CashRegisterFm.h"
#include "entry/wizards/UGuideMainFrm.h"
#include "entry/wizards/UNewCashAcct.h"
#include "entry/wizards/UNewCreditCardAcct.h"
#include "entry/wizards/UNewCurrentAcct.h"
#include "entry/wizards/UNewFixedDepositAcct.h"
#include "interchange/ExportDataUFM.h"
#include "interchange/ImportDataUFM.h"
#include "model/Budget.h"
#include "model/IncExp.h"
#include "model/Schedule.h"
#include "reports/ReportDateBar.h"
#include "reports/ReportPreview.h"
#include "reports/RptIncExp.h"
#include "reports/RptYearIncExp.h"
#include "shell/BookToolDialogs.h"
#include "shell/HTMLNavigate.h"
#include "shell/centre/FinanceCenter.h"
#include "store/BusiSetting.h"
#include "store/MessageBox.h"
#include "store/RowSet.h"

namespace {

const QDate Monday(2024, 6, 10);

class HouseholdFlow : public ProgramFixture
{
protected:
    HouseholdFlow() { StartsItself = true; }

    static void onDay(int day) { Clock::setFixed(QDateTime(Monday.addDays(day), QTime(9, 0))); }

    static int accountNamed(const QString &name)
    {
        return int(value(QStringLiteral("select ID as v from TBStdAcct where Name=?"), {name}));
    }
    // The first shown subcategory of the kind (1 income, 2 expense) in the household set.
    static int category(int kind, int skip = 0)
    {
        return int(value(QStringLiteral("select ID as v from TBCategory where CType=? and ID1<>0 and HideFlag=0"
                                        " and CName<>'' order by ID limit 1 offset ?"),
                         {kind, skip}));
    }
    // The account's balance from its statement lines, in cents.
    static qint64 cents(int acct)
    {
        return value(QStringLiteral("select coalesce(sum(Amount), 0) as v from TBStatement where AcctID=?"), {acct}) / 100;
    }
    TCashRegisterFm *currentRegister() const { return qobject_cast<TCashRegisterFm *>(form->Ctrl().CurrentPage()); }

    // The register of the account opened from "记账" → "收支记账", as a new page dated today.
    TCashRegisterFm *openRegister(const QString &name)
    {
        for (TChildForm *open : form->findChildren<TCashRegisterFm *>())
            if (open->isVisible())
                QTest::mouseClick(static_cast<TCashRegisterFm *>(open)->sbClose, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(pickMenu(QStringLiteral("记账>收支记账>") + name)) << qPrintable(name);
        TCashRegisterFm *page = currentRegister();
        EXPECT_NE(page, nullptr) << qPrintable(name);
        return page;
    }

    static void press(Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
        QApplication::processEvents();
    }
    // An expense typed into the register's entry row: F2 opens the date, Enter moves to the
    // category, whose list drops; Tab to the amount; Enter to the description; Enter posts the row.
    static void typeExpense(TCashRegisterFm &page, int category, const QString &amount)
    {
        page.activateWindow();
        (void)QTest::qWaitForWindowActive(page.window());
        page.DBGrid->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(page.GridQuery->RowSet().State() == TRowSetState::Insert) << "the grid waits with a new row";
        press(Qt::Key_F2);
        ChooseKeyInNextList(category);
        press(Qt::Key_Return);
        press(Qt::Key_Tab);
        auto *edit = qobject_cast<TLBCalcuEdit *>(page.DBGrid->GridDelegate()->OpenEditor());
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, amount);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
    }
    // The report's body rows, texts joined by "|".
    static QStringList reportRows(TReportFormFm &page)
    {
        QStringList lines;
        for (const auto &items : rpt::DocumentRows(page.ReportView->Document())) {
            QStringList texts;
            for (const rpt::PageItem *item : items)
                if (!item->Text.isEmpty() && item->Tag.toInt() >= 4)
                    texts << item->Text;
            if (!texts.isEmpty())
                lines << texts.join(QLatin1Char('|'));
        }
        return lines;
    }
    static void typeName(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    // A link of the finance centre clicked.
    static void clickLink(const QString &word)
    {
        THTMLNavigate navigate;
        EXPECT_EQ(navigate.ExecuteLink(QStringLiteral("lcrm.htm$") + word), 1);
        QApplication::processEvents();
    }
    // The account's balance as the finance centre shows it.
    QString centreShows(const QString &name)
    {
        auto *centre = qobject_cast<TFinanceCenterFm *>(form->Ctrl().CurrentPage());
        if (!centre)
            return QStringLiteral("(no centre)");
        for (int k = 0; k < centre->TreeAcct->topLevelItemCount(); ++k) {
            QTreeWidgetItem *kind = centre->TreeAcct->topLevelItem(k);
            for (int a = 0; a < kind->childCount(); ++a)
                if (kind->child(a)->text(TCenterFm::ColAcctName).trimmed() == name)
                    return kind->child(a)->text(TCenterFm::ColSum);
        }
        return QStringLiteral("(not listed)");
    }
    // Makes a cash account in the chooser and the cash wizard, from "记账" → "收支记账" → "新建账户".
    void newCashAccount(const QString &name, const QString &opening, int currency)
    {
        WizardBook::whenModal<TGuideMainFrm>([](TGuideMainFrm &chooser) { WizardBook::click(chooser.WizardCtrl->NextButton()); });
        WizardBook::whenModal<TNewCashAcct>([name, opening, currency](TNewCashAcct &wizard) {
            WizardBook::type(wizard.Basic.Name, name);
            if (currency != 1)
                pick(wizard.Basic.Currency, currency);
            WizardBook::type(wizard.edtOpenBalance, opening);
            WizardBook::next(wizard);
        });
        ASSERT_TRUE(pickMenu(QStringLiteral("记账>收支记账>新建账户")));
        ASSERT_GT(accountNamed(name), 0) << qPrintable(name);
    }
};

TEST_F(HouseholdFlow, AWeekOfTheHouseholdAddsUpToTheSumsWorkedOutByHand)
{
    // --- Monday: the first start opens the new book "我的家"; the accounts are made. ------------
    onDay(0);
    startProgram(true);
    ASSERT_TRUE(books.book.IsOpen()) << "the first start opens a book";
    const QString book = books.book.BookFile;
    EXPECT_EQ(QFileInfo(book).completeBaseName(), QStringLiteral("我的家"));
    EXPECT_EQ(currentClass(), QStringLiteral("TFinanceCenterFm"));

    newCashAccount(QStringLiteral("钱包"), QStringLiteral("500"), 1);
    newCashAccount(QStringLiteral("美元现金"), QStringLiteral("0"), 2);
    const int wallet = accountNamed(QStringLiteral("钱包"));
    const int dollars = accountNamed(QStringLiteral("美元现金"));

    // The current account, step by step from the finance centre's link.
    WizardBook::whenModal<TNewCurrentAcct>([](TNewCurrentAcct &wizard) {
        WizardBook::type(wizard.Basic0.Name, QStringLiteral("工资卡"));
        for (int step = 0; step < 5 && WizardBook::page(wizard) != QStringLiteral("Last"); ++step)
            WizardBook::next(wizard);
        WizardBook::type(wizard.edtOpenBalance, QStringLiteral("20000"));
        WizardBook::next(wizard);
    });
    clickLink(QStringLiteral("_NewCurrentAcct"));
    const int salary = accountNamed(QStringLiteral("工资卡"));
    ASSERT_GT(salary, 0);

    WizardBook::whenModal<TNewCreditCardAcct>([](TNewCreditCardAcct &wizard) {
        WizardBook::type(wizard.Basic0.Name, QStringLiteral("信用卡"));
        WizardBook::next(wizard);
        WizardBook::next(wizard);
        WizardBook::type(wizard.Limit0.Limitation, QStringLiteral("10000"));
        WizardBook::next(wizard);
        WizardBook::next(wizard);
    });
    clickLink(QStringLiteral("_NewCreditCardAcct"));
    const int card = accountNamed(QStringLiteral("信用卡"));
    ASSERT_GT(card, 0);
    EXPECT_EQ(value(QStringLiteral("select Limited as v from TBCreditCardAcct where AcctID=?"), {card}), 100000000);

    // The fixed deposit of 10,000 from the salary card.
    WizardBook::whenModal<TNewFixedDepositAcct>([salary](TNewFixedDepositAcct &wizard) {
        QRadioButton *lumpSum = wizard.TypeButtons[0];
        if (lumpSum->isVisible()) {
            QTest::mouseClick(lumpSum, Qt::LeftButton, {}, QPoint(6, lumpSum->height() / 2));
            WizardBook::next(wizard);
        }
        WizardBook::type(wizard.Zczq.Basic.Name, QStringLiteral("一年定期"));
        WizardBook::type(wizard.Zczq.InitSum, QStringLiteral("10000"));
        pick(wizard.Zczq.CapitalAcct, salary);
        WizardBook::next(wizard);
    });
    ASSERT_TRUE(pickMenu(QStringLiteral("记账>定期存款记账>新建账户")));
    const int deposit = accountNamed(QStringLiteral("一年定期"));
    ASSERT_GT(deposit, 0);
    EXPECT_EQ(currentClass(), QStringLiteral("TFixedAcctRegisterFm")) << "the new deposit's register opens";
    for (const auto &box : books.ui.takeBoxTexts())
        ADD_FAILURE() << "a box while making the accounts: " << qPrintable(box);

    const int meal = category(2);
    const int shopping = category(2, 1);
    const int rent = category(2, 2);
    const int pay = category(1);
    ASSERT_GT(meal, 0);
    ASSERT_GT(shopping, 0);
    ASSERT_GT(rent, 0);
    ASSERT_GT(pay, 0);

    // Lunch typed into the wallet's register.
    TCashRegisterFm *page = openRegister(QStringLiteral("钱包"));
    ASSERT_NE(page, nullptr);
    typeExpense(*page, meal, QStringLiteral("12.5"));

    // --- Tuesday: dinner in the register, the salary through the dialog. ------------------------
    onDay(1);
    page = openRegister(QStringLiteral("钱包"));
    ASSERT_NE(page, nullptr);
    typeExpense(*page, meal, QStringLiteral("30"));
    page = openRegister(QStringLiteral("工资卡"));
    ASSERT_NE(page, nullptr);
    ClickWithDialog<TIncExpDlgFm>(*page, QStringLiteral("新添收支"), [pay](TIncExpDlgFm &dialog) {
        pick(dialog.SelCategory, pay);
        TypeAmount(dialog.edAmount, QStringLiteral("8000"));
        WizardBook::click(dialog.btnSaveExit);
    });

    // --- Wednesday: shopping on the credit card. ------------------------------------------------
    onDay(2);
    page = openRegister(QStringLiteral("信用卡"));
    ASSERT_NE(page, nullptr);
    ClickWithDialog<TIncExpDlgFm>(*page, QStringLiteral("新添收支"), [shopping](TIncExpDlgFm &dialog) {
        pick(dialog.SelCategory, shopping);
        TypeAmount(dialog.edAmount, QStringLiteral("200"));
        WizardBook::click(dialog.btnSaveExit);
    });

    // --- Thursday: 500 from the salary card into the wallet. ------------------------------------
    onDay(3);
    page = openRegister(QStringLiteral("工资卡"));
    ASSERT_NE(page, nullptr);
    ClickWithDialog<TCashXferDlgFm>(*page, QStringLiteral("转账"), [wallet](TCashXferDlgFm &dialog) {
        pick(dialog.selAcctIn, wallet);
        TypeAmount(dialog.edAmount, QStringLiteral("500"));
        WizardBook::click(dialog.btnSaveExit);
    });

    // --- Friday: 700 yuan changed into dollars at 14 dollars per 100 yuan. ----------------------
    onDay(4);
    page = openRegister(QStringLiteral("钱包"));
    ASSERT_NE(page, nullptr);
    ClickWithDialog<TCurrChgXferDlgFm>(*page, QStringLiteral("货币兑换"), [dollars](TCurrChgXferDlgFm &dialog) {
        pick(dialog.selAcctIn, dollars);
        TypeAmount(dialog.edRate, QStringLiteral("14"));
        TypeAmount(dialog.edAmountOut, QStringLiteral("700"));
        QTest::keyClick(dialog.edAmountOut, Qt::Key_Tab);
        WizardBook::click(dialog.btnSaveExit);
    });

    // --- Saturday: the wallet counted, 250 in it; a budget for the month. -----------------------
    onDay(5);
    page = openRegister(QStringLiteral("钱包"));
    ASSERT_NE(page, nullptr);
    ClickWithDialog<TReconcileDlgFm>(*page, QStringLiteral("对账"), [](TReconcileDlgFm &dialog) {
        TypeAmount(dialog.edNewBalance, QStringLiteral("250"));
        WizardBook::click(dialog.btnSaveExit);
    });
    // The book's budget of the year (a new book has one): 30 a month for the meals' category. No
    // screen of this program keeps budgets; they are kept through the model (and come with an
    // import). The week's 42.50 of meals is over it, and the status bar's "近期提醒" says so.
    const int budget = BusiSetting()->GetCurBudgetID();
    ASSERT_GT(budget, 0);
    const int meals = int(value(QStringLiteral("select ID1 as v from TBCategory where ID=?"), {meal}));
    ASSERT_GT(meals, 0);
    TBudgetItem line;
    line.BudgetID = budget;
    line.CategoryID = meals;
    for (Currency &month : line.Sums)
        month = Currency::fromInt(30);
    ASSERT_TRUE(line.Save());
    auto *remind = qobject_cast<QToolButton *>(form->Component(QStringLiteral("RzGlyphStatus2")));
    ASSERT_NE(remind, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([remind] { return remind->isVisible() && remind->toolTip().contains(QStringLiteral("超过该项预算")); }, 3000))
        << qPrintable(remind->toolTip());
    // HOOK (reports): the budget comparison "预算收支对比" reads this line once its page lands.

    // --- Sunday: the monthly rent, planned from today, executed as it falls due; a diary note. ---
    onDay(6);
    TPlanTrans plan;
    plan.Describe = QStringLiteral("房租");
    plan.Begindate = Monday.addDays(6);
    plan.SetCyc(TSchedule::Months);
    plan.Frequency = 1;
    plan.RepeatTimes = 12;
    auto *planned = static_cast<TIncExp *>(plan.CreateTransaction(2));
    planned->SetAcct(salary);
    planned->SetCategory(rent);
    planned->SetAmount(Currency::fromInt(1500));
    ASSERT_TRUE(plan.Save());
    // HOOK (reminders page): "近期提醒" lists the plan due today and executes it from there once the
    // page lands; until then the plan is executed through its entry function, as that page calls it.
    bool executed = false;
    WizardBook::whenModal<TIncExpDlgFm>([&executed](TIncExpDlgFm &dialog) {
        executed = true;
        EXPECT_EQ(dialog.edTransDate->date(), Monday.addDays(6)) << "dated when due";
        WizardBook::click(dialog.btnSaveNew);
    });
    EXPECT_EQ(TTransDlgFm::ExecutePlan(plan.ID), TTransDlgFm::ResultSaved);
    EXPECT_TRUE(executed);
    EXPECT_EQ(value(QStringLiteral("select ExcutedTimes as v from TBSchedule where ID=?"), {plan.ID}), 1);

    WizardBook::whenModal<TEditDiaryFm>([](TEditDiaryFm &editor) {
        editor.RzMemo->setFocus();
        QTest::keyClicks(editor.RzMemo, QStringLiteral("first week done"));
        WizardBook::click(editor.RzBtnSave);
    });
    ASSERT_TRUE(pickMenu(QStringLiteral("日历日记>写日记")));
    EXPECT_EQ(WizardBook::text(QStringLiteral("select Content as v from TBDiary where TheDate=?"),
                               {Monday.addDays(6).toString(u"yyyy-MM-dd")}),
              QStringLiteral("first week done"));

    // The hand sums, in cents:
    //   钱包      500 − 12.50 − 30 + 500 − 700 = 257.50, counted 250 (an adjustment of −7.50) → 250.00
    //   工资卡    20,000 − 10,000 (the deposit) + 8,000 − 500 − 1,500 (the rent)            → 16,000.00
    //   信用卡    0 − 200                                                                  → −200.00
    //   一年定期  10,000                                                                   → 10,000.00
    //   美元现金  700 × 14 / 100                                                           → 98.00 dollars
    const std::vector<std::pair<int, qint64>> handSums = {
        {wallet, 25000}, {salary, 1600000}, {card, -20000}, {deposit, 1000000}, {dollars, 9800}};
    const auto checkBalances = [&](const char *when) {
        for (const auto &[acct, sum] : handSums)
            EXPECT_EQ(cents(acct), sum) << when << ": account " << acct;
    };
    checkBalances("after the week");

    // The finance centre shows the same balances.
    ASSERT_TRUE(pickMenu(QStringLiteral("记账>我的账务中心")));
    const auto checkCentre = [&](const char *when) {
        EXPECT_EQ(centreShows(QStringLiteral("钱包")), QStringLiteral("250.00")) << when;
        EXPECT_EQ(centreShows(QStringLiteral("工资卡")), QStringLiteral("16,000.00")) << when;
        EXPECT_EQ(centreShows(QStringLiteral("信用卡")), QStringLiteral("-200.00")) << when;
        EXPECT_EQ(centreShows(QStringLiteral("一年定期")), QStringLiteral("10,000.00")) << when;
        EXPECT_EQ(centreShows(QStringLiteral("美元现金")), QStringLiteral("98.00")) << when;
    };
    checkCentre("after the week");

    // The daily report of the month so far and the yearly report of 2024 agree with these sums:
    // income 8,000; expense 12.50 + 30 + 200 + 1,500 = 1,742.50 (the reconciliation's 7.50 is an
    // adjustment, not an expense; the transfer and the exchange are neither).
    ASSERT_TRUE(pickMenu(QStringLiteral("报表>日常收支表")));
    auto *daily = qobject_cast<TRptIncExpFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(daily, nullptr);
    QComboBox *sections = daily->DateBar->CbDateSect;
    sections->setFocus();
    QTest::keyClick(sections, Qt::Key_Home); // 所有
    QTest::keyClick(daily, Qt::Key_F5);
    const QStringList dailyRows = reportRows(*daily);
    EXPECT_TRUE(dailyRows.contains(QStringLiteral("收入小计：|8,000.00|人民币"))) << qPrintable(dailyRows.join(u'\n'));
    EXPECT_TRUE(dailyRows.contains(QStringLiteral("支出小计：|1,742.50|人民币"))) << qPrintable(dailyRows.join(u'\n'));
    EXPECT_EQ(dailyRows.isEmpty() ? QString() : dailyRows.back(), QStringLiteral("合计：|6,257.50|人民币"));
    ASSERT_TRUE(pickMenu(QStringLiteral("报表>年度收支统计表")));
    auto *yearly = qobject_cast<TRptYearIncExpFm *>(form->Ctrl().CurrentPage());
    ASSERT_NE(yearly, nullptr);
    const QStringList yearRows = reportRows(*yearly);
    ASSERT_FALSE(yearRows.isEmpty());
    EXPECT_TRUE(yearRows.back().startsWith(QStringLiteral("合计：|"))) << qPrintable(yearRows.back());
    EXPECT_TRUE(yearRows.back().endsWith(QStringLiteral("|6,257.50"))) << qPrintable(yearRows.back()) << " (the year's column)";
    books.ui.takeBoxTexts();

    // The book exported through "_ExportData" and imported into a new book through "_ImportData":
    // that book has the same accounts with the same hand sums.
    const QString exported = books.root.file("household.xml");
    WizardBook::whenModal<TExportDataFm>([&](TExportDataFm &dialog) {
        typeName(dialog.edName, exported);
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    });
    clickLink(QStringLiteral("_ExportData"));
    EXPECT_EQ(books.ui.takeBoxTexts(), QStringList{QStringLiteral("导出成功")});
    ASSERT_TRUE(form->Ctrl().LoadBook(books.createBook(QStringLiteral("新家"))));
    WizardBook::whenModal<TImportDataFm>([&](TImportDataFm &dialog) {
        typeName(dialog.edName, exported);
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    });
    clickLink(QStringLiteral("_ImportData"));
    EXPECT_TRUE(books.ui.takeBoxTexts().contains(QStringLiteral("导入成功")));
    const std::vector<std::pair<QString, qint64>> namedSums = {{QStringLiteral("钱包"), 25000},
                                                               {QStringLiteral("工资卡"), 1600000},
                                                               {QStringLiteral("信用卡"), -20000},
                                                               {QStringLiteral("一年定期"), 1000000},
                                                               {QStringLiteral("美元现金"), 9800}};
    for (const auto &[name, sum] : namedSums) {
        const int acct = accountNamed(name);
        EXPECT_GT(acct, 0) << qPrintable(name) << " came with the import";
        EXPECT_EQ(cents(acct), sum) << qPrintable(name) << " in the imported book";
    }
    ASSERT_TRUE(form->Ctrl().LoadBook(book));

    // --- A backup, a mistake, and the backup restored. ------------------------------------------
    WizardBook::whenModal<TBackupBookFm>([](TBackupBookFm &dialog) {
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
        QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
    });
    ASSERT_TRUE(pickMenu(QStringLiteral("账簿文件>账薄备份")));
    ASSERT_TRUE(QFileInfo::exists(books.book.GetBackupFileName(book))) << "the backup is made";
    page = openRegister(QStringLiteral("钱包"));
    ASSERT_NE(page, nullptr);
    typeExpense(*page, shopping, QStringLiteral("66"));
    EXPECT_EQ(cents(wallet), 25000 - 6600) << "the mistake is booked";

    books.ui.boxAnswers = {IDYES};
    WizardBook::whenModal<TRestoreBookFm>([](TRestoreBookFm &dialog) { QTest::mouseClick(dialog.BtnRestore, Qt::LeftButton); });
    ASSERT_TRUE(pickMenu(QStringLiteral("账簿文件>账薄恢复")));
    ASSERT_TRUE(books.book.IsOpen());
    EXPECT_EQ(books.book.BookFile, book);
    checkBalances("after the restore");

    // --- The program closed and started again on its book. --------------------------------------
    form->Ctrl().UnloadBook(true);
    ASSERT_FALSE(books.book.IsOpen());
    startProgram(true);
    ASSERT_TRUE(books.book.IsOpen()) << "the second start opens the book used last";
    EXPECT_EQ(books.book.BookFile, book);
    checkBalances("after the restart");
    ASSERT_TRUE(pickMenu(QStringLiteral("记账>我的账务中心")));
    checkCentre("after the restart");
}

} // namespace
