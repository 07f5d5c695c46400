#include "entry/wizards/UNewFixedDepositAcct.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "controls/WizardCtrl.h"
#include "controls/fqDatetimePicker.h"
#include "entry/EntryWidgets.h"
#include "entry/dialogs/UAcctDetailDlg.h"
#include "model/DepositAcct.h"
#include "model/DicTableUT.h"
#include "model/EntryChecks.h"
#include "model/Xfer.h"
#include "shell/MainCtrl.h"
#include "store/Clock.h"
#include "store/MessageBox.h"

namespace {

struct TTypeTexts {
    const char16_t *Group;
    const char16_t *Amount;
    const char16_t *Maturity;
    int Page;
};

// Types 0 to 5, in the order of the radio buttons.
constexpr TTypeTexts TypeTexts[] = {
    {u"整存整取存单", u"存款金额", u"到期本息合计", 1},
    {u"零存整取存单", u"月存金额", u"到期本息合计", 2},
    {u" 定活两便存单 ", u"存款金额", u"", 3},
    {u"存本取息存单", u"存款金额", u"到期本息合计", 1},
    {u"整存零取存单", u"月取金额", u"到期利息合计", 2},
    {u"教育储蓄存单", u"月存金额", u"到期本息合计", 2},
};

const TTypeTexts *TextsOf(int depositType)
{
    return depositType >= 0 && depositType < int(std::size(TypeTexts)) ? &TypeTexts[depositType] : nullptr;
}

// The formula of the maturity amount for a type of the "zczq" and "lczq" pages.
int FormulaOf(int depositType)
{
    switch (depositType) {
    case TFixedDepositAcct::LumpSum:
    case TFixedDepositAcct::InterestPayout:
        return TFixedDepositAcct::LumpSum;
    case TFixedDepositAcct::MonthlyWithdrawals:
        return TFixedDepositAcct::MonthlyWithdrawals;
    default:
        return TFixedDepositAcct::MonthlyDeposits;
    }
}

} // namespace

int TFixedDepositTerms::TermMonths(int term, int unit)
{
    switch (unit) {
    case UnitYear: return term * 12;
    case UnitMonth: return term;
    default: return 0;
    }
}

bool TFixedDepositTerms::BeginDateAccepted(const QDate &begin, int months)
{
    static const QDate first(1900, 1, 1);
    static const QDate last(9999, 12, 31);
    return begin.isValid() && begin > first && begin <= last.addMonths(-months);
}

double TFixedDepositTerms::AnnualRate(int months, int depositType, int currType)
{
    // The table's rates are read as percentages already.
    return TFixedDepositAcct::GetDepositRate(months, depositType, currType);
}

int TFixedDepositTerms::PageOf(int depositType)
{
    const TTypeTexts *texts = TextsOf(depositType);
    return texts ? texts->Page : 0;
}

Currency TFixedDepositTerms::MaturityAmount(int depositType, bool taxed, double rate, int months, Currency amount,
                                            const QDate &begin)
{
    // The amount is a fixed-point value of four decimals already.
    return Currency::fromDouble(
        TFixedDepositAcct::CalcEndAmount(FormulaOf(depositType), taxed, rate, months, amount.toDouble(), begin));
}

int TFixedDepositTerms::InstalmentsPaid(int months, const QDate &begin, const QDate &today)
{
    if (!begin.isValid() || today < begin)
        return 0;
    const int whole = (today.year() - begin.year()) * 12 + (today.month() - begin.month());
    return std::clamp(whole + 1, 0, std::max(months, 0));
}

Currency TFixedDepositTerms::CurrentBalance(int depositType, Currency monthly, int months, const QDate &begin,
                                            const QDate &today)
{
    const int paid = depositType == TFixedDepositAcct::MonthlyWithdrawals ? months
                                                                            : InstalmentsPaid(months, begin, today);
    return Currency::fromRaw(monthly.raw() * paid);
}

QString TFixedDepositTerms::GroupCaption(int depositType)
{
    const TTypeTexts *texts = TextsOf(depositType);
    return texts ? QString::fromUtf16(texts->Group) : QString();
}

QString TFixedDepositTerms::AmountLabel(int depositType)
{
    const TTypeTexts *texts = TextsOf(depositType);
    return texts ? QString::fromUtf16(texts->Amount) : QString();
}

