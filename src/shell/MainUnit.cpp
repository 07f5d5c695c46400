#include "shell/MainUnit.h"

#include <typeinfo>

#include "shell/ExternalException.h"
#include "shell/UpgradeBetaBookUFM.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/ViewBarList.h"
#include "model/Balance.h"
#include "model/ModelHooks.h"
#include "shell/ChildFormUnt.h"
#include "shell/DownAdThread.h"
#include "shell/EntryServices.h"
#include "shell/HelpCtr.h"
#include "shell/HelpWindow.h"
#include "shell/MainCtrl.h"
#include "shell/OnlineServices.h"
#include "shell/BookReminder.h"
#include "shell/ShellServices.h"
#include "shell/platform/DocumentOpener.h"
#include "shell/platform/HttpFetch.h"
#include "shell/platform/ProgramStarter.h"
#include "shell/platform/SingleInstance.h"
#include "shell/platform/VirtualKeys.h"
#include "store/platform/WindowMessage.h"
#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/ChangeCount.h"
#include "store/Clock.h"
#include "store/Exception.h"
#include "store/LBIniFile.h"
#include "store/MessageBox.h"
#include "store/ProgramSchema.h"
#include "store/Settings.h"
#include "store/platform/Folders.h"

namespace {

const QString AutoMenu = QStringLiteral("_automenu_");
const QString CalendarFm = QStringLiteral("TFinancialCalendarFm");
const QString RecentRemindsFm = QStringLiteral("TRecentRemindsFm");
const QString NavigateFm = QStringLiteral("TNavigateFm");
const QString MainFormSection = QStringLiteral("MainForm");
const QString ViewBarSection = QStringLiteral("MainFormViewBar");
const QString SchemePrefix = QStringLiteral("配色方案 - ");

// The upgrade service of the program (below the maker's web address) and the program's identity.
const QString UpgradeServicePage = QStringLiteral("/webservice/caculator/FQSoftwareUpgrade.aspx");
const QString ProgramVersion = QStringLiteral("1.00.2005051000");
const QString ProductID = QStringLiteral("6");
constexpr int UpgradeTimeoutMs = 30000;

// The desktop calculators tried in turn.
const char *const Calculators[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"};

// The largest advertisement picture that is decoded (MB).
constexpr int AdvertAllocationLimitMb = 16;

// The atom table of the hand-over: the book paths of second starts waiting for CM_OPENBOOK.
QHash<int, QString> &atoms()
{
    static QHash<int, QString> table;
    return table;
}

int addAtom(const QString &name)
{
    static int next = 0xC000;
    const int atom = next++;
    atoms().insert(atom, name);
    return atom;
}

QString takeAtom(int atom)
{
    return atoms().take(atom);
}

bool isClass(const QString &className, const QString &name)
{
    return className.compare(name, Qt::CaseInsensitive) == 0;
}

// A web address that may be opened: http or https only (settings and downloaded configuration can
// name anything).
void openWebAddress(const QString &address)
{
    if (IsWebUrl(address))
        OpenDocument(QUrl(address.trimmed()).toString());
}

// The reminder item's two images: a bell at rest and a lit one.
QPixmap bellImage(bool lit)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x60, 0x40, 0x00));
    p.setBrush(lit ? QColor(0xFF, 0x40, 0x30) : QColor(0xE8, 0xB8, 0x30));
    p.drawRoundedRect(QRectF(3, 2, 10, 10), 4, 4);
    p.drawRect(QRectF(2, 10, 12, 2));
    p.drawEllipse(QRectF(6.5, 12, 3, 3));
    return pixmap;
}

// The default title picture of the navigation panel.
QPixmap defaultTitlePicture()
{
    QPixmap pixmap(TMainForm::NavPanelWidth, 48);
    pixmap.fill(QColor(0x2E, 0x6B, 0x3F));
    QPainter p(&pixmap);
    p.setPen(Qt::white);
    p.setFont(ProgramFont(true));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("岚澄记账本"));
    return pixmap;
}

QString weekdayName(const QDate &date)
{
    static const char16_t *const names[] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                            u"星期四", u"星期五", u"星期六"};
    return QString::fromUtf16(names[date.dayOfWeek() % 7]);
}

} // namespace

void PostOpenBook(QObject *window, const QString &path)
{
    PostMessage(window, CM_OPENBOOK, addAtom(path), path.size() + 1);
}

// --- Creation ----------------------------------------------------------------------------------

