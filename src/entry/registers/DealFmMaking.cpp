// The making of the register page: its bars, sheets, menus and footer, and the grid's wiring.
#include "entry/registers/DealFm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/ControlUtils.h"
#include "controls/GridCellEditors.h"
#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "controls/RowSetModel.h"
#include "entry/registers/DealFmInternal.h"
#include "model/BussAccountUT.h"
#include "model/TranslList.h"
#include "store/BaseObject.h"
#include "store/Clock.h"
#include "store/Utils.h"

using namespace deal_page;

namespace {

// The tab strip is this wide when the third tab is hidden.
constexpr int NarrowTabWidth = 130;

// A footer total's box: at least 72 pixels, and as wide as its whole text with the frame.
void FitFooterEdit(TLBCalcuEdit *edit)
{
    constexpr int MinimumWidth = 72;
    constexpr int Frame = 12;
    edit->setFixedWidth(std::max(MinimumWidth, edit->fontMetrics().horizontalAdvance(edit->text()) + Frame));
}

// The keys of the grid the page answers before the grid: Waits takes a key the grid gets later.
class TFirstRowKeys final : public QObject
{
public:
    TFirstRowKeys(QObject *parent, std::function<bool(const QKeyEvent &)> waits)
        : QObject(parent), m_waits(std::move(waits))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::KeyPress && m_waits(*static_cast<QKeyEvent *>(event));
    }

private:
    std::function<bool(const QKeyEvent &)> m_waits;
};

QFrame *newBar(QWidget *parent, int height)
{
    auto *bar = new QFrame(parent);
    bar->setFixedHeight(height);
    bar->setAutoFillBackground(true);
    return bar;
}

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
    // The overview sheet itself is made when it is first shown.
    CreateOverviewHost();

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
    // A header click sorts once every row is read, with their running balances: the rows are then
    // sorted where they are held, rows deleted here staying hidden.
    QHeaderView *header = DBGrid->horizontalHeader();
    disconnect(header, &QHeaderView::sectionClicked, DBGrid, &TLBBrowseGrid::UserSort);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { ReadAllRowsThen([this, column] { DBGrid->UserSort(column); }); });
    DBGrid->OnBeforeUserSort = [this](QString &sortText, int &sortType) {
        // Every row is in by now when the header asked; a sort asked otherwise reads them here.
        ReadAllRows();
        MapUserSort(sortText, sortType);
    };
    DBGrid->HoldsAllRows = [this] { return !RowsLeftToRead(); };
    DBGrid->BeforeSortRequery = [this] {
        // The whole register is read again: rows deleted here are gone from it.
        TransList->WholeRowsRead();
        m_deletedRows.clear();
        GridQuery->SetFiltered(false);
    };
    DBGrid->OnPopupCellSelBoxEvent = [this](int column, bool &canPopup) {
        const QString field = DBGrid->GridColumn(column).FieldName;
        if (sameName(field, "transdate") || sameName(field, "cacct"))
            canPopup = false;
    };
    DBGrid->AfterScroll = [this] { AfterScroll(); };
    // Rows not read yet are read as the user nears them; the first row (Ctrl+Home) needs them all.
    connect(DBGrid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { QMetaObject::invokeMethod(this, &TDealFm::ReadEarlierNearTop, Qt::QueuedConnection); });
    DBGrid->installEventFilter(new TFirstRowKeys(DBGrid, [this](const QKeyEvent &key) { return FirstRowKeyWaits(key); }));
    // Rows downloaded from an online bank are drawn blue.
    DBGrid->GridModel()->SetRowColor([this, fiidField = TFieldIndex("FIID")](int record) {
        const TRowSet &rows = GridQuery->RowSet();
        const int fiid = fiidField.In(rows);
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
    connect(header, &QHeaderView::sectionPressed, this, [this] {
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
