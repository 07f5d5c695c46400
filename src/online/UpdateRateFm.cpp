#include "online/UpdateRateFm.h"

#include "online/RateReplies.h"
#include "online/UpdateRate.h"
#include "store/Settings.h"
#include "store/platform/AtomicFile.h"
#include "store/platform/Folders.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString OptionSection = QStringLiteral("TUpdateRateFm");
const QString OptionKey = QStringLiteral("Option");
constexpr int DefaultOption = 11;
const int OptionBits[] = {0, 1, -1, 3}; // the fee item is not kept

} // namespace

TUpdateRateFm::TUpdateRateFm(const QString &webService, const QString &downloadHost, QWidget *parent)
    : TDialogForm(parent), m_downloadHost(downloadHost), m_update(std::make_unique<TRateUpdate>(webService))
{
    setObjectName(QStringLiteral("TUpdateRateFm"));
    setWindowTitle(QStringLiteral("获取理财信息"));
    resize(520, 420);
    auto *options = new QGroupBox(QStringLiteral(" 选项 "), this);
    auto *optionGrid = new QHBoxLayout(options);
    for (const QString &caption : {QStringLiteral("获取存款利率"), QStringLiteral("获取外汇汇率"), QStringLiteral("获取证券交易费率"),
                                   QStringLiteral("下载岚澄周刊")}) {
        auto *item = new QCheckBox(caption, options);
        optionGrid->addWidget(item);
        RzCheckGroup << item;
        connect(item, &QCheckBox::toggled, this, &TUpdateRateFm::CheckGroupChange);
    }
    auto *info = new QGroupBox(QStringLiteral(" 信息 "), this);
    auto *infoLayout = new QVBoxLayout(info);
    RzMemo = new QPlainTextEdit(info);
    RzMemo->setReadOnly(true);
    RzMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    infoLayout->addWidget(RzMemo);
    RzProgressBar = new QProgressBar(this);
    RzProgressBar->setRange(0, 100);
    RzProgressBar->hide();
    RzButtonUpdate = new QPushButton(QStringLiteral("更新"), this);
    RzButtonAbort = new QPushButton(QStringLiteral("中止"), this);
    RzButtonAbort->setEnabled(false);
    RzButtonHelp = new QPushButton(QStringLiteral("帮助"), this);
    RzButtonQuit = new QPushButton(QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(RzProgressBar, 1);
    for (QPushButton *button : {RzButtonUpdate, RzButtonAbort, RzButtonHelp, RzButtonQuit})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(options);
    layout->addWidget(info, 1);
    layout->addLayout(buttons);
    connect(RzButtonUpdate, &QPushButton::clicked, this, &TUpdateRateFm::RzButtonUpdateClick);
    connect(RzButtonAbort, &QPushButton::clicked, this, &TUpdateRateFm::RzButtonAbortClick);
    connect(RzButtonHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
    connect(RzButtonQuit, &QPushButton::clicked, this, &QDialog::close);
    m_update->OnLog = [this](const QString &line) { AddLog(line); };
    m_update->Downloader().OnProgress = [this](int progress, int) {
        RzProgressBar->show();
        RzProgressBar->setValue(progress);
    };
    LoadOptions();
}

TUpdateRateFm::~TUpdateRateFm() = default;

QString TUpdateRateFm::WeeklyFile()
{
    return PathJoin(Settings().InstallDir(), QStringLiteral("html/info.htm"));
}

void TUpdateRateFm::LoadOptions()
{
    const int option = Settings().IniFile().ReadInteger(OptionSection, OptionKey, DefaultOption);
    for (int i = 0; i < RzCheckGroup.size(); ++i)
        RzCheckGroup[i]->setChecked(OptionBits[i] >= 0 && (option >> OptionBits[i] & 1));
    CheckGroupChange();
}

void TUpdateRateFm::SaveOptions()
{
    int option = 0;
    for (int i = 0; i < RzCheckGroup.size(); ++i)
        if (OptionBits[i] >= 0 && RzCheckGroup[i]->isChecked())
            option |= 1 << OptionBits[i];
    Settings().IniFile().WriteInteger(OptionSection, OptionKey, option);
}

void TUpdateRateFm::CheckGroupChange()
{
    const bool any = std::any_of(RzCheckGroup.begin(), RzCheckGroup.end(), [](QCheckBox *item) { return item->isChecked(); });
    RzButtonUpdate->setEnabled(any && !RzButtonAbort->isEnabled());
}

void TUpdateRateFm::SetRunning(bool running)
{
    for (QCheckBox *item : RzCheckGroup)
        item->setEnabled(!running);
    RzButtonAbort->setEnabled(running);
    CheckGroupChange();
}

void TUpdateRateFm::AddLog(const QString &text)
{
    RzMemo->appendPlainText(text);
    RzMemo->verticalScrollBar()->setValue(RzMemo->verticalScrollBar()->maximum());
}

void TUpdateRateFm::RzButtonUpdateClick()
{
    SaveOptions();
    RzMemo->clear();
    SetRunning(true);
    const TRateKind kinds[] = {TRateKind::Deposit, TRateKind::Exchange, TRateKind::Fees};
    bool started = false;
    for (int i = 0; i < 3; ++i) {
        if (!RzCheckGroup[i]->isChecked() || (started && m_update->Aborted()))
            continue;
        started = true;
        m_count += m_update->Run(kinds[i]);
    }
    if (RzCheckGroup[3]->isChecked() && !(started && m_update->Aborted()))
        DownloadWeekly();
    if (m_update->Aborted())
        AddLog(QStringLiteral("操作终止：用户取消"));
    RzProgressBar->hide();
    SetRunning(false);
    AddLog(QString());
}

void TUpdateRateFm::RzButtonAbortClick()
{
    if (!RzButtonAbort->isEnabled())
        return;
    RzButtonAbort->setEnabled(false);
    m_update->Abort();
    if (m_weekly)
        m_weekly->Abort();
}

void TUpdateRateFm::DownloadWeekly()
{
    AddLog(QString(64, QLatin1Char('-')));
    AddLog(QStringLiteral("开始下载理财周刊"));
    TWebDownloader downloader(m_downloadHost);
    downloader.OnAccept = RatePageValidator;
    m_weekly = &downloader;
    const bool fetched = downloader.Download(m_downloadHost + QLatin1String(WeeklyPath));
    m_weekly = nullptr;
    const QString page = fetched ? downloader.GetPageHtml() : QString();
    const QString target = WeeklyFile();
    if (page.size() > WeeklyMinimumLength && QDir().mkpath(QFileInfo(target).absolutePath()) && downloader.SaveDocument(target)) {
        Settings().IniFile().WriteString(QStringLiteral("OnlineUpdate"), QStringLiteral("InfoMagazine"),
                                         m_update->GetServerTime().toString(QStringLiteral("yyyy-MM-dd")));
        AddLog(QStringLiteral("下载完毕"));
    } else if (!downloader.Aborted()) {
        AddLog(QStringLiteral("操作终止：下载失败"));
    }
}

void TUpdateRateFm::closeEvent(QCloseEvent *event)
{
    if (RzButtonAbort->isEnabled())
        event->ignore();
    else
        TDialogForm::closeEvent(event);
}

int ShowUpdateRate(const QString &webService, const QString &downloadHost)
{
    TUpdateRateFm dialog(webService, downloadHost);
    dialog.exec();
    return dialog.Count();
}
