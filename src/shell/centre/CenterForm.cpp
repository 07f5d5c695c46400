/*
 * Lays out a scrolling page with two sections, quick functions on the left and the account tree on
 * the right, under a title bar and a tool bar. The constructor builds the widgets; CreateCentre
 * later loads the flags and makes the quick buttons from them. Changes of size, of hidden sections
 * or of expanded nodes lead to ArrangePanels, which places the sections and ends in FitContent and
 * PlaceBackground. The tree reports clicks through OnNodeClick, and the page passes the resulting
 * actions on to LinkTarget(). The flags go back to the ini file once, at the latest in the
 * destructor.
 */
#include "shell/centre/CenterForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/HeaderPanel.h"
#include "controls/LBBmpButton.h"
#include "controls/fqScrollBox.h"
#include "shell/MainCtrl.h"
#include "shell/PageHost.h"
#include "shell/centre/CentrePictures.h"
#include "shell/centre/CustomFuncUDG.h"
#include "shell/centre/PageBars.h"
#include "shell/platform/DocumentOpener.h"
#include "store/Book.h"
#include "store/Settings.h"

namespace {

// Indexed by account type, 1 to 13, with an empty entry for 0. A new kind also needs the upper
// limit in KindName() raised.
const char16_t *const KindNames[] = {u"",         u"现金",     u"活期",       u"信用卡",     u"个人支票",
                                     u"定期",     u"债权债务", u"重大资产",   u"上市证券",   u"非上市债券",
                                     u"开放式基金", u"家庭物品", u"外汇交易",   u"保险"};

// The position is the meaning: it is the bit in the saved mask, the tag of the button, the case in
// RunQuickFunction() and the pair of images. Reordering would change what masks already saved
// stand for. The count of 5 is repeated in InitSectionFlags() and CreateQuickButtons(), and in the
// default mask 31.
const char16_t *const QuickFunctions[] = {u"收支类别维护", u"货币与汇率维护", u"人员机构维护", u"联网更新", u"系统设置"};

constexpr int FeedbackTag = 100;
// Scroll bar units for one wheel notch.
constexpr int WheelStep = 8;
constexpr int BackgroundMargin = 60;

// Flag i becomes bit i: {true, false, true} gives 1 + 4 = 5. An empty list gives 0.
int flagMask(const std::vector<bool> &flags)
{
    int mask = 0;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            mask += 1 << i;
    return mask;
}

// The reverse of flagMask() for as many flags as the vector already has, so it must be sized
// first. A mask of 5 sets flags 0 and 2; zero or a negative mask clears them all.
void readMask(std::vector<bool> &flags, int mask)
{
    for (size_t i = 0; i < flags.size(); ++i)
        flags[i] = mask > 0 && (mask & (1 << i)) != 0;
}

// The tree has two levels: kinds at the top and accounts below them. Null counts as no kind node.
bool isKindNode(const QTreeWidgetItem *item)
{
    return item && !item->parent();
}

} // namespace

// --- The account tree ----------------------------------------------------------------------------

TCentreAcctTree::TCentreAcctTree(QWidget *parent)
    : QTreeWidget(parent)
{
    // Without tracking, move events come only while a button is down, and the row under the mouse
    // would not be marked.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The tree needs no scroll bars, because ArrangePanels() makes it as high as its rows and the
    // page scrolls instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // NodeClicked() decides what a double click does; Qt's own expanding would interfere with it.
    setExpandsOnDoubleClick(false);
    setItemsExpandable(true);
    setRootIsDecorated(false);
    setIndentation(0);
    // GetTreeHeight() measures the first row and multiplies, which holds only while the rows are
    // equally high.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    header()->hide();
}

void TCentreAcctTree::keyPressEvent(QKeyEvent *event)
{
    // Accepted without action, so the key neither moves in the tree nor goes on to the parent.
    event->accept();
}

void TCentreAcctTree::mouseMoveEvent(QMouseEvent *event)
{
    QTreeWidget::mouseMoveEvent(event);
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    viewport()->setCursor(item ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (item != m_hot) {
        m_hot = item;
        // The whole viewport is repainted, since both the row left and the row entered change.
        viewport()->update();
    }
}

void TCentreAcctTree::leaveEvent(QEvent *event)
{
    QTreeWidget::leaveEvent(event);
    m_hot = nullptr;
    viewport()->update();
}

void TCentreAcctTree::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    // A click below the last row passes a null item on; NodeClicked() tests for it.
    if (event->button() == Qt::LeftButton && OnNodeClick)
        OnNodeClick(itemAt(event->position().toPoint()), false);
}

void TCentreAcctTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnNodeClick)
        OnNodeClick(itemAt(event->position().toPoint()), true);
}

// After the tree has painted itself: an account node under the mouse gets a line along its top and
// bottom; a kind node is filled and drawn in bold, with the kind bitmap at the left.
void TCentreAcctTree::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    if (!m_hot)
        return;
    const QRect row = visualItemRect(m_hot).adjusted(0, 0, viewport()->width(), 0);
    // The item's own rectangle supplies just the top and the height; the marking runs across the
    // full viewport.
    const QRect rect(0, row.top(), viewport()->width(), row.height());
    QPainter p(viewport());
    if (!isKindNode(m_hot)) {
        p.setPen(ToQColor(TCenterFm::HotLineColor));
        p.drawLine(rect.topLeft(), rect.topRight());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        return;
    }
    // The fill hides what the base class painted in this row, so picture, name, currency and sum
    // are all drawn again below.
    p.fillRect(rect, ToQColor(TCenterFm::HotFillColor));
    p.setFont(ProgramFont(true));
    const QPixmap bitmap = KindNodePicture();
    p.drawPixmap(2, rect.top() + (rect.height() - bitmap.height()) / 2, bitmap);
    const auto cell = [&](int column) {
        return QRect(columnViewportPosition(column), rect.top(), columnWidth(column), rect.height());
    };
    p.setPen(palette().color(QPalette::WindowText));
    const QRect name = cell(TCenterFm::ColAcctName);
    p.drawText(name.adjusted(bitmap.width() + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               m_hot->text(TCenterFm::ColAcctName));
    p.drawText(cell(TCenterFm::ColCurr), Qt::AlignVCenter | Qt::AlignLeft, m_hot->text(TCenterFm::ColCurr));
    const QString sum = m_hot->text(TCenterFm::ColSum);
    // The sign is read from the text, so a sum has to start with '-' to turn red, as
    // FormatAmount() writes it.
    p.setPen(sum.startsWith(QLatin1Char('-')) ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    p.drawText(cell(TCenterFm::ColSum).adjusted(0, 0, -2, 0), Qt::AlignVCenter | Qt::AlignRight, sum);
}

// --- The page ------------------------------------------------------------------------------------

TCenterFm::TCenterFm(QWidget *parent)
    : TChildForm(parent)
{
    IsPinned = true;
    BuildBars();
    ScrollBox = new TfqScrollBox(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // FitContent() sets the size of the content itself; a resizable widget would be forced to the
    // viewport size by the scroll area.
    ScrollBox->setWidgetResizable(false);
    ScrollContent = new QWidget;
    ScrollContent->setObjectName(QStringLiteral("ScrollContent"));
    ScrollBox->setWidget(ScrollContent);
    // The filter lets the page replace wheel scrolling and learn of a new viewport size, also when
    // a scroll bar appears or goes.
    ScrollBox->viewport()->installEventFilter(this);
    ScrollBox->viewport()->setAutoFillBackground(false);
    ScrollContent->setAutoFillBackground(false);
    ScrollBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ScrollBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!CustomMenu->isEmpty())
            CustomMenu->popup(ScrollBox->mapToGlobal(at));
    });
    // The background picture is a child of the scrolled content, so it has to be moved at each
    // scroll to stay in the corner of the viewport.
    connect(ScrollBox->verticalScrollBar(), &QScrollBar::valueChanged, this, &TCenterFm::PlaceBackground);
    connect(ScrollBox->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TCenterFm::PlaceBackground);
    ImgBK = new QLabel(ScrollContent);
    ImgBK->setObjectName(QStringLiteral("ImgBK"));
    ImgBK->setPixmap(CentreBackground());
    ImgBK->adjustSize();
    // Clicks on the picture go through to the content beneath it.
    ImgBK->setAttribute(Qt::WA_TransparentForMouseEvents);

    BuildDescSection();
    BuildAccountSection();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(pnlTool);
    layout->addWidget(ScrollBox, 1);
}

TCenterFm::~TCenterFm()
{
    // During destruction metaObject() no longer answers for a derived class, so a derived page has
    // to call SaveCentreFlags() from its own destructor to save under its own name. This call then
    // does nothing.
    SaveCentreFlags();
}

