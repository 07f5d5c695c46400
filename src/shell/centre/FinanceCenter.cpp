/*
 * Builds the home page: an asset section and a month section, each with a figure table and a
 * chart, added to the base page's two sections. RefreshData fills the account tree and the assets
 * at once when the balances are ready, and otherwise shows placeholders until a callback refreshes
 * again. The month's figures go through timers so that the page can paint first. Menus, label
 * clicks and close buttons change what is visible, after which ArrangePanels stacks the sections
 * anew. SectionFlags remembers the user's choice for the two added sections even while a book
 * without accounts hides them.
 */
#include "shell/centre/FinanceCenter.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QPieSeries>

#include "controls/ControlUtils.h"
#include "controls/HeaderPanel.h"
#include "controls/fqScrollBox.h"
#include "model/Balance.h"
#include "shell/MainCtrl.h"
#include "shell/ReportServices.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "store/Utils.h"

namespace {

const QString PageSection = QStringLiteral("TFinanceCenterFm");
const QString MonthReportKey = QStringLiteral("MonthReport");
const QString FirstNewAcctKey = QStringLiteral("FirstNewAcct");
constexpr int MinSectionWidth = 478;

// The cells of the figure tables: red texts beginning with "-", 2 pixels from the edge, a line along
// the bottom of every row.
class TFigureDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class's paint is not called, so no selection or hover look appears. The sign is
    // read from the finished text: "-12.50" comes out red, "0.00" in the normal text colour.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->fillRect(option.rect, option.palette.base());
        const QString text = index.column() == 0 ? QString() : index.data().toString();
        p->setPen(text.startsWith(QLatin1Char('-')) ? QColor(Qt::red) : option.palette.color(QPalette::WindowText));
        p->setFont(option.font);
        const QRect cell = option.rect.adjusted(2, 1, -2, 0);
        p->drawText(cell, Qt::AlignVCenter | (index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight), text);
        p->setPen(ToQColor(TCenterFm::HotLineColor));
        p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
};

QChartView *newChartView(QWidget *parent, const char *name)
{
    auto *view = new QChartView(parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->chart()->setBackgroundRoundness(0);
    view->chart()->setMargins(QMargins(4, 4, 4, 4));
    // The fixed height gives ArrangePanels a height it can add up before the page has ever been
    // laid out.
    view->setFixedHeight(TFinanceCenterFm::ChartHeight);
    return view;
}

QString baseCurrencyName()
{
    return BusiSetting() ? BusiSetting()->BaseCurrencyName() : QString();
}

// Without business settings the currency number falls back to 1, while the name above falls back
// to an empty string.
int baseCurrency()
{
    return BusiSetting() ? BusiSetting()->GetBaseCurrency() : 1;
}

// The raw value counts ten-thousandths, and llround rounds halves away from zero: 1.23456 becomes
// 12345.6, then 12346, which stands for 1.2346. Rounding each amount before it is added keeps the
// sums exact to four decimals.
Currency rounded4(double value)
{
    return Currency::fromRaw(int64_t(std::llround(value * 10000.0)));
}

} // namespace

// --- The figure table ----------------------------------------------------------------------------

TCentreFigureTable::TCentreFigureTable(const QStringList &labels, QWidget *parent)
    : QWidget(parent)
{
    RzPanelLabel = new QWidget(this);
    RzPanelLabel->setObjectName(QStringLiteral("RzPanelLabel"));
    TreeList = new QTreeWidget(this);
    TreeList->setObjectName(QStringLiteral("dxTreeList"));
    TreeList->setColumnCount(2);
    TreeList->header()->hide();
    TreeList->setRootIsDecorated(false);
    TreeList->setIndentation(0);
    TreeList->setFrameShape(QFrame::NoFrame);
    TreeList->setFocusPolicy(Qt::NoFocus);
    TreeList->setSelectionMode(QAbstractItemView::NoSelection);
    TreeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TreeList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TreeList->setUniformRowHeights(true);
    // The delegate draws the row lines, and eventFilter continues them on the label panel, so a
    // change to either position must be made in both.
    TreeList->setItemDelegate(new TFigureDelegate(TreeList));
    // The labels are shown by the panel on the left, where they can be clicked, so the tree's own
    // label column stays hidden.
    TreeList->setColumnHidden(0, true);
    TreeList->header()->setStretchLastSection(true);
    for (const QString &label : labels) {
        auto *item = new QTreeWidgetItem(TreeList, {label, QStringLiteral("0.00")});
        // The height is set on column 1 because column 0 is hidden. It must be RowHeight, since
        // the labels and their lines are placed by multiples of it.
        item->setSizeHint(1, QSize(0, RowHeight));
        auto *caption = new QLabel(label, RzPanelLabel);
        caption->setCursor(Qt::PointingHandCursor);
        // A QLabel has no click signal, so this widget watches the label's mouse events itself.
        // The label's index in m_labels is its row number.
        caption->installEventFilter(this);
        m_labels << caption;
    }
    RzPanelLabel->installEventFilter(this);
    setFixedHeight(RowHeight * int(labels.size()));
}

