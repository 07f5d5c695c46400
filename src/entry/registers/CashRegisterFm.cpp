/*
 * Runs the register page of a cash account, where income and expense rows are edited in place in a
 * grid and other kinds of transaction are started from tool buttons. A typed value goes from an
 * editor factory through the grid into the row set; CheckRecord then judges the row and SaveRecord
 * books it as a transaction. The row's kind ties the parts together: the picked category sets it,
 * and it decides whether the row may be edited, how amounts are shown, where Tab leads and which
 * sign is saved. The overview sheet made here is filled by ReloadAccount, and its attribute checks
 * and saves are passed on to it.
 */
#include "entry/registers/CashRegisterFm.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QAction>
#include <QLabel>
#include <QToolButton>

#include "controls/GridCellEditors.h"
#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/PickListFill.h"
#include "controls/RowSetModel.h"
#include "entry/dialogs/AmountCheck.h"
#include "entry/registers/CashOverview.h"
#include "entry/registers/DealExport.h"
#include "interchange/PlugInOptUT.h"
#include "store/Clock.h"
#include "entry/registers/DealRecordCommands.h"
#include "model/BussAccountUT.h"
#include "model/Category.h"
#include "model/DicTableUT.h"
#include "model/IncExp.h"
#include "model/TranslList.h"
#include "shell/MainCtrl.h"
#include "store/BaseQuery.h"
#include "store/MessageBox.h"
#include "store/RowSet.h"
#include "store/Utils.h"

namespace {

const QString checkFailedText = QStringLiteral("请输入收支项目和正确的收支金额！");
// Stands for a row without a kind: a new one before its category is picked, a null kind, or a
// record outside the row set.
constexpr int NewRowKind = -1;
constexpr int IncomeKind = 1;
constexpr int ExpenseKind = 2;
constexpr int PersonKinds = 1 | 2; // family members and other persons
// What an amount editor hands back when the cell keeps its amount: a text no amount column takes.
const QString KeepAmount = QStringLiteral("keep");

// Case is ignored because the columns are named "Inc" and "Exp" while much of the code asks for
// "inc" and "exp".
bool isField(const QString &name, const char *field)
{
    return name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
}

// The amount cells: the calculator edit, at most 12 characters, whose text goes through the page.
class TAmountEditorFactory : public IGridEditorFactory
{
public:
    explicit TAmountEditorFactory(TCashRegisterFm *page) : m_page(page) {}

    QWidget *CreateEditor(QWidget *parent, const TGridColumn &column) const override
    {
        QWidget *editor = CalcEditorFactory()->CreateEditor(parent, column);
        // Whatever is typed stays in the cell, to be taken as it is or refused with a message.
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setValidator(nullptr);
        // EditValue receives only the widget, so the field's name travels on the editor as a
        // property.
        editor->setProperty("field", column.FieldName);
        return editor;
    }
    void SetEditValue(QWidget *editor, const QVariant &value) const override
    {
        // The starting text is read back after the value is set, so it is the text as the editor
        // itself writes it. AmountTyped compares with it to tell an untouched cell from a changed
        // one.
        CalcEditorFactory()->SetEditValue(editor, value);
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            editor->setProperty("startText", edit->text());
        // Installed after the grid's own filter, so that the page sees Tab and Enter first.
        editor->installEventFilter(m_page);
    }
    // The dialogs' check of an amount's text.
    QString Refusal(QWidget *editor) const override
    {
        // An empty result accepts the text. JumpFromIncome relies on the same refusal to keep the
        // user in the cell.
        auto *edit = qobject_cast<QLineEdit *>(editor);
        return edit ? AmountCheck::TextProblem(edit->text()) : QString();
    }
    QVariant EditValue(QWidget *editor) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return KeepAmount;
        return m_page->AmountTyped(editor->property("field").toString(), edit->text(),
                                   editor->property("startText").toString());
    }
    void DropDown(QWidget *editor) const override { CalcEditorFactory()->DropDown(editor); }

private:
    TCashRegisterFm *m_page;
};

