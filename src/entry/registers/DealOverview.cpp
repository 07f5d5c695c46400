/*
 * Builds and runs the account sheet of a register page: an inspector for editing attributes, a
 * display-only inspector for status, and a list of balances per trading object with a total. The
 * sheet asks its page, through IDealOverviewHost, for the account, for checking and saving a row,
 * and for refresh, layout and closing. An edited row goes to StoreAttributes, and a successful
 * save queues a refresh. AttrEditPending marks typing that is not stored yet, and CanLeave asks
 * about it. Layout takes two passes, widths first and then the heights that depend on the rows.
 */
#include "entry/registers/DealOverview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>

#include "controls/TitlePanel.h"
#include "controls/fqInspector.h"
#include "controls/fqScrollBox.h"
#include "model/Balance.h"
#include "model/BussAccountUT.h"
#include "model/DicTableUT.h"
#include "model/PriceMemory.h"
#include "shell/MainCtrl.h"
#include "store/MessageBox.h"

namespace {

const QColor NegativeColor(Qt::red);
const QColor CellLineColor(0xC6, 0xC3, 0xC6);
constexpr int TreeHeaderHeight = 20;
constexpr int DetailFooter = 24;

bool IsNegativeText(const QString &text)
{
    // The test is on the shown text, not the number, so "-0.00" counts as negative too.
    return text.startsWith(QLatin1Char('-'));
}

void PaintNegativeRed(QTreeWidgetItem *item, int column)
{
    // The empty brush gives a cell its normal colour back when its value is no longer negative.
    item->setForeground(column, IsNegativeText(item->text(column)) ? QBrush(NegativeColor) : QBrush());
}

// The balance tree's cells: texts 2 pixels from their edge and a grey line under every cell.
class DetailCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        opt.rect.adjust(2, 0, -2, 0);
        QStyledItemDelegate::paint(painter, opt, index);
        painter->setPen(CellLineColor);
        // The line uses the full rectangle, not the narrowed one, so the lines of neighbouring
        // cells join without a gap.
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
};

QString DeleteQuestion(const QString &name)
{
    return QStringLiteral("账户\"%1\"将被永久删除！\n删除账户将会根除与此账户相关的所有资料，\n"
                          "比如：相关的收支，与其它账户的转账记录等。\n您是否真的要删除此账户？")
        .arg(name);
}

} // namespace

void IDealOverviewHost::RenameAccountPage(int acctId, int acctType, const QString &name)
{
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->RenameAccountPage(acctId, acctType, name);
}

QString FormatAmount2n(double value)
{
    // The locale is fixed, so the format does not follow the system settings: 1234567.5 becomes
    // "1,234,567.50".
    return QLocale(QLocale::Chinese, QLocale::China).toString(value, 'f', 2);
}

TDealOverview::TDealOverview(IDealOverviewHost &host, QWidget *parent)
    : QWidget(parent), m_host(host)
{
    ScrollBox = new TfqScrollBox(this);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // The sheet's size is set by hand, its width in ArrangeOverviewPanels and its height in
    // PlaceScrollEnd; a resizable widget would be fitted to the viewport instead.
    ScrollBox->setWidgetResizable(false);
    Sheet = new QWidget;
    Sheet->setAutoFillBackground(false);
    ScrollBox->setWidget(Sheet);
    // Resize and wheel events of the scroll area arrive at its viewport, so eventFilter has to
    // watch that widget.
    ScrollBox->viewport()->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox);

    // The status panel must be built before the detail panel, which takes its first position from
    // it.
    BuildAttrPanel();
    BuildStatPanel();
    BuildDetailPanel();
    // An invisible pixel that PlaceScrollEnd puts below the lowest panel; the sheet's height is
    // measured from it.
    lblScrollEnd = new QLabel(Sheet);
    lblScrollEnd->resize(1, 1);
    lblScrollEnd->setVisible(false);
    AttachAttrHandlers();
}

