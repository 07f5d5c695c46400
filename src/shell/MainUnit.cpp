// The main window's making (its panels, tool bar, status bar and menus) and what it does for the
// page controller as the controller's host.
#include "shell/MainUnit.h"

#include "shell/ExternalException.h"
#include "shell/HelpWindow.h"
#include "shell/UpgradeBetaBookUFM.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/ViewBarList.h"
#include "model/Balance.h"
#include "model/ModelHooks.h"
#include "shell/HelpCtr.h"
#include "shell/MainCtrl.h"
#include "shell/OnlineServices.h"
#include "shell/BookReminder.h"
#include "shell/MainFormParts.h"
#include "shell/platform/HttpFetch.h"
#include "shell/platform/SingleInstance.h"
#include "store/platform/WindowMessage.h"
#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"
#include "store/Exception.h"
#include "store/LBIniFile.h"
#include "store/MessageBox.h"
#include "store/Settings.h"

namespace {

// The page class behind the recommendation button, which opens its sub-page 2; the knowledge item
// of the assistant menu opens sub-page 1 of the same class.
const QString NavigateFm = QStringLiteral("TNavigateFm");

// The reminder item's two images: a bell at rest and a lit one.
QPixmap bellImage(bool lit)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x60, 0x40, 0x00));
    // Only the fill differs between the two images, so swapping them while blinking changes the
    // colour and not the shape.
    p.setBrush(lit ? QColor(0xFF, 0x40, 0x30) : QColor(0xE8, 0xB8, 0x30));
    p.drawRoundedRect(QRectF(3, 2, 10, 10), 4, 4);
    p.drawRect(QRectF(2, 10, 12, 2));
    p.drawEllipse(QRectF(6.5, 12, 3, 3));
    return pixmap;
}

} // namespace

using namespace mainform;

// --- Creation ----------------------------------------------------------------------------------

TMainForm::TMainForm(TBook *book)
{
    setObjectName(QLatin1String(WindowClassName));
    setWindowTitle(ProductCaption.toString());
    // m_title keeps the title wanted for an open book, apart from the one shown: LockShell shows
    // the product caption and UnlockShell brings m_title back.
    m_title = ProductCaption.toString();
    // The images come before BuildPanels, because BuildStatusBar puts the first one on the
    // reminder item.
    m_remindImages[0] = bellImage(false);
    m_remindImages[1] = bellImage(true);
    resize(1000, 700);

    // The start timer is only set up here, not started. It fires once for each start.
    m_startTimer = new QTimer(this);
    m_startTimer->setObjectName(QStringLiteral("fqTimer"));
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(StartUpDelayMs);
    connect(m_startTimer, &QTimer::timeout, this, &TMainForm::StartUpTimer);
    // This timer is also the blinking state: ReminderPoll starts it, StopBlink stops it and
    // Blinking asks whether it is active.
    m_remindTimer = new QTimer(this);
    m_remindTimer->setObjectName(QStringLiteral("RemindTimer"));
    m_remindTimer->setInterval(BlinkIntervalMs);
    connect(m_remindTimer, &QTimer::timeout, this, &TMainForm::BlinkReminder);

    // The order matters: BuildViewBarMenu connects to the navigation panel that BuildPanels makes,
    // and LoadLayout further down fills the recent-books actions that BuildMenus makes.
    BuildPanels();
    BuildMenus();
    BuildViewBarMenu();

    // The controller gets this window as its host, so the panels and actions that the IMainHost
    // methods hand out have to be built by now.
    m_ctrl = std::make_unique<TMainCtrl>(*this, book);
    m_book = Book();
    // The book is dereferenced here, so Book() must not return null once the controller is made.
    InstallModelHooks(*m_book);
    // The model's reminder engine, unless another is installed already.
    if (!Reminder()) {
        m_reminderService = std::make_unique<TBookReminderService>();
        // The global reminder is a plain pointer to an object this window owns; the destructor
        // takes it back before the object goes.
        SetReminder(m_reminderService.get());
    }
    m_help = std::make_unique<THelpCtr>(QStringLiteral("TMainForm"), Settings().GetHelpPath());
    // An empty class name asks for the table of contents, any other for the topic of that page.
    // The callback uses m_help, so the controller has to be destroyed before it.
    m_ctrl->SetHelp([this](const QString &className) {
        if (className.isEmpty())
            m_help->ShowContents(this);
        else
            m_help->ShowTopic(this, className);
    });
    // The window starts in the state without a book; UnlockShell leads out of it.
    LockShell();

    LoadLayout();
    // A scheme is made only when none is installed. m_ownScheme then remembers that this window
    // has to clear the global pointer at the end.
    if (!AppColorScheme) {
        m_ownScheme = std::make_unique<TColorScheme>(Settings().IniFile(), Settings().SchemeFile());
        AppColorScheme = m_ownScheme.get();
    }
    ApplyColors();

    // The poll runs from the start, but ReminderPoll checks nothing until a book is open, a page
    // is shown and the balances are ready.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(ReminderPollMs);
    connect(m_pollTimer, &QTimer::timeout, this, &TMainForm::ReminderPoll);
    m_pollTimer->start();

    // Both the service and the advertisement object may be absent; the window then works without
    // them.
    if (IOnlineServices *online = OnlineServices()) {
        m_advertisement = online->CreateAdvertisement();
        if (m_advertisement)
            m_advertisement->OnComplete = [] { Settings().SetLastGetAdDate(Clock::todayValue()); };
    }
    // The scheme entries are appended to the context menu, below the separator with which
    // BuildViewBarMenu ends it.
    BuildSchemeMenu();
    StartAdvertisement();
    m_statusDate->setText(TodayText());
    ShowTitlePicture();
    // Installed on the application, the filter sees the events of all its widgets, which
    // eventFilter needs for key presses in pages and for closing dialogs. It comes last, when
    // everything the filter uses exists.
    qApp->installEventFilter(this);
}