// The category and person cells: pick lists; the category cell also watches its Tab key.
// "新增" in a pick list of the grid: the kind's editor, then the cell's list filled again as the column
// fills it, with what was added selected.
void InstallGridAddNew(TLBDropDownList &list, const QString &kindWord, std::function<void(TLBDropDownList &)> refill)
{
    // The list may be captured by reference because the callback is stored in that same list. The
    // new entry is shown only when a main controller exists, the editor succeeded and the id is
    // positive; otherwise the list keeps its old content.
    list.OnAddNew = [&list, kindWord, refill](QObject *, int &newId, bool &displayNewText) {
        TMainCtrl *ctrl = MainCtrl();
        displayNewText = ctrl && ctrl->AddNewItem(kindWord, newId) && newId > 0;
        if (displayNewText)
            refill(list);
    };
}

class TRegisterPickFactory : public TPickListEditorFactory
{
public:
    TRegisterPickFactory(TCashRegisterFm *page, TFill fill) : TPickListEditorFactory(std::move(fill)), m_page(page) {}

    void SetEditValue(QWidget *editor, const QVariant &value) const override
    {
        // The base class sets the value first; the page then starts watching the category editor.
        // Editors of other pick columns are not watched, because only the category decides where
        // Tab goes.
        TPickListEditorFactory::SetEditValue(editor, value);
        // Installed after the grid's own filter, so that the page sees the key first.
        if (editor->property("field").toString().compare(QLatin1String("CategoryID"), Qt::CaseInsensitive) == 0)
            editor->installEventFilter(m_page);
    }
    QWidget *CreateEditor(QWidget *parent, const TGridColumn &column) const override
    {
        QWidget *editor = TPickListEditorFactory::CreateEditor(parent, column);
        editor->setProperty("field", column.FieldName);
        return editor;
    }

private:
    TCashRegisterFm *m_page;
};

} // namespace

TCashRegisterFm::TCashRegisterFm(QWidget *parent)
    : TDealFm(parent), m_category(std::make_unique<TCategory>()), m_plugins(std::make_unique<TPluginList>())
{
    setObjectName(QStringLiteral("CashRegisterFm"));
    // Serves as the lookup from a category to its kind: LoadPickLists fills it and FollowCategory
    // asks it.
    SelCategory = new TLBTreeCloumDropDownList(this);
    // The columns have to exist before the next step looks up the description among them.
    BuildColumns();
    // On a wide page the description takes the room the other columns leave.
    DBGrid->SetFillColumn(GridColumnOf(QStringLiteral("Description")));
    BuildToolButtons();
    RenameFooter();
    RzFooter->show();
    ConnectRecordCommands(*this);
    // Writing the kind in FollowCategory can raise this signal again, which is why that method
    // guards itself with a flag.
    connect(DBGrid->GridModel(), &QAbstractItemModel::dataChanged, this, &TCashRegisterFm::FollowCategory);
    connect(RzOnLine, &QToolButton::clicked, this, &TCashRegisterFm::RzOnLineClick);
}

TCashRegisterFm::~TCashRegisterFm()
{
    // An open cell editor would hand its text to the grid while the window goes, after the rows.
    if (DBGrid->GridDelegate()->OpenEditor())
        DBGrid->CancelCellEditor(DBGrid->currentIndex().column());
}

