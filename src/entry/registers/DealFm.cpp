#include "entry/registers/DealFm.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/FindDlg.h"
#include "controls/GridCellEditors.h"
#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/MonthDay.h"
#include "controls/PickListFill.h"
#include "controls/PrintGR.h"
#include "controls/RowSetModel.h"
#include "controls/fqInspector.h"
#include "entry/dialogs/TransDlg.h"
#include "model/Balance.h"
#include "model/BusiTransUT.h"
#include "model/BussAccountUT.h"
#include "model/DicTableUT.h"
#include "model/EntryChecks.h"
#include "model/TranslList.h"
#include "shell/MainCtrl.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "store/DBConnect.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "store/WriteScope.h"
#include "store/platform/WindowMessage.h"

namespace {

const QString askSaveText = QStringLiteral("此记录已经改变，保存吗？");
const QString askDeleteText = QStringLiteral("您确定删除此记录吗？");
const QString saveFailedText = QStringLiteral("此记录未能保存，请检查输入的内容后再试。");
const QString deleteFailedText = QStringLiteral("此记录未能删除。");

// The tab strip is this wide when the third tab is hidden.
constexpr int NarrowTabWidth = 130;
constexpr int PersonKinds = 1 | 2; // family members and other persons

bool sameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QDate dateOfValue(const QVariant &value)
{
    return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// The transaction id of a running-balance key: from its 11th character on, trimmed.
int idOfBalanceKey(const QString &key)
{
    return key.mid(10).trimmed().toInt();
}

void setPanelColor(QWidget *panel, TColor color)
{
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    SetReadableDisabledText(pal);
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
}

// A footer total's box: at least 72 pixels, and as wide as its whole text with the frame.
void FitFooterEdit(TLBCalcuEdit *edit)
{
    constexpr int MinimumWidth = 72;
    constexpr int Frame = 12;
    edit->setFixedWidth(std::max(MinimumWidth, edit->fontMetrics().horizontalAdvance(edit->text()) + Frame));
}

QFrame *newBar(QWidget *parent, int height)
{
    auto *bar = new QFrame(parent);
    bar->setFixedHeight(height);
    bar->setAutoFillBackground(true);
    return bar;
}

// What the overview sheet asks of its page.
class TPageOverviewHost final : public IDealOverviewHost
{
public:
    explicit TPageOverviewHost(TDealFm &page) : m_page(page) {}

    TStdAcct *OverviewAccount() override { return m_page.Account(); }
    QString OverviewTitle() override { return m_page.lblAccount->text(); }
    bool CheckAttributes(TfqInspectorRow *row) override { return m_page.CheckAttributes(rowIndex(row)); }
    bool SaveAttributes(TfqInspectorRow *row) override { return m_page.SaveAttributes(rowIndex(row)); }
    void RefreshOverviewPage() override { m_page.RefreshData(); }
    void CloseOverviewPage() override { m_page.close(); }
    void ArrangeOverview(TDealOverview &) override
    {
        m_page.ArrangeOverviewPanels();
        m_page.ArrangeDetailPanel();
    }

private:
    int rowIndex(TfqInspectorRow *row) const
    {
        return row && m_page.Overview ? m_page.Overview->fqInspAttr->indexOfTopLevelItem(row) : -1;
    }

    TDealFm &m_page;
};

} // namespace

// ---- creation ----

TDealFm::TDealFm(QWidget *parent)
    : TChildForm(parent), m_gridQuery(std::make_unique<TLbQuery>()),
      m_transList(std::make_unique<TTranslList>(m_gridQuery.get())), m_balanceQuery(std::make_unique<TLbQuery>())
{
    IsRegister = true;
    GridQuery = m_gridQuery.get();
    TransList = m_transList.get();
    BalanceQuery = m_balanceQuery.get();
    NewRowDate = Clock::today();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BuildTitleBar();
    BuildToolBar();
    PageControl = new QStackedWidget(this);
    TabSheet1 = new QWidget(PageControl);
    TabSheet2 = new QWidget(PageControl);
    TabSheet3 = new QWidget(PageControl);
    PageControl->addWidget(TabSheet1);
    PageControl->addWidget(TabSheet2);
    PageControl->addWidget(TabSheet3);
    m_overviewLayout = new QVBoxLayout(TabSheet2);
    m_overviewLayout->setContentsMargins(0, 0, 0, 0);
    BuildGridSheet();
    BuildMenus();
    layout->addWidget(pnlTop);
    layout->addWidget(pnlTool);
    layout->addWidget(PageControl, 1);
    ConnectGrid();

    m_overviewHost = std::make_unique<TPageOverviewHost>(*this);
    SetOverview(new TDealOverview(*m_overviewHost));

    TabChanged(TabGrid, false);
}

TDealFm::~TDealFm()
{
    // The overview goes before the link it asks its page through; the grid outlives the page's
    // members (it is a child widget): it lets go of the rows first.
    SetOverviewWidget(nullptr);
    DBGrid->GridModel()->SetPostStep({});
    DBGrid->GridModel()->SetRowColor({});
    DBGrid->SetQuery(nullptr);
}

void TDealFm::BuildTitleBar()
{
    pnlTop = newBar(this, 30);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *row = new QHBoxLayout(pnlTop);
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(5);
    lblAccount = new QLabel(pnlTop);
    lblAccount->setObjectName(QStringLiteral("lblAccount"));
    lblAccount->setFont(ProgramFont(true));
    imgAccount = new QToolButton(pnlTop);
    imgAccount->setObjectName(QStringLiteral("imgAccount"));
    imgAccount->setArrowType(Qt::DownArrow);
    imgAccount->setAutoRaise(true);
    imgAccount->setToolTip(QStringLiteral("选择账户"));
    RzTabControl = new QTabBar(pnlTop);
    RzTabControl->setObjectName(QStringLiteral("RzTabControl"));
    RzTabControl->setDrawBase(false);
    RzTabControl->setExpanding(true);
    RzTabControl->addTab(QStringLiteral("记  账"));
    RzTabControl->addTab(QStringLiteral("账户概况"));
    RzTabControl->addTab(QStringLiteral("持 仓"));
    // The third tab is hidden in every register; the strip then needs less room.
    RzTabControl->setTabVisible(TabExtra, false);
    RzTabControl->setFixedWidth(NarrowTabWidth);
    row->addWidget(lblAccount);
    row->addWidget(imgAccount);
    row->addStretch(1);
    row->addWidget(RzTabControl, 0, Qt::AlignBottom);
    pmAccount = new QMenu(this);
    connect(imgAccount, &QToolButton::clicked, this,
            [this] { pmAccount->popup(imgAccount->mapToGlobal(QPoint(0, imgAccount->height()))); });
    connect(RzTabControl, &QTabBar::currentChanged, this, &TDealFm::OnTabBarChanged);
}

QToolButton *TDealFm::AddToolButton(const QString &objectName, const QString &caption, int tag, int position)
{
    auto *button = new QToolButton(pnlTool);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setProperty("Tag", tag);
    auto *row = static_cast<QHBoxLayout *>(pnlTool->layout());
    // The buttons come first, then the stretch before the close button.
    const int stretchAt = row->count() - 2;
    const int at = position < 0 ? std::max(stretchAt, 0) : std::min(position, std::max(stretchAt, 0));
    row->insertWidget(at, button);
    m_toolButtons.append(button);
    bool known = false;
    const bool visible = TagVisibleOn(tag, m_tab, known);
    if (known)
        button->setVisible(visible);
    return button;
}

void TDealFm::BuildToolBar()
{
    pnlTool = newBar(this, 28);
    pnlTool->setObjectName(QStringLiteral("pnlTool"));
    auto *row = new QHBoxLayout(pnlTool);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    row->addStretch(1);
    sbClose = new QToolButton(pnlTool);
    sbClose->setObjectName(QStringLiteral("sbClose"));
    sbClose->setIcon(QIcon(ResourcePicture(QStringLiteral("CLOSE"))));
    sbClose->setAutoRaise(true);
    sbClose->setProperty("Tag", 111);
    row->addWidget(sbClose);
    m_toolButtons.append(sbClose);

    sbAppend = AddToolButton(QStringLiteral("sbAppend"), QStringLiteral("新添"), 1);
    SBModify = AddToolButton(QStringLiteral("SBModify"), QStringLiteral("修改"), 1);
    sbDelete = AddToolButton(QStringLiteral("sbDelete"), QStringLiteral("删除"), 1);
    SbCancel = AddToolButton(QStringLiteral("SbCancel"), QStringLiteral("取消"), 1);
    sbSearch = AddToolButton(QStringLiteral("sbSearch"), QStringLiteral("查找"), 101);
    SbSaveToXls = AddToolButton(QStringLiteral("SbSaveToXls"), QStringLiteral("导出记录"), 101);
    sbOption = AddToolButton(QStringLiteral("sbOption"), QStringLiteral("选项"), 1);
    sbHowTo = AddToolButton(QStringLiteral("sbHowTo"), QStringLiteral("如何做"), 111);
    for (QToolButton *button : {sbDelete, sbSearch, SBModify, SbCancel})
        button->setEnabled(false);

    connect(sbClose, &QToolButton::clicked, this, &QWidget::close);
    connect(sbAppend, &QToolButton::clicked, this, &TDealFm::AppendRecord);
    connect(SBModify, &QToolButton::clicked, this, &TDealFm::EditCurrentTransaction);
    connect(sbDelete, &QToolButton::clicked, this, &TDealFm::DeleteCurrentRecord);
    connect(SbCancel, &QToolButton::clicked, this, &TDealFm::CancelRecord);
    connect(sbSearch, &QToolButton::clicked, this, &TDealFm::ShowFind);
    connect(sbOption, &QToolButton::clicked, this, &TDealFm::ShowDateFilterMenu);
    // "如何做" always shows the page's help topic.
    connect(sbHowTo, &QToolButton::clicked, this, &TChildForm::ShowFormHelp);
}

void TDealFm::BuildGridSheet()
{
    auto *sheet = new QVBoxLayout(TabSheet1);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);