// Takes things down in the order of their use. The filter and the timers go first, since they call
// into the controller; the controller goes while the help and the widgets still exist. The child
// widgets are deleted later, by the base class.
TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    m_remindTimer->stop();
    m_pollTimer->stop();
    // The layout is read from live widgets and members, so it is saved before anything is
    // released.
    SaveLayout();
    m_ctrl.reset();
    // Another reminder may have been installed in the meantime; only the window's own is
    // withdrawn.
    if (m_reminderService && Reminder() == m_reminderService.get())
        SetReminder(nullptr);
    m_help.reset();
    if (m_ownScheme) {
        AppColorScheme = nullptr;
        m_ownScheme.reset();
    }
    m_advertisement.reset();
    FreeSplash();
}

// Builds the central widget: a splitter with the navigation panel on one side and the client area
// on the other. The client area stacks the tool bar, the page panel and the status bar, so hiding
// m_mainPanel in LockShell hides them all and leaves the menu bar.
void TMainForm::BuildPanels()
{
    m_mainPanel = new QWidget(this);
    m_mainPanel->setObjectName(QStringLiteral("RzPanel"));
    setCentralWidget(m_mainPanel);
    auto *mainLayout = new QHBoxLayout(m_mainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, m_mainPanel);
    // The splitter does not fold a side away by itself; a drag that makes the panel too narrow is
    // handled in SetNavWidth.
    m_splitter->setChildrenCollapsible(false);
    mainLayout->addWidget(m_splitter);

    BuildNavPanel();

    m_clientArea = new QWidget(m_splitter);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    m_clientArea->setAutoFillBackground(true);
    auto *area = new QVBoxLayout(m_clientArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    BuildToolBar();
    area->addWidget(m_toolBarPanel);
    m_clientPanel = new QWidget(m_clientArea);
    m_clientPanel->setObjectName(QStringLiteral("ClientPanel"));
    // The stretch of 1 gives the pages all the height that the two bars leave.
    area->addWidget(m_clientPanel, 1);
    BuildStatusBar();
    area->addWidget(m_statusBar);

    m_splitter->addWidget(m_clientArea);
    m_splitter->setStretchFactor(0, 1);
    // splitterMoved comes from the user's drag, not from setSizes, so ApplyNavLayout can set the
    // sizes without being called back from here.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        SetNavWidth(m_navPanel->width());
    });
    // Both sides have to be in the splitter before the panel is put on its side.
    ApplyNavLayout();
}

