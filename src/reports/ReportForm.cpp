/*
 * Runs a report page from stored options to preview, print, PDF or export. A page's constructor
 * calls FormCreate, which loads the options; RefreshData, the refresh button, the option dialog
 * and a tab change then lead to Rebuild, which calls BuildReport or BuildChart by the current tab.
 * The page's overrides read rows, end early through EndIfUnread or pass finished pages to
 * ShowPrepared. Because a build can turn the event loop, m_building holds back nested builds,
 * closing and the missing-records check until it ends. m_hasData and m_buildStopped decide whether
 * printing is offered and whether the user is told that nothing was found.
 */
#include "reports/ReportForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <QtCharts/QPieSeries>
#include <cmath>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/PrintGR.h"
#include "controls/fqDatetimePicker.h"
#include "model/DicList.h"
#include "reports/ChartKit.h"
#include "reports/ReportOptionDlg.h"
#include "reports/ReportPreview.h"
#include "reports/ReportRead.h"
#include "shell/FileChooser.h"
#include "shell/MainCtrl.h"
#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"
#include "store/MessageBox.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/WindowMessage.h"
#include "store/Settings.h"

namespace {

const QString NoRecords = QStringLiteral("本次查询没有记录！");

QDate firstOfQuarter(const QDate &day)
{
    // Integer division drops the month to its quarter's first: for August, (8 - 1) / 3 * 3 + 1 = 2
    // * 3 + 1 = 7, so July.
    return QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
}

QDate lastOfMonth(const QDate &first)
{
    // Needs the first day of a month. 2024-02-01 goes to 2024-03-01 and back one day to
    // 2024-02-29, so leap years need no case of their own.
    return first.addMonths(1).addDays(-1);
}

bool bookOpen()
{
    // Covers both a missing book object and one that is there but not open; LoadOptions and
    // RefreshData rely on it before they touch book data.
    return Book() && Book()->IsOpen();
}

} // namespace

bool DateSectionRangeOn(int index, const QDate &today, QDate &begin, QDate &end)
{
    // The cases count from these two first days rather than from today, since adding months to a
    // 31st would be cut to the length of the target month.
    const QDate month(today.year(), today.month(), 1);
    const QDate quarter = firstOfQuarter(today);
    switch (index) {
    case 1: begin = month; end = lastOfMonth(month); return true;
    // Two months after the quarter's first day is the first of its last month, which is what
    // lastOfMonth needs: 2024-04-01 gives 2024-06-01 and then 2024-06-30.
    case 2: begin = quarter; end = lastOfMonth(quarter.addMonths(2)); return true;
    case 3: begin = QDate(today.year(), 1, 1); end = QDate(today.year(), 12, 31); return true;
    case 4: begin = month; end = today; return true;
    case 5: begin = quarter; end = today; return true;
    case 6: begin = QDate(today.year(), 1, 1); end = today; return true;
    // The end is worked out from the begin just assigned, so the order matters. In January the
    // step back lands in December of the year before.
    case 7: begin = month.addMonths(-1); end = lastOfMonth(begin); return true;
    case 8:
        // Going back 70 days from the first of the month lands in the previous quarter from each
        // month of a quarter: its third month starts at most 62 days in, and no quarter is shorter
        // than 90 days. From 2023-03-01 it reaches 2022-12-21, so the range starts on 2022-10-01.
        begin = firstOfQuarter(month.addDays(-70));
        end = lastOfMonth(begin.addMonths(2));
        return true;
    case 9: begin = QDate(today.year() - 1, 1, 1); end = QDate(today.year() - 1, 12, 31); return true;
    case 10:
        // QDate::addYears gives 28 February for 29 February.
        begin = today.addYears(-1);
        end = today;
        return true;
    case 12: begin = end = today; return true;
    default: return false;
    }
}

void GetDateSectionRange(int index, QDate &begin, QDate &end)
{
    // The clock is read once, so both ends of the range come from the same day even when midnight
    // passes meanwhile.
    const QDate today = Clock::today();
    if (index == 0) {
        TDicList list;
        begin = list.GetMinTransDate();
        end = list.GetMaxTransDate();
        return;
    }
    // An index without a range of its own has left the dates untouched, so the second call with 1
    // is what fills them.
    if (!DateSectionRangeOn(index, today, begin, end))
        DateSectionRangeOn(1, today, begin, end);
}

