#pragma once
// The program's own cell editors, dropped over a grid cell: the pick-list edit writes the chosen
// item's id, the calculator edit the exact fixed-point amount (the raw value, never a float), the
// date edit the date. A grid uses the calculator and date editors for its Calc and Date columns
// unless the page sets factories of its own; a pick-list column needs its items, so the page sets a
// TPickListEditorFactory that fills the list for the column.

#include <functional>
#include <memory>

#include "controls/GridEditors.h"

class TLBDropDownList;

class TPickListEditorFactory : public IGridEditorFactory
{
public:
    // Fills the editor's items for the column it is dropped over.
    using TFill = std::function<void(TLBDropDownList &list, const TGridColumn &column)>;
    explicit TPickListEditorFactory(TFill fill);

    QWidget *CreateEditor(QWidget *parent, const TGridColumn &column) const override;
    // The cell's value is the item's id; an empty cell shows no item.
    void SetEditValue(QWidget *editor, const QVariant &value) const override;
    // The chosen id; no chosen item gives an empty cell.
    QVariant EditValue(QWidget *editor) const override;
    void DropDown(QWidget *editor) const override;

private:
    TFill m_fill;
};

class TCalcEditorFactory : public IGridEditorFactory
{
public:
    QWidget *CreateEditor(QWidget *parent, const TGridColumn &column) const override;
    // The cell's text ("1,234.50"); a text that is no number starts at 0.
    void SetEditValue(QWidget *editor, const QVariant &value) const override;
    // The amount's raw fixed-point value (qint64, × 10000): the row set keeps it as it stands.
    QVariant EditValue(QWidget *editor) const override;
    void DropDown(QWidget *editor) const override;
};

class TDateEditorFactory : public IGridEditorFactory
{
public:
    QWidget *CreateEditor(QWidget *parent, const TGridColumn &column) const override;
    // The cell's "yyyy-MM-dd" text; an empty or invalid cell starts at today.
    void SetEditValue(QWidget *editor, const QVariant &value) const override;
    // The date as "yyyy-MM-dd".
    QVariant EditValue(QWidget *editor) const override;
    void DropDown(QWidget *editor) const override;
    // A typed text that is no date: "请输入正确的日期格式".
    QString Refusal(QWidget *editor) const override;
};

std::shared_ptr<IGridEditorFactory> CalcEditorFactory();
std::shared_ptr<IGridEditorFactory> DateEditorFactory();
// The editor a column kind gets when the page set none: calculator, date edit or the plain line edit.
std::shared_ptr<IGridEditorFactory> DefaultEditorFactory(TColumnKind kind);
