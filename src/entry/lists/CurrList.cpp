/*
 * Shows currencies and exchange rates in two grids, of which the tab makes one visible. Each grid
 * reads from the open query of its own TDicList, so these lists must outlive the connection; the
 * destructor cuts it first. The add, edit and delete commands ask OnRates which grid they serve,
 * work through dialogs or model objects, and reload on success. UpdateButtons follows each reload,
 * cursor move and tab change, since what is allowed depends on the current row.
 */
#include "entry/lists/CurrList.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

#include "controls/LBBrowseGrid.h"
#include "entry/lists/CurrUDG.h"
#include "entry/lists/ExchangeRateUDG.h"
#include "model/DicList.h"
#include "model/Price.h"
#include "model/StdTransObject.h"
#include "shell/MainCtrl.h"
#include "store/BaseQuery.h"
#include "store/BusiSetting.h"
#include "store/MessageBox.h"
#include "store/RowSet.h"

namespace {

// Gives 0 when there are no book settings. Callers treat only ids above 0 as currencies, so 0
// matches no current row.
int baseCurrency()
{
    return BusiSetting() ? BusiSetting()->GetBaseCurrency() : 0;
}

int field(const TRowSet &rows, int record, const char *name)
{
    return rows.Value(record, rows.IndexOf(QLatin1String(name))).toInt();
}

} // namespace