QString TFixedDepositTerms::MaturityLabel(int depositType)
{
    const TTypeTexts *texts = TextsOf(depositType);
    return texts ? QString::fromUtf16(texts->Maturity) : QString();
}

// --- The wizard ----------------------------------------------------------------------------------

namespace {

const QString NameEmpty = QStringLiteral("账户名称不能为空！");
const QString NameTaken = QStringLiteral("已有相同名称账户！");
const QString NoCurrency = QStringLiteral("请选择本币类型！");

const char16_t *const TypeCaptions[] = {u"整存整取", u"零存整取", u"定活两便", u"存本取息", u"整存零取", u"教育储蓄"};
const char *const TypeButtonNames[] = {"rbZCZQ", "rbLCZQ", "rbDhlb", "rbCbqx", "rbZclq", "rbJycx"};

// A rate in percent as the rate edits show it ("0.######").
QString RateText(double percent)
{
    QString text = QString::number(percent, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// A label and its field in a grid of two columns of pairs.
void AddPair(QGridLayout *grid, int row, int column, QWidget *label, QWidget *field)
{
    grid->addWidget(label, row, column * 2);
    grid->addWidget(field, row, column * 2 + 1);
}

QLabel *NewLabel(const QString &text, QWidget *parent, const QString &name = QString())
{
    auto *label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QCheckBox *NewCheckBox(const QString &text, const QString &name, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QGridLayout *NewDepositGrid(QGroupBox *group)
{
    delete group->layout(); // the two-column grid in place of the group's form
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

// The capital accounts: the cash, current, credit-card and cheque accounts not finished. None is
// chosen until the user picks one (a deposit from outside the book).
void FillCapitalAccts(TLBDropDownList &list)
{
    const int key = list.Key();
    FillAcctDropDown(TIndex::SetOf({1, 2, 3, 4}), 0, list);
    list.SetKey(key);
}

} // namespace

TNewFixedDepositAcct::TNewFixedDepositAcct(QWidget *parent)
    : TAcctGuideMain(parent)
    , m_acct(std::make_unique<TFixedDepositAcct>())
{
    setWindowTitle(QStringLiteral("新建定期账户"));
    BuildPageSel();
    BuildTermPage(Zczq, QStringLiteral("zczq"), QStringLiteral("0"));
    BuildTermPage(Lczq, QStringLiteral("lczq"), QStringLiteral("1"));
    BuildFlexiblePage();

    ConnectTermPage(Zczq);
    ConnectTermPage(Lczq);
    ConnectAddNew(QStringLiteral("Family"), {Zczq.Basic.Owner, Lczq.Basic.Owner, Dhlb.Basic.Owner}, FillOwners);
    ConnectAddNew(QStringLiteral("Currency"), {Zczq.Basic.Currency, Lczq.Basic.Currency, Dhlb.Basic.Currency},
                  FillCurrencies);
    ConnectAddNewAccount({Zczq.CapitalAcct, Lczq.CapitalAcct, Dhlb.CapitalAcct});
    Dhlb.Basic.Currency->OnCloseUp = [this](QObject *) { FillCapitalAccts(*Dhlb.CapitalAcct); };
    for (QPushButton *button : {Zczq.Detail, Lczq.Detail, Dhlb.Detail})
        connect(button, &QPushButton::clicked, this, [this] { ShowDetailClick(); });
    WizardCtrl->OnNextClick = [this](TWizardCtrl *, bool &allow) { WizardCtrlNextClick(allow); };
    WizardCtrl->OnBackClick = [this](TWizardCtrl *, bool &allow) { WizardCtrlBackClick(allow); };
    setFixedSize(540, 430);
}

// The term pages follow the edits of their terms, dates and amounts.
TNewFixedDepositAcct::~TNewFixedDepositAcct()
{
    ReleaseFocusQuietly(*this);
}

// --- Pages ---------------------------------------------------------------------------------------

void TNewFixedDepositAcct::BuildPageSel()
{
    QWidget *page = AddPage(QStringLiteral("Sel"));
    QVBoxLayout *layout = NewPageLayout(page, 6);
    auto *group = new QGroupBox(page);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(24, 16, 24, 16);
    grid->setVerticalSpacing(14);
    for (int type = 0; type < 6; ++type) {
        auto *button = new QRadioButton(QString::fromUtf16(TypeCaptions[type]), group);
        button->setObjectName(QLatin1String(TypeButtonNames[type]));
        TypeButtons[type] = button;
        grid->addWidget(button, type % 3, type / 3);
    }
    TypeButtons[TFixedDepositAcct::LumpSum]->setChecked(true);
    layout->addWidget(group);
    layout->addStretch();
}

QPushButton *TNewFixedDepositAcct::NewDetailButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("详细资料"), parent);
    button->setObjectName(name);
    button->setFixedSize(90, 23);
    return button;
}

void TNewFixedDepositAcct::BuildTermPage(TTermFields &fields, const QString &pageName, const QString &suffix)
{
    QWidget *page = AddPage(pageName);
    QVBoxLayout *layout = NewPageLayout(page, 6);
    QGroupBox *basic = NewGroup(QStringLiteral(" 基本信息 "), page);
    fields.Basic = AddBasicFields(FormOf(basic), suffix);

    fields.Group = NewGroup(TFixedDepositTerms::GroupCaption(pageName == QLatin1String("zczq") ? 0 : 1), page);
    fields.Group->setObjectName(pageName == QLatin1String("zczq") ? QStringLiteral("gbZczq") : QStringLiteral("gbLczq"));
    QGridLayout *grid = NewDepositGrid(fields.Group);
    QWidget *g = fields.Group;

    fields.Term = new QSpinBox(g);
    fields.Term->setObjectName(QStringLiteral("edtTerm") + suffix);
    fields.Term->setRange(1, TFixedDepositTerms::MaxTerm);
    fields.Term->setValue(1);
    fields.TermType = new QComboBox(g);
    fields.TermType->setObjectName(QStringLiteral("cbTermType") + suffix);
    fields.TermType->addItems({QStringLiteral("年"), QStringLiteral("月")});
    fields.TermType->setCurrentIndex(TFixedDepositTerms::UnitMonth);
    QWidget *term = NewFieldRow(g, {fields.Term, fields.TermType}, fields.Term);

    fields.Rate = NewAmountEdit(QStringLiteral("edtRate") + suffix, g);
    fields.Rate->Decimals = 6;
    fields.Rate->SetDisplayFormat({}); // a rate is no amount: as many decimals as it has
    fields.BeginDate = NewDateEdit(QStringLiteral("edtBeginDate") + suffix, g);
    fields.EndDate = NewDateEdit(QStringLiteral("edtEndDate") + suffix, g);
    fields.EndDate->setMaximumDate(QDate(9999, 12, 31));
    fields.EndDate->setEnabled(false);
    fields.MatureLabel = NewLabel(TFixedDepositTerms::MaturityLabel(0), g, suffix == QLatin1String("1") ? QStringLiteral("lbMatureSum") : QString());
    fields.EndSum = NewAmountEdit(QStringLiteral("edtEndSum") + suffix, g);
    fields.CapitalAcct = NewPickList(QStringLiteral("edtCapitalAcct") + suffix, g);
    fields.AmountLabel = NewLabel(TFixedDepositTerms::AmountLabel(0), g, suffix == QLatin1String("1") ? QStringLiteral("lbYcje") : QString());
    fields.InitSum = NewAmountEdit(QStringLiteral("edtInitSum") + suffix, g);
    fields.TaxDeduct = NewCheckBox(QStringLiteral("是否扣除利息税"), QStringLiteral("ckbTaxDeduct") + suffix, g);
    fields.IsRemind = NewCheckBox(QStringLiteral("提醒"), QStringLiteral("ckbIsRemind") + suffix, g);
    fields.AutoMature = NewCheckBox(QStringLiteral("到期自动续存"), QStringLiteral("ckbAutoMature") + suffix, g);

    AddPair(grid, 0, 0, NewLabel(QStringLiteral("存期"), g), term);
    AddPair(grid, 0, 1, NewLabel(QStringLiteral("年利率(%)"), g), fields.Rate);
    AddPair(grid, 1, 0, NewLabel(QStringLiteral("起存日期"), g), fields.BeginDate);
    AddPair(grid, 1, 1, NewLabel(QStringLiteral("到期日期"), g), fields.EndDate);
    AddPair(grid, 2, 0, fields.AmountLabel, fields.InitSum);
    AddPair(grid, 2, 1, fields.MatureLabel, fields.EndSum);
    AddPair(grid, 3, 0, NewLabel(QStringLiteral("资金账户"), g), fields.CapitalAcct);
    if (suffix == QLatin1String("1")) {
        fields.Bala = NewAmountEdit(QStringLiteral("edtBala1"), g);
        AddPair(grid, 3, 1, NewLabel(QStringLiteral("当前余额"), g), fields.Bala);
    }
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(fields.TaxDeduct);
    boxes->addWidget(fields.IsRemind);
    boxes->addWidget(fields.AutoMature);
    boxes->addStretch();
    fields.Detail = NewDetailButton(QStringLiteral("btnAcctDetail") + suffix, g);
    boxes->addWidget(fields.Detail);
    grid->addLayout(boxes, 4, 0, 1, 4);

    layout->addWidget(basic);
    layout->addWidget(fields.Group);
    layout->addStretch();
}

void TNewFixedDepositAcct::BuildFlexiblePage()
{
    QWidget *page = AddPage(QStringLiteral("dhlb"));
    QVBoxLayout *layout = NewPageLayout(page, 6);
    QGroupBox *basic = NewGroup(QStringLiteral(" 基本信息 "), page);
    Dhlb.Basic = AddBasicFields(FormOf(basic), QStringLiteral("2"));

    Dhlb.Group = NewGroup(TFixedDepositTerms::GroupCaption(TFixedDepositAcct::Flexible), page);
    Dhlb.Group->setObjectName(QStringLiteral("gbDhlb"));
    QGridLayout *grid = NewDepositGrid(Dhlb.Group);
    QWidget *g = Dhlb.Group;
    Dhlb.InitSum = NewAmountEdit(QStringLiteral("edtInitSum2"), g);
    Dhlb.BeginDate = NewDateEdit(QStringLiteral("edtBeginDate2"), g);
    Dhlb.CapitalAcct = NewPickList(QStringLiteral("edtCapitalAcct2"), g);
    Dhlb.TaxDeduct = NewCheckBox(QStringLiteral("是否扣除利息税"), QStringLiteral("ckbTaxDeduct2"), g);
    AddPair(grid, 0, 0, NewLabel(QStringLiteral("存款金额"), g), Dhlb.InitSum);
    AddPair(grid, 0, 1, NewLabel(QStringLiteral("起存日期"), g), Dhlb.BeginDate);
    AddPair(grid, 1, 0, NewLabel(QStringLiteral("资金账户"), g), Dhlb.CapitalAcct);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(Dhlb.TaxDeduct);
    boxes->addStretch();
    Dhlb.Detail = NewDetailButton(QStringLiteral("btnAcctDetail2"), g);
    boxes->addWidget(Dhlb.Detail);
    grid->addLayout(boxes, 2, 0, 1, 4);

    layout->addWidget(basic);
    layout->addWidget(Dhlb.Group);
    layout->addStretch();
}

void TNewFixedDepositAcct::ConnectTermPage(TTermFields &fields)
{
    TTermFields *f = &fields;
    connect(f->Term, &QSpinBox::editingFinished, this, [this, f] { TermChange(*f, f->Term); });
    connect(f->TermType, &QComboBox::activated, this, [this, f] { TermChange(*f, f->TermType); });
    connect(f->BeginDate, &QDateTimeEdit::editingFinished, this, [this, f] { TermChange(*f, f->BeginDate); });
    f->InitSum->OnChange = [this, f](TLBCalcuEdit *) { AmountChange(*f); };
    f->Rate->OnChange = [this, f](TLBCalcuEdit *) {
        if (f->Rate->Value() > Currency::fromInt(100))
            f->Rate->setText(QStringLiteral("100")); // at most 100 %
        AmountChange(*f);
    };
    connect(f->TaxDeduct, &QCheckBox::clicked, this, [this, f] { AmountChange(*f); });
    connect(f->IsRemind, &QCheckBox::toggled, this, [f](bool on) {
        f->AutoMature->setEnabled(on);
        if (!on)
            f->AutoMature->setChecked(false);
    });
    // The capital accounts are listed again, and the rate of the currency proposed.
    f->Basic.Currency->OnCloseUp = [this, f](QObject *) {
        FillCapitalAccts(*f->CapitalAcct);
        TermChange(*f, f->Basic.Currency);
    };
}

void TNewFixedDepositAcct::ConnectAddNewAccount(const QList<TLBDropDownList *> &lists)
{
    for (TLBDropDownList *list : lists) {
        list->OnAddNew = [lists, list](QObject *, int &newId, bool &displayNewText) {
            displayNewText = false;
            TMainCtrl *ctrl = MainCtrl();
            const int id = ctrl ? ctrl->AddNewAccount(*list, false) : 0;
            for (TLBDropDownList *each : lists)
                FillCapitalAccts(*each);
            if (id <= 0 || list->IndexOfKey(id) < 0)
                return;
            list->SetKey(id);
            newId = id;
        };
    }
}

// --- Running -------------------------------------------------------------------------------------

void TNewFixedDepositAcct::Start(int)
{
    m_result = 0;
    m_type = TFixedDepositAcct::LumpSum;
    m_visited = false;
    BindNoteBook(PageSel);
    const TFixedDepositAcct &acct = *m_acct;
    for (const TBasicFields &basic : {Zczq.Basic, Lczq.Basic, Dhlb.Basic}) {
        FillOwners(*basic.Owner);
        FillCurrencies(*basic.Currency);
        ShowBasicFields(basic, acct);
    }
    for (TLBDropDownList *capital : {Zczq.CapitalAcct, Lczq.CapitalAcct, Dhlb.CapitalAcct}) {
        capital->SetKey(0);
        FillCapitalAccts(*capital);
    }
    for (TTermFields *fields : {&Zczq, &Lczq}) {
        fields->InitSum->SetValue(Currency::fromDouble(acct.InitSum));
        fields->Rate->setText(RateText(acct.GetYRate()));
        fields->BeginDate->SetDate(acct.BeginDate);
        fields->EndDate->SetDate(acct.EndDate);
        fields->TaxDeduct->setChecked(acct.TaxDeduct);
        fields->IsRemind->setChecked(acct.GetIsRemind());
        fields->AutoMature->setChecked(acct.GetAutoMature());
        fields->AutoMature->setEnabled(acct.GetIsRemind());
    }
    Dhlb.InitSum->SetValue(Currency::fromDouble(acct.InitSum));
    Dhlb.BeginDate->SetDate(Clock::today());
    Dhlb.TaxDeduct->setChecked(acct.TaxDeduct);
}

int TNewFixedDepositAcct::ChosenType() const
{
    for (int type = 0; type < 6; ++type)
        if (TypeButtons[type]->isChecked())
            return type;
    return TFixedDepositAcct::LumpSum;
}

void TNewFixedDepositAcct::WizardCtrlNextClick(bool &allowChange)
{
    if (NoteBook->currentIndex() != PageSel)
        return;
    allowChange = false; // the page of the type, not the next one
    const int previousPage = TFixedDepositTerms::PageOf(m_type);
    const TBasicFields &previous = BasicOfType();
    const bool visited = m_visited;
    m_type = ChosenType();
    const int page = TFixedDepositTerms::PageOf(m_type);
    // What was typed on the page of an earlier type goes with the user.
    if (visited && previousPage != page)
        CopyBasicFields(previous, BasicOfType());
    m_visited = true;
    if (page == PageDhlb) {
        WizardCtrl->SetPageIndex(PageDhlb);
        WizardCtrl->SetFinished(true);
        return;
    }
    TTermFields &fields = page == PageZczq ? Zczq : Lczq;
    fields.Group->setTitle(TFixedDepositTerms::GroupCaption(m_type));
    fields.AmountLabel->setText(TFixedDepositTerms::AmountLabel(m_type));
    fields.MatureLabel->setText(TFixedDepositTerms::MaturityLabel(m_type));
    if (page == PageLczq) {
        const bool education = m_type == TFixedDepositAcct::Education;
        Lczq.TaxDeduct->setChecked(!education && m_acct->TaxDeduct);
        Lczq.TaxDeduct->setVisible(!education);
    }
    WizardCtrl->SetPageIndex(page);
    WizardCtrl->SetFinished(true);
    // The proposals of the type: its rate, and the amounts by its formula.
    TermChange(fields, nullptr);
}

void TNewFixedDepositAcct::WizardCtrlBackClick(bool &allowChange)
{
    allowChange = false;
    WizardCtrl->SetPageIndex(PageSel);
}

void TNewFixedDepositAcct::done(int result)
{
    // The begin date or the term left as the wizard closes (Esc) is not checked on the way out.
    ReleaseFocusQuietly(*this);
    TAcctGuideMain::done(result);
}

void TNewFixedDepositAcct::TermChange(TTermFields &fields, QWidget *left)
{
    const int months = TFixedDepositTerms::TermMonths(fields.Term->value(), fields.TermType->currentIndex());
    const QDate begin = fields.BeginDate->date();
    if (!TFixedDepositTerms::BeginDateAccepted(begin, months)) {
        Refuse(TFixedDepositTerms::BeginDateRefused, left);
        return;
    }
    fields.EndDate->SetDate(TFixedDepositTerms::EndDate(begin, months));
    fields.Rate->setText(
        RateText(TFixedDepositTerms::AnnualRate(months, m_type, fields.Basic.Currency->Key())));
    AmountChange(fields);
}

void TNewFixedDepositAcct::AmountChange(TTermFields &fields)
{
    const int months = TFixedDepositTerms::TermMonths(fields.Term->value(), fields.TermType->currentIndex());
    const QDate begin = fields.BeginDate->date();
    if (!begin.isValid())
        return; // nothing is worked out from a begin date the edit does not show
    const Currency amount = fields.InitSum->Value();
    const bool taxed = !fields.TaxDeduct->isHidden() && fields.TaxDeduct->isChecked();
    if (fields.Bala)
        fields.Bala->SetValue(TFixedDepositTerms::CurrentBalance(m_type, amount, months, begin, Clock::today()));
    const double rate = fields.Rate->Value().toDouble();
    fields.EndSum->SetValue(TFixedDepositTerms::MaturityAmount(m_type, taxed, rate, months, amount, begin));
}

TBasicFields &TNewFixedDepositAcct::BasicOfType()
{
    switch (TFixedDepositTerms::PageOf(m_type)) {
    case PageLczq: return Lczq.Basic;
    case PageDhlb: return Dhlb.Basic;
    default: return Zczq.Basic;
    }
}

void TNewFixedDepositAcct::ShowDetailClick()
{
    TAcctDetailDlg::ShowDetail(BasicOfType().Name->text(), m_acct->Detail(), QStringLiteral("账户"));
}

// --- Finish --------------------------------------------------------------------------------------

bool TNewFixedDepositAcct::CheckInput()
{
    TBasicFields &basic = BasicOfType();
    if (!CheckNameAndCurrency(*basic.Name, *basic.Currency, *m_acct, {NameEmpty, NameTaken, NoCurrency}))
        return false;
    return CheckAmounts() && ConfirmOpeningDeposit(basic.Currency->Key());
}

bool TNewFixedDepositAcct::ConfirmOpeningDeposit(int currency) const
{
    const Currency amount = OpeningAmount();
    if (amount.isZero())
        return true;
    // The deposit is funded from an account that may not have existed on its day, or not hold it.
    const QDate date = OpeningDate();
    const int capital = OpeningCapitalAcct();
    if (IsUnusualEntryDate(date, {capital}, 0) && !AskYesNoDefaultNo(UnusualDateQuestion(date)))
        return false;
    const QString overdraft = OverdraftQuestion({capital, currency, amount}, date, 0);
    return overdraft.isEmpty() || AskYesNoDefaultNo(overdraft);
}

bool TNewFixedDepositAcct::CheckAmounts()
{
    const int page = TFixedDepositTerms::PageOf(m_type);
    // A begin date refused on leaving it is still in its edit, with the dates of the one before.
    if (page != PageDhlb) {
        const TTermFields &fields = page == PageZczq ? Zczq : Lczq;
        const int months = TFixedDepositTerms::TermMonths(fields.Term->value(), fields.TermType->currentIndex());
        if (!TFixedDepositTerms::BeginDateAccepted(fields.BeginDate->date(), months))
            return Refuse(TFixedDepositTerms::BeginDateRefused, fields.BeginDate);
    } else if (!TFixedDepositTerms::BeginDateAccepted(Dhlb.BeginDate->date(), 0)) {
        return Refuse(TFixedDepositTerms::BeginDateRefused, Dhlb.BeginDate);
    }
    if (!CheckAmountTexts(PageAmountEdits()))
        return false;
    TLBCalcuEdit *amount = page == PageZczq ? Zczq.InitSum : page == PageLczq ? Lczq.InitSum : Dhlb.InitSum;
    const QString label = page == PageDhlb ? TFixedDepositTerms::AmountLabel(m_type)
                                           : (page == PageZczq ? Zczq : Lczq).AmountLabel->text();
    if (amount->Value() < Currency())
        return Refuse(label + QStringLiteral("不能小于0！"), amount);
    // An opening deposit without a capital account is taken: its money comes from outside the book.
    return true;
}

QList<QLineEdit *> TNewFixedDepositAcct::PageAmountEdits() const
{
    switch (TFixedDepositTerms::PageOf(m_type)) {
    case PageLczq: return {Lczq.InitSum, Lczq.EndSum, Lczq.Bala};
    case PageDhlb: return {Dhlb.InitSum};
    default: return {Zczq.InitSum, Zczq.EndSum};
    }
}

Currency TNewFixedDepositAcct::OpeningAmount() const
{
    switch (TFixedDepositTerms::PageOf(m_type)) {
    case PageLczq: return Lczq.Bala->Value();
    case PageDhlb: return Dhlb.InitSum->Value();
    default: return Zczq.InitSum->Value();
    }
}

QDate TNewFixedDepositAcct::OpeningDate() const
{
    switch (TFixedDepositTerms::PageOf(m_type)) {
    case PageLczq: return Clock::today();
    case PageDhlb: return Dhlb.BeginDate->date();
    default: return Zczq.BeginDate->date();
    }
}

int TNewFixedDepositAcct::OpeningCapitalAcct() const
{
    switch (TFixedDepositTerms::PageOf(m_type)) {
    case PageLczq: return Lczq.CapitalAcct->Key();
    case PageDhlb: return Dhlb.CapitalAcct->Key();
    default: return Zczq.CapitalAcct->Key();
    }
}

void TNewFixedDepositAcct::StoreTermPage(const TTermFields &fields)
{
    TFixedDepositAcct &acct = *m_acct;
    acct.InitSum = fields.InitSum->Value().toDouble();
    acct.SetYRate(fields.Rate->Value().toDouble());
    acct.Term = TFixedDepositTerms::TermMonths(fields.Term->value(), fields.TermType->currentIndex());
    acct.BeginDate = fields.BeginDate->date();
    acct.EndDate = fields.EndDate->date();
    acct.EndAmount = fields.EndSum->Value().toDouble();
    acct.TaxDeduct = !fields.TaxDeduct->isHidden() && fields.TaxDeduct->isChecked();
    acct.SetIsRemind(fields.IsRemind->isChecked());
    acct.SetAutoMature(fields.IsRemind->isChecked() && fields.AutoMature->isChecked());
}

void TNewFixedDepositAcct::StoreFlexiblePage()
{
    TFixedDepositAcct &acct = *m_acct;
    acct.InitSum = Dhlb.InitSum->Value().toDouble();
    acct.BeginDate = Dhlb.BeginDate->date();
    acct.TaxDeduct = Dhlb.TaxDeduct->isChecked();
    acct.SetIsRemind(false);
}

bool TNewFixedDepositAcct::SaveOpeningDeposit(const TStdAcct &acct) const
{
    const Currency amount = OpeningAmount();
    if (amount.isZero())
        return true;
    TFixedLZDeposit deposit;
    deposit.SetOutAcct(OpeningCapitalAcct());
    deposit.SetInAcct(acct.ID);
    deposit.SetCurrency(acct.CurrType);
    deposit.SetAmount(amount);
    deposit.PersonID = acct.Owner;
    deposit.Description = OpeningText(acct.Name);
    deposit.TransDate = DateToDateTime(OpeningDate());
    return deposit.Save();
}

bool TNewFixedDepositAcct::SaveAccount()
{
    TFixedDepositAcct &acct = *m_acct;
    const TBasicFields &basic = BasicOfType();
    acct.DepositType = uint8_t(m_type);
    TakeBasicFields(basic, acct);
    acct.Name = acct.Name.trimmed();
    switch (TFixedDepositTerms::PageOf(m_type)) {
    case PageZczq: StoreTermPage(Zczq); break;
    case PageLczq: StoreTermPage(Lczq); break;
    default: StoreFlexiblePage(); break;
    }
    return SaveNewAccount(acct, [this](const TStdAcct &saved) { return SaveOpeningDeposit(saved); });
}