TMainForm::TMainForm(TBook *book)
{
    setObjectName(QLatin1String(WindowClassName));
    setWindowTitle(ProductCaption.toString());
    m_title = ProductCaption.toString();
    m_remindImages[0] = bellImage(false);
    m_remindImages[1] = bellImage(true);
    resize(1000, 700);

    m_startTimer = new QTimer(this);
    m_startTimer->setObjectName(QStringLiteral("fqTimer"));
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(StartUpDelayMs);
    connect(m_startTimer, &QTimer::timeout, this, &TMainForm::StartUpTimer);
    m_remindTimer = new QTimer(this);
    m_remindTimer->setObjectName(QStringLiteral("RemindTimer"));
    m_remindTimer->setInterval(BlinkIntervalMs);
    connect(m_remindTimer, &QTimer::timeout, this, &TMainForm::BlinkReminder);

    BuildPanels();
    BuildMenus();
    BuildViewBarMenu();

    m_ctrl = std::make_unique<TMainCtrl>(*this, book);
    m_book = Book();
    InstallModelHooks(*m_book);
    // The model's reminder engine, unless another is installed already.
    if (!Reminder()) {
        m_reminderService = std::make_unique<TBookReminderService>();
        SetReminder(m_reminderService.get());
    }
    m_help = std::make_unique<THelpCtr>(QStringLiteral("TMainForm"), Settings().GetHelpPath());
    m_ctrl->SetHelp([this](const QString &className) {
        if (className.isEmpty())
            m_help->ShowContents(this);
        else
            m_help->ShowTopic(this, className);
    });
    LockShell();

    LoadLayout();
    if (!AppColorScheme) {
        m_ownScheme = std::make_unique<TColorScheme>(Settings().IniFile(), Settings().SchemeFile());
        AppColorScheme = m_ownScheme.get();
    }
    ApplyColors();

    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(ReminderPollMs);
    connect(m_pollTimer, &QTimer::timeout, this, &TMainForm::ReminderPoll);
    m_pollTimer->start();

    if (IOnlineServices *online = OnlineServices()) {
        m_advertisement = online->CreateAdvertisement();
        if (m_advertisement)
            m_advertisement->OnComplete = [] { Settings().SetLastGetAdDate(Clock::todayValue()); };
    }
    BuildSchemeMenu();
    StartAdvertisement();
    m_statusDate->setText(TodayText());
    ShowTitlePicture();
    qApp->installEventFilter(this);
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    m_remindTimer->stop();
    m_pollTimer->stop();
    SaveLayout();
    m_ctrl.reset();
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

void TMainForm::BuildPanels()
{
    m_mainPanel = new QWidget(this);
    m_mainPanel->setObjectName(QStringLiteral("RzPanel"));
    setCentralWidget(m_mainPanel);
    auto *mainLayout = new QHBoxLayout(m_mainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, m_mainPanel);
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
    area->addWidget(m_clientPanel, 1);
    BuildStatusBar();
    area->addWidget(m_statusBar);

    m_splitter->addWidget(m_clientArea);
    m_splitter->setStretchFactor(0, 1);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        SetNavWidth(m_navPanel->width());
    });
    ApplyNavLayout();
}

void TMainForm::BuildNavPanel()
{
    m_navPanel = new QFrame(m_splitter);
    m_navPanel->setObjectName(QStringLiteral("RzNavPanel"));
    m_navPanel->setAutoFillBackground(true);
    m_navPanel->setMaximumWidth(NavPanelWidth);
    m_navPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *nav = new QVBoxLayout(m_navPanel);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);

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
        connect(menu, &QMenu::aboutToShow, this, [this, menu, back] { FillHistoryMenu(menu, back); });
        trail->setMenu(menu);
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
    for (QToolButton *fixed : {m_statusDiary, m_statusRemind}) {
        fixed->setFixedWidth(180);
        fixed->hide();
    }
    m_statusRemind->setIcon(m_remindImages[0]);
    m_statusDate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_statusDate, &QToolButton::clicked, this, [this] { m_ctrl->ShowPage(CalendarFm, 0, 0, false); });
}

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
    const char16_t *Caption;
    void (TMainForm::*Handler)() = nullptr;
    const char16_t *PageClass = nullptr;
    int SubPage = 0;
};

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

