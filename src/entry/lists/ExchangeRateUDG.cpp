/*
 * Enters or changes the rate between two currencies. Prepare either leaves an empty pair or loads
 * a stored one, and a positive m_first then marks the dialog as editing, which locks both pick
 * lists. CheckInput refuses incomplete, equal and already reversed pairs before SaveItem builds a
 * TCurrencyPrice and passes it to SavePrice. SavePrice takes one of two routes, depending on
 * whether the second currency is the renminbi.
 */
#include "entry/lists/ExchangeRateUDG.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "model/CurrExchangeCalc.h"
#include "model/Price.h"
#include "model/StdTransObject.h"
#include "shell/MainCtrl.h"
#include "store/MessageBox.h"

namespace {

// A message raised by a step of the save, shown as the save's only warning.
struct TSaveRefused {
    // Points at a string literal, which lives as long as the program, so nothing has to be copied
    // or freed when this is thrown.
    const char16_t *text;
};

} // namespace

TExchangeRateDlg::TExchangeRateDlg(QWidget *parent) : TItemDlg(QStringLiteral("外汇汇率"), parent)
{
    // Builds both pick lists alike. Each adds new currencies through the main controller, if there
    // is one, and refreshes the pair label when it closes.
    const auto picker = [this](const char *name) {
        auto *list = new TLBDropDownList(RzPanel1);
        list->setObjectName(QLatin1String(name));
        list->AllowNone = false;
        FillCurrencyDropDown(*list);
        list->OnAddNew = [list](QObject *, int &newId, bool &) {
            if (TMainCtrl *ctrl = MainCtrl())
                ctrl->AddNewToDropDown(QStringLiteral("CURRENCY"), newId, *list);
        };
        list->OnCloseUp = [this](QObject *) { UpdatePairLabel(); };
        return list;
    };
    SelCurr1 = picker("SelCurr1");
    SelCurr2 = picker("SelCurr2");
    lblRate = new QLabel(RzPanel1);
    lblRate->setObjectName(QStringLiteral("lblRate"));
    edRate = new TLBCalcuEdit(RzPanel1);
    edRate->setObjectName(QStringLiteral("edRate"));
    edRate->Decimals = 4;
    edRate->setMaxLength(12);

    auto *grid = new QGridLayout(RzPanel1);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("货币"), RzPanel1), 0, 0);
    grid->addWidget(SelCurr1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral(" 比 "), RzPanel1), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("货币"), RzPanel1), 0, 3);
    grid->addWidget(SelCurr2, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("报价方式："), RzPanel1), 1, 0);
    grid->addWidget(lblRate, 1, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("汇率"), RzPanel1), 2, 0);
    grid->addWidget(edRate, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(3, 1);
    setFixedSize(500, 200);
    ClearForNew();
}

bool TExchangeRateDlg::Prepare(int first, int second)
{
    ClearForNew();
    // Only the first id is tested; 0 or less means a new pair, and the emptied dialog is ready.
    if (first <= 0)
        return true;
    TCurrencyPrice price;
    if (!price.LoadPair(first, second)) {
        ShowMsgBox(QStringLiteral("读取失败！"));
        return false;
    }
    // Set only after a successful load and before LockPair, since Editing() looks at m_first.
    m_first = first;
    m_second = second;
    SelCurr1->SetKey(first);
    SelCurr2->SetKey(second);
    edRate->SetValue(price.MessureQuant);
    UpdatePairLabel();
    LockPair();
    return true;
}

void TExchangeRateDlg::ClearForNew()
{
    // Ends editing first, so that LockPair enables the lists again; a disabled SelCurr1 could not
    // take the focus at the end.
    m_first = m_second = 0;
    SelCurr1->SetKey(0);
    SelCurr2->SetKey(0);
    edRate->SetValue(Currency());
    UpdatePairLabel();
    LockPair();
    SelCurr1->setFocus();
}

