// The register page's overview sheet: the link it asks its page through, and the panels it lays out.
#include "entry/registers/DealFm.h"

#include <QLabel>
#include <QVBoxLayout>

#include "controls/fqInspector.h"
#include "model/BussAccountUT.h"

namespace {

// What the overview sheet asks of its page.
class TPageOverviewHost final : public IDealOverviewHost
{
public:
    explicit TPageOverviewHost(TDealFm &page) : m_page(page) {}

    // The index is looked up at each call, so it fits the rows as they stand when the check or
    // save runs.
    TStdAcct *OverviewAccount() override { return m_page.Account(); }
    QString OverviewTitle() override { return m_page.lblAccount->text(); }
    bool CheckAttributes(TfqInspectorRow *row) override { return m_page.CheckAttributes(rowIndex(row)); }
    bool SaveAttributes(TfqInspectorRow *row) override { return m_page.SaveAttributes(rowIndex(row)); }
    void RefreshOverviewPage() override { m_page.RefreshData(); }
    void CloseOverviewPage() override { m_page.close(); }
    void ArrangeOverview(TDealOverview &) override
    {
        // Widths come first: ArrangeDetailPanel places the balance panel by the position and width
        // the status panel has just been given.
        m_page.ArrangeOverviewPanels();
        m_page.ArrangeDetailPanel();
    }

private:
    int rowIndex(TfqInspectorRow *row) const
    {
        // A null row, a page without an overview and a row that is not at the top level all give
        // -1, so the page's methods must accept that index.
        return row && m_page.Overview ? m_page.Overview->fqInspAttr->indexOfTopLevelItem(row) : -1;
    }

    TDealFm &m_page;
};

} // namespace

void TDealFm::CreateOverviewHost()
{
    m_overviewHost = std::make_unique<TPageOverviewHost>(*this);
}

TDealOverview *TDealFm::NewOverview()
{
    return new TDealOverview(OverviewHost());
}

TDealOverview *TDealFm::OverviewSheet()
{
    // A page that was given another widget through SetOverviewWidget keeps it, and the result is
    // then null; callers have to test it.
    if (!Overview && !m_overviewWidget)
        SetOverview(NewOverview());
    return Overview;
}

void TDealFm::SetOverviewWidget(QWidget *widget)
{
    // Without this test, setting the same widget again would delete it and then add the dead
    // pointer to the layout.
    if (m_overviewWidget == widget)
        return;
    // The sheet replaced is destroyed at once, so nothing may use it after this call. Passing null
    // just empties the place.
    delete m_overviewWidget;
    m_overviewWidget = widget;
    if (widget)
        m_overviewLayout->addWidget(widget);
}

void TDealFm::SetOverview(TDealOverview *overview)
{
    // The pointer moves to the new sheet before the old one is deleted below, so it does not point
    // at a destroyed sheet in between.
    Overview = overview;
    SetOverviewWidget(overview);
}

// The account reloaded (the registers fill their rows there), then the overview laid out.
void TDealFm::ShowOverviewSheet()
{
    // The sheet has to exist before the reload, because ReloadAccount fills the balances into it.
    OverviewSheet();
    ReloadAccount();
    if (Overview)
        Overview->AfterReload();
    else
        ArrangeOverviewPanels();
}

void TDealFm::ArrangeOverviewPanels()
{
    if (Overview)
        Overview->ArrangeOverviewPanels();
}

void TDealFm::ArrangeDetailPanel()
{
    if (Overview)
        Overview->ArrangeDetailPanel();
}

void TDealFm::FillObjectBalances()
{
    if (Overview)
        Overview->FillObjectBalances();
}

void TDealFm::ReloadAccount()
{
    // The first call creates the account from PageId; later calls reload the same object.
    if (m_account)
        m_account->Load(PageId);
    else
        m_account = TStdAcct::CreateFromID(PageId);
    // This comes after the load, as the balance list is chosen by the account's ID and priced in
    // its currency.
    FillObjectBalances();
}
