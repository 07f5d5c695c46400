/*
 * Exchanges money between two accounts of different currencies and ties together the outgoing
 * amount, the incoming amount and the rate. Choosing an account rebuilds the quotation from the
 * cached price, and a click on the quotation swaps its currencies. When the focus leaves a changed
 * amount, the event filter has the other amount filled from the rate if it is not yet above zero.
 * Filled and loaded amounts are kept beside the edits at full precision until the user types, and
 * outflow and saving read them through AmountOf. m_direction tells which currency is quoted and
 * becomes the sign of the stored Price.
 */
#include "entry/dialogs/CurrChgXferDlg.h"

#include "model/CurrExchangeCalc.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "entry/EntryWidgets.h"
#include "entry/dialogs/AmountCheck.h"
#include "model/DicTableUT.h"
#include "model/PriceMemory.h"
#include "model/Xfer.h"

namespace {

// The right column holds a line of two amounts with their labels.
constexpr int QuoteLineWidth = 320;

// Cash, current, credit card, cheque and foreign-exchange accounts.
unsigned exchangeAccountKinds() { return TIndex::SetOf({1, 2, 3, 4, 12}); }
constexpr int AnyCapitalLink = 3;
// Agrees with the four places in edRate's display format; change both together.
constexpr int RateDecimals = 4;

// No account (-1) gives an empty name. ReverseQuotation and AutoFill test LbCurr2 for empty text
// to see whether an incoming currency is known.
QString currencyName(int currency) { return currency > 0 ? GetCurrencyName(currency) : QString(); }

} // namespace

void TClickLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    // Reacts to the press of the left button, not to its release; a label without a handler does
    // nothing.
    if (OnClick && event->button() == Qt::LeftButton)
        OnClick();
}

TCurrChgXferDlgFm::TCurrChgXferDlgFm(QWidget *parent)
    : TTransDlgFm(parent)
{
    setWindowTitle(QStringLiteral("货币兑换"));
    SetHeader(QStringLiteral("货币兑换"));
    selAcctOut = NewPickList(QStringLiteral("selAcctOut"), QStringLiteral("ID"), QStringLiteral("Name"), false);
    selAcctIn = NewPickList(QStringLiteral("selAcctIn"), QStringLiteral("ID"), QStringLiteral("Name"), false);
    edAmountOut = NewAmountEdit(QStringLiteral("edAmountOut"));
    edAmountIn = NewAmountEdit(QStringLiteral("edAmountIn"));
    selPerson = NewPickList(QStringLiteral("selPerson"), QStringLiteral("ID"), QStringLiteral("Name"), true);

    // Two lines: "兑换比率为" with the quotation "每100" + currency + "兑换", the rate and the other
    // currency; then the outgoing amount, "兑换为" and the incoming amount.
    auto *quote = new QWidget(RzPanel1);
    quote->setObjectName(QStringLiteral("pnQuote"));
    LbCurr1 = new TClickLabel(quote);
    LbCurr1->setObjectName(QStringLiteral("LbCurr1"));
    edRate = new TLBCalcuEdit(quote);
    edRate->setObjectName(QStringLiteral("edRate"));
    // Without a validator the edit itself does not restrict the text: eventFilter drops a typed
    // minus, and Factor and CheckInput judge the rest.
    edRate->setValidator(nullptr);
    edRate->Decimals = RateDecimals;
    edRate->SetDisplayFormat(QStringLiteral("0.0000"));
    edRate->SetValue(Currency());
    LbCurr2 = new TClickLabel(quote);
    LbCurr2->setObjectName(QStringLiteral("LbCurr2"));
    for (TClickLabel *label : {LbCurr1, LbCurr2}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(palette);
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
        label->setCursor(Qt::PointingHandCursor);
        // The number keeps its digits but changes its meaning, so the focus goes to the rate for
        // correction. An amount edit loses the focus only at that point, after the reversal, so
        // AutoFill already works with the new direction.
        label->OnClick = [this] {
            ReverseQuotation();
            edRate->setFocus();
        };
    }
    auto *layout = new QHBoxLayout(quote);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(LbCurr1);
    layout->addWidget(edRate, 1);
    layout->addWidget(LbCurr2);

    auto *amounts = new QWidget(RzPanel1);
    amounts->setObjectName(QStringLiteral("pnAmounts"));
    Label3 = new QLabel(QStringLiteral("兑换为"), amounts);
    LbInCurr = new QLabel(QStringLiteral("转入金额"), amounts);
    auto *amountLine = new QHBoxLayout(amounts);
    amountLine->setContentsMargins(0, 0, 0, 0);
    amountLine->setSpacing(5);
    amountLine->addWidget(edAmountOut, 1);
    amountLine->addWidget(Label3);
    amountLine->addWidget(LbInCurr);
    amountLine->addWidget(edAmountIn, 1);

    SetControlWidth(QuoteLineWidth);
    AddDateRow();
    AddRow(QStringLiteral("换出账户"), selAcctOut);
    AddRow(QStringLiteral("换入账户"), selAcctIn);
    Label6 = AddRow(QStringLiteral("兑换比率为"), quote);
    LbOutCurr = AddRow(QStringLiteral("转出金额"), amounts);
    AddRow(QStringLiteral("人员"), selPerson);
    AddDescriptionRow();
    FinishLayout();

    for (TLBDropDownList *list : {selAcctOut, selAcctIn}) {
        // Each account choice replaces the rate, a typed one included.
        list->OnCloseUp = [this](QObject *) { ApplyQuotation(); };
        list->OnAddNew = [list](QObject *, int &newId, bool &) { newId = TransDlgPickLists::AddNewAccount(*list); };
    }
    TransDlgPickLists::InstallAddNew(*selPerson, QStringLiteral("FAMILY"));
    for (TLBCalcuEdit *edit : {edAmountOut, edAmountIn}) {
        // Marks that an amount has changed since the last fill; passing through an unchanged edit
        // fills nothing.
        edit->OnChange = [this](TLBCalcuEdit *) { m_changed = true; };
        edit->installEventFilter(this);
    }
    // Qt sends textEdited only for the user's own editing, not for text set by the program, so
    // SetFilled can show a value without dropping its exact amount.
    connect(edAmountOut, &QLineEdit::textEdited, this, [this] { m_exactOut.reset(); });
    connect(edAmountIn, &QLineEdit::textEdited, this, [this] { m_exactIn.reset(); });
    edRate->installEventFilter(this);
}