    PnNet = newBar(TabSheet1, 26);
    PnNet->setObjectName(QStringLiteral("PnNet"));
    auto *net = new QHBoxLayout(PnNet);
    net->setContentsMargins(8, 0, 8, 0);
    net->addWidget(new QLabel(QStringLiteral("联网银行"), PnNet));
    lbBankName = new QLabel(PnNet);
    net->addWidget(lbBankName);
    net->addSpacing(16);
    net->addWidget(new QLabel(QStringLiteral("上次下载时间"), PnNet));
    LbDownHis = new QLabel(QStringLiteral("无下载记录"), PnNet);
    net->addWidget(LbDownHis);
    net->addStretch(1);
    RzOnLine = new QToolButton(PnNet);
    RzOnLine->setText(QStringLiteral("下载交易信息"));
    net->addWidget(RzOnLine);
    PnNet->hide();

    DBGrid = new TLBEditGrid(TabSheet1);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->KeyFieldName = KeyFieldName;
    DBGrid->SetPopupMenu(nullptr);

    RzFooter = newBar(TabSheet1, 30);
    RzFooter->setObjectName(QStringLiteral("RzFooter"));
    auto *footer = new QHBoxLayout(RzFooter);
    footer->setContentsMargins(8, 2, 8, 2);
    LbAcctType = new QLabel(RzFooter);
    // The account-kind text takes the free room; on a narrow page it gives way first, so that
    // nothing in the footer runs under its neighbour.
    LbAcctType->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LbAcctType->setMinimumWidth(0);
    footer->addWidget(LbAcctType, 1);
    const auto amountEdit = [&](const QString &caption, const char *name) {
        footer->addWidget(new QLabel(caption, RzFooter));
        auto *edit = new TLBCalcuEdit(RzFooter);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        edit->SetDisplayFormat(AmountDisplayFormat);
        edit->SetNegativeColor(Qt::red);
        edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // A total is shown whole, however long: the box grows with its text.
        connect(edit, &QLineEdit::textChanged, edit, [edit] { FitFooterEdit(edit); });
        edit->SetValue(Currency());
        FitFooterEdit(edit);
        footer->addWidget(edit);
        return edit;
    };
    EditInc = amountEdit(QStringLiteral("收入合计"), "EditInc");
    EditEXp = amountEdit(QStringLiteral("支出合计"), "EditEXp");
    editsum = amountEdit(QStringLiteral("收支差额"), "editsum");
    editBaba = amountEdit(QStringLiteral("账户余额"), "editBaba");
    RzFooter->hide();

    sheet->addWidget(PnNet);
    sheet->addWidget(DBGrid, 1);
    sheet->addWidget(RzFooter);
}

