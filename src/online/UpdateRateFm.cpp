/*
 * Lets the user tick which rates to update and whether to fetch the weekly page, then works
 * through the ticked items in order. The rates go through one TRateUpdate owned by the page, which
 * feeds its log and progress; the weekly page uses a downloader of its own that lives only during
 * that fetch. Cancelling sets a flag checked between items and also stops the transfer in
 * progress, so rates already written stay.
 */
#include "online/UpdateRateFm.h"

#include "online/RateReplies.h"
#include "online/UpdateRate.h"
#include "shell/centre/ShippedPages.h"
#include "store/Settings.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString OptionSection = QStringLiteral("TUpdateRateFm");
const QString OptionKey = QStringLiteral("Option");
// Binary 1011: bits 0, 1 and 3 set, so deposit rates, exchange rates and the weekly page start
// checked.
constexpr int DefaultOption = 11;
// Indexed by item number, so the order must follow the captions in the constructor; -1 marks an
// item without a bit.
const int OptionBits[] = {0, 1, -1, 3}; // the fee item is not kept

} // namespace

TUpdateRateFm::TUpdateRateFm(const QString &webService, const QString &downloadHost, QWidget *parent)
    : TUpdatePage(parent), m_downloadHost(downloadHost), m_update(std::make_unique<TRateUpdate>(webService))
{
    setObjectName(QStringLiteral("TUpdateRateFm"));
    setWindowTitle(QStringLiteral("获取理财信息"));
    auto *options = new QGroupBox(QStringLiteral(" 选项 "), this);
    auto *optionGrid = new QHBoxLayout(options);
    for (const QString &caption : {QStringLiteral("获取存款利率"), QStringLiteral("获取外汇汇率"), QStringLiteral("获取证券交易费率"),
                                   QStringLiteral("下载岚澄周刊")}) {
        auto *item = new QCheckBox(caption, options);
        optionGrid->addWidget(item);
        RzCheckGroup << item;
        connect(item, &QCheckBox::toggled, this, &TUpdateRateFm::OptionsChanged);
    }
    SetOptions(options);
    m_update->OnLog = [this](const QString &line) { AddLog(line); };
    m_update->Downloader().OnProgress = [this](int progress, int) { ShowProgress(progress); };
    connect(this, &TUpdatePage::RunningChanged, this, [this](bool running) {
        for (QCheckBox *item : RzCheckGroup)
            item->setEnabled(!running);
    });
    LoadOptions();
}

// Defined here because the header only declares TRateUpdate, and the unique_ptr needs the full
// type to delete it.
TUpdateRateFm::~TUpdateRateFm() = default;

QString TUpdateRateFm::WeeklyFile()
{
    return DownloadedWeeklyPage();
}

void TUpdateRateFm::LoadOptions()
{
    const int option = Settings().IniFile().ReadInteger(OptionSection, OptionKey, DefaultOption);
    for (int i = 0; i < RzCheckGroup.size(); ++i)
        RzCheckGroup[i]->setChecked(OptionBits[i] >= 0 && (option >> OptionBits[i] & 1));
    // Called directly because setChecked signals only a change: with no box ticked by the option,
    // no toggled signal would come.
    OptionsChanged();
}

// Deposit rates and the weekly page checked give 1 + 8 = 9. A ticked fee item leaves no trace.
void TUpdateRateFm::SaveOptions()
{
    int option = 0;
    for (int i = 0; i < RzCheckGroup.size(); ++i)
        if (OptionBits[i] >= 0 && RzCheckGroup[i]->isChecked())
            option |= 1 << OptionBits[i];
    Settings().IniFile().WriteInteger(OptionSection, OptionKey, option);
}

bool TUpdateRateFm::CanUpdate() const
{
    return std::any_of(RzCheckGroup.begin(), RzCheckGroup.end(), [](QCheckBox *item) { return item->isChecked(); });
}

void TUpdateRateFm::CheckOnly(std::initializer_list<int> items)
{
    for (int i = 0; i < RzCheckGroup.size(); ++i)
        RzCheckGroup[i]->setChecked(std::find(items.begin(), items.end(), i) != items.end());
}

bool TUpdateRateFm::Aborted() const { return m_aborted; }

void TUpdateRateFm::Run()
{
    m_aborted = false;
    if (KeepOptions)
        SaveOptions();
    // In the order of the first three check boxes, as the loop uses one index for both.
    const TRateKind kinds[] = {TRateKind::Deposit, TRateKind::Exchange, TRateKind::Fees};
    for (int i = 0; i < 3; ++i)
        if (RzCheckGroup[i]->isChecked() && !m_aborted)
            m_count += m_update->Run(kinds[i]);
    if (RzCheckGroup[ItemWeekly]->isChecked() && !m_aborted)
        DownloadWeekly();
    if (m_aborted)
        AddLog(QStringLiteral("操作终止：用户取消"));
}

// The flag keeps the remaining items from starting. m_weekly is set only while the weekly page is
// being fetched, hence the test.
void TUpdateRateFm::Abort()
{
    m_aborted = true;
    m_update->Abort();
    if (m_weekly)
        m_weekly->Abort();
}

// Exactly 500 characters are still too few; 501 pass the length test. The closing tag is found in
// either case and with spaces before its bracket.
QString WeeklyPageFault(const QString &page)
{
    static const QRegularExpression closing(QStringLiteral("</html\\s*>"), QRegularExpression::CaseInsensitiveOption);
    if (page.size() <= TUpdateRateFm::WeeklyMinimumLength)
        return QStringLiteral("页面只有%1个字符（应多于%2个）").arg(page.size()).arg(TUpdateRateFm::WeeklyMinimumLength);
    if (!page.contains(closing))
        return QStringLiteral("页面不完整：没有结束的</html>");
    return {};
}

void TUpdateRateFm::DownloadWeekly()
{
    AddLog(QString(64, QLatin1Char('-')));
    AddLog(QStringLiteral("开始下载理财周刊"));
    TWebDownloader downloader(m_downloadHost);
    downloader.OnAccept = RatePageValidator;
    m_weekly = &downloader;
    const bool fetched = downloader.Download(m_downloadHost + QLatin1String(WeeklyPath));
    // The downloader is local to this method, so the pointer must be cleared before it goes; Abort
    // would otherwise reach a destroyed object.
    m_weekly = nullptr;
    // Leaves without a message, since Run logs the cancellation.
    if (downloader.Aborted())
        return;
    // The stored page stays as it was unless the new one came whole.
    const QString target = WeeklyFile();
    QString why = fetched ? WeeklyPageFault(downloader.GetPageHtml()) : downloader.ErrorText();
    // Tried only when the page has no fault. The folder is created first, and a failure of either
    // step is reported as a file that cannot be written.
    if (why.isEmpty() && !(QDir().mkpath(QFileInfo(target).absolutePath()) && downloader.SaveDocument(target)))
        why = QStringLiteral("不能写入文件 %1").arg(target);
    if (!why.isEmpty()) {
        AddLog(QStringLiteral("操作终止：下载失败(%1)").arg(why));
        return;
    }
    Settings().IniFile().WriteString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"), m_update->UpdateMoment());
    AddLog(QStringLiteral("下载完毕"));
}
