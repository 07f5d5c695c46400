/*
 * Shows two sections, the common data to update and the online bank accounts, each as a grid of
 * rows with a column of clickable labels beside it. RefreshData fills both, ArrangePanels then
 * sizes them by their row counts, and LayOutColumns fits the columns and titles to the new widths.
 * The grids take no mouse input: labels, buttons and menus call the actions object given to the
 * constructor, or the program's own. Hidden grid columns carry the ids and kinds which the bank
 * section's click handlers read back by row number, so labels and rows are always rebuilt
 * together.
 */
#include "online/OnLineCenter.h"

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/HeaderPanel.h"
#include "controls/fqScrollBox.h"
#include "model/BussAccountUT.h"
#include "online/OnlineUpdate.h"
#include "online/SavingRate.h"
#include "online/VersionCheck.h"
#include "shell/EntryServices.h"
#include "shell/MainCtrl.h"
#include "shell/centre/PageBars.h"
#include "shell/platform/DocumentOpener.h"
#include "shell/platform/HttpFetch.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/Utils.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// BuildSection gives the parts these fixed heights and ArrangePanels adds them up again, so both
// must go on using the same constants.
constexpr int CaptionHeight = 26;
constexpr int TitleHeight = 22;
constexpr int FooterHeight = 34;
constexpr int LabelColumnWidth = 90;

