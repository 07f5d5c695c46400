/*
 * Fetches a list of plug-ins from the download host, offers those that are absent or newer than
 * the installed ones, and installs the checked ones. showEvent starts a timer whose handler
 * downloads the list; the text goes through ReadPluginList and BuildOffers into ShowOffers, and
 * BtnOkClick queues the checked rows for DownloadNext, which hands them one by one to
 * DownloadPlugin. One downloader serves the list, the plug-ins and the signatures, so OnAccept is
 * set anew for the list and for each plug-in. Downloads wait in a nested event loop, and m_busy is
 * the flag through which reject() tells the running queue to stop.
 */
#include "online/UpdatePluginDlg.h"

#include <QCloseEvent>
#include <cmath>
#include <cstring>
#include <elf.h>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "interchange/PlugInOptUT.h"
#include "interchange/PluginProcess.h"
#include "online/SignatureVerifier.h"
#include "online/WebDownload.h"
#include "store/Clock.h"
#include "store/GbkText.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"

namespace {

const QString listFailedText = QStringLiteral("获取插件更新信息失败！(%1)\r\r请检查您的网络连接或者稍后再试！");

// The formats are tried in order and the first that parses wins: 2024-03-05 fits the first,
// 2024/3/5 the second, 20240305 the last. Text that fits none gives a null date, which
// ReadPluginList replaces with today.
QDate readDate(const QString &text)
{
    for (const char *format : {"yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d", "yyyyMMdd"}) {
        const QDate date = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return QDate();
}

// The detached signature of a file: its address with ".sig" after the path.
QString signatureUrl(const QString &url)
{
    // The suffix goes on the path alone, so a query stays behind it: /p/a.so?v=2 becomes
    // /p/a.so.sig?v=2.
    QUrl address(url);
    address.setPath(address.path() + QStringLiteral(".sig"));
    return address.toString();
}

// Compares canonical paths, so links and ".." on the way are resolved first. The file itself need
// not exist, but its folder must: a folder that does not exist has an empty canonical path, and
// the isEmpty test keeps two empty paths from passing as equal. A file in a subfolder is refused
// as well.
bool insideFolder(const QString &file, const QString &folder)
{
    const QString parent = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    return !parent.isEmpty() && parent == QFileInfo(folder).canonicalFilePath();
}

} // namespace

bool IsPluginFileName(const QString &name)
{
    // a-1.so and a.b.so pass; .a.so, -a.so and d/a.so do not. The pattern alone would let a..so
    // through, hence the second test.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*\\.so$"));
    return form.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

// Lenient by design of its loop: comment lines, keys before the first section, lines without "="
// and unknown keys are skipped, and a number that does not parse becomes 0, or 4.0 for ver. A
// section that occurs twice gives two entries.
QList<RUpdatePlugInfo> ReadPluginList(const QString &iniText)
{
    QList<RUpdatePlugInfo> entries;
    RUpdatePlugInfo *entry = nullptr;
    for (const QString &raw : iniText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            RUpdatePlugInfo fresh;
            fresh.FileName = line.mid(1, line.size() - 2).trimmed();
            // BuildOffers later turns FileName into a full path; Section keeps the listed name,
            // because the signed statement is built from it.
            fresh.Section = fresh.FileName;
            fresh.PubDate = Clock::today();
            entries.append(fresh);
            // append may move the list's storage, so the pointer is taken afresh after each one;
            // nothing is appended while it is in use.
            entry = &entries.last();
            continue;
        }
        // The first "=" splits the line, so a value may hold more of them: url=/a.so?x=1 gives
        // /a.so?x=1.
        const int equals = line.indexOf(QLatin1Char('='));
        if (!entry || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        bool ok = false;
        if (key == QLatin1String("name"))
            entry->Name = value;
        else if (key == QLatin1String("id"))
            entry->ID = value.toInt();
        else if (key == QLatin1String("type"))
            entry->PlugType = value.toInt();
        else if (key == QLatin1String("ver")) {
            const double ver = value.toDouble(&ok); // the decimal point whatever the locale
            entry->Ver = ok ? ver : 4.0;
        } else if (key == QLatin1String("url"))
            entry->Url = value;
        else if (key == QLatin1String("description"))
            entry->Description = value;
        else if (key == QLatin1String("pubdate")) {
            const QDate date = readDate(value);
            entry->PubDate = date.isValid() ? date : Clock::today();
        }
    }
    return entries;
}

QList<RUpdatePlugInfo> BuildOffers(const QList<RUpdatePlugInfo> &entries, const TPluginList &installed,
                                   const QString &folder, const QString &downloadHost)
{
    QList<RUpdatePlugInfo> offers;
    for (const RUpdatePlugInfo &entry : entries) {
        // Entries are filtered before their name is joined to the folder, so a name with a path in
        // it never becomes a target.
        if (!IsPluginFileName(entry.FileName) || !IsServiceUrl(entry.Url, downloadHost))
            continue;
        RUpdatePlugInfo offer = entry;
        offer.FileName = PathJoin(folder, entry.FileName);
        if (const int index = installed.GetCount() > 0 ? installed.IndexOfID(entry.ID) : -1; index >= 0) {
            const TPlugin *plugin = installed.GetItem(index);
            // With 4.1 installed, a listed 4.1 or 4.0 is skipped and a listed 4.2 is offered.
            if (plugin->Ver >= entry.Ver)
                continue;
            // An update goes over the installed file even when the list names the file
            // differently; otherwise two files with the same ID would stand in the folder.
            offer.FileName = plugin->FileName;
        }
        offers.append(offer);
    }
    return offers;
}

QString PlacementText(const QString &name, TPluginPlacement placement, const QString &cause)
{
    // Without a cause the brackets disappear too. The two-argument arg() calls below fill both
    // places in one pass, so a "%2" inside a plug-in's name stays plain text.
    const QString why = cause.isEmpty() ? QString() : QStringLiteral("(%1)").arg(cause);
    switch (placement) {
    case TPluginPlacement::Installed: return QStringLiteral("插件[%1]安装成功").arg(name);
    case TPluginPlacement::BadSignature: return QStringLiteral("插件[%1]签名不符%2，未安装").arg(name, why);
    case TPluginPlacement::NotPlugin: return QStringLiteral("插件[%1]不是可用的插件%2，未安装").arg(name, why);
    case TPluginPlacement::NotNewer: return QStringLiteral("插件[%1]的版本不高于已安装的版本，未安装").arg(name);
    case TPluginPlacement::NotDownloaded: return QStringLiteral("插件[%1]下载失败%2，未安装").arg(name, why);
    default: return QStringLiteral("插件[%1]不能写入插件目录%2，未安装").arg(name, why);
    }
}

namespace {

// Whether an ELF file holds every table its header places: a file cut short lacks the section
// headers, which the linker writes at its end.
bool elfIsWhole(const QByteArray &code)
{
    const auto size = quint64(code.size());
    if (code.size() > EI_CLASS && code[EI_CLASS] == ELFCLASS64 && size >= sizeof(Elf64_Ehdr)) {
        Elf64_Ehdr header;
        // The header is copied out rather than cast, since the byte array promises no alignment
        // for it. A table ends at its offset plus count times entry size: with e_shoff 1000 and 10
        // headers of 64 bytes, a file of 1640 bytes passes and one of 1639 does not.
        memcpy(&header, code.constData(), sizeof header);
        return header.e_shoff + quint64(header.e_shnum) * header.e_shentsize <= size
            && header.e_phoff + quint64(header.e_phnum) * header.e_phentsize <= size;
    }
    if (code.size() > EI_CLASS && code[EI_CLASS] == ELFCLASS32 && size >= sizeof(Elf32_Ehdr)) {
        Elf32_Ehdr header;
        memcpy(&header, code.constData(), sizeof header);
        return quint64(header.e_shoff) + quint64(header.e_shnum) * header.e_shentsize <= size
            && quint64(header.e_phoff) + quint64(header.e_phnum) * header.e_phentsize <= size;
    }
    return false;
}

} // namespace

QString PluginFileFault(const QByteArray &code)
{
    if (code.isEmpty())
        return QStringLiteral("下载的文件是空的");
    if (!code.startsWith(ELFMAG)) {
        // A server may answer with an HTML page in place of the file. The first 1024 bytes, in
        // lower case, are enough to tell it apart, so <!DOCTYPE HTML> is recognised as well.
        const QByteArray head = code.left(1024).trimmed().toLower();
        const bool page = head.startsWith('<') && (head.contains("<html") || head.contains("<!doctype html"));
        return page ? QStringLiteral("下载的是网页，不是插件") : QStringLiteral("下载的文件不是插件");
    }
    if (!elfIsWhole(code))
        return QStringLiteral("下载的插件文件不完整");
    return {};
}

QString IdentityFault(const RUpdatePlugInfo &offer, const TPluginIdentity &identity)
{
    // Tested first, so that name, id and version are compared only for a file the plug-in host
    // could identify.
    if (!identity.IsPlugin)
        return QStringLiteral("插件程序不能载入");
    // The identity carries its name as GBK bytes while the offer's name is already a QString, so
    // it is decoded before the comparison.
    const QString name = gbk::decode(identity.Name);
    // The versions are the same decimal text read into a double on both sides.
    if (name == offer.Name && identity.ID == offer.ID && std::abs(identity.Ver - offer.Ver) < 1e-9)
        return {};
    const auto described = [](const QString &n, int32_t id, double ver) {
        return QStringLiteral("[%1]编号%2版本%3").arg(n, QString::number(id), QString::number(ver));
    };
    return QStringLiteral("插件自称%1，与列表中的%2不符")
        .arg(described(name, identity.ID, identity.Ver), described(offer.Name, offer.ID, offer.Ver));
}

// Meant for use after VerifySignature has refused the file: it picks the wording and never returns
// an empty text. A fault of the file itself is named first, because a web page or a cut file
// explains the failed check better than the signature does.
QString SignatureFault(const QByteArray &code, const QByteArray &signature)
{
    if (const QString fault = PluginFileFault(code); !fault.isEmpty())
        return fault;
    // An Ed25519 signature is 64 raw bytes, so another length means that something else was
    // delivered at the signature's address.
    if (signature.size() != 64)
        return QStringLiteral("签名文件有%1字节，应为64字节").arg(signature.size());
    return QStringLiteral("签名不是本软件发布者为这一插件和版本所签");
}

// The order of the steps matters: nothing is written until the signature has been verified, and
// nothing is renamed over the target until the plug-in host has identified the scratch file. cause
// is set on the paths that go through failed(); NotNewer and the first NotWritten leave it as the
// caller passed it.
TPluginPlacement DownloadPlugin(TWebDownloader &downloader, const RUpdatePlugInfo &offer, const QString &folder,
                                const QByteArray &publicKeyPem, QString *cause)
{
    const auto failed = [&](TPluginPlacement placement, const QString &why) {
        if (cause)
            *cause = why;
        return placement;
    };
    // insideFolder refuses a folder that does not exist, so MakePrivatePath has to run before it.
    if (!IsPluginFileName(QFileInfo(offer.FileName).fileName()) || !MakePrivatePath(folder)
        || !insideFolder(offer.FileName, folder))
        return TPluginPlacement::NotWritten;
    // The downloader takes only whole 2xx answers from below its base; the signature decides the rest.
    downloader.OnAccept = [](const QString &, const QString &) { return true; };
    if (!downloader.Download(offer.Url))
        return failed(TPluginPlacement::NotDownloaded, downloader.ErrorText());
    // Taken out before the signature is fetched through the same downloader, whose page is the
    // signature from then on.
    const QByteArray code = downloader.PageBytes();
    if (!downloader.Download(signatureUrl(offer.Url)))
        return failed(TPluginPlacement::NotDownloaded, QStringLiteral("签名文件：") + downloader.ErrorText());
    const QByteArray signature = downloader.PageBytes();
    // The statement covers section, id, version and content together, so a genuine signature made
    // for another entry or another version does not fit here. Section is used because FileName is
    // a full path by now.
    if (!VerifySignature(publicKeyPem, PluginStatement(offer.Section, offer.ID, offer.Ver, code), signature))
        return failed(TPluginPlacement::BadSignature, SignatureFault(code, signature));
    // The folder as it is now, not as it was when the offers were made.
    const TPluginList installed(folder);
    // Two queued entries may share an ID: once the first has installed 4.2, a second one offering
    // 4.1 ends here as NotNewer.
    if (const int index = installed.IndexOfID(offer.ID); index >= 0 && installed.GetItem(index)->Ver >= offer.Ver)
        return TPluginPlacement::NotNewer;
    // A signature proves who published the bytes, not that they are a plug-in: the file takes the
    // installed one's place only once it is whole and the plug-in host, asking it as it asks every
    // plug-in, finds the entry's plug-in in it.
    if (const QString fault = PluginFileFault(code); !fault.isEmpty())
        return failed(TPluginPlacement::NotPlugin, fault);
    TFileReplacement file(offer.FileName);
    if (!file.Write(code))
        return failed(TPluginPlacement::NotWritten, QFileInfo(offer.FileName).fileName());
    QList<TPluginIdentity> answers;
    // The host is asked about the scratch file, so the installed plug-in keeps its place until
    // Commit().
    if (!TPluginProcess::Identify({file.ScratchName()}, answers))
        return failed(TPluginPlacement::NotPlugin, QStringLiteral("插件宿主程序不能运行"));
    if (const QString fault = IdentityFault(offer, answers.first()); !fault.isEmpty())
        return failed(TPluginPlacement::NotPlugin, fault);
    return file.Commit() ? TPluginPlacement::Installed
                         : failed(TPluginPlacement::NotWritten, QFileInfo(offer.FileName).fileName());
}

// ---- the dialog ----

TUpdatePluginDlgFm::TUpdatePluginDlgFm(const QString &downloadHost, const QString &pluginFolder,
                                       const QByteArray &publicKeyPem, QWidget *parent, const THttpLimits &limits)
    : TOkCancelDialogFm(parent), m_downloadHost(downloadHost), m_folder(pluginFolder), m_key(publicKeyPem),
      m_timer(new QTimer(this)), m_downloader(std::make_unique<TWebDownloader>(downloadHost, limits))
{
    setObjectName(QStringLiteral("TUpdatePluginDlgFm"));
    setWindowTitle(QStringLiteral("插件联网更新"));
    Label1 = new QLabel(QStringLiteral("插件列表"), ClientArea);
    CheckListPlug = new QListWidget(ClientArea);
    CheckListPlug->setObjectName(QStringLiteral("CheckListPlug"));
    auto *group = new QGroupBox(QStringLiteral("插件描述"), ClientArea);
    lbPlugInfo = new QPlainTextEdit(group);
    lbPlugInfo->setReadOnly(true);
    lbPlugInfo->setFixedHeight(60);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(lbPlugInfo);
    lbInfo = new QLabel;
    lbInfo->setWordWrap(true);
    lbInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The results grow by a line per plug-in: past the room the dialog has they scroll.
    InfoArea = new QScrollArea(ClientArea);
    InfoArea->setObjectName(QStringLiteral("InfoArea"));
    InfoArea->setWidget(lbInfo);
    // The label takes the area's width, so its text wraps there; with the horizontal scroll bar
    // off, wider lines could not be reached.
    InfoArea->setWidgetResizable(true);
    InfoArea->setFrameShape(QFrame::NoFrame);
    InfoArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    InfoArea->setFixedHeight(5 * lbInfo->fontMetrics().lineSpacing() + 4);
    // Each new line comes into view: the area follows the label to its end as it grows.
    QScrollBar *scroll = InfoArea->verticalScrollBar();
    connect(scroll, &QScrollBar::rangeChanged, scroll, [scroll](int, int maximum) { scroll->setValue(maximum); });
    ProgressBar = new QProgressBar(ClientArea);
    ProgressBar->hide();
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1);
    layout->addWidget(CheckListPlug, 1);
    layout->addWidget(group);
    layout->addWidget(InfoArea);
    layout->addWidget(ProgressBar);
    BtnHelp->hide();
    resize(520, 300);

    m_timer->setSingleShot(true);
    // The half second lets the dialog appear before the list download starts.
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &TUpdatePluginDlgFm::Timer1Timer);
    connect(CheckListPlug, &QListWidget::currentRowChanged, this, &TUpdatePluginDlgFm::CheckListPlugClick);
    connect(BtnOk, &QPushButton::clicked, this, &TUpdatePluginDlgFm::BtnOkClick);
    // A size that is not known (progressMax 0 or less) hides the bar. The maximum is kept at 1 or
    // more because a QProgressBar with the range 0 to 0 shows a busy animation instead of a value.
    m_downloader->OnProgress = [this](int progress, int progressMax) {
        ProgressBar->setVisible(progressMax > 0);
        ProgressBar->setMaximum(std::max(progressMax, 1));
        ProgressBar->setValue(progress);
    };
}