void TMainForm::BuildMenus()
{
    for (int k = 1; k <= TRecentBooks::MaxItems; ++k) {
        QAction *item = NewAction(QStringLiteral("dxBBMRU%1").arg(k), QString(), nullptr);
        item->setCheckable(true);
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, item] { m_ctrl->LoadBook(item->statusTip(), false); });
        m_recentItems << item;
    }
    const MenuRow separator{nullptr, nullptr};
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
    for (QMenu *menu : {m_fileMenu, tally, diary, reports, assistant, help})
        m_fullBar << bar->addMenu(menu);

    // The reduced bar "FakeMenu" shares the commands of the full one.
    m_fakeFileMenu = NewMenu(QStringLiteral("mnuFakeFile"), QStringLiteral("账簿文件(&F)"));
    AddMenuRows(m_fakeFileMenu, {{u"dxBBOpenBook", nullptr}, separator});
    addRecent(m_fakeFileMenu);
    AddMenuRows(m_fakeFileMenu, {separator, {u"dxBBExit", nullptr}});
    QMenu *fakeHelp = NewMenu(QStringLiteral("mnuFakeHelp"), QStringLiteral("帮助(&H)"));
    AddMenuRows(fakeHelp, {{u"dxBBHelp", nullptr}, {u"dxBBAdvice", nullptr}, separator, {u"dxBBAbout", nullptr}});
    for (QMenu *menu : {m_fakeFileMenu, fakeHelp})
        m_reducedBar << bar->addMenu(menu);

    Action(QStringLiteral("dxBBOpenBook"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Action(QStringLiteral("dxBBBackup"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    Action(QStringLiteral("dxBBCalendar"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    Action(QStringLiteral("dxBBHelp"))->setShortcut(QKeySequence(Qt::Key_F1));
    for (QMenu *file : {m_fileMenu, m_fakeFileMenu})
        connect(file, &QMenu::aboutToShow, this, &TMainForm::EnableRecentItems);
}

void TMainForm::BuildViewBarMenu()
{
    m_viewBarMenu = NewMenu(QStringLiteral("ViewBarMenu"), QString());
    QAction *visible = m_viewBarMenu->addAction(QStringLiteral("区域最小化"));
    visible->setObjectName(QStringLiteral("mnuViewBarVisible"));
    connect(visible, &QAction::triggered, this, [this] { SetNavVisible(!NavVisible()); });
    QAction *side = m_viewBarMenu->addAction(QStringLiteral("区域靠右显示"));
    side->setObjectName(QStringLiteral("mnuViewBarSide"));
    connect(side, &QAction::triggered, this, [this] { SetNavAlignRight(!m_navRight); });
    m_viewBarMenu->addSeparator();
    connect(m_viewBarMenu, &QMenu::aboutToShow, this, [this, visible, side] {
        side->setText(QStringLiteral("区域靠%1显示").arg(m_navRight ? QStringLiteral("左") : QStringLiteral("右")));
        visible->setText(NavVisible() ? QStringLiteral("区域最小化") : QStringLiteral("区域恢复"));
    });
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

void TMainForm::AddRecentBook(const QString &path)
{
    m_recent.AddRecentBook(path);
    UpdateRecentItems();
}

void TMainForm::ClearRecentMarks()
{
    for (QAction *item : m_recentItems)
        item->setChecked(false);
}

void TMainForm::UpdateRecentItems()
{
    const QString openBook = BookOpen() ? m_book->BookFile : QString();
    const QList<TRecentBookItem> items = m_recent.Items(Settings().GetDataPath(), openBook);
    for (int k = 0; k < m_recentItems.size(); ++k) {
        QAction *item = m_recentItems[k];
        item->setVisible(k < items.size());
        if (k >= items.size())
            continue;
        item->setText(items[k].Caption);
        item->setStatusTip(items[k].Hint);
        item->setToolTip(items[k].Hint);
        item->setChecked(items[k].Checked);
    }
}

void TMainForm::EnableRecentItems()
{
    for (QAction *item : m_recentItems)
        if (item->isVisible())
            item->setEnabled(QFileInfo::exists(item->statusTip()));
}

void TMainForm::ApplyColors()
{
    const auto paint = [](QWidget *widget, TSchemeColor key) {
        QPalette palette = widget->palette();
        const QColor fill = ToQColor(SchemeColor(key));
        palette.setColor(QPalette::Window, fill);
        palette.setColor(QPalette::Button, fill);
        SetReadableDisabledText(palette);
        widget->setPalette(palette);
    };
    for (QWidget *main : {m_toolBarPanel, static_cast<QWidget *>(m_toolBar), m_statusBar, static_cast<QWidget *>(m_statusDiary),
                          static_cast<QWidget *>(m_statusRemind), static_cast<QWidget *>(m_statusDate)})
        paint(main, scMain);
    paint(m_clientArea, scBackGround);
    for (QWidget *bar : {static_cast<QWidget *>(m_navPanel), static_cast<QWidget *>(m_pnlWeb)})
        paint(bar, scViewBar);
    m_viewBar->SetColor(SchemeColor(scViewBar));
    m_viewBar->SetSelectedBarColor(SchemeColor(scViewBarSelected));
    m_viewBar->SetMoveBarColor(SchemeColor(scViewBarActive));
}

void TMainForm::SetWindowEnabled(bool enabled)
{
    setEnabled(enabled);
}

std::unique_ptr<IUpgradeProgress> TMainForm::ShowUpgradeProgress(const QString &bookName)
{
    return std::make_unique<TUpgradeBetaBookFm>(this, bookName, m_book ? m_book->GetBookVersion() : QString());
}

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

void TMainForm::ConnectInstance(TSingleInstance &instance)
{
    connect(&instance, &TSingleInstance::restoreRequested, this, [this] { PostMessage(this, CM_RESTOREAPP); });
    connect(&instance, &TSingleInstance::openBookRequested, this, [this](const QString &path) { PostOpenBook(this, path); });
}

bool TMainForm::BookOpen() const
{
    return m_book && m_book->IsOpen();
}

// --- Layout ------------------------------------------------------------------------------------

void TMainForm::LoadLayout()
{
    TLBIniFile &ini = Settings().IniFile();
    const int width = ini.ReadInteger(MainFormSection, QStringLiteral("Width"), 0);
    const int height = ini.ReadInteger(MainFormSection, QStringLiteral("Height"), 0);
    if (width <= 0 || height <= 0) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setGeometry(ini.ReadInteger(MainFormSection, QStringLiteral("Left"), 0),
                    ini.ReadInteger(MainFormSection, QStringLiteral("Top"), 0), width, height);
    }
    m_navRight = ini.ReadBool(ViewBarSection, QStringLiteral("AlignRight"), true);
    SetNavWidth(ini.ReadInteger(ViewBarSection, QStringLiteral("Width"), NavPanelWidth));
    SetNavVisible(ini.ReadBool(ViewBarSection, QStringLiteral("Visible"), true) && m_navShown);
    m_recent.Load(ini);
    UpdateRecentItems();
}

void TMainForm::SaveLayout()
{
    TLBIniFile &ini = Settings().IniFile();
    const bool maximized = windowState() & Qt::WindowMaximized;
    const QRect bounds = maximized ? QRect(0, 0, 0, 0) : geometry();
    ini.WriteInteger(MainFormSection, QStringLiteral("Width"), bounds.width());
    ini.WriteInteger(MainFormSection, QStringLiteral("Height"), bounds.height());
    ini.WriteInteger(MainFormSection, QStringLiteral("Left"), bounds.left());
    ini.WriteInteger(MainFormSection, QStringLiteral("Top"), bounds.top());
    ini.WriteBool(ViewBarSection, QStringLiteral("Visible"), NavVisible());
    ini.WriteInteger(ViewBarSection, QStringLiteral("Width"), m_navWidth);
    ini.WriteBool(ViewBarSection, QStringLiteral("AlignRight"), m_navRight);
    m_recent.Save(ini);
}

void TMainForm::SetNavWidth(int width)
{
    if (width < NavPanelMinWidth) {
        width = NavPanelWidth;
        m_navShown = false;
    }
    m_navWidth = std::min(width, NavPanelWidth);
    ApplyNavLayout();
}

void TMainForm::SetNavAlignRight(bool right)
{
    m_navRight = right;
    ApplyNavLayout();
}

void TMainForm::SetNavVisible(bool visible)
{
    m_navShown = visible;
    ApplyNavLayout();
}

bool TMainForm::NavVisible() const
{
    return m_navShown;
}

// The panel's side, width and the shape button of its side.
void TMainForm::ApplyNavLayout()
{
    const int navIndex = m_navRight ? 1 : 0;
    if (m_splitter->indexOf(m_navPanel) != navIndex)
        m_splitter->insertWidget(navIndex, m_navPanel);
    const int total = std::max(m_splitter->width(), m_navWidth + 1);
    QList<int> sizes{total - m_navWidth, m_navWidth};
    if (!m_navRight)
        std::reverse(sizes.begin(), sizes.end());
    m_splitter->setSizes(sizes);
    m_navPanel->setVisible(m_navShown);
    m_shapeR->setVisible(m_navRight);
    m_shapeL->setVisible(!m_navRight);
    // The arrow points where a click moves the panel: out towards its side, or back from it.
    const Qt::ArrowType arrow = m_navRight == m_navShown ? Qt::RightArrow : Qt::LeftArrow;
    for (QToolButton *shape : {m_shapeL, m_shapeR}) {
        shape->setArrowType(arrow);
        shape->setToolTip(m_navShown ? QStringLiteral("区域最小化") : QStringLiteral("区域恢复"));
    }
}

// --- Start-up ----------------------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    ShellServices().PlayEventSound(0);
    m_startTimer->start();
    m_schemaPrepared = std::async(std::launch::async, ProgramSchema::Prepare);
}

// The start opens its book in this turn of the event loop and shows the home page in a later one.
void TMainForm::StartUpTimer()
{
    m_startTimer->stop();
    TSettings &settings = Settings();
    if (!settings.IsFirstRun() && settings.AdoInstalled() && !m_ctrl->StartBook(settings.DefaultDB())) {
        FreeSplash();
        ShellServices().ShowOpenBookDialog();
    }
    FreeSplash();
    if (!settings.AdoInstalled()) {
        ShowErrorMsg(QStringLiteral("没有找到微软数据库引擎ADO，程序无法正常运行！"), QStringLiteral("E_00101"));
        return;
    }
    if (settings.IsFirstRun())
        OpenFirstBook();
}

void TMainForm::SetCommandLine(const QStringList &arguments)
{
    const QString book = TSingleInstance::BookArgument(arguments);
    m_commandLineBook = book.isEmpty() ? QString() : QFileInfo(book).absoluteFilePath();
    if (!m_commandLineBook.isEmpty())
        Settings().SetDefaultDB(m_commandLineBook);
}

// The first run makes "我的家" in the data folder from the template when it is missing, and opens it,
// or the book the command line names.
void TMainForm::OpenFirstBook()
{
    const QString name = QStringLiteral("我的家");
    const QString path = Settings().GetDataPath() + name + QLatin1String(TBook::DefaultExt);
    const bool ready = QFileInfo::exists(path) || m_book->CreateBook(name);
    const QString first = !m_commandLineBook.isEmpty() ? m_commandLineBook : ready ? path : QString();
    if (first.isEmpty() || !m_ctrl->StartBook(first))
        ShellServices().ShowOpenBookDialog();
}

// --- Closing -----------------------------------------------------------------------------------

void TMainForm::LeaveOnSignal()
{
    if (m_ctrl->Busy()) {
        QTimer::singleShot(200, this, &TMainForm::LeaveOnSignal);
        return;
    }
    m_leavingOnSignal = true;
    if (BookOpen())
        m_ctrl->UnloadBook(true);
    close();
    QCoreApplication::quit();
}

bool TMainForm::CloseQuery()
{
    if (m_ctrl->Busy())
        return false;
    if (m_leavingOnSignal && !BookOpen())
        return true;
    if (TChildForm *page = m_ctrl->CurrentPage(); page && !page->GetCanClose())
        return false;
    // Every way out with a book leaves it closed and compacted, after its backup when one is made.
    const QString path = BookOpen() ? m_book->BookFile : QString();
    if (BookOpen()) {
        const int exitKind = Settings().ExitKind();
        if (exitKind == 0) {
            if (CloseBookWithBackup() != 0)
                return false;
        } else if (exitKind == 2) {
            const int answer = ShellServices().ShowExitDialog();
            if (answer != 0 && answer != 1)
                return false;
        }
    }
    if (BookOpen() && !m_ctrl->UnloadBook())
        return false;
    ShellServices().PlayEventSound(4);
    if (!path.isEmpty())
        m_book->CompactBookIfAlone(path);
    return true;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (CloseQuery())
        event->accept();
    else
        event->ignore();
}

// --- Messages and keys -------------------------------------------------------------------------

bool TMainForm::event(QEvent *event)
{
    TMessageEvent *message = TMessageEvent::Of(event);
    if (!message)
        return QMainWindow::event(event);
    switch (message->Msg) {
    case CM_RESTOREAPP:
        if (isMinimized()) {
            showNormal();
        } else {
            raise();
            activateWindow();
        }
        break;
    case CM_OPENBOOK:
        if (message->WParam != 0 || message->LParam != 0)
            m_ctrl->LoadBook(takeAtom(int(message->WParam)), false);
        else
            ShellServices().ShowOpenBookDialog();
        break;
    case CM_CHILDFORMCLOSED:
        m_ctrl->PageClosed(int(message->WParam), int(message->LParam), true);
        break;
    case CM_SHOWADVERT:
        ShowAdvert();
        break;
    default:
        return false;
    }
    return true;
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_imageTitle)
            TitleClick();
        else if (watched == m_imgAd)
            AdvertClick();
    }
    if (event->type() == QEvent::Hide && watched->isWidgetType())
        FocusBackAfterClose(static_cast<QWidget *>(watched));
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    // A key press reaches the focus widget first and then its parents: it is looked at once.
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != this || (QApplication::focusWidget() && widget != QApplication::focusWidget()))
        return false;
    return PreviewKey(*static_cast<QKeyEvent *>(event));
}

bool TMainForm::PreviewKey(const QKeyEvent &event)
{
    TChildForm *page = m_ctrl->CurrentPage();
    if (!BookOpen() || !page)
        return false;
    const int key = VirtualKeyOf(event);
    if (key != 0)
        SendMessage(page, WM_HOTKEY, 0, key);
    if (key == VK_RETURN)
        return !page->IsRegister && !isClass(PageClassName(page), CalendarFm);
    if (key == VK_ESCAPE && event.modifiers() == Qt::NoModifier) {
        // In a register Esc cancels the row being typed: the page closes through its close button.
        if (page->IsRegister)
            return false;
        if (page->IsPinned)
            m_ctrl->GoBack();
        else
            page->close();
        return true;
    }
    return false;
}

// A window manager gives the keyboard back when a dialog closes; without one it would stay with no
// window at all, and the menus' short-cuts would do nothing until the user clicked into the window.
// Only a window that has the keyboard as it closes hands it on, so a window closing while the user
// works in another program takes nothing from it.
void TMainForm::FocusBackAfterClose(QWidget *closing)
{
    if (!closing->isWindow() || closing == this || !closing->windowHandle()
        || QGuiApplication::focusWindow() != closing->windowHandle())
        return;
    const Qt::WindowType type = closing->windowType();
    if (type != Qt::Dialog && type != Qt::Window && type != Qt::Tool)
        return;
    QTimer::singleShot(0, this, [this] {
        QWidget *next = QApplication::activeModalWidget();
        if (!next)
            next = this;
        if (next->isVisible() && !next->isMinimized())
            next->activateWindow();
    });
}

// The registered class name of a cached page ("" when it is not in the cache).
QString TMainForm::PageClassName(TChildForm *page) const
{
    if (!page)
        return {};
    THistory &cache = m_ctrl->PageCache();
    QString className;
    int id = 0;
    if (!cache.GetEntry(cache.IndexOfCode(page->PageCode, page->PageId, false), className, id))
        return {};
    const TPageClass *registered = m_ctrl->PageRegistry().Find(className);
    return registered ? registered->Name : className;
}

// --- Minimise lock -----------------------------------------------------------------------------

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Back from another program, which may have saved into the book meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_ctrl)
        m_ctrl->FollowOtherPrograms();
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool minimized = windowState() & Qt::WindowMinimized;
    if (minimized == m_minimized)
        return;
    m_minimized = minimized;
    if (minimized)
        MinimizeLock();
    else
        RestoreUnlock();
}

