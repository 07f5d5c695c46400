// The main window's commands: every menu, tool-bar and status-bar command by its name, the register
// submenus, the home page, the upgrade question, the reminder poll and the short-cut keys.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

#include "MainFormTestSupport.h"
#include "support/ColorContrast.h"
#include "controls/ViewBarList.h"
#include "model/AcctKinds.h"
#include "model/DicTableUT.h"
#include "model/IncExp.h"
#include "shell/HelpCtr.h"
#include "shell/HelpWindow.h"
#include "shell/platform/VirtualKeys.h"
#include "store/BusiSetting.h"
#include "store/ChangeCount.h"

namespace {

class MainFormCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The addresses must be in the file before Load reads it, and the book is opened last,
        // with the settings in place. The web command test compares against these two values.
        TLBIniFile custom(Settings().GetCustomFile());
        custom.WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("HomePageUrl"), QStringLiteral("https://home.example/"));
        custom.WriteString(QStringLiteral("Ledgerbay"), QStringLiteral("ForumUrl"), QStringLiteral("https://forum.example/"));
        Settings().Load();
        f.OpenBook();
    }

    // The assertion leaves only this helper: a missing action is reported as a failure with its
    // name, but the calling test runs on.
    void Trigger(const QString &name)
    {
        QAction *action = f.form->Action(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        action->trigger();
    }

    // The form fixture is built before the fakes and destroyed after them. The book is opened only
    // in SetUp, when all four exist.
    MainFormFixture f;
    RecordingEntryServices entry;
    FakeOnlineServices online;
    RecordingOpener opener;
};

struct PageCommand {
    const char *action;
    const char *className;
    // Compared with the page's SubPage; 0 for commands that ask for no particular sub-page.
    int subPage;
};

TEST_F(MainFormCommandsTest, PageCommandsShowTheirPages)
{
    // Two rows share TNavigateFm and differ only in the sub-page, 1 and 2, so the class name alone
    // would not tell their commands apart.
    const PageCommand rows[] = {
        {"dxBBFinanceCenter", "TFinanceCenterFm", 0},   {"dxBBSavingList", "TSavingAccountListFm", 0},
        {"dxBBCategory", "TCategoryListFm", 0},         {"dxBBPerson", "TPersonListFm", 0},
        {"dxBBCurrency", "TCurrListFm", 0},             {"dxBBCalendar", "TFinancialCalendarFm", 0},
        {"dxBBReportsCenter", "TReportsCenterFm", 0},   {"dxBBRptYearIncExp", "TRptYearIncExpFm", 0},
        {"dxBBRptIncExp", "TRptIncExpFm", 0},           {"dxBBRptCapital", "TRptAcctCapitalDetailFm", 0},
        {"dxBBRptCompare", "TRptCompareIncExpFm", 0},   {"dxBBRptMonth", "TRptMonthIncExpfm", 0},
        {"dxBBOnlineCenter", "TOnLineCenterFm", 0},     {"dxBBKnowledge", "TNavigateFm", 1},
        {"tbOnline", "TOnLineCenterFm", 0},             {"tbRecommend", "TNavigateFm", 2},
    };
    for (const PageCommand &row : rows) {
        SCOPED_TRACE(row.action);
        // Going back to the finance center before each row keeps the page of the row before from
        // counting as a result. Without it, a tbOnline that did nothing could pass on a page left
        // by an earlier command.
        f.form->Ctrl().ShowPage(QStringLiteral("TFinanceCenterFm"), 0, 0);
        Trigger(QLatin1String(row.action));
        EXPECT_EQ(f.CurrentClass(), QLatin1String(row.className));
        ASSERT_NE(f.Current(), nullptr);
        EXPECT_EQ(f.Current()->SubPage, row.subPage);
    }
    f.form->Ctrl().ShowPage(QStringLiteral("TFinanceCenterFm"), 0, 0);
    // The status-bar button is no action, so it is found by its component name and clicked. It
    // must lead to the same page as dxBBCalendar.
    qobject_cast<QToolButton *>(f.form->Component(QStringLiteral("RzGlyphStatus3")))->click();
    EXPECT_EQ(f.CurrentClass(), QStringLiteral("TFinancialCalendarFm"));
}

