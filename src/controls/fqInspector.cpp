/*
 * Shows captions beside values and edits the current row's value in place, with at most one editor
 * open at a time. A row change or a focus entry builds the editor with CreateEditor, fills it with
 * LoadEditor and lays it over the value cell. Changes in it set m_modified; PostEditor then writes
 * the text back to the row and calls OnEdited. CloseEditor posts nothing, so whoever wants the
 * input kept must call PostEditor first. The application's focus signal and event filter decide
 * when the inspector counts as left.
 */
#include "controls/fqInspector.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include "controls/ControlUtils.h"
#include "controls/LBCalcuEdit.h"
#include "controls/fqDatetimePicker.h"
#include "store/MessageBox.h"

namespace {

// LoadEditor and EditorText share this format, so that a posted date can be read back into the
// picker.
const QString RowDateFormat = QStringLiteral("yyyy-MM-dd");

// Captions on the caption colour, in the inspector's own text colour; values as the row shows them.
class CaptionDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every row as high as the inspector's row height, with or without its editor.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(),
                static_cast<const TfqInspector *>(parent())->RowHeight()};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The value column is painted by the style as usual, with only its text replaced by what
        // DisplayText gives.
        if (index.column() != 0) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            if (const TfqInspectorRow *row = static_cast<const TfqInspector *>(parent())->RowOf(index))
                opt.text = row->DisplayText();
            QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            return;
        }
        painter->fillRect(option.rect, ToQColor(TfqInspector::CaptionColor));
        painter->setPen(option.palette.color(QPalette::Text));
        // A caption cell 100 pixels wide leaves 95 for the text, and a longer caption is cut with
        // an ellipsis at that width.
        const QRect textRect = option.rect.adjusted(3, 0, -2, 0);
        const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                           Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
};

} // namespace

QString CheckRowWord(bool checked)
{
    return checked ? QStringLiteral("是") : QStringLiteral("否");
}

TfqInspectorRow::TfqInspectorRow(TfqInspector *inspector, TKind kind, const QString &caption)
    : QTreeWidgetItem(inspector), m_kind(kind)
{
    SetCaption(caption);
}

// The first rule that applies wins: the check word, then the number format, then the mask, else
// the plain text. A value that does not parse as a number falls through the format unchanged.
QString TfqInspectorRow::DisplayText() const
{
    const QString value = Text();
    if (m_kind == rkCheck)
        return CheckRowWord(value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    Currency number;
    if (!DisplayFormat.isEmpty() && Currency::tryParse(value.trimmed(), number))
        return FormatNumber(number, DisplayFormat);
    // Only the current row shows a masked value readable; elsewhere "abc1" is painted as "****". A
    // row that is in no tree stays masked too.
    if (m_kind == rkMasked) {
        const QTreeWidget *tree = treeWidget();
        if (!tree || tree->currentItem() != this)
            return QString(value.size(), QLatin1Char('*'));
    }
    return value;
}

TfqInspector::TfqInspector(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(2);
    setFrameShape(QFrame::NoFrame);
    setHeaderHidden(true);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setStretchLastSection(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemDelegate(new CaptionDelegate(this));
    // The view's own editing stays off, because OpenEditor places the editors itself as item
    // widgets.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    connect(this, &QTreeWidget::currentItemChanged, this, &TfqInspector::CurrentRowChanged);
    connect(qApp, &QApplication::focusChanged, this, &TfqInspector::FocusChanged);
    // A row removed under the editor takes the editor with it, unposted.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        // Without an editor the row is -1, which lies below any removed range, so nothing is
        // closed.
        const int row = m_editorRow ? indexOfTopLevelItem(m_editorRow) : -1;
        if (row >= first && row <= last) {
            m_modified = false;
            CloseEditor();
        }
    });
}