void TCentreFigureTable::SetValue(int row, const QString &text)
{
    // topLevelItem answers null for a row outside the table, so a wrong row number is ignored here
    // and reads as an empty string in Value.
    if (QTreeWidgetItem *item = TreeList->topLevelItem(row))
        item->setText(1, text);
}

QString TCentreFigureTable::Value(int row) const
{
    const QTreeWidgetItem *item = TreeList->topLevelItem(row);
    return item ? item->text(1) : QString();
}

void TCentreFigureTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RzPanelLabel->setGeometry(0, 0, LabelWidth, height());
    TreeList->setGeometry(LabelWidth, 0, width() - LabelWidth, height());
    // Each label takes its size from its text and font, then is centred in its row. With a row
    // height of 20 and a label height of 14, row 1 goes to 20 + 1 + 3 = 24.
    for (int row = 0; row < m_labels.size(); ++row) {
        m_labels[row]->adjustSize();
        m_labels[row]->move(8, row * RowHeight + 1 + (RowHeight - m_labels[row]->height()) / 2);
    }
}

bool TCentreFigureTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // The cast gives null for the label panel, which is not in the list, so the row becomes -1
        // and nothing is reported. A release of any mouse button counts as a click.
        const int row = m_labels.indexOf(qobject_cast<QLabel *>(watched));
        if (row >= 0 && OnLabelClick)
            OnLabelClick(row);
    }
    if (watched == RzPanelLabel && event->type() == QEvent::Paint) {
        // The row lines continue across the label panel.
        QPainter p(RzPanelLabel);
        p.setPen(ToQColor(TCenterFm::HotLineColor));
        // The lines meet the ones TFigureDelegate draws along the bottom of its cells: with a row
        // height of 20 the first line is at y = 19 on both sides. The event is passed on
        // afterwards, and a plain QWidget paints nothing over them.
        for (int row = 1; row <= m_labels.size(); ++row)
            p.drawLine(0, row * RowHeight - 1, RzPanelLabel->width(), row * RowHeight - 1);
    }
    return QWidget::eventFilter(watched, event);
}

// --- The page ------------------------------------------------------------------------------------

TFinanceCenterFm::TFinanceCenterFm(QWidget *parent)
    : TCenterFm(parent)
{
    setObjectName(QStringLiteral("FinanceCenterFm"));
    sbClose = AddCloseButton();
    // The switch for hidden accounts is not offered on this page. LoadSectionFlags also leaves it
    // unchecked, so FillAccountTree skips accounts that carry HideFlag.
    miShowHideAcct->setVisible(false);
    BuildPropertySection();
    BuildMonthSection();
    // A small empty label that ArrangePanels puts below the last section to extend the scroll
    // content.
    _lbl = new QLabel(ScrollContent);
    _lbl->setObjectName(QStringLiteral("_lbl"));
    _lbl->setFixedSize(8, 8);
    BuildCustomMenu();
    BuildHelpMenu();
    // This has to come last, because it uses the sections and menus made above. Called from this
    // constructor's body, it also reaches this class's overrides of the virtual methods, which a
    // call from the base constructor would not.
    CreateCentre();
}

// The flags are saved here and not left to the base destructor: by then this class's
// SaveSectionFlags could no longer be reached.
TFinanceCenterFm::~TFinanceCenterFm()
{
    SaveCentreFlags();
}