struct ServiceCommand {
    const char *action;
    const char *call; // what the shell or entry services record
};

TEST_F(MainFormCommandsTest, DialogCommandsCallTheirServices)
{
    const ServiceCommand shellRows[] = {
        {"dxBBOpenBook", "OpenBook"}, {"dxBBBackup", "Backup"}, {"dxBBRestore", "Restore"},
        {"dxBBPassword", "Password"}, {"dxBBCompact", "Compact"}, {"dxBBCheckBook", "CheckBook"},
        {"dxBBSetting", "Setting1"}, {"dxBBAbout", "About"},
    };
    for (const ServiceCommand &row : shellRows) {
        // With the list emptied before each command, equality with a one-element list proves that
        // the right service was called, once, and no other recorded one with it.
        f.services.calls.clear();
        Trigger(QLatin1String(row.action));
        EXPECT_EQ(f.services.calls, QStringList{QLatin1String(row.call)}) << row.action;
    }
    const ServiceCommand entryRows[] = {
        {"dxBBTaxCalc", "TaxCalc"},       {"dxBBSavingCalc", "SavingCalc"},
        {"dxBBMonthSaving", "MonthSaving"}, {"dxBBLoanCalc", "LoanCalc"},
        {"dxBBSecuPriceCalc", "SecuPriceCalc"}, {"dxBBFeeSet", "FeeSet"},
        {"dxBBDiary", "WriteDiary"},
        {"dxBBNewCashAcct", "ChooseAccountKind"}, {"tbNewAcct", "ChooseAccountKind"},
    };
    // These go to the entry services, not to the shell's, hence the other log. The menu and the
    // tool-bar command for a new account must both end in the chooser.
    for (const ServiceCommand &row : entryRows) {
        entry.calls.clear();
        Trigger(QLatin1String(row.action));
        EXPECT_EQ(entry.calls, QStringList{QLatin1String(row.call)}) << row.action;
    }
    entry.calls.clear();
    qobject_cast<QToolButton *>(f.form->Component(QStringLiteral("RzGlyphStatus1")))->click();
    EXPECT_EQ(entry.calls, QStringList{QStringLiteral("WriteDiary")});
}