void TMainForm::BuildNavPanel()
{
    m_navPanel = new QFrame(m_splitter);
    m_navPanel->setObjectName(QStringLiteral("RzNavPanel"));
    m_navPanel->setAutoFillBackground(true);
    // The same upper limit as in SetNavWidth, so a drag cannot go beyond what is stored.
    m_navPanel->setMaximumWidth(NavPanelWidth);
    // With this policy a right click only emits customContextMenuRequested, which BuildViewBarMenu
    // answers with the panel's menu.
    m_navPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *nav = new QVBoxLayout(m_navPanel);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);

    // A label has no click signal: eventFilter compares the watched object with m_imageTitle and
    // m_imgAd and calls TitleClick or AdvertClick.
    m_imageTitle = new QLabel(m_navPanel);
    m_imageTitle->setObjectName(QStringLiteral("ImageTitle"));
    m_imageTitle->setAlignment(Qt::AlignCenter);
    nav->addWidget(m_imageTitle);

    m_viewBar = new TViewBarList(m_navPanel);
    m_viewBar->setObjectName(QStringLiteral("ViewBarList"));
    nav->addWidget(m_viewBar, 1);

    m_pnlWeb = new QFrame(m_navPanel);
    m_pnlWeb->setObjectName(QStringLiteral("PnlWeb"));
    m_pnlWeb->setAutoFillBackground(true);
    auto *web = new QVBoxLayout(m_pnlWeb);
    web->setContentsMargins(2, 2, 2, 2);
    m_imgAd = new QLabel(m_pnlWeb);
    m_imgAd->setObjectName(QStringLiteral("ImgAD"));
    m_imgAd->setAlignment(Qt::AlignCenter);
    web->addWidget(m_imgAd);
    // The frame stays hidden until ShowAdvert has a picture, and the navigation bar gets its room.
    m_pnlWeb->hide();
    nav->addWidget(m_pnlWeb);
}

