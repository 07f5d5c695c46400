/*
 * Offers the plug-ins known to TPluginList in a one-page dialog and then runs the chosen one with
 * operation 1. Run is the way in: it calls Start, which refreshes the list and preselects a bank,
 * shows the dialog, and looks the chosen ID up again in the same list. The plug-in runs only after
 * the dialog has been destroyed. The Back button calls an updater function shared by the whole
 * program and refills the list when that reports a change.
 */
#include "entry/wizards/UNewOnlineBankAcct.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/WizardCtrl.h"
#include "interchange/PlugInOptUT.h"

namespace {

// A static inside the function is built on its first use, so an updater can be installed at any
// point of start-up. The reference lets the setter and the button work on the same object.
std::function<bool()> &pluginUpdater()
{
    static std::function<bool()> installed;
    return installed;
}

QLabel *navyLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(palette);
    return label;
}

} // namespace

TNewOnlineBankAcct::TNewOnlineBankAcct(QWidget *parent)
    : TAcctGuideMain(parent)
    , m_plugins(std::make_unique<TPluginList>())
{
    setWindowTitle(QStringLiteral("新建网银联网账户"));
    QWidget *page = AddPage(QStringLiteral("Default"));
    QGroupBox *group = NewGroup(QStringLiteral(" 建立网银联网账户 "), page);
    Label1 = new QLabel(QStringLiteral("网银列表"), group);
    cbBankList = new QComboBox(group);
    cbBankList->setObjectName(QStringLiteral("cbBankList"));
    cbBankList->setEditable(false);
    lbInfo = new QLabel(group);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);
    Label2 = navyLabel(QStringLiteral("请您从网银列表中选择您将建立的联网账户所属网银，"), group);
    Label3 = navyLabel(QStringLiteral("在您确定后系统将自动联网并取得您的账户列表。"), group);
    Image1 = new QLabel(group);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(16, 16);
    GetImage(QStringLiteral("light"), Image1);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(12, 16, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(2, 1);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(cbBankList, 0, 2);
    grid->addWidget(lbInfo, 1, 1, 1, 2);
    grid->addWidget(Image1, 2, 0, Qt::AlignTop);
    grid->addWidget(Label2, 2, 1, 1, 2);
    grid->addWidget(Label3, 3, 1, 1, 2);
    grid->setRowStretch(4, 1);
    // A widget accepts no new layout while it still has one, so a layout the group came with must
    // go first; deleting null does nothing.
    delete group->layout();
    group->setLayout(grid);
    auto *layout = NewPageLayout(page);
    layout->addWidget(group);

    // No notebook: both buttons are enabled and go straight to their events.
    WizardCtrl->SetCaptionOfBack(QStringLiteral("更新插件"));
    WizardCtrl->SetCaptionOfNext(QStringLiteral("完成"));
    WizardCtrl->SetCaptionOfFinish(QStringLiteral("完成"));
    WizardCtrl->OnBackClick = [this](TWizardCtrl *, bool &) { WizardCtrlBackClick(); };
    setFixedSize(440, 300);
}

TNewOnlineBankAcct::~TNewOnlineBankAcct() = default;

void TNewOnlineBankAcct::SetPluginUpdater(std::function<bool()> updater)
{
    pluginUpdater() = std::move(updater);
}

bool TNewOnlineBankAcct::Run(int bankId)
{
    // Copied by value because the plug-in list belongs to the wizard, which ends with the inner
    // block, before the plug-in runs.
    TPlugin chosen;
    {
        TNewOnlineBankAcct wizard;
        wizard.Start(bankId);
        if (wizard.exec() != QDialog::Accepted)
            return false;
        const int index = wizard.m_plugins->IndexOfID(wizard.ChosenBank());
        if (index < 0)
            return false;
        chosen = *wizard.m_plugins->GetItem(index);
    }
    return RunPluginOnline(chosen, {}, {}, {}, 1);
}

void TNewOnlineBankAcct::Start(int bankId)
{
    m_result = 0;
    FillBankList();
    // The first entry is the fallback: when findData below finds no entry with bankId, this
    // selection stays. An empty list gets -1, which CheckInput refuses.
    cbBankList->setCurrentIndex(cbBankList->count() > 0 ? 0 : -1);
    const int index = cbBankList->findData(bankId);
    if (index >= 0)
        cbBankList->setCurrentIndex(index);
}

void TNewOnlineBankAcct::FillBankList()
{
    m_plugins->Refresh();
    cbBankList->clear();
    for (int i = 0; i < m_plugins->GetCount(); ++i)
        cbBankList->addItem(m_plugins->GetItem(i)->Name, m_plugins->GetItem(i)->ID);
    lbInfo->setText(m_plugins->GetCount() > 0 ? QString() : QStringLiteral("没有发现网银插件，请联网更新插件"));
}

int TNewOnlineBankAcct::ChosenBank() const
{
    return cbBankList->currentIndex() < 0 ? 0 : cbBankList->currentData().toInt();
}

bool TNewOnlineBankAcct::CheckInput()
{
    if (cbBankList->currentIndex() < 0)
        return Refuse(QStringLiteral("请选择联网银行！"), cbBankList);
    return true;
}

void TNewOnlineBankAcct::WizardCtrlBackClick()
{
    // The first test asks whether an updater is installed, as calling an empty std::function
    // throws; the second call runs it. After a refill the first plug-in is selected, whatever was
    // chosen before.
    if (pluginUpdater() && pluginUpdater()()) {
        FillBankList();
        cbBankList->setCurrentIndex(cbBankList->count() > 0 ? 0 : -1);
    }
}
