#pragma once
// The item dialogs of the list pages (persons, currencies, exchange rates): the dialog's fields on a
// panel in the scheme's "DialogPanel" colour and the buttons "保存并新添", "保存并退出", "取消并退出"
// and "帮助".
// - "保存并退出": the checks, the save, then the dialog ends with OK.
// - "保存并新添": the checks, the save, the current page is asked to refresh, the saved id is
//   remembered and the dialog is emptied for the next entry.
// - "取消并退出" (and Esc): ends with OK when something was saved in the dialog, else with Cancel.
// A failed check or save keeps the dialog open. Run gives back the last saved id, or the caller's
// "none" value when nothing was saved.

#include "shell/DialogFormUnt.h"

class QFrame;
class QPushButton;

class TItemDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TItemDlg(const QString &caption, QWidget *parent = nullptr);

    QFrame *RzPanel1;         // the fields go here (the derived dialog gives it its layout)
    QPushButton *btnSaveNew;  // "保存并新添"
    QPushButton *btnSaveExit; // "保存并退出"
    QPushButton *btnCancel;   // "取消并退出"
    QPushButton *btnHelp;     // "帮助"

    bool SavedAny() const { return m_savedAny; }
    int LastSavedId() const { return m_lastSaved; }
    // Shows the dialog modally; the last saved id, or none when nothing was saved.
    int Run(int none);

    void SaveAndNew();
    void SaveAndExit();
    void CancelAndExit();

    void ApplyColorScheme() override;

protected:
    // The checks in their order: the first failure warns, focuses its field and answers false.
    virtual bool CheckInput() = 0;
    // Writes the entry; its id, or 0 or less when the save failed (the dialog told the user).
    virtual int SaveItem() = 0;
    // Empties the fields for a new entry.
    virtual void ClearForNew() = 0;

    // A warning box (the default caption) with the focus on the field afterwards.
    static bool Warn(QWidget *field, const QString &text);
    void done(int result) override;

private:
    bool CheckAndSave();

    bool m_savedAny = false;
    int m_lastSaved = 0;
};