void TFinanceCenterFm::BuildPropertySection()
{
    mpProperty = new THeaderPanel(ScrollContent);
    mpProperty->setObjectName(QStringLiteral("mpProperty"));
    mpProperty->SetTitle(QStringLiteral("资产与负债"));
    RzPanelTreeList = new TCentreFigureTable({QStringLiteral("总资产"), QStringLiteral("债权"), QStringLiteral("债务"),
                                              QStringLiteral("净资产")},
                                             mpProperty);
    RzPanelTreeList->setObjectName(QStringLiteral("RzPanelTreeList"));
    // The cast relies on the first three rows having the same numbers as the TAssetPie values. The
    // net row has no pie, so a click on it does nothing.
    RzPanelTreeList->OnLabelClick = [this](int row) {
        if (row <= RowDebts)
            ChoosePie(TAssetPie(row));
    };
    ChartProperty = newChartView(mpProperty, "ChartProperty");
    ChartProperty->chart()->legend()->setAlignment(Qt::AlignRight);
    auto *column = new QVBoxLayout(mpProperty);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(RzPanelTreeList);
    column->addWidget(ChartProperty);
    column->addStretch(1);

    pmProperty = new QMenu(this);
    pmProperty->setObjectName(QStringLiteral("pmProperty"));
    miCloseProperty = pmProperty->addAction(QStringLiteral("关闭本区域显示"));
    pmProperty->addSeparator();
    miShowGrid1 = pmProperty->addAction(QStringLiteral("显示表格"));
    miShowGraph1 = pmProperty->addAction(QStringLiteral("显示图形"));
    pmProperty->addSeparator();
    miProperty = pmProperty->addAction(QStringLiteral("总资产饼图"));
    miCredit = pmProperty->addAction(QStringLiteral("债权饼图"));
    miDebt = pmProperty->addAction(QStringLiteral("债务饼图"));
    // An action group is exclusive by default, so checking one pie unchecks the others.
    auto *pies = new QActionGroup(this);
    for (QAction *choice : {miProperty, miCredit, miDebt}) {
        choice->setCheckable(true);
        pies->addAction(choice);
    }
    miProperty->setChecked(true);
    for (QAction *toggle : {miShowGrid1, miShowGraph1})
        toggle->setCheckable(true);
    // Tables and charts are also shown and hidden from other places, so the ticks are taken from
    // the widgets each time the menu opens. setChecked does not emit triggered, so this does not
    // switch anything.
    connect(pmProperty, &QMenu::aboutToShow, this, [this] {
        miShowGrid1->setChecked(Shown(RzPanelTreeList));
        miShowGraph1->setChecked(Shown(ChartProperty));
    });
    connect(miCloseProperty, &QAction::triggered, this, [this] { HideSection(mpProperty); });
    connect(miShowGrid1, &QAction::triggered, this, [this] { ToggleTable(mpProperty); });
    connect(miShowGraph1, &QAction::triggered, this, [this] { ToggleChart(mpProperty); });
    connect(miProperty, &QAction::triggered, this, [this] { ChoosePie(TAssetPie::Assets); });
    connect(miCredit, &QAction::triggered, this, [this] { ChoosePie(TAssetPie::Claims); });
    connect(miDebt, &QAction::triggered, this, [this] { ChoosePie(TAssetPie::Debts); });
    mpProperty->OnOperateClick = [this](QObject *, const QPoint &at) { pmProperty->popup(at); };
    mpProperty->OnCloseClick = [this](QObject *) { HideSection(mpProperty); };
}

void TFinanceCenterFm::BuildMonthSection()
{
    PnlChart = new THeaderPanel(ScrollContent);
    PnlChart->setObjectName(QStringLiteral("PnlChart"));
    PnlChart->SetTitle(QStringLiteral("本月收入支出"));
    RzPanelTreeList2 = new TCentreFigureTable({QStringLiteral("本月收入"), QStringLiteral("本月支出"),
                                               QStringLiteral("本月收支结余")},
                                              PnlChart);
    RzPanelTreeList2->setObjectName(QStringLiteral("RzPanelTreeList2"));
    // The two tables are built by the same constructor, so the second one's parts are renamed to
    // keep object names distinct on the page.
    RzPanelTreeList2->TreeList->setObjectName(QStringLiteral("dxTreeList2"));
    RzPanelTreeList2->RzPanelLabel->setObjectName(QStringLiteral("RzPanelLabel2"));
    // The chart kinds do not follow the row order: 1 is income, 2 is expense, and 0, used for the
    // balance row, compares the two.
    RzPanelTreeList2->OnLabelClick = [this](int row) { ChooseMonthChart(row == RowIncome ? 1 : row == RowExpense ? 2 : 0); };
    // Both charts share this panel and one of them is visible at a time. The section's switches
    // show or hide the panel, while ShowMonthChartKind chooses the chart inside it, so the two
    // settings do not disturb each other.
    RzPanelChart = new QWidget(PnlChart);
    RzPanelChart->setObjectName(QStringLiteral("RzPanelChart"));
    RzPanelChart->setFixedHeight(ChartHeight);
    Chart1 = newChartView(RzPanelChart, "Chart1");
    Chart2 = newChartView(RzPanelChart, "Chart2");
    Chart2->chart()->legend()->setAlignment(Qt::AlignRight);
    auto *charts = new QVBoxLayout(RzPanelChart);
    charts->setContentsMargins(0, 0, 0, 0);
    charts->addWidget(Chart1);
    charts->addWidget(Chart2);
    Chart2->hide();
    auto *column = new QVBoxLayout(PnlChart);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(RzPanelTreeList2);
    column->addWidget(RzPanelChart);
    column->addStretch(1);

    PopupChart = new QMenu(this);
    PopupChart->setObjectName(QStringLiteral("PopupChart"));
    miCloseChart = PopupChart->addAction(QStringLiteral("关闭本区域显示"));
    PopupChart->addSeparator();
    miShowGrid2 = PopupChart->addAction(QStringLiteral("显示表格"));
    miShowGraph2 = PopupChart->addAction(QStringLiteral("显示图形"));
    PopupChart->addSeparator();
    actMonthInc = PopupChart->addAction(QStringLiteral("本月收入构成图"));
    actMonthExp = PopupChart->addAction(QStringLiteral("本月支出构成图"));
    actMonthIncExp = PopupChart->addAction(QStringLiteral("本月收支对比图"));
    PopupChart->addSeparator();
    actReportDetail = PopupChart->addAction(QStringLiteral("查看图表详情"));
    auto *kinds = new QActionGroup(this);
    for (QAction *kind : {actMonthInc, actMonthExp, actMonthIncExp}) {
        kind->setCheckable(true);
        kinds->addAction(kind);
    }
    for (QAction *toggle : {miShowGrid2, miShowGraph2})
        toggle->setCheckable(true);
    connect(PopupChart, &QMenu::aboutToShow, this, [this] {
        miShowGrid2->setChecked(Shown(RzPanelTreeList2));
        miShowGraph2->setChecked(Shown(RzPanelChart));
    });
    connect(miCloseChart, &QAction::triggered, this, [this] { HideSection(PnlChart); });
    connect(miShowGrid2, &QAction::triggered, this, [this] { ToggleTable(PnlChart); });
    connect(miShowGraph2, &QAction::triggered, this, [this] { ToggleChart(PnlChart); });
    connect(actMonthInc, &QAction::triggered, this, [this] { ChooseMonthChart(1); });
    connect(actMonthExp, &QAction::triggered, this, [this] { ChooseMonthChart(2); });
    connect(actMonthIncExp, &QAction::triggered, this, [this] { ChooseMonthChart(0); });
    connect(actReportDetail, &QAction::triggered, this,
            [] { LinkTarget().ShowPage(QStringLiteral("TRptYearIncExpFm"), 0, 0); });
    PnlChart->OnOperateClick = [this](QObject *, const QPoint &at) { PopupChart->popup(at); };
    PnlChart->OnCloseClick = [this](QObject *) { HideSection(PnlChart); };
}