// The rows' editors are children of the inspector and go only after this destructor; one that has
// the focus hands it on as it goes, and the application's note of that must not reach an inspector
// that is no longer whole.
TfqInspector::~TfqInspector()
{
    disconnect(qApp, &QApplication::focusChanged, this, &TfqInspector::FocusChanged);
}

TfqInspectorRow *TfqInspector::AddRow(TfqInspectorRow::TKind kind, const QString &caption)
{
    auto *row = new TfqInspectorRow(this, kind, caption);
    row->setData(1, Qt::DisplayRole, QString());
    return row;
}

TfqInspectorRow *TfqInspector::FocusedRow() const
{
    // The cast relies on the tree holding nothing but TfqInspectorRow items; without a current
    // item the result is null.
    return static_cast<TfqInspectorRow *>(currentItem());
}

void TfqInspector::SetFocusedRow(TfqInspectorRow *row)
{
    setCurrentItem(row, 1);
}

int TfqInspector::VisibleRowCount() const
{
    int count = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        count += topLevelItem(i)->isHidden() ? 0 : 1;
    return count;
}

int TfqInspector::RowHeight() const
{
    // A font 18 pixels high gives rows of 26; one of 12 would give 20 and is raised to 22.
    return qMax(fontMetrics().height() + 8, 22);
}

void TfqInspector::SetInputEnabled(bool enabled)
{
    // Input not yet posted is dropped either way. When disabled, OpenEditor returns at once, so
    // the rows are left without an editor.
    m_inputEnabled = enabled;
    ReopenEditor();
}

// Builds the editor anew from the row, so that changes to its ReadOnly, Items or MaxLength take
// effect; unposted input is discarded.
void TfqInspector::ReopenEditor()
{
    m_modified = false;
    CloseEditor();
    if (FocusedRow())
        OpenEditor(FocusedRow());
}

QString TfqInspector::EditorText() const
{
    if (!m_editor)
        return {};
    if (auto *date = qobject_cast<TLBDatetimePicker *>(m_editor.data()))
        return date->date().toString(RowDateFormat);
    if (auto *edit = qobject_cast<QLineEdit *>(m_editor.data()))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(m_editor.data()))
        return combo->currentText();
    if (auto *check = qobject_cast<QCheckBox *>(m_editor.data()))
        return check->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    return {};
}

void TfqInspector::PostEditor()
{
    if (!m_editor || !m_editorRow)
        return;
    // A date row takes a date only: a typed text that is no date is refused, and the row shows its
    // own date again before the message (which takes the focus) is shown.
    if (auto *date = qobject_cast<TLBDatetimePicker *>(m_editor.data()); date && !date->date().isValid()) {
        // The message takes the focus, which can lead through FocusChanged back here; the flag
        // keeps a second message from opening over the first.
        if (m_refusingDate)
            return;
        m_refusingDate = true;
        LoadEditor(*m_editorRow);
        m_modified = false;
        ShowMsgBox(TLBDatetimePicker::NoDateMessage());
        m_refusingDate = false;
        return;
    }
    // An untouched editor neither writes to the row nor calls OnEdited. The date check stands
    // before this one because a refused text raises no dateChanged and so may leave m_modified
    // unset.
    if (!m_modified)
        return;
    // Cleared before the callback runs, so that a focus change caused by OnEdited does not post
    // the same edit twice.
    m_modified = false;
    m_editorRow->SetText(EditorText());
    if (OnEdited)
        OnEdited(this, m_editorRow);
}

void TfqInspector::CancelEditor()
{
    m_modified = false;
    if (m_editor && m_editorRow)
        LoadEditor(*m_editorRow);
}

// The old row is posted and its editor closed before OnChangeNode hears of the move, and the new
// editor opens last. While OnEdited runs here, FocusedRow() already gives the new row, so handlers
// must use the row they are passed.
void TfqInspector::CurrentRowChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    PostEditor();
    CloseEditor();
    auto *newRow = static_cast<TfqInspectorRow *>(current);
    if (OnChangeNode)
        OnChangeNode(this, static_cast<TfqInspectorRow *>(previous), newRow);
    if (newRow)
        OpenEditor(newRow);
    // A masked row's text depends on whether it is current, so both the row left and the row
    // entered need painting again.
    viewport()->update();
}

