/*
 * Creates a credit card account over three step pages and a summary page, adding a credit limit
 * and an optional reminder point to the bank data. The controls come in matching sets, one for the
 * step pages and one for the last page, so whole sets can be filled and copied by shared helpers.
 * Next copies a step page forward, and Back from the last page copies everything to the step
 * pages. CheckInput and SaveAccount read the last page only. The account, its reminder and its
 * opening balance are saved as one write.
 */
#include "entry/wizards/UNewCreditCardAcct.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/WizardCtrl.h"
#include "controls/fqDatetimePicker.h"
#include "entry/wizards/OnlineBankList.h"
#include "entry/dialogs/UAcctDetailDlg.h"
#include "model/AcctKinds.h"
#include "model/Reminder.h"
#include "store/Clock.h"

namespace {

const QString HintTwo = QStringLiteral("此处的开户日期和余额并不一定等于您在银行实际开户的日期和余"
                                       "额，而是指您准备从哪 一天开始对这个账户的收支账目进行管理，"
                                       "那一天的账户余额是多少。");
const QString HintThree = QStringLiteral("请输入您的信用卡透支限额。如果您需要在透支时提醒您，"
                                         "请在透支限额提醒点中设置超出提醒的金额。");

} // namespace

TNewCreditCardAcct::TNewCreditCardAcct(QWidget *parent)
    : TAcctGuideMain(parent)
    , m_acct(std::make_unique<TCreditCardAcct>())
{
    setWindowTitle(QStringLiteral("新建信用卡账户"));
    // The pages come first because the connections below use the controls they create.
    BuildPageOne();
    BuildPageTwo();
    BuildPageThree();
    BuildPageLast();

    ConnectAddNew(QStringLiteral("Family"), {Basic0.Owner, Basic.Owner}, FillOwners);
    ConnectAddNew(QStringLiteral("Currency"), {Basic0.Currency, Basic.Currency}, FillCurrencies);
    ConnectAddNew(QStringLiteral("Institution"), {Bank0.Bank, Bank.Bank}, FillBanks);
    // clicked is not emitted by setChecked, so the changes OnlineSwitch makes to the boxes do not
    // call it again.
    for (QCheckBox *online : {Bank0.IsOnline, Bank.IsOnline})
        connect(online, &QCheckBox::clicked, this, [this](bool on) { OnlineSwitch(on); });
    // toggled, unlike clicked, also reports changes made by setChecked, so the reminder amount
    // follows its box when Start or CopyLimitFields changes it.
    for (const TLimitFields &fields : {Limit0, Limit})
        connect(fields.LimitRemind, &QCheckBox::toggled, fields.RemindPoint, &QWidget::setEnabled);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { ShowDetailClick(); });
    WizardCtrl->OnNextClick = [this](TWizardCtrl *, bool &allow) { allow = WizardCtrlNextClick(); };
    WizardCtrl->OnBackClick = [this](TWizardCtrl *, bool &allow) { allow = WizardCtrlBackClick(); };
    setFixedSize(460, 480);
}

// Kept in this file, where the account's type is complete, as unique_ptr needs for deleting it.
TNewCreditCardAcct::~TNewCreditCardAcct() = default;

// --- Pages ---------------------------------------------------------------------------------------

TNewCreditCardAcct::TBankFields TNewCreditCardAcct::NewBankFields(QWidget *parent, const QString &suffix)
{
    TBankFields fields;
    fields.BankLabel = new QLabel(QStringLiteral("开户银行"), parent);
    fields.BankLabel->setObjectName(QStringLiteral("lbBank") + suffix);
    fields.Bank = NewPickList(QStringLiteral("edtBank") + suffix, parent);
    fields.OnlineBank = new QComboBox(parent);
    fields.OnlineBank->setObjectName(QStringLiteral("edtOnlineBank") + suffix);
    fields.AcctNo = NewTextEdit(QStringLiteral("edtAcctNo") + suffix, TAcctDetail::AcctNoCap, parent);
    fields.OpenDate = NewDateEdit(QStringLiteral("edtOpenDate") + suffix, parent);
    fields.OpenBalance = NewAmountEdit(QStringLiteral("edtOpenBalance") + suffix, parent);
    fields.IsOnline = new QCheckBox(QStringLiteral("联网账户"), parent);
    fields.IsOnline->setObjectName(QStringLiteral("ckbIsOnline") + suffix);
    return fields;
}