void TCenterFm::BuildBars()
{
    pnlTop = NewPageBar(this, 30, "pnlTop");
    lblName = NewPageTitle(pnlTop);
    pnlTool = NewPageBar(this, 28, "pnlTool");
    auto *tool = new QHBoxLayout(pnlTool);
    tool->setContentsMargins(4, 0, 4, 0);
    tool->setSpacing(2);
    sbHowTo = new QToolButton(pnlTool);
    sbHowTo->setObjectName(QStringLiteral("sbHowTo"));
    sbHowTo->setText(QStringLiteral("如何做"));
    sbHowTo->setIcon(QIcon(ResourcePicture(QStringLiteral("IMG_HELP"))));
    sbHowTo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sbHowTo->setAutoRaise(true);
    connect(sbHowTo, &QToolButton::clicked, this, &TCenterFm::HowToClicked);
    sbCustom = new QToolButton(pnlTool);
    sbCustom->setObjectName(QStringLiteral("sbCustom"));
    sbCustom->setText(QStringLiteral("自定义"));
    sbCustom->setAutoRaise(true);
    sbCustom->hide();
    tool->addWidget(sbHowTo);
    tool->addWidget(sbCustom);
    tool->addStretch(1);

    CustomMenu = new QMenu(this);
    CustomMenu->setObjectName(QStringLiteral("CustomMenu"));
    for (QWidget *bar : {static_cast<QWidget *>(pnlTop), static_cast<QWidget *>(pnlTool)}) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        // The bar is captured by value, so each connection maps the position from its own bar.
        connect(bar, &QWidget::customContextMenuRequested, this, [this, bar](const QPoint &at) {
            if (!CustomMenu->isEmpty())
                CustomMenu->popup(bar->mapToGlobal(at));
        });
    }
    PopupHelp = new QMenu(this);
    PopupHelp->setObjectName(QStringLiteral("PopupHelp"));
    connect(PopupHelp, &QMenu::triggered, this, &TCenterFm::HelpItemChosen);
}

void TCenterFm::BuildDescSection()
{
    mpDesc = new THeaderPanel(ScrollContent);
    mpDesc->setObjectName(QStringLiteral("mpDesc"));
    mpDesc->SetTitle(QStringLiteral("开始使用"));
    PnlNewAcct = new QWidget(mpDesc);
    PnlNewAcct->setObjectName(QStringLiteral("PnlNewAcct"));
    PnlNewAcct->setFixedHeight(56);
    btnNewAcct = new TLBBmpButton(PnlNewAcct);
    btnNewAcct->setObjectName(QStringLiteral("btnNewAcct"));
    btnNewAcct->SetPicture(NewAccountPicture());
    btnNewAcct->SetHotPicture(NewAccountPicture());
    btnNewAcct->setToolTip(QStringLiteral("创建新账户"));
    btnNewAcct->move(10, 6);
    btnNewAcct->OnClick = [](TLBBmpButton *) { LinkTarget().NewAccountGuide(true); };
    PnlDesc = new QWidget(mpDesc);
    PnlDesc->setObjectName(QStringLiteral("PnlDesc"));
    PnlDescBottom = new QWidget(mpDesc);
    PnlDescBottom->setObjectName(QStringLiteral("PnlDescBottom"));
    PnlDescBottom->setFixedHeight(24);
    Image1 = new QLabel(PnlDescBottom);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(CustomisePicture());
    Image1->adjustSize();
    // The anchor makes the label emit linkActivated; its target "custom" is not evaluated.
    RzURLLabel1 = new QLabel(QStringLiteral("<a href=\"custom\" style=\"color:#0033CC\">定制快捷功能...</a>"), PnlDescBottom);
    RzURLLabel1->setObjectName(QStringLiteral("RzURLLabel1"));
    RzURLLabel1->setCursor(Qt::PointingHandCursor);
    RzURLLabel1->adjustSize();
    connect(RzURLLabel1, &QLabel::linkActivated, this, &TCenterFm::CustomiseFunctions);
    auto *column = new QVBoxLayout(mpDesc);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(PnlNewAcct);
    column->addWidget(PnlDesc, 1);
    column->addWidget(PnlDescBottom);

    PmDesc = new QMenu(this);
    PmDesc->setObjectName(QStringLiteral("PmDesc"));
    miCloseDesc = PmDesc->addAction(QStringLiteral("关闭本区域显示"));
    miCustomFunc = PmDesc->addAction(QStringLiteral("定制快捷功能"));
    connect(miCloseDesc, &QAction::triggered, this, [this] { CloseSection(mpDesc); });
    connect(miCustomFunc, &QAction::triggered, this, &TCenterFm::CustomiseFunctions);
    WireSection(mpDesc, PmDesc);
}