void TDealFm::BuildMenus()
{
    PmOption = new QMenu(this);
    NAll = PmOption->addAction(QStringLiteral("显示所有记录"));
    NMonth = PmOption->addAction(QStringLiteral("显示本月记录"));
    NWeek = PmOption->addAction(QStringLiteral("显示本周记录"));
    for (QAction *item : {NAll, NMonth, NWeek})
        item->setCheckable(true);
    PmOption->addSeparator();
    NBeginDay = PmOption->addAction(QStringLiteral("自定义开始日期"));
    NEndDay = PmOption->addAction(QStringLiteral("自定义结束日期"));
    connect(NAll, &QAction::triggered, this, [this] { ChooseDateSect(TDateSect::All); });
    connect(NMonth, &QAction::triggered, this, [this] { ChooseDateSect(TDateSect::Month); });
    connect(NWeek, &QAction::triggered, this, [this] { ChooseDateSect(TDateSect::Week); });
    connect(NBeginDay, &QAction::triggered, this, &TDealFm::PickBeginDay);
    connect(NEndDay, &QAction::triggered, this, &TDealFm::PickEndDay);

    pmRightbtn = new QMenu(this);
    miAppend = pmRightbtn->addAction(QStringLiteral("添加"));
    miModify = pmRightbtn->addAction(QStringLiteral("修改"));
    miDelete = pmRightbtn->addAction(QStringLiteral("删除"));
    miCancel = pmRightbtn->addAction(QStringLiteral("取消"));
    pmRightbtn->addSeparator();
    miCopy = pmRightbtn->addAction(QStringLiteral("复制"));
    miPaste = pmRightbtn->addAction(QStringLiteral("粘贴"));
    miCopyRecord = pmRightbtn->addAction(QStringLiteral("复制记录"));
    miPasteRecord = pmRightbtn->addAction(QStringLiteral("粘贴记录"));
    pmRightbtn->addSeparator();
    miOverview = pmRightbtn->addAction(QStringLiteral("查看账户概况"));
    connect(miAppend, &QAction::triggered, this, &TDealFm::AppendRecord);
    connect(miModify, &QAction::triggered, this, &TDealFm::EditCurrentTransaction);
    connect(miDelete, &QAction::triggered, this, &TDealFm::DeleteCurrentRecord);
    connect(miCancel, &QAction::triggered, this, &TDealFm::CancelRecord);
    connect(miCopy, &QAction::triggered, this, [this] {
        if (auto *edit = qobject_cast<QLineEdit *>(DBGrid->GridDelegate()->OpenEditor()))
            edit->copy();
    });
    connect(miPaste, &QAction::triggered, this, [this] {
        if (auto *edit = qobject_cast<QLineEdit *>(DBGrid->GridDelegate()->OpenEditor()))
            edit->paste();
    });
    connect(miOverview, &QAction::triggered, this, [this] { RzTabControl->setCurrentIndex(TabOverview); });
    connect(pmRightbtn, &QMenu::aboutToShow, this, &TDealFm::PopupGridMenu);
    DBGrid->SetPopupMenu(pmRightbtn);

    SelPerson = new TLBTreeCloumDropDownList(this);
}

void TDealFm::ConnectGrid()
{
    DBGrid->SetQuery(GridQuery);
    // Rows are posted in memory: the book is written through SaveRecord only.
    DBGrid->GridModel()->SetPostStep([this] { return PostStep(); });
    // A new row whose only change is the date proposed for it holds nothing of the user's: it goes
    // without a question, as an untouched one does.
    DBGrid->GridModel()->SetUntouchedTest([this] { return OnlyDateChanged(); });
    DBGrid->OnBeforeUserSort = [this](QString &sortText, int &sortType) {
        MapUserSort(sortText, sortType);
        // The query is read again: rows deleted here are gone from it.
        m_deletedRows.clear();
        GridQuery->SetFiltered(false);
    };
    DBGrid->OnPopupCellSelBoxEvent = [this](int column, bool &canPopup) {
        const QString field = DBGrid->GridColumn(column).FieldName;
        if (sameName(field, "transdate") || sameName(field, "cacct"))
            canPopup = false;
    };
    DBGrid->AfterScroll = [this] { AfterScroll(); };
    // Rows downloaded from an online bank are drawn blue.
    DBGrid->GridModel()->SetRowColor([this](int record) {
        const TRowSet &rows = GridQuery->RowSet();
        const int fiid = rows.IndexOf(QStringLiteral("FIID"));
        return fiid >= 0 && !rows.Value(record, fiid).toString().isEmpty() ? QColor(Qt::blue) : QColor();
    });
    DBGrid->SetEditorFactory(TColumnKind::PickList,
                             std::make_shared<TPickListEditorFactory>([](TLBDropDownList &list, const TGridColumn &column) {
                                 if (sameName(column.FieldName, "PersonID")) {
                                     list.AllowNone = true;
                                     FillPersonDropDown(PersonKinds, list);
                                 }
                             }));
    // A header click while an untouched new row waits drops that row first, so that the sort runs.
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionPressed, this, [this] {
        if (DBGrid->GridModel()->AppendedUntouched())
            DBGrid->GridModel()->FinishEdit();
    });
    // A double click on a stored row opens its transaction's dialog, whatever its kind, in place of
    // the cell's editor; a row being typed is not left for it. The dialog opens once the click is
    // over (shown while the button is still down it would take the release, and the editor the click
    // landed in is still handling it), and the open editor goes just before it, whichever the click
    // opened.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (!DBGrid->HitOnRow() || !SBModify->isEnabled())
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                DBGrid->CancelCellEditor(DBGrid->currentIndex().column());
                // The row is the dialog's now: selected as a whole behind it and after it, not
                // taken into the grid's editing.
                DBGrid->SetRowSelect(true);
                EditCurrentTransaction();
            },
            Qt::QueuedConnection);
    });
    DBGrid->OnCancelKey = [this] { CancelTyping(); };
    connect(DBGrid->GridModel(), &TRowSetModel::RecordAppended, this, [this] {
        NewRecordDefaults();
        UpdateEditButtons();
    });
    connect(DBGrid->GridModel(), &QAbstractItemModel::rowsInserted, this, &TDealFm::UpdateEditButtons);
    connect(DBGrid->GridModel(), &QAbstractItemModel::dataChanged, this, &TDealFm::UpdateEditButtons);
    connect(DBGrid->GridModel(), &QAbstractItemModel::modelReset, this, &TDealFm::UpdateEditButtons);
    connect(DBGrid->GridModel(), &QAbstractItemModel::rowsRemoved, this, &TDealFm::UpdateEditButtons);
}

void TDealFm::SetGridColumns(std::vector<TGridColumn> columns)
{
    BindButtonColumns(columns);
    DBGrid->SetColumns(std::move(columns));
    DBGrid->IniFileName = DealOptionFileName();
    DBGrid->IniSectionName = QString::fromLatin1(metaObject()->className()) + QStringLiteral("GridOptions");
    DBGrid->StoreToIni = true;
}

void TDealFm::BindButtonColumns(std::vector<TGridColumn> &columns)
{
    for (TGridColumn &column : columns) {
        const QString field = column.FieldName;
        if (sameName(field, "Bala")) {
            column.Calculated = true;
            column.ReadOnly = true;
            column.OnGetText = [this](const TRowSet &, int record) {
                Currency balance;
                return RowBalance(record, balance) ? balance.toString(2) : QString();
            };
        } else if (sameName(field, "PersonID")) {
            column.Kind = TColumnKind::PickList;
            column.OnGetText = [this](const TRowSet &, int record) { return CellText(record, QStringLiteral("PersonID")); };
        } else if (sameName(field, "TransType")) {
            column.OnGetText = [this](const TRowSet &, int record) { return GetTransTypeText(record); };
        } else if (sameName(field, "TransDate")) {
            column.Kind = TColumnKind::Date;
        }
    }
}

// ---- the page ----

bool TDealFm::GetCanPrint() const
{
    // The empty new row waiting at the end is nothing to print.
    const int newRow = DBGrid->GridModel()->Inserting() ? 1 : 0;
    return m_tab == TabGrid && GridQuery->Active() && GridQuery->RecordCount() - newRow > 0;
}

