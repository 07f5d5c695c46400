/*
 * Works out either the selling price that reaches a target return on a holding or the return that
 * a selling price gives. The option chosen decides which of edtProfitRate and edtSellPrice is
 * typed and which is the read-only result. Calculate runs CheckInput first, then CalcSellPrice,
 * which leaves the search to TCalcSecuPrice, or CalcProfitRate, which computes the return directly
 * from the sale value, the cost and the fee. Preset fills in the holding and returns the dialog to
 * its starting option.
 */
#include "entry/calculators/SecuPriceCalc.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "entry/calculators/CalcForm.h"
#include "model/BondCalc.h"
#include "model/BussAccountUT.h"
#include "model/PowerApproach.h"
#include "model/StdTransObject.h"
#include "store/Utils.h"
#include "store/platform/UserInterface.h"

namespace {

// Securities of these types have their price divided by 100 before it is multiplied by the
// quantity, as CalcProfitRate does.
bool isBondType(int secuType)
{
    return secuType == 3 || secuType == 4;
}

// The edit's number; the fallback for a text that is no number.
double numberOr(const QLineEdit *edit, double fallback)
{
    // Callers pass a fallback that fails their own test, so that text which is no number and a
    // number out of range get the same warning: -1 for amounts that must be positive, -100 for the
    // return.
    double value = 0;
    return ReadFloat(edit, value) ? value : fallback;
}

} // namespace

TSecuPriceCalcFm::TSecuPriceCalcFm(QWidget *parent)
    : TDialogForm(parent), m_solver(std::make_unique<TCalcSecuPrice>())
{
    setWindowTitle(QStringLiteral("证券目标收益和价格计算器"));
    setObjectName(QStringLiteral("SecuPriceCalcFm"));
    rgCalcOption = new QGroupBox(QStringLiteral(" 计算选项 "), this);
    rgCalcOption->setObjectName(QStringLiteral("rgCalcOption"));
    rbSellPrice = new QRadioButton(QStringLiteral("计算卖出单价"), rgCalcOption);
    rbProfitRate = new QRadioButton(QStringLiteral("计算目标收益率"), rgCalcOption);
    auto *options = new QHBoxLayout(rgCalcOption);
    options->addWidget(rbSellPrice);
    options->addWidget(rbProfitRate);

    lblAcctCaption = new QLabel(QStringLiteral("证券账户"), this);
    lblAcctName = new QLabel(this);
    lblAcctName->setObjectName(QStringLiteral("lblAcctName"));
    ddlAcct = new TLBDropDownList(this);
    ddlAcct->setObjectName(QStringLiteral("ddlAcct"));
    ddlAcct->KeyField = QStringLiteral("ID");
    ddlAcct->DispField = QStringLiteral("Name");
    // While this list is hidden, FeeAccount uses the preset account and CheckInput does not ask
    // for one.
    ddlAcct->hide();
    ddlSecurity = new TLBDropDownList(this);
    ddlSecurity->setObjectName(QStringLiteral("ddlSecurity"));
    ddlSecurity->setFixedHeight(21);
    const QString keys = QStringLiteral("-.");
    edtCost = NewNumberEdit(this, QStringLiteral("edtCost"), 13, keys);
    edtQuantity = NewNumberEdit(this, QStringLiteral("edtQuantity"), 14, keys);
    edtProfitRate = NewNumberEdit(this, QStringLiteral("edtProfitRate"), 14, keys);
    edtSellPrice = NewNumberEdit(this, QStringLiteral("edtSellPrice"), 14, keys);
    btnCalc = NewButton(this, QStringLiteral("btnCalc"), QStringLiteral("计算"));
    btnClose = NewButton(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));

    auto *grid = NewFieldGrid();
    grid->addWidget(lblAcctCaption, 0, 0);
    grid->addWidget(lblAcctName, 0, 1);
    AddFieldRow(*grid, 1, QStringLiteral("证券代码"), ddlSecurity);
    AddFieldRow(*grid, 2, QStringLiteral("持仓总成本"), edtCost);
    AddFieldRow(*grid, 3, QStringLiteral("持仓数量"), edtQuantity);
    AddFieldRow(*grid, 4, QStringLiteral("目标收益率(%)"), edtProfitRate);
    AddFieldRow(*grid, 5, QStringLiteral("卖出单价"), edtSellPrice);
    QHBoxLayout *buttons = ButtonRow({btnCalc, btnClose});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(rgCalcOption);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    setFixedSize(400, 320);

    FillSecurityDropDown(*ddlSecurity);
    for (QRadioButton *option : {rbSellPrice, rbProfitRate})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OptionChanged();
        });
    // Each of these two handlers acts just when its edit is the input. Writing the result field
    // therefore does not wipe the input, and the two edits do not keep resetting each other.
    connect(edtProfitRate, &QLineEdit::textChanged, this, [this] {
        if (rbSellPrice->isChecked())
            edtSellPrice->setText(CalculatedText());
    });
    connect(edtSellPrice, &QLineEdit::textChanged, this, [this] {
        if (rbProfitRate->isChecked())
            edtProfitRate->setText(CalculatedText());
    });
    connect(btnCalc, &QPushButton::clicked, this, &TSecuPriceCalcFm::Calculate);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after the connections so that OptionChanged runs for it.
    rbSellPrice->setChecked(true);
    Preset(0, 0, 0, Currency());
}