bool TMainForm::LockApplies() const
{
    return Settings().PasswordProtect() && BookOpen() && !m_book->GetPasswordHash().isEmpty();
}

void TMainForm::MinimizeLock()
{
    if (LockApplies())
        LockShell();
}

void TMainForm::RestoreUnlock()
{
    if (!LockApplies())
        return;
    LockShell();
    const QString bookName = QFileInfo(m_book->BookFile).fileName();
    int failures = 0;
    while (failures < 3) {
        QString typed;
        if (UserInterface().promptPassword(bookName, typed) != 1)
            break;
        if (m_book->CheckPassword(typed)) {
            UnlockShell();
            return;
        }
        if (++failures < 3)
            ShowMsgBox(QStringLiteral("密码错误，请重新输入。"), QString(), MB_OK | MB_ICONWARNING);
    }
    if (failures == 3)
        ShowMsgBox(QStringLiteral("对不起，您的密码不正确，不能打开账簿 ") + m_book->BookFile + QStringLiteral("！"), QString(),
                   MB_OK | MB_ICONWARNING);
    // A page that holds unsaved edits keeps the book: it stays locked and waits for the next restore.
    if (!m_ctrl->UnloadBook()) {
        LockShell();
        showMinimized();
    }
}

// --- Reminders ---------------------------------------------------------------------------------