void TCenterFm::BuildAccountSection()
{
    mpAccounts = new THeaderPanel(ScrollContent);
    mpAccounts->setObjectName(QStringLiteral("mpAccounts"));
    mpAccounts->SetTitle(QStringLiteral("账户"));
    TreeAcct = new TCentreAcctTree(mpAccounts);
    TreeAcct->setObjectName(QStringLiteral("TreeAcct"));
    TreeAcct->setColumnCount(5);
    // The two hidden columns carry the account's id and type as data, which NodeClicked() reads
    // back.
    TreeAcct->setColumnHidden(ColId, true);
    TreeAcct->setColumnHidden(ColAcctType, true);
    TreeAcct->header()->setStretchLastSection(false);
    TreeAcct->header()->setSectionResizeMode(ColAcctName, QHeaderView::Stretch);
    TreeAcct->header()->setSectionResizeMode(ColCurr, QHeaderView::Fixed);
    TreeAcct->header()->setSectionResizeMode(ColSum, QHeaderView::Fixed);
    TreeAcct->setColumnWidth(ColCurr, 60);
    TreeAcct->setColumnWidth(ColSum, 110);
    TreeAcct->OnNodeClick = [this](QTreeWidgetItem *item, bool doubleClick) { NodeClicked(item, doubleClick); };
    // Opening or closing a kind changes the height of the tree, and with it that of the section
    // and the page. ExpandAll() switches this off while it works through the nodes.
    const auto rearrange = [this] {
        if (!m_arrangeSuppressed)
            ArrangePanels();
    };
    connect(TreeAcct, &QTreeWidget::itemExpanded, this, rearrange);
    connect(TreeAcct, &QTreeWidget::itemCollapsed, this, rearrange);
    RzPanelFooter = new QWidget(mpAccounts);
    RzPanelFooter->setObjectName(QStringLiteral("RzPanelFooter"));
    RzPanelFooter->setFixedHeight(24);
    RzLabelAll = new QLabel(QStringLiteral("按%s总计："), RzPanelFooter);
    RzLabelAll->setObjectName(QStringLiteral("RzLabelAll"));
    RzLabelAllSum = new QLabel(QStringLiteral("0.00"), RzPanelFooter);
    RzLabelAllSum->setObjectName(QStringLiteral("RzLabelAllSum"));
    RzLabelAllSum->setFont(ProgramFont(true));
    auto *column = new QVBoxLayout(mpAccounts);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(TreeAcct, 1);
    column->addWidget(RzPanelFooter);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    miCloseAcct = PopupMenu->addAction(QStringLiteral("关闭本区域显示"));
    PopupMenu->addSeparator();
    miExpand = PopupMenu->addAction(QStringLiteral("全部展开"));
    miCollapse = PopupMenu->addAction(QStringLiteral("全部收拢"));
    PopupMenu->addSeparator();
    miNewAcct = PopupMenu->addAction(QStringLiteral("创建新账户"));
    miShowHideAcct = PopupMenu->addAction(QStringLiteral("显示隐藏账户"));
    miShowHideAcct->setCheckable(true);
    miSavingAcct = PopupMenu->addAction(QStringLiteral("查看定期存单列表"));
    miAcctList = PopupMenu->addAction(QStringLiteral("查看账户列表"));
    miAcctList->setVisible(false);
    connect(miCloseAcct, &QAction::triggered, this, [this] { CloseSection(mpAccounts); });
    connect(miExpand, &QAction::triggered, this, [this] { ExpandAll(true); });
    connect(miCollapse, &QAction::triggered, this, [this] { ExpandAll(false); });
    connect(miNewAcct, &QAction::triggered, this, [] { LinkTarget().NewAccountGuide(true); });
    // Qt flips a checkable action before it emits triggered, so the refill already sees the new
    // state.
    connect(miShowHideAcct, &QAction::triggered, this, [this] {
        FillAccountTree();
        ArrangePanels();
    });
    connect(miSavingAcct, &QAction::triggered, this,
            [] { LinkTarget().ShowPage(QStringLiteral("TSavingAccountListFm"), 0, 0); });
    WireSection(mpAccounts, PopupMenu);
}

void TCenterFm::WireSection(THeaderPanel *section, QMenu *menu)
{
    // The position goes to popup() unchanged, so the panel has to deliver it in global
    // coordinates.
    section->OnOperateClick = [menu](QObject *, const QPoint &at) { menu->popup(at); };
    section->OnCloseClick = [this, section](QObject *) { CloseSection(section); };
}

QToolButton *TCenterFm::AddCloseButton()
{
    QToolButton *button = NewCloseButton(pnlTool);
    connect(button, &QToolButton::clicked, this, [] {
        if (TMainCtrl *ctrl = MainCtrl())
            ctrl->GoBack();
    });
    return button;
}