// A link of a row: a click runs its action; a label without text does nothing.
class TRowLink : public QLabel
{
public:
    TRowLink(const QString &text, QWidget *parent, std::function<void()> onClick) : QLabel(text, parent), m_onClick(std::move(onClick))
    {
        QFont face(QStringLiteral("宋体"));
        face.setUnderline(true);
        setFont(face);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Qt::darkBlue);
        setPalette(pal);
        if (!text.isEmpty())
            setCursor(Qt::PointingHandCursor);
        // No layout manages these labels: AddRowLabel places them by their height and its callers
        // by their width, so the size must be right from the start.
        adjustSize();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release and only with the pointer still inside, so a press that is dragged off
        // the link is dropped.
        if (event->button() == Qt::LeftButton && !text().isEmpty() && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

class TProgramActions final : public IOnlineCentreActions
{
public:
    int ShowOnlineUpdate(int page, bool hideTabs) override
    {
        return ::ShowOnlineUpdate(page, hideTabs, Settings().WebServiceUrl(), Settings().DownloadHostUrl());
    }
    void CheckForUpdate() override { ::CheckForUpdate(Settings().DownloadHostUrl()); }
    // The leading :: is needed: a plain ShowSavingRates() would call this method again without
    // end.
    void ShowSavingRates() override { ::ShowSavingRates(); }
    void ShowPage(const QString &className, int id, int subPage) override
    {
        if (TMainCtrl *ctrl = MainCtrl())
            ctrl->ShowPage(className, id, subPage);
    }
    void OpenUrl(const QString &url) override { OpenDocument(url); }
    void RefreshCurrentPage() override
    {
        if (TMainCtrl *ctrl = MainCtrl())
            ctrl->RefreshCurrentPage();
    }
    bool DoOnline(int bankId, const QString &clientNo, const QString &acctNo, const QString &name, int operation,
                  int acctId) override
    {
        // A hook that is not set gives false, which the callers take as nothing changed, so they
        // do not refresh the page.
        const auto &hook = OnlineCentreHooks().DoOnline;
        return hook && hook(bankId, clientNo, acctNo, name, operation, acctId);
    }
    bool NewOnlineBankAcct() override
    {
        // A hook, when set, replaces the wizard, and its result tells the caller whether to
        // refresh.
        if (const auto &hook = OnlineCentreHooks().NewOnlineBankAcct)
            return hook();
        // The entry screens' wizard refreshes the current page itself after it made accounts.
        if (IEntryServices *entry = EntryServices())
            entry->NewOnlineBankAcct(0);
        return false;
    }
    bool UpdatePlugins() override
    {
        const auto &hook = OnlineCentreHooks().UpdatePlugins;
        return hook && hook();
    }
};

QString iniDate(const char *key)
{
    // The ini file is asked for only when settings exist; without them the date stays empty, as
    // for a key that was never written.
    return SettingsExist() ? Settings().IniFile().ReadString(QStringLiteral("OnlineUpdate"), QLatin1String(key), QString()) : QString();
}

// The links of an earlier fill go once control is back in the event loop: a link's own click may be
// what filled the rows again.
void DropRowLabels(QWidget *column)
{
    for (QLabel *label : column->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden, unnamed and detached at once, though deleted later: a search for "CDLVIEW0" in
        // the column must find the new label and not the one on its way out.
        label->hide();
        label->setObjectName(QString());
        label->setParent(nullptr);
        label->deleteLater();
    }
}

QLabel *panelLabel(const QString &text, QWidget *parent, int height)
{
    auto *label = new QLabel(text, parent);
    label->setFixedHeight(height);
    label->setAutoFillBackground(true);
    return label;
}

} // namespace

TOnlineCentreHooks &OnlineCentreHooks()
{
    // Made at the first call and handed out by reference, so a hook set here holds for the whole
    // process.
    static TOnlineCentreHooks hooks;
    return hooks;
}

IOnlineCentreActions &ProgramOnlineCentreActions()
{
    static TProgramActions actions;
    return actions;
}

TOnLineCenterFm::TOnLineCenterFm(IOnlineCentreActions *actions, QWidget *parent)
    : TCenterFm(parent), m_actions(actions ? *actions : ProgramOnlineCentreActions())
{
    setObjectName(QStringLiteral("OnLineCenterFm"));
    setWindowTitle(QStringLiteral("联网更新中心"));
    sbClose = AddCloseButton();
    mpAccounts->hide();
    pnlCommonDatas = BuildSection("pnlCommonDatas", QStringLiteral("公共数据更新"), QStringLiteral("  点击下面的按钮可进行公共数据更新。"),
                                  QStringLiteral("更新项目"), pnlCommonData, pnlCommonDataTitle, CommonDataGrid, pnlCDLabels,
                                  pnlCommonDataFooter, btnUpdateAll, QStringLiteral("一步更新"));
    CommonDataGrid->setColumnCount(3);
    // The hidden column keeps the row's kind as a number beside its name and date.
    CommonDataGrid->hideColumn(CdType);
    lblCDLastDate = new QLabel(QStringLiteral("最后更新时间"), pnlCommonDataTitle);
    pnlOnlineBanks = BuildSection("pnlOnlineBanks", QStringLiteral("网银账户数据更新"),
                                  QStringLiteral("请选择“操作|自动创建网银关联账户”菜单创建联网账户。"), QStringLiteral("网银登录号/账户"),
                                  pnlOnlineBank, pnlOnlineBankTitle, OnlineBankGrid, pnlOALabels, pnlOnlineBankFooter, RzButton1,
                                  QStringLiteral("创建网银账户"));
    OnlineBankGrid->setColumnCount(9);
    // The column widths are shares of the grid's width, so eventFilter must hear of each resize.
    CommonDataGrid->installEventFilter(this);
    OnlineBankGrid->installEventFilter(this);
    // Of these columns only the date stays in view; the others hold the ids, numbers and kinds
    // that the click handlers need.
    for (int column = ObAcctType; column <= ObNodeType; ++column)
        if (column != ObLastDate)
            OnlineBankGrid->hideColumn(column);
    lbOBAcctType = new QLabel(QStringLiteral("账户类型"), pnlOnlineBankTitle);
    lbOBLastDate = new QLabel(QStringLiteral("最后更新时间"), pnlOnlineBankTitle);
    connect(btnUpdateAll, &QPushButton::clicked, this, [this] { RunUpdate(0); });
    connect(RzButton1, &QPushButton::clicked, this, [this] {
        if (m_actions.NewOnlineBankAcct())
            m_actions.RefreshCurrentPage();
    });
    BuildMenus();
    AddHelpItem(QStringLiteral("如何定制首页和各中心界面？"), QStringLiteral("web\\z30.htm"));
    AddHelpItem(QStringLiteral("如何一步更新账簿中所有的公共数据？"), QStringLiteral("web\\z29.htm"));
    AddHelpItem(QStringLiteral("如何自动创建网银关联账户？"), QStringLiteral("web\\F03.htm"));
    // The sections and menus must exist by now, as the overridden flag, fill and layout methods
    // use their pointers unchecked.
    CreateCentre();
}

TOnLineCenterFm::~TOnLineCenterFm()
{
    // Done here and not left to a base destructor, where virtual calls no longer reach this class
    // and SaveSectionFlags could not read the two sections.
    SaveCentreFlags();
}

// Builds one section from top to bottom: caption, title row, body with grid and link column,
// footer with its button. The parts come back through the reference parameters, which set the
// page's own members, and belong to the section through their Qt parents.
THeaderPanel *TOnLineCenterFm::BuildSection(const char *name, const QString &title, const QString &caption,
                                            const QString &columnTitle, QLabel *&captionLabel, QWidget *&titlePanel,
                                            QTreeWidget *&grid, QWidget *&labels, QWidget *&footer, QPushButton *&button,
                                            const QString &buttonText)
{
    auto *section = new THeaderPanel(ScrollContent);
    section->setObjectName(QLatin1String(name));
    section->SetTitle(title);
    captionLabel = panelLabel(caption, section, CaptionHeight);
    titlePanel = new QWidget(section);
    titlePanel->setFixedHeight(TitleHeight);
    titlePanel->setAutoFillBackground(true);
    auto *titleRow = new QHBoxLayout(titlePanel);
    titleRow->setContentsMargins(6, 0, 6, 0);
    titleRow->addWidget(new QLabel(columnTitle, titlePanel));
    // Only the first title sits in this layout; the titles of the other columns are placed by hand
    // in LayOutColumns.
    titleRow->addStretch(1);
    auto *body = new QWidget(section);
    grid = new QTreeWidget(body);
    grid->setHeaderHidden(true);
    grid->setRootIsDecorated(false);
    grid->setUniformRowHeights(true);
    grid->setFrameShape(QFrame::NoFrame);
    // The body is made as high as its rows in ArrangePanels, so the page scrolls and not the grid.
    // A bar would also let the rows slide away from their links.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows only show: every action goes through the links and menus.
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setAttribute(Qt::WA_TransparentForMouseEvents);
    labels = new QWidget(body);
    // The link column keeps its width while the grid takes the rest; FillCommonData centres its
    // links within the same constant.
    labels->setFixedWidth(LabelColumnWidth);
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    bodyRow->addWidget(grid, 1);
    bodyRow->addWidget(labels);
    footer = new QWidget(section);
    footer->setFixedHeight(FooterHeight);
    footer->setAutoFillBackground(true);
    button = new QPushButton(buttonText, footer);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(6, 4, 6, 4);
    footerRow->addStretch(1);
    footerRow->addWidget(button);
    auto *column = new QVBoxLayout(section);
    // The margins above and below come to 2, the amount ArrangePanels adds to the inner height.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    for (QWidget *part : {static_cast<QWidget *>(captionLabel), titlePanel, body, footer})
        column->addWidget(part);
    // Spare height gathers below the footer and does not pull the parts asunder.
    column->addStretch(1);
    return section;
}

void TOnLineCenterFm::BuildMenus()
{
    pmCommonData = new QMenu(this);
    pmCommonData->setObjectName(QStringLiteral("pmCommonData"));
    N6 = pmCommonData->addAction(QStringLiteral("关闭本区域显示"));
    pmCommonData->addSeparator();
    miUpdateAll = pmCommonData->addAction(QStringLiteral("一步更新"));
    miCheckUpdate = pmCommonData->addAction(QStringLiteral("最新软件版本检测"));
    pmCommonData->addSeparator();
    miUpdateSecuPrice = pmCommonData->addAction(QStringLiteral("更新上市证券收盘价"));
    miUpdateFundPrice = pmCommonData->addAction(QStringLiteral("更新开放式基金净值"));
    miUpdateOtherInfo = pmCommonData->addAction(QStringLiteral("更新其它理财信息"));
    connect(N6, &QAction::triggered, this, [this] { HideSection(pnlCommonDatas); });
    // The number is the update window's page: 0 is the update in one step, and the three items
    // below ask for pages 1 to 3.
    connect(miUpdateAll, &QAction::triggered, this, [this] { RunUpdate(0); });
    connect(miCheckUpdate, &QAction::triggered, this, [this] { m_actions.CheckForUpdate(); });
    connect(miUpdateSecuPrice, &QAction::triggered, this, [this] { RunUpdate(1); });
    connect(miUpdateFundPrice, &QAction::triggered, this, [this] { RunUpdate(2); });
    connect(miUpdateOtherInfo, &QAction::triggered, this, [this] { RunUpdate(3); });

    pmOnlineBank = new QMenu(this);
    pmOnlineBank->setObjectName(QStringLiteral("pmOnlineBank"));
    N8 = pmOnlineBank->addAction(QStringLiteral("关闭本区域显示"));
    pmOnlineBank->addSeparator();
    N5 = pmOnlineBank->addAction(QStringLiteral("自动创建网银关联账户"));
    N3 = pmOnlineBank->addAction(QStringLiteral("联网更新插件"));
    connect(N8, &QAction::triggered, this, [this] { HideSection(pnlOnlineBanks); });
    // The menu item presses the button, so both ways share one handler, with its refresh after
    // success.
    connect(N5, &QAction::triggered, RzButton1, &QPushButton::click);
    connect(N3, &QAction::triggered, this, [this] {
        if (m_actions.UpdatePlugins())
            m_actions.RefreshCurrentPage();
    });

    pnlCommonDatas->OnOperateClick = [this](QObject *, const QPoint &at) { pmCommonData->popup(at); };
    pnlCommonDatas->OnCloseClick = [this](QObject *) { HideSection(pnlCommonDatas); };
    pnlOnlineBanks->OnOperateClick = [this](QObject *, const QPoint &at) { pmOnlineBank->popup(at); };
    pnlOnlineBanks->OnCloseClick = [this](QObject *) { HideSection(pnlOnlineBanks); };

    miCommonDatas = CustomMenu->addAction(QStringLiteral("公共数据更新"));
    miOnlineBanks = CustomMenu->addAction(QStringLiteral("网银账户数据更新"));
    for (QAction *item : {miCommonDatas, miOnlineBanks})
        item->setCheckable(true);
    // Bound to triggered and not to toggled: the setChecked calls below emit toggled, which would
    // flip the sections whenever the menu opens.
    connect(miCommonDatas, &QAction::triggered, this, [this] { ToggleSection(pnlCommonDatas); });
    connect(miOnlineBanks, &QAction::triggered, this, [this] { ToggleSection(pnlOnlineBanks); });
    connect(CustomMenu, &QMenu::aboutToShow, this, [this] {
        // The ticks are read afresh at each opening, since a section can also be closed by its own
        // menu or close button.
        miCommonDatas->setChecked(!pnlCommonDatas->isHidden());
        miOnlineBanks->setChecked(!pnlOnlineBanks->isHidden());
    });
}

// --- Flags ---------------------------------------------------------------------------------------

void TOnLineCenterFm::InitSectionFlags()
{
    TCenterFm::InitSectionFlags();
    // Every section counts as shown until stored flags say otherwise, and the list is long enough
    // for each flag index used below.
    SectionFlags.assign(FlagCount, true);
}

void TOnLineCenterFm::LoadSectionFlags()
{
    TCenterFm::LoadSectionFlags();
    // This panel starts hidden whatever its flag says; the call stands after the base's load, so
    // that the load cannot bring it back.
    mpDesc->hide();
    pnlCommonDatas->setVisible(SectionFlags[FlagCommon]);
    pnlOnlineBanks->setVisible(SectionFlags[FlagBanks]);
}

void TOnLineCenterFm::SaveSectionFlags()
{
    // isHidden tells the panel's own state. isVisible would be false for every section of a page
    // that is not on screen, and they would all be stored as closed.
    SectionFlags[FlagDesc] = !mpDesc->isHidden();
    SectionFlags[FlagCommon] = !pnlCommonDatas->isHidden();
    SectionFlags[FlagBanks] = !pnlOnlineBanks->isHidden();
    TCenterFm::SaveSectionFlags();
}

void TOnLineCenterFm::HideSection(THeaderPanel *section)
{
    section->hide();
    // Closing the upper section moves the lower one up into its place.
    ArrangePanels();
}

void TOnLineCenterFm::ToggleSection(THeaderPanel *section)
{
    // The section must be shown before it is filled, because the fill methods return at once for a
    // hidden one. When it is being closed the fill therefore does nothing.
    section->setVisible(section->isHidden());
    if (section == pnlCommonDatas)
        FillCommonData();
    else
        FillOnlineBanks();
    ArrangePanels();
}

// --- Data ----------------------------------------------------------------------------------------

void TOnLineCenterFm::RefreshData()
{
    TCenterFm::RefreshData();
    FillCommonData();
    FillOnlineBanks();
    // The heights come from the row counts, so the arranging follows both fills; the question
    // comes last, with the page already complete behind it.
    ArrangePanels();
    AskAboutNewVersion();
}

void TOnLineCenterFm::AskAboutNewVersion()
{
    // The flag stays set for the run of the program: the question comes once, not at every refresh.
    static bool asked = false;
    if (asked || !VersionResults().NewVersionFound)
        return;
    // Set before the question is put, so that a refresh while it stands open does not ask a second
    // time.
    asked = true;
    if (AskYesNo(QStringLiteral("已有新版本的岚澄记账本可供下载，是否查看详细信息？")))
        m_actions.CheckForUpdate();
}

void TOnLineCenterFm::RefreshBookData()
{
    TCenterFm::RefreshBookData();
    // The record count is looked at only after the query has succeeded; a failed query counts as
    // no accounts and hides the panel.
    const bool accounts = DicList.QueryAccounts(QString(), 0, 0, QString(), true, false, true) && DicList.Query().RecordCount() > 0;
    DicList.Query().Close();
    PnlDescBottom->setVisible(accounts);
}

QLabel *TOnLineCenterFm::AddRowLabel(QWidget *column, const QString &name, const QString &text, int row, int left,
                                     const std::function<void()> &onClick)
{
    auto *label = new TRowLink(text, column, onClick);
    label->setObjectName(name);
    // An empty grid gives a size hint of -1, which becomes 1. Both sections measure their rows by
    // the common grid's first one.
    const int rowHeight = qMax(1, CommonDataGrid->sizeHintForRow(0));
    // Puts the label's lower edge 2 above the end of its row: with rows of 20 and a label 14 high,
    // row 2 gives 20 * 3 - 14 - 2 = 44, so the label ends at 58 of 60.
    label->move(left, rowHeight * (row + 1) - label->height() - 2);
    // A child added to a parent already on screen stays invisible until it is shown.
    label->show();
    return label;
}

void TOnLineCenterFm::FillCommonData()
{
    // A closed section is skipped; ToggleSection fills it when it is opened again.
    if (pnlCommonDatas->isHidden())
        return;
    CommonDataGrid->clear();
    DropRowLabels(pnlCDLabels);
    const TVersionResults &found = VersionResults();
    struct TRow {
        QString name;
        QString date;
        int type;
    };
    std::vector<TRow> rows{{QStringLiteral("最新软件版本检测"), QString(), TypeVersionCheck}};
    // Either text alone is enough for the row; it is left out when both are blank.
    if (!(found.LatestTradeText + found.TradeDownloadUrlText).trimmed().isEmpty())
        rows.push_back({QStringLiteral("  ") + found.LatestTradeText, QString(), TypeTradeVersion});
    if (!(found.LatestRegText + found.DownloadUrlText).trimmed().isEmpty())
        rows.push_back({QStringLiteral("  ") + found.LatestRegText, QString(), TypeRegVersion});
    rows.push_back({QStringLiteral("外汇汇率"), iniDate("ExchangeRate"), TypeExchange});
    rows.push_back({QStringLiteral("人民币、外汇存款利率"), iniDate("SavingRate"), TypeSaving});
    rows.push_back({QStringLiteral("岚澄理财信息周刊"), iniDate("InfoMagazine"), TypeWeekly});
    for (const TRow &row : rows) {
        auto *item = new QTreeWidgetItem(CommonDataGrid, {row.name, row.date, QString::number(row.type)});
        item->setTextAlignment(CdLastDate, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        const int type = rows[size_t(i)].type;
        // The link keeps the kind and not the row number, because the version rows come and go and
        // shift those below them. It is captured by value, as the rows end with this call.
        QLabel *label = AddRowLabel(pnlCDLabels, QStringLiteral("CDLVIEW%1").arg(i), QStringLiteral("查看"), i, 0,
                                    [this, type] { OpenCommonItem(type); });
        // Centred across the column, at the height AddRowLabel chose: a label 24 wide in 90 stands
        // at 33.
        label->move((LabelColumnWidth - label->width()) / 2, label->y());
        SetTag(label, type);
    }
}

void TOnLineCenterFm::OpenCommonItem(int type)
{
    const TVersionResults &found = VersionResults();
    // The download addresses come from the maker's file: only pages below the maker's addresses open.
    const auto open = [this](const QString &url) {
        // The address is checked and opened in the same trimmed form; one that does not pass opens
        // nothing.
        if (IsMakerUrl(url.trimmed()))
            m_actions.OpenUrl(url.trimmed());
    };
    switch (type) {
    case TypeExchange: m_actions.ShowPage(QStringLiteral("TCurrListFm"), 0, 1); break;
    case TypeSaving: m_actions.ShowSavingRates(); break;
    case TypeWeekly: m_actions.ShowPage(QStringLiteral("TNavigateFm"), 0, 3); break;
    case TypeVersionCheck: m_actions.CheckForUpdate(); break;
    case TypeTradeVersion: open(found.TradeDownloadUrlText); break;
    case TypeRegVersion: open(found.DownloadUrlText); break;
    default: break;
    }
}

void TOnLineCenterFm::FillOnlineBanks()
{
    if (pnlOnlineBanks->isHidden())
        return;
    OnlineBankGrid->clear();
    DropRowLabels(pnlOALabels);
    // Read again before the rows are made, as the group rows take the institution's name from it.
    m_plugins.Refresh();
    // A list of its own leaves DicList and its query alone, which RefreshBookData opens and
    // closes.
    TDicList list;
    // After a failed query the grid stays empty, and ArrangePanels shows the section with its
    // caption and footer only.
    if (!list.QueryOnlineAccts())
        return;
    TBaseQuery &q = list.Query();
    int bank = 0;
    QString client;
    bool first = true;
    const auto text = [&q](const char *field) { return q.FieldByName(QLatin1String(field))->AsString(); };
    for (; !q.Eof(); q.Next()) {
        const int bankId = q.FieldByName(QStringLiteral("BankID"))->AsInteger();
        const QString clientNo = text("ClientNo");
        // A group starts wherever the bank or client number differs from the record before, so
        // equal ones must follow each other: (4,A), (4,A), (5,A) gives groups before the first and
        // third records. The first flag is needed because a record with bank 0 and no client
        // number would match the starting values.
        if (first || bankId != bank || clientNo != client) {
            auto *group = new QTreeWidgetItem(OnlineBankGrid);
            group->setText(ObName, m_plugins.NameOfID(bankId) + QLatin1Char(' ') + clientNo);
            group->setText(ObBankID, QString::number(bankId));
            group->setText(ObClientNo, clientNo);
            // Type "0" marks a group and "1" an account; the click handlers choose their action by
            // it.
            group->setText(ObNodeType, QStringLiteral("0"));
            bank = bankId;
            client = clientNo;
            first = false;
        }
        const int acctType = q.FieldByName(QStringLiteral("AcctType"))->AsInteger();
        // Accounts are top-level items like their groups, only indented by two spaces, so a single
        // index counts every row for the links.
        auto *row = new QTreeWidgetItem(OnlineBankGrid);
        row->setText(ObName, QStringLiteral("  ") + text("Name"));
        row->setText(ObAcctTypeName, TStdAcct::GetAcctTypeName(acctType));
        row->setText(ObAcctType, QString::number(acctType));
        TField *down = q.FieldByName(QStringLiteral("LastDownDate"));
        // A null date shows as empty text and is never turned into a date.
        row->setText(ObLastDate, down->IsNull() ? QString() : DateToChineseText(down->AsDateTime()));
        row->setText(ObAcctID, text("ID"));
        row->setText(ObBankID, QString::number(bankId));
        row->setText(ObClientNo, clientNo);
        row->setText(ObAcctNo, text("AcctNo"));
        row->setText(ObNodeType, QStringLiteral("1"));
        row->setTextAlignment(ObAcctTypeName, Qt::AlignCenter);
        row->setTextAlignment(ObLastDate, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int i = 0; i < OnlineBankGrid->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = OnlineBankGrid->topLevelItem(i);
        const bool group = item->text(ObNodeType) == QLatin1String("0");
        // The row number stays valid for the link's life, because each refill drops the links
        // together with the rows.
        QLabel *view = AddRowLabel(pnlOALabels, QStringLiteral("OALVIEW%1").arg(i), group ? QStringLiteral("更新") : QStringLiteral("查看"),
                                   i, 8, [this, i] { OnlineRowClick(i); });
        // The import acts on the rows of institution 4 only, so its link stands only there.
        const bool import = !group && item->text(ObBankID) == QLatin1String("4");
        // Rows without an import get an empty label, which ignores clicks. It stands 10 to the
        // right of the first link: 8 + 24 + 10 = 42 for a link 24 wide.
        AddRowLabel(pnlOALabels, QStringLiteral("OALIMP%1").arg(i), import ? QStringLiteral("导入") : QString(), i,
                    view->x() + view->width() + 10, [this, i] { OnlineImportClick(i); });
        SetTag(view, i);
    }
}

void TOnLineCenterFm::OnlineRowClick(int row)
{
    const QTreeWidgetItem *item = OnlineBankGrid->topLevelItem(row);
    // topLevelItem gives null for a row number outside the grid.
    if (!item)
        return;
    const int bankId = item->text(ObBankID).toInt();
    if (item->text(ObNodeType) == QLatin1String("0")) {
        // A group acts for the whole client number, so account number and name are empty and the
        // account id is 0. The operation is 1 for institution 4 and 4 for the rest, and only a
        // result of true refreshes the page.
        if (m_actions.DoOnline(bankId, item->text(ObClientNo), QString(), QString(), bankId == 4 ? 1 : 4, 0))
            m_actions.RefreshCurrentPage();
        return;
    }
    QString className;
    // For an account row the class name of the register comes back through the second parameter,
    // chosen by the account's kind.
    TMainCtrl::GetRegisterClassName(item->text(ObAcctType).toInt(), className);
    m_actions.ShowPage(className, item->text(ObAcctID).toInt(), -1);
}

void TOnLineCenterFm::OnlineImportClick(int row)
{
    const QTreeWidgetItem *item = OnlineBankGrid->topLevelItem(row);
    // Checked again here, since every row has an import label, groups included.
    if (!item || item->text(ObNodeType) != QLatin1String("1") || item->text(ObBankID) != QLatin1String("4"))
        return;
    // Trimming takes off the two spaces the name was indented with, so "  Savings" is passed as
    // "Savings".
    if (m_actions.DoOnline(4, QString(), QString(), item->text(ObName).trimmed(), 2, item->text(ObAcctID).toInt()))
        m_actions.RefreshCurrentPage();
}

void TOnLineCenterFm::RunUpdate(int page)
{
    // Only page 0 hides the tabs; the single updates open on their page with the tabs in view.
    m_actions.ShowOnlineUpdate(page, page == 0);
    // Filled again whatever the count says: the weekly page and the version results are not in it.
    FillCommonData();
    // The version rows may have appeared or gone, which changes the section's height.
    ArrangePanels();
}

// --- Look ----------------------------------------------------------------------------------------

bool TOnLineCenterFm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == CommonDataGrid || watched == OnlineBankGrid))
        LayOutColumns();
    // The resize is only watched; it still goes on to the base and the grid.
    return TCenterFm::eventFilter(watched, event);
}

