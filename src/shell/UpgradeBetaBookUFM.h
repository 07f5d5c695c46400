#pragma once
// The window shown while a book older than 4.06 is upgraded: what is being done and how far it is.
// It has no window buttons; the upgrade closes it when it ends.

#include <QDialog>

#include "shell/MainHost.h"

class QLabel;
class QProgressBar;

class TUpgradeBetaBookFm final : public QDialog, public IUpgradeProgress
{
    Q_OBJECT
public:
    // The caption names the book, as an upgrade of a 4.0 test version unless its version is "4.05".
    TUpgradeBetaBookFm(QWidget *owner, const QString &bookName, const QString &bookVersion);

    QObject *Window() override { return this; }
    void SetInfo(const QString &text) override;
    // n parts further; a negative n starts again at 0.
    void StepProgress(int step) override;

    QLabel *lblInfo;
    QProgressBar *RzProgressBar;

protected:
    bool event(QEvent *event) override;
};