TDealOverview::~TDealOverview()
{
    // The inspector outlives this object's members for a moment; its events must not reach us.
    DetachAttrHandlers();
    // DetachAttrHandlers leaves these two set, because OnEnter is what attaches the edit handler
    // again; here they have to go as well.
    fqInspAttr->OnEnter = nullptr;
    fqInspAttr->OnEditChange = nullptr;
}

void TDealOverview::BuildAttrPanel()
{
    pnlAttr = new TTitlePanel(Sheet);
    pnlAttr->SetTitle(QStringLiteral("账户属性"));
    pnlAttr->setGeometry(PanelLeft, PanelTop, 300, 200);
    fqInspAttr = new TfqInspector(pnlAttr);
    fqInspAttr->SetDividerPos(AttrDivider);
    lblDelAcct = new QLabel(pnlAttr);
    lblDelAcct->setText(QStringLiteral("<a href=\"#\" style=\"color:#ffffff\">删除本账户</a>"));
    lblDelAcct->setCursor(Qt::PointingHandCursor);
    lblDelAcct->adjustSize();
    connect(lblDelAcct, &QLabel::linkActivated, this, [this] { BtnDelAcctClick(); });
    fqInspAttr->OnEnter = [this](TfqInspector *) { fqInspAttrEnter(); };
    fqInspAttr->OnEditChange = [this](TfqInspector *, TfqInspectorRow *) { AttrEditPending = true; };
}

void TDealOverview::BuildStatPanel()
{
    pnlStat = new TTitlePanel(Sheet);
    pnlStat->SetTitle(QStringLiteral("账户状态"));
    pmAccountStat = new QMenu(this);
    pnlStat->SetHeadPopupMenu(pmAccountStat);
    fqInspStat = new TfqInspector(pnlStat);
    fqInspStat->SetDividerPos(AttrDivider);
    fqInspStat->SetInputEnabled(false);
    fqInspStat->setFocusPolicy(Qt::NoFocus);
    // Status values that begin with "-" are red, whoever fills them.
    connect(fqInspStat, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem *item, int column) {
        // Painting the cell raises itemChanged again. The second call finds the brush in agreement
        // with the text and stops there.
        const bool painted = item->foreground(column).style() != Qt::NoBrush;
        if (column == 1 && painted != IsNegativeText(item->text(1)))
            PaintNegativeRed(item, 1);
    });
    pnlStat->setGeometry(PanelLeft + 300 + 16, PanelTop, 300, 200);
}

void TDealOverview::BuildDetailPanel()
{
    pnlDetail = new TTitlePanel(Sheet);
    pnlDetail->SetTitle(QStringLiteral("余额明细"));
    pnlTreeHeader = new QWidget(pnlDetail);
    auto *headerLayout = new QHBoxLayout(pnlTreeHeader);
    headerLayout->setContentsMargins(2, 0, 2, 0);
    // The stretches 2, 1, 1 match the columns below, where PlaceDetailParts gives a quarter of the
    // width to each amount and the name takes the rest.
    headerLayout->addWidget(new QLabel(QStringLiteral("交易对象")), 2);
    auto *balanceTitle = new QLabel(QStringLiteral("余额"));
    balanceTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headerLayout->addWidget(balanceTitle, 1);
    lblValueTitle = new QLabel(QStringLiteral("折合%s"));
    lblValueTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headerLayout->addWidget(lblValueTitle, 1);

    // The label shares the tree's rectangle and is created before it, so it lies underneath and is
    // seen when the tree is hidden.
    lblNoObject = new QLabel(QStringLiteral("此账户目前没有交易对象。"), pnlDetail);
    lblNoObject->setAlignment(Qt::AlignCenter);
    dxTreeList = new QTreeWidget(pnlDetail);
    dxTreeList->setColumnCount(3);
    dxTreeList->setHeaderHidden(true);
    dxTreeList->setRootIsDecorated(false);
    dxTreeList->setUniformRowHeights(true);
    dxTreeList->setFrameShape(QFrame::NoFrame);
    // setItemDelegate does not take ownership; the tree as parent is what deletes the delegate.
    dxTreeList->setItemDelegate(new DetailCellDelegate(dxTreeList));
    dxTreeList->header()->setStretchLastSection(false);
    dxTreeList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    dxTreeList->setVisible(false);
    lblTotal = new QLabel(QStringLiteral("总计："), pnlDetail);
    lblTotalValue = new QLabel(pnlDetail);
    lblTotalValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pnlDetail->setGeometry(pnlStat->x(), pnlStat->y() + pnlStat->height() + PanelGap, 300, 120);
}