void TOnLineCenterFm::showEvent(QShowEvent *event)
{
    TCenterFm::showEvent(event);
    // Before the first show the grids may not have their laid-out widths yet, so the columns are
    // set once more.
    LayOutColumns();
}

void TOnLineCenterFm::LayOutColumns()
{
    // Names take half the width, the type (online banks) a fifth, the date the rest.
    for (QTreeWidget *grid : {CommonDataGrid, OnlineBankGrid}) {
        const int width = grid->viewport()->width();
        // Multiplied before dividing, as 5 / 10 alone would be 0 in integers. The date column
        // takes what is left, so rounding loses nothing: a width of 333 gives 166, 66 and 101.
        const int name = width * 5 / 10;
        grid->setColumnWidth(0, name);
        if (grid == OnlineBankGrid) {
            grid->setColumnWidth(ObAcctTypeName, width * 2 / 10);
            grid->setColumnWidth(ObLastDate, width - name - width * 2 / 10);
        } else {
            grid->setColumnWidth(CdLastDate, width - name);
        }
    }
    // The titles stand over their columns, in the title panels that span the grids and the links.
    lblCDLastDate->adjustSize();
    // The right edge ends 20 short of the grid's: a label 72 wide over a grid of 400 stands at
    // 308.
    lblCDLastDate->move(CommonDataGrid->width() - lblCDLastDate->width() - 20, (TitleHeight - lblCDLastDate->height()) / 2);
    lbOBAcctType->adjustSize();
    // Centred over the type column: with names 200 wide, a column of 80 and a label of 48 it
    // stands at 200 + 16 = 216.
    lbOBAcctType->move(OnlineBankGrid->columnWidth(ObName) + (OnlineBankGrid->columnWidth(ObAcctTypeName) - lbOBAcctType->width()) / 2,
                       (TitleHeight - lbOBAcctType->height()) / 2);
    lbOBLastDate->adjustSize();
    lbOBLastDate->move(OnlineBankGrid->width() - lbOBLastDate->width() - 20, (TitleHeight - lbOBLastDate->height()) / 2);
}

