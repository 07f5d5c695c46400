// The register overview and the composition pie on the sample book.
#include <QMenu>
#include <QVBoxLayout>

#include "Gallery.h"
#include "controls/ControlUtils.h"
#include "controls/PickListFill.h"
#include "controls/fqInspector.h"
#include "entry/registers/DealOverview.h"
#include "entry/registers/PieFrmUnt.h"
#include "model/Balance.h"
#include "model/BussAccountUT.h"
#include "model/DicTableUT.h"
#include "store/BaseQuery.h"
#include "store/Utils.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

// The current account of the sample book with the most transactions (a cash account when none).
int SampleAccount()
{
    TLbQuery q;
    // The type is sorted before the count, so an account of type 2 with no statements still comes
    // before one of type 1 with fifty. The left join keeps accounts without statements, for which
    // count(s.ID) is 0. A failed query and an empty result both give 0, which Overview turns into
    // a null widget.
    if (!q.OpenSQL(QStringLiteral("select a.ID from TBStdAcct a left join TBStatement s on s.AcctID = a.ID "
                                  "where a.AcctType in (1, 2) group by a.ID order by a.AcctType desc, count(s.ID) desc "
                                  "limit 1")) ||
        q.Eof())
        return 0;
    return q.Fields(0)->AsInteger();
}

// A register page reduced to its overview: the rows a current account shows.
class SampleRegister final : public QWidget, public IDealOverviewHost
{
public:
    // The account is loaded in the initializer list because the body already needs it: the
    // overview receives this object as its host, and FillRows reads the account's fields. The
    // caller must pass the ID of an existing account.
    explicit SampleRegister(int acctId) : account(TStdAcct::CreateFromID(acctId))
    {
        setFont(ProgramFont());
        overview = new TDealOverview(*this, this);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(overview);
        FillRows();
    }

    TStdAcct *OverviewAccount() override { return account.get(); }
    QString OverviewTitle() override { return account->Name; }
    // As host, the page accepts any edited attribute but reports it as not saved, and the rename,
    // refresh and close requests below do nothing, so the sample account is not changed through
    // these calls.
    bool CheckAttributes(TfqInspectorRow *) override { return true; }
    bool SaveAttributes(TfqInspectorRow *) override { return false; }
    void RenameAccountPage(int, int, const QString &) override {}
    void RefreshOverviewPage() override {}
    void CloseOverviewPage() override {}

    // Owned by the page as its Qt parent; public because Overview calls ShowOverview on it once
    // the page has its size.
    TDealOverview *overview;

private:
    void FillRows()
    {
        TfqInspector &attr = *overview->fqInspAttr;
        // Returns the new row so that the caller can go on with it: to fill a pick list, set
        // ReadOnly or give it the focus.
        auto text = [&attr](const QString &caption, const QString &value, TfqInspectorRow::TKind kind) {
            TfqInspectorRow *row = attr.AddRow(kind, caption);
            row->SetText(value);
            return row;
        };
        TfqInspectorRow *name = text(QStringLiteral("账户名称"), account->Name, TfqInspectorRow::rkText);
        text(QStringLiteral("账户说明"), account->Description, TfqInspectorRow::rkText);
        TObjectStrings banks, owners;
        FillPersonStrings(4, banks);
        FillPersonStrings(1, owners);
        // Pick rows start with an empty text; FillPickRow then gets the row, the candidates and
        // the ID held by the account.
        TDealOverview::FillPickRow(*text(QStringLiteral("银行机构"), {}, TfqInspectorRow::rkPick), banks,
                                   account->Detail().InstitutionID);
        text(QStringLiteral("账号"), account->Detail().AcctNo(), TfqInspectorRow::rkText);
        TDealOverview::FillPickRow(*text(QStringLiteral("账户所有人"), {}, TfqInspectorRow::rkPick), owners,
                                   account->Owner);
        text(QStringLiteral("账户币种"), GetCurrencyName(account->CurrType), TfqInspectorRow::rkText)->ReadOnly = true;
        text(QStringLiteral("是否联网账户"), QStringLiteral("False"), TfqInspectorRow::rkCheck);
        text(QStringLiteral("备注"), account->Detail().Note(), TfqInspectorRow::rkText);
        // A fixed sample text, not read from the account, so that the masked row has characters to
        // hide.
        text(QStringLiteral("密码"), QStringLiteral("123456"), TfqInspectorRow::rkMasked);
        attr.SetFocusedRow(name);

        TfqInspector &stat = *overview->fqInspStat;
        stat.AddRow(TfqInspectorRow::rkText, QStringLiteral("最后交易日期"))
            ->SetText(DateToChineseText(DateToDateTime(account->GetLastTransDate())));
        // AcctObjBalance() can be null, and the row then shows the amount 0.
        stat.AddRow(TfqInspectorRow::rkText, QStringLiteral("余额"))
            ->SetText(FormatAmount2n(AcctObjBalance() ? AcctObjBalance()->GetAcctValue(account->ID, true) : 0));
        // A fixed amount, so a negative figure appears whatever the account's balance is.
        stat.AddRow(TfqInspectorRow::rkText, QStringLiteral("透支"))->SetText(FormatAmount2n(-1234.5));
        overview->pmAccountStat->addAction(QStringLiteral("对账"));
    }

    // The page owns the account; the pointer given out by OverviewAccount is valid only while the
    // page lives.
    std::unique_ptr<TStdAcct> account;
};

Widget Overview(GalleryContext &)
{
    const int acctId = SampleAccount();
    if (acctId == 0)
        return nullptr;
    auto page = std::make_unique<SampleRegister>(acctId);
    page->resize(760, 520);
    page->overview->ShowOverview();
    return page;
}

// The expense of the sample book by top-level category.
Widget Pie(GalleryContext &)
{
    auto pie = std::make_unique<TPieFrame>();
    pie->setFont(ProgramFont());
    TLbQuery q;
    // A category with a parent is counted under the parent's name; one without finds no p row, so
    // coalesce falls back to its own name. Expenses are stored as negative amounts, and the minus
    // sign turns their sum into a positive slice.
    if (!q.OpenSQL(QStringLiteral("select coalesce(p.CName, c.CName) as name, -sum(s.Amount) as total "
                                  "from TBStatement s join TBCategory c on c.ID = s.CategoryID "
                                  "left join TBCategory p on p.ID = c.ID1 and c.ID1 > 0 "
                                  "where s.AcctID > 0 and c.CType = 2 group by name")))
        return nullptr;
    for (; !q.Eof(); q.Next())
        pie->AddItem(q.Fields(0)->AsString(), false, double(q.Fields(1)->AsInt64()) / 10000);
    pie->ShowPieTitle = true;
    pie->PieTitle = QStringLiteral("本月支出构成图");
    pie->Draw();
    pie->resize(520, 320);
    return pie;
}

// Adds no items before Draw, so the picture shows what the pie paints without data. It reads
// nothing from the book and leaves ShowPieTitle at its default.
Widget EmptyPie(GalleryContext &)
{
    auto pie = std::make_unique<TPieFrame>();
    pie->setFont(ProgramFont());
    pie->PieTitle = QStringLiteral("本月收入构成图");
    pie->Draw();
    pie->resize(360, 240);
    return pie;
}

const GalleryTable overviewScreens({
    {QStringLiteral("TDealOverview"), Overview},
    {QStringLiteral("TPieFrame"), Pie},
    {QStringLiteral("TPieFrame_NoData"), EmptyPie},
});

} // namespace
