/*
 * Lets the user choose a target file, an account, a period and the kinds of data, then runs the
 * export with them. The constructor builds two tabbed pages and ends by filling in defaults and
 * the option boxes remembered from the last successful run. Pressing OK checks the input, settles
 * whether the file may be created or overwritten, copies the choices into a fresh TExport and
 * starts it. A result of -1 means that nothing was exported and the dialog simply stays with the
 * user; other results are reported.
 */
#include "interchange/ExportDataUFM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/PickListFill.h"
#include "controls/fqDatetimePicker.h"
#include "interchange/Export.h"
#include "interchange/InOutServices.h"
#include "store/Clock.h"
#include "store/ErrProcess.h"
#include "store/MessageBox.h"
#include "store/Utils.h"

namespace {

// The key under which the option boxes are kept. FormCreate loads with it and PrepareExport sets
// it for saving, so both must use the same one.
const QString OptionSection = QStringLiteral("TExportDataFm");

QLabel *caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

// A new file of the name can be made where the user points (it is removed again at once).
bool CanCreate(const QString &fileName)
{
    QFile probe(fileName);
    // NewOnly makes the open fail when the file already exists, so the remove below can only hit
    // the empty file made here.
    if (!probe.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

} // namespace

TExportDataFm::TExportDataFm(QWidget *parent)
    : TInOutDataFm(parent)
{
    setObjectName(QStringLiteral("ExportDataFm"));
    setWindowTitle(QStringLiteral("数据导出"));

    RzPageControl1 = new QTabWidget(ClientArea);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    tbsOptions = new QWidget;
    tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
    RzPageControl1->addTab(TabSheet1, QStringLiteral("基本"));
    RzPageControl1->addTab(tbsOptions, QStringLiteral("数据选项"));

    // The name field is not created here; it already exists in the base form and is moved onto
    // this page.
    edName->setParent(TabSheet1);
    btnBrowser = new QPushButton(QStringLiteral("浏览..."), TabSheet1);
    btnBrowser->setObjectName(QStringLiteral("btnBrowser"));
    // Inside a dialog Qt makes push buttons auto-default; switched off, Enter does not open the
    // file browser.
    btnBrowser->setAutoDefault(false);
    cbAddTransType = new QComboBox(TabSheet1);
    cbAddTransType->setObjectName(QStringLiteral("cbAddTransType"));
    cbAddTransType->addItems({QStringLiteral("增加"), QStringLiteral("删除并覆盖")});
    cbAccount = new QComboBox(TabSheet1);
    cbAccount->setObjectName(QStringLiteral("cbAccount"));
    dpkBeginDate = new TLBDatetimePicker(TabSheet1);
    dpkBeginDate->setObjectName(QStringLiteral("dpkBeginDate"));
    dpkEndDate = new TLBDatetimePicker(TabSheet1);
    dpkEndDate->setObjectName(QStringLiteral("dpkEndDate"));
    chkUpdateAcctBala = new QCheckBox(QStringLiteral("导入时更新账户余额"), TabSheet1);
    chkUpdateAcctBala->setObjectName(QStringLiteral("chkUpdateAcctBala"));

    auto *basic = new QGridLayout(TabSheet1);
    basic->addWidget(caption(QStringLiteral("导出文件名称:"), TabSheet1), 0, 0);
    auto *file = new QHBoxLayout;
    file->addWidget(edName, 1);
    file->addWidget(btnBrowser);
    basic->addLayout(file, 0, 1);
    basic->addWidget(caption(QStringLiteral("导入时时间段内数据"), TabSheet1), 1, 0);
    basic->addWidget(cbAddTransType, 1, 1);
    basic->addWidget(caption(QStringLiteral("导出数据账户:"), TabSheet1), 2, 0);
    basic->addWidget(cbAccount, 2, 1);
    basic->addWidget(caption(QStringLiteral("导出数据起止日期:"), TabSheet1), 3, 0);
    auto *period = new QHBoxLayout;
    period->addWidget(dpkBeginDate, 1);
    period->addWidget(caption(QStringLiteral("到"), TabSheet1));
    period->addWidget(dpkEndDate, 1);
    basic->addLayout(period, 3, 1);
    basic->addWidget(chkUpdateAcctBala, 4, 1);
    basic->setRowStretch(5, 1);
    CreateOptionBoxes(tbsOptions);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(RzPageControl1, 1);
    layout->addWidget(P);
    SetRunControls({BtnOk, BtnCancel});
    connect(btnBrowser, &QPushButton::clicked, this, &TExportDataFm::btnBrowserClick);
    // Must come last: it sets values in the widgets created above and shows options in the boxes
    // made by CreateOptionBoxes.
    FormCreate();
}

void TExportDataFm::FormCreate()
{
    edName->setText(DefaultFileName(QStringLiteral(".xml")));
    cbAddTransType->setCurrentIndex(0);
    chkUpdateAcctBala->setChecked(true);
    FillAccounts();
    dpkEndDate->SetDate(Clock::today());
    // The default period runs from 1 January of the current year to today; opened on 15 August
    // 2024 it is 2024-01-01 to 2024-08-15.
    dpkBeginDate->SetDate(QDate(Clock::today().year(), 1, 1));
    // This exporter writes nothing; it serves only to read the remembered options.
    TExport options;
    options.OptionSection = OptionSection;
    options.LoadOptions();
    ShowOptions(options.Options);
    P->hide();
}

void TExportDataFm::FillAccounts()
{
    TObjectStrings accounts;
    FillAcctStrings(0, 3, accounts);
    cbAccount->clear();
    // The item's data 0 becomes FilterAcctID 0, which the exporter takes as every account.
    cbAccount->addItem(QStringLiteral("<所有账户>"), 0);
    for (const TObjectString &account : accounts)
        cbAccount->addItem(account.Text, account.ID);
    cbAccount->setCurrentIndex(0);
}

bool TExportDataFm::CheckExportInput()
{
    if (edName->text().trimmed().isEmpty())
        return RefuseName(QStringLiteral("请输入导出文件名！"));
    // Without this check an empty selection would give no item data, which toInt turns into 0, and
    // so export all accounts.
    if (cbAccount->currentIndex() < 0)
        return Refuse(cbAccount, QStringLiteral("请选择需要导出数据的账户！"));
    for (TLBDatetimePicker *picker : {dpkBeginDate, dpkEndDate})
        if (!IsValidDate(DateToDateTime(picker->date())))
            return Refuse(picker, QStringLiteral("请输入正确的日期格式！"));
    // Equal dates pass, so a single day can be exported.
    if (dpkBeginDate->date() > dpkEndDate->date())
        return Refuse(dpkEndDate, QStringLiteral("请输入正确的时间段，结束日期不能小于开始日期！"));
    if (!AnyShownOptionChecked())
        return Refuse(chkAcctInfo, QStringLiteral("请至少选择一种导出数据！"));
    return true;
}

void TExportDataFm::BtnOkClick()
{
    if (!CheckExportInput())
        return;
    // -1 comes from RunExport itself, when the name was refused or overwriting declined; the user
    // has had a message or a question by then, so Finish is skipped. ExportFile reports 0 or -2.
    const int result = Locked([this] { return RunExport(); });
    if (result != -1)
        Finish(result, QStringLiteral("导出失败！"), QStringLiteral("E_00902"), QStringLiteral("导出成功"));
}

int TExportDataFm::RunExport()
{
    // The checked (trimmed) name is the one written.
    const QString fileName = edName->text().trimmed();
    // Only a new name is probed. An existing file needs the user's consent instead, and it keeps
    // its content until ExportFile renames the finished document over it.
    if (!QFileInfo::exists(fileName)) {
        if (!CanCreate(fileName)) {
            // Enabled before the focus is set, because Qt gives no focus to a disabled widget.
            SetRunControlsEnabled(true);
            edName->setFocus();
            ShowErrorMsg(QStringLiteral("创建导出文件出现错误，请重新输入导出文件名！"), QStringLiteral("E_00901"));
            return -1;
        }
    } else if (!AskYesNo(QStringLiteral("文件已经存在，是否覆盖？"))) {
        return -1;
    }
    TExport exporter;
    PrepareExport(exporter);
    TWindowProgress progress(this);
    exporter.Progress = &progress;
    const int result = exporter.ExportFile(fileName);
    // The options are remembered only after a successful export; a failed one logs its reason and
    // leaves the saved options alone.
    if (result >= 0)
        exporter.SaveOptions();
    else
        TErrProcess::WriteLog(QStringLiteral("导出失败：%1（%2）").arg(exporter.LastError, fileName));
    return result;
}

void TExportDataFm::PrepareExport(TExport &exporter) const
{
    exporter.OptionSection = OptionSection;
    exporter.Options = CheckedOptions();
    // The list position counts from 0 and the mode from 1: adding is 1, delete and overwrite is 2.
    // WritePeriod compares with 2, so the order of the items must not change.
    exporter.SetAddTransType(cbAddTransType->currentIndex() + 1);
    // The box asks for the opposite of the setting: ticked means the balance is not kept. In mode
    // 1 with the box cleared, WritePeriod writes no period element; in mode 2 the box does not
    // affect that.
    exporter.SetKeepAcctOnlineBala(!chkUpdateAcctBala->isChecked());
    exporter.FilterAcctID = cbAccount->currentData().toInt();
    exporter.FilterBeginDate = dpkBeginDate->date();
    exporter.FilterEndDate = dpkEndDate->date();
}

int ExportData(QWidget *owner)
{
    TExportDataFm dialog(owner);
    return dialog.exec();
}