// Defined here, where TCalcSecuPrice is a complete type; the header merely declares it, and the
// unique_ptr needs the full type to delete the solver.
TSecuPriceCalcFm::~TSecuPriceCalcFm() = default;

// May be called again on an open dialog. A negative account counts as none. If the account cannot
// be loaded its line stays visible with an empty name.
void TSecuPriceCalcFm::Preset(int acctId, int securityId, qint64 quantity, Currency cost)
{
    m_acctId = acctId > 0 ? acctId : 0;
    TStdAcct acct;
    const bool named = m_acctId > 0 && acct.Load(m_acctId);
    lblAcctName->setText(named ? acct.Name : QString());
    lblAcctName->setVisible(m_acctId > 0);
    lblAcctCaption->setVisible(m_acctId > 0);
    ddlSecurity->SetKey(securityId);
    edtCost->setText(QString::asprintf("%.2f", cost.toDouble()));
    edtQuantity->setText(QString::number(quantity));
    rbSellPrice->setChecked(true);
    // Needed even after setChecked: when the button was already checked, no toggled signal comes
    // and the old rate and price would remain.
    OptionChanged();
}

// The former result becomes the input, so it gets 0.00 and loses its read-only state.
void TSecuPriceCalcFm::OptionChanged()
{
    const bool price = rbSellPrice->isChecked();
    QLineEdit *input = price ? edtProfitRate : edtSellPrice;
    QLineEdit *result = price ? edtSellPrice : edtProfitRate;
    input->setText(QStringLiteral("0.00"));
    input->setReadOnly(false);
    result->setText(CalculatedText());
    result->setReadOnly(true);
}

// Asks isHidden() rather than isVisible(), because a child of a dialog not yet shown is not
// visible even when nobody has hidden it.
int TSecuPriceCalcFm::FeeAccount() const
{
    return !ddlAcct->isHidden() ? ddlAcct->Key() : m_acctId;
}

