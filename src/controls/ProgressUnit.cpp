#include "controls/ProgressUnit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"
#include "store/platform/WindowMessage.h"

namespace {

QPointer<TProgressForm> progressForm;

} // namespace

TProgressForm::TProgressForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setFixedSize(359, 53);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(3);
    RzPanel1 = new QLabel(QStringLiteral("  正在处理数据..."), this);
    RzPanel1->setFont(ProgramFont());
    RzProgressBar = new QProgressBar(this);
    RzProgressBar->setTextVisible(true);
    layout->addWidget(RzPanel1);
    layout->addWidget(RzProgressBar);
    setFocusPolicy(Qt::StrongFocus);
}

bool TProgressForm::event(QEvent *event)
{
    if (TMessageEvent *message = TMessageEvent::Of(event)) {
        if (message->Msg == CM_PROGRESSSTEP) {
            RzProgressBar->setValue(std::min(RzProgressBar->value() + 1, RzProgressBar->maximum()));
            return true;
        }
        if (message->Msg == CM_PROGRESSTOTAL) {
            if (message->WParam > 0)
                RzProgressBar->setMaximum(int(message->WParam));
            return true;
        }
    }
    return QWidget::event(event);
}

void TProgressForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_aborted = true;
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShowProgress(int total, int done, const QString &text)
{
    if (total == done) {
        CloseProgress();
        return;
    }
    if (!progressForm) {
        progressForm = new TProgressForm;
        CenterOnScreen(progressForm);
        progressForm->show();
        progressForm->raise();
    }
    progressForm->RzProgressBar->setRange(0, std::max(total, 0));
    progressForm->RzProgressBar->setValue(std::clamp(done, 0, std::max(total, 0)));
    if (!text.isEmpty())
        progressForm->RzPanel1->setText(QStringLiteral("  ") + text);
    QCoreApplication::processEvents();
}

void CloseProgress()
{
    delete progressForm.data();
}

void HoldInputWhileProgress()
{
    if (!progressForm || progressForm->windowModality() == Qt::ApplicationModal)
        return;
    progressForm->hide();
    progressForm->setWindowModality(Qt::ApplicationModal);
    progressForm->show();
    progressForm->raise();
    progressForm->activateWindow();
    progressForm->setFocus();
}

void ShowWaitNote(const QString &text)
{
    const bool open = progressForm;
    if (!open) {
        progressForm = new TProgressForm;
        CenterOnScreen(progressForm);
    }
    progressForm->RzProgressBar->setRange(0, 0);
    progressForm->RzPanel1->setText(QStringLiteral("  ") + text);
    if (open) {
        HoldInputWhileProgress();
        return;
    }
    progressForm->setWindowModality(Qt::ApplicationModal);
    progressForm->show();
    progressForm->raise();
    progressForm->activateWindow();
    progressForm->setFocus();
}

TProgressForm *ProgressForm()
{
    return progressForm;
}

bool ProgressAborted()
{
    return progressForm && progressForm->Aborted();
}