TUpdatePluginDlgFm::~TUpdatePluginDlgFm() = default;

void TUpdatePluginDlgFm::showEvent(QShowEvent *event)
{
    TOkCancelDialogFm::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and must not start another fetch; neither must showing the dialog again once the
    // list is there or while the queue runs.
    if (!event->spontaneous() && !m_listShown && !m_busy)
        m_timer->start();
}

void TUpdatePluginDlgFm::Timer1Timer()
{
    m_timer->stop();
    lbInfo->setText(QStringLiteral("正在下载插件更新信息..."));
    // An answer without "url=" is refused, so a stray web page ends in the error message instead
    // of looking like a list with no updates.
    m_downloader->OnAccept = [](const QString &url, const QString &page) {
        return url.toLower().contains(QStringLiteral("lbplug_update")) && page.toLower().contains(QStringLiteral("url="));
    };
    if (!m_downloader->Download(m_downloadHost + QLatin1String(PluginListPath))) {
        if (m_downloader->Aborted())
            return; // the user cancelled the dialog while the list came
        ShowErrorMsg(listFailedText.arg(m_downloader->ErrorText()), QStringLiteral("E_01601"));
        done(QDialog::Rejected);
        return;
    }
    // The list is read where it was fetched: no file of it is left in the plug-in folder.
    const TPluginList installed(m_folder);
    ShowOffers(BuildOffers(ReadPluginList(m_downloader->GetPageText()), installed, m_folder, m_downloadHost));
}