int TDealFm::GetPage() const
{
    return m_tab;
}

void TDealFm::SetPage(int page)
{
    TChildForm::SetPage(page);
    if (page < TabGrid || page > TabExtra || page == m_tab)
        return;
    m_changingTab = true;
    RzTabControl->setCurrentIndex(page);
    m_changingTab = false;
    // A page opened on a tab (the certificate list opens its overview) shows that tab's data.
    TabChanged(page, true);
}

void TDealFm::RefreshData()
{
    TChildForm::RefreshData();
    PrepareRegister();
    if (Overview)
        Overview->ResetEditState();
    m_account = TStdAcct::CreateFromID(PageId);
    // "本月" and "本周" end today, also on a page kept open past midnight.
    Filter().Recompute(Clock::today());
    ShowAccountName();
    BuildAccountMenu();
    ResetXPMenu();
    switch (m_tab) {
    case TabGrid:
        OpenTransactions();
        break;
    case TabOverview:
        ShowOverviewSheet();
        break;
    default:
        RefreshExtraPage();
        break;
    }
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->UpdatePrintButton();
}

void TDealFm::Print()
{
    TChildForm::Print();
    if (m_tab != TabGrid)
        return;
    QString title;
    GetPageTitle(title);
    // The empty entry row waiting at the end is no row of the account: it is printed without, and
    // waits again afterwards.
    TRowSetModel *model = DBGrid->GridModel();
    const bool entryRow = model->AppendedUntouched();
    const bool keepsEntryRow = model->EntryRow();
    if (entryRow)
        model->FinishEdit();
    model->SetEntryRow(false);
    model->FetchUpTo(GridQuery->RecordCount() - 1);
    PrintGrid(DBGrid, title, {DateToChineseText(Clock::todayValue())});
    model->SetEntryRow(keepsEntryRow);
    if (entryRow)
        AppendRecord();
}

void TDealFm::GetPageTitle(QString &title)
{
    if (!m_account)
        m_account = TStdAcct::CreateFromID(PageId);
    title = m_account ? m_account->Name : QString();
}

bool TDealFm::HoldsUnsavedInput() const
{
    if (m_tab == TabOverview)
        return Overview && Overview->AttrEditPending;
    const TRowSet &rows = GridQuery->RowSet();
    const bool typed = rows.Editing() && rows.AnyModified() && !DBGrid->GridModel()->AppendedUntouched();
    return m_tab == TabGrid && (typed || DBGrid->GridDelegate()->EditorTouched());
}

bool TDealFm::OnlyDateChanged() const
{
    const TRowSet &rows = GridQuery->RowSet();
    for (int field = 0; field < rows.FieldCount(); ++field)
        if (rows.Modified(field) && !sameName(rows.Column(field).name, "TransDate"))
            return false;
    return true;
}

void TDealFm::ApplyColorScheme(int colorStyle)
{
    TChildForm::ApplyColorScheme(colorStyle);
    const TColorStyle colors = AppColorScheme ? AppColorScheme->GetChildFormColors(colorStyle)
                                              : TColorStyle{SchemeColor(scCaptionBar), SchemeColor(scToolBar),
                                                            SchemeColor(scInactiveToolBar)};
    setPanelColor(pnlTop, colors.CaptionBar);
    setPanelColor(pnlTool, colors.ToolBar);
    // The selected tab joins the tool bar; the others take the inactive colour.
    const auto css = [](TColor color) { return ToQColor(color).name(); };
    RzTabControl->setStyleSheet(
        QStringLiteral("QTabBar::tab { background: %1; border: 1px solid #808080; border-bottom: none; padding: 3px 6px; }"
                       "QTabBar::tab:selected { background: %2; }")
            .arg(css(colors.InactiveToolBar), css(colors.ToolBar)));
    setPanelColor(PnNet, SchemeColor(scPanel));
    setPanelColor(RzFooter, SchemeColor(scPanel));
    ApplyEditGridColors(DBGrid);
}

// ---- the sheets ----

void TDealFm::OnTabBarChanged(int tab)
{
    if (m_changingTab)
        return;
    if (!CanLeavePage()) {
        m_changingTab = true;
        RzTabControl->setCurrentIndex(m_tab);
        m_changingTab = false;
        return;
    }
    TabChanged(tab, true);
}

void TDealFm::TabChanged(int tab, bool loadData)
{
    CloseFindDialog();
    m_tab = tab;
    UpdateToolButtons();
    if (loadData) {
        if (tab == TabGrid) {
            OpenTransactions();
        } else if (tab == TabOverview) {
            ShowOverviewSheet();
        } else {
            RefreshExtraPage();
        }
    }
    PageControl->setCurrentIndex(tab);
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->UpdatePrintButton();
}

bool TDealFm::TagVisibleOn(int tag, int tab, bool &known)
{
    known = true;
    switch (tag) {
    case 0:
        return false;
    case 1:
        return tab == TabGrid;
    case 10:
        return tab == TabOverview;
    case 11:
        return tab == TabGrid || tab == TabOverview;
    case 100:
        return tab == TabExtra;
    case 101:
        return tab == TabGrid || tab == TabExtra;
    case 111:
        return true;
    default:
        known = false;
        return false;
    }
}

void TDealFm::UpdateToolButtons()
{
    for (QToolButton *button : std::as_const(m_toolButtons)) {
        bool known = false;
        const bool visible = TagVisibleOn(button->property("Tag").toInt(), m_tab, known);
        if (known)
            button->setVisible(visible);
    }
}

void TDealFm::SetOverviewWidget(QWidget *widget)
{
    if (m_overviewWidget == widget)
        return;
    delete m_overviewWidget;
    m_overviewWidget = widget;
    if (widget)
        m_overviewLayout->addWidget(widget);
}

void TDealFm::SetOverview(TDealOverview *overview)
{
    Overview = overview;
    SetOverviewWidget(overview);
}

// The account reloaded (the registers fill their rows there), then the overview laid out.
void TDealFm::ShowOverviewSheet()
{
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
    if (m_account)
        m_account->Load(PageId);
    else
        m_account = TStdAcct::CreateFromID(PageId);
    FillObjectBalances();
}

// ---- the title and the account menu ----

QString TDealFm::CutTextToChars(const QString &text, int chars)
{
    const int bytes = 2 * std::max(chars, 0);
    if (gbk::byteLength(text) <= bytes)
        return text;
    QString cut = CopyDBCS(text, 1, bytes);
    if (!cut.trimmed().isEmpty())
        cut += QStringLiteral("...");
    return cut;
}

void TDealFm::ShowAccountName()
{
    const QString name = m_account ? m_account->Name.trimmed() : QString();
    const int charWidth = lblAccount->fontMetrics().horizontalAdvance(QStringLiteral("人"));
    const int room = RzTabControl->x() - lblAccount->x() - imgAccount->width();
    // Before the first layout the bars have no geometry: the whole name is shown.
    if (!pnlTop->isVisible() || room <= 0 || charWidth <= 0)
        lblAccount->setText(name);
    else
        lblAccount->setText(CutTextToChars(name, room / charWidth - 3));
}

