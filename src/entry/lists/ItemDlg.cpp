/*
 * Supplies the frame, buttons and save cycle shared by the item dialogs, leaving fields and
 * storage to the derived class. The save buttons go through CheckAndSave, which calls the virtual
 * CheckInput and then SaveItem, and records a success in m_savedAny and m_lastSaved. Those two
 * members, not the dialog's result code, decide what Run returns.
 */
#include "entry/lists/ItemDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "entry/EntryWidgets.h"
#include "store/MessageBox.h"

TItemDlg::TItemDlg(const QString &caption, QWidget *parent) : TDialogForm(parent)
{
    setWindowTitle(caption);
    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFrameShape(QFrame::StyledPanel);
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Keeps Enter in a field from triggering a save or cancel through Qt's automatic default
        // button.
        b->setAutoDefault(false);
        b->setMinimumWidth(92);
        return b;
    };
    btnSaveNew = button("btnSaveNew", QStringLiteral("保存并新添"));
    btnSaveExit = button("btnSaveExit", QStringLiteral("保存并退出"));
    btnCancel = button("btnCancel", QStringLiteral("取消并退出"));
    btnHelp = button("btnHelp", QStringLiteral("帮助"));
    // The button keeps its whole caption beside the cancel glyph.
    SetTag(btnCancel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnSaveNew);
    buttons->addWidget(btnSaveExit);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(RzPanel1, 1);
    layout->addLayout(buttons);

    connect(btnSaveNew, &QPushButton::clicked, this, &TItemDlg::SaveAndNew);
    connect(btnSaveExit, &QPushButton::clicked, this, &TItemDlg::SaveAndExit);
    connect(btnCancel, &QPushButton::clicked, this, &TItemDlg::CancelAndExit);
    connect(btnHelp, &QPushButton::clicked, this, &TDialogForm::ShowFormHelp);
}

int TItemDlg::Run(int none)
{
    exec();
    return m_savedAny ? m_lastSaved : none;
}

bool TItemDlg::CheckAndSave()
{
    if (!CheckInput())
        return false;
    const int id = SaveItem();
    // Returning before the members are touched preserves an earlier success: after saving id 7, a
    // failed second entry still lets Run return 7.
    if (id <= 0)
        return false;
    m_savedAny = true;
    m_lastSaved = id;
    return true;
}

void TItemDlg::SaveAndNew()
{
    if (!CheckAndSave())
        return;
    RefreshCurrentPage();
    // Reached only after a successful save, so a refused entry keeps its text.
    ClearForNew();
}

void TItemDlg::SaveAndExit()
{
    if (CheckAndSave())
        accept();
}

void TItemDlg::CancelAndExit()
{
    done(m_savedAny ? Accepted : Rejected);
}

// QDialog's accept and reject both end here, Esc included: after one "save and new", Esc arrives
// as Rejected and leaves as Accepted.
void TItemDlg::done(int result)
{
    // However the dialog closes, an entry saved in it counts.
    TDialogForm::done(m_savedAny ? Accepted : result);
}

bool TItemDlg::Warn(QWidget *field, const QString &text)
{
    ShowMsgBox(text);
    if (field) {
        field->setFocus();
        // Only line edits have text to select; for other fields the cast gives null and the focus
        // alone is set.
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            edit->selectAll();
    }
    return false;
}

void TItemDlg::ApplyColorScheme()
{
    TDialogForm::ApplyColorScheme();
    ColourPanel(*RzPanel1, scDialogPanel);
}