void TCenterFm::CloseSection(QWidget *section)
{
    section->hide();
    // The layout goes by isHidden(), so hiding comes first; the remaining section then takes over
    // the room.
    ArrangePanels();
}

// The topic travels in the status tip and the kind of entry in the tag; HelpItemChosen() reads
// both. A tag equal to FeedbackTag opens the advice page instead of the topic.
QAction *TCenterFm::AddHelpItem(const QString &caption, const QString &topic, int tag)
{
    QAction *item = PopupHelp->addAction(caption);
    item->setStatusTip(topic);
    SetTag(item, tag);
    return item;
}

// To be called once the menus CustomMenu and PopupHelp are filled, because it looks at their
// entries. A second call returns at once; otherwise the menu texts would be wrapped in 显示"…" twice
// and the quick buttons doubled.
void TCenterFm::CreateCentre()
{
    if (m_created)
        return;
    m_created = true;
    if (PopupHelp->isEmpty())
        sbHowTo->setIcon(QIcon());
    // The order matters: the first call sizes the lists, the second fills the existing elements
    // from the ini file, and CreateQuickButtons() reads the result.
    InitSectionFlags();
    LoadSectionFlags();
    for (QAction *item : CustomMenu->actions())
        if (!item->isSeparator())
            item->setText(QStringLiteral("显示\"%1\"").arg(item->text()));
    CreateQuickButtons();
    ArrangeQuickButtons();
}

void TCenterFm::SaveCentreFlags()
{
    // A page that never went through CreateCentre() has no loaded flags, and saving them would
    // overwrite the user's choice.
    if (m_flagsSaved || !m_created)
        return;
    m_flagsSaved = true;
    SaveSectionFlags();
}

// --- Flags ---------------------------------------------------------------------------------------

void TCenterFm::InitSectionFlags()
{
    SectionFlags.assign(1, false);
    FuncFlags.assign(5, false);
}

void TCenterFm::LoadSectionFlags()
{
    if (!SettingsExist())
        return;
    TLBIniFile &ini = Settings().IniFile();
    // The class name is the key, so each page class keeps its own masks.
    const QString key = QString::fromLatin1(metaObject()->className());
    if (!SectionFlags.empty()) {
        // With no saved value all sections are on: one flag gives 1, three would give 7. If there
        // are no settings at all, the flags stay false as InitSectionFlags() left them.
        const int all = (1 << SectionFlags.size()) - 1;
        readMask(SectionFlags, ini.ReadInteger(QStringLiteral("CenterSettings"), key, all));
    }
    // 31 is 1 + 2 + 4 + 8 + 16, all five functions on.
    if (!FuncFlags.empty())
        readMask(FuncFlags, ini.ReadInteger(QStringLiteral("CenterFuncCustom"), key, 31));
}

void TCenterFm::SaveSectionFlags()
{
    if (!SettingsExist())
        return;
    TLBIniFile &ini = Settings().IniFile();
    const QString key = QString::fromLatin1(metaObject()->className());
    if (!SectionFlags.empty())
        ini.WriteInteger(QStringLiteral("CenterSettings"), key, flagMask(SectionFlags));
    if (!FuncFlags.empty())
        ini.WriteInteger(QStringLiteral("CenterFuncCustom"), key, flagMask(FuncFlags));
}

// --- Quick functions -----------------------------------------------------------------------------

QStringList TCenterFm::QuickFunctionNames()
{
    QStringList names;
    for (const char16_t *name : QuickFunctions)
        names << QString::fromUtf16(name);
    return names;
}

void TCenterFm::CreateQuickButtons()
{
    const std::vector<QPixmap> &images = MainButtonImages();
    for (size_t i = 0; i < FuncFlags.size() && i < 5; ++i) {
        if (!FuncFlags[i])
            continue;
        auto *button = new TLBBmpButton(PnlDesc);
        button->setObjectName(QStringLiteral("QuickFunc%1").arg(i));
        SetTag(button, int(i));
        button->setToolTip(QString::fromUtf16(QuickFunctions[i]));
        // Pictures come in pairs, normal then hot: function 2 uses images 4 and 5 and needs at
        // least six. With fewer the button shows its name as text.
        if (images.size() > 2 * i + 1) {
            button->SetPicture(images[2 * i]);
            button->SetHotPicture(images[2 * i + 1]);
        } else {
            button->setText(QString::fromUtf16(QuickFunctions[i]));
            button->adjustSize();
        }
        button->OnClick = [this](TLBBmpButton *sender) { RunQuickFunction(Tag(sender)); };
        // A child added to a parent that is already visible stays hidden until it is shown, which
        // is the case after CustomiseFunctions().
        button->show();
    }
}

