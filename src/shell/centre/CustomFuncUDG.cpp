/*
 * Lets the user tick which quick functions a page offers. ShowCustomFuncDialog builds the dialog
 * from the caller's flags, runs it through the installed runner or else exec(), and copies the
 * ticks back when the result is Accepted. Until then the caller's flags are untouched.
 */
#include "shell/centre/CustomFuncUDG.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ControlUtils.h"

namespace {

// Holding the runner in a local static means it exists before its first use, whichever source file
// asks first. It starts empty, which ShowCustomFuncDialog takes as the sign to use exec().
TCustomFuncRunner &runner()
{
    static TCustomFuncRunner installed;
    return installed;
}

QPushButton *newButton(QWidget *parent, const QString &caption, const QString &name)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // A button in a dialog is auto-default unless told otherwise and would take Enter while
    // focused. With this off, Enter goes to btnOK wherever the focus is.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TCustomFuncDlg::TCustomFuncDlg(const std::vector<bool> &flags, const QStringList &names, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomFuncDlg"));
    setWindowTitle(QStringLiteral("定制快捷功能"));
    setFont(ProgramFont());
    ChkList = new QListWidget(this);
    ChkList->setObjectName(QStringLiteral("ChkList"));
    for (int i = 0; i < names.size(); ++i) {
        auto *item = new QListWidgetItem(names[i], ChkList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // The size test comes first so that a short flag list is not read past its end: with two
        // flags and five names, items 2 to 4 start unticked.
        item->setCheckState(size_t(i) < flags.size() && flags[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    }
    btnOK = newButton(this, QStringLiteral("确定"), QStringLiteral("btnOK"));
    btnCancel = newButton(this, QStringLiteral("取消"), QStringLiteral("btnCancel"));
    btnAll = newButton(this, QStringLiteral("全选"), QStringLiteral("btnAll"));
    btnNone = newButton(this, QStringLiteral("全部清除"), QStringLiteral("btnNone"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAll, &QPushButton::clicked, this, [this] { TickAll(true); });
    connect(btnNone, &QPushButton::clicked, this, [this] { TickAll(false); });

    auto *side = new QVBoxLayout;
    for (QPushButton *button : {btnOK, btnCancel, btnAll, btnNone})
        side->addWidget(button);
    side->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ChkList, 1);
    layout->addLayout(side);
    resize(320, 200);
}

void TCustomFuncDlg::TickAll(bool ticked)
{
    for (int i = 0; i < ChkList->count(); ++i)
        ChkList->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TCustomFuncDlg::ReadFlags(std::vector<bool> &flags) const
{
    // The loop stops at the shorter of the two, so flags beyond the names keep their values and
    // the vector is never resized.
    for (int i = 0; i < ChkList->count() && size_t(i) < flags.size(); ++i)
        flags[size_t(i)] = ChkList->item(i)->checkState() == Qt::Checked;
}

void SetCustomFuncRunner(TCustomFuncRunner run)
{
    runner() = std::move(run);
}

int ShowCustomFuncDialog(std::vector<bool> &flags, const QStringList &names)
{
    TCustomFuncDlg dialog(flags, names);
    const int result = runner() ? runner()(dialog) : dialog.exec();
    if (result == QDialog::Accepted)
        dialog.ReadFlags(flags);
    return result;
}
