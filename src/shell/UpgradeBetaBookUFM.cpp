/*
 * Shows the progress of a book upgrade, fed in two ways: by direct calls of SetInfo and
 * StepProgress, and by posted or sent messages that event() turns into the same bar movements. A
 * total message sets the range and starts at 0, and step messages then advance it by one.
 */
#include "shell/UpgradeBetaBookUFM.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "store/platform/WindowMessage.h"

TUpgradeBetaBookFm::TUpgradeBetaBookFm(QWidget *owner, const QString &bookName, const QString &bookVersion)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("UpgradeBetaBookFm"));
    setFont(ProgramFont());
    setWindowTitle((bookVersion.trimmed() == QLatin1String("4.05") ? QStringLiteral("正在升级4.0账簿 ")
                                                                   : QStringLiteral("正在升级4.0测试版账簿 "))
                   + bookName);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    RzProgressBar = new QProgressBar(this);
    RzProgressBar->setObjectName(QStringLiteral("RzProgressBar"));
    RzProgressBar->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(RzProgressBar);
    resize(380, 100);
    // Shown without a modal loop, so the constructor returns at once and the upgrade can go on.
    show();
}

void TUpgradeBetaBookFm::SetInfo(const QString &text)
{
    lblInfo->setText(QStringLiteral("此操作可能会花费较长的时间，请耐心等待...") + QLatin1Char('\n') + text);
}

void TUpgradeBetaBookFm::StepProgress(int step)
{
    if (step < 0)
        RzProgressBar->setValue(0);
    else
        RzProgressBar->setValue(std::min(RzProgressBar->maximum(), RzProgressBar->value() + step));
}

bool TUpgradeBetaBookFm::event(QEvent *event)
{
    if (TMessageEvent *message = TMessageEvent::Of(event)) {
        if (message->Msg == CM_PROGRESSTOTAL && message->WParam > 0) {
            RzProgressBar->setRange(0, int(message->WParam));
            RzProgressBar->setValue(0);
        } else if (message->Msg == CM_PROGRESSSTEP) {
            StepProgress(1);
        }
        // Messages with another Msg also end here and do not reach QDialog.
        return true;
    }
    return QDialog::event(event);
}