QString FormatReportNumber(int, bool, double value)
{
    // An exact zero is "0", while a small amount that rounds to nothing, such as 0.004, goes on
    // and becomes "0.00".
    if (value == 0)
        return QStringLiteral("0");
    const double magnitude = std::abs(value);
    // Rounding to whole cents before splitting lets the carry reach the integer part: 1.999
    // becomes 200 cents and prints as "2.00". The sign is left out here and put back at the end.
    const qint64 cents = std::llround(magnitude * 100);
    // Commas go in from the right, so an insertion doesn't shift the places still to come.
    // 1234567.891 gives 123456789 cents and "1234567"; inserting at 4 and then at 1 makes
    // "1,234,567", and the cents add ".89".
    QString whole = QString::number(cents / 100);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    const QString text = whole + QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // The test on cents keeps a minus sign off an amount that rounds to zero: -0.004 prints as
    // "0.00".
    return value < 0 && cents != 0 ? QLatin1Char('-') + text : text;
}

TReportTypeSet &ReportStyles()
{
    // Made again when the settings object was replaced (each test has its own).
    static std::unique_ptr<TReportTypeSet> styles;
    static const TLBIniFile *madeOn = nullptr;
    TLBIniFile &ini = Settings().IniFile();
    // The settings object is recognised by its address. When it changes, the old set is destroyed,
    // so a caller should ask again rather than keep the returned reference for long.
    if (!styles || madeOn != &ini) {
        styles = std::make_unique<TReportTypeSet>(ini);
        styles->LoadFromIni();
        madeOn = &ini;
    }
    return *styles;
}

const TReportFontEX *StyleOfTag(const QString &tag, const TReportTypeSet &styles)
{
    // Blanks around the tag are ignored. The pointer returned points into the given styles and is
    // valid just as long as they are.
    const QString t = tag.trimmed();
    if (t == QLatin1String("1")) return &styles.TitleStyle;
    if (t == QLatin1String("2")) return &styles.PageheadStyle;
    if (t == QLatin1String("3")) return &styles.HeadStyle;
    if (t == QLatin1String("4")) return &styles.Detail;
    if (t == QLatin1String("5")) return &styles.SubtotalStyle;
    if (t == QLatin1String("6")) return &styles.AlltoldStyle;
    return nullptr;
}

// ---- the page ----

TReportFormFm::TReportFormFm(QWidget *parent)
    : TChildForm(parent), m_reads(std::make_unique<TReportReads>())
{
    // Only the controls are made here. Loading options needs the page's SetDefaultOptions and
    // class name, which virtual calls can't reach while the base is being constructed; that is why
    // FormCreate is a separate step.
    BuildFrame();
}

TReportFormFm::~TReportFormFm()
{
    // Section is filled by LoadOptions and the file name is empty when no book was open then, so a
    // page without either saves nothing. An exception must not leave a destructor, as that would
    // end the program; a failed save is therefore dropped.
    try {
        if (!Options.Section.isEmpty() && !Options.GetIniFile().FileName.isEmpty())
            Options.SaveToIni();
    } catch (...) {
    }
}

namespace {

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QWidget *panel(QWidget *parent, const char *name)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    // Without this a child widget doesn't paint its own background, and the colours that fill puts
    // in the palette wouldn't show.
    widget->setAutoFillBackground(true);
    return widget;
}

void fill(QWidget *widget, TColor color)
{
    // The palette is copied, changed and set again, so that its other roles stay as they are.
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    widget->setPalette(pal);
}

} // namespace

