#pragma once
// The progress pop-up of long operations that run on the UI thread: a borderless window on top of
// the others with a text and a bar. At most one exists; ShowProgress creates it on demand and closes
// it when the work is done. The pop-up also takes CM_PROGRESSSTEP (one more part done) and
// CM_PROGRESSTOTAL (wParam parts, when positive). Esc on the pop-up raises its abort flag, which the
// operation may read between its steps; a fresh pop-up starts without it.

#include <QWidget>

class QLabel;
class QProgressBar;

class TProgressForm : public QWidget
{
    Q_OBJECT
public:
    explicit TProgressForm(QWidget *parent = nullptr);

    QLabel *RzPanel1;
    QProgressBar *RzProgressBar;
    bool Aborted() const { return m_aborted; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_aborted = false;
};

// Total parts and done parts, and a text unless it is empty; equal counts close the pop-up.
// Pending events are processed so that the pop-up paints.
void ShowProgress(int total, int done, const QString &text = {});
void CloseProgress();
// The open pop-up takes the input of the whole program until it closes: for work that runs off the
// window's thread while the window paints and answers, so that nothing else starts meanwhile.
void HoldInputWhileProgress();
// Opens the pop-up with the text and a bar that shows work going on, taking the input of the whole
// program at once (nothing reaches the windows before it closes), and processes nothing: for a wait
// whose caller turns the event loop. CloseProgress closes it.
void ShowWaitNote(const QString &text);
// The pop-up while it is open.
TProgressForm *ProgressForm();
// Whether the user asked the open pop-up to stop.
bool ProgressAborted();