void TCashRegisterFm::BuildColumns()
{
    // One maker for both amount columns: the flag picks the side that AmountText treats as the
    // cell's own.
    const auto amountText = [this](bool income) {
        return [this, income](const TRowSet &, int record) { return AmountText(record, income); };
    };
    SetGridColumns({
        {.FieldName = QStringLiteral("TransDate"), .Caption = QStringLiteral("交易日期"), .Width = 90,
         .Kind = TColumnKind::Date},
        {.FieldName = QStringLiteral("CategoryID"), .Caption = QStringLiteral("收支分类"), .Width = 150,
         .Kind = TColumnKind::PickList, .OnGetText = [this](const TRowSet &, int record) { return CategoryText(record); }},
        {.FieldName = QStringLiteral("Inc"), .Caption = QStringLiteral("收 入"), .Width = 90, .Alignment = Qt::AlignRight,
         .Kind = TColumnKind::Calc, .OnGetText = amountText(true)},
        {.FieldName = QStringLiteral("Exp"), .Caption = QStringLiteral("支 出"), .Width = 90, .Alignment = Qt::AlignRight,
         .Kind = TColumnKind::Calc, .OnGetText = amountText(false)},
        {.FieldName = QStringLiteral("id"), .Caption = QString(), .Width = 40, .Tag = ColumnNotListed, .Visible = false,
         .ReadOnly = true},
        // The user may hide the description and show the person through the column chooser.
        {.FieldName = QStringLiteral("Description"), .Caption = QStringLiteral("说 明"), .Width = 220},
        {.FieldName = QStringLiteral("PersonID"), .Caption = QStringLiteral("人 员"), .Width = 80, .Visible = false},
        {.FieldName = QStringLiteral("Bala"), .Caption = QStringLiteral("余 额"), .Width = 100, .Alignment = Qt::AlignRight,
         .Kind = TColumnKind::Calc},
    });
    // The balance in the ",0.00;-,0.00" form.
    std::vector<TGridColumn> columns = DBGrid->GridModel()->Columns();
    // The handler is put on a copy of the model's columns and takes effect only with SetColumns
    // below.
    for (TGridColumn &column : columns)
        if (isField(column.FieldName, "Bala"))
            column.OnGetText = [this](const TRowSet &, int record) {
                Currency balance;
                // A row whose balance cannot be determined shows an empty cell instead of a zero.
                return RowBalance(record, balance) ? GridAmountText(balance) : QString();
            };
    DBGrid->SetColumns(std::move(columns));
    DBGrid->SetColumnVisible(GridColumnOf(QStringLiteral("id")), false);
    DBGrid->SetColumnVisible(GridColumnOf(QStringLiteral("PersonID")), false);
    DBGrid->ShowColumnListPopup = true;

    // Factories are set per column kind, so income and expense share this one; the field property
    // tells them apart.
    DBGrid->SetEditorFactory(TColumnKind::Calc, std::make_shared<TAmountEditorFactory>(this));
    DBGrid->SetEditorFactory(TColumnKind::PickList,
                             std::make_shared<TRegisterPickFactory>(this, [this](TLBDropDownList &list, const TGridColumn &column) {
                                 if (isField(column.FieldName, "CategoryID")) {
                                     FillCategoryPick(list);
                                     InstallGridAddNew(list, QStringLiteral("Category"), [this](TLBDropDownList &l) { FillCategoryPick(l); });
                                 } else if (isField(column.FieldName, "PersonID")) {
                                     // A person is optional, unlike the category, which
                                     // CheckRecord demands.
                                     list.AllowNone = true;
                                     FillPersonDropDown(PersonKinds, list);
                                     InstallGridAddNew(list, QStringLiteral("Family"),
                                                       [](TLBDropDownList &l) { FillPersonDropDown(PersonKinds, l); });
                                 }
                             }));
}

void TCashRegisterFm::BuildToolButtons()
{
    sbAppend->setText(QStringLiteral("新添收支"));
    // The tool bar's "新添收支" opens the income and expense dialog; the grid menu's "添加" appends.
    disconnect(sbAppend, &QToolButton::clicked, this, nullptr);
    // Has to follow the disconnect: that call drops all connections of this signal to the page and
    // would take this one away too.
    connect(sbAppend, &QToolButton::clicked, this, [this] { NewTransactionOfKind(1); });
    const int at = 1;
    SBTrans = AddToolButton(QStringLiteral("SBTrans"), QStringLiteral("转账"), 1, at);
    SBExchange = AddToolButton(QStringLiteral("SBExchange"), QStringLiteral("货币兑换"), 1, at + 1);
    SBCheckAcct = AddToolButton(QStringLiteral("SBCheckAcct"), QStringLiteral("对账"), 1, at + 2);
    connect(SBTrans, &QToolButton::clicked, this, [this] { NewTransactionOfKind(4); });
    connect(SBExchange, &QToolButton::clicked, this, [this] { NewTransactionOfKind(6); });
    connect(SBCheckAcct, &QToolButton::clicked, this, [this] { NewTransactionOfKind(7); });
    UpdateToolButtons();
}