TEST_F(MainFormCommandsTest, WebCommandsOpenOnlyTheirAddresses)
{
    Trigger(QStringLiteral("tbHomePage"));
    Trigger(QStringLiteral("dxBBForum"));
    Trigger(QStringLiteral("dxBBAdvice"));
    // The size is asserted, not just expected, because the lines below index the list. The first
    // two entries come from the settings written in SetUp, the third is a file of the local help.
    ASSERT_EQ(opener.opened.size(), 3);
    EXPECT_EQ(opener.opened[0], QUrl(QStringLiteral("https://home.example/")));
    EXPECT_EQ(opener.opened[1], QUrl(QStringLiteral("https://forum.example/")));
    EXPECT_TRUE(opener.opened[2].isLocalFile());
    EXPECT_TRUE(opener.opened[2].toLocalFile().endsWith(QStringLiteral("Help/advice.htm")));

    // The advertisement picture opens the advertisement link when it lies below the maker's pages
    // (a link of another host, however it got stored, opens nothing), the title area the home page.
    const auto click = [](QWidget *target) {
        // Only a release is sent, with no press before it, so the targets have to react to the
        // release alone. sendEvent delivers at once, and the result can be checked right after the
        // call.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    };
    Settings().SetADHrefUrl(QStringLiteral("https://elsewhere.example/ad"));
    click(f.form->Component(QStringLiteral("ImgAD")));
    // Still 3: the link of the other host added nothing. The two clicks further down bring the
    // count to 5, the advertisement first and the home page second.
    ASSERT_EQ(opener.opened.size(), 3);
    Settings().SetADHrefUrl(QStringLiteral("https://home.example/ad/today.htm"));
    click(f.form->Component(QStringLiteral("ImgAD")));
    click(f.form->Component(QStringLiteral("ImageTitle")));
    ASSERT_EQ(opener.opened.size(), 5);
    EXPECT_EQ(opener.opened[3], QUrl(QStringLiteral("https://home.example/ad/today.htm")));
    EXPECT_EQ(opener.opened[4], QUrl(QStringLiteral("https://home.example/")));
}

TEST_F(MainFormCommandsTest, HelpAndUpgradeAndExit)
{
    Trigger(QStringLiteral("dxBBHelp"));
    ASSERT_NE(f.form->Help().Window(), nullptr);
    EXPECT_TRUE(f.form->Help().Window()->CurrentFile().endsWith(QStringLiteral("001.htm"), Qt::CaseInsensitive));

    Trigger(QStringLiteral("dxBBUpgrade"));
    EXPECT_EQ(online.log, QStringList{QStringLiteral(
                              "Execute /webservice/caculator/FQSoftwareUpgrade.aspx 1.00.2005051000 6 30000 1")});

    f.services.exitAnswer = 2;
    // The window must be shown first, or the later check that it is still visible would fail
    // whatever the exit command did.
    f.form->show();
    Trigger(QStringLiteral("dxBBExit"));
    // All three checks belong together: the exit question was asked, and with the answer set above
    // neither the window nor the book was closed.
    EXPECT_TRUE(f.services.calls.contains(QStringLiteral("Exit")));
    EXPECT_TRUE(f.form->isVisible());
    EXPECT_TRUE(f.books.book.IsOpen());
}

TEST_F(MainFormCommandsTest, BackAndForwardWalkTheTrail)
{
    // The finance center was already shown when the book was opened, so the trail is now finance
    // center, categories, persons. One step back and one forward end on persons again, with two
    // pages behind it.
    f.form->Ctrl().ShowPage(QStringLiteral("TCategoryListFm"), 0);
    f.form->Ctrl().ShowPage(QStringLiteral("TPersonListFm"), 0);
    EXPECT_TRUE(f.form->BackAction()->isEnabled());
    Trigger(QStringLiteral("tbBack"));
    EXPECT_EQ(f.CurrentClass(), QStringLiteral("TCategoryListFm"));
    Trigger(QStringLiteral("tbForward"));
    EXPECT_EQ(f.CurrentClass(), QStringLiteral("TPersonListFm"));

    QMenu *history = f.form->Menu(QStringLiteral("pmHistory"));
    // The menu is filled when it is about to show. The signal is emitted by hand, so that nothing
    // has to pop up on the screen.
    Q_EMIT history->aboutToShow();
    ASSERT_EQ(history->actions().size(), 2);
    EXPECT_EQ(history->actions()[0]->text(), QStringLiteral("TCategoryListFm"));
    // The list runs from the nearest page backwards: entry 0 is the categories, entry 1 the
    // finance center. Choosing entry 1 jumps two steps at once.
    history->actions()[1]->trigger();
    EXPECT_EQ(f.CurrentClass(), QStringLiteral("TFinanceCenterFm"));
}

TEST_F(MainFormCommandsTest, SampleBookOpensOrWarnsWhenMissing)
{
    // The shipped sample, copied into the data folder at start.
    const QString sample = f.books.dataFile(QStringLiteral("例子账簿.tb1"));
    Trigger(QStringLiteral("dxBBSampleBook"));
    EXPECT_EQ(f.books.book.BookFile, sample);

    // The sample is the open book at this point. Another book takes its place before the file is
    // removed, so the second command has to look for the sample on disk again.
    f.OpenBook(QStringLiteral("家庭2"));
    ASSERT_TRUE(QFile::remove(sample));
    f.books.ui.boxes.clear();
    Trigger(QStringLiteral("dxBBSampleBook"));
    ASSERT_EQ(f.books.ui.boxes.size(), 1u);
    EXPECT_EQ(f.books.ui.boxes[0].text, QStringLiteral("例子账簿不存在，请重新安装软件！"));
}

TEST_F(MainFormCommandsTest, SetDefaultPageStoresTheRegister)
{
    f.form->Ctrl().ShowPage(QStringLiteral("TCashRegisterFm"), 7);
    f.books.ui.boxes.clear();
    Trigger(QStringLiteral("tbSetDefault"));
    QString name;
    // The starting values differ from the expected 7 and true, so a setting that was not stored
    // cannot pass unnoticed.
    int id = 0;
    bool isRegister = false;
    BusiSetting()->GetDefaultPage(name, id, isRegister);
    EXPECT_EQ(name, QStringLiteral("TCashRegisterFm"));
    EXPECT_EQ(id, 7);
    EXPECT_TRUE(isRegister);
    ASSERT_EQ(f.books.ui.boxes.size(), 1u);
    // The message names the page by its title, which for these test pages is the class name.
    EXPECT_EQ(f.books.ui.boxes[0].text,
              QStringLiteral("您已将 \"TCashRegisterFm\" 设置为首页，下次进入软件时将直接进入该页面。"));
}

TEST_F(MainFormCommandsTest, UpgradeQuestionLeavesTheBookOpen)
{
    // Forced or not, the upgrade goes on only when the user says so; it opens a download page only,
    // so the book stays open either way.
    f.books.ui.boxAnswers = {IDNO};
    EXPECT_FALSE(f.form->ConfirmUpgrade(QStringLiteral("有新版本")));
    EXPECT_TRUE(f.books.book.IsOpen());
    // The caller's text comes first and the question follows on a line of its own. The box is
    // found at the back of the list, as earlier ones are not cleared here.
    EXPECT_EQ(f.books.ui.boxes.back().text, QStringLiteral("有新版本\n是否继续？"));
    f.books.ui.boxAnswers = {IDYES};
    EXPECT_TRUE(f.form->ConfirmUpgrade(QStringLiteral("有新版本")));
    EXPECT_TRUE(f.books.book.IsOpen());
}

// --- Register submenus -------------------------------------------------------------------------

QStringList Captions(QMenu *menu)
{
    // Separators become a dash, so one list comparison checks the texts, their order and the place
    // of the separator.
    QStringList captions;
    for (QAction *item : menu->actions())
        captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return captions;
}

TEST_F(MainFormCommandsTest, RegisterSubmenusListTheirAccounts)
{
    // The accounts go straight into the dictionary, which is what the submenus list. The fourth
    // argument decides where they appear: 1, 2 and 3 in the cash submenu, 5 in the fixed one, and
    // 4 in neither.
    TAcctDicTable &accounts = DicTableList()->GetAcctDicTable();
    accounts.AddAcct(QStringLiteral("现金"), 11, false, QStringLiteral("1"), QStringLiteral("1"), false, true);
    accounts.AddAcct(QStringLiteral("活期"), 12, false, QStringLiteral("2"), QStringLiteral("1"), false, true);
    accounts.AddAcct(QStringLiteral("信用卡"), 13, false, QStringLiteral("3"), QStringLiteral("1"), false, true);
    accounts.AddAcct(QStringLiteral("支票"), 14, false, QStringLiteral("4"), QStringLiteral("1"), false, true);
    accounts.AddAcct(QStringLiteral("定期"), 15, false, QStringLiteral("5"), QStringLiteral("1"), false, true);

    QMenu *cash = f.form->Menu(QStringLiteral("mnuCashRegister"));
    Q_EMIT cash->aboutToShow();
    // Shown twice on purpose: the menu has to be rebuilt each time. If it only appended, the three
    // accounts would be listed twice.
    Q_EMIT cash->aboutToShow();
    EXPECT_EQ(Captions(cash), QStringList({QStringLiteral("新建账户(&N)"), QStringLiteral("-"), QStringLiteral("现金"),
                                           QStringLiteral("活期"), QStringLiteral("信用卡")}));
    accounts.RemoveEntry(12);
    Q_EMIT cash->aboutToShow();
    // The two fixed entries and two accounts are left, so the last item is now 信用卡 with id 13, the
    // page id expected below.
    EXPECT_EQ(Captions(cash).size(), 4);
    cash->actions().last()->trigger();
    EXPECT_EQ(f.CurrentClass(), QStringLiteral("TCashRegisterFm"));
    EXPECT_EQ(f.Current()->PageId, 13);

    QMenu *fixed = f.form->Menu(QStringLiteral("mnuFixedRegister"));
    Q_EMIT fixed->aboutToShow();
    EXPECT_EQ(Captions(fixed), QStringList({QStringLiteral("新建账户(&N)"), QStringLiteral("-"), QStringLiteral("定期")}));
    fixed->actions().last()->trigger();
    EXPECT_EQ(f.CurrentClass(), QStringLiteral("TFixedAcctRegisterFm"));
    entry.calls.clear();
    // This command leads directly to its wizard; a chooser run before it would appear in the list
    // as a second entry.
    Trigger(QStringLiteral("dxBBNewFixedAcct"));
    EXPECT_EQ(entry.calls, QStringList{QStringLiteral("TNewFixedDepositAcct")});
}

// --- Reminders ---------------------------------------------------------------------------------

TEST_F(MainFormCommandsTest, ReminderPollSignalsOncePerChangeAndHonoursNotToday)
{
    FakeReminder reminder;
    reminder.noRemindToday = true;
    // The first check is used up even though the user wants no reminder today: FirstCheck falls,
    // but there is neither sound nor blinking.
    f.form->ReminderPoll();
    EXPECT_TRUE(f.services.sounds.isEmpty());
    EXPECT_FALSE(f.form->Blinking());
    EXPECT_FALSE(reminder.FirstCheck);

    // Later in the day after a change: still not reminded, and the choice stays.
    IncChangeCount();
    f.form->ReminderPoll();
    EXPECT_TRUE(reminder.noRemindToday);
    EXPECT_FALSE(f.form->Blinking());

    reminder.noRemindToday = false;
    IncChangeCount();
    // As if the user had seen the earlier reminders. A check that finds something turns this back
    // to false, and the sound goes with that step; while the flag stays false, a further change
    // brings no second sound.
    reminder.Viewed = true;
    f.form->ReminderPoll();
    EXPECT_EQ(f.services.sounds, QList<int>{2});
    EXPECT_TRUE(f.form->Blinking());
    EXPECT_FALSE(reminder.Viewed);

    // The counter did not move: nothing is checked.
    const int checks = reminder.checks;
    f.form->ReminderPoll();
    EXPECT_EQ(reminder.checks, checks);

    // Unviewed reminders after another change blink on without another sound.
    IncChangeCount();
    f.form->ReminderPoll();
    EXPECT_EQ(f.services.sounds.size(), 1);

    // The blink alternates the two images.
    const int image = f.form->RemindImage();
    f.form->BlinkReminder();
    EXPECT_NE(f.form->RemindImage(), image);
    f.form->BlinkReminder();
    EXPECT_EQ(f.form->RemindImage(), image);

    // The reminder item counts them as seen while there is no reminder page.
    qobject_cast<QToolButton *>(f.form->Component(QStringLiteral("RzGlyphStatus2")))->click();
    // One click has three effects: the reminders count as seen, the blinking ends, and the image
    // returns to the normal one instead of staying in whichever phase it was.
    EXPECT_TRUE(reminder.Viewed);
    EXPECT_FALSE(f.form->Blinking());
    EXPECT_EQ(f.form->RemindImage(), TMainForm::RemindImageNormal);

    // A change is counted again so that the poll really checks; finding nothing, it must leave the
    // blinking off.
    reminder.something = false;
    IncChangeCount();
    f.form->ReminderPoll();
    EXPECT_FALSE(f.form->Blinking());
}

TEST_F(MainFormCommandsTest, FirstSignallingCheckPlaysTheSound)
{
    FakeReminder reminder;
    // No change is counted beforehand, as the first poll checks by itself. It then stores the
    // counter in SeenCount, which is what lets the next poll skip its check while nothing has
    // changed.
    f.form->ReminderPoll();
    EXPECT_EQ(f.services.sounds, QList<int>{2});
    EXPECT_TRUE(f.form->Blinking());
    EXPECT_EQ(reminder.SeenCount, ChangeCount());
}

TEST_F(MainFormCommandsTest, ExceptionInThePollIsShownOnceAndStopsIt)
{
    FakeReminder reminder;
    reminder.throwOnCheck = true;
    f.books.ui.boxes.clear();
    f.form->ReminderPoll();
    // Without this step the second poll would skip its check anyway, the counter being unchanged.
    // With it, a single check and a single box prove that the exception switched the poll off.
    IncChangeCount();
    f.form->ReminderPoll();
    ASSERT_EQ(f.books.ui.boxes.size(), 1u);
    EXPECT_EQ(f.books.ui.boxes[0].text, QStringLiteral("提醒出错"));
    EXPECT_EQ(f.books.ui.boxes[0].caption, ProductCaption.toString());
    EXPECT_FALSE(f.form->PollOn());
    EXPECT_EQ(reminder.checks, 1);
}

TEST_F(MainFormCommandsTest, TheBookReminderEngineBlinksTheReminderItem)
{
    // No fake: the window reaches the model's engine of the open book.
    f.form->ReminderPoll();
    EXPECT_FALSE(f.form->Blinking());
    // Tomorrow's month and day keep the birthday near on whatever day the test runs. 1980 is a
    // leap year, so 29 February gives a valid date too.
    const QDate soon = QDate::currentDate().addDays(1);
    ASSERT_TRUE(TLbQuery().ExecSQL(QStringLiteral("insert into TBPerson (Name, Type, Birth) values (?, 0, ?)"),
                                   {QStringLiteral("张三"), QDate(1980, soon.month(), soon.day())}));
    // The row was inserted by plain SQL, and the poll looks again only after the counter has
    // moved, so the change is counted by hand.
    IncChangeCount();
    f.form->ReminderPoll();
    EXPECT_TRUE(f.form->Blinking());
    auto *item = qobject_cast<QToolButton *>(f.form->Component(QStringLiteral("RzGlyphStatus2")));
    // The window is never shown in this test, so isVisible would be false in any case. isVisibleTo
    // tells whether the item would appear along with its window.
    EXPECT_TRUE(item->isVisibleTo(f.form.get()));
    EXPECT_TRUE(item->toolTip().startsWith(QStringLiteral("今天离\"张三\"的生日["))) << item->toolTip().toStdString();
}

TEST_F(MainFormCommandsTest, ANewBooksEmptyBudgetRemindsOfNothing)
{
    // The new book got its default budget; a month of spending and income under categories without a
    // budgeted amount leaves the reminder item quiet.
    ASSERT_GT(BusiSetting()->GetCurBudgetID(), 0);
    TCashAcct cash;
    cash.Name = QStringLiteral("钱包");
    cash.CurrType = 1;
    ASSERT_TRUE(cash.Save());
    // Books the amount under the first named top-level category of the given type, dated today.
    // The assertions leave only the lambda, so a failed booking is reported while the test goes
    // on.
    const auto book = [&](const char *kind, double amount) {
        const int category = TLbQuery()
                                 .GetSQLValue(QStringLiteral("select ID from TBCategory where CType=? and ID1=0 and CName<>'' "
                                                             "order by ID limit 1"),
                                              QStringLiteral("ID"), {QString::fromLatin1(kind).toInt()})
                                 .toInt();
        ASSERT_GT(category, 0);
        TIncExp t;
        t.TransDate = Clock::todayValue();
        t.SetAcct(cash.ID);
        t.SetCategory(category);
        t.SetAmount(Currency::fromDouble(amount));
        ASSERT_TRUE(t.Save());
    };
    book("2", 35);
    book("1", 5000);
    f.form->ReminderPoll();
    EXPECT_FALSE(f.form->Blinking());
    auto *item = qobject_cast<QToolButton *>(f.form->Component(QStringLiteral("RzGlyphStatus2")));
    // The tool tip is checked as well, since the item could carry a budget text without blinking.
    EXPECT_FALSE(item->toolTip().contains(QStringLiteral("预算"))) << item->toolTip().toStdString();
}

// --- The look of the frame ---------------------------------------------------------------------

// A disabled caption reads as well as text must (4.5 : 1 on the bar) and still looks lighter than an
// enabled one.
TEST_F(MainFormCommandsTest, DisabledToolBarCaptionsStayReadable)
{
    // The size is fixed and the pending events are handled before the grab, so that the buttons
    // are laid out and painted as the user would see them.
    f.form->resize(1000, 700);
    f.form->show();
    QApplication::processEvents();
    auto *toolBar = qobject_cast<QToolBar *>(f.form->Component(QStringLiteral("RzToolbar")));
    ASSERT_NE(toolBar, nullptr);
    QWidget *back = toolBar->widgetForAction(f.form->Action(QStringLiteral("tbBack")));
    QWidget *calculator = toolBar->widgetForAction(f.form->Action(QStringLiteral("tbCalculator")));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(calculator, nullptr);
    ASSERT_FALSE(back->isEnabled()); // nothing to go back to
    ASSERT_TRUE(calculator->isEnabled());
    const QImage image = back->grab().toImage();
    // A pixel close to the corner, clear of icon and caption, stands for the bar's own color.
    const QColor background = image.pixelColor(1, 1);
    // The caption stands right of the icon; its darkest stroke against the bar.
    const QColor disabled = DarkestStroke(image, image.width() / 2);
    EXPECT_GE(Contrast(disabled, background), 4.5) << disabled.name().toStdString() << " on " << background.name().toStdString();
    const QImage enabledImage = calculator->grab().toImage();
    const QColor enabled = DarkestStroke(enabledImage, enabledImage.width() / 2);
    // This check pulls against the one above. On a pure white bar, 4.5 : 1 allows a luminance up
    // to about 0.18 (1.05 / 4.5 - 0.05), and with a black enabled caption the disabled one must
    // lie above 0.02.
    EXPECT_GT(Luminance(disabled), Luminance(enabled) + 0.02) << "a disabled caption looks disabled";
}

TEST_F(MainFormCommandsTest, TheShapeButtonsArrowShowsWhereThePanelGoes)
{
    f.form->show();
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "panel at the right" : "panel at the left");
        f.form->SetNavAlignRight(right);
        auto *shape = qobject_cast<QToolButton *>(f.form->Component(right ? QStringLiteral("RzShapeR") : QStringLiteral("RzShapeL")));
        // Each side has a button of its own, and only the one on the panel's side can be clicked.
        // A hidden button would make the clicks below meaningless.
        ASSERT_TRUE(shape->isVisible());
        // The arrow points where the panel will go: with the panel at the right, outwards to the
        // right while it is shown, and back to the left once it is hidden.
        const Qt::ArrowType out = right ? Qt::RightArrow : Qt::LeftArrow;
        const Qt::ArrowType in = right ? Qt::LeftArrow : Qt::RightArrow;
        EXPECT_EQ(shape->arrowType(), out);
        QTest::mouseClick(shape, Qt::LeftButton);
        EXPECT_FALSE(f.form->NavVisible());
        EXPECT_EQ(shape->arrowType(), in);
        EXPECT_EQ(shape->toolTip(), QStringLiteral("区域恢复"));
        f.form->SaveLayout();
        // The default is true, so a false can only come from the value that SaveLayout wrote.
        EXPECT_FALSE(Settings().IniFile().ReadBool(QStringLiteral("MainFormViewBar"), QStringLiteral("Visible"), true));
        QTest::mouseClick(shape, Qt::LeftButton);
        EXPECT_TRUE(f.form->NavVisible());
        EXPECT_EQ(shape->arrowType(), out);
    }
}

