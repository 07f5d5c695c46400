// The cash register in the gallery: the sample book's cash or bank account with the most rows, all
// dates shown, on its grid and on its overview.
#include "Gallery.h"
#include "entry/registers/CashRegisterFm.h"
#include "store/BaseObject.h"

namespace {

int BusiestCashAccount()
{
    TLbQuery query;
    const QString id = query.GetSQLValue(
        QStringLiteral("select a.ID as ID, count(*) as N from TBStdAcct a join TBTransaction t"
                       " on t.AcctNo1 = a.ID or t.AcctNo2 = a.ID where a.AcctType in (1, 2, 3, 4)"
                       " group by a.ID order by N desc, a.ID limit 1"),
        QStringLiteral("ID"));
    return id.toInt();
}

std::unique_ptr<QWidget> CashRegister(GalleryContext &)
{
    const int acct = BusiestCashAccount();
    if (acct <= 0)
        return nullptr;
    auto page = std::make_unique<TCashRegisterFm>();
    page->PageId = acct;
    page->resize(900, 560);
    page->RefreshData();
    page->ChooseDateSect(TDateSect::All);
    return page;
}

// The same register on its overview: attributes, status and the month's pie.
std::unique_ptr<QWidget> CashRegisterOverview(GalleryContext &context)
{
    auto page = CashRegister(context);
    if (auto *cash = dynamic_cast<TCashRegisterFm *>(page.get())) {
        cash->SetPage(TDealFm::TabOverview);
        cash->RefreshData();
    }
    return page;
}

const GalleryTable registers({{QStringLiteral("TCashRegisterFm"), CashRegister},
                              {QStringLiteral("TCashRegisterFm_Overview"), CashRegisterOverview}});

} // namespace