void TReportFormFm::BuildFrame()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = panel(this, "pnlTop");
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(8, 4, 28, 0);
    lbRPTCaption = new QLabel(pnlTop);
    lbRPTCaption->setObjectName(QStringLiteral("lbRPTCaption"));
    lbRPTCaption->setFont(ProgramFont(true));
    lbRPTCaption->setStyleSheet(QStringLiteral("color: white"));
    RzTabControl = new QTabBar(pnlTop);
    RzTabControl->setObjectName(QStringLiteral("RzTabControl"));
    // The order of the tabs is fixed: index 0 is the report and 1 the chart, the same as the pages
    // of PageControl, and Rebuild, GetCanPrint and SetPage test for these numbers.
    RzTabControl->addTab(QStringLiteral("报 表"));
    RzTabControl->addTab(QStringLiteral("图 形"));
    RzTabControl->setDrawBase(false);
    top->addWidget(lbRPTCaption);
    top->addStretch();
    top->addWidget(RzTabControl, 0, Qt::AlignBottom);
    layout->addWidget(pnlTop);

    pnlTool = panel(this, "pnlTool");
    auto *tool = new QHBoxLayout(pnlTool);
    tool->setContentsMargins(4, 2, 4, 2);
    SPZoom = toolButton(pnlTool, "SPZoom", QStringLiteral("缩放"));
    SpZoomout = toolButton(pnlTool, "SpZoomout", QStringLiteral("放大"));
    SpZoomout->setToolTip(QStringLiteral("您可以按\"+\"进行放大"));
    SpZoomIn = toolButton(pnlTool, "SpZoomIn", QStringLiteral("缩小"));
    SpZoomIn->setToolTip(QStringLiteral("您可以按\"-\"进行缩小"));
    SpPre = toolButton(pnlTool, "SpPre", QStringLiteral("上一页"));
    Spnext = toolButton(pnlTool, "Spnext", QStringLiteral("下一页"));
    sbOption = toolButton(pnlTool, "sbOption", QStringLiteral("选项"));
    sbHowTo = toolButton(pnlTool, "sbHowTo", QStringLiteral("如何做"));
    for (QToolButton *button : {SpZoomout, SpZoomIn}) {
        // Held down, a zoom button repeats: first after 400 ms, then every 100 ms.
        button->setAutoRepeat(true);
        button->setAutoRepeatDelay(400);
        button->setAutoRepeatInterval(100);
    }
    for (QToolButton *button : {SPZoom, SpZoomout, SpZoomIn, SpPre, Spnext})
        tool->addWidget(button);
    tool->addStretch();
    tool->addWidget(sbOption);
    tool->addWidget(sbHowTo);
    layout->addWidget(pnlTool);

    PnSimpleCustom = panel(this, "PnSimpleCustom");
    auto *quick = new QHBoxLayout(PnSimpleCustom);
    quick->setContentsMargins(6, 3, 8, 3);
    quick->addStretch();
    exportToExcel = toolButton(PnSimpleCustom, "exportToExcel", QStringLiteral("导出文件"));
    Sprefurbish = toolButton(PnSimpleCustom, "Sprefurbish", QStringLiteral("刷新"));
    for (QToolButton *button : {exportToExcel, Sprefurbish}) {
        button->setAutoRaise(false);
        quick->addWidget(button);
    }
    layout->addWidget(PnSimpleCustom);

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSheet1 = new QWidget(PageControl);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *sheet = new QVBoxLayout(TabSheet1);
    sheet->setContentsMargins(0, 0, 0, 0);
    ReportView = new TReportPreview(TabSheet1);
    sheet->addWidget(ReportView);
    TabSheet2 = new QWidget(PageControl);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl->addWidget(TabSheet1);
    PageControl->addWidget(TabSheet2);
    // The stretch of 1 gives the preview or chart all height the bars above don't need.
    layout->addWidget(PageControl, 1);

    ProcMenu = new QMenu(this);
    ProcMenu->setObjectName(QStringLiteral("ProcMenu"));
    auto *group = new QActionGroup(ProcMenu);
    // The tag is both the menu choice and the key for its check mark. Tags 1 to 3 are display
    // modes and larger ones are percentages; as the smallest percentage is 10, the two can't be
    // confused. The inner handler copies the tag because it outlives this call.
    const auto addItem = [&](const QString &text, int tag) {
        QAction *action = ProcMenu->addAction(text);
        action->setCheckable(true);
        action->setData(tag);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, tag] { ZoomMenuItem(tag); });
    };
    for (int tag : {200, 150, 100, 75, 50, 25, 10})
        addItem(QStringLiteral("%1%").arg(tag), tag);
    ProcMenu->addSeparator();
    addItem(QStringLiteral("适合窗口(&D)"), 1);
    ProcMenu->addSeparator();
    addItem(QStringLiteral("显示一页(&S)"), 2);
    addItem(QStringLiteral("显示两页(&T)"), 3);
    ReportView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ReportView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { ProcMenu->popup(ReportView->mapToGlobal(at)); });

    // The timer is set up but not started; PieMouseDown starts and stops it. The series is asked
    // for at each tick instead of being kept, so a chart built anew in between is picked up, and a
    // page without a pie does nothing.
    Timer2 = new QTimer(this);
    Timer2->setInterval(200);
    connect(Timer2, &QTimer::timeout, this, [this] {
        if (QPieSeries *pie = GetPieSeries())
            chartkit::TurnPie(*pie);
    });

    connect(Sprefurbish, &QToolButton::clicked, this, [this] { SprefurbishClick(); });
    connect(sbOption, &QToolButton::clicked, this, [this] { sbOptionClick(); });
    connect(sbHowTo, &QToolButton::clicked, this, [this] { ShowFormHelp(); });
    connect(exportToExcel, &QToolButton::clicked, this, [this] { exportToExcelClick(); });
    // Connected after the tabs were added: the first addTab already changes the current index, and
    // that signal would otherwise start a build before the preview exists.
    connect(RzTabControl, &QTabBar::currentChanged, this, [this] { RzTabControlChange(); });
    connect(SPZoom, &QToolButton::clicked, this, [this] {
        if (ReportView->HasPage(1))
            ProcMenu->popup(SPZoom->mapToGlobal(QPoint(0, SPZoom->height())));
    });
    // No bounds check is needed in these two handlers, since SetZoomSize ignores a value out of
    // range. From the default 98, one step up gives 100.
    connect(SpZoomout, &QToolButton::clicked, this, [this] { SetZoomSize(m_zoom + ZoomStep); });
    connect(SpZoomIn, &QToolButton::clicked, this, [this] { SetZoomSize(m_zoom - ZoomStep); });
    // Pages count from 1, so the first page has no earlier one to go to.
    connect(SpPre, &QToolButton::clicked, this, [this] {
        if (ReportView->CurrentPage() > 1)
            ReportView->Prior();
    });
    connect(Spnext, &QToolButton::clicked, this, [this] {
        if (ReportView->HasPage(ReportView->CurrentPage() + 1))
            ReportView->Next();
    });

    // Comes last because it colours the panels and tabs made above. During construction this calls
    // the version of this class, not one a page overrides.
    ApplyColorScheme(0);
}