void TFinanceCenterFm::BuildCustomMenu()
{
    miDesc_ = CustomMenu->addAction(QStringLiteral("开始使用"));
    miAccounts_ = CustomMenu->addAction(QStringLiteral("账户"));
    miProperty_ = CustomMenu->addAction(QStringLiteral("资产与负债"));
    miIncExp_ = CustomMenu->addAction(QStringLiteral("本月收入与支出"));
    // The position in this list is the number passed to ToggleSection, whose array of sections
    // must keep the same order.
    const QList<QAction *> entries = {miDesc_, miAccounts_, miProperty_, miIncExp_};
    for (int k = 0; k < entries.size(); ++k) {
        entries[k]->setCheckable(true);
        connect(entries[k], &QAction::triggered, this, [this, k] { ToggleSection(k); });
    }
    connect(CustomMenu, &QMenu::aboutToShow, this, [this] {
        miDesc_->setChecked(Shown(mpDesc));
        miAccounts_->setChecked(Shown(mpAccounts));
        miProperty_->setChecked(Shown(mpProperty));
        miIncExp_->setChecked(Shown(PnlChart));
    });
}

void TFinanceCenterFm::BuildHelpMenu()
{
    AddHelpItem(QStringLiteral("如何反馈使用意见给岚澄？"), QString(), 100);
    AddHelpItem(QStringLiteral("如何定制首页和各中心界面？"), QStringLiteral("Web\\z30.htm"));
    AddHelpItem(QStringLiteral("如何使用账簿？"), QStringLiteral("web\\z02.htm"));
    AddHelpItem(QStringLiteral("在软件中如何记录不同性质的财务活动？"), QStringLiteral("web\\z03.htm"));
    AddHelpItem(QStringLiteral("我在国外，如何将系统本币设置为其它货币？"), QStringLiteral("web\\z05.htm"));
    AddHelpItem(QStringLiteral("如何使用软件右侧的快捷标签？"), QStringLiteral("web\\z06.htm"));
    AddHelpItem(QStringLiteral("如何删除无用的账户？"), QStringLiteral("web\\z07.htm"));
    AddHelpItem(QStringLiteral("如何在记账页面调整记录的显示方式？"), QStringLiteral("web\\z08.htm"));
    AddHelpItem(QStringLiteral("如何建立一卡通、定期一本通之类的账户？"), QString())->setVisible(false);
}

// --- Flags ---------------------------------------------------------------------------------------

void TFinanceCenterFm::InitSectionFlags()
{
    TCenterFm::InitSectionFlags();
    // The base has prepared its own flags first; the assignment then gives the vector this page's
    // length with every flag off. The other methods index it by flag number without a range check.
    SectionFlags.assign(FlagCount, false);
}

void TFinanceCenterFm::LoadSectionFlags()
{
    TCenterFm::LoadSectionFlags();
    const std::pair<QWidget *, int> shown[] = {
        {mpDesc, FlagDesc},         {mpAccounts, FlagAccounts},        {mpProperty, FlagProperty},
        {PnlChart, FlagIncExp},     {RzPanelTreeList, FlagPropertyGrid}, {ChartProperty, FlagPropertyGraph},
        {RzPanelTreeList2, FlagMonthGrid}, {RzPanelChart, FlagMonthGraph}};
    // Sections and their inner tables and charts have separate flags, so a section can be stored
    // as shown with its chart hidden.
    for (const auto &[widget, flag] : shown)
        widget->setVisible(SectionFlags[size_t(flag)]);
    miShowHideAcct->setChecked(false);
    if (SettingsExist())
        m_monthKind = Settings().IniFile().ReadInteger(PageSection, MonthReportKey, m_monthKind);
    // The ini file may hold any number. A value such as 7 becomes 0, the comparison chart, so the
    // tests on m_monthKind elsewhere can count on 0 to 2.
    if (m_monthKind < 0 || m_monthKind > 2)
        m_monthKind = 0;
    (m_monthKind == 1 ? actMonthInc : m_monthKind == 2 ? actMonthExp : actMonthIncExp)->setChecked(true);
}

