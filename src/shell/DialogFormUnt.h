#pragma once
// The base of the program's dialogs: Enter moves to the next control, Esc closes, buttons get their
// glyphs by caption, help buttons open the dialog's help topic, and a closing dialog tells the
// current page to refresh when the data changed.

#include <QDialog>

class QPushButton;
class TFrameController;

class TDialogForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDialogForm(QWidget *parent = nullptr);

    TFrameController *FrameCtrl;

    // Nothing in the base; dialogs with coloured panels override it.
    virtual void ApplyColorScheme();
    // The glyph (and caption) of each handled button by its caption: the buttons among the dialog's
    // own controls, the Cancel, Help and Next buttons of a wizard bar among them, and the buttons
    // lying directly on a panel among them.
    virtual void SetButtonGlyphs();

    // Posts CM_REFRESHDATA to the current page when its stamp differs from ChangeCount, report
    // pages included.
    static void RefreshCurrentPage();
    // The input method chosen in the settings (it has no effect on Linux).
    QString GetImeName() const;
    // The help topic of the dialog's class.
    void ShowFormHelp();

    // The glyph and caption that SetButtonGlyphs gives one button.
    static void SetButtonGlyph(QPushButton *button);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Every way of closing the dialog ends here (accept, reject, Esc, the window's close button).
    void done(int result) override;
    // The dialog is closing: the current page refreshes when the data changed, unless it is a report.
    virtual void FormClose();

private:
    void PrepareControls();
    // The buttons of SetButtonGlyphs and of the help buttons.
    QList<QPushButton *> HandledButtons() const;

    bool m_prepared = false;
    bool m_centred = false;
};