void TMainForm::ReminderPoll()
{
    if (!m_pollOn)
        return;
    try {
        m_ctrl->FollowOtherPrograms();
        IReminder *reminder = Reminder();
        TChildForm *page = m_ctrl->CurrentPage();
        // The reminders read the balances: right after an opening the check waits for the first
        // poll after they are summed, rather than for the sums.
        if (!BookOpen() || !page || !AcctObjBalanceReady())
            return;
        if (isClass(PageClassName(page), RecentRemindsFm)) {
            if (reminder)
                reminder->SetRemindViewed(true);
            StopBlink();
            return;
        }
        if (!reminder || reminder->GetSeenCount() == ChangeCount())
            return;
        if (reminder->CheckRemind()) {
            m_statusRemind->setToolTip(reminder->RemindTexts().join(QLatin1Char('\n')));
            // The user's "not again today" holds for every check of that day.
            if (!reminder->IsNoRemindToday()) {
                if (reminder->GetFirstCheck() || reminder->GetViewed())
                    ShellServices().PlayEventSound(2);
                reminder->SetRemindViewed(false);
                m_statusRemind->show();
                m_remindTimer->start();
            }
            reminder->SetFirstCheck(false);
        } else {
            StopBlink();
        }
        reminder->SetSeenCount(ChangeCount());
    } catch (const std::exception &error) {
        m_pollOn = false;
        m_pollTimer->stop();
        ExceptionHandler(error);
    }
}