void TDealOverview::AttachAttrHandlers()
{
    // This is a plain assignment, so attaching repeatedly does not make an edit run twice.
    fqInspAttr->OnEdited = [this](TfqInspector *, TfqInspectorRow *row) { fqInspAttrEdited(row); };
}

void TDealOverview::DetachAttrHandlers()
{
    fqInspAttr->OnEdited = nullptr;
    // AttachAttrHandlers does not set these two, so a handler placed here from outside is not
    // restored by the next attach.
    fqInspAttr->OnChangeNode = nullptr;
    fqInspAttr->OnExit = nullptr;
}

void TDealOverview::ResetEditState()
{
    AttrEditPending = false;
    DeleteAccountOnClose = false;
}

void IDealOverviewHost::ArrangeOverview(TDealOverview &overview)
{
    overview.ArrangeOverviewPanels();
    overview.ArrangeDetailPanel();
}

void TDealOverview::ShowOverview()
{
    // The balances are filled before the layout, because the height of the detail panel depends on
    // the number of rows.
    ReloadAccount();
    AfterReload();
}

void TDealOverview::AfterReload()
{
    // The request works once: the flag is dropped here, and later reloads keep the scroll
    // position.
    if (ScrollOverviewToTop) {
        ScrollOverviewToTop = false;
        ScrollBox->verticalScrollBar()->setValue(0);
    }
    // The open editor shows the reloaded row.
    fqInspAttr->ReopenEditor();
    AttachAttrHandlers();
    // Cleared after the editor is reopened, so a change signalled during that step does not count
    // as the user's typing.
    AttrEditPending = false;
    m_host.ArrangeOverview(*this);
}

void TDealOverview::ReloadAccount()
{
    // An account without a positive ID is not loaded, but its balance list is still refilled
    // below.
    if (TStdAcct *acct = Account(); acct && acct->ID > 0)
        acct->Load(acct->ID);
    FillObjectBalances();
}

void TDealOverview::FillObjectBalances()
{
    dxTreeList->clear();
    TStdAcct *acct = Account();
    TAcctObjBalance *cache = AcctObjBalance();
    Currency total;
    if (acct && cache) {
        std::vector<std::pair<QString, TAcctObjBalanceItem *>> items;
        cache->CopyItemsTo(items);
        for (const auto &entry : items) {
            TAcctObjBalanceItem &item = *entry.second;
            // The cache may hold items of other accounts; zero totals and objects without a name
            // get no row either.
            if (item.AcctID != acct->ID || item.Total.isZero() || item.GetObjName().isEmpty())
                continue;
            // The price turns the object's amount into the account's currency, and without a price
            // memory it is 1. An amount of 100 at a price of 7.2 shows 100.00 and 720.00.
            const double price = PriceMemory() ? double(PriceMemory()->GetPrice(item.ObjID, acct->CurrType)) : 1.0;
            const Currency value = Currency::fromDouble(item.Total.toDouble() * price);
            // The total adds the converted values, since the amounts in the balance column may be
            // in different units.
            total += value;
            QString name = item.ObjName;
            // This works on a copy of the name, so the cached item keeps its character 4.
            name.replace(QChar(4), QLatin1Char(' '));
            auto *node = new QTreeWidgetItem(dxTreeList, {name, FormatAmount2n(item.Total.toDouble()),
                                                          FormatAmount2n(value.toDouble())});
            node->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            node->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            PaintNegativeRed(node, 2);
        }
    }
    lblTotalValue->setText(FormatAmount2n(total.toDouble()));
    QPalette pal = lblTotalValue->palette();
    // The widget's own text colour is set again when the total is not negative, otherwise a red
    // from an earlier fill would stay.
    pal.setColor(QPalette::WindowText, total.raw() < 0 ? NegativeColor : palette().color(QPalette::WindowText));
    lblTotalValue->setPalette(pal);
    // Hiding the empty tree uncovers the notice that there are no trading objects.
    dxTreeList->setVisible(dxTreeList->topLevelItemCount() > 0);
    lblValueTitle->setText(QStringLiteral("折合%1").arg(acct ? GetCurrencyName(acct->CurrType) : QString()));
}

