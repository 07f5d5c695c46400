/*
 * Builds a three-page account wizard around an account object and a look handed in by the derived
 * wizard, and keeps the two step pages in agreement with the summary page. Start fills both sets
 * of controls from the account; Next copies a step page forward to the last page, and Back from
 * the last page copies its input to the step pages. CheckInput and SaveAccount read the last page
 * alone, so what is typed on a step page counts only once Next has carried it over. The detail
 * dialog and the save both work on m_acct.
 */
#include "entry/wizards/UBankAcctGuide.h"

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
#include "model/BussAccountUT.h"
#include "store/Clock.h"

TBankAcctGuide::TBankAcctGuide(std::unique_ptr<TStdAcct> acct, const TLook &look, QWidget *parent)
    : TAcctGuideMain(parent)
    , m_acct(std::move(acct))
{
    setWindowTitle(look.Caption);
    // The pages are built in the order of PageOne, PageTwo and PageLast, and before the
    // connections below, which take the controls these methods create.
    BuildPageOne(look);
    BuildPageTwo(look);
    BuildPageLast(look);

    ConnectAddNew(QStringLiteral("Family"), {Basic0.Owner, Basic.Owner}, FillOwners);
    ConnectAddNew(QStringLiteral("Currency"), {Basic0.Currency, Basic.Currency}, FillCurrencies);
    ConnectAddNew(QStringLiteral("Institution"), {edtBank0, edtBank}, FillBanks);
    // clicked is emitted for the user's clicks and not for setChecked, so OnlineSwitch can set
    // both boxes without being entered again. The boxes exist only in an online look.
    if (look.Online) {
        connect(ckbIsOnline0, &QCheckBox::clicked, this, [this](bool on) { OnlineSwitch(on); });
        connect(ckbIsOnline, &QCheckBox::clicked, this, [this](bool on) { OnlineSwitch(on); });
    }
    connect(btnShowDetail, &QPushButton::clicked, this, [this] { ShowDetailClick(); });
    WizardCtrl->OnNextClick = [this](TWizardCtrl *, bool &allow) { allow = WizardCtrlNextClick(); };
    WizardCtrl->OnBackClick = [this](TWizardCtrl *, bool &allow) { allow = WizardCtrlBackClick(); };
    setFixedSize(460, 400);
}

// Defined here rather than in the header because unique_ptr needs the complete account type to
// delete it, and the shared wizard header only forward-declares TStdAcct.
TBankAcctGuide::~TBankAcctGuide() = default;

void TBankAcctGuide::BuildPageOne(const TLook &look)
{
    QWidget *page = AddPage(QStringLiteral("One"));
    QVBoxLayout *layout = NewPageLayout(page);
    for (const QString &hint : look.HintsOne)
        layout->addWidget(NewHint(hint, page));
    // GroupSpace goes on both sides of the title: with one blank the group reads " 基本信息 ".
    QGroupBox *basic = NewGroup(look.GroupSpace + QStringLiteral("基本信息") + look.GroupSpace, page);
    Basic0 = AddBasicFields(FormOf(basic), QStringLiteral("0"));
    layout->addWidget(basic);
    layout->addStretch();
}

