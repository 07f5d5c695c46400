/*
 * Keeps lists of texts with integer keys and runs the pop-up in which the user chooses one.
 * RunPopup fires OnDropDown, shows a TDropFM over the items and returns the outcome; each DropDown
 * turns that into a key, fires OnCloseUp if the key changed and may post a Tab. The edit stores
 * key and text itself, while the grid variant writes them through the caller's references. Loading
 * the edit resets its key, so a key has to be set again afterwards.
 */
#include "controls/LBDropDownList.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolButton>

#include "controls/ControlUtils.h"
#include "controls/DropFM.h"
#include "controls/PopupHook.h"
#include "model/DicTableUT.h"
#include "store/BaseQuery.h"
#include "store/Exception.h"

namespace {

// Posted rather than sent, so the Tab arrives after the current handler has returned to the event
// loop; the event queue owns the event and deletes it.
void postTab(QWidget *target)
{
    if (target)
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

} // namespace

// --- TPickListCore -----------------------------------------------------------------------------

TPickListCore::~TPickListCore() = default;

void TPickListCore::AddItem(const QString &text, int key)
{
    const int i = IndexOfKey(key);
    if (i >= 0)
        Items[i].Text = text;
    else
        Items.push_back({text, key});
}

// Can be called repeatedly, since nothing is added once an item has key 0. The part after '@' is
// the colour, which SplitItem takes off again. Prepending shifts the other items, so an index
// found earlier no longer fits.
void TPickListCore::InsertNoneItem()
{
    if (AllowNone && IndexOfKey(0) < 0)
        Items.prepend({DisplayNoneText + QLatin1Char('@') + QLatin1String(NoneItemColorText), 0});
}

int TPickListCore::IndexOfKey(int key) const
{
    for (int i = 0; i < Items.size(); ++i)
        if (Items[i].Key == key)
            return i;
    return -1;
}

// True means the list now holds at most the none-item and the caller has to append the rows. Both
// fields are checked before Items is cleared, so a missing field or a closed data set leaves the
// old items in place.
bool TPickListCore::ReadDataset()
{
    if (!Dataset || !Dataset->Active())
        return false;
    if (!Dataset->FindField(KeyField))
        throw Exception(QStringLiteral("keyfield不存在"));
    if (!Dataset->FindField(DispField))
        throw Exception(QStringLiteral("Dispfield不存在"));
    Items.clear();
    InsertNoneItem();
    return true;
}

void TPickListCore::ReloadAfterAddNew()
{
    if (!Dataset)
        return;
    // If reopening throws, the old items remain and the new record's key may have no item in the
    // list.
    try {
        if (!DatasetSQL.isEmpty()) {
            Dataset->Close();
            Dataset->OpenSQL(DatasetSQL);
        }
        LoadFromDataset();
    } catch (const std::exception &) {
    }
}

namespace {

void appendRows(TPickListCore &list, TBaseQuery &q)
{
    // Rows are appended without a check for equal keys. IndexOfKey returns the first match, so
    // behind a none-item a row with key 0 is not found by its key.
    for (q.First(); !q.Eof(); q.Next())
        list.Items.push_back({q.FieldByName(list.DispField)->AsString(), q.FieldByName(list.KeyField)->AsInteger()});
}

} // namespace

TPickListCore::TDropResult TPickListCore::RunPopup(QObject *sender, int key, bool search, QChar firstChar,
                                                   const QRect &screenRect)
{
    TDropResult result;
    // Runs first so that a handler can still change Items; the none-item is put back after it and
    // before the form is filled.
    if (OnDropDown)
        OnDropDown(sender);
    auto form = std::make_unique<TDropFM>();
    Popup = form.get();
    form->ShowAddNew(bool(OnAddNew));
    InsertNoneItem();
    form->Fill(Items);
    form->Items = &Items;
    form->Key = key;
    form->resize(form->width(), form->HeightForRows(int(Items.size())));
    if (search && !Items.isEmpty() && !firstChar.isNull())
        form->PreSearch(firstChar);
    result.Accepted = form->PositionAndShow(screenRect) == QDialog::Accepted;
    // Key and tag are copied out while the form still exists; it is destroyed before OnAddNew
    // runs, so the owner's code there works with the pop-up gone.
    result.Key = form->Key;
    result.Tag = Tag(form.get());
    form->Items = nullptr;
    Popup = nullptr;
    form.reset();
    if (result.Accepted && OnAddNew && result.Tag == TDropFM::TagAddNew) {
        result.AddedNew = true;
        // The id starts at 0 and the flag at true. An owner that leaves the id at 0 or clears the
        // flag makes both DropDown methods skip the reload and keep the old key.
        OnAddNew(sender, result.NewId, result.DisplayNewText);
    }
    return result;
}

// --- TLBDropDownList ---------------------------------------------------------------------------

TLBDropDownList::TLBDropDownList(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setFont(ProgramFont());
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setAutoRaise(true);
    connect(m_button, &QToolButton::clicked, this, [this] { DropDown(QChar(), false); });
}

TLBDropDownList::~TLBDropDownList() = default;

void TLBDropDownList::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    setTextMargins(0, 0, PlaceDropButton(this, m_button), 0);
}