// The buttons are looked up among the children of PnlDesc, not kept in a list, so a deleted button
// drops out by itself and no pointer is left behind.
QList<TLBBmpButton *> TCenterFm::QuickButtons() const
{
    return PnlDesc->findChildren<TLBBmpButton *>(QString(), Qt::FindDirectChildrenOnly);
}

void TCenterFm::ArrangeQuickButtons()
{
    int top = 10;
    for (TLBBmpButton *button : QuickButtons()) {
        button->move(20, top);
        // Buttons 22 pixels high land at 10, 42 and 74, the step of 32 that DescContentHeight()
        // reckons with.
        top = button->y() + button->height() + 10;
    }
}

// The index is the button's tag, that is the position in QuickFunctions; another value does
// nothing.
void TCenterFm::RunQuickFunction(int index)
{
    IHTMLLinkTarget &target = LinkTarget();
    switch (index) {
    case 0:
        target.ShowPage(QStringLiteral("TCategoryListFm"), 0, 0);
        break;
    case 1:
        target.ShowPage(QStringLiteral("TCurrListFm"), 0, 0);
        break;
    case 2:
        target.ShowPage(QStringLiteral("TPersonListFm"), 0, 0);
        break;
    case 3:
        target.Run(TLinkCommand::UpdateData);
        break;
    case 4:
        target.Run(TLinkCommand::SysSetting);
        break;
    default:
        break;
    }
}

void TCenterFm::CustomiseFunctions()
{
    if (ShowCustomFuncDialog(FuncFlags, QuickFunctionNames()) != QDialog::Accepted)
        return;
    // Deleted at once and not by deleteLater(), because QuickButtons() would still find the old
    // buttons and both the arranging and the height would count them.
    qDeleteAll(QuickButtons());
    CreateQuickButtons();
    ArrangeQuickButtons();
    ArrangePanels();
}

// --- Layout --------------------------------------------------------------------------------------

int TCenterFm::GetPanelWidth(const QWidget *panel)
{
    // A hidden panel counts as -8, which cancels the gap beside it: the accounts start at -8 + 16
    // = 8, the left margin. isHidden() is asked and not isVisible(), which is also false while the
    // page itself is not on screen.
    return panel->isHidden() ? -8 : panel->width();
}

int TCenterFm::GetPanelHeight(const QWidget *panel)
{
    return panel->isHidden() ? -8 : panel->height();
}

// Counts one row for each kind and the children of the expanded ones: three kinds, one of them
// open with four accounts, make 7 rows, or 140 pixels at 20 each. An empty tree gives 0.
int TCenterFm::GetTreeHeight(const QTreeWidget *tree)
{
    int rows = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *kind = tree->topLevelItem(i);
        ++rows;
        if (kind->isExpanded())
            rows += kind->childCount();
    }
    const int shown = tree->topLevelItemCount() > 0 ? tree->visualItemRect(tree->topLevelItem(0)).height() : 0;
    // A first row without a height yet is estimated from the font.
    const int rowHeight = shown > 0 ? shown : tree->fontMetrics().height() + 6;
    return rows * rowHeight;
}

// The height is 200 unless the buttons, at 32 each, need more than is left. With a header of 24,
// 56 for the new account and 24 at the bottom, 96 remain: three buttons just fit, while four need
// 128 + 24 + 24 + 56 + 20 = 252.
int TCenterFm::DescContentHeight(int buttons, int headerHeight, int newAcctHeight, int bottomHeight)
{
    const int b = 32 * buttons;
    if (200 - headerHeight - newAcctHeight - bottomHeight < b)
        return b + bottomHeight + headerHeight + newAcctHeight + 20;
    return 200;
}

