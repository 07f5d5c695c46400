#pragma once
// The cell editors of the data grids: one factory per column kind. The grid asks the factory of the
// focused column's kind for an editor, hands it the cell's edit value and takes the value back when
// the edit ends; a button column (a pick list) also asks it to drop its list down. Without a factory
// of its own a kind gets the plain line edit.

#include <QVariant>
#include <memory>

#include "controls/GridColumn.h"

class QWidget;

class IGridEditorFactory
{
public:
    virtual ~IGridEditorFactory() = default;
    virtual QWidget *CreateEditor(QWidget *parent, const TGridColumn &column) const = 0;
    virtual void SetEditValue(QWidget *editor, const QVariant &value) const = 0;
    virtual QVariant EditValue(QWidget *editor) const = 0;
    // Drops the editor's list down (the edit button of a pick-list cell); nothing for other editors.
    virtual void DropDown(QWidget *editor) const {}
    // Why the cell cannot take what the editor holds (a date or amount that cannot be read); empty
    // when it can. A refused editor stays open with its text after the message.
    virtual QString Refusal(QWidget *editor) const { return {}; }
};

// A borderless line edit holding the cell's text.
class TPlainEditorFactory : public IGridEditorFactory
{
public:
    QWidget *CreateEditor(QWidget *parent, const TGridColumn &column) const override;
    void SetEditValue(QWidget *editor, const QVariant &value) const override;
    QVariant EditValue(QWidget *editor) const override;
};

std::shared_ptr<IGridEditorFactory> PlainEditorFactory();