void TReportFormFm::FormCreate()
{
    IsReport = true;
    // Options that can't be read don't keep the page from opening; it goes on with whatever was
    // set before the failure.
    try {
        LoadOptions();
    } catch (...) {
    }
    // A title LoadOptions left empty after a failure, or a stored one made of blanks alone, which
    // its isEmpty test lets through, is replaced by the name of the report kind.
    const QStringList &kinds = ReportKindNames();
    if (Options.ReportKind >= 0 && Options.ReportKind < kinds.size() && Options.GetReportTitle().trimmed().isEmpty())
        Options.SetReportTitle(kinds[Options.ReportKind]);
    SetHasData(true);
}

void TReportFormFm::LoadOptions()
{
    TLBIniFile &ini = Options.GetIniFile();
    ini.FileName = bookOpen() ? TReportSet::IniFileNameOf(Book()->BookFile) : QString();
    // The class name of the page itself, since this runs from its constructor or later; it needs
    // Q_OBJECT in the page class. Renaming the class would orphan the options and zoom stored
    // under the old name.
    Options.Section = QLatin1String(metaObject()->className());
    HasChart = false;
    // Set before SetDefaultOptions so that a page can choose another section, and both before the
    // stored options so that those win.
    Options.DateSectIndex = 1;
    SetDefaultOptions();
    // With no book, no file or no entries in the section, the page's defaults stay.
    if (!ini.FileName.isEmpty() && QFileInfo::exists(ini.FileName) && ini.ReadSection(Options.Section) > 0)
        Options.LoadFromIni();
    const QStringList &kinds = ReportKindNames();
    if (Options.ReportKind >= 0 && Options.ReportKind < kinds.size())
        setWindowTitle(kinds[Options.ReportKind]);
    if (Options.GetReportTitle().isEmpty())
        Options.SetReportTitle(windowTitle() + QStringLiteral("表"));
    // Section 11 keeps the dates as loaded. The others are worked out again from today, so "this
    // month" saved in May and opened in June means June.
    if (Options.DateSectIndex != 11)
        GetDateSectionRange(Options.DateSectIndex, Options.BeginDate, Options.EndDate);
    // A stored zoom outside the bounds is not taken.
    const int zoom = Settings().IniFile().ReadInteger(QStringLiteral("ReportZoom"), Options.Section, DefaultZoom);
    m_zoom = zoom >= MinZoom && zoom <= MaxZoom ? zoom : DefaultZoom;
    ReportView->SetZoom(m_zoom);
}

void TReportFormFm::SetHasData(bool value)
{
    m_hasData = value;
    // Cleared on each call, with either value, so a caller that wants the stopped mark must set it
    // afterwards, as EndIfUnread does.
    m_buildStopped = false;
    if (MainCtrl())
        MainCtrl()->UpdatePrintButton();
}

void TReportFormFm::SetZoomSize(int value)
{
    if (value < MinZoom || value > MaxZoom)
        return;
    m_zoom = value;
    ReportView->SetZoom(value);
    // Keyed by class, so pages of one class share their zoom. It goes to the program's settings
    // and not to the book's option file.
    Settings().IniFile().WriteInteger(QStringLiteral("ReportZoom"), QLatin1String(metaObject()->className()), value);
}

