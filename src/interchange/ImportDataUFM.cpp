/*
 * Lets the user pick a file and the sections to import, runs the importer on them and reports the
 * outcome. ImportData opens the dialog; OK leads through CheckImportInput to RunImport, which
 * hands the file to a TImport and keeps its error text and item lists in members. BtnOkClick then
 * turns the result code and those members into a message, so RunImport has to come first. The
 * ticked options are loaded when the dialog is built and saved after a run that did not fail.
 */
#include "interchange/ImportDataUFM.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "interchange/Import.h"
#include "interchange/InOutServices.h"
#include "shell/MainCtrl.h"
#include "store/ErrProcess.h"
#include "store/MessageBox.h"
#include "store/Settings.h"

namespace {

// FormCreate loads and RunImport saves the options under this one name; both must use the same, or
// the ticks would not come back.
const QString OptionSection = QStringLiteral("TImportDataFm");

} // namespace

TImportDataFm::TImportDataFm(QWidget *parent)
    : TInOutDataFm(parent)
{
    setObjectName(QStringLiteral("ImportDataFm"));
    setWindowTitle(QStringLiteral("导入数据"));
    edBrowser = new QPushButton(QStringLiteral("浏览..."), ClientArea);
    edBrowser->setObjectName(QStringLiteral("edBrowser"));
    edBrowser->setAutoDefault(false);
    OPtionsGroup = new QGroupBox(QStringLiteral(" 导入数据选项 "), ClientArea);
    OPtionsGroup->setObjectName(QStringLiteral("OPtionsGroup"));
    CreateOptionBoxes(OPtionsGroup);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("导入文件名:"), ClientArea));
    auto *file = new QHBoxLayout;
    file->addWidget(edName, 1);
    file->addWidget(edBrowser);
    layout->addLayout(file);
    layout->addWidget(OPtionsGroup, 1);
    layout->addWidget(P);
    SetRunControls({BtnOk, BtnCancel, edName, edBrowser});
    connect(edBrowser, &QPushButton::clicked, this, &TImportDataFm::edBrowserClick);
    // Comes last because it fills the name field and ticks the option boxes, which have to exist
    // by then.
    FormCreate();
}

void TImportDataFm::FormCreate()
{
    // The extension as the export writes it: file names are case-sensitive here.
    edName->setText(DefaultFileName(QStringLiteral(".xml")));
    // This importer serves only to read the stored options; RunImport makes its own for the actual
    // import.
    TImport options;
    options.OptionSection = OptionSection;
    options.LoadOptions();
    ShowOptions(options.Options);
    P->hide();
}

// The checks run in order and the first that fails ends them with its own message, so the user
// corrects one thing at a time.
bool TImportDataFm::CheckImportInput()
{
    const QString fileName = edName->text().trimmed();
    if (fileName.isEmpty())
        return RefuseName(QStringLiteral("请输入导入文件路径和文件名！"));
    if (!QFileInfo::exists(fileName))
        return RefuseName(QStringLiteral("您输入的数据文件不存在！"));
    if (!AnyShownOptionChecked())
        return Refuse(chkAcctInfo, QStringLiteral("请至少选择一种导入数据！"));
    return true;
}

void TImportDataFm::BtnOkClick()
{
    if (!CheckImportInput())
        return;
    // Result codes: -2 means the user declined, -1 a failure with a reason in m_lastError, and 0 a
    // completed import.
    const int result = Locked([this] { return RunImport(); });
    if (result == -2) {
        // The user's No to one of the importer's questions: nothing failed.
        ShowMsgBox(QStringLiteral("没有导入任何数据。"), QString(), MB_OK | MB_ICONINFORMATION);
        reject();
        return;
    }
    // A refusal says why before it says that nothing was imported.
    const QString failure = m_lastError.isEmpty() ? QStringLiteral("导入失败！") : m_lastError + QStringLiteral("\n导入失败！");
    // SuccessText is built whatever the result; after a failure both of its lists are empty, so it
    // yields just the plain text.
    Finish(result, failure, QStringLiteral("E_01001"), SuccessText());
}

QString TImportDataFm::SuccessText() const
{
    if (m_passedOver.isEmpty() && m_storedOtherwise.isEmpty())
        return QStringLiteral("导入成功");
    constexpr int Shown = 10;
    // Lists at most ten items and then a line with the total: 12 items give ten lines and a
    // closing one that says 12, while exactly ten give no closing line.
    const auto listed = [](const QStringList &items) {
        QStringList lines = items.mid(0, Shown);
        if (items.size() > Shown)
            lines << QStringLiteral("……共%1项").arg(items.size());
        return lines.join(u'\n');
    };
    QStringList parts;
    if (!m_passedOver.isEmpty())
        parts << QStringLiteral("以下各项本程序不能记录，没有导入：\n") + listed(m_passedOver);
    if (!m_storedOtherwise.isEmpty())
        parts << QStringLiteral("以下各项与文件所写不同：\n") + listed(m_storedOtherwise);
    return QStringLiteral("导入完成，") + parts.join(QStringLiteral("\n"));
}

int TImportDataFm::RunImport()
{
    const QString fileName = edName->text().trimmed();
    TImport importer;
    importer.OptionSection = OptionSection;
    importer.Options = CheckedOptions();
    // The dialog's OK does not say what the file will do to the book: the importer asks.
    importer.Confirm = true;
    TWindowProgress progress(this);
    importer.Progress = &progress;
    const int result = importer.ImportFile(fileName);
    // All three members are set on every run, so a second try in the same dialog does not show the
    // error or the items of the one before.
    m_lastError = result == -1 ? importer.LastError : QString();
    m_passedOver = result == 0 ? importer.PassedOver : QStringList();
    m_storedOtherwise = result == 0 ? importer.StoredOtherwise : QStringList();
    // A negative result is logged only when the importer left a text, and its options are not
    // saved.
    if (result >= 0)
        importer.SaveOptions();
    else if (!importer.LastError.isEmpty())
        TErrProcess::WriteLog(QStringLiteral("导入失败：%1（%2）").arg(importer.LastError, fileName));
    return result;
}

// Returns the dialog's own result, not the importer's code. The page is refreshed only after
// Accepted, and only when a main controller exists.
int ImportData(QWidget *owner)
{
    TImportDataFm dialog(owner);
    const int result = dialog.exec();
    if (result == QDialog::Accepted)
        if (TMainCtrl *ctrl = MainCtrl())
            ctrl->RefreshCurrentPage();
    return result;
}
