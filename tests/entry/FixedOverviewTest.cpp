// The fixed-deposit register's overview: the rows a deposit kind shows, the checks of the typed
// terms (each with its message, nothing stored), and a new rate that recomputes the maturity amount.
#include <QLineEdit>
#include <QTabBar>

#include "TransDlgBook.h"
#include "controls/LBCalcuEdit.h"
#include "controls/fqInspector.h"
#include "entry/registers/FixedAcctRegisterFm.h"
#include "entry/registers/FixedOverview.h"
#include "model/DepositAcct.h"

namespace {

// Each test stores a deposit with newDeposit, opens a page on it with showOverview, edits rows
// through simulated mouse and key events, then reads the record back with stored. Going through
// real events exercises the inspector's own editors and commit path, and reading back separates
// what was saved from what the page merely displays. The message boxes a test provokes collect in
// fixture.ui.boxes, inherited from the base.
class FixedOverviewTest : public TransDlgBook
{
protected:
    // Saves a 12-month deposit of 10,000 at 2.25 % and returns its ID. EndAmount is the untaxed
    // figure, 10,000 + 225. No EndDate is set here, so the end dates the tests compare are worked
    // out by the code under test. Failures use EXPECT because a fatal ASSERT only compiles in a
    // function returning void.
    int newDeposit(const QString &name, uint8_t type)
    {
        TFixedDepositAcct acct;
        acct.Name = name;
        acct.CurrType = Rmb;
        acct.DepositType = type;
        acct.BeginDate = QDate(2024, 1, 15);
        acct.Term = 12;
        acct.InitSum = 10000;
        acct.SetYRate(2.25);
        acct.EndAmount = 10225;
        acct.TaxDeduct = false; // the figures below are untaxed
        acct.SetIsRemind(true);
        acct.SetAutoMature(true);
        EXPECT_TRUE(acct.Save());
        return acct.ID;
    }
    // The caller owns the page, and the overview reached through it lives only as long as that
    // page does, so the returned pointer must be kept while rows are used.
    std::unique_ptr<TFixedAcctRegisterFm> showOverview(int acct)
    {
        auto page = std::make_unique<TFixedAcctRegisterFm>();
        // The account ID has to be in place before RefreshData, which has no other way here to
        // know which deposit to show.
        page->PageId = acct;
        page->resize(900, 700);
        page->show();
        page->activateWindow();
        (void)QTest::qWaitForWindowActive(page.get());
        page->RefreshData();
        QTabBar *tabs = page->RzTabControl;
        // The overview is brought up by clicking its tab, as a user would, after the data has been
        // refreshed.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TDealFm::TabOverview).center());
        QApplication::processEvents();
        return page;
    }
    static void clickValue(TfqInspector *inspector, TfqInspectorRow *row)
    {
        const QRect at = inspector->visualItemRect(row);
        // The row's rectangle supplies only the height. The horizontal position is taken 20 pixels
        // right of the divider, so the click lands in the value column and not on the caption.
        QTest::mouseClick(inspector->viewport(), Qt::LeftButton, {}, QPoint(inspector->DividerPos() + 20, at.center().y()));
        QApplication::processEvents();
    }
    // A row's value typed over and finished with Enter.
    static void typeRow(TfqInspector *inspector, TfqInspectorRow *row, const QString &text)
    {
        clickValue(inspector, row);
        auto *edit = qobject_cast<QLineEdit *>(inspector->Editor());
        // This fatal check leaves only typeRow, not the calling test, which runs on and reports
        // its own mismatches.
        ASSERT_NE(edit, nullptr) << qPrintable(row->Caption());
        // Selecting everything first makes the new text replace the old value instead of being
        // added to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // An empty text would send no key at all, so Delete clears the selection. Key simulation
        // suits ASCII only, so text starting with another character, such as 钱包, is inserted
        // directly. The first character decides for the whole text.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else if (text.at(0).unicode() < 0x80)
            QTest::keyClicks(edit, text);
        else
            edit->insert(text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Loads a fresh object on every call, so it is a snapshot: after a further edit it must be
    // fetched again.
    static std::unique_ptr<TFixedDepositAcct> stored(int id)
    {
        auto acct = std::make_unique<TFixedDepositAcct>();
        EXPECT_TRUE(acct->Load(id));
        return acct;
    }
    // Collects captions of visible top-level rows only; the cast relies on every top-level item
    // being a TfqInspectorRow.
    static QStringList shownCaptions(TFixedOverview &overview)
    {
        QStringList captions;
        for (int i = 0; i < overview.fqInspAttr->topLevelItemCount(); ++i)
            if (auto *row = static_cast<TfqInspectorRow *>(overview.fqInspAttr->topLevelItem(i)); row->Visible())
                captions << row->Caption();
        return captions;
    }
};

TEST_F(FixedOverviewTest, ATypedTermThatCannotBeStoredIsRefusedWithItsMessage)
{
    const int deposit = newDeposit(QStringLiteral("一年定期"), TFixedDepositAcct::LumpSum);
    struct Case {
        const char *name;
        // A pointer to member lets the table name a row before any page exists; it is applied to
        // each iteration's own overview.
        TfqInspectorRow *TFixedOverview::*row;
        const char16_t *text;
        const char16_t *message;
    };
    // 钱包 is not created in this test, so it must already exist in the fixture's book. The last
    // term, 1,000,000 months, is over 83,000 years.
    const Case cases[] = {
        {"empty name", &TFixedOverview::fqInspAttrName, u"", u"账户名不能为空"},
        {"taken name", &TFixedOverview::fqInspAttrName, u"钱包", u"账户名不能重复！"},
        {"rate below zero", &TFixedOverview::fqInspAttrYrate, u"-1", u"请检查输入的年利率"},
        {"term no integer", &TFixedOverview::fqInspAttrTerm, u"1.5", u"请在存期中输入整数"},
        {"term zero", &TFixedOverview::fqInspAttrTerm, u"0", u"存期应大于0月"},
        {"term too long", &TFixedOverview::fqInspAttrTerm, u"1000000", u"到期日期已超出允许范围，请重新输入存期！"},
    };
    for (const Case &c : cases) {
        auto page = showOverview(deposit);
        TFixedOverview &overview = *page->FixedOverview();
        // Emptied so that the comparison sees exactly the one message this case raises.
        fixture.ui.boxes.clear();
        typeRow(overview.fqInspAttr, overview.*c.row, QString::fromUtf16(c.text));
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf16(c.message)}) << c.name;
        fixture.ui.boxes.clear();
        // The refused edit is dropped before the page is destroyed at the end of the iteration, so
        // nothing is left pending during teardown.
        overview.AttrEditPending = false;
    }
    // One check after the loop covers all the cases, since they share the same deposit.
    const auto acct = stored(deposit);
    EXPECT_EQ(acct->Name, QStringLiteral("一年定期"));
    EXPECT_EQ(acct->Term, 12);
    EXPECT_DOUBLE_EQ(acct->GetYRate(), 2.25);
}

TEST_F(FixedOverviewTest, ANewRateRecomputesTheMaturityAmountAndNoReminderMeansNoRenewal)
{
    const int deposit = newDeposit(QStringLiteral("一年定期"), TFixedDepositAcct::LumpSum);
    auto page = showOverview(deposit);
    TFixedOverview &overview = *page->FixedOverview();
    // 10,000 for 12 months at 3 %, untaxed: 10,000 + 300.
    typeRow(overview.fqInspAttr, overview.fqInspAttrYrate, QStringLiteral("3"));
    EXPECT_TRUE(warnings().isEmpty());
    auto acct = stored(deposit);
    EXPECT_DOUBLE_EQ(acct->GetYRate(), 3);
    EXPECT_DOUBLE_EQ(acct->EndAmount, 10300);
    EXPECT_EQ(acct->EndDate, QDate(2025, 1, 15));
    EXPECT_EQ(overview.fqInspAttrMatureSum->Text(), QStringLiteral("10,300.00"));

    // Two years: 10,000 + 2 × 300; the end date moves with the term.
    typeRow(overview.fqInspAttr, overview.fqInspAttrTerm, QStringLiteral("24"));
    acct = stored(deposit);
    EXPECT_EQ(acct->Term, 24);
    EXPECT_DOUBLE_EQ(acct->EndAmount, 10600);
    EXPECT_EQ(acct->EndDate, QDate(2026, 1, 15));

    // newDeposit switched on both the reminder and the automatic renewal. Only the reminder is
    // toggled here, so a false GetAutoMature shows that the renewal followed it.
    clickValue(overview.fqInspAttr, overview.fqInspAttrIsRemind);
    QWidget *check = overview.fqInspAttr->Editor();
    ASSERT_NE(check, nullptr);
    QTest::keyClick(check, Qt::Key_Space);
    QApplication::processEvents();
    acct = stored(deposit);
    EXPECT_FALSE(acct->GetIsRemind());
    EXPECT_FALSE(acct->GetAutoMature());
}

TEST_F(FixedOverviewTest, EachKindShowsItsRows)
{
    const int flexible = newDeposit(QStringLiteral("定活"), TFixedDepositAcct::Flexible);
    const int education = newDeposit(QStringLiteral("教育"), TFixedDepositAcct::Education);
    {
        auto page = showOverview(flexible);
        const QStringList captions = shownCaptions(*page->FixedOverview());
        for (const char *hidden : {"到期日期", "年利率(%)", "存期(月)", "是否提醒", "到期自动续存", "到期金额"})
            EXPECT_FALSE(captions.contains(QString::fromUtf8(hidden))) << hidden;
        EXPECT_TRUE(captions.contains(QStringLiteral("存款金额")));
        EXPECT_TRUE(captions.contains(QStringLiteral("是否扣税")));
    }
    auto page = showOverview(education);
    const QStringList captions = shownCaptions(*page->FixedOverview());
    EXPECT_FALSE(captions.contains(QStringLiteral("是否扣税")));
    EXPECT_TRUE(captions.contains(QStringLiteral("月存金额")));
    EXPECT_TRUE(captions.contains(QStringLiteral("存期(月)")));
}

// Yes-no rows read 是/否 like the other overview's ("是否到期" too), and the rate and the term are
// typed into calculator edits.
TEST_F(FixedOverviewTest, YesNoRowsReadInChineseAndRatesTakeACalculator)
{
    const int deposit = newDeposit(QStringLiteral("一年定期"), TFixedDepositAcct::LumpSum);
    {
        auto page = showOverview(deposit);
        TFixedOverview &overview = *page->FixedOverview();
        EXPECT_EQ(overview.fqInspStatIsMature->DisplayText(), QStringLiteral("否"));
        EXPECT_EQ(overview.fqInspAttrIsRemind->DisplayText(), QStringLiteral("是"));
        for (TfqInspectorRow *row : {overview.fqInspAttrYrate, overview.fqInspAttrTerm}) {
            clickValue(overview.fqInspAttr, row);
            EXPECT_NE(qobject_cast<TLBCalcuEdit *>(overview.fqInspAttr->Editor()), nullptr) << qPrintable(row->Caption());
        }
        typeRow(overview.fqInspAttr, overview.fqInspAttrTerm, QStringLiteral("6"));
        EXPECT_EQ(stored(deposit)->Term, 6);
    }
    // The first page is gone by now, so the finished state is set on the stored record and a new
    // page has to read it.
    ASSERT_TRUE(stored(deposit)->SetFinished(true));
    auto page = showOverview(deposit);
    EXPECT_EQ(page->FixedOverview()->fqInspStatIsMature->DisplayText(), QStringLiteral("是"));
}

// A certificate of amount 0 with no movement yet (as the wizard makes it from "存单列表") shows its
// terms, and they can be changed.
TEST_F(FixedOverviewTest, ACertificateWithoutAnAmountShowsItsTerms)
{
    // Built by hand because newDeposit fixes the amount at 10,000.
    TFixedDepositAcct acct;
    acct.Name = QStringLiteral("三个月定期");
    acct.CurrType = Rmb;
    acct.DepositType = TFixedDepositAcct::LumpSum;
    acct.BeginDate = QDate(2024, 6, 15);
    acct.Term = 3;
    acct.InitSum = 0;
    acct.SetYRate(1.35);
    acct.SetIsRemind(true);
    ASSERT_TRUE(acct.Save());
    auto page = showOverview(acct.ID);
    TFixedOverview &overview = *page->FixedOverview();
    EXPECT_TRUE(overview.fqInspAttr->isVisible());
    EXPECT_EQ(overview.fqInspAttrName->Text(), QStringLiteral("三个月定期"));
    EXPECT_EQ(overview.fqInspAttrInitSum->Text(), QStringLiteral("0.00"));
    EXPECT_EQ(overview.fqInspAttrTerm->Text(), QStringLiteral("3"));
    EXPECT_EQ(overview.fqInspAttrBeginDate->Text(), QStringLiteral("2024-06-15"));
    EXPECT_EQ(overview.fqInspAttrType->Text(), QStringLiteral("整存整取"));
    EXPECT_EQ(overview.fqInspStatEndBala->Text(), QStringLiteral("0.00"));
    typeRow(overview.fqInspAttr, overview.fqInspAttrTerm, QStringLiteral("6"));
    EXPECT_TRUE(warnings().isEmpty());
    EXPECT_EQ(stored(acct.ID)->Term, 6);
    // Six months from 15 June; the original term of three would have ended on 15 September.
    EXPECT_EQ(stored(acct.ID)->EndDate, QDate(2024, 12, 15));
}

} // namespace