void TDealFm::resizeEvent(QResizeEvent *event)
{
    TChildForm::resizeEvent(event);
    ShowAccountName();
}

int TDealFm::GetAccountList(std::vector<TAccountMenuEntry> &)
{
    return -1;
}

void TDealFm::BuildAccountMenu()
{
    pmAccount->clear();
    std::vector<TAccountMenuEntry> list;
    if (GetAccountList(list) <= 0)
        return;
    for (const TAccountMenuEntry &entry : list) {
        QAction *item = pmAccount->addAction(entry.Text);
        item->setCheckable(true);
        item->setChecked(entry.AcctID == PageId);
        item->setData(entry.AcctID);
        const int id = entry.AcctID;
        connect(item, &QAction::triggered, this, [this, id] { AccountMenuClick(id); });
    }
}

void TDealFm::AccountMenuClick(int acctId)
{
    TMainCtrl *ctrl = MainCtrl();
    if (!ctrl)
        return;
    const int kind = TStdAcct::GetTypeByID(acctId);
    // Kind 4 (cheque accounts) has the cash register too.
    if (kind >= 1 && kind <= 4)
        ctrl->ShowPage(QStringLiteral("TCashRegisterFm"), acctId, TabGrid);
    else if (kind == 5)
        ctrl->ShowPage(QStringLiteral("TFixedAcctRegisterFm"), acctId, TabGrid);
}

// ---- the grid's rows ----

int TDealFm::FieldIndex(const QString &name) const
{
    return GridQuery->RowSet().IndexOf(name);
}

void TDealFm::LoadPickLists()
{
    FillPersonTree(PersonKinds, *SelPerson);
}

void TDealFm::PrepareRegister()
{
    // The register's own amount fields, known once its constructor has run.
    if (std::exchange(m_registerPrepared, true))
        return;
    InitAmountFields();
}

void TDealFm::OpenTransactions()
{
    PrepareRegister();
    LoadPickLists();
    DBGrid->ClearSortMarks();
    DBGrid->SetIsEditGrid(true);
    m_deletedRows.clear();
    GridQuery->SetFiltered(false);
    GridQuery->SetFilter({});
    UpdateDateChecks();
    if (!m_account || !OpenGridRows())
        GridQuery->Close();
    AfterGridOpen();
    DBGrid->DataChanged();
    // An edit grid keeps its empty entry row below the last row, wherever the cursor is.
    DBGrid->GridModel()->SetEntryRow(DBGrid->IsEditGrid());
    if (GridQuery->Active()) {
        if (DBGrid->IsEditGrid())
            AppendRecord();
        else
            GridQuery->Last();
        DBGrid->FollowCursor();
    }
    UpdateEditButtons();
}

void TDealFm::AfterGridOpen()
{
    const int bala = [this] {
        for (int c = 0; c < DBGrid->GridColumnCount(); ++c)
            if (sameName(DBGrid->GridColumn(c).FieldName, "Bala"))
                return c;
        return -1;
    }();
    if (bala >= 0 && DBGrid->ColumnVisible(bala))
        LoadRunningBalances();
    else
        RunningBalance.Clear();
    UpdateTotals();
    m_savedAmounts.clear();
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->UpdatePrintButton();
}

void TDealFm::LoadRunningBalances()
{
    RunningBalance.Clear();
    if (!m_account)
        return;
    RunningBalance.SetIDFieldName(QStringLiteral("TransId"));
    m_account->LoadRegisterBalances(RunningBalance, *GridQuery, *BalanceQuery, BeginDate(), EndDate());
    RunningBalance.Balance =
        AcctObjBalance() ? Currency::fromDouble(AcctObjBalance()->GetAcctValue(m_account->ID, true)) : Currency();
}

QString TDealFm::BalanceKeyOf(int record) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int id = rows.IndexOf(KeyFieldName);
    const int date = rows.IndexOf(QStringLiteral("TransDate"));
    if (id < 0 || date < 0 || record < 0 || record >= rows.RecordCount())
        return QString();
    return IterBalanceKey(rows.Value(record, id).toInt(), dateOfValue(rows.Value(record, date)));
}

bool TDealFm::RowBalance(int record, Currency &balance) const
{
    const QString key = BalanceKeyOf(record);
    TSumIter *item = key.isEmpty() ? nullptr : const_cast<TIterBalance &>(RunningBalance).FindItem(key);
    if (!item)
        return false;
    balance = item->Balance;
    return true;
}

QString TDealFm::CellText(int record, const QString &fieldName) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int field = rows.IndexOf(fieldName);
    if (field < 0 || record < 0 || record >= rows.RecordCount())
        return QString();
    const QVariant value = rows.Value(record, field);
    if (sameName(fieldName, "PersonID")) {
        const int id = value.toInt();
        return id > 0 && DicTableList() ? DicTableList()->GetPersonDicTable().GetText(id) : QString();
    }
    return value.toString();
}

QString TDealFm::GetTransTypeText(int record) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int xx = rows.IndexOf(QStringLiteral("XX"));
    QString text;
    if (xx >= 0 && record >= 0 && record < rows.RecordCount()) {
        const int acct = rows.Value(record, xx).toInt();
        if (acct > 0 && DicTableList()) {
            const QString name = DicTableList()->GetAcctDicTable().GetText(acct);
            if (!name.isEmpty())
                text = name + QLatin1Char('|');
        }
    }
    return text + CellText(record, QStringLiteral("TransName"));
}

void TDealFm::UpdateTotals()
{
    editsum->SetValue(Currency());
    EditEXp->SetValue(Currency());
    editBaba->SetValue(Currency());
}

// ---- amounts ----

bool TDealFm::AmountChanged(int index) const
{
    const TRowSet &rows = GridQuery->RowSet();
    if (index < 0 || index >= int(AmountFields.size()) || !rows.Editing())
        return false;
    const int field = rows.IndexOf(AmountFields[size_t(index)]);
    return field >= 0 && rows.Modified(field);
}

Currency TDealFm::AmountValueAt(int record, const QString &fieldName) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int field = rows.IndexOf(fieldName);
    if (field < 0 || record < 0 || record >= rows.RecordCount())
        return Currency();
    const auto index = std::find_if(AmountFields.begin(), AmountFields.end(),
                                    [&](const QString &name) { return sameName(name, fieldName.toLatin1().constData()); });
    const bool edited = rows.Editing() && rows.RecNo() == record + 1;
    if (index != AmountFields.end() && !(edited && rows.Modified(field))) {
        const int id = rows.IndexOf(KeyFieldName) >= 0 ? rows.Value(record, rows.IndexOf(KeyFieldName)).toInt() : 0;
        const auto saved = m_savedAmounts.find(id);
        if (id > 0 && saved != m_savedAmounts.end())
            return saved->second[size_t(index - AmountFields.begin())];
    }
    return Currency::fromRaw(rows.Value(record, field).toLongLong());
}

