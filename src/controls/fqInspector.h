#pragma once
// The property pane of the registers: a flat white two-column tree (caption, value) whose caption
// column stands on a light warm grey and whose divider cannot be dragged.
//
// Its rows are TfqInspectorRow items of one kind each (text, pick list, check, currency, date,
// calculator, masked text). The focused row of an inspector that takes input carries an editor of
// its kind in the value column. Typing in the editor marks the edit as changed (OnEditChange); the
// edit is finished, and the editor's text stored in the row, when the user presses Enter, picks an
// entry of a pick list or flips a check, moves to another row, or takes the focus out of the
// inspector (OnEdited fires only for an edit that changed something). Escape drops the editor's text.
// The editor shows only while the inspector has the focus; otherwise every row shows its value.

#include <QPointer>
#include <QTreeWidget>
#include <functional>

#include "controls/PickListFill.h"

class TfqInspector;

// How a check row shows its value: "是" or "否".
QString CheckRowWord(bool checked);

class TfqInspectorRow : public QTreeWidgetItem
{
public:
    enum TKind { rkText, rkPick, rkCheck, rkCurrency, rkDate, rkCalc, rkMasked };

    TfqInspectorRow(TfqInspector *inspector, TKind kind, const QString &caption);

    TKind Kind() const { return m_kind; }
    QString Caption() const { return text(0); }
    void SetCaption(const QString &caption) { setText(0, caption); }
    // The row's value as the row stores it ("True"/"False" for a check row, "yyyy-MM-dd" for dates).
    QString Text() const { return data(1, Qt::EditRole).toString(); }
    void SetText(const QString &text) { setData(1, Qt::EditRole, text); }
    bool Visible() const { return !isHidden(); }
    void SetVisible(bool visible) { setHidden(!visible); }

    int Tag = 0;           // rows with a Tag above 0 take text in the input method
    bool ReadOnly = false; // shown without an editor
    int MaxLength = 0;     // text rows: at most this many characters (0: no limit)
    // A number row's display format ("#,##0.00", as the calculator edit takes it); empty: the text.
    QString DisplayFormat;
    // The entries of a pick row: the text shown and the id it stands for.
    TObjectStrings Items;

    // What the value column shows: masked rows '*' for every character unless the row is focused,
    // check rows "是" or "否", rows with a display format their number in it.
    QString DisplayText() const;

private:
    TKind m_kind;
};

class TfqInspector : public QTreeWidget
{
    Q_OBJECT
public:
    // The background of the caption column (red 239, green 235, blue 231).
    static constexpr int CaptionColor = 15199215;

    explicit TfqInspector(QWidget *parent = nullptr);
    ~TfqInspector() override;

    TfqInspectorRow *AddRow(TfqInspectorRow::TKind kind, const QString &caption);
    TfqInspectorRow *FocusedRow() const;
    TfqInspectorRow *RowOf(const QModelIndex &index) const
    {
        return static_cast<TfqInspectorRow *>(itemFromIndex(index));
    }
    void SetFocusedRow(TfqInspectorRow *row);
    // The rows not hidden, and the height of one row.
    int VisibleRowCount() const;
    int RowHeight() const;
    // The caption column's width (the divider).
    int DividerPos() const { return columnWidth(0); }
    void SetDividerPos(int pixels) { setColumnWidth(0, pixels); }

    // Without input the rows only show their values: no editor opens.
    bool InputEnabled() const { return m_inputEnabled; }
    void SetInputEnabled(bool enabled);

    // The open editor of the focused row; nullptr when none.
    QWidget *Editor() const { return m_editor; }
    // The editor's value as row text.
    QString EditorText() const;
    // Finishes the edit: a changed value goes into the row and OnEdited fires.
    void PostEditor();
    // Drops the editor's changes (what Escape does).
    void CancelEditor();
    // A new editor on the focused row, for a row whose value or entries were set anew.
    void ReopenEditor();
    bool EditModified() const { return m_modified; }

    // Events, attached and detached by the page: focus entering and leaving the inspector (its editor
    // included), a change of the editor's text, a finished changed edit, and a change of the
    // focused row.
    std::function<void(TfqInspector *)> OnEnter;
    std::function<void(TfqInspector *)> OnExit;
    std::function<void(TfqInspector *, TfqInspectorRow *)> OnEditChange;
    std::function<void(TfqInspector *, TfqInspectorRow *)> OnEdited;
    std::function<void(TfqInspector *, TfqInspectorRow *oldRow, TfqInspectorRow *newRow)> OnChangeNode;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CurrentRowChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void FocusChanged(QWidget *old, QWidget *now);
    bool Holds(QWidget *widget) const;
    // A press on another part of the window takes the focus from the editor, so that it closes.
    void LeaveOnClickElsewhere(QWidget *target);
    void OpenEditor(TfqInspectorRow *row);
    void CloseEditor();
    QWidget *CreateEditor(TfqInspectorRow &row);
    void LoadEditor(const TfqInspectorRow &row);
    void EditorChanged();
    void ChosenAtOnce();

    bool m_inputEnabled = true;
    bool m_loading = false;
    bool m_modified = false;
    bool m_refusingDate = false; // while a date text is being refused
    bool m_hasFocus = false;
    QPointer<QWidget> m_editor;
    TfqInspectorRow *m_editorRow = nullptr;
};