void TReportFormFm::ZoomMenuItem(int tag)
{
    // Makes the first page current when none is, before a display mode is applied.
    if (ReportView->CurrentPage() <= 0)
        ReportView->SetCurrentPage(1);
    switch (tag) {
    case 1: ReportView->SetMode(TReportPreview::Mode::PageWidth); break;
    case 2: ReportView->SetMode(TReportPreview::Mode::OnePage); break;
    case 3: ReportView->SetMode(TReportPreview::Mode::TwoPages); break;
    default: SetZoomSize(tag); break;
    }
    // The mark is set by hand for calls that don't come from the menu. The action group takes it
    // off the other items, and the separators, having no data, read as 0 and match no tag.
    for (QAction *action : ProcMenu->actions())
        if (action->data().toInt() == tag)
            action->setChecked(true);
    // A display mode lets the preview find its own zoom, which may lie outside the bounds: 620 is
    // kept as 500. Percentages have been stored by SetZoomSize already, so just the modes are
    // stored below.
    const int shown = std::clamp(ReportView->Zoom(), int(MinZoom), int(MaxZoom));
    if (tag <= 3) {
        m_zoom = shown;
        Settings().IniFile().WriteInteger(QStringLiteral("ReportZoom"), QLatin1String(metaObject()->className()), shown);
    }
}

void TReportFormFm::Rebuild()
{
    // A build may turn the event loop while it reads (off the window's thread): the check for
    // missing records posted meanwhile waits for its end, and a build asked for meanwhile is none.
    if (m_building)
        return;
    // Cleanup sits in a destructor so that it also runs when a build throws; otherwise m_building
    // would stay set and the page could neither rebuild nor close.
    struct Building {
        TReportFormFm &page;
        explicit Building(TReportFormFm &p) : page(p) { page.m_building = true; }
        ~Building()
        {
            // Reset before the close is requested, since closeEvent refuses while it is set.
            page.m_building = false;
            if (page.m_closeAfterBuild) {
                page.m_closeAfterBuild = false;
                // Queued, so the page closes from the event loop once the build has returned and
                // not beneath it. A page about to close skips the message about missing records.
                QMetaObject::invokeMethod(&page, &QWidget::close, Qt::QueuedConnection);
                return;
            }
            if (page.m_checkAfterBuild) {
                page.m_checkAfterBuild = false;
                PostMessage(&page, CM_CHECKNODATA);
            }
        }
    } building(*this);
    if (RzTabControl->currentIndex() == 1)
        BuildChart();
    else
        BuildReport();
}

int TReportFormFm::BuildReport()
{
    // Runs ahead of the page's own reads, because overrides call this base version first. The
    // chart build starts the same way.
    m_reads->Forget();
    RedMemoNames.clear();
    // The styles as the settings hold them; while they hold none, the defaults, written there in one
    // write.
    ReportStyles().LoadFromIni();
    // The styles as they are now print the whole report, its pages laid out later too.
    Report.BeforePrint = [this, styles = std::make_shared<const TReportTypeSet>(ReportStyles())](rpt::Memo &memo, QString &text) {
        ApplyMemoStyle(memo, memo.Tag, text, *styles);
    };
    // The old pages go at once, so a build that ends early leaves an empty preview and not the
    // previous report.
    ReportView->Clear();
    if (isVisible() && ReportView->isVisible())
        ReportView->View()->setFocus();
    // Export works from the preview's pages, so its button is shown for the report and hidden by
    // BuildChart.
    exportToExcel->setVisible(true);
    return 0;
}

int TReportFormFm::BuildChart()
{
    m_reads->Forget();
    exportToExcel->setVisible(false);
    return 0;
}

void TReportFormFm::ShowPrepared()
{
    // The zoom follows the pages, so a rebuilt report keeps the size the user chose.
    ReportView->SetPages(Report.Pages());
    ReportView->SetZoom(m_zoom);
}

TLineReader TReportFormFm::BookReader()
{
    return m_reads->Reader();
}

bool TReportFormFm::EndIfUnread()
{
    if (!m_reads->Failed())
        return false;
    const QString error = m_reads->Error();
    // This order is needed: SetHasData clears the stopped mark, which is then set so that callers
    // don't add the message about missing records.
    SetHasData(false);
    SetBuildStopped(true);
    if (!error.isEmpty())
        ShowMsgBox(error);
    return true;
}

void TReportFormFm::SetStandardVariables()
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    Report.Title = Options.GetReportTitle();
    Report.SetVariable(QStringLiteral("Rptitle"), Options.GetReportTitle());
    Report.SetVariable(QStringLiteral("RpDateArea"), QStringLiteral("从") + Options.BeginDate.toString(format) + QStringLiteral("到") +
                                                          Options.EndDate.toString(format));
    // Without business settings the variable is still set, to an empty text, so it can't keep the
    // value of an earlier build.
    Report.SetVariable(QStringLiteral("LocalCurrency"), BusiSetting() ? BusiSetting()->BaseCurrencyName() : QString());
}