TEST_F(MainFormCommandsTest, TheNavigationBarShowsItsCaptionsWhole)
{
    f.form->resize(1000, 700);
    f.form->show();
    QApplication::processEvents();
    TViewBarList *bar = f.form->ViewBar();
    ASSERT_EQ(bar->width(), TMainForm::NavPanelWidth);
    // Makes sure the bar has been filled; over an empty one the loop below would pass without
    // checking a single caption.
    ASSERT_NE(bar->FindBar(44, 0, false), -1);
    for (int i = 0; i < bar->Count(); ++i) {
        // Starts as true, so the check passes only if ShownText itself reports that nothing was
        // cut.
        bool cut = true;
        EXPECT_EQ(bar->ShownText(i, &cut), bar->ItemText(i));
        EXPECT_FALSE(cut) << bar->ItemText(i).toStdString();
    }
}

TEST_F(MainFormCommandsTest, TheCommandsNameThisSystemsCalculator)
{
    EXPECT_EQ(f.form->Action(QStringLiteral("dxBBCalculator"))->text(), QStringLiteral("系统计算器(&C)"));
    EXPECT_EQ(f.form->Action(QStringLiteral("tbCalculator"))->toolTip(), QStringLiteral("系统计算器"));
    // Text and tool tip are joined so that one search covers both, for each action found below the
    // form at any depth.
    for (QAction *action : f.form->findChildren<QAction *>())
        EXPECT_FALSE((action->text() + action->toolTip()).contains(QStringLiteral("Windows"))) << action->text().toStdString();
}