// The amounts' edits note their changes.
TCurrChgXferDlgFm::~TCurrChgXferDlgFm()
{
    // Done while the members still exist, since the handlers of an edit that loses focus later
    // would write to them.
    ReleaseFocusQuietly(*this);
}

std::unique_ptr<TStdTransaction> TCurrChgXferDlgFm::NewTransactionObject(int store) const
{
    return std::make_unique<TCurrChgXfer>(store);
}

bool TCurrChgXferDlgFm::eventFilter(QObject *watched, QEvent *event)
{
    // The rate takes no sign from the user: in the stored Price the sign means the direction.
    if (watched == edRate && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->text() == QLatin1String("-"))
        return true;
    // A popup such as the context menu takes the focus only for a while and does not count as
    // leaving the edit. The event is still passed on afterwards, so the edit handles its own loss
    // of focus.
    if ((watched == edAmountOut || watched == edAmountIn) && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        AutoFill(watched == edAmountOut);
    return TTransDlgFm::eventFilter(watched, event);
}

void TCurrChgXferDlgFm::FillAccounts(TLBDropDownList &list, int extraAcct)
{
    FillAcctDropDown(exchangeAccountKinds(), 0, list, AnyCapitalLink, QString(), extraAcct);
}

void TCurrChgXferDlgFm::SetQuote(int quoted, int other)
{
    // The two currencies and their labels change only here, which keeps the text in step with
    // m_quoted and m_other.
    m_quoted = quoted;
    m_other = other;
    LbCurr1->setText(QStringLiteral("每100") + currencyName(quoted) + QStringLiteral("兑换"));
    LbCurr2->setText(currencyName(other));
}

void TCurrChgXferDlgFm::ApplyQuotation()
{
    const int in = selAcctIn->Key() > 0 ? GetAcctCurrency(selAcctIn->Key(), true) : -1;
    const int out = selAcctOut->Key() > 0 ? GetAcctCurrency(selAcctOut->Key(), true) : -1;
    SetQuote(out, in);
    // Stays 0 when one account is missing or no price is found, and CheckInput refuses a zero
    // rate. A cached price of 7.1 is shown as 710 per 100.
    long double rate = 0;
    // Two empty sides (-1 and -1) also count as equal and give 100; ClearForNew sets the rate to
    // zero afterwards.
    if (in == out) {
        rate = 100;
    } else if (in > 0 && out > 0 && PriceMemory()) {
        // A pair the cache links by no price gets no proposal: parity would be a made-up rate.
        rate = PriceMemory()->TryGetPrice(out, in).value_or(0.0L) * 100;
    }
    edRate->SetValue(Currency::fromDouble(double(rate)));
    // Direction 1 means the outgoing currency is the quoted one, matching the SetQuote call above.
    m_direction = 1;
    LbOutCurr->setText(QStringLiteral("转出") + currencyName(out));
    LbInCurr->setText(QStringLiteral("转入") + currencyName(in));
}

void TCurrChgXferDlgFm::ReverseQuotation()
{
    // With no incoming currency, or the same one on both sides, there is nothing to swap.
    if (LbCurr2->text().isEmpty() || m_quoted == m_other)
        return;
    SetQuote(m_other, m_quoted);
    m_direction = m_direction == 1 ? 2 : 1;
}

long double TCurrChgXferDlgFm::Factor() const
{
    Currency rateValue;
    // Unreadable text gives 0 as well, and this test keeps the division below from meeting a zero
    // rate.
    if (!AmountCheck::Read(edRate->text(), rateValue) || rateValue <= Currency())
        return 0;
    const long double rate = (long double)rateValue.raw() / Currency::Scale;
    // A rate of 710 gives 7.1 incoming units per outgoing unit in direction 1, and 100 / 710 =
    // 0.1408 in direction 2.
    return m_direction == 1 ? rate / 100 : 100 / rate;
}

Currency TCurrChgXferDlgFm::AmountOf(const TLBCalcuEdit *edit) const
{
    // Any edit other than edAmountOut is taken for the incoming one, so pass only the two amount
    // edits.
    const std::optional<Currency> &exact = edit == edAmountOut ? m_exactOut : m_exactIn;
    // The text may show fewer decimals than the amount has; reading it back would lose them.
    if (exact)
        return *exact;
    Currency amount;
    ReadAmount(edit, amount);
    return amount;
}

void TCurrChgXferDlgFm::SetFilled(TLBCalcuEdit *edit, long double value)
{
    // Exact means the resolution of Currency, not the decimals on display.
    const Currency exact = Currency::fromDouble(double(value));
    edit->SetValue(exact);
    (edit == edAmountOut ? m_exactOut : m_exactIn) = exact;
}

void TCurrChgXferDlgFm::AutoFill(bool leftOut)
{
    // Returning here keeps m_changed set, so a fill can still happen once the incoming currency is
    // known.
    if (!m_changed || LbCurr2->text().isEmpty())
        return;
    const long double factor = Factor();
    TLBCalcuEdit *other = leftOut ? edAmountIn : edAmountOut;
    // An amount already above zero is not overwritten, so correcting one amount later leaves the
    // other as it is.
    if (AmountOf(other) <= Currency() && factor > 0) {
        const long double from = (long double)AmountOf(leftOut ? edAmountOut : edAmountIn).raw() / Currency::Scale;
        SetFilled(other, leftOut ? CalcInAmount(factor, from) : CalcOutAmount(factor, from));
    }
    // Cleared last, because filling the other edit may set it again through OnChange.
    m_changed = false;
}

void TCurrChgXferDlgFm::Prepare(TStdTransaction *transaction)
{
    FillPersonDropDown(0, *selPerson);
    auto *given = dynamic_cast<TXfer *>(transaction);
    if (given) {
        TakeTransaction(given);
        FillAccounts(*selAcctOut, given->GetOutAcct());
        FillAccounts(*selAcctIn, given->GetInAcct());
        PresetAcct = given->GetOutAcct();
        selAcctOut->SetKey(given->GetOutAcct());
        selAcctIn->SetKey(given->GetInAcct());
        selPerson->SetKey(given->PersonID);
        edAmountOut->SetValue(given->GetOutAmount());
        edAmountIn->SetValue(given->GetInAmount());
        // Keeps the stored amounts, so saving an entry without retyping them does not round them
        // to the text shown.
        m_exactOut = given->GetOutAmount();
        m_exactIn = given->GetInAmount();
        edDescription->setText(given->Description);
        ApplyQuotation();
        // Must follow ApplyQuotation, which puts in the cached rate and direction 1. A Price of
        // -7.1 is shown as 710 and then reversed to direction 2.
        edRate->SetValue(Currency::fromDouble(std::fabs(given->Price * 100)));
        if (given->Price < 0)
            ReverseQuotation();
        // Setting the amounts may have marked them as changed; a freshly loaded entry must not
        // fill anything when the focus moves.
        m_changed = false;
    } else {
        FillAccounts(*selAcctOut, 0);
        FillAccounts(*selAcctIn, 0);
        TakeTransaction(nullptr);
        ClearForNew();
    }
}

void TCurrChgXferDlgFm::ClearForNew()
{
    TTransDlgFm::ClearForNew();
    selAcctOut->SetKey(PresetAcct);
    selAcctIn->SetKey(0);
    ApplyQuotation();
    // A new entry starts without a rate, whatever ApplyQuotation has just proposed.
    edRate->SetValue(Currency());
    edAmountOut->SetValue(Currency());
    edAmountIn->SetValue(Currency());
    // Setting the edits to zero does not raise textEdited, so without these resets AmountOf would
    // still return the previous entry's amounts.
    m_exactOut.reset();
    m_exactIn.reset();
    selPerson->SetKey(0);
    m_changed = false;
}

QList<int> TCurrChgXferDlgFm::EntryAccounts() const
{
    return {selAcctOut->Key(), selAcctIn->Key()};
}

QList<TEntryOutflow> TCurrChgXferDlgFm::EntryOutflows() const
{
    // Uses the amount at full precision, the same value that SaveTransaction books.
    return {{selAcctOut->Key(), GetAcctCurrency(selAcctOut->Key(), true), AmountOf(edAmountOut)}};
}

bool TCurrChgXferDlgFm::CheckInput()
{
    if (!TTransDlgFm::CheckInput())
        return false;
    const int out = selAcctOut->Key();
    const int in = selAcctIn->Key();
    if (out <= 0)
        return Refuse(QStringLiteral("请选择换出账户"), selAcctOut);
    if (in <= 0)
        return Refuse(QStringLiteral("请选择换入账户"), selAcctIn);
    if (out == in)
        return Refuse(QStringLiteral("转入转出账户不能相同"), selAcctIn);
    if (GetAcctCurrency(out, true) == GetAcctCurrency(in, true))
        return Refuse(QStringLiteral("转入转出货币不能相同，请使用转账功能"), selAcctOut);
    // The order of the rows is the order of checking: rate, outgoing, incoming. The first failure
    // ends the check, so one message appears at a time.
    const struct {
        TLBCalcuEdit *edit;
        const char16_t *empty;
        const char16_t *notPositive;
    } numbers[] = {{edRate, u"请输入兑换牌价", u"兑换牌价不能为零和负数"},
                   {edAmountOut, u"请输入卖出金额", u"卖出金额不能为零和负数"},
                   {edAmountIn, u"请输入买入金额", u"买入金额不能为零和负数"}};
    for (const auto &number : numbers)
        if (!CheckEnteredAmount(number.edit, QString::fromUtf16(number.empty), QString::fromUtf16(number.notPositive)))
            return false;
    return true;
}

int TCurrChgXferDlgFm::SaveTransaction()
{
    TXfer &xfer = TransactionAs<TXfer>();
    xfer.SetOutAcct(selAcctOut->Key());
    xfer.SetInAcct(selAcctIn->Key());
    xfer.SetOutAmount(AmountOf(edAmountOut));
    xfer.InAmount = AmountOf(edAmountIn);
    Currency rate;
    ReadAmount(edRate, rate);
    const double price = rate.toDouble() / 100;
    // A rate of 710 is stored as 7.1 in direction 1 and as -7.1 in direction 2; Prepare turns the
    // sign back into the direction.
    xfer.Price = m_direction == 1 ? price : -price;
    xfer.PersonID = selPerson->Key();
    return StoreTransaction();
}