// The reminder controls have a suffix of their own because the last page names them differently:
// edtLimitation there stands beside ckbLimitRemind1 and edtLimitRemind1, while page "Three" uses
// "0" for all three.
TNewCreditCardAcct::TLimitFields TNewCreditCardAcct::NewLimitFields(QWidget *parent, const QString &suffix,
                                                                   const QString &remindSuffix)
{
    TLimitFields fields;
    fields.Limitation = NewAmountEdit(QStringLiteral("edtLimitation") + suffix, parent);
    fields.LimitRemind = new QCheckBox(QStringLiteral("透支限额提醒点"), parent);
    fields.LimitRemind->setObjectName(QStringLiteral("ckbLimitRemind") + remindSuffix);
    fields.RemindPoint = NewAmountEdit(QStringLiteral("edtLimitRemind") + remindSuffix, parent);
    // Matches the new box, which starts unchecked; toggled is emitted only on a change and would
    // not set this.
    fields.RemindPoint->setEnabled(false);
    return fields;
}

void TNewCreditCardAcct::BuildPageOne()
{
    QWidget *page = AddPage(QStringLiteral("One"));
    QVBoxLayout *layout = NewPageLayout(page);
    QGroupBox *basic = NewGroup(QStringLiteral(" 基本信息 "), page);
    Basic0 = AddBasicFields(FormOf(basic), QStringLiteral("0"));
    layout->addWidget(basic);
    layout->addStretch();
}

void TNewCreditCardAcct::BuildPageTwo()
{
    QWidget *page = AddPage(QStringLiteral("Two"));
    QVBoxLayout *layout = NewPageLayout(page);
    layout->addWidget(NewHint(HintTwo, page, QStringLiteral("Image1")));
    QGroupBox *group = NewGroup(QStringLiteral(" 开户信息 "), page);
    QFormLayout *form = FormOf(group);
    Bank0 = NewBankFields(group, QStringLiteral("0"));
    form->addRow(Bank0.BankLabel, NewFieldRow(group, {Bank0.Bank, Bank0.OnlineBank}));
    form->addRow(QStringLiteral("账号"), Bank0.AcctNo);
    form->addRow(QStringLiteral("开户日期"), Bank0.OpenDate);
    form->addRow(QStringLiteral("开户余额"), Bank0.OpenBalance);
    form->addRow(QString(), Bank0.IsOnline);
    layout->addWidget(group);
    layout->addStretch();
}

void TNewCreditCardAcct::BuildPageThree()
{
    QWidget *page = AddPage(QStringLiteral("Three"));
    QVBoxLayout *layout = NewPageLayout(page);
    layout->addWidget(NewHint(HintThree, page, QStringLiteral("Image2")));
    QGroupBox *group = NewGroup(QStringLiteral(" 透支限额 "), page);
    QFormLayout *form = FormOf(group);
    Limit0 = NewLimitFields(group, QStringLiteral("0"), QStringLiteral("0"));
    form->addRow(QStringLiteral("透支限额"), Limit0.Limitation);
    // The amount is passed a second time as the stretched control, so it takes the room left
    // beside the box.
    form->addRow(NewFieldRow(group, {Limit0.LimitRemind, Limit0.RemindPoint}, Limit0.RemindPoint));
    layout->addWidget(group);
    layout->addStretch();
}

void TNewCreditCardAcct::BuildPageLast()
{
    QWidget *page = AddPage(QStringLiteral("Last"));
    QVBoxLayout *layout = NewPageLayout(page);
    QGroupBox *basic = NewGroup(QStringLiteral(" 基本信息 "), page);
    Basic = AddBasicFields(FormOf(basic), QString());
    QGroupBox *group = NewGroup(QStringLiteral(" 开户信息 "), page);
    QFormLayout *form = FormOf(group);
    Bank = NewBankFields(group, QString());
    Limit = NewLimitFields(group, QString(), QStringLiteral("1"));
    form->addRow(QStringLiteral("账号"), Bank.AcctNo);
    form->addRow(Bank.BankLabel, NewFieldRow(group, {Bank.Bank, Bank.OnlineBank}));
    form->addRow(QStringLiteral("开户日期"), Bank.OpenDate);
    form->addRow(QStringLiteral("开户余额"), Bank.OpenBalance);
    form->addRow(QString(), Bank.IsOnline);
    form->addRow(QStringLiteral("透支限额"), Limit.Limitation);
    form->addRow(NewFieldRow(group, {Limit.LimitRemind, Limit.RemindPoint}, Limit.RemindPoint));
    RzBitBtn1 = new QPushButton(QStringLiteral("详细资料..."), group);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    RzBitBtn1->setFixedSize(90, 23);
    auto *last = new QHBoxLayout;
    last->addStretch();
    last->addWidget(RzBitBtn1);
    form->addRow(last);
    layout->addWidget(basic);
    layout->addWidget(group);
    layout->addStretch();
}

// --- Running -------------------------------------------------------------------------------------

