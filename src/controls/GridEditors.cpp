/*
 * Provides the fallback cell editor, a frameless line edit that takes the value as text and hands
 * its text back unparsed. The text starts fully selected, so typing replaces it.
 */
#include "controls/GridEditors.h"

#include <QLineEdit>

QWidget *TPlainEditorFactory::CreateEditor(QWidget *parent, const TGridColumn &column) const
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(column.Alignment | Qt::AlignVCenter);
    return edit;
}

void TPlainEditorFactory::SetEditValue(QWidget *editor, const QVariant &value) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(value.toString());
        edit->selectAll();
    }
}

QVariant TPlainEditorFactory::EditValue(QWidget *editor) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    return edit ? QVariant(edit->text()) : QVariant();
}

std::shared_ptr<IGridEditorFactory> PlainEditorFactory()
{
    // One instance serves all columns, as the factory has no state of its own.
    static const auto plain = std::make_shared<TPlainEditorFactory>();
    return plain;
}