void TMainForm::BuildToolBar()
{
    m_toolBarPanel = new QWidget(m_clientArea);
    m_toolBarPanel->setObjectName(QStringLiteral("RzPanelToolBar"));
    m_toolBarPanel->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(m_toolBarPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Makes one of the two buttons at the ends of the tool bar. Both hide or show the navigation
    // panel; ApplyNavLayout shows only the one on the panel's side.
    const auto shape = [this](const QString &name) {
        auto *button = new QToolButton(m_toolBarPanel);
        button->setObjectName(name);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this] { SetNavVisible(!NavVisible()); });
        return button;
    };
    m_shapeL = shape(QStringLiteral("RzShapeL"));
    m_toolBar = new QToolBar(m_toolBarPanel);
    m_toolBar->setObjectName(QStringLiteral("RzToolbar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setMovable(false);
    m_shapeR = shape(QStringLiteral("RzShapeR"));
    row->addWidget(m_shapeL);
    row->addWidget(m_toolBar, 1);
    row->addWidget(m_shapeR);

    QStyle *look = style();
    // Adds an action to the tool bar with one hint for tooltip and status tip, and returns it so
    // that print, back and forward can be kept in members.
    const auto tool = [this](QAction *action, const QString &hint, const QIcon &icon = QIcon()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (!icon.isNull())
            action->setIcon(icon);
        m_toolBar->addAction(action);
        return action;
    };
    tool(PageAction(QStringLiteral("tbOnline"), QStringLiteral("联网更新"), QStringLiteral("TOnLineCenterFm")),
         QStringLiteral("切换到联网更新中心"), look->standardIcon(QStyle::SP_BrowserReload));
    tool(NewAction(QStringLiteral("tbHomePage"), QStringLiteral("岚澄网"), &TMainForm::HomePageCmd),
         QStringLiteral("访问我们的主页"), look->standardIcon(QStyle::SP_DirHomeIcon));
    tool(NewAction(QStringLiteral("tbCalculator"), QStringLiteral("计算器"), &TMainForm::CalculatorCmd),
         QStringLiteral("系统计算器"), look->standardIcon(QStyle::SP_ComputerIcon));
    m_print = tool(NewAction(QStringLiteral("tbPrint"), QStringLiteral("打印"), &TMainForm::PrintCmd),
                   QStringLiteral("打印当前页面"), look->standardIcon(QStyle::SP_DialogSaveButton));
    // Disabled until the controller calls SetCanPrint(true).
    m_print->setEnabled(false);
    m_back = tool(NewAction(QStringLiteral("tbBack"), QStringLiteral("后退"), &TMainForm::BackCmd),
                  QStringLiteral("后退"), look->standardIcon(QStyle::SP_ArrowBack));
    m_forward = tool(NewAction(QStringLiteral("tbForward"), QStringLiteral("前进"), &TMainForm::ForwardCmd),
                     QStringLiteral("前进"), look->standardIcon(QStyle::SP_ArrowForward));
    for (QAction *trail : {m_back, m_forward}) {
        trail->setEnabled(false);
        const bool back = trail == m_back;
        auto *menu = new QMenu(this);
        menu->setObjectName(back ? QStringLiteral("pmHistory") : QStringLiteral("pmHistoryForward"));
        // The list is filled anew each time it opens, as the trail changes with every page
        // visited.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, back] { FillHistoryMenu(menu, back); });
        trail->setMenu(menu);
        // The button is split: its face goes one step, its arrow opens the list. The tool bar
        // makes a button only for an action it already holds, so this has to follow the tool calls
        // above.
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(trail)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    tool(NewAction(QStringLiteral("tbSetDefault"), QStringLiteral("设为默认页"), &TMainForm::SetDefaultPage),
         QStringLiteral("将当前页面设置为首页，下次进入软件时将直接进入该页面"), look->standardIcon(QStyle::SP_DialogApplyButton));
    tool(NewAction(QStringLiteral("tbNewAcct"), QStringLiteral("新建账户"), &TMainForm::NewAcctCmd),
         QStringLiteral("新建账户"), look->standardIcon(QStyle::SP_FileDialogNewFolder));
    tool(PageAction(QStringLiteral("tbRecommend"), QStringLiteral("精品推荐"), NavigateFm, 2), QStringLiteral("精品推荐"),
         look->standardIcon(QStyle::SP_FileDialogInfoView));
}

void TMainForm::BuildStatusBar()
{
    m_statusBar = new QWidget(m_clientArea);
    m_statusBar->setObjectName(QStringLiteral("RzStatusBar"));
    m_statusBar->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(m_statusBar);
    row->setContentsMargins(2, 1, 2, 1);
    // Makes a flat button in the status bar. A null handler leaves the click unconnected, as for
    // the date, whose click needs arguments and is connected below.
    const auto item = [this, row](const QString &name, const QString &caption, void (TMainForm::*handler)()) {
        auto *button = new QToolButton(m_statusBar);
        button->setObjectName(name);
        button->setText(caption);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (handler)
            connect(button, &QToolButton::clicked, this, handler);
        row->addWidget(button);
        return button;
    };
    m_statusDiary = item(QStringLiteral("RzGlyphStatus1"), QStringLiteral("日记"), &TMainForm::DiaryCmd);
    m_statusRemind = item(QStringLiteral("RzGlyphStatus2"), QStringLiteral("近期提醒"), &TMainForm::RemindCmd);
    m_statusDate = item(QStringLiteral("RzGlyphStatus3"), QStringLiteral("日历"), nullptr);
    // The diary and reminder items start hidden; ReminderPoll shows the reminder item when there
    // is something to remind of. The fixed width keeps the row steady when a caption changes.
    for (QToolButton *fixed : {m_statusDiary, m_statusRemind}) {
        fixed->setFixedWidth(180);
        fixed->hide();
    }
    m_statusRemind->setIcon(m_remindImages[0]);
    // The date takes the rest of the row, whether or not the two fixed items are shown.
    m_statusDate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_statusDate, &QToolButton::clicked, this, [this] { m_ctrl->ShowPage(CalendarFm, 0, 0, false); });
}

// Makes an action owned by the window. The object name is the key by which Action finds it again,
// so each name should be used once. With a null handler the caller connects the action itself.
QAction *TMainForm::NewAction(const QString &name, const QString &caption, void (TMainForm::*handler)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    return action;
}

QAction *TMainForm::PageAction(const QString &name, const QString &caption, const QString &className, int page)
{
    QAction *action = NewAction(name, caption, nullptr);
    // The class name is captured by value, since the reference passed in does not live until the
    // click.
    connect(action, &QAction::triggered, this, [this, className, page] { m_ctrl->ShowPage(className, 0, page, false); });
    return action;
}

QMenu *TMainForm::NewMenu(const QString &name, const QString &caption)
{
    auto *menu = new QMenu(caption, this);
    menu->setObjectName(name);
    return menu;
}

// A row of a menu: a command with its handler, or a page command (class name and sub-page); a row
// without a name is a separator.
struct TMainForm::MenuRow {
    const char16_t *Name;
    // May be null in a row that reuses an action made earlier, as in the reduced bar.
    const char16_t *Caption;
    void (TMainForm::*Handler)() = nullptr;
    // When set, it takes precedence over Handler.
    const char16_t *PageClass = nullptr;
    int SubPage = 0;
};

// Appends the rows in order. A name that already belongs to an action puts that same action into
// the menu and ignores the row's other fields; otherwise a page command or a plain command is
// made.
void TMainForm::AddMenuRows(QMenu *menu, std::initializer_list<MenuRow> rows)
{
    for (const MenuRow &row : rows) {
        if (!row.Name) {
            menu->addSeparator();
            continue;
        }
        const QString name = QString::fromUtf16(row.Name);
        QAction *action = Action(name);
        if (!action && row.PageClass)
            action = PageAction(name, QString::fromUtf16(row.Caption), QString::fromUtf16(row.PageClass), row.SubPage);
        else if (!action)
            action = NewAction(name, QString::fromUtf16(row.Caption), row.Handler);
        menu->addAction(action);
    }
}

// Fills one menu bar with two sets of menus, the full one and the reduced one; SetMenuBar shows
// one set at a time. The full set has to be built first, because the reduced one takes its
// commands from there by name.
void TMainForm::BuildMenus()
{
    for (int k = 1; k <= TRecentBooks::MaxItems; ++k) {
        QAction *item = NewAction(QStringLiteral("dxBBMRU%1").arg(k), QString(), nullptr);
        item->setCheckable(true);
        item->setVisible(false);
        // The path to open is read from the status tip at the click, so UpdateRecentItems can give
        // the same action another book without a new connection.
        connect(item, &QAction::triggered, this, [this, item] { m_ctrl->LoadBook(item->statusTip(), false); });
        m_recentItems << item;
    }
    const MenuRow separator{nullptr, nullptr};
    // Both file menus hold the same actions, so a change of text, mark or visibility shows in
    // both.
    const auto addRecent = [this](QMenu *menu) { menu->addActions(m_recentItems); };

    // The full bar "MainMenu".
    m_fileMenu = NewMenu(QStringLiteral("mnuFile"), QStringLiteral("账簿文件(&F)"));
    AddMenuRows(m_fileMenu, {{u"dxBBOpenBook", u"新建/打开账簿(&O)", &TMainForm::OpenBookCmd},
                             {u"dxBBSampleBook", u"打开例子账簿(&S)", &TMainForm::SampleBookCmd},
                             separator,
                             {u"dxBBBackup", u"账薄备份(&B)", &TMainForm::BackupCmd},
                             {u"dxBBRestore", u"账薄恢复(&R)", &TMainForm::RestoreCmd},
                             {u"dxBBPassword", u"设置账薄密码(&P)", &TMainForm::PasswordCmd},
                             {u"dxBBCompact", u"账薄整理(&Z)", &TMainForm::CompactCmd},
                             {u"dxBBCheckBook", u"账簿结算(&J)", &TMainForm::CheckBookCmd},
                             separator});
    addRecent(m_fileMenu);
    AddMenuRows(m_fileMenu, {separator, {u"dxBBExit", u"退出(&X)", &TMainForm::ExitCmd}});

    QMenu *tally = NewMenu(QStringLiteral("mnuTally"), QStringLiteral("记账(&T)"));
    AddMenuRows(tally, {{u"dxBBFinanceCenter", u"我的账务中心(&F)", nullptr, u"TFinanceCenterFm"}, separator});
    QMenu *cash = NewMenu(QStringLiteral("mnuCashRegister"), QStringLiteral("收支记账"));
    AddMenuRows(cash, {{u"dxBBNewCashAcct", u"新建账户(&N)", &TMainForm::NewCashAcctCmd}});
    // The account entries are rebuilt at each opening, so accounts added since the last one
    // appear.
    connect(cash, &QMenu::aboutToShow, this, [this, cash] { RebuildAccountMenu(cash, 14, 1); });
    tally->addMenu(cash);
    QMenu *fixed = NewMenu(QStringLiteral("mnuFixedRegister"), QStringLiteral("定期存款记账"));
    AddMenuRows(fixed, {{u"dxBBNewFixedAcct", u"新建账户(&N)", &TMainForm::NewFixedAcctCmd}});
    connect(fixed, &QMenu::aboutToShow, this, [this, fixed] { RebuildAccountMenu(fixed, 32, 5); });
    tally->addMenu(fixed);
    AddMenuRows(tally, {{u"dxBBSavingList", u"存单列表(&S)", nullptr, u"TSavingAccountListFm"},
                        separator,
                        {u"dxBBCategory", u"收支分类(&C)", nullptr, u"TCategoryListFm"},
                        {u"dxBBPerson", u"人员、机构设置(&S)", nullptr, u"TPersonListFm"},
                        {u"dxBBCurrency", u"货币与汇率(&U)", nullptr, u"TCurrListFm"}});

    QMenu *diary = NewMenu(QStringLiteral("mnuDiary"), QStringLiteral("日历日记(&D)"));
    AddMenuRows(diary, {{u"dxBBCalendar", u"日历(&L)", nullptr, u"TFinancialCalendarFm"},
                        {u"dxBBDiary", u"写日记(&D)", &TMainForm::DiaryCmd}});

    QMenu *reports = NewMenu(QStringLiteral("mnuReports"), QStringLiteral("报表(&R)"));
    AddMenuRows(reports, {{u"dxBBReportsCenter", u"报表中心(&R)", nullptr, u"TReportsCenterFm"},
                          separator,
                          {u"dxBBRptYearIncExp", u"年度收支统计表", nullptr, u"TRptYearIncExpFm"},
                          {u"dxBBRptIncExp", u"日常收支表", nullptr, u"TRptIncExpFm"},
                          {u"dxBBRptCapital", u"资金流量表", nullptr, u"TRptAcctCapitalDetailFm"},
                          {u"dxBBRptCompare", u"两段时间收支对比报表和图", nullptr, u"TRptCompareIncExpFm"},
                          {u"dxBBRptMonth", u"月平均收支报表图", nullptr, u"TRptMonthIncExpfm"}});

    QMenu *assistant = NewMenu(QStringLiteral("mnuAssistant"), QStringLiteral("理财助手(&A)"));
    AddMenuRows(assistant, {{u"dxBBOnlineCenter", u"联网更新中心(&O)", nullptr, u"TOnlineCenterFm"},
                            separator,
                            {u"dxBBKnowledge", u"学习理财知识(&K)", nullptr, u"TNavigateFm", 1},
                            {u"dxBBForum", u"岚澄论坛(&F)", &TMainForm::ForumCmd},
                            separator,
                            {u"dxBBTaxCalc", u"个人所得税计算器(&T)", &TMainForm::TaxCalcCmd},
                            {u"dxBBSavingCalc", u"整存整取计算器(&Z)", &TMainForm::SavingCalcCmd},
                            {u"dxBBMonthSaving", u"零存整取计算器(&L)", &TMainForm::MonthSavingCmd},
                            {u"dxBBLoanCalc", u"贷款计算器(&D)", &TMainForm::LoanCalcCmd},
                            {u"dxBBSecuPriceCalc", u"证券目标收益和价格计算器(&P)", &TMainForm::SecuPriceCalcCmd},
                            {u"dxBBCalculator", u"系统计算器(&C)", &TMainForm::CalculatorCmd},
                            separator,
                            {u"dxBBFeeSet", u"系统交易费率(&R)", &TMainForm::FeeSetCmd},
                            {u"dxBBSetting", u"系统设置(&S)", &TMainForm::SettingCmd}});

    QMenu *help = NewMenu(QStringLiteral("mnuHelp"), QStringLiteral("帮助(&H)"));
    AddMenuRows(help, {{u"dxBBHelp", u"帮助目录(&H)", &TMainForm::HelpCmd},
                       {u"dxBBAdvice", u"用户意见反馈(&Q)", &TMainForm::AdviceCmd},
                       {u"dxBBUpgrade", u"在线升级(&U)", &TMainForm::UpgradeCmd},
                       separator,
                       {u"dxBBAbout", u"关于(&A)", &TMainForm::AboutCmd}});

    QMenuBar *bar = menuBar();
    // addMenu returns the action that stands for the menu in the bar; hiding that action hides the
    // menu's title.
    for (QMenu *menu : {m_fileMenu, tally, diary, reports, assistant, help})
        m_fullBar << bar->addMenu(menu);

    // The reduced bar "FakeMenu" shares the commands of the full one.
    m_fakeFileMenu = NewMenu(QStringLiteral("mnuFakeFile"), QStringLiteral("账簿文件(&F)"));
    // Only the names count here: the commands exist already, with caption and handler.
    AddMenuRows(m_fakeFileMenu, {{u"dxBBOpenBook", nullptr}, separator});
    addRecent(m_fakeFileMenu);
    AddMenuRows(m_fakeFileMenu, {separator, {u"dxBBExit", nullptr}});
    QMenu *fakeHelp = NewMenu(QStringLiteral("mnuFakeHelp"), QStringLiteral("帮助(&H)"));
    AddMenuRows(fakeHelp, {{u"dxBBHelp", nullptr}, {u"dxBBAdvice", nullptr}, separator, {u"dxBBAbout", nullptr}});
    for (QMenu *menu : {m_fakeFileMenu, fakeHelp})
        m_reducedBar << bar->addMenu(menu);

    // Action returns null for an unknown name, so the names in these four lines must match the
    // rows above.
    Action(QStringLiteral("dxBBOpenBook"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Action(QStringLiteral("dxBBBackup"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    Action(QStringLiteral("dxBBCalendar"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    Action(QStringLiteral("dxBBHelp"))->setShortcut(QKeySequence(Qt::Key_F1));
    // Whether the listed books still exist is checked when a file menu opens.
    for (QMenu *file : {m_fileMenu, m_fakeFileMenu})
        connect(file, &QMenu::aboutToShow, this, &TMainForm::EnableRecentItems);
}

void TMainForm::BuildViewBarMenu()
{
    m_viewBarMenu = NewMenu(QStringLiteral("ViewBarMenu"), QString());
    // The two captions here are only initial values, replaced each time the menu opens.
    QAction *visible = m_viewBarMenu->addAction(QStringLiteral("区域最小化"));
    visible->setObjectName(QStringLiteral("mnuViewBarVisible"));
    connect(visible, &QAction::triggered, this, [this] { SetNavVisible(!NavVisible()); });
    QAction *side = m_viewBarMenu->addAction(QStringLiteral("区域靠右显示"));
    side->setObjectName(QStringLiteral("mnuViewBarSide"));
    connect(side, &QAction::triggered, this, [this] { SetNavAlignRight(!m_navRight); });
    m_viewBarMenu->addSeparator();
    // The captions name what a click will do, not the present state: with the panel on the right
    // the entry offers the left, and with the panel shown it offers to minimize it.
    connect(m_viewBarMenu, &QMenu::aboutToShow, this, [this, visible, side] {
        side->setText(QStringLiteral("区域靠%1显示").arg(m_navRight ? QStringLiteral("左") : QStringLiteral("右")));
        visible->setText(NavVisible() ? QStringLiteral("区域最小化") : QStringLiteral("区域恢复"));
    });
    // The signal gives a point inside the panel, while popup expects a screen position.
    connect(m_navPanel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_viewBarMenu->popup(m_navPanel->mapToGlobal(at)); });
}

// --- IMainHost ---------------------------------------------------------------------------------

QWidget *TMainForm::ClientPanel()
{
    return m_clientPanel;
}

TViewBarList *TMainForm::ViewBar()
{
    return m_viewBar;
}

QAction *TMainForm::BackAction()
{
    return m_back;
}

QAction *TMainForm::ForwardAction()
{
    return m_forward;
}

// The title is kept in every state but shown only when a book is open. One set while the shell is
// locked appears with the next UnlockShell.
void TMainForm::SetTitle(const QString &title)
{
    m_title = title;
    if (Valid())
        setWindowTitle(title);
}

void TMainForm::SetCanPrint(bool canPrint)
{
    m_print->setEnabled(canPrint);
}

// True between UnlockShell and LockShell; false from the constructor's LockShell on.
bool TMainForm::Valid() const
{
    return m_valid;
}

void TMainForm::SetMenuBar(bool bookOpen)
{
    for (QAction *menu : m_reducedBar)
        menu->setVisible(!bookOpen);
    for (QAction *menu : m_fullBar)
        menu->setVisible(bookOpen);
}

// Leaves m_title as it is and shows the plain product caption instead. m_valid is false from here,
// so SetTitle cannot change the window's title until the shell is unlocked.
void TMainForm::LockShell()
{
    SetMenuBar(false);
    m_valid = false;
    m_mainPanel->hide();
    m_viewBar->setEnabled(false);
    setWindowTitle(ProductCaption.toString());
}

void TMainForm::UnlockShell()
{
    m_valid = true;
    m_mainPanel->show();
    m_viewBar->setEnabled(true);
    SetMenuBar(true);
    setWindowTitle(m_title);
}

// Changes the list in memory and the menu; the settings get it in SaveLayout.
void TMainForm::AddRecentBook(const QString &path)
{
    m_recent.AddRecentBook(path);
    UpdateRecentItems();
}

// Clears only the marks in the menu. The next UpdateRecentItems sets them again according to the
// open book.
void TMainForm::ClearRecentMarks()
{
    for (QAction *item : m_recentItems)
        item->setChecked(false);
}

void TMainForm::UpdateRecentItems()
{
    // An empty path means that no book is open.
    const QString openBook = BookOpen() ? m_book->BookFile : QString();
    const QList<TRecentBookItem> items = m_recent.Items(Settings().GetDataPath(), openBook);
    // The actions are a fixed set and the list may be shorter: with three books the first three
    // actions are filled and shown, and the others are hidden.
    for (int k = 0; k < m_recentItems.size(); ++k) {
        QAction *item = m_recentItems[k];
        item->setVisible(k < items.size());
        if (k >= items.size())
            continue;
        item->setText(items[k].Caption);
        // More than a hint: the status tip is the path that a click opens and that
        // EnableRecentItems looks for on the disk.
        item->setStatusTip(items[k].Hint);
        item->setToolTip(items[k].Hint);
        item->setChecked(items[k].Checked);
    }
}

// Greys out books whose file is gone. As it runs at each opening of a file menu, a book on a drive
// that is back becomes available again.
void TMainForm::EnableRecentItems()
{
    for (QAction *item : m_recentItems)
        if (item->isVisible())
            item->setEnabled(QFileInfo::exists(item->statusTip()));
}

void TMainForm::ApplyColors()
{
    // Starts from the widget's present palette, so other colours stay, such as the text colour
    // that the blinking gave the reminder item. Both roles are set because panels are filled with
    // Window and buttons with Button.
    const auto paint = [](QWidget *widget, TSchemeColor key) {
        QPalette palette = widget->palette();
        const QColor fill = ToQColor(SchemeColor(key));
        palette.setColor(QPalette::Window, fill);
        palette.setColor(QPalette::Button, fill);
        SetReadableDisabledText(palette);
        widget->setPalette(palette);
    };
    // The casts give the list one common pointer type, which the loop over a braced list needs.
    for (QWidget *main : {m_toolBarPanel, static_cast<QWidget *>(m_toolBar), m_statusBar, static_cast<QWidget *>(m_statusDiary),
                          static_cast<QWidget *>(m_statusRemind), static_cast<QWidget *>(m_statusDate)})
        paint(main, scMain);
    paint(m_clientArea, scBackGround);
    for (QWidget *bar : {static_cast<QWidget *>(m_navPanel), static_cast<QWidget *>(m_pnlWeb)})
        paint(bar, scViewBar);
    // The navigation bar takes its three colours through its own setters and not through a
    // palette.
    m_viewBar->SetColor(SchemeColor(scViewBar));
    m_viewBar->SetSelectedBarColor(SchemeColor(scViewBarSelected));
    m_viewBar->SetMoveBarColor(SchemeColor(scViewBarActive));
}

void TMainForm::SetWindowEnabled(bool enabled)
{
    setEnabled(enabled);
}

// The caller owns the progress window and closes it by letting go of the pointer. Without a book
// the version text is empty.
std::unique_ptr<IUpgradeProgress> TMainForm::ShowUpgradeProgress(const QString &bookName)
{
    return std::make_unique<TUpgradeBetaBookFm>(this, bookName, m_book ? m_book->GetBookVersion() : QString());
}

// Searches all descendants of the window by object name; null when there is none. Menu and
// Component do the same for their types.
QAction *TMainForm::Action(const QString &name) const
{
    return findChild<QAction *>(name);
}

QMenu *TMainForm::Menu(const QString &name) const
{
    return findChild<QMenu *>(name);
}

QWidget *TMainForm::Component(const QString &name) const
{
    return findChild<QWidget *>(name);
}

// The window takes the splash over: FreeSplash closes and deletes it, at the latest from the
// destructor, so the caller must not delete it.
void TMainForm::SetSplash(QWidget *splash)
{
    m_splash = splash;
}

void TMainForm::FreeSplash()
{
    if (m_splash) {
        m_splash->close();
        delete m_splash;
    }
}

// Both requests of a second start are turned into posted messages, so event handles them later
// from the event loop and not inside the signal. The path waits in the table of PostOpenBook until
// then.
void TMainForm::ConnectInstance(TSingleInstance &instance)
{
    connect(&instance, &TSingleInstance::restoreRequested, this, [this] { PostMessage(this, CM_RESTOREAPP); });
    connect(&instance, &TSingleInstance::openBookRequested, this, [this](const QString &path) { PostOpenBook(this, path); });
}

// Can be asked at any time, also before the constructor has set m_book, as long as that pointer
// starts as null.
bool TMainForm::BookOpen() const
{
    return m_book && m_book->IsOpen();
}
