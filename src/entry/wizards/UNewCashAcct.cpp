/*
 * Creates a cash account from a single page. Start must run first: it fills the lists, then shows
 * the fresh account and the opening defaults. On Finish, CheckInput validates the same controls
 * and SaveAccount moves them into m_acct and saves it with the opening balance.
 */
#include "entry/wizards/UNewCashAcct.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/fqDatetimePicker.h"
#include "model/AcctKinds.h"
#include "store/Clock.h"

TNewCashAcct::TNewCashAcct(QWidget *parent)
    : TAcctGuideMain(parent)
    , m_acct(std::make_unique<TCashAcct>())
{
    setWindowTitle(QStringLiteral("新建现金账户"));
    QWidget *last = AddPage(QStringLiteral("Last"));
    QGroupBox *basic = NewGroup(QStringLiteral(" 基本信息 "), last);
    Basic = AddBasicFields(FormOf(basic), QString());
    QGroupBox *opening = NewGroup(QStringLiteral(" 开户信息 "), last);
    edtOpenDate = NewDateEdit(QStringLiteral("edtOpenDate"), opening);
    edtOpenBalance = NewAmountEdit(QStringLiteral("edtOpenBalance"), opening);
    FormOf(opening)->addRow(QStringLiteral("开户日期"), edtOpenDate);
    FormOf(opening)->addRow(QStringLiteral("开户余额"), edtOpenBalance);

    // The hints stand between the groups, each above or below the fields it explains, so the order
    // of these calls is the order on the page.
    auto *layout = new QVBoxLayout(last);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(NewHint(QStringLiteral("您可以使用一个现金账户来管理家庭中的所有现金，也可以每个成员建"
                                             "立一个现金账户分别管理。"),
                              last, QStringLiteral("Image1")));
    layout->addWidget(basic);
    layout->addWidget(NewHint(QStringLiteral("“所有人”是一个可选项，如果您不需要强调账户的所有人，可以选"
                                             "“<无>”。"),
                              last, QStringLiteral("Image2")));
    layout->addWidget(opening);
    layout->addWidget(NewHint(QStringLiteral("开户日期是指您建立账户的日期，余额中请填入该日期的账户余额。"), last,
                              QStringLiteral("Image3")));
    layout->addStretch();

    // One list per kind is enough here, as there is no second page to keep in step.
    ConnectAddNew(QStringLiteral("Family"), {Basic.Owner}, FillOwners);
    ConnectAddNew(QStringLiteral("Currency"), {Basic.Currency}, FillCurrencies);
    setFixedSize(440, 440);
}

TNewCashAcct::~TNewCashAcct() = default;

// The mode is ignored: with one page, quick and step-by-step creation are the same. The lists are
// filled before ShowBasicFields so that there is something to select from.
void TNewCashAcct::Start(int)
{
    m_result = 0;
    BindNoteBook(0);
    FillOwners(*Basic.Owner);
    FillCurrencies(*Basic.Currency);
    ShowBasicFields(Basic, *m_acct);
    edtOpenDate->SetDate(Clock::today());
    edtOpenBalance->SetValue(Currency());
}

bool TNewCashAcct::CheckInput()
{
    if (!CheckNameAndCurrency(*Basic.Name, *Basic.Currency, *m_acct,
                              {QStringLiteral("账户名称不能为空"), QStringLiteral("已有相同名称账户"),
                               QStringLiteral("请选择币种")}))
        return false;
    // The date is checked first, and a refusal there skips the amount check, so only one message
    // appears.
    return CheckOpenDate(*edtOpenDate) && CheckAmountTexts({edtOpenBalance});
}

bool TNewCashAcct::SaveAccount()
{
    // Has to come before the save, whose opening entry uses the account's name, currency and
    // owner.
    TakeBasicFields(Basic, *m_acct);
    return SaveWithOpening(*m_acct, *edtOpenBalance, *edtOpenDate);
}
