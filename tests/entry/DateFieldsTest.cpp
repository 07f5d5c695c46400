// Every date field of the entry windows (transaction dialogs, account wizards, the fixed-deposit
// overview, the family list, the diary, the savings calculators, the calendar page, the data export)
// typed as a user types: a day its month lacks, a month the year lacks and an erased text. The
// window's action refuses it with the window's message, the text stays as typed (an overview row
// shows its stored date again), and the book's file is byte for byte as it was.
#include <QCryptographicHash>
#include <QPlainTextEdit>
#include <QFileInfo>
#include <QTabBar>
#include <QRadioButton>
#include <functional>
#include <memory>

#include "TransDlgBook.h"
#include "controls/LBCalcuEdit.h"
#include "controls/WizardCtrl.h"
#include "controls/fqInspector.h"
#include "controls/fqCalendar.h"
#include "entry/calculators/MonthSaving.h"
#include "entry/calculators/SavingCalc.h"
#include "entry/calendar/EditDiary.h"
#include "entry/calendar/FinancialCalendar.h"
#include "entry/dialogs/CashAdjustDlg.h"
#include "entry/dialogs/CashWithDrawDlg.h"
#include "entry/dialogs/CashXferDlg.h"
#include "entry/dialogs/CurrChgXferDlg.h"
#include "entry/dialogs/FixDepMatureDlg.h"
#include "entry/dialogs/IncExpDlg.h"
#include "entry/dialogs/LZCashDepDlg.h"
#include "entry/dialogs/ReconcileDlg.h"
#include "entry/lists/PersonUDG.h"
#include "entry/registers/FixedAcctRegisterFm.h"
#include "entry/registers/FixedOverview.h"
#include "entry/wizards/UNewCashAcct.h"
#include "entry/wizards/UNewCheckAcct.h"
#include "entry/wizards/UNewCreditCardAcct.h"
#include "entry/wizards/UNewCurrentAcct.h"
#include "entry/wizards/UNewFixedDepositAcct.h"
#include "interchange/ExportDataUFM.h"
#include "model/DepositAcct.h"
#include "support/TempRoot.h"

