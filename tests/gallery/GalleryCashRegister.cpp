// The cash register in the gallery: the sample book's cash or bank account with the most rows, all
// dates shown, on its grid and on its overview.
#include "Gallery.h"
#include "entry/registers/CashRegisterFm.h"
#include "store/BaseObject.h"

namespace {

// The account of the kinds given ("1, 2, 3, 4") with the most transactions.
int BusiestAccount(const QString &kinds)
{
    TLbQuery query;
    const QString id = query.GetSQLValue(
        QStringLiteral("select a.ID as ID, count(*) as N from TBStdAcct a join TBTransaction t"
                       " on t.AcctNo1 = a.ID or t.AcctNo2 = a.ID where a.AcctType in (%1)"
                       " group by a.ID order by N desc, a.ID limit 1")
            .arg(kinds),
        QStringLiteral("ID"));
    return id.toInt();
}

std::unique_ptr<QWidget> RegisterOf(int acct)
{
    if (acct <= 0)
        return nullptr;
    auto page = std::make_unique<TCashRegisterFm>();
    page->PageId = acct;
    page->resize(900, 560);
    page->RefreshData();
    page->ChooseDateSect(TDateSect::All);
    return page;
}

std::unique_ptr<QWidget> CashRegister(GalleryContext &)
{
    return RegisterOf(BusiestAccount(QStringLiteral("1, 2, 3, 4")));
}

std::unique_ptr<QWidget> OverviewOf(std::unique_ptr<QWidget> page)
{
    if (auto *cash = dynamic_cast<TCashRegisterFm *>(page.get())) {
        cash->SetPage(TDealFm::TabOverview);
        cash->RefreshData();
    }
    return page;
}

// The same register on its overview: attributes, status and the month's pie.
std::unique_ptr<QWidget> CashRegisterOverview(GalleryContext &context)
{
    return OverviewOf(CashRegister(context));
}

// A bank account's overview: its bank rows, the online flag, the rate.
std::unique_ptr<QWidget> BankRegisterOverview(GalleryContext &)
{
    return OverviewOf(RegisterOf(BusiestAccount(QStringLiteral("2, 3"))));
}

const GalleryTable registers({{QStringLiteral("TCashRegisterFm"), CashRegister},
                              {QStringLiteral("TCashRegisterFm_Overview"), CashRegisterOverview},
                              {QStringLiteral("TCashRegisterFm_OverviewBank"), BankRegisterOverview}});

} // namespace
