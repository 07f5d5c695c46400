// The register pages of the gallery, on the sample book's first cash-like account.
#include "Gallery.h"

#include <QVBoxLayout>

#include "controls/LBBrowseGrid.h"
#include "entry/registers/DealFm.h"
#include "entry/registers/FixedAcctRegisterFm.h"
#include "model/BussAccountUT.h"
#include "model/DepositAcct.h"
#include "model/TranslList.h"
#include "store/BaseObject.h"
#include "store/Clock.h"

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

// A fixed deposit's register on its grid or its overview.
std::unique_ptr<TFixedAcctRegisterFm> FixedAcctPageOf(int acct, int tab)
{
    auto page = std::make_unique<TFixedAcctRegisterFm>();
    page->PageId = acct;
    page->resize(860, tab == TDealFm::TabGrid ? 480 : 720);
    page->SetPage(tab);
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
    return FixedAcctPageOf(acct, tab);
}

// A three-month certificate with nothing paid in yet, as "存单列表" → "新建存单" leaves one with an amount
// of 0.00, on its overview. The certificate leaves the book with the picture, so that no other
// screen shows it.
class TCertificateOverview : public QWidget
{
public:
    explicit TCertificateOverview(int acct) : m_acct(acct)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        std::unique_ptr<TFixedAcctRegisterFm> page = FixedAcctPageOf(acct, TDealFm::TabOverview);
        resize(page->size());
        layout->addWidget(page.release());
    }
    ~TCertificateOverview() override
    {
        if (std::unique_ptr<TStdAcct> acct = TStdAcct::CreateFromID(m_acct))
            acct->Delete();
    }

private:
    int m_acct;
};

std::unique_ptr<QWidget> CertificateWithoutAmount(GalleryContext &)
{
    TFixedDepositAcct certificate;
    certificate.Name = QStringLiteral("三个月定期");
    certificate.CurrType = 1;
    certificate.BeginDate = Clock::today();
    certificate.Term = 3;
    certificate.SetYRate(1.1);
    certificate.SetIsRemind(false);
    if (!certificate.Save())
        return nullptr;
    return std::make_unique<TCertificateOverview>(certificate.ID);
}

const GalleryTable registers({{QStringLiteral("TDealFm"), DealPage},
                              {QStringLiteral("TFixedAcctRegisterFm"), [](GalleryContext &) { return FixedAcctPage(TDealFm::TabGrid); }},
                              {QStringLiteral("TFixedAcctRegisterFm_Overview"),
                               [](GalleryContext &) { return FixedAcctPage(TDealFm::TabOverview); }},
                              {QStringLiteral("TFixedAcctRegisterFm_CertificateWithoutAmount"), CertificateWithoutAmount}});

} // namespace
