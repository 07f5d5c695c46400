// The overview on the register page's second sheet: an unsaved attribute edit asked about when the
// user switches to the grid, and the account deleted from its register, which then closes.

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

#include "controls/fqInspector.h"
#include "entry/registers/DealFm.h"
#include "model/AcctKinds.h"
#include "model/CashBook.h"
#include "model/IncExp.h"
#include "store/MessageBox.h"
#include "store/platform/WindowMessage.h"

namespace {

// A register whose overview has the name row; its check and save work on the row's index.
class TNameRegisterFm : public TDealFm
{
public:
    // The base builds the overview first because the row is added to its inspector. No other row
    // is added here, and the first test sees this one reported as index 0.
    TDealOverview *NewOverview() override
    {
        TDealOverview *overview = TDealFm::NewOverview();
        nameRow = overview->fqInspAttr->AddRow(TfqInspectorRow::rkText, QStringLiteral("账户名称"));
        return overview;
    }

    // The base reloads first, so the name comes from the account as it now stands. The focus goes
    // to the row because typeName types into the inspector's current editor.
    void ReloadAccount() override
    {
        TDealFm::ReloadAccount();
        nameRow->SetText(Account()->Name);
        Overview->fqInspAttr->SetFocusedRow(nameRow);
    }
    // The index is noted before the name is judged, so a refused name leaves its mark too. A name
    // of blanks alone is refused.
    bool CheckAttributes(int row) override
    {
        checkedRows.push_back(row);
        return !nameRow->Text().trimmed().isEmpty();
    }
    bool SaveAttributes(int) override
    {
        Account()->Name = nameRow->Text().trimmed();
        return Account()->Save();
    }

    TfqInspectorRow *nameRow = nullptr;
    std::vector<int> checkedRows;
};

// The main window as a page reports its end to it.
class ClosedPages : public QObject
{
public:
    std::vector<std::pair<qintptr, qintptr>> closed; // page code, page id

protected:
    // A page reports its end by a message event with its code in WParam and its id in LParam.
    // Returning true marks it as handled; other events take QObject's usual way.
    bool event(QEvent *event) override
    {
        if (auto *message = dynamic_cast<TMessageEvent *>(event); message && message->Msg == CM_CHILDFORMCLOSED) {
            closed.emplace_back(message->WParam, message->LParam);
            return true;
        }
        return QObject::event(event);
    }
};

class DealFmOverviewTest : public CashBook
{
protected:
    // The page gets its id, code and main window before RefreshData loads the account. Both tests
    // start on the overview tab.
    void SetUp() override
    {
        CashBook::SetUp();
        acct = newAccount<TCashAcct>(QStringLiteral("钱包"));
        page = std::make_unique<TNameRegisterFm>();
        page->PageId = acct;
        page->PageCode = 3;
        page->MainWnd = &mainWnd;
        page->resize(800, 500);
        page->RefreshData();
        page->RzTabControl->setCurrentIndex(TDealFm::TabOverview);
    }

    // A failed ASSERT leaves just this helper, not the calling test. With all text selected,
    // insert replaces the old name instead of adding to it.
    void typeName(const QString &name)
    {
        auto *editor = qobject_cast<QLineEdit *>(page->Overview->fqInspAttr->Editor());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        editor->insert(name);
    }

    int acct = 0;
    ClosedPages mainWnd;
    // Declared after mainWnd and so destroyed before it: the page's MainWnd pointer stays valid
    // for the page's whole life.
    std::unique_ptr<TNameRegisterFm> page;
};

} // namespace

TEST_F(DealFmOverviewTest, SwitchingToTheGridAsksAboutAnUnsavedEdit)
{
    ASSERT_EQ(page->GetPage(), TDealFm::TabOverview);
    EXPECT_EQ(page->nameRow->Text(), QStringLiteral("钱包"));

    typeName(QStringLiteral("零钱"));
    fixture.ui.boxAnswers = {IDCANCEL};
    page->RzTabControl->setCurrentIndex(TDealFm::TabGrid);
    EXPECT_EQ(page->GetPage(), TDealFm::TabOverview);
    ASSERT_EQ(fixture.ui.boxes.size(), 1u);
    // The question names the account as stored, not as typed.
    EXPECT_EQ(fixture.ui.boxes[0].text, QStringLiteral("钱包已经改变，保存吗？"));

    fixture.ui.boxAnswers = {IDYES};
    page->RzTabControl->setCurrentIndex(TDealFm::TabGrid);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->GetPage(), TDealFm::TabGrid);
    EXPECT_EQ(TStdAcct::GetNameByID(acct), QStringLiteral("零钱"));
    // One entry for two attempts: Cancel ended the first before the check was reached.
    EXPECT_EQ(page->checkedRows, std::vector<int>{0});
    EXPECT_EQ(page->lblAccount->text(), QStringLiteral("零钱"));
}

TEST_F(DealFmOverviewTest, DeletingTheAccountClosesItsRegister)
{
    TIncExp t;
    t.SetAcct(acct);
    t.SetCategory(newCategory(QStringLiteral("工资"), 1));
    t.SetAmount(Money(50));
    ASSERT_TRUE(t.Save());
    typeName(QStringLiteral("未保存")); // pending, but the account is going: no question follows

    fixture.ui.boxAnswers = {IDYES};
    page->Overview->BtnDelAcctClick();
    // The one box is the question about deleting.
    EXPECT_EQ(fixture.ui.boxes.size(), 1u);
    EXPECT_FALSE(TStdAcct::AcctExists(acct));
    EXPECT_EQ(value(QStringLiteral("select count(*) as v from TBTransaction where ID=?"), {t.ID}), 0);
    EXPECT_EQ(mainWnd.closed, (std::vector<std::pair<qintptr, qintptr>>{{3, acct}}));
}
