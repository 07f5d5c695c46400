/*
 * Adapts the pick list, calculator and date controls to the grid's editor interface. CreateEditor
 * builds a frameless control, SetEditValue loads the cell's value into it, and EditValue turns its
 * state back into what the row set stores. The methods receive a plain QWidget and cast it to
 * their own control, so an editor of another type is ignored or yields an empty value. The
 * calculator and date factories hold no state and are shared by all callers.
 */
#include "controls/GridCellEditors.h"

#include <QDate>

#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/fqDatetimePicker.h"
#include "store/Currency.h"

namespace {

const QString CellDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

// ---- pick list ----

TPickListEditorFactory::TPickListEditorFactory(TFill fill) : m_fill(std::move(fill))
{
}

QWidget *TPickListEditorFactory::CreateEditor(QWidget *parent, const TGridColumn &column) const
{
    auto *list = new TLBDropDownList(parent);
    list->setFrame(false);
    if (m_fill)
        m_fill(*list, column);
    return list;
}

void TPickListEditorFactory::SetEditValue(QWidget *editor, const QVariant &value) const
{
    if (auto *list = qobject_cast<TLBDropDownList *>(editor)) {
        bool ok = false;
        const int key = value.toInt(&ok);
        // Key -1 stands for no item, so a null value or one that is not an integer does not end up
        // selecting the item with id 0.
        list->SetKey(ok && !value.isNull() ? key : -1);
    }
}

QVariant TPickListEditorFactory::EditValue(QWidget *editor) const
{
    auto *list = qobject_cast<TLBDropDownList *>(editor);
    // A key that matches none of the items is returned as an empty value, not stored as an id.
    if (!list || list->IndexOfKey(list->Key()) < 0)
        return QVariant();
    return QVariant(qint64(list->Key()));
}

void TPickListEditorFactory::DropDown(QWidget *editor) const
{
    if (auto *list = qobject_cast<TLBDropDownList *>(editor))
        list->DropDown(QChar(), false);
}

// ---- calculator ----

QWidget *TCalcEditorFactory::CreateEditor(QWidget *parent, const TGridColumn &column) const
{
    auto *edit = new TLBCalcuEdit(parent);
    edit->setFrame(false);
    edit->setAlignment(column.Alignment | Qt::AlignVCenter);
    edit->Decimals = column.Decimals;
    return edit;
}

void TCalcEditorFactory::SetEditValue(QWidget *editor, const QVariant &value) const
{
    if (auto *edit = qobject_cast<TLBCalcuEdit *>(editor)) {
        edit->setText(value.toString());
        // Writing the parsed value back replaces the cell's raw text with the edit's own form of
        // the amount.
        edit->SetValue(edit->Value());
        edit->selectAll();
    }
}

QVariant TCalcEditorFactory::EditValue(QWidget *editor) const
{
    auto *edit = qobject_cast<TLBCalcuEdit *>(editor);
    if (!edit)
        return QVariant();
    // The raw integer avoids rounding through a float: 1,234.50 is returned as 12345000.
    return QVariant(qint64(edit->Value().raw()));
}

void TCalcEditorFactory::DropDown(QWidget *editor) const
{
    if (auto *edit = qobject_cast<TLBCalcuEdit *>(editor))
        edit->DropDown();
}

// ---- date ----

QWidget *TDateEditorFactory::CreateEditor(QWidget *parent, const TGridColumn &) const
{
    auto *picker = new TLBDatetimePicker(parent);
    picker->setFrame(false);
    return picker;
}

void TDateEditorFactory::SetEditValue(QWidget *editor, const QVariant &value) const
{
    if (auto *picker = qobject_cast<TLBDatetimePicker *>(editor)) {
        // The first ten characters are the date part, so "2005-05-01 08:30:00" is read as
        // "2005-05-01" and the time is dropped.
        const QDate date = QDate::fromString(value.toString().left(10), CellDateFormat);
        if (!picker->SetDate(date))
            picker->SetDate(QDate::currentDate());
        // A date typed into the cell replaces the whole date.
        picker->selectAll();
    }
}

QVariant TDateEditorFactory::EditValue(QWidget *editor) const
{
    auto *picker = qobject_cast<TLBDatetimePicker *>(editor);
    if (!picker)
        return QVariant();
    // A text that is no date is no value the cell takes: it keeps its date.
    return picker->CommitTyping() ? QVariant(picker->date().toString(CellDateFormat)) : QVariant(picker->text());
}

QString TDateEditorFactory::Refusal(QWidget *editor) const
{
    auto *picker = qobject_cast<TLBDatetimePicker *>(editor);
    return picker && !picker->CommitTyping() ? TLBDatetimePicker::NoDateMessage() : QString();
}

void TDateEditorFactory::DropDown(QWidget *editor) const
{
    if (auto *picker = qobject_cast<TLBDatetimePicker *>(editor))
        picker->DropDown();
}

std::shared_ptr<IGridEditorFactory> CalcEditorFactory()
{
    // Created on first use and kept for the whole run; callers share this one object.
    static const auto calc = std::make_shared<TCalcEditorFactory>();
    return calc;
}

std::shared_ptr<IGridEditorFactory> DateEditorFactory()
{
    static const auto date = std::make_shared<TDateEditorFactory>();
    return date;
}

std::shared_ptr<IGridEditorFactory> DefaultEditorFactory(TColumnKind kind)
{
    switch (kind) {
    case TColumnKind::Calc:
        return CalcEditorFactory();
    case TColumnKind::Date:
        return DateEditorFactory();
    // PickList lands here too, because its editor needs a fill function that only the page can
    // supply.
    default:
        return PlainEditorFactory();
    }
}