// The left section goes first, since its width decides where the accounts begin and how wide they
// are. FitContent() comes last because it measures the finished sections.
void TCenterFm::ArrangePanels()
{
    const int client = ScrollBox->viewport()->width();
    if (!mpDesc->isHidden()) {
        mpDesc->SetInnerWidth(mpAccounts->isHidden() ? qMax(200, client - 16) : 200);
        // The content height counts the header, which the panel adds itself.
        mpDesc->SetInnerHeight(DescContentHeight(int(QuickButtons().size()), mpDesc->HeaderHeight(),
                                                 PnlNewAcct->height(), PnlDescBottom->height())
                               - mpDesc->HeaderHeight());
        mpDesc->move(8, 8);
    }
    const int w = GetPanelWidth(mpDesc);
    if (!mpAccounts->isHidden()) {
        // With a client width of 800 and a left section of 202 the accounts get 574. Below 270
        // they shrink no further, and the page scrolls sideways instead.
        mpAccounts->SetInnerWidth(qMax(270, client - w - 24));
        mpAccounts->SetInnerHeight(GetTreeHeight(TreeAcct) + RzPanelFooter->height());
        mpAccounts->move(w + 16, 8);
        // Worked out from the panel, because the layout may not have given RzPanelFooter its new
        // width yet.
        const int footer = mpAccounts->width() - 2 * (mpAccounts->OuterBorderWidth() + mpAccounts->InnerBorderWidth());
        RzLabelAllSum->adjustSize();
        RzLabelAll->adjustSize();
        // The sum is set against the right edge and the caption against the sum, so both labels
        // must have their final size before.
        RzLabelAllSum->move(footer - 2 - RzLabelAllSum->width(), (RzPanelFooter->height() - RzLabelAllSum->height()) / 2);
        RzLabelAll->move(RzLabelAllSum->x() - 8 - RzLabelAll->width(), (RzPanelFooter->height() - RzLabelAll->height()) / 2);
    }
    RzURLLabel1->move(30, 4);
    Image1->move(RzURLLabel1->x() - 2 - Image1->width(), 3);
    FitContent();
}

// The scroll content reaches 8 pixels beyond the lowest and the rightmost section.
void TCenterFm::FitContent()
{
    int right = 0;
    int bottom = 0;
    for (QWidget *child : ScrollContent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The background follows the viewport; counted here, it would keep the content from
        // shrinking again.
        if (child == ImgBK || child->isHidden())
            continue;
        right = qMax(right, child->x() + child->width());
        bottom = qMax(bottom, child->y() + child->height());
    }
    // Sections laid out to the client width less their margins never make the page scroll sideways.
    const int client = ScrollBox->viewport()->width();
    // For a client width of 800, a right edge up to 808 keeps the width at 800, while 850 gives
    // 858. The height is never less than the viewport's.
    ScrollContent->resize(right <= client + 8 ? client : right + 8, qMax(bottom + 8, ScrollBox->viewport()->height()));
    PlaceBackground();
}

void TCenterFm::PlaceBackground()
{
    // Scroll position plus viewport size gives the visible corner in content coordinates: scrolled
    // by 100, a viewport of 800 and a picture of 200 give 100 + 800 - 60 - 200 = 640. A viewport
    // too small for the picture leaves it at 0.
    const int x = ScrollBox->horizontalScrollBar()->value() + ScrollBox->viewport()->width() - BackgroundMargin - ImgBK->width();
    const int y = ScrollBox->verticalScrollBar()->value() + ScrollBox->viewport()->height() - BackgroundMargin - ImgBK->height();
    ImgBK->move(qMax(0, x), qMax(0, y));
    // Kept at the bottom of the stack, so that the sections cover the picture.
    ImgBK->lower();
}

void TCenterFm::resizeEvent(QResizeEvent *event)
{
    TChildForm::resizeEvent(event);
    ArrangePanels();
}

bool TCenterFm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox->viewport()) {
        if (event->type() == QEvent::Wheel) {
            // Qt reports 120 for a notch, positive when turned away from the user: 240 is two
            // notches and moves the page up by 16.
            const int notches = static_cast<QWheelEvent *>(event)->angleDelta().y() / 120;
            QScrollBar *bar = ScrollBox->verticalScrollBar();
            bar->setValue(bar->value() - notches * WheelStep);
            // Reported as handled, or the scroll area would scroll by its own step as well.
            return true;
        }
        if (event->type() == QEvent::Resize)
            ArrangePanels();
    }
    return TChildForm::eventFilter(watched, event);
}

// --- Tree ----------------------------------------------------------------------------------------

QString TCenterFm::KindName(int acctType)
{
    return acctType >= 1 && acctType <= 13 ? QString::fromUtf16(KindNames[acctType]) : QString();
}

QString TCenterFm::FormatAmount(double value)
{
    const bool negative = value < 0;
    const qint64 cents = qint64(std::llround(std::fabs(value) * 100));
    QString whole = QString::number(cents / 100);
    // Commas go in from the right, where the positions to the left stay valid: "1234567" becomes
    // "1234,567" at 4 and "1,234,567" at 1.
    for (int at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char(','));
    const QString text = QStringLiteral("%1.%2").arg(whole).arg(cents % 100, 2, 10, QLatin1Char('0'));
    // The sign depends on the rounded value, so -0.004 gives "0.00" and not "-0.00".
    return negative && cents != 0 ? QLatin1Char('-') + text : text;
}