bool TfqInspector::Holds(QWidget *widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

void TfqInspector::FocusChanged(QWidget *, QWidget *now)
{
    // An editor's own pop-up (a pick list, a calendar) is no leaving.
    if (now && now->window()->windowType() == Qt::Popup)
        return;
    // Moves between the inspector and its editor change nothing here and raise neither OnEnter nor
    // OnExit. A null widget, as when the application loses the focus, counts as leaving.
    const bool inside = Holds(now);
    if (inside == m_hasFocus)
        return;
    m_hasFocus = inside;
    if (inside) {
        if (OnEnter)
            OnEnter(this);
        if (!m_editor && FocusedRow())
            OpenEditor(FocusedRow());
        return;
    }
    PostEditor();
    // Left alone, the row shows its value, not an editor; the editor goes once the focus change
    // that it may still be handling is over.
    QTimer::singleShot(0, this, [this] {
        // The focus may have returned before the timer fires; the editor then stays.
        if (!m_hasFocus)
            CloseEditor();
    });
    if (OnExit)
        OnExit(this);
}

// The editor is returned without a parent; setItemWidget in OpenEditor hands it to the view.
QWidget *TfqInspector::CreateEditor(TfqInspectorRow &row)
{
    switch (row.Kind()) {
    case TfqInspectorRow::rkPick: {
        auto *combo = new QComboBox;
        for (const TObjectString &item : std::as_const(row.Items))
            combo->addItem(item.Text, item.ID);
        // activated comes only from the user's choice, so the setCurrentIndex in LoadEditor posts
        // nothing.
        connect(combo, &QComboBox::activated, this, &TfqInspector::ChosenAtOnce);
        return combo;
    }
    case TfqInspectorRow::rkCheck: {
        auto *check = new QCheckBox;
        check->setAutoFillBackground(true);
        // toggled also follows changes made by code and keeps the word right, whereas clicked,
        // used for posting, comes only from the user.
        connect(check, &QCheckBox::toggled, check, [check](bool on) { check->setText(CheckRowWord(on)); });
        connect(check, &QCheckBox::clicked, this, &TfqInspector::ChosenAtOnce);
        return check;
    }
    case TfqInspectorRow::rkDate: {
        auto *date = new TLBDatetimePicker;
        connect(date, &QDateEdit::dateChanged, this, &TfqInspector::EditorChanged);
        return date;
    }
    case TfqInspectorRow::rkCalc: {
        auto *calc = new TLBCalcuEdit;
        calc->OnChange = [this](TLBCalcuEdit *) { EditorChanged(); };
        return calc;
    }
    case TfqInspectorRow::rkText:
    case TfqInspectorRow::rkCurrency:
    case TfqInspectorRow::rkMasked:
        break;
    }
    auto *edit = new QLineEdit;
    edit->setFrame(false);
    if (row.MaxLength > 0)
        edit->setMaxLength(row.MaxLength);
    connect(edit, &QLineEdit::textChanged, this, &TfqInspector::EditorChanged);
    return edit;
}

void TfqInspector::LoadEditor(const TfqInspectorRow &row)
{
    // The editors' change signals also fire while they are being filled; this flag makes
    // EditorChanged ignore them, so that loading does not count as an edit.
    m_loading = true;
    const QString text = row.Text();
    if (auto *date = qobject_cast<TLBDatetimePicker *>(m_editor.data())) {
        date->SetDate(QDate::fromString(text, RowDateFormat));
    } else if (auto *edit = qobject_cast<QLineEdit *>(m_editor.data())) {
        edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(m_editor.data())) {
        // A text missing from the list gives index -1, which leaves the box with no entry chosen.
        combo->setCurrentIndex(combo->findText(text));
    } else if (auto *check = qobject_cast<QCheckBox *>(m_editor.data())) {
        check->setChecked(text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        // Setting a state the box already has raises no toggled, so a new box for an unchecked row
        // would otherwise show no word.
        check->setText(CheckRowWord(check->isChecked()));
    }
    m_loading = false;
}

void TfqInspector::OpenEditor(TfqInspectorRow *row)
{
    if (!m_inputEnabled || row->ReadOnly || row->isHidden())
        return;
    QWidget *editor = CreateEditor(*row);
    editor->installEventFilter(this);
    // Set before LoadEditor is called, since that fills whatever m_editor points to.
    m_editor = editor;
    m_editorRow = row;
    m_modified = false;
    LoadEditor(*row);
    setItemWidget(row, 1, editor);
    // In place at once, not only at the next layout pass.
    editor->setGeometry(visualRect(indexFromItem(row, 1)));
    // The editor takes the focus only from the tree itself, so a row selected by code does not
    // pull the keyboard away from another control.
    if (hasFocus())
        editor->setFocus();
    // A click elsewhere in the window leaves the editor even where the click takes no focus.
    qApp->installEventFilter(this);
}

void TfqInspector::CloseEditor()
{
    if (!m_editor)
        return;
    // The application-wide filter is needed only while an editor is open.
    qApp->removeEventFilter(this);
    QWidget *editor = m_editor;
    // Both pointers are cleared before the widget goes, so that a focus change set off by its
    // removal finds no editor to post.
    m_editor = nullptr;
    TfqInspectorRow *row = m_editorRow;
    m_editorRow = nullptr;
    // A row no longer in the tree has no cell to release the widget from, so the editor is then
    // deleted directly.
    if (indexOfTopLevelItem(row) >= 0)
        removeItemWidget(row, 1);
    else
        editor->deleteLater();
}

// A pick or a flip is the whole edit.
void TfqInspector::ChosenAtOnce()
{
    // The edit must be marked first, because PostEditor skips an unmodified editor. Picking the
    // same entry again therefore posts as well.
    EditorChanged();
    PostEditor();
}

// OnEditChange is told of every change as it happens, OnEdited only once the value is posted.
void TfqInspector::EditorChanged()
{
    if (m_loading || !m_editorRow)
        return;
    m_modified = true;
    if (OnEditChange)
        OnEditChange(this, m_editorRow);
}

void TfqInspector::LeaveOnClickElsewhere(QWidget *target)
{
    // The editor's pop-ups and other windows are no part of the page.
    if (!m_editor || Holds(target) || target->window() != window())
        return;
    // Clearing the focus reaches FocusChanged, which posts the edit and then closes the editor.
    if (QWidget *focus = QApplication::focusWidget(); Holds(focus))
        focus->clearFocus();
}

bool TfqInspector::eventFilter(QObject *watched, QEvent *event)
{
    // Being installed on the application as well, the filter sees presses on widgets outside the
    // inspector; the press itself is passed on.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType())
        LeaveOnClickElsewhere(static_cast<QWidget *>(watched));
    // Enter and Escape are kept from the editor and do not close it: one posts, the other loads
    // the row's value again.
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PostEditor();
            return true;
        }
        if (key == Qt::Key_Escape) {
            CancelEditor();
            return true;
        }
        // A pick list keeps the arrow keys for its own entries; in the other editors they move to
        // the neighbouring row, where CurrentRowChanged swaps the editors.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && !qobject_cast<QComboBox *>(m_editor.data())) {
            const QModelIndex next = moveCursor(key == Qt::Key_Up ? MoveUp : MoveDown, Qt::NoModifier);
            if (next.isValid())
                setCurrentIndex(next.siblingAtColumn(1));
            return true;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}