void TReportFormFm::FormatMemo(rpt::Memo &memo, const TReportFontEX &style, QString &text)
{
    bool isNumber = false;
    // Works on a copy, as remove changes the string in place. "-1,234.50" reads as -1234.5 and
    // turns red; "2024-01-31" is no number and keeps the style's colour, and so does "-0.00",
    // which isn't below zero.
    const double value = QString(text).remove(QLatin1Char(',')).trimmed().toDouble(&isNumber);
    memo.Style.BackColor = ToQColor(style.BackColor);
    memo.Style.FontColor = isNumber && value < 0 ? QColor(Qt::red) : ToQColor(style.FontColor);
    memo.Style.Bold = style.Bolded;
}

void TReportFormFm::ApplyMemoStyle(rpt::Memo &memo, const QString &tag, QString &text, const TReportTypeSet &styles)
{
    // A memo whose tag selects no style is left exactly as the template made it.
    if (const TReportFontEX *style = StyleOfTag(tag, styles))
        FormatMemo(memo, *style, text);
}

bool TReportFormFm::GetCanPrint() const
{
    return RzTabControl->currentIndex() == 0 && m_hasData;
}

int TReportFormFm::GetPage() const
{
    // RefreshData hides the tab bar when there is no chart. isHidden reports that even while the
    // whole form is off screen, where isVisible would be false for a page with a chart too.
    return RzTabControl->isHidden() ? 0 : RzTabControl->currentIndex();
}

void TReportFormFm::SetPage(int page)
{
    TChildForm::SetPage(page);
    // A real change of index triggers RzTabControlChange and with it a build; setting the current
    // index again does nothing.
    if (!RzTabControl->isHidden() && (page == 0 || page == 1))
        RzTabControl->setCurrentIndex(page);
}

void TReportFormFm::RefreshData()
{
    if (!bookOpen())
        return;
    // The page counts as having data until the build finds otherwise. No message is shown here;
    // that is left to the check showEvent posts.
    SetHasData(true);
    RzTabControl->setVisible(HasChart);
    lbRPTCaption->setText(windowTitle());
    Rebuild();
    // Asked again after the build, since the print button depends on the tab as well as on the
    // data.
    if (MainCtrl())
        MainCtrl()->UpdatePrintButton();
    TChildForm::RefreshData();
}

void TReportFormFm::RunRebuild(bool afterOptions)
{
    SetHasData(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Also blocks F5, as keyPressEvent looks at this button's state before it clicks.
    Sprefurbish->setEnabled(false);
    if (afterOptions)
        OptionsChanged();
    try {
        Rebuild();
    } catch (...) {
        // Override cursors stack up, so the one set above has to be taken off on this path too
        // before the exception goes on.
        QApplication::restoreOverrideCursor();
        Sprefurbish->setEnabled(true);
        throw;
    }
    QApplication::restoreOverrideCursor();
    Sprefurbish->setEnabled(true);
    // Comes after the cursor is restored, so the message box doesn't show the wait cursor. A
    // stopped build stays silent.
    if (!m_hasData && !m_buildStopped)
        ShowMsgBox(NoRecords);
}

bool TReportFormFm::QuickDatesShown()
{
    const auto pickers = PnSimpleCustom->findChildren<TLBDatetimePicker *>();
    // Stops at the first picker that fails, so the user is told of one date at a time. A page
    // without pickers passes.
    return std::all_of(pickers.begin(), pickers.end(), [](TLBDatetimePicker *picker) { return picker->CheckDate(); });
}

void TReportFormFm::SprefurbishClick()
{
    if (QuickDatesShown())
        RunRebuild(false);
}

void TReportFormFm::sbOptionClick()
{
    // Any result other than 1 leaves the shown report alone. OptionsChanged runs before the build,
    // so the page can bring its quick controls in line.
    if (ShowReportOptions(Options) == 1)
        RunRebuild(true);
}

void TReportFormFm::RzTabControlChange()
{
    // Keeps the user from switching tabs while the build turns the event loop: Rebuild would
    // ignore that second request, and the new tab would stay unbuilt.
    RzTabControl->setEnabled(false);
    const int tab = RzTabControl->currentIndex();
    PageControl->setCurrentIndex(tab == 1 ? 1 : 0);
    if (MainCtrl())
        MainCtrl()->UpdatePrintButton();
    Rebuild();
    RzTabControl->setEnabled(true);
    // Zoom and paging act on the preview, so they disappear with the chart tab.
    for (QToolButton *button : {SPZoom, SpZoomIn, SpZoomout, Spnext, SpPre})
        button->setVisible(tab == 0);
}

void TReportFormFm::Print()
{
    TChildForm::Print();
    // With no printer the user is told so and then offered a PDF file instead.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        ShowMsgBox(QStringLiteral("打印机没有正确安装，系统将无法打印！"));
        PrintToPdf();
        return;
    }
    if (!ReportView->HasPage(1))
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (RunPrintDialog(printer, this) && !rpt::PrintDocument(*ReportView->Pages(), printer))
        ShowMsgBox(FileNotWrittenText(printer.outputFileName(), errno));
}

