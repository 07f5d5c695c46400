// The register pages of the gallery, on the sample book's first cash-like account.
#include "Gallery.h"
#include "controls/LBBrowseGrid.h"
#include "entry/registers/DealFm.h"
#include "entry/registers/FixedAcctRegisterFm.h"
#include "model/BussAccountUT.h"
#include "model/TranslList.h"
#include "store/BaseObject.h"

namespace {

// The page base with the columns every register shows, its rows opened as the cash register opens
// them, so that the base's bars, grid, balances and new row can be seen on their own.
class TGalleryDealFm : public TDealFm
{
public:
    TGalleryDealFm()
    {
        SetGridColumns({
            {.FieldName = QStringLiteral("TransDate"), .Caption = QStringLiteral("日期"), .Width = 86},
            {.FieldName = QStringLiteral("TransType"), .Caption = QStringLiteral("类型"), .Width = 120},
            {.FieldName = QStringLiteral("CategoryName"), .Caption = QStringLiteral("收支分类"), .Width = 120},
            {.FieldName = QStringLiteral("Inc"), .Caption = QStringLiteral("收入"), .Width = 90,
             .Alignment = Qt::AlignRight, .Kind = TColumnKind::Calc},
            {.FieldName = QStringLiteral("Exp"), .Caption = QStringLiteral("支出"), .Width = 90,
             .Alignment = Qt::AlignRight, .Kind = TColumnKind::Calc},
            {.FieldName = QStringLiteral("Bala"), .Caption = QStringLiteral("余额"), .Width = 100,
             .Alignment = Qt::AlignRight, .Kind = TColumnKind::Calc},
            {.FieldName = QStringLiteral("PersonID"), .Caption = QStringLiteral("成员"), .Width = 70},
            {.FieldName = QStringLiteral("Description"), .Caption = QStringLiteral("备注"), .Width = 140},
        });
    }
    bool OpenGridRows() override
    {
        return TransList->OpenCashAcctList(Account()->ID, Account()->CurrType, BeginDate(), EndDate());
    }
    bool CanEditRow() override { return true; }
};

std::unique_ptr<QWidget> DealPage(GalleryContext &)
{
    const int acct = TLbQuery()
                         .GetSQLValue(QStringLiteral("select min(ID) as v from TBStdAcct where AcctType between 1 and 4"),
                                      QStringLiteral("v"))
                         .toInt();
    if (acct <= 0)
        return nullptr;
    auto page = std::make_unique<TGalleryDealFm>();
    page->PageId = acct;
    page->resize(860, 480);
    page->ApplyColorScheme(1);
    page->RefreshData();
    return page;
}

// The register of the sample book's first fixed deposit, on its grid or its overview.
std::unique_ptr<QWidget> FixedAcctPage(int tab)
{
    const int acct = TLbQuery()
                         .GetSQLValue(QStringLiteral("select min(ID) as v from TBStdAcct where AcctType=5"), QStringLiteral("v"))
                         .toInt();
    if (acct <= 0)
        return nullptr;
    auto page = std::make_unique<TFixedAcctRegisterFm>();
    page->PageId = acct;
    page->resize(860, tab == TDealFm::TabGrid ? 480 : 720);
    page->SetPage(tab);
    page->ApplyColorScheme(1);
    page->RefreshData();
    return page;
}

const GalleryTable registers({{QStringLiteral("TDealFm"), DealPage},
                              {QStringLiteral("TFixedAcctRegisterFm"), [](GalleryContext &) { return FixedAcctPage(TDealFm::TabGrid); }},
                              {QStringLiteral("TFixedAcctRegisterFm_Overview"),
                               [](GalleryContext &) { return FixedAcctPage(TDealFm::TabOverview); }}});

} // namespace
