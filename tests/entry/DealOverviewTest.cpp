// The register overview: the leave question of an unsaved attribute edit, a finished edit reaching
// the controller, the deletion of the account, and the panel layout.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "controls/TitlePanel.h"
#include "controls/fqInspector.h"
#include "controls/fqScrollBox.h"
#include "entry/registers/DealOverview.h"
#include "model/AcctKinds.h"
#include "model/CashBook.h"
#include "model/IncExp.h"
#include "model/Xfer.h"
#include "store/MessageBox.h"

namespace {

// A register page as the overview sees it: the account, a name row, checks and saves like the cash
// register's, and what reached the controller.
class FakeRegister final : public IDealOverviewHost
{
public:
    explicit FakeRegister(int acctId) : account(TStdAcct::CreateFromID(acctId)), overview(*this)
    {
        nameRow = overview.fqInspAttr->AddRow(TfqInspectorRow::rkText, QStringLiteral("账户名称"));
        nameRow->Tag = 1;
        nameRow->SetText(account->Name);
        overview.fqInspAttr->SetFocusedRow(nameRow);
    }

    TStdAcct *OverviewAccount() override { return account.get(); }
    QString OverviewTitle() override { return account->Name; }
    bool CheckAttributes(TfqInspectorRow *) override
    {
        const QString name = nameRow->Text().trimmed();
        if (name.isEmpty()) {
            ShowMsgBox(QStringLiteral("账户名不能为空！"));
            return false;
        }
        return true;
    }
    bool SaveAttributes(TfqInspectorRow *) override
    {
        account->Name = nameRow->Text().trimmed();
        return saveSucceeds && account->Save();
    }
    void RenameAccountPage(int acctId, int acctType, const QString &name) override
    {
        renames.push_back({acctId, acctType, name});
    }
    void RefreshOverviewPage() override
    {
        ++refreshes;
        nameRow->SetText(account->Name);
        overview.ShowOverview();
    }
    void CloseOverviewPage() override { ++closes; }

    // Types a new name into the open editor of the name row, as the user does.
    void typeName(const QString &name)
    {
        auto *editor = qobject_cast<QLineEdit *>(overview.fqInspAttr->Editor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        editor->insert(name); // what typing (or the input method) puts in
    }

    struct Rename {
        int acctId, acctType;
        QString name;
        bool operator==(const Rename &) const = default;
    };
    std::unique_ptr<TStdAcct> account;
    TDealOverview overview;
    TfqInspectorRow *nameRow;
    bool saveSucceeds = true;
    std::vector<Rename> renames;
    int refreshes = 0;
    int closes = 0;
};

class DealOverviewTest : public CashBook
{
protected:
    void SetUp() override
    {
        CashBook::SetUp();
        cash = newAccount<TCashAcct>(QStringLiteral("钱包"));
        bank = newAccount<TCurrentAcct>(QStringLiteral("工行活期"));
        salary = newCategory(QStringLiteral("工资"), 1);
        meal = newCategory(QStringLiteral("餐费"), 2);
    }

