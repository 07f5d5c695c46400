// The transaction dialogs on the sample book: each as a new entry for the book's first cash or
// current account, with a few fields filled in as a user would.
#include <QRadioButton>

#include "Gallery.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "entry/dialogs/CashAdjustDlg.h"
#include "entry/dialogs/CashWithDrawDlg.h"
#include "entry/dialogs/CashXferDlg.h"
#include "entry/dialogs/CurrChgXferDlg.h"
#include "entry/dialogs/FixDepMatureDlg.h"
#include "entry/dialogs/IncExpDlg.h"
#include "entry/dialogs/LZCashDepDlg.h"
#include "entry/dialogs/ReconcileDlg.h"
#include "store/BaseObject.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

// The first account of a kind in the sample book; 0 when there is none.
int firstAccount(int acctType)
{
    return TLbQuery()
        .GetSQLValue(QStringLiteral("select min(ID) as v from TBStdAcct where AcctType=?"), QStringLiteral("v"), {acctType})
        .toInt();
}

// The first item of a list other than the none-item.
int firstKey(const TLBDropDownList &list)
{
    for (const TPickItem &item : list.Items)
        if (item.Key > 0)
            return item.Key;
    return 0;
}

template <typename Dialog>
std::unique_ptr<Dialog> newEntry(int acct)
{
    auto dialog = std::make_unique<Dialog>();
    dialog->PresetAcct = acct;
    dialog->Prepare(nullptr);
    return dialog;
}

Widget IncExpDialog(GalleryContext &)
{
    auto dialog = newEntry<TIncExpDlgFm>(firstAccount(1));
    dialog->SelCategory->SetKey(firstKey(*dialog->SelCategory));
    dialog->edAmount->setText(QStringLiteral("128.50"));
    dialog->edDescription->setText(QStringLiteral("周末聚餐"));
    return dialog;
}

Widget CashAdjustDialog(GalleryContext &)
{
    auto dialog = newEntry<TCashAdjustDlgFm>(firstAccount(2));
    dialog->RdDec->setChecked(true);
    dialog->edAmount->setText(QStringLiteral("50.00"));
    return dialog;
}

Widget CashXferDialog(GalleryContext &)
{
    auto dialog = newEntry<TCashXferDlgFm>(firstAccount(2));
    dialog->selAcctIn->SetKey(firstAccount(1));
    dialog->ApplyCurrencyRule();
    dialog->edAmount->setText(QStringLiteral("1000.00"));
    return dialog;
}

Widget CurrChgXferDialog(GalleryContext &)
{
    auto dialog = newEntry<TCurrChgXferDlgFm>(firstAccount(1));
    dialog->selAcctIn->SetKey(firstAccount(12) > 0 ? firstAccount(12) : firstAccount(2));
    dialog->ApplyQuotation();
    dialog->edAmountOut->setText(QStringLiteral("1000.00"));
    return dialog;
}

// The fixed-deposit dialogs for the sample book's first deposit, the money from or to its first
// current account.
Widget DepositDialog(GalleryContext &)
{
    auto dialog = newEntry<TLZCashDepDlgFm>(firstAccount(5));
    dialog->SelCAcct->SetKey(firstAccount(2));
    dialog->edAmount->setText(QStringLiteral("5000.00"));
    return dialog;
}

Widget WithdrawalDialog(GalleryContext &)
{
    auto dialog = newEntry<TCashWithDrawDlgFm>(firstAccount(5));
    dialog->selCashInAcct->SetKey(firstAccount(2));
    return dialog;
}

Widget MaturityDialog(GalleryContext &)
{
    auto dialog = newEntry<TFixDepMatureDlgFm>(firstAccount(5));
    dialog->selCashInAcct->SetKey(firstAccount(2));
    return dialog;
}

Widget ReconcileDialog(GalleryContext &)
{
    auto dialog = newEntry<TReconcileDlgFm>(firstAccount(1));
    dialog->edNewBalance->setText(QStringLiteral("1200.00"));
    return dialog;
}

const GalleryTable dialogs({{QStringLiteral("TIncExpDlgFm"), IncExpDialog},
                            {QStringLiteral("TCashAdjustDlgFm"), CashAdjustDialog},
                            {QStringLiteral("TCashXferDlgFm"), CashXferDialog},
                            {QStringLiteral("TCurrChgXferDlgFm"), CurrChgXferDialog},
                            {QStringLiteral("TReconcileDlgFm"), ReconcileDialog},
                            {QStringLiteral("TLZCashDepDlgFm"), DepositDialog},
                            {QStringLiteral("TCashWithDrawDlgFm"), WithdrawalDialog},
                            {QStringLiteral("TFixDepMatureDlgFm"), MaturityDialog}});

} // namespace