void TLBDropDownList::ShowItemText(const QString &text)
{
    const QString shown = ItemDisplayText(text);
    setText(shown);
    m_hint = shown;
    // Just the first bar is taken out: a shown text "a|b" gives the hint "ab".
    const qsizetype bar = m_hint.indexOf(QLatin1Char('|'));
    if (bar >= 0)
        m_hint.remove(bar, 1);
}

void TLBDropDownList::SetKey(int value)
{
    InsertNoneItem();
    m_key = value;
    const int i = IndexOfKey(value);
    if (i >= 0) {
        ShowItemText(Items[i].Text);
    } else {
        setText(QString());
        m_hint.clear();
        m_key = 0;
    }
}

void TLBDropDownList::Clear()
{
    setText(QString());
    Items.clear();
}

void TLBDropDownList::LoadFromDataset()
{
    if (!ReadDataset())
        return;
    setText(QString());
    // Items holds at most the none-item here, so -1 finds nothing: text and hint are emptied and
    // the key becomes 0. After the rows were appended, the same call could select a row whose key
    // is -1.
    SetKey(-1);
    appendRows(*this, *Dataset);
}

TIndex &TLBDropDownList::EnsureSavedFilter()
{
    if (!m_savedFilter)
        m_savedFilter = std::make_unique<TIndex>();
    return *m_savedFilter;
}

void TLBDropDownList::DropDown(QChar firstChar, bool search)
{
    const int remembered = m_key;
    const TDropResult r = RunPopup(this, m_key, search, firstChar, ScreenRectOf(this));
    if (r.Accepted) {
        if (r.AddedNew) {
            if (r.DisplayNewText && r.NewId > 0) {
                ReloadAfterAddNew();
                SetKey(r.NewId);
            }
        } else {
            SetKey(r.Key);
        }
        if (OnCloseUp && m_key != remembered)
            OnCloseUp(this);
    } else {
        // Setting the old key again refreshes the text from the items, which OnDropDown may have
        // changed; if its item is gone, the key becomes 0.
        SetKey(remembered);
    }
    if (r.Tag == TDropFM::TagEnterOnEmpty)
        postTab(this);
}

void TLBDropDownList::keyPressEvent(QKeyEvent *event)
{
    const bool hasItems = !Items.isEmpty() || AllowNone;
    // These keys pass a null character, so RunPopup does no pre-search although search is true.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_F4) {
        if (hasItems)
            DropDown(QChar(), true);
        return;
    }
    const QString typed = event->text();
    // Codes 33 to 126 are the visible ASCII characters: 'j' (106) opens the list pre-searched for
    // it. Space (32) fails this test and is swallowed below, while Ctrl+C (3) is not printable and
    // reaches QLineEdit, so copying still works.
    if (typed.size() == 1 && typed[0].unicode() >= 33 && typed[0].unicode() <= 126) {
        if (hasItems)
            DropDown(typed[0], true);
        return;
    }
    if (!typed.isEmpty() && typed[0].isPrint())
        return; // the edit takes no typing
    QLineEdit::keyPressEvent(event);
}

// --- TLBTreeCloumDropDownList ------------------------------------------------------------------

TLBTreeCloumDropDownList::TLBTreeCloumDropDownList(QObject *parent) : QObject(parent) {}

void TLBTreeCloumDropDownList::LoadFromDataset()
{
    if (ReadDataset())
        appendRows(*this, *Dataset);
}

void TLBTreeCloumDropDownList::DropDown(QWidget *grid, const QRect &cellRect, int &key, QString &text)
{
    // Shifts the cell by the grid's origin on the screen: with the grid at (100, 200), a cell at
    // (10, 20) lands on (110, 220).
    const QRect screenRect = cellRect.translated(grid ? grid->mapToGlobal(QPoint(0, 0)) : QPoint());
    const int remembered = key;
    const TDropResult r = RunPopup(this, key, false, QChar(), screenRect);
    if (r.Accepted) {
        if (r.AddedNew) {
            if (r.DisplayNewText && r.NewId > 0) {
                ReloadAfterAddNew();
                key = r.NewId;
            }
        } else {
            key = r.Key;
        }
        // The caller's key already holds the new value when OnCloseUp runs; the text follows at
        // the end, after a cancel too.
        if (OnCloseUp && key != remembered)
            OnCloseUp(this);
    }
    if (r.Tag == TDropFM::TagEnterOnEmpty)
        postTab(grid);
    text = TextOfKey(key);
}

QString TLBTreeCloumDropDownList::TextOfKey(int key) const
{
    const int i = IndexOfKey(key);
    return i < 0 ? QString() : ItemDisplayText(Items[i].Text);
}

int TLBTreeCloumDropDownList::TransTypeOfKey(int key) const
{
    const int i = IndexOfKey(key);
    return i >= 0 && Items[i].Text.contains(QLatin1String(IncomeColorText)) ? 1 : 2;
}