Currency TDealFm::GetAmountValue(const QString &fieldName) const
{
    return AmountValueAt(GridQuery->RowSet().RecNo() - 1, fieldName);
}

void TDealFm::RememberAmounts(int transId)
{
    std::vector<Currency> values;
    for (const QString &field : AmountFields)
        values.push_back(GetAmountValue(field));
    m_savedAmounts[transId] = std::move(values);
}

// ---- new rows and posting ----

void TDealFm::NewRecordDefaults()
{
    TRowSet &rows = GridQuery->RowSet();
    const int date = rows.IndexOf(QStringLiteral("TransDate"));
    if (rows.State() == TRowSetState::Insert && date >= 0 && rows.Value(rows.RecNo() - 1, date).isNull())
        rows.StoreValue(date, NewRowDate.toString(QStringLiteral("yyyy-MM-dd")));
}

void TDealFm::AppendRecord()
{
    if (!GridQuery->Active())
        return;
    if (GridQuery->RowSet().State() == TRowSetState::Insert) {
        DBGrid->FollowCursor();
        return;
    }
    const int row = DBGrid->GridModel()->AppendRecord();
    if (row < 0)
        return;
    DBGrid->SetRowSelect(false);
    const int column = DBGrid->FirstVisibleColumn();
    DBGrid->setCurrentIndex(DBGrid->GridModel()->index(row, std::max(column, 0)));
    DBGrid->scrollTo(DBGrid->currentIndex());
    UpdateEditButtons();
}

bool TDealFm::PostRecord()
{
    const bool posted = DBGrid->GridModel()->FinishEdit();
    DBGrid->viewport()->update();
    UpdateEditButtons();
    return posted;
}

bool TDealFm::PostStep()
{
    TRowSet &rows = GridQuery->RowSet();
    if (!rows.Editing() || m_posting)
        return !m_posting;
    m_postRefused = false;
    const int record = rows.RecNo() - 1;
    const int row = DBGrid->GridModel()->RowOfRecord(record);
    if (rows.State() == TRowSetState::Edit) {
        if (!AskYesNo(askSaveText)) {
            rows.CancelEdit();
            Q_EMIT DBGrid->GridModel()->dataChanged(DBGrid->GridModel()->index(row, 0),
                                                    DBGrid->GridModel()->index(row, DBGrid->GridColumnCount() - 1));
            return true;
        }
        const int id = rows.IndexOf(KeyFieldName);
        const int date = rows.IndexOf(QStringLiteral("TransDate"));
        OldBalanceKey = id >= 0 && date >= 0
                            ? IterBalanceKey(rows.OriginalValue(id).toInt(), dateOfValue(rows.OriginalValue(date)))
                            : QString();
    } else {
        OldBalanceKey.clear();
    }
    m_posting = true;
    int transId = -1;
    try {
        if (!CheckRecord() || !ConfirmRecordDate()) {
            m_posting = false;
            PostRefused();
            return false;
        }
        BeforeSaveRecord();
        LastSavedAmount = Currency();
        transId = SaveRecord();
    } catch (...) {
        transId = -1;
    }
    m_posting = false;
    if (transId <= 0) {
        // The row keeps what the user typed; nothing of it reached the book. A cause outside the
        // input (another program holding the book, a full disk) is said as it is.
        const QString cause = SaveFailureCause(SharedConnection());
        ShowMsgBox(cause.isEmpty() ? saveFailedText : cause);
        PostRefused();
        return false;
    }
    rows.StoreValue(rows.IndexOf(KeyFieldName), transId);
    if (const int tid = rows.IndexOf(QStringLiteral("TransId")); tid >= 0)
        rows.StoreValue(tid, transId);
    UpdateRunningBalance(transId);
    RememberAmounts(transId);
    rows.EndEdit();
    AfterPost(transId);
    return true;
}

bool TDealFm::ConfirmRecordDate()
{
    const TRowSet &rows = GridQuery->RowSet();
    const int trans = rows.State() == TRowSetState::Insert ? 0 : GridQuery->FieldByName(KeyFieldName)->AsInteger();
    const QDate date = DateTimeToDate(GridQuery->FieldByName(QStringLiteral("TransDate"))->AsDateTime());
    const QList<int> accounts{Account() ? Account()->ID : 0};
    return !IsUnusualEntryDate(date, accounts, trans) || AskYesNoDefaultNo(UnusualDateQuestion(date));
}

void TDealFm::PostRefused()
{
    m_postRefused = true;
    // The grid goes back to the row, its cell editor open again.
    QTimer::singleShot(0, this, &TDealFm::ReturnToEditedRow);
}

void TDealFm::ReturnToEditedRow()
{
    TRowSet &rows = GridQuery->RowSet();
    if (!rows.Editing())
        return;
    const int row = DBGrid->GridModel()->RowOfRecord(rows.RecNo() - 1);
    if (row < 0)
        return;
    const int column = DBGrid->currentIndex().isValid() ? DBGrid->currentIndex().column() : DBGrid->FirstVisibleColumn();
    if (DBGrid->currentIndex().row() != row)
        DBGrid->setCurrentIndex(DBGrid->GridModel()->index(row, std::max(column, 0)));
    if (DBGrid->hasFocus())
        DBGrid->ShowCellEditor();
}

void TDealFm::UpdateRunningBalance(int transId)
{
    TRowSet &rows = GridQuery->RowSet();
    const QString newKey = BalanceKeyOf(rows.RecNo() - 1);
    if (OldBalanceKey.isEmpty() || idOfBalanceKey(OldBalanceKey) != transId)
        RunningBalance.AddItem(newKey, LastSavedAmount);
    else
        RunningBalance.ReplaceItem(OldBalanceKey, newKey, LastSavedAmount);
    OldBalanceKey.clear();
}

void TDealFm::AfterPost(int transId)
{
    const TRowSet &rows = GridQuery->RowSet();
    const int date = rows.IndexOf(QStringLiteral("TransDate"));
    if (date >= 0) {
        const QDate posted = dateOfValue(rows.Value(rows.RecNo() - 1, date));
        if (posted.isValid())
            NewRowDate = posted;
    }
    UpdateTotals();
    if (DBGrid->SortColumn() >= 0)
        DBGrid->ClearSortMarks();
    if (!DBGrid->GridModel()->ClientSort().isEmpty()) {
        DBGrid->GridModel()->SetClientSort(QString());
        QTimer::singleShot(0, this, [this, transId] { LocateTransaction(transId); });
    } else if (OutOfDateOrder(rows.RecNo() - 1)) {
        // The running balances go by date: the rows are read again in that order, unless the
        // next row is already being typed.
        QTimer::singleShot(0, this, [this] {
            if (!GridQuery->RowSet().AnyModified() || DBGrid->GridModel()->AppendedUntouched())
                OpenTransactions();
        });
    }
    // The balances of the later rows moved.
    DBGrid->viewport()->update();
}