void TNewCreditCardAcct::Start(int mode)
{
    m_result = 0;
    BindNoteBook(mode == 1 ? PageLast : PageOne);
    const TAcctDetail &detail = m_acct->Detail();
    // The sets in the braces are copies, but their pointers lead to the real controls.
    for (const TBasicFields &fields : {Basic0, Basic}) {
        FillOwners(*fields.Owner);
        FillCurrencies(*fields.Currency);
        ShowBasicFields(fields, *m_acct);
    }
    for (const TBankFields &fields : {Bank0, Bank}) {
        FillBanks(*fields.Bank);
        fields.Bank->SetKey(detail.InstitutionID);
        fields.AcctNo->setText(detail.AcctNo());
        fields.OpenDate->SetDate(Clock::today());
        fields.OpenBalance->SetValue(Currency());
        FillOnlineBankCombo(*fields.OnlineBank);
    }
    for (const TLimitFields &fields : {Limit0, Limit}) {
        // The account holds its limit as a double while the edit works with Currency; SaveAccount
        // converts it back.
        fields.Limitation->SetValue(Currency::fromDouble(m_acct->Limited));
        // A new run starts without a reminder. The amount is disabled explicitly, because toggled
        // stays silent when the box was already unchecked.
        fields.LimitRemind->setChecked(false);
        fields.RemindPoint->SetValue(Currency());
        fields.RemindPoint->setEnabled(false);
    }
    // Takes the online state from the account. OfferOnlineBox then gets both boxes, and the
    // closing switch reads the last page's box so that labels and lists match its final state.
    OnlineSwitch(detail.IsOnline);
    for (const TBankFields &fields : {Bank0, Bank})
        OfferOnlineBox(*fields.IsOnline);
    OnlineSwitch(Bank.IsOnline->isChecked());
}

bool TNewCreditCardAcct::IsOnline() const
{
    return Bank.IsOnline->isChecked();
}

// Keeps both pages in one online state: boxes, labels and the list that is visible. Offline also
// clears the plug-in choice, while the hidden institution list keeps its selection when going
// online.
void TNewCreditCardAcct::OnlineSwitch(bool online)
{
    const QString label = online ? QStringLiteral("联网银行") : QStringLiteral("开户银行");
    for (const TBankFields &fields : {Bank0, Bank}) {
        fields.IsOnline->setChecked(online);
        fields.BankLabel->setText(label);
        fields.OnlineBank->setVisible(online);
        if (!online)
            fields.OnlineBank->setCurrentIndex(-1);
        fields.Bank->setVisible(!online);
    }
}

// The online box is not copied here, so callers run OnlineSwitch first. That order also matters
// for the plug-in: after a switch to offline both lists stand at -1, and -1 is copied. The index
// means the same on both sides only because Start fills both lists alike.
void TNewCreditCardAcct::CopyBankFields(const TBankFields &from, const TBankFields &to)
{
    to.OnlineBank->setCurrentIndex(from.OnlineBank->currentIndex());
    to.OpenDate->SetDate(from.OpenDate->date());
    to.OpenBalance->SetValue(from.OpenBalance->Value());
    to.Bank->SetKey(from.Bank->Key());
    to.AcctNo->setText(from.AcctNo->text());
}

// The reminder amount is copied even while its box is unchecked, so it is still there if the user
// checks the box on the other page.
void TNewCreditCardAcct::CopyLimitFields(const TLimitFields &from, const TLimitFields &to)
{
    to.Limitation->SetValue(from.Limitation->Value());
    to.LimitRemind->setChecked(from.LimitRemind->isChecked());
    to.RemindPoint->SetValue(from.RemindPoint->Value());
    to.RemindPoint->setEnabled(from.RemindPoint->isEnabled());
}

// Each step page hands on only its own set, so input on the other pages is not touched. On page
// "Two" the date is checked before the switch and the copy; a refusal changes nothing.
bool TNewCreditCardAcct::WizardCtrlNextClick()
{
    switch (NoteBook->currentIndex()) {
    case PageOne:
        CopyBasicFields(Basic0, Basic);
        break;
    case PageTwo:
        // The date goes on to the last page as it was typed, or not at all.
        if (!CheckOpenDate(*Bank0.OpenDate))
            return false;
        OnlineSwitch(Bank0.IsOnline->isChecked());
        CopyBankFields(Bank0, Bank);
        break;
    case PageThree:
        CopyLimitFields(Limit0, Limit);
        break;
    default:
        break;
    }
    return true;
}

// Between step pages there is nothing to copy, since they keep their own input. Leaving the last
// page copies all three sets, otherwise the next forward pass would replace the changes made there
// with older values.
bool TNewCreditCardAcct::WizardCtrlBackClick()
{
    if (NoteBook->currentIndex() != PageLast)
        return true;
    if (!CheckOpenDate(*Bank.OpenDate))
        return false;
    CopyBasicFields(Basic, Basic0);
    OnlineSwitch(Bank.IsOnline->isChecked());
    CopyBankFields(Bank, Bank0);
    CopyLimitFields(Limit, Limit0);
    return true;
}