void TFinanceCenterFm::SaveSectionFlags()
{
    // FlagProperty and FlagIncExp are left out on purpose of this list: RefreshBookData may have
    // hidden those sections because the book has no accounts, and reading their visibility would
    // lose the user's choice. HideSection and ToggleSection keep these two flags up to date
    // instead.
    const std::pair<QWidget *, int> shown[] = {
        {mpDesc, FlagDesc}, {mpAccounts, FlagAccounts}, {RzPanelTreeList, FlagPropertyGrid},
        {ChartProperty, FlagPropertyGraph}, {RzPanelTreeList2, FlagMonthGrid}, {RzPanelChart, FlagMonthGraph}};
    for (const auto &[widget, flag] : shown)
        SectionFlags[size_t(flag)] = Shown(widget);
    if (SettingsExist())
        Settings().IniFile().WriteInteger(PageSection, MonthReportKey, m_monthKind);
    // The base call comes last so that it works on the flags just gathered, the reverse of the
    // order in LoadSectionFlags.
    TCenterFm::SaveSectionFlags();
}

// --- Data ----------------------------------------------------------------------------------------

void TFinanceCenterFm::RefreshData()
{
    TCenterFm::RefreshData();
    // Right after a book's opening the balances may still be summed in the background: the page
    // says so rather than wait, and shows them as soon as they are ready.
    const bool balancesReady = AcctObjBalanceReady();
    if (balancesReady) {
        FillAccountTree();
        // A hidden section is not computed. SectionShown fills it when the user brings it back.
        if (Shown(mpProperty))
            FillPropertySection();
    } else {
        ShowBalancesPending();
    }
    // The month is queued whether or not the balances are ready.
    if (Shown(PnlChart))
        QueueMonthSection();
    // The flag is raised only around the expansion and lowered before the explicit call, so the
    // layout is taken from the fully expanded tree.
    m_arrangeSuppressed = true;
    TreeAcct->expandAll();
    m_arrangeSuppressed = false;
    ArrangePanels();
    m_figuresShown = balancesReady;
}

// Puts the pending text where FillAccountTree and FillPropertySection later write figures, and
// asks to be called back. The kind nodes are added even now, so the tree already has its outline.
void TFinanceCenterFm::ShowBalancesPending()
{
    TreeAcct->clear();
    for (int kind : {1, 2, 3, 5})
        AddKindNode(kind);
    RzLabelAll->setText(QStringLiteral("按%1合计：").arg(baseCurrencyName()));
    RzLabelAllSum->setText(QString::fromUtf16(BalancesPendingText));
    for (int row = RowAssets; row <= RowNet; ++row)
        RzPanelTreeList->SetValue(row, QString::fromUtf16(BalancesPendingText));
    ChartProperty->chart()->removeAllSeries();
    ChartProperty->chart()->setTitle(QString::fromUtf16(BalancesPendingText));
    // Several refreshes can come while the balances are being summed; one registered callback
    // serves them all.
    if (m_awaitingBalances)
        return;
    m_awaitingBalances = true;
    WhenAcctObjBalanceReady(this, [this] {
        // The flag is cleared before the refresh, because that refresh may find the balances
        // pending again and must then be able to register anew.
        m_awaitingBalances = false;
        RefreshData();
    });
}

void TFinanceCenterFm::ShowMonthChartKind()
{
    Chart1->setVisible(m_monthKind == 0);
    Chart2->setVisible(m_monthKind != 0);
    (m_monthKind == 1 ? actMonthInc : m_monthKind == 2 ? actMonthExp : actMonthIncExp)->setChecked(true);
}

void TFinanceCenterFm::QueueMonthSection()
{
    ShowMonthChartKind();
    // The pending text appears just until the first fill. On later refreshes the old figures stay
    // in place until the new ones replace them, which avoids a flicker.
    if (!m_monthFilled)
        for (int row = RowIncome; row <= RowBalance; ++row)
            RzPanelTreeList2->SetValue(row, QString::fromUtf16(BalancesPendingText));
    // Requests made while one is waiting are merged, so three refreshes in a row lead to a single
    // fill.
    if (m_monthQueued)
        return;
    m_monthQueued = true;
    // The page is painted first, in the turn of the event loop that runs this first timer; the month
    // is filled in a later turn, by the timer this one starts.
    QTimer::singleShot(0, this, [this] {
        // The page is the context object of both timers, so Qt drops them if it is destroyed
        // first. Visibility is tested again here, because the section may have been closed since
        // the request.
        QTimer::singleShot(1, this, [this] {
            if (Shown(PnlChart))
                FillMonthSection();
            m_monthQueued = false;
        });
    });
}

