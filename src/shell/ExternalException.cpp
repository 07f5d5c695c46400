/*
 * Presents an error report for the user to copy or mail, with the support address taken from the
 * custom settings file. ReportUnexpectedError composes a new report and ShowLastCrashReport takes
 * one already stored under UserRoot(); both end in ShowCrashReport, which opens the modal dialog.
 * The dialog itself only displays and copies the text it is given.
 */
#include "shell/ExternalException.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "shell/platform/CrashReport.h"
#include "store/ErrProcess.h"
#include "store/LBIniFile.h"
#include "store/Settings.h"
#include "store/platform/Folders.h"

QString SupportMailAddress()
{
    const TLBIniFile custom(Settings().GetCustomFile());
    const QString address = custom.ReadStringNoDef(QStringLiteral("Ledgerbay"), QStringLiteral("SupportMail")).trimmed();
    // The value is trimmed before this test, so an entry of blanks counts as not set and the
    // built-in address is used.
    return address.isEmpty() ? QStringLiteral("support@fernquill.example") : address;
}

TExternalExceptionFm::TExternalExceptionFm(const QString &report, QWidget *parent)
    : TDialogForm(parent)
{
    setObjectName(QStringLiteral("ExternalExceptionFm"));
    setWindowTitle(QStringLiteral("未知错误"));
    setFont(ProgramFont());
    imgIcon = new QLabel(this);
    imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    lblDesc = new QLabel(QStringLiteral("程序遇到了一个意外的错误。请将下面的错误信息复制到电子邮件中发送给我们的技术支持，以便我们改正这个错误。"
                                        "信息只保存在您的电脑上，您不发送就不会离开您的电脑。"),
                         this);
    lblDesc->setWordWrap(true);
    const QString mail = SupportMailAddress();
    // The label is rich text, so an "&" or "<" in the configured address would be read as markup
    // if it were not escaped. The single arg call fills both places of %1, the link target and the
    // visible text.
    urlSupport = new QLabel(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(mail.toHtmlEscaped()), this);
    urlSupport->setObjectName(QStringLiteral("urlSupport"));
    urlSupport->setTextFormat(Qt::RichText);
    // Lets Qt pass the mailto link to the desktop's mail program; otherwise the label would only
    // emit linkActivated, which nothing here handles.
    urlSupport->setOpenExternalLinks(true);
    auto *box = new QGroupBox(QStringLiteral(" 错误信息 "), this);
    memoInfo = new QPlainTextEdit(report, box);
    memoInfo->setObjectName(QStringLiteral("memoInfo"));
    // Blocks editing but still lets the user select and copy parts of the report.
    memoInfo->setReadOnly(true);
    memoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoInfo->setMinimumSize(460, 220);
    (new QVBoxLayout(box))->addWidget(memoInfo);
    btnOk = new QPushButton(QStringLiteral("关闭"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCopy = new QPushButton(QStringLiteral("复制到剪贴板"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCopy, &QPushButton::clicked, this, &TExternalExceptionFm::CopyToClipboard);

    auto *top = new QHBoxLayout;
    top->addWidget(imgIcon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(lblDesc);
    texts->addWidget(urlSupport);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnOk);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(box, 1);
    layout->addLayout(buttons);
}

void TExternalExceptionFm::CopyToClipboard()
{
    // The selection only shows the user what was taken: the clipboard gets the full text from
    // toPlainText, whatever was selected before.
    memoInfo->selectAll();
    QApplication::clipboard()->setText(memoInfo->toPlainText());
}

void ShowCrashReport(const QString &report)
{
    // An empty report means there is nothing to show, so callers can pass on what TakeCrashReport
    // returned without testing it.
    if (report.isEmpty())
        return;
    // With no active window the parent is null and the dialog stands on its own. It lives on the
    // stack, so exec must return before the report and its controls are released.
    TExternalExceptionFm form(report, QApplication::activeWindow());
    form.exec();
}

void ReportUnexpectedError(const QString &errorKind, const QString &message)
{
    // Built before anything is written, because both outcomes need it: a successful write shows
    // what TakeCrashReport returns for the same folder, a failed one shows this text directly.
    const QString report = CrashReportText(errorKind, message, NotedActivePage());
    // A report that cannot be written (a full disk) is shown all the same.
    ShowCrashReport(WriteCrashReport(UserRoot(), report) ? TakeCrashReport(UserRoot()) : report);
}

void ShowLastCrashReport()
{
    // When no report is waiting and the text is empty, no dialog appears.
    ShowCrashReport(TakeCrashReport(UserRoot()));
}