void TCashRegisterFm::RenameFooter()
{
    // The labels are found by their wording. If the base class changes these captions, the
    // renaming silently stops and its new texts stay.
    for (QLabel *label : RzFooter->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("收入合计"))
            label->setText(QStringLiteral("流入合计"));
        else if (label->text() == QStringLiteral("支出合计"))
            label->setText(QStringLiteral("流出合计"));
    }
}

// ---- the rows ----

bool TCashRegisterFm::OpenGridRows()
{
    // The page opens on its last rows; the earlier ones are read as the user scrolls up to them.
    return TransList->OpenLastCashRows(Account()->ID, Account()->CurrType, BeginDate(), EndDate(), RowsToOpenOn());
}

void TCashRegisterFm::InitAmountFields()
{
    AmountFields = {QStringLiteral("inc"), QStringLiteral("exp")};
}

void TCashRegisterFm::LoadPickLists()
{
    // The category tree is loaded together with the base lists, so that a category added in the
    // meantime is known to FollowCategory after a reload.
    TDealFm::LoadPickLists();
    FillCategoryTree(*SelCategory, true);
}

// Takes a zero-based record. A missing field, a record out of range and a null value all give
// NewRowKind, so callers need no checks of their own.
int TCashRegisterFm::RowKind(int record) const
{
    const TRowSet &rows = GridQuery->RowSet();
    const int field = m_kindField.In(rows);
    if (field < 0 || record < 0 || record >= rows.RecordCount())
        return NewRowKind;
    const QVariant kind = rows.Value(record, field);
    return kind.isNull() ? NewRowKind : kind.toInt();
}

int TCashRegisterFm::CurrentKind() const
{
    // RecNo counts from 1 and records from 0: the first row has RecNo 1 and record 0. A RecNo of 0
    // gives record -1, which RowKind answers with NewRowKind.
    return RowKind(GridQuery->RowSet().RecNo() - 1);
}

bool TCashRegisterFm::CanEditRow()
{
    if (!GridQuery->Active() || !GridQuery->RowSet().HasCurrent())
        return false;
    // Stored rows of other kinds, such as transfers, cannot be edited in the grid, because
    // SaveRecord can write only income and expense transactions. A row being inserted is open
    // whatever its kind.
    const int kind = CurrentKind();
    return GridQuery->RowSet().State() == TRowSetState::Insert || kind == IncomeKind || kind == ExpenseKind
           || kind == NewRowKind;
}

void TCashRegisterFm::NewRecordDefaults()
{
    TDealFm::NewRecordDefaults();
    TRowSet &rows = GridQuery->RowSet();
    const int kind = rows.IndexOf(QStringLiteral("TransType"));
    // Only an empty kind is filled, so a kind already set by the base class's defaults is kept.
    if (rows.State() == TRowSetState::Insert && kind >= 0 && rows.Value(rows.RecNo() - 1, kind).isNull())
        rows.StoreValue(kind, NewRowKind);
}

// ---- the cells ----

QString TCashRegisterFm::CategoryText(int record) const
{
    // Rows that are neither income nor expense have no category to show and display the name of
    // their transaction type. A new row stays blank until a category is picked.
    const int kind = RowKind(record);
    if (kind != IncomeKind && kind != ExpenseKind)
        return kind == NewRowKind ? QString() : GetTransTypeText(record);
    const int id = CellText(record, QStringLiteral("CategoryID")).toInt();
    if (id <= 0 || !DicTableList())
        return QString();
    const QString text = DicDisplayText(DicTableList()->GetCategoryDicTable().GetText(id));
    // Only the part before the first "|" is shown: "a|b" gives "a".
    return text.section(QLatin1Char('|'), 0, 0).trimmed();
}