bool TDealFm::OutOfDateOrder(int record) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int date = rows.IndexOf(QStringLiteral("TransDate"));
    const int id = rows.IndexOf(KeyFieldName);
    if (date < 0 || id < 0 || record < 0)
        return false;
    // The rows stand by date and then by id, as the balances are worked out; rows without a date
    // (the empty entry row) have no place.
    const auto keyAt = [&](int row) { return std::pair(dateOfValue(rows.Value(row, date)), rows.Value(row, id).toInt()); };
    const auto own = keyAt(record);
    for (int before = record - 1; before >= 0; --before) {
        const auto key = keyAt(before);
        if (!key.first.isValid())
            continue;
        if (own < key)
            return true;
        break;
    }
    for (int after = record + 1; after < rows.RecordCount(); ++after) {
        const auto key = keyAt(after);
        if (key.first.isValid())
            return key < own;
    }
    return false;
}

void TDealFm::CancelRecord()
{
    TRowSet &rows = GridQuery->RowSet();
    if (DBGrid->GridDelegate()->OpenEditor())
        DBGrid->CancelCellEditor(DBGrid->currentIndex().column());
    if (rows.State() == TRowSetState::Insert) {
        rows.CancelEdit();
        DBGrid->DataChanged();
    } else if (rows.State() == TRowSetState::Edit) {
        rows.CancelEdit();
        DBGrid->viewport()->update();
    }
    if (DBGrid->IsEditGrid() && GridQuery->Active() && GridQuery->RecordCount() == 0)
        AppendRecord();
    UpdateEditButtons();
}

void TDealFm::CancelTyping()
{
    TRowSet &rows = GridQuery->RowSet();
    if (!rows.Editing() || !rows.AnyModified())
        return;
    const bool inserting = rows.State() == TRowSetState::Insert;
    CancelRecord();
    // The entry row waits again, empty.
    if (inserting && DBGrid->IsEditGrid())
        AppendRecord();
}

bool TDealFm::LocateTransaction(int transId)
{
    if (transId <= 0 || !GridQuery->Active())
        return false;
    // The empty new row waiting at the end goes; a row being typed keeps the cursor.
    if (DBGrid->GridModel()->AppendedUntouched())
        DBGrid->GridModel()->FinishEdit();
    if (GridQuery->RowSet().Editing())
        return false;
    if (!GridQuery->RowSet().Locate(KeyFieldName, {transId}))
        return false;
    DBGrid->FollowCursor();
    return true;
}

// ---- deleting ----

void TDealFm::DeleteCurrentRecord()
{
    TRowSet &rows = GridQuery->RowSet();
    if (!rows.Active() || rows.RecordCount() <= 0 || !rows.HasCurrent())
        return;
    if (rows.State() == TRowSetState::Insert) {
        CancelRecord();
        return;
    }
    if (Settings().DelConf() && !AskYesNo(askDeleteText))
        return;
    const int recNo = rows.RecNo();
    const int idField = rows.IndexOf(KeyFieldName);
    const int id = idField >= 0 ? (rows.Editing() ? rows.OriginalValue(idField) : rows.Value(recNo - 1, idField)).toInt() : 0;
    std::unique_ptr<TStdTransaction> trans = id > 0 ? TStdTransaction::CreateFromID(id, tsLive) : nullptr;
    if (!trans)
        return;
    if (rows.State() == TRowSetState::Edit)
        rows.CancelEdit();
    bool deleted = false;
    try {
        deleted = trans->Delete();
    } catch (...) {
        deleted = false;
    }
    if (!deleted) {
        // The row stays: the transaction is still in the book.
        ShowMsgBox(deleteFailedText);
        return;
    }
    DeletedBalanceKey = BalanceKeyOf(recNo - 1);
    const int raw = rows.CurrentRow();
    if (m_deletedRows.size() <= size_t(raw))
        m_deletedRows.resize(size_t(raw) + 1, false);
    m_deletedRows[size_t(raw)] = true;
    GridQuery->SetFilter([this](const TRowSet &, int r) { return size_t(r) >= m_deletedRows.size() || !m_deletedRows[size_t(r)]; });
    GridQuery->SetFiltered(true);
    RowsDeleted();
    DBGrid->DataChanged();
    if (rows.RecordCount() == 0) {
        if (DBGrid->IsEditGrid())
            AppendRecord();
    } else {
        rows.SetRecNo(std::min(recNo, rows.RecordCount()));
        DBGrid->FollowCursor();
        // The cursor rests on the stored row: no row is being edited until the user picks one.
        DBGrid->SetRowSelect(true);
    }
    UpdateEditButtons();
}

void TDealFm::RowsDeleted()
{
    RunningBalance.DeleteItem(DeletedBalanceKey);
    DeletedBalanceKey.clear();
    UpdateTotals();
}

// ---- leaving the page ----

bool TDealFm::CanLeavePage()
{
    m_postRefused = false;
    // The account is gone: nothing of it is left to post or ask about.
    if (Overview && Overview->DeleteAccountOnClose)
        return true;
    if (m_tab == TabGrid) {
        TRowSet &rows = GridQuery->RowSet();
        if (QWidget *editor = DBGrid->GridDelegate()->OpenEditor()) {
            // What the cell cannot take is refused where it was typed, with its message: the page
            // stays, the editor holding the text to be put right.
            if (DBGrid->GridDelegate()->Refused(editor))
                return false;
            Q_EMIT DBGrid->GridDelegate()->commitData(editor);
        }
        if (!rows.Editing() || !rows.AnyModified() || DBGrid->GridModel()->AppendedUntouched())
            return true;
        try {
            if (rows.State() == TRowSetState::Insert && !AskYesNo(askSaveText))
                CancelRecord();
            else
                PostRecord();
        } catch (...) {
            // Whatever the post threw, the page decides by the refusal alone.
        }
        return !m_postRefused;
    }
    if (m_tab == TabOverview)
        return CanLeaveOverview();
    return true;
}

bool TDealFm::HandleMessage(TMessageEvent &message)
{
    switch (message.Msg) {
    case CM_HIDECHILDFORM:
        message.Result = 1;
        CloseFindDialog();
        if (!CanLeavePage())
            message.Result = -1;
        return true;
    case CM_ASKCLOSE:
        message.Result = CanLeavePage() ? 0 : 1;
        return true;
    case CM_REFRESHDATA: {
        QPointer<TDealFm> self(this);
        TChildForm::HandleMessage(message);
        if (!self)
            return true;
        // The row edited in its dialog is selected again as a whole: no row is being edited
        // until the user picks one.
        if (m_tab == TabGrid && LocateAfterEdit && EditedTransID > 0 && LocateTransaction(EditedTransID))
            DBGrid->SetRowSelect(true);
        LocateAfterEdit = false;
        return true;
    }
    default:
        return TChildForm::HandleMessage(message);
    }
}

void TDealFm::FormClose()
{
    // The overview deleted the account before it closed the page (DeleteAccountOnClose): closing
    // deletes nothing.
    TChildForm::FormClose();
}

// ---- states and menus ----

