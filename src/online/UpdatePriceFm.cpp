/*
 * Provides the options and the run logic of two pages that fetch prices, one for securities and
 * one for funds. The shared base builds the radio buttons and date pickers, checks the dates in
 * Run() and passes the chosen mode to m_update, whose log and progress come back through
 * callbacks. The securities page adds the choice of held securities and of local files, which it
 * feeds in through BeforeRun() and m_files. A radio button's index is also its grid row and its
 * Item value, so the order of the labels given to the constructor must match those constants.
 */
#include "online/UpdatePriceFm.h"

#include "controls/fqDatetimePicker.h"
#include "online/PriceUpdate.h"
#include "shell/FileChooser.h"
#include "store/Clock.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/platform/Folders.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Where the securities page keeps its check box between sessions: read in its constructor, written
// in BeforeRun().
const QString OptionSection = QStringLiteral("TUpdateSecuPriceFm");
const QString OptionKey = QStringLiteral("Option");
constexpr int LongestPeriodDays = 30; // the end and the 30 days before it

} // namespace

TUpdatePriceFm::TUpdatePriceFm(TPriceReplyKind kind, const QString &webService, const QStringList &items, QWidget *parent)
    : TUpdatePage(parent), m_update(std::make_unique<TPriceUpdate>(kind, webService))
{
    RzRadioGroup = new QGroupBox(QStringLiteral(" 选项 "), this);
    m_grid = new QGridLayout(RzRadioGroup);
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new QRadioButton(items[i], RzRadioGroup);
        RzRadioItems << item;
        m_grid->addWidget(item, i, 0);
        // toggled fires for the button that goes off as well as for the one that goes on; acting
        // on the latter alone handles a change once.
        connect(item, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RzRadioGroupClick();
        });
    }
    const auto picker = [this] {
        auto *edit = new TLBDatetimePicker(RzRadioGroup);
        edit->SetDate(Clock::today());
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 40);
        return edit;
    };
    RzDTESomeDay = picker();
    RzDTEBeginDay = picker();
    RzDTEEndDay = picker();
    m_grid->addWidget(RzDTESomeDay, ItemDay, 1);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("从"), RzRadioGroup));
    period->addWidget(RzDTEBeginDay);
    period->addWidget(new QLabel(QStringLiteral("到"), RzRadioGroup));
    period->addWidget(RzDTEEndDay);
    m_grid->addLayout(period, ItemPeriod, 1);
    m_grid->setColumnStretch(2, 1);
    SetOptions(RzRadioGroup);
    m_update->OnLog = [this](const QString &line) { AddLog(line); };
    m_update->OnProgress = [this](int value) { ShowProgress(value); };
    m_update->Downloader().OnProgress = [this](int progress, int) { ShowProgress(progress); };
    // The options are locked for as long as a run lasts, so the file list that Run() walks cannot
    // be exchanged under it.
    connect(this, &TUpdatePage::RunningChanged, RzRadioGroup, &QWidget::setDisabled);
    // Checked only now because the toggled handler reaches the three pickers, which must exist by
    // then. During this constructor the virtual call runs the base version, so a derived page has
    // to call RzRadioGroupClick() again for its own controls.
    RzRadioItems[ItemLatest]->setChecked(true);
    RzRadioGroupClick();
}

TUpdatePriceFm::~TUpdatePriceFm() = default;

int TUpdatePriceFm::Selected() const
{
    for (int i = 0; i < RzRadioItems.size(); ++i)
        if (RzRadioItems[i]->isChecked())
            return i;
    // No button is checked; Run() ends in its default branch for this value.
    return -1;
}

void TUpdatePriceFm::RzRadioGroupClick()
{
    RzDTESomeDay->setEnabled(Selected() == ItemDay);
    RzDTEBeginDay->setEnabled(Selected() == ItemPeriod);
    RzDTEEndDay->setEnabled(Selected() == ItemPeriod);
}

// Tells whether the picker holds a date; if not, the focus is moved there before the message, so
// the user can type at once after closing it.
bool TUpdatePriceFm::DateGiven(TLBDatetimePicker *picker, const QString &message)
{
    if (picker->date().isValid())
        return true;
    picker->setFocus();
    ShowMsgBox(message);
    return false;
}