// Decides whether the asset and month sections can be shown for the current book. It sets
// visibility alone and leaves the arranging to the caller.
void TFinanceCenterFm::RefreshBookData()
{
    const bool accounts = DicList.QueryAccounts(QString(), 0, 0, QString(), true, false, true)
        && DicList.Query().RecordCount() > 0;
    // The query is closed before the early return below, so both outcomes release it.
    DicList.Query().Close();
    if (!accounts) {
        // Sections and menu entries disappear together, so the user cannot bring up a section
        // without data. SectionFlags is not touched, and the earlier choice returns once there is
        // an account.
        mpProperty->hide();
        PnlChart->hide();
        miProperty_->setVisible(false);
        miIncExp_->setVisible(false);
        return;
    }
    TLBIniFile *ini = SettingsExist() ? &Settings().IniFile() : nullptr;
    // A missing key reads as 1, so the first book with accounts turns both sections on once, even
    // if their flags were off. The 0 written next keeps later calls from overriding the user's
    // choice. Without settings this step is skipped.
    const bool first = ini && ini->ReadInteger(QString::fromLatin1(TSettings::Section), FirstNewAcctKey, 1) == 1;
    if (first) {
        ini->WriteInteger(QString::fromLatin1(TSettings::Section), FirstNewAcctKey, 0);
        SectionFlags[FlagProperty] = true;
        SectionFlags[FlagIncExp] = true;
    }
    mpProperty->setVisible(SectionFlags[FlagProperty]);
    PnlChart->setVisible(SectionFlags[FlagIncExp]);
    PnlDescBottom->show();
    miProperty_->setVisible(true);
    miIncExp_->setVisible(true);
}

// Rebuilds the tree with one child per listed account below its kind node. A child shows the
// amount in the account's own currency, while the kind nodes and the total are in the base
// currency: 100.00 at a rate of 7 adds 700.00 above it.
void TFinanceCenterFm::FillAccountTree()
{
    // ToggleSection and RefreshData call this without checking, so a hidden section returns here
    // before any query is run.
    if (!Shown(mpAccounts))
        return;
    TCenterFm::FillAccountTree();
    TreeAcct->clear();
    std::map<int, QTreeWidgetItem *> kinds;
    std::map<int, Currency> subtotals;
    for (int kind : {1, 2, 3, 5})
        kinds[kind] = AddKindNode(kind);
    Currency total;
    TAcctObjBalance *balance = AcctObjBalance();
    const int base = baseCurrency();
    if (balance && DicList.QueryAccounts(QString(), 0, 0, QString(), true, false, true)) {
        // Next() is the loop's own step, so the two continue statements below still move on to the
        // next record instead of repeating this one.
        for (TBaseQuery &q = DicList.Query(); !q.Eof(); q.Next()) {
            const int kind = q.FieldByName(QStringLiteral("AcctType"))->AsInteger();
            const auto node = kinds.find(kind);
            // Accounts of a kind without a node are skipped entirely and do not count in the total
            // either; the same holds for hidden accounts below.
            if (node == kinds.end())
                continue;
            if (q.FieldByName(QStringLiteral("HideFlag"))->AsBoolean() && !miShowHideAcct->isChecked())
                continue;
            const int id = q.FieldByName(QStringLiteral("ID"))->AsInteger();
            const Currency value = rounded4(balance->GetAcctValue(id, true));
            auto *child = new QTreeWidgetItem(node->second);
            child->setData(ColId, Qt::DisplayRole, id);
            child->setText(ColAcctName, QStringLiteral("  ") + q.FieldByName(QStringLiteral("Name"))->AsString());
            child->setText(ColCurr, q.FieldByName(QStringLiteral("ChineseName"))->AsString());
            child->setText(ColSum, FormatAmount(value.toDouble()));
            child->setTextAlignment(ColSum, Qt::AlignRight | Qt::AlignVCenter);
            if (value < Currency())
                child->setForeground(ColSum, QColor(Qt::red));
            child->setData(ColAcctType, Qt::DisplayRole, kind);
            // The conversion starts from the rounded amount the row shows, and its result is
            // rounded again before it is added. The total is thus the exact sum of the subtotals.
            const Currency inBase = rounded4(balance->ConvertToCurrency(id, base, value.toDouble()));
            subtotals[kind] += inBase;
            total += inBase;
        }
        DicList.Query().Close();
    }
    for (const auto &[kind, node] : kinds) {
        // A kind without accounts has no subtotal yet; the index operator creates a default one,
        // so its node shows 0.00.
        node->setText(ColSum, FormatAmount(subtotals[kind].toDouble()));
        if (subtotals[kind] < Currency())
            node->setForeground(ColSum, QColor(Qt::red));
    }
    RzLabelAll->setText(QStringLiteral("按%1合计：").arg(baseCurrencyName()));
    RzLabelAllSum->setText(FormatAmount(total.toDouble()));
    QPalette pal = RzLabelAllSum->palette();
    // The colour is set in both cases, since the label outlives the refresh and would otherwise
    // stay red after a negative total.
    pal.setColor(QPalette::WindowText, total < Currency() ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    RzLabelAllSum->setPalette(pal);
}

void TFinanceCenterFm::FillPropertySection()
{
    const TAssetTotals totals = ComputeAssetTotals();
    // The two-argument form of arg replaces both marks in one pass, so a percent sign in the
    // inserted texts is not taken for a mark.
    mpProperty->SetTitle(QStringLiteral("资产与负债 - %1 按%2折算")
                             .arg(DateToChineseText(Clock::todayValue()), baseCurrencyName()));
    RzPanelTreeList->SetValue(RowAssets, FormatAmount(totals.Assets.toDouble()));
    RzPanelTreeList->SetValue(RowClaims, FormatAmount(totals.Claims.toDouble()));
    RzPanelTreeList->SetValue(RowDebts, FormatAmount(totals.Debts.toDouble()));
    RzPanelTreeList->SetValue(RowNet, FormatAmount(totals.Net().toDouble()));
    // The pie last chosen is kept across refreshes. Assets are grouped by account kind, claims and
    // debts are not, as in ChoosePie.
    BuildAssetPie(ChartProperty->chart(), m_pieKind, m_pieKind == TAssetPie::Assets);
}

void TFinanceCenterFm::BuildAssetPie(QChart *chart, TAssetPie pie, bool groupByKind, const TReportSet *options)
{
    // This also deletes the old series, which the chart owns, so pointers to it must not be kept.
    chart->removeAllSeries();
    const char16_t *const heads[] = {u"资产构成图 (", u"债权构成图 (", u"债务构成图 ("};
    // The headings are indexed by the pie's value and must stay in the order assets, claims,
    // debts.
    QString title = QString::fromUtf16(heads[int(pie)]) + baseCurrencyName() + QLatin1Char(')');
    const std::vector<TLegendNode> slices = PieSlices(BuildAssetEntries(pie, groupByKind, options));
    if (slices.empty()) {
        chart->setTitle(title + QStringLiteral("\n\n无数据"));
        // Without slices the chart keeps no series, and ChoosePie takes that as a reason to build
        // again at the next choice.
        return;
    }
    auto *series = new QPieSeries;
    // Room around the pie for the labels of small slices.
    series->setPieSize(0.6);
    for (const TLegendNode &entry : slices)
        series->append(entry.Name, entry.Amount.toDouble());
    // The labels need a second loop because a slice's share is known only when all are in: 300 and
    // 100 give 75% and 25%. Shares are rounded one by one, so three equal slices read 33% each and
    // add up to 99.
    for (QPieSlice *slice : series->slices()) {
        slice->setLabel(QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 0));
        slice->setLabelVisible(true);
    }
    // The chart takes ownership of the series here.
    chart->addSeries(series);
    chart->setTitle(title);
}