// The side with an amount shows it and the opposite cell stays blank. When both are zero, the
// row's kind decides: an expense row shows "0.00" under expense and nothing under income, while a
// row without a kind shows nothing on either side.
QString TCashRegisterFm::AmountText(int record, bool income) const
{
    const Currency inc = AmountValueAt(record, QStringLiteral("inc"));
    const Currency exp = AmountValueAt(record, QStringLiteral("exp"));
    const Currency own = income ? inc : exp;
    const Currency other = income ? exp : inc;
    if (own != Currency())
        return GridAmountText(own);
    if (other != Currency())
        return QString();
    const int kind = RowKind(record);
    return (income && kind == IncomeKind) || (!income && kind == ExpenseKind) ? QStringLiteral("0.00") : QString();
}

QVariant TCashRegisterFm::AmountTyped(const QString &field, const QString &text, const QString &startText)
{
    // An untouched or unreadable text keeps the cell. This is decided before the opposite cell is
    // looked at, so merely passing through a cell cannot clear the other amount.
    Currency amount;
    if (text.trimmed() == startText.trimmed() || !AmountCheck::Read(text, amount))
        return KeepAmount;
    const int row = DBGrid->currentIndex().row();
    // A row holds one amount, so a new non-zero amount clears the opposite cell. With 50 under
    // income, typing 20 under expense sets the income to 0. Typing 0 leaves the other side alone.
    const int other = GridColumnOf(isField(field, "inc") ? QStringLiteral("exp") : QStringLiteral("inc"));
    TRowSetModel &model = *DBGrid->GridModel();
    // The amount stays as typed, a negative one too: the row's check refuses what cannot be booked.
    if (amount != Currency() && AmountValueAt(model.RecordOfRow(row), model.Column(other).FieldName) != Currency())
        model.WriteCell(row, other, qint64(0));
    // The cell is written as the currency's raw integer, the same form as the zero put into the
    // opposite cell.
    return qint64(amount.raw());
}

void TCashRegisterFm::FillCategoryPick(TLBDropDownList &list) const
{
    const TRowSet &rows = GridQuery->RowSet();
    if (rows.State() == TRowSetState::Insert) {
        FillCategoryDropDown(list, false);
        return;
    }
    // A stored row may carry a category that is hidden by now. Its own id is therefore handed to
    // RemoveHiddenCategories; a new row has none to hand over and returned above.
    FillCategoryDropDown(list, true);
    const int field = rows.IndexOf(QStringLiteral("CategoryID"));
    RemoveHiddenCategories(list, field >= 0 ? rows.Value(rows.RecNo() - 1, field).toInt() : 0);
}

void TCashRegisterFm::FollowCategory()
{
    TRowSet &rows = GridQuery->RowSet();
    const int category = rows.IndexOf(QStringLiteral("CategoryID"));
    const int kind = rows.IndexOf(QStringLiteral("TransType"));
    // Acts only while a row is edited and its category was changed, so loading or repainting rows
    // does not alter stored kinds. The flag stops the write below from entering this method again
    // through dataChanged.
    if (m_followingCategory || !rows.Editing() || category < 0 || kind < 0 || !rows.Modified(category))
        return;
    const int id = rows.Value(rows.RecNo() - 1, category).toInt();
    if (id <= 0)
        return;
    const int picked = SelCategory->TransTypeOfKey(id);
    // An unchanged kind is not written, which avoids a needless modification of the row.
    if (rows.Value(rows.RecNo() - 1, kind).toInt() == picked)
        return;
    m_followingCategory = true;
    rows.SetValue(kind, picked);
    m_followingCategory = false;
}

bool TCashRegisterFm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // With Shift held the key means going back, so neither jump applies and the base class
        // handles it.
        const bool forward = !(key->modifiers() & Qt::ShiftModifier);
        auto *editor = qobject_cast<QWidget *>(watched);
        // The category reacts to Tab alone, the income cell below to Enter as well. A result of
        // true consumes the key, so the grid does not move a second time; when no jump applies,
        // the key takes its usual way.
        if (key->key() == Qt::Key_Tab && forward && JumpFromCategory(editor))
            return true;
        const bool next = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (next && forward && JumpFromIncome(editor))
            return true;
    }
    return TDealFm::eventFilter(watched, event);
}