// Stores the last page's bank data in the account's detail so the dialog opens on it, then shows
// the detail in the controls again. The second half is needed because the save reads the controls
// and would put the earlier values back.
void TNewCreditCardAcct::ShowDetailClick()
{
    TAcctDetail &detail = m_acct->Detail();
    detail.IsOnline = IsOnline();
    if (detail.IsOnline)
        detail.BankID = ChosenOnlineBank(*Bank.OnlineBank);
    else
        detail.InstitutionID = Bank.Bank->Key();
    detail.SetAcctNo(Bank.AcctNo->text());
    TAcctDetailDlg::ShowDetail(Basic.Name->text(), detail, QStringLiteral("账户"));
    if (detail.IsOnline) {
        if (!SelectOnlineBank(*Bank.OnlineBank, detail.BankID))
            Bank0.OnlineBank->setCurrentIndex(-1);
    } else {
        Bank.Bank->SetKey(detail.InstitutionID);
    }
    Bank.AcctNo->setText(detail.AcctNo());
}

// --- Finish --------------------------------------------------------------------------------------

bool TNewCreditCardAcct::CheckInput()
{
    if (!CheckNameAndCurrency(*Basic.Name, *Basic.Currency, *m_acct,
                              {QStringLiteral("账户名称不能为空 "), QStringLiteral("已有相同名称账户！"),
                               QStringLiteral("请选择币种！")}))
        return false;
    // An id of 0 or less means that no plug-in is chosen.
    if (IsOnline() && ChosenOnlineBank(*Bank.OnlineBank) <= 0)
        return Refuse(QStringLiteral("请选择联网银行！"), nullptr);
    // The bank number is required only online; blanks alone do not count as one.
    if (IsOnline() && Bank.AcctNo->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("请输入联网账号！"), nullptr);
    if (!CheckOpenDate(*Bank.OpenDate))
        return false;
    // An unchecked reminder point is neither checked nor stored.
    QList<QLineEdit *> amounts{Bank.OpenBalance, Limit.Limitation};
    // Leaving the amount out lets a leftover text in the disabled edit pass without blocking
    // Finish.
    if (Limit.LimitRemind->isChecked())
        amounts.append(Limit.RemindPoint);
    if (!CheckAmountTexts(amounts))
        return false;
    const Currency limit = Limit.Limitation->Value();
    // A limit of 0 is accepted; only a negative one is refused.
    if (limit < Currency())
        return Refuse(QStringLiteral("信用卡限额不能小于0"), Limit.Limitation);
    if (Limit.LimitRemind->isChecked()) {
        const Currency point = Limit.RemindPoint->Value();
        // Both ends are allowed. With a limit of 5000, points of 0 and 5000 pass, while -1 and
        // 5000.01 are refused; with a limit of 0 only 0 passes.
        if (point < Currency() || limit < point)
            return Refuse(QStringLiteral("信用卡限额提醒点不能小于0或大于信用卡限额"), Limit.RemindPoint);
    }
    return true;
}

// Runs inside the account's save, because the reminder is stored under the account's id and a new
// account has one only after it is saved. No reminder wanted counts as success, so the save goes
// on.
bool TNewCreditCardAcct::SaveRemindPoint(const TStdAcct &acct) const
{
    if (!Limit.LimitRemind->isChecked())
        return true;
    TReminder reminder;
    // The point is stored first; if that fails, reminding is not switched on. The switch is given
    // only the kind, not this account.
    return reminder.SaveCreditCardRemind(acct.ID, Limit.RemindPoint->Value()) &&
           reminder.SetIsRemind(TReminder::KindCreditCard, true);
}

// Puts the last page into m_acct before saving, as the opening entry takes name, currency and
// owner from the saved account.
bool TNewCreditCardAcct::SaveAccount()
{
    TakeBasicFields(Basic, *m_acct);
    TAcctDetail &detail = m_acct->Detail();
    detail.IsOnline = IsOnline();
    detail.SetAcctNo(Bank.AcctNo->text());
    if (detail.IsOnline)
        detail.BankID = ChosenOnlineBank(*Bank.OnlineBank);
    else
        detail.InstitutionID = Bank.Bank->Key();
    m_acct->Limited = Limit.Limitation->Value().toDouble();
    const Currency balance = Bank.OpenBalance->Value();
    const QDate date = Bank.OpenDate->date();
    // SaveNewAccount is used directly because two things go with this account, not just the
    // opening balance. When either returns false the whole write fails, so no account is left
    // without its reminder or balance. The lambda refers to the locals above, which live until the
    // call returns.
    return SaveNewAccount(*m_acct, [&](const TStdAcct &acct) {
        return SaveRemindPoint(acct) && SaveOpeningAdjust(acct, balance, date, acct.Owner);
    });
}