void TUpdatePluginDlgFm::ShowOffers(const QList<RUpdatePlugInfo> &offers)
{
    m_listShown = true;
    // Row i of the list stands for m_offers[i]. The offers are replaced before the rows, so a
    // change of the current row on the way finds the new ones.
    m_offers = offers;
    CheckListPlug->clear();
    for (const RUpdatePlugInfo &offer : m_offers) {
        auto *item = new QListWidgetItem(offer.Name, CheckListPlug);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    lbInfo->setText(m_offers.isEmpty() ? QStringLiteral("当前没有可更新的插件") : QStringLiteral("请选择某项插件查看具体信息"));
}

void TUpdatePluginDlgFm::CheckListPlugClick()
{
    const int row = CheckListPlug->currentRow();
    // The current row is -1 while nothing is selected, for instance after clear().
    if (row < 0 || row >= m_offers.size())
        return;
    const RUpdatePlugInfo &offer = m_offers[row];
    lbPlugInfo->setPlainText(offer.Description + QLatin1Char('\n') + QStringLiteral("发布日期：")
                             + offer.PubDate.toString(QStringLiteral("yyyy年M月d日")));
}

// The button has two roles: it starts the queue, and once a queue has run to its end it closes the
// dialog. After a cancelled queue m_finished is still false, so the next click starts a new run
// from the rows checked then.
void TUpdatePluginDlgFm::BtnOkClick()
{
    if (m_busy)
        return;
    if (m_finished) {
        accept();
        return;
    }
    CheckListPlug->setEnabled(false);
    BtnOk->setEnabled(false);
    m_busy = true;
    m_failures = 0;
    m_installed = 0;
    m_results.clear();
    m_queue.clear();
    // The offers are copied into the queue, so the loop in DownloadNext does not depend on the
    // list widget any more.
    for (int row = 0; row < CheckListPlug->count() && row < m_offers.size(); ++row)
        if (CheckListPlug->item(row)->checkState() == Qt::Checked)
            m_queue.append(m_offers[row]);
    DownloadNext();
}

// One plug-in after the other; each download waits in a local event loop, so the cancel button
// stays live and stops the queue. The result of each stands in lbInfo until the user closes.
void TUpdatePluginDlgFm::DownloadNext()
{
    if (m_queue.isEmpty() && m_busy) {
        m_busy = false;
        accept(); // nothing chosen
        return;
    }
    // m_busy can turn false inside DownloadPlugin, when the user cancels during its event loop;
    // this is why it is tested again after the call and before the next offer.
    while (m_busy && !m_queue.isEmpty()) {
        const RUpdatePlugInfo offer = m_queue.takeFirst();
        // The progress line is added to a temporary list only; m_results holds nothing but final
        // outcomes.
        ShowResults(m_results + QStringList{QStringLiteral("正在下载插件[%1]...").arg(offer.Name)});
        QString cause;
        const TPluginPlacement placement = DownloadPlugin(*m_downloader, offer, m_folder, m_key, &cause);
        ProgressBar->hide();
        if (!m_busy)
            break; // cancelled: what the download did is not reported
        (placement == TPluginPlacement::Installed ? m_installed : m_failures) += 1;
        m_results << PlacementText(offer.Name, placement, cause);
        ShowResults(m_results);
    }
    // Read before the flag is cleared: still busy here means that the queue ran dry, not busy
    // means that reject() stopped it. Failed plug-ins count as a finished run too.
    const bool finished = m_busy;
    m_busy = false;
    m_queue.clear();
    BtnOk->setEnabled(true);
    if (finished) {
        m_finished = true;
        BtnOk->setText(QStringLiteral("关闭"));
        BtnCancel->hide();
    } else {
        CheckListPlug->setEnabled(true);
        // Redraws the results without the line of the interrupted download.
        ShowResults(m_results);
    }
}

void TUpdatePluginDlgFm::ShowResults(const QStringList &lines)
{
    lbInfo->setText(lines.join(QLatin1Char('\n')));
}

void TUpdatePluginDlgFm::BtnCancelClick()
{
    reject();
}

// Cancelling means two things: while the queue runs it stops the queue, otherwise it closes the
// dialog. Escape in a QDialog arrives here as well.
void TUpdatePluginDlgFm::reject()
{
    if (!m_busy) {
        m_downloader->Abort(); // the list may still be on its way
        TOkCancelDialogFm::reject();
        return;
    }
    // Stops the queue; the dialog stays open.
    m_busy = false;
    // The flag is lowered first, so that the loop finds it down when the aborted download returns.
    m_downloader->Abort();
}

// While the queue runs, the window's close button does nothing; stopping is left to the cancel
// button, since closing would pull the dialog away from under the loop in DownloadNext.
void TUpdatePluginDlgFm::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    TOkCancelDialogFm::closeEvent(event);
}

bool UpdatePlugins(QWidget *parent)
{
    try {
        TUpdatePluginDlgFm dialog(Settings().DownloadHostUrl(), Settings().GetPluginPath(), ShippedPluginKey(), parent);
        dialog.exec();
        // The result of exec() would not do: the dialog is also accepted when nothing was chosen
        // or every download failed. An exception is reported to the caller as nothing installed.
        return dialog.Installed() > 0;
    } catch (...) {
        return false;
    }
}