// Fills the chart of the current kind and the three figures in one go. The report services return
// income and expense through the reference arguments; when there are none, the figures keep their
// default amounts and the chart is left as it was.
void TFinanceCenterFm::FillMonthSection()
{
    Currency income, expense;
    ShowMonthChartKind();
    QChart *chart = (m_monthKind == 0 ? Chart1 : Chart2)->chart();
    if (IReportServices *reports = ReportServices())
        reports->BuildMonthIncExpChart(chart, m_monthKind, income, expense);
    RzPanelTreeList2->SetValue(RowIncome, FormatAmount(income.toDouble()));
    RzPanelTreeList2->SetValue(RowExpense, FormatAmount(expense.toDouble()));
    // The balance is derived here: 5000 income and 6200 expense give -1,200.00, which the delegate
    // paints red because of its leading minus sign.
    RzPanelTreeList2->SetValue(RowBalance, FormatAmount((income - expense).toDouble()));
    m_monthFilled = true;
}

// --- Choices and switches ------------------------------------------------------------------------

void TFinanceCenterFm::ChoosePie(TAssetPie pie)
{
    // Choosing a pie also brings back a hidden chart. This comes before the early return below, so
    // it works even when the chosen pie is already drawn.
    if (!Shown(ChartProperty)) {
        ChartProperty->show();
        ArrangePanels();
    }
    QAction *choice = pie == TAssetPie::Claims ? miCredit : pie == TAssetPie::Debts ? miDebt : miProperty;
    // The drawn pie is reused only if it is the wanted one, its menu entry is checked and it has a
    // series. RefreshData does not pass through here, so new balances still redraw it.
    if (m_pieKind == pie && choice->isChecked() && !ChartProperty->chart()->series().isEmpty())
        return;
    m_pieKind = pie;
    BuildAssetPie(ChartProperty->chart(), pie, pie == TAssetPie::Assets);
    choice->setChecked(true);
}

void TFinanceCenterFm::ChooseMonthChart(int kind)
{
    m_monthKind = kind;
    // The fill runs at once instead of through the queue, because the user is waiting for the
    // answer. It comes before the panel is shown, so a hidden chart appears with its new contents.
    FillMonthSection();
    if (!Shown(RzPanelChart)) {
        RzPanelChart->show();
        ArrangePanels();
    }
}