bool TMainForm::Blinking() const
{
    return m_remindTimer->isActive();
}

void TMainForm::SetRemindLook(bool blinkImage)
{
    m_remindImage = blinkImage ? RemindImageBlink : RemindImageNormal;
    m_statusRemind->setIcon(m_remindImages[blinkImage ? 1 : 0]);
}

void TMainForm::BlinkReminder()
{
    QPalette palette = m_statusRemind->palette();
    if (m_remindImage == RemindImageBlink) {
        palette.setColor(QPalette::ButtonText, Qt::red);
        SetRemindLook(false);
    } else {
        palette.setColor(QPalette::ButtonText, QColor(128, 128, 128));
        SetRemindLook(true);
    }
    m_statusRemind->setPalette(palette);
}

// The normal look: window-text colour, image 10, no blinking.
void TMainForm::StopBlink()
{
    m_remindTimer->stop();
    QPalette palette = m_statusRemind->palette();
    palette.setColor(QPalette::ButtonText, QApplication::palette().color(QPalette::WindowText));
    m_statusRemind->setPalette(palette);
    SetRemindLook(false);
}

void TMainForm::ExceptionHandler(const std::exception &error)
{
    // The program's own errors carry their message for the user; any other error is unexpected and
    // gets the report the user can send to support.
    if (const auto *own = dynamic_cast<const Exception *>(&error)) {
        ShowMsgBox(own->message(), ProductCaption.toString(), MB_OK | MB_ICONWARNING);
        return;
    }
    ReportUnexpectedError(QString::fromLatin1(typeid(error).name()), QString::fromLocal8Bit(error.what()));
}

// --- Navigation panel pictures, schemes and today ----------------------------------------------