void TReportFormFm::PrintToPdf()
{
    if (!GetCanPrint() || !ReportView->HasPage(1))
        return;
    // Taken through the virtual GetPageTitle, so a page that overrides it also changes the
    // proposed file name.
    QString title;
    GetPageTitle(title);
    TFileChoice choice;
    choice.Caption = QStringLiteral("打印到PDF文件");
    choice.Filter = QStringLiteral("PDF文件(*.pdf)|*.pdf");
    choice.DefaultExt = QStringLiteral(".pdf");
    // Holds a whole path with the proposed file name and not just a folder, as in
    // exportToExcelClick.
    choice.InitialDir = QDir::home().filePath(title + QLatin1Char('_') + Clock::today().toString(QStringLiteral("yyyy-MM-dd")) +
                                              QStringLiteral(".pdf"));
    choice.Save = true;
    const QString file = ChooseFile(this, choice);
    if (file.isEmpty())
        return;
    QString error;
    // The error is passed by reference, so the text written during the call is seen whatever order
    // the arguments are evaluated in. The export relies on the same.
    SayWhereWritten(rpt::WritePdf(*ReportView->Pages(), file, &error), file, error);
}

void TReportFormFm::SayWhereWritten(bool written, const QString &file, const QString &error)
{
    if (written)
        ShowMsgBox(QStringLiteral("报表已导出到文件：\n%1").arg(QDir::toNativeSeparators(file)), QString(), MB_OK | MB_ICONINFORMATION);
    else
        ShowMsgBox(error);
}

void TReportFormFm::GetPageTitle(QString &title)
{
    title = windowTitle();
}

void TReportFormFm::ApplyColorScheme(int colorStyle)
{
    TChildForm::ApplyColorScheme(colorStyle);
    // The fixed colours stand in while there is no colour scheme object, so the page can be built
    // before one exists.
    const TColorStyle colors = AppColorScheme ? AppColorScheme->GetChildFormColors(colorStyle)
                                              : TColorStyle{RGBToColor(0x31, 0x5E, 0xA8), RGBToColor(0xD6, 0xE3, 0xF5),
                                                            RGBToColor(0xB0, 0xC4, 0xDE)};
    fill(pnlTop, colors.CaptionBar);
    fill(pnlTool, colors.ToolBar);
    // The selected tab takes the tool bar's colour, the other the inactive tool bar's.
    RzTabControl->setStyleSheet(QStringLiteral("QTabBar::tab{background:%1;padding:3px 14px;margin-left:2px}"
                                               "QTabBar::tab:selected{background:%2}")
                                    .arg(ToQColor(colors.InactiveToolBar).name(), ToQColor(colors.ToolBar).name()));
    // This bar's colour is looked up by its own name and doesn't depend on colorStyle.
    fill(PnSimpleCustom, SchemeColor(scReportToolbar));
}

QString TReportFormFm::ProposedExportName()
{
    QString title;
    GetPageTitle(title);
    return title + QLatin1Char('_') + Clock::today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xls");
}

void TReportFormFm::exportToExcelClick()
{
    if (!GetCanPrint() || !ReportView->Pages())
        return;
    TFileChoice choice;
    choice.Caption = QStringLiteral("导出文件");
    choice.Filter = QStringLiteral("Excel文件(*.xls)|*.xls|Excel工作簿(*.xlsx)|*.xlsx|文本文件(*.txt)|*.txt");
    choice.DefaultExt = QStringLiteral(".xls");
    choice.InitialDir = QDir::home().filePath(ProposedExportName());
    choice.Save = true;
    const QString file = ChooseFile(this, choice);
    if (file.isEmpty())
        return;
    QString error;
    // The format picked in the dialog isn't passed on; the export gets just the pages and the file
    // name.
    SayWhereWritten(rpt::ExportToFile(*ReportView->Pages(), file, &error), file, error);
}

void TReportFormFm::PieMouseDown(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    // A right click toggles: at the timer's 200 ms, a running pie gets about five turns a second
    // until the next click.
    if (Timer2->isActive())
        Timer2->stop();
    else
        Timer2->start();
}

