// The main window's layout and its navigation panel: the panels' sizes and sides kept in the
// settings, the title and advertisement pictures, the colour schemes and today's date.
#include "shell/MainUnit.h"

#include <QFileInfo>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/ViewBarList.h"
#include "model/Balance.h"
#include "shell/DownAdThread.h"
#include "shell/EntryServices.h"
#include "shell/MainCtrl.h"
#include "shell/MainFormParts.h"
#include "shell/OnlineServices.h"
#include "shell/platform/HttpFetch.h"
#include "store/platform/WindowMessage.h"
#include "store/Book.h"
#include "store/BusiSetting.h"
#include "store/Clock.h"
#include "store/LBIniFile.h"
#include "store/Settings.h"
#include "store/platform/Folders.h"

namespace {

// Settings section with the window's Width, Height, Left and Top. A stored Width or Height of 0
// stands for a maximized window.
const QString MainFormSection = QStringLiteral("MainForm");

// Settings section with the navigation panel's Visible, Width and AlignRight values.
const QString ViewBarSection = QStringLiteral("MainFormViewBar");

const QString SchemePrefix = QStringLiteral("配色方案 - ");

// The largest advertisement picture that is decoded (MB).
constexpr int AdvertAllocationLimitMb = 16;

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
    // Qt counts Monday as 1 and Sunday as 7, so the remainder by 7 moves Sunday to index 0 and
    // leaves Saturday at 6, which is the order of this table.
    static const char16_t *const names[] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                            u"星期四", u"星期五", u"星期六"};
    return QString::fromUtf16(names[date.dayOfWeek() % 7]);
}

} // namespace

using namespace mainform;

// --- Layout ------------------------------------------------------------------------------------

void TMainForm::LoadLayout()
{
    // The constructor calls this after BuildPanels and BuildMenus: the splitter and the
    // recent-books actions have to exist before they are adjusted here.
    TLBIniFile &ini = Settings().IniFile();
    const int width = ini.ReadInteger(MainFormSection, QStringLiteral("Width"), 0);
    const int height = ini.ReadInteger(MainFormSection, QStringLiteral("Height"), 0);
    // Missing keys read as 0 and SaveLayout writes 0 for a maximized window, so both cases open
    // maximized.
    if (width <= 0 || height <= 0) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        setGeometry(ini.ReadInteger(MainFormSection, QStringLiteral("Left"), 0),
                    ini.ReadInteger(MainFormSection, QStringLiteral("Top"), 0), width, height);
    }
    m_navRight = ini.ReadBool(ViewBarSection, QStringLiteral("AlignRight"), true);
    // The width goes first: a stored width below NavPanelMinWidth clears m_navShown, and the next
    // line then keeps the panel hidden even if Visible was stored as true.
    SetNavWidth(ini.ReadInteger(ViewBarSection, QStringLiteral("Width"), NavPanelWidth));
    SetNavVisible(ini.ReadBool(ViewBarSection, QStringLiteral("Visible"), true) && m_navShown);
    m_recent.Load(ini);
    UpdateRecentItems();
}

void TMainForm::SaveLayout()
{
    TLBIniFile &ini = Settings().IniFile();
    const bool maximized = windowState() & Qt::WindowMaximized;
    // The empty rectangle is the mark for "maximized" that LoadLayout recognises by its width and
    // height.
    const QRect bounds = maximized ? QRect(0, 0, 0, 0) : geometry();
    ini.WriteInteger(MainFormSection, QStringLiteral("Width"), bounds.width());
    ini.WriteInteger(MainFormSection, QStringLiteral("Height"), bounds.height());
    ini.WriteInteger(MainFormSection, QStringLiteral("Left"), bounds.left());
    ini.WriteInteger(MainFormSection, QStringLiteral("Top"), bounds.top());
    // The flag m_navShown is stored, not the widget's own visibility, which is also false while
    // LockShell hides the whole main panel.
    ini.WriteBool(ViewBarSection, QStringLiteral("Visible"), NavVisible());
    ini.WriteInteger(ViewBarSection, QStringLiteral("Width"), m_navWidth);
    ini.WriteBool(ViewBarSection, QStringLiteral("AlignRight"), m_navRight);
    m_recent.Save(ini);
}

// Takes a width from the settings or from a splitter drag. Below NavPanelMinWidth the panel is
// hidden and its width goes back to NavPanelWidth, so that showing it again does not bring back a
// sliver; larger values are cut to NavPanelWidth.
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
    // insertWidget moves a widget the splitter already holds, which is how the panel changes
    // sides.
    if (m_splitter->indexOf(m_navPanel) != navIndex)
        m_splitter->insertWidget(navIndex, m_navPanel);
    // With a splitter 1000 wide and a panel of 150 the sizes are 850 and 150, swapped when the
    // panel is on the left. A splitter no wider than the panel is counted as m_navWidth + 1, so
    // the client side gets at least 1.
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

// --- Navigation panel pictures, schemes and today ----------------------------------------------

void TMainForm::ShowTitlePicture()
{
    const QString path = Settings().ImageTitlePath();
    const QPixmap picture = !path.isEmpty() && QFileInfo::exists(path) ? QPixmap(path) : QPixmap();
    // A missing file and one that cannot be decoded both leave a null picture. The default one is
    // shown then, and TitleClick goes to the home page whatever address is configured.
    m_titlePicture = !picture.isNull();
    m_imageTitle->setPixmap(m_titlePicture ? picture : defaultTitlePicture());
    m_imageTitle->setCursor(m_titlePicture ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The download starts only when today is later than the date of the last one. The message is
// posted in either case, so the picture at hand is shown from the event loop without waiting for
// the thread.
void TMainForm::StartAdvertisement()
{
    if (Clock::todayValue() > Settings().LastDownAdPicDate())
        TDownAdThread::Start(this, Settings().DownloadHostUrl());
    PostMessage(this, CM_SHOWADVERT);
}

bool TMainForm::ConfigureValidator(const QString &url, const QString &pageText)
{
    // Both tests ignore case by converting the text first, so the first search word must stay in
    // capitals and the second in small letters.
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
        // A file that cannot be read, or that needs more memory than the limit, gives a null
        // picture and falls through to the built-in one.
        picture = QPixmap::fromImage(reader.read());
    }
    if (picture.isNull())
        picture = ResourcePicture(QStringLiteral("LOCALDOWNAD"));
    m_imgAd->setPixmap(picture);
    m_pnlWeb->setVisible(!picture.isNull());
}

void TMainForm::BuildSchemeMenu()
{
    // Deleting an action also takes it out of the menu, so the method can run again without
    // doubling the entries.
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
        // Clicking the checked entry would uncheck it, so the marks are all set anew and exactly
        // one stays. setChecked does not emit triggered, so the handler is not entered again.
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
    // The lunar part is asked for only in the years 1901 to 2050. Without the service, or with an
    // empty name from it, the text ends after the weekday.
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
    // The link has to pass two checks: this one and the http or https check inside openWebAddress.
    if (IsMakerUrl(link))
        openWebAddress(link);
}