// A stored pair keeps its currencies: a changed pair would be stored beside the old one.
void TExchangeRateDlg::LockPair()
{
    SelCurr1->setEnabled(!Editing());
    SelCurr2->setEnabled(!Editing());
}

void TExchangeRateDlg::UpdatePairLabel()
{
    // Reads the lists rather than m_first and m_second, so the label follows a choice not yet
    // saved. It stays blank until both are chosen.
    const int first = SelCurr1->Key(), second = SelCurr2->Key();
    lblRate->setText(first >= 1 && second >= 1 ? TCurrExchangeCalc::GetPairName(first, second) : QString());
}

bool TExchangeRateDlg::CheckInput()
{
    const int first = SelCurr1->Key(), second = SelCurr2->Key();
    if (first <= 0)
        return Warn(SelCurr1, QStringLiteral("请输入货币！"));
    if (second <= 0)
        return Warn(SelCurr2, QStringLiteral("请输入货币！"));
    if (first == second)
        return Warn(SelCurr2, QStringLiteral("请输入两种不同的货币！"));
    // An empty field is refused as well as a rate of zero or below.
    if (edRate->text().trimmed().isEmpty() || edRate->Value().raw() <= 0)
        return Warn(edRate, QStringLiteral("请输入汇率！"));
    // Two currencies have one rate: a new pair whose reverse is stored would leave the conversion to
    // whichever of the two the cache holds first.
    if (!Editing() && TCurrencyPrice().LoadPair(second, first))
        return Warn(SelCurr1, QStringLiteral("这两种货币之间已有汇率") + TCurrExchangeCalc::GetPairName(second, first)
                                  + QStringLiteral("，请修改该汇率！"));
    return true;
}

int TExchangeRateDlg::SaveItem()
{
    // Either failure jumps to the one handler, which shows its text and returns 0; the base dialog
    // then stays open.
    try {
        TCurrencyPrice price;
        // An edit reloads the stored price, so that Save works on that record.
        if (Editing() && !price.LoadPair(m_first, m_second))
            throw TSaveRefused{u"读取失败！"};
        // When editing, the lists are locked, so these are the ids the price was loaded with.
        price.ObjectID = SelCurr1->Key();
        price.MessureObjectID = SelCurr2->Key();
        price.MessureQuant = edRate->Value();
        if (!SavePrice(price))
            throw TSaveRefused{u"保存失败！"};
        m_first = price.ObjectID;
        m_second = price.MessureObjectID;
        // Positive here, because SavePrice succeeds only with ID > 0, and TItemDlg counts an id of
        // 0 or less as a failed save.
        return price.ID;
    } catch (const TSaveRefused &refused) {
        ShowMsgBox(QString::fromUtf16(refused.text));
        return 0;
    }
}

// A rate against the renminbi is the currency's own rate: it is saved with the currency, so that
// the currency list and the price agree; any other pair is saved as a price.
bool TExchangeRateDlg::SavePrice(TCurrencyPrice &price)
{
    // For the pair 2 to 1 at 7.1, currency 2 gets RMBPrice 7.1. The pair 1 to 2 has the renminbi
    // first and is saved as a price.
    if (price.MessureObjectID == RenminbiID) {
        TCurrencyObj currency;
        if (!currency.Load(price.ObjectID))
            return false;
        currency.RMBPrice = price.MessureQuant;
        // The order matters: the currency is saved first, then the pair is read back to give the
        // caller a price ID. Without a stored price for the pair this counts as a failure.
        return currency.Save() && price.LoadPair(price.ObjectID, RenminbiID) && price.ID > 0;
    }
    return price.Save() && price.ID > 0;
}

int AddExchangeRate(QWidget *owner)
{
    TExchangeRateDlg dialog(owner);
    dialog.Prepare(0, 0);
    return dialog.Run(0);
}

int EditExchangeRate(int &first, int &second, QWidget *owner)
{
    TExchangeRateDlg dialog(owner);
    // A failed read gives 0, just as when nothing was saved; neither reference is written.
    if (!dialog.Prepare(first, second))
        return 0;
    return dialog.Run(0);
}