TCurrListFm::TCurrListFm(QWidget *parent)
    : TListPageFm(QStringLiteral("货币与汇率"), {QStringLiteral("货币"), QStringLiteral("外汇汇率")}, parent),
      m_currencies(std::make_unique<TDicList>()), m_rates(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("TCurrListFm"));
    btnAdd = AddToolButton("btnAdd", QStringLiteral("新添"));
    btnEdit = AddToolButton("btnEdit", QStringLiteral("修改"));
    btnDel = AddToolButton("btnDel", QStringLiteral("删除"));
    btnLocalCurr = AddToolButton("btnLocalCurr", QStringLiteral("设置为本币"));
    btnOption = AddToolButton("btnOption", QStringLiteral("选项"));
    btnHowTo = AddToolButton("btnHowTo", QStringLiteral("如何做"));

    PmOption = new QMenu(this);
    // The group is exclusive, so exactly one filter is checked once actAll is set, which fits the
    // initial -1 of m_cashOrBill.
    auto *filters = new QActionGroup(this);
    filters->setExclusive(true);
    actAll = PmOption->addAction(QStringLiteral("所有"));
    actCash = PmOption->addAction(QStringLiteral("现钞"));
    actBill = PmOption->addAction(QStringLiteral("现汇"));
    for (QAction *action : {actAll, actCash, actBill}) {
        action->setCheckable(true);
        filters->addAction(action);
    }
    actAll->setChecked(true);

    DBGRID = new TLBBrowseGrid(this);
    DBGRID->setObjectName(QStringLiteral("DBGRID"));
    DBGRID->KeyFieldName = QStringLiteral("TransObjID");
    TGridColumn local{.FieldName = QStringLiteral("TransObjID"), .Caption = QStringLiteral("本币"), .Width = 40,
                      .Alignment = Qt::AlignCenter, .Calculated = true};
    // The tick is worked out from the setting when the text is asked for; it is not stored in the
    // rows. A change of base currency therefore moves it without any change to the query.
    local.OnGetText = [](const TRowSet &rows, int record) {
        return field(rows, record, "TransObjID") == baseCurrency() ? QStringLiteral("√") : QString();
    };
    DBGRID->SetColumns({local,
                        {.FieldName = QStringLiteral("ChineseName"), .Caption = QStringLiteral("货币名称"), .Width = 140},
                        {.FieldName = QStringLiteral("EnglishAbbr"), .Caption = QStringLiteral("英文缩写"), .Width = 90},
                        {.FieldName = QStringLiteral("RMBPrice"), .Caption = QStringLiteral("对人民币汇率"), .Width = 120,
                         .Alignment = Qt::AlignRight, .Kind = TColumnKind::Currency, .Decimals = 4}});
    RateGrid = new TLBBrowseGrid(this);
    RateGrid->setObjectName(QStringLiteral("RateGrid"));
    // This column has no field behind it; it prints a slash between the two currency names.
    TGridColumn ratio{.Caption = QStringLiteral("比"), .Width = 40, .Alignment = Qt::AlignCenter, .Calculated = true};
    ratio.OnGetText = [](const TRowSet &, int) { return QStringLiteral(" / "); };
    RateGrid->SetColumns({{.FieldName = QStringLiteral("Curr1name"), .Caption = QStringLiteral("货币"), .Width = 120},
                          ratio,
                          {.FieldName = QStringLiteral("Curr2name"), .Caption = QStringLiteral("货币"), .Width = 120},
                          {.FieldName = QStringLiteral("Abbr"), .Caption = QStringLiteral("报价方式"), .Width = 100},
                          {.FieldName = QStringLiteral("MessureQuant"), .Caption = QStringLiteral("汇率"), .Width = 110,
                           .Alignment = Qt::AlignRight, .Kind = TColumnKind::Currency, .Decimals = 4}});
    SetListView(DBGRID);
    SetListView(RateGrid);
    RateGrid->hide();

    pmMain = new QMenu(this);
    QAction *popupAdd = pmMain->addAction(QStringLiteral("添加..."));
    QAction *popupEdit = pmMain->addAction(QStringLiteral("修改..."));
    QAction *popupDel = pmMain->addAction(QStringLiteral("删除"));
    connect(popupAdd, &QAction::triggered, this, &TCurrListFm::actAddExecute);
    connect(popupEdit, &QAction::triggered, this, &TCurrListFm::actEditExecute);
    connect(popupDel, &QAction::triggered, this, &TCurrListFm::actDelExecute);
    // Both grids share this menu. It copies the state of the buttons as it opens, so the rules
    // stay in UpdateButtons alone.
    connect(pmMain, &QMenu::aboutToShow, this, [this, popupEdit, popupDel] {
        popupEdit->setEnabled(btnEdit->isEnabled());
        popupDel->setEnabled(btnDel->isEnabled());
    });
    DBGRID->SetPopupMenu(pmMain);
    RateGrid->SetPopupMenu(pmMain);

    connect(btnAdd, &QToolButton::clicked, this, &TCurrListFm::actAddExecute);
    connect(btnEdit, &QToolButton::clicked, this, &TCurrListFm::actEditExecute);
    connect(btnDel, &QToolButton::clicked, this, &TCurrListFm::actDelExecute);
    connect(btnLocalCurr, &QToolButton::clicked, this, &TCurrListFm::actLocalCurrExecute);
    connect(btnHowTo, &QToolButton::clicked, this, &TChildForm::ShowFormHelp);
    connect(btnOption, &QToolButton::clicked, this,
            [this] { PmOption->popup(btnOption->mapToGlobal(QPoint(0, btnOption->height()))); });
    connect(filters, &QActionGroup::triggered, this, [this] { ApplyFilter(); });
    for (TLBBrowseGrid *grid : {DBGRID, RateGrid}) {
        grid->AfterScroll = [this] { UpdateButtons(); };
        // The handler is called directly, so it checks for itself that the click hit a row and
        // that editing is allowed.
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, grid] {
            if (grid->HitOnRow() && btnEdit->isEnabled())
                actEditExecute();
        });
    }
    connect(TabControl, &QTabBar::currentChanged, this, [this] { TabChanged(); });
    UpdateButtons();
}

// The grids are child widgets and are deleted by the QWidget destructor, which runs after the
// members m_currencies and m_rates are gone. Without this step they would still point at destroyed
// queries.
TCurrListFm::~TCurrListFm()
{
    DBGRID->SetQuery(nullptr);
    RateGrid->SetQuery(nullptr);
}