void TMainForm::ShowTitlePicture()
{
    const QString path = Settings().ImageTitlePath();
    const QPixmap picture = !path.isEmpty() && QFileInfo::exists(path) ? QPixmap(path) : QPixmap();
    m_titlePicture = !picture.isNull();
    m_imageTitle->setPixmap(m_titlePicture ? picture : defaultTitlePicture());
    m_imageTitle->setCursor(m_titlePicture ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TMainForm::StartAdvertisement()
{
    if (Clock::todayValue() > Settings().LastDownAdPicDate())
        TDownAdThread::Start(this, Settings().DownloadHostUrl());
    PostMessage(this, CM_SHOWADVERT);
}

bool TMainForm::ConfigureValidator(const QString &url, const QString &pageText)
{
    return url.toUpper().contains(QLatin1String("CONFIGURE")) && pageText.toLower().contains(QLatin1String("fernquillurl"));
}

void TMainForm::ShowAdvert()
{
    m_imgAd->clear();
    QPixmap picture;
    const QString downloaded = PathJoin(Settings().InstallDir(), QStringLiteral("Picture/DownAd.gif"));
    if (QFileInfo::exists(downloaded)) {
        QImageReader reader(downloaded);
        reader.setAllocationLimit(AdvertAllocationLimitMb);
        picture = QPixmap::fromImage(reader.read());
    }
    if (picture.isNull())
        picture = ResourcePicture(QStringLiteral("LOCALDOWNAD"));
    m_imgAd->setPixmap(picture);
    m_pnlWeb->setVisible(!picture.isNull());
}

void TMainForm::BuildSchemeMenu()
{
    for (QAction *item : m_schemeItems)
        delete item;
    m_schemeItems.clear();
    const QList<TSchemeFile> schemes = TColorScheme::FindSchemeFiles(Settings().GetProgramPath());
    if (schemes.isEmpty())
        return;
    const auto add = [this](const QString &name, const QString &target) {
        QAction *item = m_viewBarMenu->addAction(SchemePrefix + name);
        item->setObjectName(QStringLiteral("mnuScheme%1").arg(m_schemeItems.size()));
        item->setCheckable(true);
        item->setData(target);
        item->setChecked(target.compare(Settings().SchemeFile(), Qt::CaseInsensitive) == 0);
        connect(item, &QAction::triggered, this, [this, item, target] {
            for (QAction *other : m_schemeItems)
                other->setChecked(other == item);
            m_ctrl->ChangeColorScheme(target);
            Settings().SetSchemeFile(target);
        });
        m_schemeItems << item;
    };
    add(QStringLiteral("默认"), Settings().GetSettingsFile());
    for (const TSchemeFile &scheme : schemes)
        add(scheme.Name, scheme.Path);
}

QString TMainForm::TodayText() const
{
    const QDate today = Clock::today();
    QString lunar;
    if (IEntryServices *entry = EntryServices(); entry && today.year() > 1900 && today.year() <= 2050) {
        const TDateTime value = Clock::todayValue();
        if (const QString date = entry->GetLunarDateName(value); !date.isEmpty())
            lunar = QStringLiteral("农历") + date + QLatin1Char(' ') + entry->GetSolarTerm(value);
    }
    return QStringLiteral("今天是%1 %2 %3")
        .arg(QStringLiteral("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day()), weekdayName(today), lunar);
}

void TMainForm::TitleClick()
{
    if (m_titlePicture && !Settings().ImageTitleUrl().trimmed().isEmpty())
        openWebAddress(Settings().ImageTitleUrl());
    else
        HomePageCmd();
}

void TMainForm::AdvertClick()
{
    // The link came with the downloaded configure file: only the maker's own pages are opened.
    const QString link = Settings().ADHrefUrl();
    if (IsMakerUrl(link))
        openWebAddress(link);
}

// --- Commands ----------------------------------------------------------------------------------

void TMainForm::RebuildAccountMenu(QMenu *menu, unsigned typeMask, int kind)
{
    m_lastAcctKind = kind;
    for (QAction *item : menu->actions())
        if (item->statusTip() == AutoMenu) {
            menu->removeAction(item);
            delete item;
        }
    QString className;
    TMainCtrl::GetRegisterClassName(kind, className);
    TObjectStrings accounts;
    TMainCtrl::FillAccountList(accounts, typeMask);
    for (const TObjectString &account : accounts) {
        if (&account == &accounts.front())
            menu->addSeparator()->setStatusTip(AutoMenu);
        QAction *item = menu->addAction(account.Text);
        item->setStatusTip(AutoMenu);
        SetTag(item, account.ID);
        const int id = account.ID;
        connect(item, &QAction::triggered, this, [this, className, id] { m_ctrl->ShowPage(className, id, 0, false); });
    }
}

void TMainForm::FillHistoryMenu(QMenu *menu, bool back)
{
    menu->clear();
    for (const TTrailItem &entry : back ? m_ctrl->GetBackList() : m_ctrl->GetForwardList()) {
        QAction *item = menu->addAction(entry.Title);
        SetTag(item, entry.Position);
        const int position = entry.Position;
        connect(item, &QAction::triggered, this, [this, position] { m_ctrl->GoToHistory(position); });
    }
}

void TMainForm::SetDefaultPage()
{
    TChildForm *page = m_ctrl->CurrentPage();
    if (!page || !BusiSetting())
        return;
    QString title;
    page->GetPageTitle(title);
    BusiSetting()->SetDefaultPage(PageClassName(page), page->PageId, page->IsRegister);
    ShowMsgBox(QStringLiteral("您已将 \"%1\" 设置为首页，下次进入软件时将直接进入该页面。").arg(title), QString(),
               MB_OK | MB_ICONWARNING);
}

// A forced upgrade is asked too: only the user lets the program go to its upgrade. The upgrade
// only opens the download page, so the book stays open.
bool TMainForm::ConfirmUpgrade(const QString &hint)
{
    return AskYesNo(hint + QStringLiteral("\n是否继续？"));
}

void TMainForm::OpenBookCmd()
{
    ShellServices().ShowOpenBookDialog();
}

void TMainForm::SampleBookCmd()
{
    const QString path = Settings().GetDataPath() + QStringLiteral("例子账簿") + QLatin1String(TBook::DefaultExt);
    if (QFileInfo::exists(path))
        m_ctrl->LoadBook(path, false);
    else
        ShowMsgBox(QStringLiteral("例子账簿不存在，请重新安装软件！"));
}

void TMainForm::BackupCmd()
{
    ShellServices().ShowBackupBookDialog();
}

void TMainForm::RestoreCmd()
{
    ShellServices().ShowRestoreBookDialog();
}

void TMainForm::PasswordCmd()
{
    ShellServices().ShowPasswordDialog();
}

void TMainForm::CompactCmd()
{
    ShellServices().ShowCompactBookDialog();
}

void TMainForm::CheckBookCmd()
{
    ShellServices().ShowCheckBookDialog();
}

void TMainForm::ExitCmd()
{
    close();
}

void TMainForm::NewCashAcctCmd()
{
    m_ctrl->NewAccountGuide(true);
}

void TMainForm::NewFixedAcctCmd()
{
    m_ctrl->NewAccount(m_lastAcctKind, 1, true);
}

void TMainForm::DiaryCmd()
{
    IEntryServices *entry = EntryServices();
    if (entry && entry->WriteDiary(Clock::todayValue()) && isClass(PageClassName(m_ctrl->CurrentPage()), CalendarFm))
        entry->LoadDiaryNotes(0);
}

void TMainForm::ForumCmd()
{
    openWebAddress(Settings().ForumUrl());
}

void TMainForm::HomePageCmd()
{
    openWebAddress(Settings().HomePageUrl());
}

void TMainForm::TaxCalcCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowTaxCalc();
}

void TMainForm::SavingCalcCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowSavingCalc();
}

void TMainForm::MonthSavingCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowMonthSaving();
}

void TMainForm::LoanCalcCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowLoanCalc();
}