void TBankAcctGuide::BuildPageTwo(const TLook &look)
{
    QWidget *page = AddPage(QStringLiteral("Two"));
    QVBoxLayout *layout = NewPageLayout(page);
    for (const QString &hint : look.HintsTwo)
        layout->addWidget(NewHint(hint, page));
    QGroupBox *group = NewGroup(look.GroupSpace + QStringLiteral("开户信息") + look.GroupSpace, page);
    QFormLayout *form = FormOf(group);
    lbBank0 = new QLabel(QStringLiteral("开户银行"), group);
    lbBank0->setObjectName(QStringLiteral("lbBank0"));
    edtBank0 = NewPickList(QStringLiteral("edtBank0"), group);
    if (look.Online) {
        edtOnlineBank0 = new QComboBox(group);
        edtOnlineBank0->setObjectName(QStringLiteral("edtOnlineBank0"));
    }
    edtOpenDate0 = NewDateEdit(QStringLiteral("edtOpenDate0"), group);
    edtOpenBalance0 = NewAmountEdit(QStringLiteral("edtOpenBalance0"), group);
    edtAcctNo0 = NewTextEdit(QStringLiteral("edtAcctNo0"), TAcctDetail::AcctNoCap, group);
    // Both lists share one field and OnlineSwitch shows one of them at a time. Without an online
    // look edtOnlineBank0 is still null here and NewFieldRow leaves it out.
    form->addRow(lbBank0, NewFieldRow(group, {edtBank0, edtOnlineBank0}));
    // The online look puts the account number after the date and balance, the plain one before
    // them. The last page has a single order for both.
    if (look.Online) {
        form->addRow(QStringLiteral("开户日期"), edtOpenDate0);
        form->addRow(QStringLiteral("开户余额"), edtOpenBalance0);
        form->addRow(QStringLiteral("账号"), edtAcctNo0);
        ckbIsOnline0 = new QCheckBox(QStringLiteral("联网账户"), group);
        ckbIsOnline0->setObjectName(QStringLiteral("ckbIsOnline0"));
        form->addRow(QString(), ckbIsOnline0);
    } else {
        form->addRow(QStringLiteral("账号"), edtAcctNo0);
        form->addRow(QStringLiteral("开户日期"), edtOpenDate0);
        form->addRow(QStringLiteral("开户余额"), edtOpenBalance0);
    }
    layout->addWidget(group);
    layout->addStretch();
}

void TBankAcctGuide::BuildPageLast(const TLook &look)
{
    QWidget *page = AddPage(QStringLiteral("Last"));
    QVBoxLayout *layout = NewPageLayout(page);
    QGroupBox *basic = NewGroup(look.GroupSpace + QStringLiteral("基本信息") + look.GroupSpace, page);
    Basic = AddBasicFields(FormOf(basic), QString());
    QGroupBox *group = NewGroup(look.GroupSpace + QStringLiteral("开户信息") + look.GroupSpace, page);
    QFormLayout *form = FormOf(group);
    edtAcctNo = NewTextEdit(QStringLiteral("edtAcctNo"), TAcctDetail::AcctNoCap, group);
    lbBank = new QLabel(QStringLiteral("开户银行"), group);
    lbBank->setObjectName(QStringLiteral("lbBank"));
    edtBank = NewPickList(QStringLiteral("edtBank"), group);
    if (look.Online) {
        edtOnlineBank = new QComboBox(group);
        edtOnlineBank->setObjectName(QStringLiteral("edtOnlineBank"));
    }
    edtOpenDate = NewDateEdit(QStringLiteral("edtOpenDate"), group);
    edtOpenBalance = NewAmountEdit(QStringLiteral("edtOpenBalance"), group);
    form->addRow(QStringLiteral("账号"), edtAcctNo);
    form->addRow(lbBank, NewFieldRow(group, {edtBank, edtOnlineBank}));
    form->addRow(QStringLiteral("开户日期"), edtOpenDate);
    form->addRow(QStringLiteral("开户余额"), edtOpenBalance);
    btnShowDetail = new QPushButton(QStringLiteral("详细资料..."), group);
    btnShowDetail->setObjectName(look.DetailButtonName);
    btnShowDetail->setFixedSize(90, 23);
    auto *last = new QHBoxLayout;
    if (look.Online) {
        ckbIsOnline = new QCheckBox(QStringLiteral("联网账户"), group);
        ckbIsOnline->setObjectName(QStringLiteral("ckbIsOnline"));
        last->addWidget(ckbIsOnline);
    }
    last->addStretch();
    last->addWidget(btnShowDetail);
    form->addRow(last);
    layout->addWidget(basic);
    layout->addWidget(group);
    layout->addStretch();
}