QTreeWidgetItem *TCenterFm::AddKindNode(int acctType)
{
    auto *node = new QTreeWidgetItem(TreeAcct);
    node->setText(ColAcctName, QLatin1Char(' ') + KindName(acctType));
    node->setIcon(ColAcctName, QIcon(KindNodePicture()));
    // The type is kept in the hidden column, where NodeClicked() needs it to start a new account
    // of this kind.
    node->setData(ColAcctType, Qt::DisplayRole, acctType);
    node->setTextAlignment(ColSum, Qt::AlignRight | Qt::AlignVCenter);
    node->setExpanded(false);
    return node;
}

// Has to run before nodes are deleted in a refill, because the tree holds a bare pointer to the
// node under the mouse and paintEvent() uses it.
void TCenterFm::FillAccountTree()
{
    TreeAcct->ForgetHot();
}

void TCenterFm::NodeClicked(QTreeWidgetItem *item, bool doubleClick)
{
    if (!item)
        return;
    const int kind = item->data(ColAcctType, Qt::DisplayRole).toInt();
    if (isKindNode(item)) {
        // A single click opens or closes a kind that has accounts. A double click, or a click on
        // an empty kind, starts a new account of that kind.
        if (!doubleClick && item->childCount() > 0)
            item->setExpanded(!item->isExpanded());
        else
            LinkTarget().NewAccount(kind, 1, true);
        return;
    }
    const int id = item->data(ColId, Qt::DisplayRole).toInt();
    // An account opens on the single click, so the double click is dropped here. A node without a
    // positive id and type has no page to open.
    if (doubleClick || id <= 0 || kind <= 0)
        return;
    QString className;
    TMainCtrl::GetRegisterClassName(kind, className);
    LinkTarget().ShowPage(className, id, 0);
}

void TCenterFm::ExpandAll(bool expand)
{
    // Otherwise each node that changes would lay out the page again; one ArrangePanels() at the
    // end does for all.
    m_arrangeSuppressed = true;
    for (int i = 0; i < TreeAcct->topLevelItemCount(); ++i)
        TreeAcct->topLevelItem(i)->setExpanded(expand);
    m_arrangeSuppressed = false;
    ArrangePanels();
}

// --- Help ----------------------------------------------------------------------------------------

void TCenterFm::HowToClicked()
{
    // A page without help entries shows the help of the form; otherwise the menu opens at the
    // lower right corner of the button.
    if (PopupHelp->isEmpty()) {
        ShowFormHelp();
        return;
    }
    PopupHelp->popup(sbHowTo->mapToGlobal(QPoint(sbHowTo->width(), sbHowTo->height())));
}

void TCenterFm::HelpItemChosen(QAction *item)
{
    if (Tag(item) == FeedbackTag) {
        if (SettingsExist())
            OpenDocument(Settings().GetHelpPath() + QStringLiteral("advice.htm"));
        return;
    }
    if (IPageHost *host = PageHost())
        host->ShowHelp(item->statusTip());
}

// --- Refresh and colours -------------------------------------------------------------------------

void TCenterFm::RefreshData()
{
    TChildForm::RefreshData();
    // Just the first refresh scrolls to the top; later ones leave the user's position alone.
    if (m_firstRefresh) {
        m_firstRefresh = false;
        ScrollBox->verticalScrollBar()->setValue(0);
    }
    QString title;
    GetPageTitle(title);
    lblName->setText(title);
    // RefreshBookData() is called with an open book, so the page also refreshes its title when
    // there is none.
    if (Book() && Book()->IsOpen())
        RefreshBookData();
}

void TCenterFm::ApplyColorScheme(int colorStyle)
{
    TChildForm::ApplyColorScheme(colorStyle);
    ColorPageBars(pnlTop, pnlTool, colorStyle);
    SetPanelColor(RzPanelFooter, SchemeColor(scPanel));
    const TColor grey = 0x808080;
    // Found by type among the direct children, so a section that a derived page adds to
    // ScrollContent is coloured too.
    for (THeaderPanel *panel : ScrollContent->findChildren<THeaderPanel *>(QString(), Qt::FindDirectChildrenOnly)) {
        panel->SetHeaderColor(SchemeColor(scPanelHeader));
        panel->SetHeaderFontColor(SchemeColor(scPanelHeaderFont));
        panel->SetOuterBorderColor(grey);
        panel->SetHeaderLineColor(grey);
    }
}

void TCenterFm::PaneLinkClicked(const QString &link)
{
    HTMLNavigate.ExecuteLink(TranslateLink(link));
}