namespace {

// A window opened as the user opens it, its date field, and the action that uses the date.
struct TDateField {
    // Owns the window. Date and the pointer caught in Act point into it, so both are good only
    // while this member lives.
    std::unique_ptr<QWidget> Window;
    TLBDatetimePicker *Date = nullptr;
    std::function<void()> Act;
};

// Open builds a fresh window for each text typed, so a date refused in one round does not reach
// the next.
struct TDateCase {
    const char *Field;
    std::function<TDateField()> Open;
    QString Refusal;           // every box shown says this; empty: the window shows none and does nothing
    bool BlankIsNoDate = false; // an erased text is the window's "not given" and is not refused
    QString Restored = {};      // a row that shows its stored date again on refusing; empty: the text stays
};

template <typename Window>
std::unique_ptr<Window> shown(std::unique_ptr<Window> window)
{
    // The window is shown and made the active one so that focus and typed keys go to its fields.
    window->show();
    QApplication::setActiveWindow(window.get());
    return window;
}

TDateField transactionDialog(std::unique_ptr<TTransDlgFm> dialog)
{
    dialog->Prepare(nullptr);
    dialog = shown(std::move(dialog));
    // The raw pointer is taken before the move below: a braced list is evaluated from left to
    // right, so the unique_ptr is already empty when edTransDate and the lambda are read. The
    // other openers here do the same.
    TTransDlgFm *d = dialog.get();
    return {std::move(dialog), d->edTransDate, [d] { click(d->btnSaveExit); }};
}

template <typename Wizard>
std::unique_ptr<Wizard> startedWizard()
{
    auto wizard = std::make_unique<Wizard>();
    wizard->Start(0);
    return shown(std::move(wizard));
}

// Next both checks the page and turns it, so the same click is the way forward while a page is
// good and the action under test once its date is bad.
void wizardNext(TAcctGuideMain &wizard) { click(wizard.WizardCtrl->NextButton()); }

// A bank wizard (current or cheque) on page "Two", its name typed on page "One".
template <typename Wizard>
TDateField bankWizardOnPageTwo()
{
    auto wizard = startedWizard<Wizard>();
    Wizard *w = wizard.get();
    type(w->Basic0.Name, QStringLiteral("Bank A"));
    wizardNext(*w);
    return {std::move(wizard), w->edtOpenDate0, [w] { wizardNext(*w); }};
}

template <typename Wizard>
TDateField bankWizardOnPageLast()
{
    TDateField field = bankWizardOnPageTwo<Wizard>();
    // The cast holds because bankWizardOnPageTwo built the window as this same Wizard. Act needs
    // no change: it presses Next on whatever page is up. Page Two was left with its own date,
    // which lets the wizard through.
    auto *w = static_cast<Wizard *>(field.Window.get());
    wizardNext(*w);
    field.Date = w->edtOpenDate;
    return field;
}

TDateField creditCardWizard(bool lastPage)
{
    auto wizard = startedWizard<TNewCreditCardAcct>();
    TNewCreditCardAcct *w = wizard.get();
    type(w->Basic0.Name, QStringLiteral("Card A"));
    wizardNext(*w);
    // Bank0 is on the second page and Bank on the last, two more clicks on. The earlier date keeps
    // its default, so that the last page is reached.
    if (lastPage) {
        wizardNext(*w);
        wizardNext(*w);
    }
    return {std::move(wizard), lastPage ? w->Bank.OpenDate : w->Bank0.OpenDate, [w] { wizardNext(*w); }};
}

// The fixed-deposit wizard on the page of a deposit type, its name typed there.
TDateField fixedDepositWizard(int depositType)
{
    auto wizard = startedWizard<TNewFixedDepositAcct>();
    TNewFixedDepositAcct *w = wizard.get();
    QRadioButton *button = w->TypeButtons[depositType];
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); // on its round mark
    wizardNext(*w);
    // The page follows from the deposit type. PageDhlb has a field group of its own; the other two
    // share TTermFields, and whatever is not PageZczq is taken as Lczq, so a type with a further
    // page needs its own branch here.
    const int page = TFixedDepositTerms::PageOf(depositType);
    if (page == TNewFixedDepositAcct::PageDhlb) {
        type(w->Dhlb.Basic.Name, QStringLiteral("Deposit A"));
        return {std::move(wizard), w->Dhlb.BeginDate, [w] { wizardNext(*w); }};
    }
    TNewFixedDepositAcct::TTermFields &fields = page == TNewFixedDepositAcct::PageZczq ? w->Zczq : w->Lczq;
    type(fields.Basic.Name, QStringLiteral("Deposit A"));
    return {std::move(wizard), fields.BeginDate, [w] { wizardNext(*w); }};
}

template <typename Calculator>
TDateField savingCalculator()
{
    auto calc = shown(std::make_unique<Calculator>());
    Calculator *c = calc.get();
    return {std::move(calc), c->etDate, [c] { click(c->btnCalc); }};
}

TDateField exportDialog(const QString &file, bool endDate)
{
    auto dialog = shown(std::make_unique<TExportDataFm>());
    TExportDataFm *d = dialog.get();
    // With a file name given and the other date left alone, the date under test is the one thing
    // wrong when OK is clicked.
    type(d->edName, file);
    return {std::move(dialog), endDate ? d->dpkEndDate : d->dpkBeginDate, [d] { click(d->BtnOk); }};
}

// The fixed-deposit register of the deposit on its overview, the begin date row's editor open: Enter
// hands the typed date to the row.
TDateField fixedOverviewBeginDate(int deposit)
{
    auto page = std::make_unique<TFixedAcctRegisterFm>();
    // The deposit's id has to be set before RefreshData, which loads the page for it.
    page->PageId = deposit;
    page->resize(900, 700);
    page = shown(std::move(page));
    page->RefreshData();
    QTabBar *tabs = page->RzTabControl;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TDealFm::TabOverview).center());
    // The tab change is handled before the row is measured; on a page not yet laid out,
    // visualItemRect could not be relied on for the place to click.
    QApplication::processEvents();
    TfqInspector *inspector = page->FixedOverview()->fqInspAttr;
    const QRect row = inspector->visualItemRect(page->FixedOverview()->fqInspAttrBeginDate);
    // Twenty pixels right of the divider is the value side of the row, and the click there opens
    // its editor.
    QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {}, QPoint(inspector->DividerPos() + 20, row.center().y()));
    // The cast gives null if the click opened no editor or one of another kind; the test stops on
    // that with its ASSERT on the date field, before Act is called.
    auto *date = qobject_cast<TLBDatetimePicker *>(inspector->Editor());
    return {std::move(page), date, [date] { QTest::keyClick(date, Qt::Key_Return); }};
}