// TableOf and ChartOf let one set of methods serve both sections. Any section other than
// mpProperty is taken to be PnlChart, so the base's sections must not be passed.
QWidget *TFinanceCenterFm::TableOf(THeaderPanel *section) const
{
    return section == mpProperty ? static_cast<QWidget *>(RzPanelTreeList) : RzPanelTreeList2;
}

QWidget *TFinanceCenterFm::ChartOf(THeaderPanel *section) const
{
    return section == mpProperty ? static_cast<QWidget *>(ChartProperty) : RzPanelChart;
}

void TFinanceCenterFm::HideSection(THeaderPanel *section)
{
    section->hide();
    // The flag is cleared by hand because SaveSectionFlags does not read the visibility of these
    // two sections.
    SectionFlags[size_t(FlagOf(section))] = false;
    ArrangePanels();
}

// A section shown again: a table and chart both hidden come back, and the content is rebuilt.
void TFinanceCenterFm::SectionShown(THeaderPanel *section)
{
    // Hiding the last visible part closes the whole section, so it can come back with neither part
    // showing. Both are then turned on, or just an empty frame would appear.
    if (!Shown(TableOf(section)) && !Shown(ChartOf(section))) {
        TableOf(section)->show();
        ChartOf(section)->show();
    }
    if (section == mpProperty)
        FillPropertySection();
    else
        FillMonthSection();
}

void TFinanceCenterFm::ToggleSection(int entry)
{
    THeaderPanel *sections[] = {mpDesc, mpAccounts, mpProperty, PnlChart};
    THeaderPanel *section = sections[entry];
    // Visibility changes first, because the filling methods and flags below depend on the new
    // state. The first two sections need no flag here, as SaveSectionFlags reads theirs from the
    // widgets.
    section->setVisible(!Shown(section));
    if (section == mpAccounts) {
        FillAccountTree();
        TreeAcct->expandAll();
    } else if (section == mpProperty || section == PnlChart) {
        SectionFlags[size_t(FlagOf(section))] = Shown(section);
        if (Shown(section))
            SectionShown(section);
    }
    ArrangePanels();
}

void TFinanceCenterFm::ToggleTable(THeaderPanel *section)
{
    QWidget *table = TableOf(section);
    table->setVisible(!Shown(table));
    // A section with neither table nor chart is closed as a whole. With the chart already hidden,
    // switching off the table goes through HideSection, which also clears the flag and arranges
    // the page.
    if (!Shown(table) && !Shown(ChartOf(section)))
        HideSection(section);
    else
        ArrangePanels();
}

void TFinanceCenterFm::ToggleChart(THeaderPanel *section)
{
    QWidget *chart = ChartOf(section);
    chart->setVisible(!Shown(chart));
    if (!Shown(TableOf(section)) && !Shown(chart))
        HideSection(section);
    else
        ArrangePanels();
}

// --- Layout --------------------------------------------------------------------------------------

void TFinanceCenterFm::ArrangePanels()
{
    TCenterFm::ArrangePanels();
    // The sections follow the visible width, less a margin of 8 on each side, but not below the
    // minimum: a viewport of 1000 gives 984, one of 400 gives 478.
    const int width = qMax(MinSectionWidth, ScrollBox->viewport()->width() - 16);
    // A hidden panel counts as 0, so the maximum passes over it. isHidden is used because
    // isVisible is false for every child until the page itself is on screen.
    const auto bottom = [](const QWidget *panel) { return panel->isHidden() ? 0 : panel->y() + panel->height(); };
    const auto contentOf = [](const QWidget *table, const QWidget *chart) {
        return (table->isHidden() ? 0 : table->height()) + (chart->isHidden() ? 0 : chart->height());
    };
    mpProperty->SetInnerWidth(width);
    mpProperty->SetInnerHeight(contentOf(RzPanelTreeList, ChartProperty));
    // The base's call has already placed the upper two sections. If mpDesc ends at 150 and
    // mpAccounts is hidden, this one starts at 158.
    mpProperty->move(8, qMax(bottom(mpDesc), bottom(mpAccounts)) + 8);
    PnlChart->SetInnerWidth(width);
    PnlChart->SetInnerHeight(contentOf(RzPanelTreeList2, RzPanelChart));
    // All three sections above are compared, not just mpProperty, so this one moves up when
    // mpProperty is hidden. The height of mpProperty must be set before this line.
    PnlChart->move(8, qMax(bottom(mpProperty), qMax(bottom(mpDesc), bottom(mpAccounts))) + 8);
    const int last = qMax(bottom(PnlChart), qMax(bottom(mpProperty), qMax(bottom(mpDesc), bottom(mpAccounts))));
    // With a vertical scroll bar the label goes 8 pixels below the last section and so leaves a
    // margin at the end of the page. Otherwise it goes back to the top, where it does not lengthen
    // the content.
    _lbl->move(0, ScrollBox->verticalScrollBar()->isVisible() ? last + 8 : 0);
    // The size of the scroll content is taken last, when the sections have their final places.
    FitContent();
}