void TDealOverview::ArrangeOverviewPanels()
{
    const int clientWidth = ScrollBox->viewport()->width();
    // In a narrower viewport the panels keep their widths and the sheet scrolls sideways. At 1048
    // each panel gets (1048 - 48) / 2 = 500, and the 48 is left for the gap of 16 and the outer
    // margins.
    if (clientWidth > 400) {
        const int width = (clientWidth - 48) / 2;
        pnlAttr->resize(width, pnlAttr->height());
        pnlStat->setGeometry(pnlAttr->x() + width + 16, pnlStat->y(), width, pnlStat->height());
        pnlDetail->resize(width, pnlDetail->height());
    }
    // The link sits at the right end of the panel's header, so it has to move whenever the width
    // changes.
    lblDelAcct->move(pnlAttr->width() - lblDelAcct->width() - 2,
                     (pnlAttr->GetHeaderHeight() - lblDelAcct->height()) / 2);
    fqInspAttr->setGeometry(0, pnlAttr->GetHeaderHeight(), pnlAttr->width() - 1,
                            pnlAttr->height() - pnlAttr->GetHeaderHeight());
    fqInspStat->setGeometry(0, pnlStat->GetHeaderHeight(), pnlStat->width() - 1,
                            pnlStat->height() - pnlStat->GetHeaderHeight());
    PlaceDetailParts();
    // The sheet covers the viewport, or grows past it when the two panels need more room.
    Sheet->resize(std::max(clientWidth, pnlStat->x() + pnlStat->width() + PanelLeft), Sheet->height());
}

// The height follows the visible rows, is cut to the room in the viewport, and does not fall below
// the header and four rows. With a viewport of 400, y 16, header 24 and 30 rows of 20, the 624
// wanted is cut to 360; with a viewport of 100 the room is 60 and the minimum of 104 wins.
int TDealOverview::InspectorPanelHeight(const TTitlePanel &panel, const TfqInspector &inspector) const
{
    const int header = panel.GetHeaderHeight();
    const int rowHeight = inspector.RowHeight();
    const int room = ScrollBox->viewport()->height() - panel.y() - header;
    const int wanted = std::min(header + inspector.VisibleRowCount() * rowHeight, room);
    return std::max(wanted, header + 4 * rowHeight);
}