// Leaves the income cell of an income row past the expense cell, which would be blank there. For
// any other kind the usual step to the next column is right, so the method declines.
bool TCashRegisterFm::JumpFromIncome(QWidget *editor)
{
    if (!editor || !DBGrid->IsEditGrid() || DBGrid->RowSelect() || CurrentKind() != IncomeKind)
        return false;
    const int inc = GridColumnOf(QStringLiteral("inc"));
    const int exp = GridColumnOf(QStringLiteral("exp"));
    if (DBGrid->currentIndex().column() != inc || DBGrid->GridDelegate()->OpenEditor() != editor)
        return false;
    // The column after the expense's, as the user sees them.
    const QHeaderView *header = DBGrid->horizontalHeader();
    // The jump makes sense only while expense directly follows income on the screen. If the user
    // has moved the columns apart, the ordinary move already leads elsewhere.
    if (header->visualIndex(exp) != header->visualIndex(inc) + 1)
        return false;
    int after = -1;
    // Hidden columns are passed over. In the initial order, expense is followed by the hidden id
    // and then the description, so the jump lands on the description. When nothing visible
    // follows, the key is left to the usual handling.
    for (int v = header->visualIndex(exp) + 1; v < header->count() && after < 0; ++v)
        if (!DBGrid->isColumnHidden(header->logicalIndex(v)))
            after = header->logicalIndex(v);
    if (after < 0)
        return false;
    // A refused text consumes the key, so the editor stays open on the wrong amount.
    if (DBGrid->GridDelegate()->Refused(editor))
        return true;
    // The value has to be committed while the editor still exists. It is then closed with NoHint,
    // so that the view does not choose a next cell itself before the jump below.
    Q_EMIT DBGrid->GridDelegate()->commitData(editor);
    const int row = DBGrid->currentIndex().row();
    Q_EMIT DBGrid->GridDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    DBGrid->setCurrentIndex(DBGrid->GridModel()->index(row, after));
    return true;
}

// Goes from the category straight to the amount cell that fits its kind: kind 1 leads to income,
// kind 2 to expense.
bool TCashRegisterFm::JumpFromCategory(QWidget *editor)
{
    if (!editor || !DBGrid->IsEditGrid() || DBGrid->RowSelect())
        return false;
    const int category = GridColumnOf(QStringLiteral("CategoryID"));
    const int inc = GridColumnOf(QStringLiteral("inc"));
    const int exp = GridColumnOf(QStringLiteral("exp"));
    if (DBGrid->currentIndex().column() != category)
        return false;
    const QHeaderView *header = DBGrid->horizontalHeader();
    // The jump may only lead forward. If the user has placed the category to the right of either
    // amount, Tab keeps its usual meaning.
    if (header->visualIndex(category) > header->visualIndex(inc) || header->visualIndex(category) > header->visualIndex(exp))
        return false;
    // The picked category decides the row's kind first.
    Q_EMIT DBGrid->GridDelegate()->commitData(editor);
    // Read only after the commit, because the commit lets FollowCategory write the new kind.
    // Without an income or expense kind the key goes on to the usual handling, with the category
    // already committed.
    const int kind = CurrentKind();
    if (kind != IncomeKind && kind != ExpenseKind)
        return false;
    const int row = DBGrid->currentIndex().row();
    Q_EMIT DBGrid->GridDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    DBGrid->setCurrentIndex(DBGrid->GridModel()->index(row, kind == IncomeKind ? inc : exp));
    return true;
}

// ---- checking and saving ----