// --- Keys and today ----------------------------------------------------------------------------

TEST_F(MainFormCommandsTest, KeysGoToThePageAsHotKeys)
{
    // These events are handed to PreviewKey directly, so neither focus nor a visible window is
    // needed. The result tells whether the window has used the key up.
    const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    const QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));

    f.form->Ctrl().ShowPage(QStringLiteral("TCategoryListFm"), 0);
    CtrlTestPage *list = f.Current();
    EXPECT_TRUE(f.form->PreviewKey(enter));
    EXPECT_FALSE(f.form->PreviewKey(letter));
    // Both keys reach the page as hot keys, the letter too, although PreviewKey returned false for
    // it and leaves it to the focused control.
    EXPECT_EQ(list->Messages.count(WM_HOTKEY), 2);

    f.form->Ctrl().ShowPage(QStringLiteral("TCashRegisterFm"), 3);
    // A register and the calendar keep Enter for themselves, so here the preview must let it
    // through.
    EXPECT_FALSE(f.form->PreviewKey(enter));
    f.form->Ctrl().ShowPage(QStringLiteral("TFinancialCalendarFm"), 0);
    EXPECT_FALSE(f.form->PreviewKey(enter));

    // Esc closes a page, and goes back from a pinned one.
    f.form->Ctrl().ShowPage(QStringLiteral("TPersonListFm"), 0);
    EXPECT_TRUE(f.form->PreviewKey(escape));
    // The page is closed by way of a posted message, so the current page changes only after that
    // has been delivered.
    DeliverPosted();
    EXPECT_NE(f.CurrentClass(), QStringLiteral("TPersonListFm"));
    f.form->Ctrl().ShowPage(QStringLiteral("TFinanceCenterFm"), 0);
    EXPECT_TRUE(f.form->PreviewKey(escape));
    EXPECT_NE(f.CurrentClass(), QStringLiteral("TFinanceCenterFm"));
}