void TDealFm::AfterScroll()
{
    const bool cells = CanEditRow() || GridQuery->RowSet().State() == TRowSetState::Insert;
    DBGrid->SetRowSelect(!cells);
    UpdateEditButtons();
}

void TDealFm::UpdateEditButtons()
{
    if (!GridQuery->Active()) {
        for (QToolButton *button : {SbCancel, SBModify, sbDelete, sbSearch})
            button->setEnabled(false);
        return;
    }
    const TRowSetState state = GridQuery->RowSet().State();
    sbSearch->setEnabled(true);
    switch (state) {
    case TRowSetState::Insert:
        SbCancel->setEnabled(true);
        SBModify->setEnabled(false);
        sbDelete->setEnabled(false);
        break;
    case TRowSetState::Edit:
        SbCancel->setEnabled(true);
        sbDelete->setEnabled(true);
        SBModify->setEnabled(false);
        break;
    default:
        SbCancel->setEnabled(false);
        SBModify->setEnabled(true);
        sbDelete->setEnabled(true);
        break;
    }
    if (GridQuery->RecordCount() <= 0)
        for (QToolButton *button : {SbCancel, SBModify, sbDelete, sbSearch})
            button->setEnabled(false);
}

void TDealFm::PopupGridMenu()
{
    auto *editor = qobject_cast<QLineEdit *>(DBGrid->GridDelegate()->OpenEditor());
    const bool editorActive = editor && editor->isVisible();
    if (DBGrid->IsEditGrid()) {
        miAppend->setEnabled(sbAppend->isEnabled());
        miModify->setEnabled(SBModify->isEnabled());
        miDelete->setEnabled(sbDelete->isEnabled());
        miCancel->setEnabled(SbCancel->isEnabled());
        miCopy->setEnabled(editorActive && editor->hasSelectedText());
        miPaste->setEnabled(editorActive && !editor->isReadOnly() && !QApplication::clipboard()->text().isEmpty());
    } else {
        miAppend->setEnabled(true);
        miModify->setEnabled(SBModify->isEnabled());
        miDelete->setEnabled(sbDelete->isEnabled());
        miCancel->setEnabled(false);
        miCopy->setEnabled(false);
        miPaste->setEnabled(false);
    }
    miCopyRecord->setEnabled(miModify->isEnabled());
    // The transaction clipboard's copy and paste are added by the registers that offer them.
    miPasteRecord->setEnabled(false);
}

// ---- dialogs ----

int TDealFm::EditTransactionDialog(int transId)
{
    return TTransDlgFm::EditTransaction(transId, 0);
}

int TDealFm::NewTransactionDialog(int transType)
{
    return TTransDlgFm::NewTransaction(transType, PageId, 0);
}

void TDealFm::EditCurrentTransaction()
{
    const TRowSet &rows = GridQuery->RowSet();
    const int id = rows.HasCurrent() && rows.IndexOf(KeyFieldName) >= 0
                       ? rows.Value(rows.RecNo() - 1, rows.IndexOf(KeyFieldName)).toInt()
                       : 0;
    EditedTransID = id;
    if (id <= 0)
        return;
    LocateAfterEdit = true;
    const int result = EditTransactionDialog(id);
    // A dialog that stored nothing posts no refresh: the row is not looked for at a later one.
    if (result != 1)
        LocateAfterEdit = false;
}

int TDealFm::NewTransactionOfKind(int transType)
{
    LocateAfterEdit = false;
    return NewTransactionDialog(transType);
}

void TDealFm::ShowFind()
{
    if (GridQuery->Active())
        ShowFindDialog(&GridQuery->RowSet(), DBGrid);
}

// ---- sorting ----

void TDealFm::MapUserSort(QString &sortText, int &sortType)
{
    QStringList parts;
    bool hasDate = false;
    for (const QString &part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString field = words.first();
        field.remove(QLatin1Char('"'));
        const QString order = words.size() > 1 ? QLatin1Char(' ') + words[1] : QString();
        if (sameName(field, "CategoryID")) {
            parts << QStringLiteral("CategoryName") + order;
            sortType = 2;
        } else if (sameName(field, "TransType")) {
            parts << part.trimmed() << QStringLiteral("XX");
        } else {
            parts << part.trimmed();
        }
        hasDate = hasDate || sameName(field, "TransDate");
    }
    if (!hasDate)
        parts << QStringLiteral("TransDate");
    sortText = parts.join(QLatin1Char(','));
}

// ---- the date filter ----

TDealDateFilter &TDealFm::Filter() const
{
    // The section is the register's class name, known once the register's constructor has run.
    if (!m_dateFilter) {
        m_dateFilter = std::make_unique<TDealDateFilter>(QString::fromLatin1(metaObject()->className()));
        m_dateFilter->Load(Clock::today());
    }
    return *m_dateFilter;
}

const TDealDateFilter &TDealFm::DateFilter() const
{
    return Filter();
}

void TDealFm::UpdateDateChecks()
{
    NAll->setChecked(Filter().Sect() == TDateSect::All);
    NMonth->setChecked(Filter().Sect() == TDateSect::Month);
    NWeek->setChecked(Filter().Sect() == TDateSect::Week);
}

void TDealFm::ChooseDateSect(TDateSect sect)
{
    Filter().ChooseFixed(sect, Clock::today());
    OpenTransactions();
}

void TDealFm::ChooseBeginDate(const QDate &date)
{
    Filter().SetBeginDate(date);
    OpenTransactions();
}

void TDealFm::ChooseEndDate(const QDate &date)
{
    Filter().SetEndDate(date);
    OpenTransactions();
}

void TDealFm::ShowDateFilterMenu()
{
    PmOption->popup(sbOption->mapToGlobal(QPoint(0, sbOption->height())));
}

void TDealFm::PickBeginDay()
{
    const QPoint at = sbOption->mapToGlobal(QPoint(0, sbOption->height()));
    TDateTime date = BeginDate() > AllBeginDate() ? DateToDateTime(BeginDate()) : Clock::todayValue();
    if (ShowMonthDayAt(at.x(), at.y(), date) == 1)
        ChooseBeginDate(DateTimeToDate(date));
}

void TDealFm::PickEndDay()
{
    const QPoint at = sbOption->mapToGlobal(QPoint(0, sbOption->height()));
    TDateTime date = EndDate() < AllEndDate() ? DateToDateTime(EndDate()) : Clock::todayValue();
    if (ShowMonthDayAt(at.x(), at.y(), date) == 1)
        ChooseEndDate(DateTimeToDate(date));
}

int TDealFm::GridColumnOf(const QString &fieldName) const
{
    for (int c = 0; c < DBGrid->GridColumnCount(); ++c)
        if (DBGrid->GridColumn(c).FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int TDealFm::ListAccountsOfKinds(unsigned kinds, std::vector<TAccountMenuEntry> &list) const
{
    TObjectStrings accounts;
    FillAcctStrings(kinds, 3, accounts, 3, QString(), PageId);
    list.clear();
    for (const TObjectString &entry : accounts)
        list.push_back({entry.Text, entry.ID});
    return int(list.size());
}