// Null-checked because a look without online banking has no box; such a wizard is never online.
// Reading the last page's box is enough, since OnlineSwitch keeps both boxes equal.
bool TBankAcctGuide::IsOnline() const
{
    return ckbIsOnline && ckbIsOnline->isChecked();
}

// Mode 1 opens the last page directly, without any Next having run, so both sets of controls must
// be filled here and not just those of the page shown.
void TBankAcctGuide::Start(int mode)
{
    m_result = 0;
    BindNoteBook(mode == 1 ? PageLast : PageOne);
    const TAcctDetail &detail = m_acct->Detail();
    // The braces copy the structs, but these hold only pointers, so the real controls are filled.
    // The lists are filled before ShowBasicFields, which selects an owner and a currency in them.
    for (const TBasicFields &fields : {Basic0, Basic}) {
        FillOwners(*fields.Owner);
        FillCurrencies(*fields.Currency);
        ShowBasicFields(fields, *m_acct);
    }
    for (TLBDropDownList *bank : {edtBank0, edtBank}) {
        FillBanks(*bank);
        bank->SetKey(detail.InstitutionID);
    }
    for (QLineEdit *number : {edtAcctNo0, edtAcctNo})
        number->setText(detail.AcctNo());
    for (TLBDatetimePicker *date : {edtOpenDate0, edtOpenDate})
        date->SetDate(Clock::today());
    // Zero is a valid opening balance: no opening entry is written for it.
    for (TLBCalcuEdit *balance : {edtOpenBalance0, edtOpenBalance})
        balance->SetValue(Currency());
    if (ckbIsOnline) {
        FillOnlineBankCombo(*edtOnlineBank0);
        FillOnlineBankCombo(*edtOnlineBank);
        // The first switch sets the boxes from the account, then OfferOnlineBox may act on them.
        // The second reads the last page's box back, so that labels and lists follow whatever
        // state it was left in.
        OnlineSwitch(detail.IsOnline);
        OfferOnlineBox(*ckbIsOnline0);
        OfferOnlineBox(*ckbIsOnline);
        OnlineSwitch(ckbIsOnline->isChecked());
    }
}

// The one place that changes the online state. It sets both boxes, both labels and both pairs of
// lists together, so it must be used instead of setting a box alone.
void TBankAcctGuide::OnlineSwitch(bool online)
{
    if (!ckbIsOnline)
        return;
    ckbIsOnline0->setChecked(online);
    ckbIsOnline->setChecked(online);
    const QString label = online ? QStringLiteral("联网银行") : QStringLiteral("开户银行");
    lbBank0->setText(label);
    lbBank->setText(label);
    // Going offline drops the chosen plug-in on both pages, so switching on again starts without a
    // choice. The institution lists below are merely hidden and keep theirs.
    for (QComboBox *combo : {edtOnlineBank0, edtOnlineBank}) {
        combo->setVisible(online);
        if (!online)
            combo->setCurrentIndex(-1);
    }
    edtBank0->setVisible(!online);
    edtBank->setVisible(!online);
}

// Copies the page being left to the last page. Page "Two" is checked before anything is copied, so
// a refused date leaves the last page untouched.
bool TBankAcctGuide::WizardCtrlNextClick()
{
    const int page = NoteBook->currentIndex();
    if (page == PageOne) {
        CopyBasicFields(Basic0, Basic);
    } else if (page == PageTwo) {
        // The date goes on to the last page as it was typed, or not at all.
        if (!CheckOpenDate(*edtOpenDate0))
            return false;
        // The switch comes before the index: offline it has already set both lists to -1, and -1
        // is then what gets copied. Copying an index relies on Start having filled both lists
        // alike.
        if (ckbIsOnline) {
            OnlineSwitch(ckbIsOnline0->isChecked());
            edtOnlineBank->setCurrentIndex(edtOnlineBank0->currentIndex());
        }
        edtOpenDate->SetDate(edtOpenDate0->date());
        edtOpenBalance->SetValue(edtOpenBalance0->Value());
        edtBank->SetKey(edtBank0->Key());
        edtAcctNo->setText(edtAcctNo0->text());
    }
    return true;
}