    static int incExp(int acct, int category, double amount)
    {
        TIncExp t;
        t.TransDate = DateToDateTime(QDate(2024, 5, 20));
        t.SetAcct(acct);
        t.SetCategory(category);
        t.SetAmount(Money(amount));
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    static int transfer(int from, int to, double amount)
    {
        TCashXfer t;
        t.TransDate = DateToDateTime(QDate(2024, 5, 21));
        t.SetOutAcct(from);
        t.SetInAcct(to);
        t.SetCurrency(1);
        t.SetAmount(Money(amount));
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    static QString storedName(int acctId) { return TStdAcct::GetNameByID(acctId); }
    static qint64 transactionsOf(int acctId)
    {
        return value(QStringLiteral("select count(*) as v from TBTransaction where AcctNo1=?1 or AcctNo2=?1 or ID in "
                                    "(select TransID from TBStatement where AcctID=?1)"),
                     {acctId});
    }

    int cash = 0, bank = 0, salary = 0, meal = 0;
};

} // namespace

// Leaving with a name typed but not finished: Cancel stays, Yes stores a valid name, Yes with a name
// the check refuses or a save that fails stays with the edit kept, No drops the edit and leaves.
TEST_F(DealOverviewTest, TheLeaveQuestionSavesStaysOrDropsTheEdit)
{
    struct Case {
        const char *name;
        QString typed;
        int answer;
        bool saveSucceeds;
        bool leaves;
        QString stored;
        bool pendingAfter;
        QStringList boxesAfterQuestion;
    };
    const QString old = QStringLiteral("钱包");
    const Case cases[] = {
        {"Cancel", QStringLiteral("零钱"), IDCANCEL, true, false, old, true, {}},
        {"YesValid", QStringLiteral("零钱"), IDYES, true, true, QStringLiteral("零钱"), false, {}},
        {"YesBlankName", QStringLiteral("  "), IDYES, true, false, old, true, {QStringLiteral("账户名不能为空！")}},
        {"YesSaveFails", QStringLiteral("零钱"), IDYES, false, false, old, true, {QStringLiteral("账户属性没有保存！")}},
        {"No", QStringLiteral("零钱"), IDNO, true, true, old, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(QStringLiteral("update TBStdAcct set Name=? where ID=?"), {old, cash}));
        fixture.ui.boxes.clear();
        FakeRegister page(cash);
        page.saveSucceeds = c.saveSucceeds;
        page.overview.ShowOverview();
        page.typeName(c.typed);
        ASSERT_TRUE(page.overview.AttrEditPending);

        fixture.ui.boxAnswers = {c.answer};
        EXPECT_EQ(page.overview.CanLeave(), c.leaves);
        QCoreApplication::processEvents();

        ASSERT_FALSE(fixture.ui.boxes.empty());
        EXPECT_EQ(fixture.ui.boxes[0].text, old + QStringLiteral("已经改变，保存吗？"));
        EXPECT_EQ(fixture.ui.boxes[0].caption, ProductCaption.toString());
        EXPECT_EQ(fixture.ui.boxes[0].flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
        QStringList later;
        for (size_t i = 1; i < fixture.ui.boxes.size(); ++i)
            later << fixture.ui.boxes[i].text;
        EXPECT_EQ(later, c.boxesAfterQuestion);
        EXPECT_EQ(storedName(cash), c.stored);
        EXPECT_EQ(page.overview.AttrEditPending, c.pendingAfter);
        // A kept edit is still in the editor; a dropped one shows the stored name again.
        if (c.answer == IDNO) {
            EXPECT_EQ(page.overview.fqInspAttr->EditorText(), old);
        }
        if (!c.leaves) {
            EXPECT_EQ(page.overview.fqInspAttr->EditorText(), c.typed);
        }
    }
}

// Nothing typed: no question.
TEST_F(DealOverviewTest, NoEditLeavesWithoutAsking)
{
    FakeRegister page(cash);
    page.overview.ShowOverview();
    EXPECT_TRUE(page.overview.CanLeave());
    EXPECT_TRUE(fixture.ui.boxes.empty());
}

// Enter finishes the edit: the account is saved under its new name, the controller hears of it and
// the page refreshes afterwards; a refused name reaches nobody.
TEST_F(DealOverviewTest, AFinishedRenameReachesTheControllerAndRefreshes)
{
    FakeRegister page(cash);
    page.overview.ShowOverview();
    page.typeName(QStringLiteral("零钱包"));
    QTest::keyClick(page.overview.fqInspAttr->Editor(), Qt::Key_Return);
    EXPECT_FALSE(page.overview.AttrEditPending);
    EXPECT_EQ(page.renames, (std::vector<FakeRegister::Rename>{{cash, 1, QStringLiteral("零钱包")}}));
    EXPECT_EQ(storedName(cash), QStringLiteral("零钱包"));
    EXPECT_EQ(page.refreshes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.refreshes, 1);

    page.typeName(QString());
    QTest::keyClick(page.overview.fqInspAttr->Editor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.renames.size(), 1u);
    EXPECT_EQ(page.refreshes, 1);
    EXPECT_EQ(storedName(cash), QStringLiteral("零钱包"));
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text, QStringLiteral("账户名不能为空！"));
}

// "删除本账户" confirmed: the account goes with its own transactions and its transfers with the other
// account, the other account's own rows stay, the balance cache agrees with the book, and the page
// is closed. Declined: nothing happens.
TEST_F(DealOverviewTest, DeletingTheAccountRemovesItsRowsAndClosesThePage)
{
    const int own = incExp(cash, salary, 500);
    incExp(cash, meal, 20);
    const int xfer = transfer(cash, bank, 100);
    const int bankOwn = incExp(bank, salary, 800);

    FakeRegister page(cash);
    page.overview.ShowOverview();
    fixture.ui.boxAnswers = {IDNO};
    page.overview.BtnDelAcctClick();
    EXPECT_EQ(page.closes, 0);
    EXPECT_TRUE(TStdAcct::AcctExists(cash));

    fixture.ui.boxes.clear();
    fixture.ui.boxAnswers = {IDYES};
    page.overview.BtnDelAcctClick();
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_EQ(fixture.ui.boxes[0].text,
              QStringLiteral("账户\"钱包\"将被永久删除！\n删除账户将会根除与此账户相关的所有资料，\n"
                             "比如：相关的收支，与其它账户的转账记录等。\n您是否真的要删除此账户？"));
    EXPECT_EQ(page.closes, 1);
    EXPECT_TRUE(page.overview.DeleteAccountOnClose);
    EXPECT_FALSE(TStdAcct::AcctExists(cash));
    EXPECT_EQ(transactionsOf(cash), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where ID in (?, ?)"), {own, xfer}), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBAcctDetail where AcctID=?"), {cash}), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where ID=?"), {bankOwn}), 1);
    EXPECT_EQ(AcctObjBalance()->FindItem(cash, 1), nullptr);
    ASSERT_NE(AcctObjBalance()->FindItem(bank, 1), nullptr);
    EXPECT_EQ(AcctObjBalance()->FindItem(bank, 1)->Total, Money(800));
    expectCacheMatchesBook();
}

// A deletion the book refuses half-way keeps everything, shows an error and keeps the page open.
TEST_F(DealOverviewTest, AFailedDeletionKeepsTheAccountAndThePage)
{
    incExp(cash, salary, 500);
    transfer(cash, bank, 100);
    ASSERT_TRUE(exec(QStringLiteral("create trigger KeepAccounts before delete on TBStdAcct "
                                    "begin select raise(abort, 'kept'); end")));
    const qint64 before = transactionsOf(cash);
    FakeRegister page(cash);
    page.overview.ShowOverview();
    fixture.ui.boxAnswers = {IDYES};
    page.overview.BtnDelAcctClick();

    EXPECT_EQ(page.closes, 0);
    EXPECT_FALSE(page.overview.DeleteAccountOnClose);
    EXPECT_TRUE(TStdAcct::AcctExists(cash));
    EXPECT_EQ(transactionsOf(cash), before);
    ASSERT_EQ(fixture.ui.boxes.size(), 2u);
    EXPECT_EQ(fixture.ui.boxes[1].text, QStringLiteral("账户没有删除，账户的资料保持原样。"));
    EXPECT_EQ(fixture.ui.boxes[1].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
    expectCacheMatchesBook();
    // The page still edits: a finished rename is saved.
    page.typeName(QStringLiteral("零钱"));
    QTest::keyClick(page.overview.fqInspAttr->Editor(), Qt::Key_Return);
    EXPECT_EQ(storedName(cash), QStringLiteral("零钱"));
}

// The sheet's width is split between the two panels when it is wider than 400 pixels; a narrower
// sheet keeps the previous widths. Inspector panels are as high as their rows, at least four rows,
// at most the room below their top.
TEST_F(DealOverviewTest, PanelsFollowTheSheetsWidthAndTheirRows)
{
    FakeRegister page(cash);
    TDealOverview &o = page.overview;
    for (int i = 0; i < 5; ++i)
        o.fqInspAttr->AddRow(TfqInspectorRow::rkText, QStringLiteral("行%1").arg(i));
    o.fqInspStat->AddRow(TfqInspectorRow::rkText, QStringLiteral("余额"))->SetText(QStringLiteral("-5.00"));
    o.resize(448, 700);
    o.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
    o.ShowOverview();
    ASSERT_EQ(o.ScrollBox->viewport()->width(), 448);

    EXPECT_EQ(o.pnlAttr->geometry(), QRect(16, 16, 200, o.pnlAttr->height()));
    EXPECT_EQ(o.pnlStat->x(), 232);
    EXPECT_EQ(o.pnlStat->width(), 200);
    EXPECT_EQ(o.pnlDetail->width(), 200);
    EXPECT_EQ(o.pnlDetail->x(), 232);
    EXPECT_EQ(o.lblDelAcct->geometry().right() + 1, 198);

    const int header = o.pnlAttr->GetHeaderHeight();
    const int row = o.fqInspAttr->RowHeight();
    EXPECT_EQ(o.pnlAttr->height(), header + 6 * row);
    EXPECT_EQ(o.pnlStat->height(), header + 4 * row);
    EXPECT_EQ(o.pnlDetail->y(), o.pnlStat->y() + o.pnlStat->height() + 8);
    EXPECT_EQ(o.fqInspStat->topLevelItem(0)->foreground(1).color(), QColor(Qt::red));

    o.resize(400, 700);
    QApplication::processEvents();
    ASSERT_EQ(o.ScrollBox->viewport()->width(), 400);
    EXPECT_EQ(o.pnlAttr->width(), 200);
    EXPECT_EQ(o.pnlStat->x(), 232);
    EXPECT_EQ(o.pnlStat->width(), 200);

    for (int i = 0; i < 60; ++i)
        o.fqInspAttr->AddRow(TfqInspectorRow::rkText, QStringLiteral("多%1").arg(i));
    o.ArrangeDetailPanel();
    EXPECT_EQ(o.pnlAttr->height(), o.ScrollBox->viewport()->height() - 16 - header);
}