void TUpdatePriceFm::Run()
{
    m_update->Reset();
    const int item = Selected();
    if (item == ItemDay && !DateGiven(RzDTESomeDay, QStringLiteral("请输入日期！")))
        return;
    QDate begin, end;
    if (item == ItemPeriod) {
        if (!DateGiven(RzDTEBeginDay, QStringLiteral("请输入开始日期！")) || !DateGiven(RzDTEEndDay, QStringLiteral("请输入结束日期！")))
            return;
        begin = RzDTEBeginDay->date();
        end = RzDTEEndDay->date();
        if (begin > end) {
            RzDTEBeginDay->setFocus();
            ShowMsgBox(QStringLiteral("开始日期不能大于结束日期，请重新输入！"));
            return;
        }
        // Too long a period is shortened from its start, not refused: 1 January to 15 March 2023
        // is 73 days, so the start moves to 13 February. The picker is set as well, so the page
        // shows the period that is really fetched.
        if (begin.daysTo(end) > LongestPeriodDays) {
            begin = end.addDays(-LongestPeriodDays);
            RzDTEBeginDay->SetDate(begin);
        }
    }
    // Placed after the date checks, so a run that is refused stores no option.
    BeforeRun();
    switch (item) {
    // The results are added to m_count, which therefore grows over all runs of the page.
    case ItemLatest: m_count += m_update->RunLatest(); break;
    case ItemDay: m_count += m_update->RunDay(RzDTESomeDay->date()); break;
    case ItemPeriod: m_count += m_update->RunPeriod(begin, end); break;
    case ItemFiles:
        // The abort is tested before each file, so cancelling skips the files that remain while
        // those already read stay counted. With no file chosen the loop does nothing.
        for (const QString &file : m_files)
            if (!m_update->Aborted())
                m_count += m_update->RunFile(file);
        break;
    default: return;
    }
    if (m_update->Aborted())
        AddLog(QStringLiteral("操作终止：用户取消"));
}

void TUpdatePriceFm::Abort() { m_update->Abort(); }

// --- The securities page ---------------------------------------------------------------------------

TUpdateSecuPriceFm::TUpdateSecuPriceFm(const QString &webService, QWidget *parent)
    : TUpdatePriceFm(TPriceReplyKind::Securities, webService,
                     {QStringLiteral("自动获取最新价格"), QStringLiteral("自动获取某天的价格"), QStringLiteral("自动获取一段时间的价格"),
                      QStringLiteral("从指定文件中读入价格")},
                     parent)
{
    setObjectName(QStringLiteral("TUpdateSecuPriceFm"));
    setWindowTitle(QStringLiteral("获取证券价格"));
    RzCBOnlyHave = new QCheckBox(QStringLiteral("仅获取持仓证券价格"), RzRadioGroup);
    // Defaults to checked when the setting has not been stored yet.
    RzCBOnlyHave->setChecked(Settings().IniFile().ReadBool(OptionSection, OptionKey, true));
    OptionGrid()->addWidget(RzCBOnlyHave, ItemLatest, 1);
    RzEFile = new QPlainTextEdit(RzRadioGroup);
    RzEFile->setReadOnly(true);
    RzEFile->setEnabled(false);
    RzEFile->setFixedHeight(RzEFile->fontMetrics().height() * 2 + 10);
    RzBBBrowseFile = new QPushButton(QStringLiteral("浏览"), RzRadioGroup);
    auto *files = new QHBoxLayout;
    files->addWidget(RzEFile, 1);
    files->addWidget(RzBBBrowseFile);
    OptionGrid()->addLayout(files, ItemFiles, 1, 1, 2);
    connect(RzBBBrowseFile, &QPushButton::clicked, this, &TUpdateSecuPriceFm::RzBBBrowseFileClick);
    // The call in the base constructor could not reach this class's override, so the browse button
    // gets its first state here.
    RzRadioGroupClick();
}

void TUpdateSecuPriceFm::RzRadioGroupClick()
{
    TUpdatePriceFm::RzRadioGroupClick();
    if (RzBBBrowseFile)
        RzBBBrowseFile->setEnabled(Selected() == ItemFiles);
}

void TUpdateSecuPriceFm::RzBBBrowseFileClick()
{
    TFileChoice choice;
    choice.Caption = QStringLiteral("选择价格文件");
    choice.Filter = QStringLiteral("价格文件(*.xml;*.txt)|*.xml;*.txt");
    choice.DefaultExt = QStringLiteral(".xml");
    choice.InitialDir = PathJoin(Settings().InstallDir(), QStringLiteral("Data/Stock"));
    const QStringList chosen = ChooseFiles(this, choice);
    // Leaving the chooser without a file keeps the earlier choice; a new choice replaces it as a
    // whole.
    if (chosen.isEmpty())
        return;
    m_files = chosen;
    RzEFile->setPlainText(m_files.join(QLatin1Char('\n')));
}

void TUpdateSecuPriceFm::BeforeRun()
{
    // The setting is stored when a run starts, not when the box is clicked. It applies to every
    // kind of run, although the box stands in the row of the latest prices.
    Settings().IniFile().WriteBool(OptionSection, OptionKey, RzCBOnlyHave->isChecked());
    m_update->OnlyHeld = RzCBOnlyHave->isChecked();
}

// --- The fund page ---------------------------------------------------------------------------------

TUpdateFundPriceFm::TUpdateFundPriceFm(const QString &webService, QWidget *parent)
    : TUpdatePriceFm(TPriceReplyKind::Funds, webService,
                     {QStringLiteral("自动获取最新净值"), QStringLiteral("自动获取某天的净值"), QStringLiteral("自动获取一段时间的净值")},
                     parent)
{
    // With three labels there is no button for files, so the file branch of Run() is not reached
    // from this page; the base constructor has already set up everything else.
    setObjectName(QStringLiteral("TUpdateFundPriceFm"));
    setWindowTitle(QStringLiteral("获取基金净值"));
}