void TOnLineCenterFm::ApplyColorScheme(int colorStyle)
{
    TCenterFm::ApplyColorScheme(colorStyle);
    for (QWidget *footer : {pnlCommonDataFooter, pnlOnlineBankFooter})
        SetPanelColor(footer, SchemeColor(scPanel));
    for (QWidget *title : {pnlCommonDataTitle, pnlOnlineBankTitle})
        SetPanelColor(title, SchemeColor(scCenterGridTitle));
    for (QTreeWidget *grid : {CommonDataGrid, OnlineBankGrid}) {
        // Changing a copy of the grid's palette keeps its other colours as they are.
        QPalette pal = grid->palette();
        pal.setColor(QPalette::Highlight, ToQColor(SchemeColor(scCenterGridHighLight)));
        grid->setPalette(pal);
    }
}

void TOnLineCenterFm::ArrangePanels()
{
    TCenterFm::ArrangePanels();
    const int client = ScrollBox->viewport()->width();
    const int desc = GetPanelWidth(mpDesc);
    // With a client width of 1000 and 200 for the description the sections get 776; at 600 they
    // still get 480.
    const int width = qMax(480, client - desc - 24);
    const int left = (mpDesc->isHidden() ? 0 : mpDesc->x()) + desc + 16;
    // A section without rows shows only its caption (40 high) and its footer.
    const auto bodyHeight = [](QTreeWidget *grid, QLabel *caption, QWidget *title, int rowsHeight) {
        const bool rows = grid->topLevelItemCount() > 0;
        // The grid's parent is the body, so the link column is hidden and shown along with the
        // grid.
        grid->parentWidget()->setVisible(rows);
        title->setVisible(rows);
        caption->setFixedHeight(rows ? CaptionHeight : 40);
        grid->parentWidget()->setFixedHeight(rowsHeight + 8);
        // Three rows of 20 give 26 + 22 + 60 + 8 = 116, to which the callers add the footer and
        // margins for 152; without rows it is 40 and 76.
        return rows ? CaptionHeight + TitleHeight + rowsHeight + 8 : 40;
    };
    const int rowHeight = qMax(1, CommonDataGrid->sizeHintForRow(0));
    const int common = bodyHeight(CommonDataGrid, pnlCommonData, pnlCommonDataTitle, GetTreeHeight(CommonDataGrid));
    // Uses the row height by which AddRowLabel places the links, so body and links agree.
    const int banks = bodyHeight(OnlineBankGrid, pnlOnlineBank, pnlOnlineBankTitle, rowHeight * OnlineBankGrid->topLevelItemCount());
    pnlCommonDatas->SetInnerWidth(width);
    pnlCommonDatas->SetInnerHeight(common + FooterHeight + 2);
    pnlCommonDatas->move(left, 8);
    pnlOnlineBanks->SetInnerWidth(width);
    pnlOnlineBanks->SetInnerHeight(banks + FooterHeight + 2);
    // Takes the top place when the common section is closed; otherwise it follows 8 below it: a
    // panel 180 high at 8 puts this one at 196.
    pnlOnlineBanks->move(left, pnlCommonDatas->isHidden() ? 8 : pnlCommonDatas->y() + GetPanelHeight(pnlCommonDatas) + 8);
    // The columns follow once the panels have their new widths, and the content is fitted last,
    // when both panels stand in their final places.
    LayOutColumns();
    FitContent();
}