void TReportFormFm::WatchPie(QWidget *chartView)
{
    // The property marks the views that want pie handling, so that eventFilter can tell them from
    // other objects it may be watching.
    chartView->setProperty("reportPie", true);
    chartView->installEventFilter(this);
}

bool TReportFormFm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->property("reportPie").toBool())
        PieMouseDown(static_cast<QMouseEvent *>(event)->button());
    // The press is passed on to the base even when the pie took it, so a click keeps its usual
    // effect on the chart.
    return TChildForm::eventFilter(watched, event);
}

void TReportFormFm::ScrollPreview(int key)
{
    QAbstractScrollArea *view = ReportView->View();
    QScrollBar *v = view->verticalScrollBar();
    QScrollBar *h = view->horizontalScrollBar();
    // Home and End move sideways, the page keys up and down. No limits are checked, as a scroll
    // bar cuts a value to its own range.
    switch (key) {
    case Qt::Key_PageUp: v->setValue(v->value() - v->pageStep()); break;
    case Qt::Key_PageDown: v->setValue(v->value() + v->pageStep()); break;
    case Qt::Key_End: h->setValue(h->maximum()); break;
    case Qt::Key_Home: h->setValue(h->minimum()); break;
    case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
    case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
    default: break;
    }
}

namespace {

// A virtual-key code as the Qt key of the page's keyboard table; 0 for the others.
int keyOfVirtualKey(qintptr vk)
{
    switch (vk) {
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x6B: return Qt::Key_Plus;
    case 0x6D: return Qt::Key_Minus;
    case 0x74: return Qt::Key_F5;
    default: return 0;
    }
}

} // namespace

void TReportFormFm::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Tested before the tab, so that F5 refreshes the chart as well; the keys below act on the
    // preview alone.
    if (key == Qt::Key_F5) {
        if (Sprefurbish->isEnabled())
            Sprefurbish->click();
        return;
    }
    if (RzTabControl->currentIndex() != 0) {
        TChildForm::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Plus) {
        // At 500 this still passes, but SetZoomSize then refuses 502.
        if (ReportView->Zoom() <= MaxZoom)
            SetZoomSize(m_zoom + ZoomStep);
    } else if (key == Qt::Key_Minus) {
        // The minus key stops earlier than the button: at 50 it goes to 48, and there the test
        // fails, while the button goes on down to 10.
        if (ReportView->Zoom() >= 50)
            SetZoomSize(m_zoom - ZoomStep);
    } else if (key >= Qt::Key_Home && key <= Qt::Key_PageDown) {
        // Qt numbers the keys from Home to PageDown in one unbroken run with End and the four
        // arrows between them, so the range test covers the eight keys ScrollPreview handles.
        ScrollPreview(key);
    } else {
        TChildForm::keyPressEvent(event);
    }
}

bool TReportFormFm::HandleMessage(TMessageEvent &message)
{
    if (message.Msg == WM_HOTKEY) {
        if (const int key = keyOfVirtualKey(message.LParam)) {
            // Handed straight to keyPressEvent, so a hot key works whichever control has the
            // focus. A code that isn't in the table gives 0 and is taken without effect.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            keyPressEvent(&press);
        }
        return true;
    }
    if (m_building && (message.Msg == CM_HIDECHILDFORM || message.Msg == CM_ASKCLOSE)) {
        // A page being built stays on show until its build has ended: the build, which turns the
        // event loop while it reads, still lays the report out on it.
        message.Result = message.Msg == CM_HIDECHILDFORM ? -1 : 1;
        return true;
    }
    if (message.Msg == CM_CHECKNODATA) {
        // During a build m_hasData isn't final yet. The request is noted, and the end of Rebuild
        // posts it again.
        if (m_building)
            m_checkAfterBuild = true;
        else if (!m_hasData && !m_buildStopped)
            ShowMsgBox(NoRecords);
        return true;
    }
    return TChildForm::HandleMessage(message);
}

void TReportFormFm::showEvent(QShowEvent *event)
{
    TChildForm::showEvent(event);
    // Posted instead of checked at once, so the page can appear before a message box opens over
    // it.
    PostMessage(this, CM_CHECKNODATA);
}

void TReportFormFm::closeEvent(QCloseEvent *event)
{
    if (m_building) {
        // Closed once its build has ended.
        m_closeAfterBuild = true;
        // Ignoring the event keeps the window alive for the build still running on it; the end of
        // Rebuild asks for the close again.
        event->ignore();
        return;
    }
    TChildForm::closeEvent(event);
}

void TReportFormFm::FormClose()
{
    // Stopped before the base closes the form, so no tick turns a pie on a closed page.
    Timer2->stop();
    TChildForm::FormClose();
}