// Reports the first failing field and stops. Each refusal returns what Warn returns, so Calculate
// relies on that being false.
bool TSecuPriceCalcFm::CheckInput()
{
    if (!ddlAcct->isHidden() && ddlAcct->Key() <= 0)
        return Warn(QStringLiteral("请选择证券账户！"), ddlAcct);
    if (ddlSecurity->Key() <= 0)
        return Warn(QStringLiteral("请选择证券代码！"), ddlSecurity);
    if (numberOr(edtCost, -1) <= 0)
        return Warn(QStringLiteral("请在持仓总成本中输入一个正数！"), edtCost);
    // The quantity has to fit an int: toInt() gives 0 for a larger number such as 3000000000,
    // which is then refused here.
    if (!IsInteger(edtQuantity->text()) || edtQuantity->text().toInt() <= 0)
        return Warn(QStringLiteral("请在持仓数量中输入一个正数！"), edtQuantity);
    // Just the input of the chosen option is tested, as the other field may hold CalculatedText().
    // A return must lie above -100 percent, the point at which nothing of the cost comes back:
    // -99.5 passes, -100 does not.
    if (rbProfitRate->isChecked()) {
        if (numberOr(edtSellPrice, -1) <= 0)
            return Warn(QStringLiteral("请在卖出单价中输入一个正数！"), edtSellPrice);
    } else if (numberOr(edtProfitRate, -100) <= -100) {
        return Warn(QStringLiteral("请输入目标收益率！"), edtProfitRate);
    }
    return true;
}

void TSecuPriceCalcFm::Calculate()
{
    if (!CheckInput())
        return;
    if (rbSellPrice->isChecked())
        CalcSellPrice();
    else
        CalcProfitRate();
}

// The solver is kept between clicks, so all five of its inputs are set again before Answer(). The
// percentage becomes a fraction: 5 is passed as 0.05.
void TSecuPriceCalcFm::CalcSellPrice()
{
    m_solver->InvestedCost = ReadFixed(edtCost).toDouble();
    m_solver->ProfitRate = ReadFixed(edtProfitRate).toDouble() / 100;
    m_solver->HeldQuantity = edtQuantity->text().toInt();
    m_solver->AcctID = FeeAccount();
    m_solver->SecurityID = ddlSecurity->Key();
    std::optional<long double> price;
    {
        // The inner block ends the busy cursor before a warning can open.
        TBusyCursor busy;
        price = m_solver->Answer();
    }
    // The search may find no price: fees above what any price in reach brings.
    if (!price) {
        Warn(QStringLiteral("按输入的持仓总成本、数量和目标收益率求不出卖出单价。"), edtProfitRate);
        return;
    }
    // The signals are held back so that the edit's change handler does not run for a figure the
    // program writes itself.
    edtSellPrice->blockSignals(true);
    edtSellPrice->setText(QString::asprintf("%.4f", double(*price)));
    edtSellPrice->blockSignals(false);
}

// CheckInput has already made sure that the cost is above zero, which the division below needs.
void TSecuPriceCalcFm::CalcProfitRate()
{
    TSecuritiesObj security;
    security.Load(ddlSecurity->Key());
    const int quantity = edtQuantity->text().toInt();
    const double price = ReadFixed(edtSellPrice).toDouble();
    const double cost = ReadFixed(edtCost).toDouble();
    long double fee = 0, commission = 0;
    // The fee calculation gets the price as typed, before any division by 100.
    BookBondCalc().CalcFee(ddlSecurity->Key(), security.SecuType, security.SecuCode, FeeAccount(), price, quantity, fee,
                           commission);
    const double unitPrice = isBondType(security.SecuType) ? price / 100 : price;
    const double value = quantity * unitPrice;
    // The return is the gain after the fee as a percentage of the cost. With cost 10000, quantity
    // 1000, price 11 and fee 20, the value is 11000 and the return (11000 - 10000 - 20) / 10000 *
    // 100 = 9.8, shown as 9.8000.
    const double profit = (value - cost - double(fee)) / cost * 100;
    edtProfitRate->blockSignals(true);
    edtProfitRate->setText(QString::asprintf("%.4f", profit));
    edtProfitRate->blockSignals(false);
}

// One calculator at a time: a call made while it is open returns at once and its presets are
// dropped. The QPointer empties itself when the local dialog is destroyed, so the next call can
// open a new one.
int ShowSecuPriceCalc(int acctId, int securityId, qint64 quantity, Currency cost)
{
    static QPointer<TSecuPriceCalcFm> open;
    if (open)
        return 0;
    TSecuPriceCalcFm dialog(QApplication::activeWindow());
    dialog.Preset(acctId, securityId, quantity, cost);
    open = &dialog;
    dialog.exec();
    return 0;
}