QByteArray bookBytes(const QString &book)
{
    QByteArray bytes = TempRoot::readBytes(book);
    // SQLite in WAL mode puts a committed change in the -wal file first and moves it to the main
    // file later, so the main file alone could look unchanged after a write.
    if (QFileInfo::exists(book + QStringLiteral("-wal")))
        bytes += TempRoot::readBytes(book + QStringLiteral("-wal"));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

class DateFieldsTest : public TransDlgBook
{
};

TEST_F(DateFieldsTest, AnImpossibleOrErasedDateIsRefusedWhereTypedAndNothingIsWritten)
{
    const QString exportFile = fixture.root.file("export.xml");
    // The overview case needs a stored deposit. Its begin date is the 2024-01-15 that the row is
    // expected to show again, so the two have to be changed together. The save is asserted because
    // that case opens the register by the deposit's ID.
    TFixedDepositAcct deposit;
    deposit.Name = QStringLiteral("一年定期");
    deposit.CurrType = Rmb;
    deposit.DepositType = TFixedDepositAcct::LumpSum;
    deposit.BeginDate = QDate(2024, 1, 15);
    deposit.Term = 12;
    deposit.InitSum = 10000;
    deposit.SetYRate(2.25);
    ASSERT_TRUE(deposit.Save());
    const TDateCase cases[] = {
        {"收支 日期", [] { return transactionDialog(std::make_unique<TIncExpDlgFm>()); }, QStringLiteral("请输入正确的日期格式")},
        {"余额调整 日期", [] { return transactionDialog(std::make_unique<TCashAdjustDlgFm>()); }, QStringLiteral("请输入正确的日期格式")},
        {"转账 日期", [] { return transactionDialog(std::make_unique<TCashXferDlgFm>()); }, QStringLiteral("请输入正确的日期格式")},
        {"外币兑换 日期", [] { return transactionDialog(std::make_unique<TCurrChgXferDlgFm>()); }, QStringLiteral("请输入正确的日期格式")},
        {"存款 日期", [] { return transactionDialog(std::make_unique<TLZCashDepDlgFm>()); }, QStringLiteral("请输入正确的日期格式")},
        {"取款 日期", [] { return transactionDialog(std::make_unique<TCashWithDrawDlgFm>()); }, QStringLiteral("请输入正确的日期格式")},
        {"到期 日期", [] { return transactionDialog(std::make_unique<TFixDepMatureDlgFm>()); }, QStringLiteral("请输入正确的日期格式")},
        {"对账 日期", [] { return transactionDialog(std::make_unique<TReconcileDlgFm>()); }, QStringLiteral("请输入正确的日期格式")},
        {"现金账户 开户日期",
         [] {
             auto wizard = startedWizard<TNewCashAcct>();
             TNewCashAcct *w = wizard.get();
             type(w->Basic.Name, QStringLiteral("Cash A"));
             return TDateField{std::move(wizard), w->edtOpenDate, [w] { wizardNext(*w); }};
         },
         QStringLiteral("请选择开户日期")},
        {"活期账户 第二页 开户日期", bankWizardOnPageTwo<TNewCurrentAcct>, QStringLiteral("请选择开户日期")},
        {"活期账户 最后一页 开户日期", bankWizardOnPageLast<TNewCurrentAcct>, QStringLiteral("请选择开户日期")},
        {"支票账户 第二页 开户日期", bankWizardOnPageTwo<TNewCheckAcct>, QStringLiteral("请选择开户日期")},
        {"支票账户 最后一页 开户日期", bankWizardOnPageLast<TNewCheckAcct>, QStringLiteral("请选择开户日期")},
        {"信用卡 第二页 开户日期", [] { return creditCardWizard(false); }, QStringLiteral("请选择开户日期")},
        {"信用卡 最后一页 开户日期", [] { return creditCardWizard(true); }, QStringLiteral("请选择开户日期")},
        {"整存整取 起存日期", [] { return fixedDepositWizard(TFixedDepositAcct::LumpSum); }, QStringLiteral("请重新输入起存日期！")},
        {"零存整取 起存日期", [] { return fixedDepositWizard(1); }, QStringLiteral("请重新输入起存日期！")},
        {"定活两便 起存日期", [] { return fixedDepositWizard(TFixedDepositAcct::Flexible); }, QStringLiteral("请重新输入起存日期！")},
        {"家庭成员 生日",
         [] {
             auto dialog = std::make_unique<TPersonDlg>();
             dialog->Prepare(0, 0);
             dialog = shown(std::move(dialog));
             TPersonDlg *d = dialog.get();
             // A birthday may be left out, so an erased text is a good entry here; the case skips
             // it and types the two impossible dates only.
             type(d->edName, QStringLiteral("Tom"));
             return TDateField{std::move(dialog), d->dpkDate, [d] { click(d->btnSaveExit); }};
         },
         QStringLiteral("请输入正确的日期格式！"), true},
        {"日记 日期",
         [] {
             auto editor = std::make_unique<TEditDiaryFm>();
             editor->Start(0, DialogToday);
             editor = shown(std::move(editor));
             TEditDiaryFm *e = editor.get();
             // The note gives the diary a text to save, so what stops the save is the date.
             e->RzMemo->setFocus();
             QTest::keyClicks(e->RzMemo, QStringLiteral("note"));
             return TDateField{std::move(editor), e->RzDTEDate, [e] { click(e->RzBtnSave); }};
         },
         QStringLiteral("请输入日期！")},
        {"整存整取计算器 初始存入日期", savingCalculator<TSavingCalcFm>, TLBDatetimePicker::NoDateMessage()},
        {"零存整取计算器 初始存入日期", savingCalculator<TMonthSavingFm>, TLBDatetimePicker::NoDateMessage()},
        {"定期存款 概况 起存日期", [&deposit] { return fixedOverviewBeginDate(deposit.ID); }, TLBDatetimePicker::NoDateMessage(), false,
         QStringLiteral("2024-01-15")},
        {"数据导出 开始日期", [exportFile] { return exportDialog(exportFile, false); }, QStringLiteral("请输入正确的日期格式！")},
        {"数据导出 结束日期", [exportFile] { return exportDialog(exportFile, true); }, QStringLiteral("请输入正确的日期格式！")},
        // The calendar page goes to a day typed; a text that is no day moves nothing.
        {"财务日历 日期",
         [] {
             // The calendar page has no button that uses the date: typing it is the action, so Act
             // only checks that the calendar still stands on DialogToday. With an empty Refusal
             // the loop expects no box.
             auto page = shown(std::make_unique<TFinancialCalendarFm>());
             TFinancialCalendarFm *p = page.get();
             return TDateField{std::move(page), p->RzDTPicker,
                               [p] { EXPECT_EQ(p->fqCalendar->CalendarDate(), DialogToday); }};
         },
         QString()},
    };
    const QString book = fixture.book.BookFile;
    for (const TDateCase &c : cases) {
        // February 2026 ends on the 28th and no year has a month 13; the empty text is a date
        // erased by the user.
        for (const QString &typed : {QStringLiteral("2026-02-30"), QStringLiteral("2026-13-01"), QString()}) {
            if (typed.isEmpty() && c.BlankIsNoDate)
                continue;
            SCOPED_TRACE(std::string(c.Field) + " \"" + typed.toStdString() + "\"");
            TDateField field = c.Open();
            ASSERT_TRUE(field.Date);
            ASSERT_TRUE(field.Date->isVisible());
            // Boxes are cleared and the bytes taken after the window is open, so that what opening
            // it shows or writes is not put down to the date.
            fixture.ui.boxes.clear();
            const QByteArray before = bookBytes(book);
            typeDate(field.Date, typed);
            field.Act();

            const QStringList boxes = warnings();
            if (c.Refusal.isEmpty()) {
                EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
            } else {
                // Without this the loop below would pass on an empty list. More than one box is
                // allowed, as long as all say the same.
                ASSERT_FALSE(boxes.isEmpty());
                for (const QString &box : boxes)
                    EXPECT_EQ(box, c.Refusal);
                EXPECT_TRUE(field.Window->isVisible()) << "the window stays open";
            }
            if (c.Restored.isEmpty()) {
                EXPECT_EQ(field.Date->text().trimmed(), typed) << "the text stays as typed";
                // The date must be invalid too: a field that kept the text but fell back to a near
                // day, such as 2026-02-28, would hand the window a day nobody typed.
                EXPECT_FALSE(field.Date->date().isValid());
            } else {
                EXPECT_EQ(field.Date->text().trimmed(), c.Restored) << "the row shows its stored date again";
            }
            EXPECT_EQ(bookBytes(book), before) << "nothing is written";
            EXPECT_FALSE(QFileInfo::exists(exportFile));
        }
    }
}