void TDealOverview::ArrangeDetailPanel()
{
    pnlAttr->resize(pnlAttr->width(), InspectorPanelHeight(*pnlAttr, *fqInspAttr));
    pnlStat->resize(pnlStat->width(), InspectorPanelHeight(*pnlStat, *fqInspStat));
    // The inspectors were fitted to the old heights by the first pass and must be fitted again.
    fqInspAttr->setGeometry(0, pnlAttr->GetHeaderHeight(), pnlAttr->width() - 1,
                            pnlAttr->height() - pnlAttr->GetHeaderHeight());
    fqInspStat->setGeometry(0, pnlStat->GetHeaderHeight(), pnlStat->width() - 1,
                            pnlStat->height() - pnlStat->GetHeaderHeight());

    const int nodes = dxTreeList->topLevelItemCount();
    const int rowHeight = fqInspStat->RowHeight();
    // An empty list still gets the height of two rows, so the notice has space.
    const int treeHeight = rowHeight * (nodes > 0 ? nodes : 2);
    pnlDetail->setGeometry(pnlStat->x(), pnlStat->y() + pnlStat->height() + PanelGap, pnlStat->width(),
                           pnlDetail->GetHeaderHeight() + TreeHeaderHeight + treeHeight + DetailFooter);
    PlaceDetailParts();
    int bottom = std::max(pnlAttr->y() + pnlAttr->height(), pnlStat->y() + pnlStat->height());
    // isHidden tells whether the panel itself was hidden; isVisible would also be false while the
    // page is not on screen, and the panel would be left out of the height.
    if (!pnlDetail->isHidden())
        bottom = std::max(bottom, pnlDetail->y() + pnlDetail->height());
    PlaceScrollEnd(bottom);
}

void TDealOverview::PlaceDetailParts()
{
    const int width = pnlDetail->width() - 1;
    const int top = pnlDetail->GetHeaderHeight();
    // This reverses the sum in ArrangeDetailPanel and yields the height of the rows. It can be
    // negative in a panel that is too low, hence the limit at 0 below.
    const int treeHeight = pnlDetail->height() - top - TreeHeaderHeight - DetailFooter;
    pnlTreeHeader->setGeometry(0, top, width, TreeHeaderHeight);
    dxTreeList->setGeometry(0, top + TreeHeaderHeight, width, std::max(treeHeight, 0));
    lblNoObject->setGeometry(dxTreeList->geometry());
    dxTreeList->setColumnWidth(1, width / 4);
    dxTreeList->setColumnWidth(2, width / 4);
    const int footerTop = pnlDetail->height() - DetailFooter;
    lblTotal->setGeometry(2, footerTop, width / 2, DetailFooter);
    lblTotalValue->setGeometry(width / 2, footerTop, width / 2 - 2, DetailFooter);
}

TfqInspectorRow *TDealOverview::AddAttrRow(TfqInspectorRow::TKind kind, const char16_t *caption, int tag)
{
    // No length is passed to fromUtf16, so the caption must end in a null character.
    TfqInspectorRow *row = fqInspAttr->AddRow(kind, QString::fromUtf16(caption));
    row->Tag = tag;
    return row;
}

void TDealOverview::PlaceScrollEnd(int bottom)
{
    // The gap below the lowest panel becomes part of the sheet, so the panel does not touch the
    // edge when scrolled to the end.
    lblScrollEnd->move(PanelLeft, bottom + PanelGap);
    Sheet->resize(Sheet->width(), lblScrollEnd->y() + lblScrollEnd->height());
}