// Only leaving the last page copies anything; from page "Two" the step pages already hold their
// own input. Without the copy, the following Next would overwrite changes made on the last page
// with the older step values.
bool TBankAcctGuide::WizardCtrlBackClick()
{
    if (NoteBook->currentIndex() != PageLast)
        return true;
    if (!CheckOpenDate(*edtOpenDate))
        return false;
    CopyBasicFields(Basic, Basic0);
    if (ckbIsOnline) {
        OnlineSwitch(ckbIsOnline->isChecked());
        edtOnlineBank0->setCurrentIndex(edtOnlineBank->currentIndex());
    }
    edtOpenDate0->SetDate(edtOpenDate->date());
    edtOpenBalance0->SetValue(edtOpenBalance->Value());
    edtBank0->SetKey(edtBank->Key());
    edtAcctNo0->setText(edtAcctNo->text());
    return true;
}

// The last page's bank, number and online state are put into the account's detail first, so the
// dialog opens on the current input. Afterwards the controls are set from the detail again, as
// CheckInput and SaveAccount read the controls.
void TBankAcctGuide::ShowDetailClick()
{
    TAcctDetail &detail = m_acct->Detail();
    detail.IsOnline = IsOnline();
    if (detail.IsOnline)
        detail.BankID = ChosenOnlineBank(*edtOnlineBank);
    else
        detail.InstitutionID = edtBank->Key();
    detail.SetAcctNo(edtAcctNo->text());
    TAcctDetailDlg::ShowDetail(Basic.Name->text(), detail, QStringLiteral("账户"));
    if (detail.IsOnline) {
        if (!SelectOnlineBank(*edtOnlineBank, detail.BankID))
            edtOnlineBank0->setCurrentIndex(-1);
    } else {
        edtBank->SetKey(detail.InstitutionID);
    }
    edtAcctNo->setText(detail.AcctNo());
}

// The checks stop at the first failure, so the user sees one message at a time. Nothing is written
// to the account's fields here; that is left to SaveAccount.
bool TBankAcctGuide::CheckInput()
{
    if (!CheckNameAndCurrency(*Basic.Name, *Basic.Currency, *m_acct,
                              {QStringLiteral("账户名称不能为空！"), QStringLiteral("已有相同名称账户！"),
                               QStringLiteral("请选择币种！")}))
        return false;
    // A plug-in id of 0 or less counts as none chosen.
    if (IsOnline() && ChosenOnlineBank(*edtOnlineBank) <= 0)
        return Refuse(QStringLiteral("请选择联网银行！"), nullptr);
    // A number made of blanks alone is refused too. Offline, the account number may stay empty.
    if (IsOnline() && edtAcctNo->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("请输入联网账号"), nullptr);
    return CheckOpenDate(*edtOpenDate) && CheckAmountTexts({edtOpenBalance});
}

// Moves the last page into m_acct before saving, because the opening entry takes its name,
// currency and owner from the account. A false result reaches Finish, which then leaves the wizard
// open for another try.
bool TBankAcctGuide::SaveAccount()
{
    TakeBasicFields(Basic, *m_acct);
    TAcctDetail &detail = m_acct->Detail();
    detail.IsOnline = IsOnline();
    detail.SetAcctNo(edtAcctNo->text());
    // The online state decides which id is stored: the plug-in's or the institution's.
    if (detail.IsOnline)
        detail.BankID = ChosenOnlineBank(*edtOnlineBank);
    else
        detail.InstitutionID = edtBank->Key();
    return SaveWithOpening(*m_acct, *edtOpenBalance, *edtOpenDate);
}
