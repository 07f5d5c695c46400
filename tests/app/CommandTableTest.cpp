// Every command of the main window as the user meets it: the menu bar's items, the tool bar's
// buttons, the status bar's items, the navigation bar's entries and the link commands of the centre
// pages, each with the page or the dialog it must bring up. The table runs on the sample book and on
// a new, empty one.
#include "ProgramTestSupport.h"

#include <QToolBar>
#include <QToolButton>

#include "shell/HTMLNavigate.h"
#include "shell/HelpCtr.h"
#include "shell/HelpWindow.h"
#include "support/BookFree.h"

namespace {

// A command: "menu:" a menu path (steps joined by ">"), "tool:" a tool-bar action, "status:" a
// status-bar item, "bar:" a navigation-bar caption, "link:" a link of a centre page.
// What it must bring up: "page:<class>" (with ":<sub-page>" when not 0), "modal:<dialog class>",
// "url:<what is opened>" (the start of it), "help:<topic file>", "box:<message>", "book:<name>",
// "program:<the program started>" or "(nothing)" (the page stays and nothing else appears).
struct CommandRow {
    const char *command;
    const char *expected;
};

const CommandRow CommandRows[] = {
    {"menu:账簿文件>新建/打开账簿", "modal:TOpenBookFm"},
    {"menu:账簿文件>账薄备份", "modal:TBackupBookFm"},
    {"menu:账簿文件>账薄恢复", "modal:TRestoreBookFm"},
    {"menu:账簿文件>设置账薄密码", "modal:TPwdChangeFm"},
    {"menu:账簿文件>账薄整理", "modal:TCompactBookFm"},
    {"menu:账簿文件>账簿结算", "modal:TCheckBookDlg"},
    {"menu:账簿文件>退出", "modal:TExitDialogFm"},
    {"menu:记账>我的账务中心", "page:TFinanceCenterFm"},
    {"menu:记账>收支记账>新建账户", "modal:TGuideMainFrm"},
    {"menu:记账>定期存款记账>新建账户", "modal:TNewFixedDepositAcct"},
    {"menu:记账>存单列表", "page:TSavingAccountListFm"},
    {"menu:记账>收支分类", "page:TCategoryListFm"},
    {"menu:记账>人员、机构设置", "page:TPersonListFm"},
    {"menu:记账>货币与汇率", "page:TCurrListFm"},
    {"menu:日历日记>日历", "page:TFinancialCalendarFm"},
    {"menu:日历日记>写日记", "modal:TEditDiaryFm"},
    {"menu:报表>报表中心", "page:TReportsCenterFm"},
    {"menu:理财助手>学习理财知识", "page:TNavigateFm:1"},
    {"menu:理财助手>岚澄论坛", "url:http://127.0.0.1"},
    {"menu:理财助手>个人所得税计算器", "modal:TTaxCalcFm"},
    {"menu:理财助手>整存整取计算器", "modal:TSavingCalcFm"},
    {"menu:理财助手>零存整取计算器", "modal:TMonthSavingFm"},
    {"menu:理财助手>贷款计算器", "modal:TLoanCalcFm"},
    {"menu:理财助手>证券目标收益和价格计算器", "modal:TSecuPriceCalcFm"},
    {"menu:理财助手>系统交易费率", "modal:TFeeSetFm"},
    {"menu:理财助手>系统设置", "modal:TSettingFm"},
    {"menu:帮助>帮助目录", "help:001.htm"},
    {"menu:帮助>用户意见反馈", "url:file://"},
    {"menu:帮助>关于", "modal:TAboutForm"},
    {"tool:tbHomePage", "url:http://127.0.0.1"},
    {"tool:tbSetDefault", "box:您已将 \"我的账务中心\" 设置为首页，下次进入软件时将直接进入该页面。"},
    {"tool:tbNewAcct", "modal:TGuideMainFrm"},
    {"tool:tbRecommend", "page:TNavigateFm:2"},
    {"status:RzGlyphStatus3", "page:TFinancialCalendarFm"},
    {"bar:我的账务中心", "page:TFinanceCenterFm"},
    {"bar:存单列表", "page:TSavingAccountListFm"},
    {"bar:收支分类", "page:TCategoryListFm"},
    {"bar:人员机构设置", "page:TPersonListFm"},
    {"bar:货币与汇率", "page:TCurrListFm"},
    {"bar:新建账户", "modal:TGuideMainFrm"},
    {"bar:日历日记", "page:TFinancialCalendarFm"},
    {"bar:报表中心", "page:TReportsCenterFm"},
    {"link:_NewAccount", "modal:TGuideMainFrm"},
    {"link:_NewBankAccount", "modal:TGuideMainFrm"},
    {"link:_NewInvestAccount", "modal:TGuideMainFrm"},
    {"link:_NewCashAcct", "modal:TNewCashAcct"},
    {"link:_NewCurrentAcct", "modal:TNewCurrentAcct"},
    {"link:_NewCreditCardAcct", "modal:TNewCreditCardAcct"},
    {"link:_NewFixedDepositAcct", "modal:TNewFixedDepositAcct"},
    {"link:_Help", "help:001.htm"},
    {"link:_OpenBook", "modal:TOpenBookFm"},
    {"link:_FeeSet", "modal:TFeeSetFm"},
    {"link:_TaxCalc", "modal:TTaxCalcFm"},
    {"link:_SavingCalc", "modal:TSavingCalcFm"},
    {"link:_MonthSavingCalc", "modal:TMonthSavingFm"},
    {"link:_LoanCalc", "modal:TLoanCalcFm"},
    {"link:_SecuPriceCalc", "modal:TSecuPriceCalcFm"},
    {"link:_CompactBook", "modal:TCompactBookFm"},
    {"link:_CheckBook", "modal:TCheckBookDlg"},
    {"link:_BackupBook", "modal:TBackupBookFm"},
    {"link:_RestoreBook", "modal:TRestoreBookFm"},
    {"link:_SetBookPassword", "modal:TPwdChangeFm"},
    {"link:_ImportData", "modal:TImportDataFm"},
    {"link:_ExportData", "modal:TExportDataFm"},
    {"link:_WriteNote", "modal:TEditDiaryFm"},
    {"link:_SysSetting", "modal:TSettingFm"},
    {"link:_CheckUpdate", "modal:TCheckUpdateFm"},
    {"link:_NewDebtAcct", "(nothing)"},
    {"link:_NewAssetAcct", "(nothing)"},
    {"link:_NewSecurityAcct", "(nothing)"},
    {"link:_NewNMarketBondAcct", "(nothing)"},
    {"link:_NewOpenFundAcct", "(nothing)"},
    {"link:_NewPracAcct", "(nothing)"},
    {"link:_NewExchangeAcct", "(nothing)"},
    {"link:_NewInsureAcct", "(nothing)"},
    {"link:_Calculator", "program:gnome-calculator"},
    {"menu:理财助手>系统计算器", "program:gnome-calculator"},
    {"tool:tbCalculator", "program:gnome-calculator"},
    {"link:TFinanceCenterFm", "page:TFinanceCenterFm"},
    {"link:TReportsCenterFm", "page:TReportsCenterFm"},
    {"link:TNavigateFm,-1", "page:TNavigateFm:1"},
    {"menu:报表>年度收支统计表", "page:TRptYearIncExpFm"},
    {"menu:报表>日常收支表", "page:TRptIncExpFm"},
    {"menu:报表>资金流量表", "page:TRptAcctCapitalDetailFm"},
    {"menu:报表>两段时间收支对比报表和图", "page:TRptCompareIncExpFm"},
    {"menu:报表>月平均收支报表图", "page:TRptMonthIncExpfm"},
    {"menu:理财助手>联网更新中心", "page:TOnLineCenterFm"},
    {"menu:帮助>在线升级", "box:无法取得升级信息！"},
    {"tool:tbOnline", "page:TOnLineCenterFm"},
    {"bar:年度收支统计表", "page:TRptYearIncExpFm"},
    {"bar:日常收支表", "page:TRptIncExpFm"},
    {"bar:资金流量表", "page:TRptAcctCapitalDetailFm"},
    {"bar:两段时间收支对比报表和图", "page:TRptCompareIncExpFm"},
    {"bar:月平均收支报表图", "page:TRptMonthIncExpfm"},
    {"bar:联网更新中心", "page:TOnLineCenterFm"},
    {"link:TRptYearIncExpFm", "page:TRptYearIncExpFm"},
    {"link:TRptIncExpFm", "page:TRptIncExpFm"},
    {"link:TRptAcctCapitalDetailFm", "page:TRptAcctCapitalDetailFm"},
    {"link:TRptCompareIncExpFm", "page:TRptCompareIncExpFm"},
    {"link:TRptMonthIncExpfm", "page:TRptMonthIncExpfm"},
    {"link:_NewOnlineBankAcct", "modal:TNewOnlineBankAcct"},
    {"link:_UpdateSecuPrice", "modal:TOnlineUpdateFm"},
    {"link:_UpdateFundPrice", "modal:TOnlineUpdateFm"},
    {"link:_UpdateData", "modal:TOnlineUpdateFm"},
};

// The main window with the desktop's calculator of the test; a command carried out and what it
// brought up in the table's words.
class Commands : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        installCalculator();
    }

    // Carries the command out as the user does; false when it is not there to be used.
    bool carryOut(const QString &command)
    {
        const QString what = command.section(QLatin1Char(':'), 0, 0);
        const QString which = command.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("menu"))
            return pickMenu(which);
        if (what == QLatin1String("bar"))
            return clickBar(which);
        if (what == QLatin1String("link"))
            return navigate.ExecuteLink(QStringLiteral("lcrm.htm$") + which) == 1;
        QWidget *button = nullptr;
        if (what == QLatin1String("tool")) {
            auto *bar = qobject_cast<QToolBar *>(form->Component(QStringLiteral("RzToolbar")));
            QAction *action = form->Action(which);
            if (!bar || !action || !bar->actions().contains(action) || !action->isEnabled())
                return false;
            button = bar->widgetForAction(action);
            // A button that the window's width leaves out is reached through the bar's "»".
            if (!button->isVisible()) {
                action->trigger();
                return true;
            }
        } else if (what == QLatin1String("status")) {
            button = form->Component(which);
        }
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }

    // What the state before a command was, to tell what the command brought up.
    struct Before {
        TChildForm *page = nullptr;
        QString book;
        qsizetype urls = 0;
        size_t boxes = 0;
        bool helpShown = false;
    };
    Before before(TChildForm *start) const
    {
        THelpWindow *help = form->Help().Window();
        return {start, books.book.BookFile, opener.opened.size(), books.ui.boxes.size(), help && help->isVisible()};
    }

    // What the command brought up so far, in the table's words ("" while nothing came up).
    QString broughtUp(const Before &was, const ModalWatch &watch)
    {
        if (!watch.seen.isEmpty())
            return QStringLiteral("modal:") + watch.seen.join(QLatin1Char('>'));
        if (opener.opened.size() > was.urls)
            return QStringLiteral("url:") + opener.opened.last().toString();
        THelpWindow *help = form->Help().Window();
        if (help && help->isVisible() && !was.helpShown)
            return QStringLiteral("help:") + QFileInfo(help->CurrentFile()).fileName();
        if (const QString started = startedProgram(); !started.isEmpty())
            return QStringLiteral("program:") + started;
        if (books.book.BookFile != was.book)
            return QStringLiteral("book:") + QFileInfo(books.book.BookFile).completeBaseName();
        // A page that came up counts before its message (a report on an empty book says it has
        // nothing to show, over the page).
        TChildForm *page = form->Ctrl().CurrentPage();
        if (page && page != was.page) {
            const int sub = page->GetPage();
            return QStringLiteral("page:") + currentClass() + (sub ? QStringLiteral(":%1").arg(sub) : QString());
        }
        if (books.ui.boxes.size() > was.boxes)
            return QStringLiteral("box:") + books.ui.boxes.back().text;
        return {};
    }

    // Carries the command out and waits for what it must bring up, Expected in the table's words:
    // what it brought up (what came up first when that is not the expected). A command that must
    // bring up nothing has done all it does once the events it posted are handled.
    QString observe(const QString &command, TChildForm *start, const QString &expected)
    {
        const Before was = before(start);
        ModalWatch watch;
        // While a dialog is up the book is free for another program's write.
        watch.onDialog = [&](const QString &dialog) {
            if (!books.book.IsOpen())
                return;
            books.book.TempBookReady(true);
            EXPECT_EQ(WhatHoldsTheBook(books.settings.DBConnect()), QString()) << qPrintable(command) << " with "
                                                                               << qPrintable(dialog);
        };
        if (!carryOut(command))
            return QStringLiteral("(not there)");
        QString seen;
        const bool nothing = expected.startsWith(QLatin1Char('('));
        if (!nothing)
            (void)QTest::qWaitFor([&] { return (seen = broughtUp(was, watch)).startsWith(expected); }, 10000);
        QApplication::processEvents();
        if (seen.isEmpty())
            seen = broughtUp(was, watch);
        if (seen.isEmpty())
            return form->Ctrl().CurrentPage() ? QStringLiteral("(nothing)") : QStringLiteral("(no page)");
        return seen;
    }

    void check(const CommandRow &row)
    {
        const QString expected = QString::fromUtf8(row.expected);
        // Each command starts on a page other than the one it must show.
        const bool toCentre = expected == QLatin1String("page:TFinanceCenterFm");
        form->Ctrl().ShowPage(toCentre ? QStringLiteral("TCategoryListFm") : QStringLiteral("TFinanceCenterFm"), 0, 0);
        QApplication::processEvents();
        const QString seen = observe(QString::fromUtf8(row.command), form->Ctrl().CurrentPage(), expected);
        EXPECT_TRUE(seen.startsWith(expected)) << row.command << "\n  expected " << row.expected << "\n  seen     "
                                              << qPrintable(seen);
        closeHelp();
        EXPECT_TRUE(books.book.IsOpen()) << row.command;
        EXPECT_TRUE(form->isVisible()) << row.command;
        // With what the command brought up on the screen (or left there) the book is free for
        // another program's write.
        books.book.TempBookReady(true);
        EXPECT_EQ(WhatHoldsTheBook(books.settings.DBConnect()), QString()) << row.command;
    }
    // Carries the command out from the page on show: it brings up Expected (in the table's words).
    void expectBrings(const char *command, const char *expected)
    {
        const QString seen = observe(QString::fromUtf8(command), nullptr, QString::fromUtf8(expected));
        EXPECT_TRUE(seen.startsWith(QString::fromUtf8(expected))) << command << "\n  expected " << expected << "\n  seen     "
                                                                  << qPrintable(seen);
    }
    void closeHelp()
    {
        if (THelpWindow *help = form->Help().Window())
            help->close();
    }

    // The desktop's calculator is a program of the test's own on the search path: it leaves a note
    // with its name when it starts.
    void installCalculator()
    {
        const QString folder = books.root.path() + QStringLiteral("/bin");
        QDir().mkpath(folder);
        QFile script(folder + QStringLiteral("/gnome-calculator"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho gnome-calculator > \"" + calculatorNote().toUtf8() + "\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", folder.toUtf8() + ':' + m_path);
    }
    void TearDown() override
    {
        if (!m_path.isNull())
            qputenv("PATH", m_path);
        ProgramFixture::TearDown();
    }
    QString calculatorNote() const { return books.root.path() + QStringLiteral("/calculator-started"); }
    // The program that the command started (its note is taken away), "" while none has.
    QString startedProgram()
    {
        QFile note(calculatorNote());
        if (!note.open(QIODevice::ReadOnly))
            return {};
        const QString name = QString::fromUtf8(note.readAll()).trimmed();
        note.remove();
        return name;
    }

    THTMLNavigate navigate;
    QByteArray m_path;
};