bool TDealOverview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox->viewport()) {
        if (event->type() == QEvent::Resize) {
            // The layout goes through the host, so a page that overrides ArrangeOverview gets its
            // own arrangement on a resize too.
            m_host.ArrangeOverview(*this);
        } else if (event->type() == QEvent::Wheel) {
            // Eight pixels a notch.
            const int notches = static_cast<QWheelEvent *>(event)->angleDelta().y() / 120;
            QScrollBar *bar = ScrollBox->verticalScrollBar();
            // Turning the wheel up gives a positive delta and lowers the value; two notches, 240 /
            // 120, move the sheet by two steps. The scroll bar itself limits the value to its
            // range.
            bar->setValue(bar->value() - notches * WheelStep);
            // The event ends here, otherwise the scroll area would scroll a second time by its own
            // step.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDealOverview::fqInspAttrEnter()
{
    // Entering the inspector starts with nothing pending and brings back the edit handler that
    // CanLeave may have detached.
    AttrEditPending = false;
    AttachAttrHandlers();
}

void TDealOverview::fqInspAttrEdited(TfqInspectorRow *row)
{
    AttrEditPending = false;
    StoreAttributes(row);
}

// Returns true once the row is checked and saved. A refused check shows no message here, while a
// failed save does. The refresh is queued with this sheet as its context, so it is dropped if the
// sheet is destroyed first.
bool TDealOverview::StoreAttributes(TfqInspectorRow *row)
{
    if (!m_host.CheckAttributes(row))
        return false;
    if (!m_host.SaveAttributes(row)) {
        ShowMsgBox(QStringLiteral("账户属性没有保存！"), QString(), MB_OK | MB_ICONERROR);
        return false;
    }
    // The name is read after the save, so the page is renamed to what the account now holds.
    if (TStdAcct *acct = Account())
        m_host.RenameAccountPage(acct->ID, acct->AcctType, acct->Name);
    // The refresh refills the rows; it runs after the inspector has finished with the edited row.
    QTimer::singleShot(0, this, [this] { m_host.RefreshOverviewPage(); });
    return true;
}

bool TDealOverview::CanLeave()
{
    if (!AttrEditPending)
        return true;
    const int answer = ShowMsgBox(m_host.OverviewTitle() + QStringLiteral("已经改变，保存吗？"),
                                  ProductCaption.toString(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) {
        // The handler is taken off before the editor is posted, so that an edit event from the
        // post does not store the row in addition to the call below.
        DetachAttrHandlers();
        fqInspAttr->PostEditor();
        if (!StoreAttributes(fqInspAttr->FocusedRow())) {
            // The change is not stored, so it stays pending and the next attempt to leave asks
            // again.
            AttrEditPending = true;
            AttachAttrHandlers();
            return false;
        }
        AttrEditPending = false;
        return true;
    }
    if (answer == IDNO) {
        // The typed text is discarded; the edit handler returns when the inspector is entered
        // again.
        fqInspAttr->CancelEditor();
        DetachAttrHandlers();
        AttrEditPending = false;
        return true;
    }
    // Any other answer, such as Cancel, keeps the page open with the change still pending.
    return false;
}

void TDealOverview::BtnDelAcctClick()
{
    TStdAcct *acct = Account();
    if (!acct || !AskYesNo(DeleteQuestion(acct->Name)))
        return;
    // Typing not yet stored is given up before the deletion, so CanLeave does not offer to save it
    // to an account that is gone.
    AttrEditPending = false;
    DetachAttrHandlers();
    if (!acct->Delete()) {
        ShowMsgBox(QStringLiteral("账户没有删除，账户的资料保持原样。"), QString(), MB_OK | MB_ICONERROR);
        // The account still exists, so its attributes must be editable again.
        AttachAttrHandlers();
        return;
    }
    // Set before the close, so the flag is already up while the page closes.
    DeleteAccountOnClose = true;
    m_host.CloseOverviewPage();
}

// Gives the row its choices and shows the text of the chosen object. An ID that is not in the list
// leaves the text empty.
void TDealOverview::FillPickRow(TfqInspectorRow &row, const TObjectStrings &list, int objectId)
{
    row.Items = list;
    QString text;
    for (const TObjectString &entry : list)
        if (entry.ID == objectId) {
            text = entry.Text;
            break;
        }
    row.SetText(text);
}

// The reverse of FillPickRow: the ID is found by the text shown. With 3 for "A" and 7 for "B", the
// text "B" gives 7. Of entries with equal text the first one counts, and a text without an entry
// gives 0.
int TDealOverview::PickRowId(const TfqInspectorRow &row)
{
    for (const TObjectString &entry : row.Items)
        if (entry.Text == row.Text())
            return entry.ID;
    return 0;
}