bool TCurrListFm::OnRates() const
{
    return TabControl->currentIndex() == 1;
}

// Both lists are loaded whichever tab is shown, so TabChanged only has to switch what is visible.
void TCurrListFm::RefreshData()
{
    TListPageFm::RefreshData();
    ReloadCurrencies();
    ReloadRates();
    UpdateButtons();
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->UpdatePrintButton();
}

void TCurrListFm::ReloadCurrencies()
{
    // The key of the current row is an argument of the call and so is read before the lambda runs
    // the query again.
    ReloadGrid(*DBGRID, [this] {
        m_currencies->QueryTransObjects(1, 0, false);
        TRowSet &rows = m_currencies->Query().RowSet();
        // The option's filter "CashOrBill=" 0 or 1; none for "所有".
        const int kind = m_cashOrBill;
        // The filter is set anew on each reload because the lambda holds a copy of the chosen
        // kind, not a link to m_cashOrBill.
        rows.SetFilter([kind](const TRowSet &set, int row) {
            return set.RawValue(row, set.IndexOf(QStringLiteral("CashOrBill"))).toInt() == kind;
        });
        // For "所有" the kind is -1 and filtering is switched off instead of comparing with -1.
        rows.SetFiltered(kind >= 0);
        // The query object stays the same over all reloads, so the grid is attached only when it
        // is not yet showing this row set.
        if (DBGRID->DataSet() != &rows)
            DBGRID->SetQuery(&m_currencies->Query());
    }, QStringLiteral("TransObjID"), CurrentKey(*DBGRID, QStringLiteral("TransObjID")));
}

// A rate's row is found again by its two currencies, not by its ID.
void TCurrListFm::ReloadRates()
{
    ReloadGrid(*RateGrid, [this] {
        m_rates->QueryExchangeRates();
        if (RateGrid->DataSet() != &m_rates->Query().RowSet())
            RateGrid->SetQuery(&m_rates->Query());
    }, QStringLiteral("ObjectID;MessureObjectID"), CurrentKey(*RateGrid, QStringLiteral("ObjectID;MessureObjectID")));
}

void TCurrListFm::ApplyFilter()
{
    // Turns the checked action into the value compared with CashOrBill: 0 for cash, 1 for
    // remittance, -1 for no filter.
    m_cashOrBill = actCash->isChecked() ? 0 : actBill->isChecked() ? 1 : -1;
    ReloadCurrencies();
    UpdateButtons();
}

void TCurrListFm::TabChanged()
{
    const bool rates = OnRates();
    DBGRID->setVisible(!rates);
    RateGrid->setVisible(rates);
    btnLocalCurr->setVisible(!rates);
    btnOption->setVisible(!rates);
    UpdateButtons();
}

int TCurrListFm::CurrentCurrency() const
{
    const QVariantList key = CurrentKey(*DBGRID, QStringLiteral("TransObjID"));
    return key.isEmpty() ? 0 : key.first().toInt();
}

// A row counts only if its ID is above 0. With ID 0 and the currencies 1 and 2 the result is
// false, and first and second are left untouched.
bool TCurrListFm::CurrentPair(int &first, int &second) const
{
    const QVariantList key = CurrentKey(*RateGrid, QStringLiteral("ID;ObjectID;MessureObjectID"));
    if (key.isEmpty() || key[0].toInt() <= 0)
        return false;
    first = key[1].toInt();
    second = key[2].toInt();
    return true;
}

void TCurrListFm::UpdateButtons()
{
    if (OnRates()) {
        int first = 0, second = 0;
        const bool onRow = CurrentPair(first, second);
        btnEdit->setEnabled(onRow);
        btnDel->setEnabled(onRow);
        // The base currency button is hidden on this tab, so its state needs no update here.
        return;
    }
    const int id = CurrentCurrency();
    btnEdit->setEnabled(id > 0);
    // Currencies 1 to 3 can be edited but not deleted: id 3 enables only edit, id 4 both.
    // actDelExecute keeps to the same limit.
    btnDel->setEnabled(id > 3);
    btnLocalCurr->setEnabled(id > 0 && id != baseCurrency());
}