// The table on the sample book (true) or a new one.
class CommandTable : public Commands, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        Commands::SetUp();
        const QString file = GetParam() ? books.dataFile(QStringLiteral("例子账簿.tb1")) : books.createBook(QStringLiteral("新家"));
        ASSERT_TRUE(form->Ctrl().LoadBook(file));
    }
};

TEST_P(CommandTable, EveryCommandBringsUpWhatItNames)
{
    for (const CommandRow &row : CommandRows)
        check(row);
}

// The commands whose target depends on what went before: the account submenus, the bar's "记账"
// (the register used last, or the account chooser in a book without one), the sample book, printing
// and the trail.
TEST_P(CommandTable, CommandsOnWhatWentBefore)
{
    const bool sample = GetParam();
    form->Ctrl().ShowPage(QStringLiteral("TFinanceCenterFm"), 0, 0);
    if (sample) {
        expectBrings("menu:记账>收支记账>钱包现金", "page:TCashRegisterFm");
        const int cash = form->Ctrl().CurrentPage()->PageId;
        expectBrings("tool:tbPrint", "modal:QPrintDialog");
        expectBrings("menu:记账>定期存款记账>一年定期", "page:TFixedAcctRegisterFm");
        expectBrings("tool:tbBack", "page:TCashRegisterFm");
        EXPECT_EQ(form->Ctrl().CurrentPage()->PageId, cash);
        expectBrings("tool:tbForward", "page:TFixedAcctRegisterFm");
        form->Ctrl().ShowPage(QStringLiteral("TFinanceCenterFm"), 0, 0);
        expectBrings("bar:记账", "page:TFixedAcctRegisterFm");
    } else {
        expectBrings("bar:记账", "modal:TGuideMainFrm");
        expectBrings("menu:账簿文件>打开例子账簿", "book:例子账簿");
    }
}

// Without a book the reduced menu bar offers the book files, the help, the feedback and the about box.
TEST_F(Commands, WithoutABookTheReducedBarOffersWhatNeedsNoBook)
{
    ASSERT_FALSE(books.book.IsOpen());
    expectBrings("menu:记账>收支分类", "(not there)");
    expectBrings("menu:账簿文件>新建/打开账簿", "modal:TOpenBookFm");
    expectBrings("menu:帮助>帮助目录", "help:001.htm");
    closeHelp();
    expectBrings("menu:帮助>用户意见反馈", "url:file://");
    expectBrings("menu:帮助>关于", "modal:TAboutForm");
    expectBrings("menu:账簿文件>退出", "(no page)"); // without a book nothing is asked
    EXPECT_FALSE(form->isVisible()) << "the window closed";
}

INSTANTIATE_TEST_SUITE_P(Books, CommandTable, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "SampleBook" : "NewBook"; });

} // namespace