// Keys typed into a page pass the window's preview first.
TEST_F(MainFormCommandsTest, KeysTypedInAPageArePreviewed)
{
    f.form->show();
    f.form->activateWindow();
    // Keyboard focus needs an active window, and a platform without a window manager may not grant
    // it on activateWindow alone.
    QApplication::setActiveWindow(f.form.get());
    f.form->Ctrl().ShowPage(QStringLiteral("TCategoryListFm"), 0);
    CtrlTestPage *list = f.Current();
    auto *edit = new QLineEdit(list);
    edit->show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_B);
    // Exactly one hot key for one key press, and the letter still arrives in the edit: the preview
    // neither repeats a key nor swallows it.
    EXPECT_EQ(list->Messages.count(WM_HOTKEY), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("b"));
}

TEST_F(MainFormCommandsTest, TodayTextWithTheLunarDate)
{
    // The text depends on the current day, so the clock is held still. The check below is an
    // EXPECT, which lets a failing test still reach the reset; otherwise the fixed time would
    // carry over into later tests.
    Clock::setFixed(QDateTime(QDate(2025, 1, 5), QTime(9, 0)));
    EXPECT_EQ(f.form->TodayText(), QStringLiteral("今天是2025年1月5日 星期日 农历甲辰年腊月初一 小寒"));
    Clock::reset();
}

} // namespace