bool TCashRegisterFm::CheckRecord()
{
    const int category = GridQuery->FieldByName(QStringLiteral("CategoryID"))->AsInteger();
    const Currency inc = GetAmountValue(QStringLiteral("inc"));
    const Currency exp = GetAmountValue(QStringLiteral("exp"));
    // A row with 50 under income and 20 under expense is refused here, as is one without a
    // category. Both amounts being zero, or a negative one, passes this test and is left to the
    // amount check below.
    if (category <= 0 || (inc > Currency() && exp > Currency())) {
        ShowMsgBox(checkFailedText, QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    // The row's amount passes the income and expense dialog's check.
    const QString problem = AmountCheck::IncExpProblem(inc != Currency() ? inc : exp);
    if (!problem.isEmpty()) {
        ShowMsgBox(problem, QString(), MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// Books the current row and returns the transaction's id, or -1 when nothing was saved. It does
// not test category or amount itself and relies on CheckRecord for that.
int TCashRegisterFm::SaveRecord()
{
    TRowSet &rows = GridQuery->RowSet();
    const bool inserting = rows.State() == TRowSetState::Insert;
    // An id of 0 marks a row to be created; a positive one is loaded from the store.
    const int id = inserting ? 0 : GridQuery->FieldByName(QStringLiteral("id"))->AsInteger();
    // A stored row is changed on the stored transaction itself, so that what the grid does not show
    // (the download id, price and commission) stays as it was.
    std::unique_ptr<TStdTransaction> stored = id > 0 ? TStdTransaction::CreateFromID(id) : nullptr;
    // This pointer owns nothing: it refers either to the object held by `stored` or to `fresh`,
    // and both live until the method returns. A stored id that cannot be loaded as income or
    // expense ends in -1, so it is not replaced by a new transaction.
    auto *trans = dynamic_cast<TIncExp *>(stored.get());
    TIncExp fresh;
    if (id > 0 && !trans)
        return -1;
    if (!trans)
        trans = &fresh;
    const int category = GridQuery->FieldByName(QStringLiteral("CategoryID"))->AsInteger();
    trans->SetTransDate(GridQuery->FieldByName(QStringLiteral("TransDate"))->AsDateTime());
    trans->SetAcct(Account()->ID);
    trans->SetCategory(category);
    trans->PersonID = GridQuery->FieldByName(QStringLiteral("PersonID"))->AsInteger();
    trans->Description = GridQuery->FieldByName(QStringLiteral("Description"))->AsString();

    // The amount is signed relative to the kind: positive when it stands in the kind's own column,
    // negative in the other. For an expense category, 100 under expense saves 100, and 100 under
    // income saves -100, such as a refund.
    const int kind = CurrentKind();
    const Currency inc = GetAmountValue(QStringLiteral("inc"));
    const Currency exp = GetAmountValue(QStringLiteral("exp"));
    if (inc > Currency()) {
        trans->SetAmount(kind == IncomeKind ? inc : Currency() - inc);
        // LastSavedAmount is signed by the direction of the money, not by the kind: 100 under
        // income gives 100, and 100 under expense gives -100.
        LastSavedAmount = inc;
    } else {
        trans->SetAmount(kind == ExpenseKind ? exp : Currency() - exp);
        LastSavedAmount = Currency() - exp;
    }
    if (!trans->Save())
        return -1;
    // Reached only after a successful save, so failed attempts do not count for the category.
    m_category->IncFreq(category, true);
    return trans->ID;
}

// ---- the footer and the account menu ----

void TCashRegisterFm::UpdateTotals()
{
    TDealFm::UpdateTotals();
    EditInc->SetValue(RunningBalance.InTotal);
    EditEXp->SetValue(RunningBalance.OutTotal);
    // The net of the two totals: 500 in and 320 out show 180.
    editsum->SetValue(RunningBalance.InTotal - RunningBalance.OutTotal);
    editBaba->SetValue(RunningBalance.Balance);
    // The label is written only while it is empty and an account is present, so repeated updates
    // of the totals do not build it again.
    if (LbAcctType->text().isEmpty() && Account()) {
        // Indexed by account kind, with an empty filler at 0 because kinds start at 1. Kind 3
        // gives "信用卡"; a kind outside 1 to 5 gives no word.
        static const char16_t *const words[] = {u"", u"现金", u"活期", u"信用卡", u"支票", u"定期"};
        const int type = Account()->AcctType;
        const QString word = type >= 1 && type <= 5 ? QString::fromUtf16(words[type]) : QString();
        LbAcctType->setText(QStringLiteral("账户类型：(") + GetCurrencyName(Account()->CurrType) + QStringLiteral(")") + word);
    }
}

int TCashRegisterFm::GetAccountList(std::vector<TAccountMenuEntry> &list)
{
    return ListAccountsOfKinds(TIndex::SetOf({1, 2, 3, 5}), list);
}

// ---- the overview ----

TDealOverview *TCashRegisterFm::NewOverview()
{
    auto *overview = new TCashOverview(OverviewHost());
    // The status menu's entry starts the same kind of transaction, 7, as the tool bar's "对账".
    connect(overview->N4, &QAction::triggered, this, [this] { NewTransactionOfKind(7); });
    return overview;
}

TCashOverview *TCashRegisterFm::CashOverview()
{
    // Null while there is no sheet, or when it is of another class; the callers test for that.
    return qobject_cast<TCashOverview *>(OverviewSheet());
}

void TCashRegisterFm::ReloadAccount()
{
    // The base class runs first, and the account is looked at only afterwards. Without an account
    // or a sheet there is nothing to fill.
    TDealFm::ReloadAccount();
    TCashOverview *overview = CashOverview();
    if (!Account() || !overview)
        return;
    // The composition is computed before drawing, because DrawPie shows whatever m_items holds at
    // that moment.
    overview->BuildComposition(Account()->ID, Clock::today());
    overview->DrawPie();
    // The institutions of an online account are the plug-ins found now.
    if (Account()->Detail().IsOnline)
        m_plugins->Refresh();
    // Comes after the refresh, since it copies the plug-ins' names into the pick row.
    overview->FillRows(*Account(), *m_plugins);
}

bool TCashRegisterFm::CheckAttributes(int)
{
    TCashOverview *overview = CashOverview();
    // A missing account or sheet counts as a failed check, and likewise as a failed save in the
    // next method.
    return Account() && overview && overview->CheckAttributes(*Account());
}

bool TCashRegisterFm::SaveAttributes(int)
{
    TCashOverview *overview = CashOverview();
    return Account() && overview && overview->SaveAttributes(*Account(), *m_plugins);
}

// ---- the online bar ----

bool TCashRegisterFm::ShowsOnlineBar() const
{
    const TStdAcct *acct = Account();
    // The same kinds, 2 and 3, for which the overview sheet offers the online rows; the flag has
    // to be set as well.
    return acct && (acct->AcctType == 2 || acct->AcctType == 3) && acct->Detail().IsOnline;
}

void TCashRegisterFm::OpenTransactions()
{
    // The bar is set up before the base class opens the rows. Its labels are written only when it
    // is shown, so hidden ones may keep the texts of an earlier account.
    PnNet->setVisible(ShowsOnlineBar());
    if (ShowsOnlineBar()) {
        const QDateTime last = Account()->State().LastDownloadDate;
        lbBankName->setText(m_plugins->NameOfID(Account()->Detail().BankID));
        LbDownHis->setText(last.isValid() ? DateToChineseText(QDateTimeToDateTime(last)) : QStringLiteral("无下载记录"));
    }
    TDealFm::OpenTransactions();
}

bool TCashRegisterFm::RzOnLineClick()
{
    const TStdAcct *acct = Account();
    if (!acct)
        return false;
    const TAcctDetail &detail = acct->Detail();
    // A download needs a chosen institution. Without a positive id the user is sent to the
    // account's attributes, and no plug-in is called.
    if (detail.BankID <= 0) {
        ShowMsgBox(QStringLiteral("请在账户属性中为该账户选择一个联网机构!"));
        return false;
    }
    // Institution 4 is called with the card number where the others get the client number; the
    // account number, name and id are passed alike.
    const bool downloaded = detail.BankID == 4
        ? m_plugins->DoOnline(4, detail.CardNo(), detail.AcctNo(), acct->Name, 2, acct->ID)
        : m_plugins->DoOnline(detail.BankID, detail.ClientNo(), detail.AcctNo(), acct->Name, 4, acct->ID);
    // The page is read again only after a successful download; otherwise its rows stay as they
    // are.
    if (downloaded)
        RefreshData();
    return downloaded;
}