void TMainForm::SecuPriceCalcCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowSecuPriceCalc(0, 0, Currency(), Currency(), 0);
}

void TMainForm::FeeSetCmd()
{
    if (IEntryServices *entry = EntryServices())
        entry->ShowFeeSet();
}

// The desktop's calculator: the first one installed.
void TMainForm::CalculatorCmd()
{
    for (const char *name : Calculators) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(name));
        if (!program.isEmpty() && StartProgram(program))
            return;
    }
}

void TMainForm::SettingCmd()
{
    ShellServices().ShowSettingDialog(1);
}

void TMainForm::HelpCmd()
{
    m_ctrl->ShowHelp(QString());
}

void TMainForm::AdviceCmd()
{
    OpenDocument(Settings().GetHelpPath() + QStringLiteral("advice.htm"));
}

void TMainForm::UpgradeCmd()
{
    IOnlineServices *online = OnlineServices();
    std::unique_ptr<IProgramUpgrade> upgrade = online ? online->CreateUpgrade() : nullptr;
    if (!upgrade)
        return;
    upgrade->PostUrl = UpgradeServicePage;
    upgrade->CurrentVersion = ProgramVersion;
    upgrade->ProductID = ProductID;
    upgrade->InstallDir = Settings().InstallDir();
    upgrade->ShowHint = true;
    upgrade->ConnectTimeout = UpgradeTimeoutMs;
    upgrade->OnUpgradeConfirm = [this](const QString &, const QString &, const QString &hint, bool) {
        return ConfirmUpgrade(hint);
    };
    upgrade->Execute(true);
}

void TMainForm::AboutCmd()
{
    ShellServices().ShowAboutBox();
}

void TMainForm::PrintCmd()
{
    if (TChildForm *page = m_ctrl->CurrentPage())
        page->Print();
}

void TMainForm::BackCmd()
{
    m_ctrl->GoBack();
}

void TMainForm::ForwardCmd()
{
    m_ctrl->GoForward();
}

void TMainForm::NewAcctCmd()
{
    m_ctrl->NewAccountGuide(true);
}

// The reminder item opens the reminder page; while there is none, a click counts the reminders as
// seen so that the item stops blinking.
void TMainForm::RemindCmd()
{
    if (m_ctrl->ShowPage(RecentRemindsFm, 0, 0, false))
        return;
    if (IReminder *reminder = Reminder())
        reminder->SetRemindViewed(true);
    StopBlink();
}