void TCurrListFm::actAddExecute()
{
    if (OnRates()) {
        if (AddExchangeRate(this) > 0)
            RefreshData();
    } else if (const int id = AddCurrency(); id > 0) {
        // The new currency has to be in the row set before it can be located. RefreshData has set
        // the buttons for the old row by then, so they are set again after the cursor has moved.
        RefreshData();
        if (DBGRID->DataSet()->Locate(QStringLiteral("TransObjID"), {id}))
            DBGRID->FollowCursor();
        UpdateButtons();
    }
}

void TCurrListFm::actEditExecute()
{
    if (OnRates()) {
        int first = 0, second = 0;
        // The dialog opens only for a valid pair, and the lists are reloaded only when it returns
        // a positive result.
        if (CurrentPair(first, second) && EditExchangeRate(first, second, this) > 0)
            RefreshData();
    } else if (const int id = CurrentCurrency(); id > 0 && EditCurrency(id) > 0) {
        RefreshData();
    }
}

// Deletes the current rate or currency. The object is loaded first because Delete works on what
// was loaded, and the refusals come before the question.
void TCurrListFm::actDelExecute()
{
    if (OnRates()) {
        int first = 0, second = 0;
        if (!CurrentPair(first, second))
            return;
        TCurrencyPrice price;
        if (!price.LoadPair(first, second)) {
            ShowMsgBox(QStringLiteral("加载失败！"));
            return;
        }
        if (!AskYesNo(QStringLiteral("你是否确定要删除该外汇汇率？")))
            return;
        // Removing a rate leaves the currencies alone, so only the rates are reloaded.
        if (price.Delete())
            ReloadRates();
        else
            ShowMsgBox(QStringLiteral("删除失败！"));
        UpdateButtons();
        return;
    }
    const int id = CurrentCurrency();
    // The limit is repeated here because this public method can be called without going through
    // the button.
    if (id <= 3)
        return;
    // Without this the book would keep a base currency that is no longer in the list.
    if (id == baseCurrency()) {
        ShowMsgBox(QStringLiteral("你不能删除本币！"));
        return;
    }
    TCurrencyObj currency;
    if (!currency.Load(id)) {
        ShowMsgBox(QStringLiteral("删除失败！"));
        return;
    }
    if (currency.IsUsed()) {
        ShowMsgBox(QStringLiteral("该货币已经使用，不能删除！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("你是否确定要删除该货币？")))
        return;
    if (currency.Delete())
        RefreshData();
    else
        ShowMsgBox(QStringLiteral("删除失败！"));
}

void TCurrListFm::actLocalCurrExecute()
{
    const int id = CurrentCurrency();
    // Setting the present base currency again would change nothing, so it is left out along with
    // the cases of no row and no settings.
    if (id <= 0 || id == baseCurrency() || !BusiSetting())
        return;
    BusiSetting()->SetBaseCurrency(id);
    // The reload shows the tick at its new row. The buttons follow because the current currency is
    // now the base and can no longer be chosen as such.
    ReloadCurrencies();
    UpdateButtons();
}

void TCurrListFm::Print()
{
    TListPageFm::Print();
    PrintList(DBGRID);
}

bool TCurrListFm::GetCanPrint() const
{
    return HasRows(*DBGRID);
}

int TCurrListFm::GetPage() const
{
    return TabControl->currentIndex();
}

// Other page numbers are ignored. A real change of tab emits currentChanged, so TabChanged runs
// without being called here.
void TCurrListFm::SetPage(int page)
{
    if (page == 0 || page == 1)
        TabControl->setCurrentIndex(page);
}
