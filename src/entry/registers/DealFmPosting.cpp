// A row of the register page reaching the book: a new row, its check and save, what follows a
// save, cancelling, finding a row again, and deleting.
#include "entry/registers/DealFm.h"

#include <QTimer>
#include <algorithm>

#include "controls/GridCellEditors.h"
#include "controls/LBBrowseGrid.h"
#include "controls/RowSetModel.h"
#include "entry/registers/DealFmInternal.h"
#include "model/BusiTransUT.h"
#include "model/BussAccountUT.h"
#include "model/EntryChecks.h"
#include "model/TranslList.h"
#include "store/BaseObject.h"
#include "store/DBConnect.h"
#include "store/MessageBox.h"
#include "store/Settings.h"
#include "store/Utils.h"
#include "store/WriteScope.h"

using namespace deal_page;

namespace {

const QString askDeleteText = QStringLiteral("您确定删除此记录吗？");
const QString saveFailedText = QStringLiteral("此记录未能保存，请检查输入的内容后再试。");
const QString deleteFailedText = QStringLiteral("此记录未能删除。");

} // namespace

// ---- new rows and posting ----

bool TDealFm::OnlyDateChanged() const
{
    const TRowSet &rows = GridQuery->RowSet();
    for (int field = 0; field < rows.FieldCount(); ++field)
        if (rows.Modified(field) && !sameName(rows.Column(field).name, "TransDate"))
            return false;
    return true;
}

void TDealFm::NewRecordDefaults()
{
    TRowSet &rows = GridQuery->RowSet();
    const int date = rows.IndexOf(QStringLiteral("TransDate"));
    if (rows.State() == TRowSetState::Insert && date >= 0 && rows.Value(rows.RecNo() - 1, date).isNull())
        rows.StoreValue(date, NewRowDate.toString(QStringLiteral("yyyy-MM-dd")));
}

void TDealFm::AppendRecord()
{
    if (!GridQuery->Active())
        return;
    if (GridQuery->RowSet().State() == TRowSetState::Insert) {
        DBGrid->FollowCursor();
        return;
    }
    const int row = DBGrid->GridModel()->AppendRecord();
    if (row < 0)
        return;
    DBGrid->SetRowSelect(false);
    const int column = DBGrid->FirstVisibleColumn();
    DBGrid->setCurrentIndex(DBGrid->GridModel()->index(row, std::max(column, 0)));
    DBGrid->scrollTo(DBGrid->currentIndex());
    UpdateEditButtons();
}

bool TDealFm::PostRecord()
{
    const bool posted = DBGrid->GridModel()->FinishEdit();
    DBGrid->viewport()->update();
    UpdateEditButtons();
    return posted;
}

bool TDealFm::PostStep()
{
    TRowSet &rows = GridQuery->RowSet();
    if (!rows.Editing() || m_posting)
        return !m_posting;
    m_postRefused = false;
    const int record = rows.RecNo() - 1;
    const int row = DBGrid->GridModel()->RowOfRecord(record);
    if (rows.State() == TRowSetState::Edit) {
        if (!AskYesNo(AskSaveText)) {
            rows.CancelEdit();
            Q_EMIT DBGrid->GridModel()->dataChanged(DBGrid->GridModel()->index(row, 0),
                                                    DBGrid->GridModel()->index(row, DBGrid->GridColumnCount() - 1));
            return true;
        }
        const int id = rows.IndexOf(KeyFieldName);
        const int date = rows.IndexOf(QStringLiteral("TransDate"));
        OldBalanceKey = id >= 0 && date >= 0
                            ? IterBalanceKey(rows.OriginalValue(id).toInt(), dateOfValue(rows.OriginalValue(date)))
                            : QString();
    } else {
        OldBalanceKey.clear();
    }
    m_posting = true;
    int transId = -1;
    try {
        if (!CheckRecord() || !ConfirmRecordDate()) {
            m_posting = false;
            PostRefused();
            return false;
        }
        // A row saved while every row is being read may come before the rows read: the read ends
        // first, so that no slice reads the saved row a second time.
        if (ReadingAllRows())
            ReadAllRows();
        BeforeSaveRecord();
        LastSavedAmount = Currency();
        transId = SaveRecord();
    } catch (...) {
        transId = -1;
    }
    m_posting = false;
    if (transId <= 0) {
        // The row keeps what the user typed; nothing of it reached the book. A cause outside the
        // input (another program holding the book, a full disk) is said as it is.
        const QString cause = SaveFailureCause(SharedConnection());
        ShowMsgBox(cause.isEmpty() ? saveFailedText : cause);
        PostRefused();
        return false;
    }
    rows.StoreValue(rows.IndexOf(KeyFieldName), transId);
    if (const int tid = rows.IndexOf(QStringLiteral("TransId")); tid >= 0)
        rows.StoreValue(tid, transId);
    UpdateRunningBalance(transId);
    RememberAmounts(transId);
    rows.EndEdit();
    AfterPost(transId);
    return true;
}

bool TDealFm::ConfirmRecordDate()
{
    const TRowSet &rows = GridQuery->RowSet();
    const int trans = rows.State() == TRowSetState::Insert ? 0 : GridQuery->FieldByName(KeyFieldName)->AsInteger();
    const QDate date = DateTimeToDate(GridQuery->FieldByName(QStringLiteral("TransDate"))->AsDateTime());
    const QList<int> accounts{Account() ? Account()->ID : 0};
    return !IsUnusualEntryDate(date, accounts, trans) || AskYesNoDefaultNo(UnusualDateQuestion(date));
}

void TDealFm::PostRefused()
{
    m_postRefused = true;
    // The grid goes back to the row, its cell editor open again.
    QTimer::singleShot(0, this, &TDealFm::ReturnToEditedRow);
}

void TDealFm::ReturnToEditedRow()
{
    TRowSet &rows = GridQuery->RowSet();
    if (!rows.Editing())
        return;
    const int row = DBGrid->GridModel()->RowOfRecord(rows.RecNo() - 1);
    if (row < 0)
        return;
    const int column = DBGrid->currentIndex().isValid() ? DBGrid->currentIndex().column() : DBGrid->FirstVisibleColumn();
    if (DBGrid->currentIndex().row() != row)
        DBGrid->setCurrentIndex(DBGrid->GridModel()->index(row, std::max(column, 0)));
    if (DBGrid->hasFocus())
        DBGrid->ShowCellEditor();
}

void TDealFm::AfterPost(int transId)
{
    const TRowSet &rows = GridQuery->RowSet();
    const int date = rows.IndexOf(QStringLiteral("TransDate"));
    if (date >= 0) {
        const QDate posted = dateOfValue(rows.Value(rows.RecNo() - 1, date));
        if (posted.isValid())
            NewRowDate = posted;
    }
    UpdateTotals();
    if (DBGrid->SortColumn() >= 0)
        DBGrid->ClearSortMarks();
    if (!DBGrid->GridModel()->ClientSort().isEmpty()) {
        DBGrid->GridModel()->SetClientSort(QString());
        QTimer::singleShot(0, this, [this, transId] { LocateTransaction(transId); });
    } else if (OutOfDateOrder(rows.RecNo() - 1)) {
        // The running balances go by date: the rows are read again in that order, unless the
        // next row is already being typed.
        QTimer::singleShot(0, this, [this] {
            if (!GridQuery->RowSet().AnyModified() || DBGrid->GridModel()->AppendedUntouched())
                OpenTransactions();
        });
    }
    // The balances of the later rows moved.
    DBGrid->viewport()->update();
}

void TDealFm::CancelRecord()
{
    TRowSet &rows = GridQuery->RowSet();
    if (DBGrid->GridDelegate()->OpenEditor())
        DBGrid->CancelCellEditor(DBGrid->currentIndex().column());
    if (rows.State() == TRowSetState::Insert) {
        rows.CancelEdit();
        DBGrid->DataChanged();
    } else if (rows.State() == TRowSetState::Edit) {
        rows.CancelEdit();
        DBGrid->viewport()->update();
    }
    if (DBGrid->IsEditGrid() && GridQuery->Active() && GridQuery->RecordCount() == 0)
        AppendRecord();
    UpdateEditButtons();
}

void TDealFm::CancelTyping()
{
    TRowSet &rows = GridQuery->RowSet();
    if (!rows.Editing() || !rows.AnyModified())
        return;
    const bool inserting = rows.State() == TRowSetState::Insert;
    CancelRecord();
    // The entry row waits again, empty.
    if (inserting && DBGrid->IsEditGrid())
        AppendRecord();
}

void TDealFm::LocateTransaction(int transId, std::function<void()> found)
{
    if (transId <= 0 || !GridQuery->Active())
        return;
    // The empty new row waiting at the end goes; a row being typed keeps the cursor.
    if (DBGrid->GridModel()->AppendedUntouched())
        DBGrid->GridModel()->FinishEdit();
    const auto locate = [this, transId, found = std::move(found)] {
        if (GridQuery->RowSet().Editing() || !GridQuery->RowSet().Locate(KeyFieldName, {transId}))
            return false;
        DBGrid->FollowCursor();
        if (found)
            found();
        return true;
    };
    // The row may be among those not read yet; a row begun meanwhile keeps the cursor.
    if (!locate() && RowsLeftToRead())
        ReadAllRowsThen([locate] { locate(); });
}

// ---- deleting ----

void TDealFm::DeleteCurrentRecord()
{
    TRowSet &rows = GridQuery->RowSet();
    if (!rows.Active() || rows.RecordCount() <= 0 || !rows.HasCurrent())
        return;
    if (rows.State() == TRowSetState::Insert) {
        CancelRecord();
        return;
    }
    if (Settings().DelConf() && !AskYesNo(askDeleteText))
        return;
    const int recNo = rows.RecNo();
    const int idField = rows.IndexOf(KeyFieldName);
    const int id = idField >= 0 ? (rows.Editing() ? rows.OriginalValue(idField) : rows.Value(recNo - 1, idField)).toInt() : 0;
    std::unique_ptr<TStdTransaction> trans = id > 0 ? TStdTransaction::CreateFromID(id, tsLive) : nullptr;
    if (!trans)
        return;
    if (rows.State() == TRowSetState::Edit)
        rows.CancelEdit();
    bool deleted = false;
    try {
        deleted = trans->Delete();
    } catch (...) {
        deleted = false;
    }
    if (!deleted) {
        // The row stays: the transaction is still in the book.
        ShowMsgBox(deleteFailedText);
        return;
    }
    DeletedBalanceKey = BalanceKeyOf(recNo - 1);
    // The row shown next takes the deleted row's place, in a sorted view as well.
    const int gridRow = DBGrid->GridModel()->RowOfRecord(recNo - 1);
    const int raw = rows.CurrentRow();
    if (m_deletedRows.size() <= size_t(raw))
        m_deletedRows.resize(size_t(raw) + 1, false);
    m_deletedRows[size_t(raw)] = true;
    GridQuery->SetFilter([this](const TRowSet &, int r) { return size_t(r) >= m_deletedRows.size() || !m_deletedRows[size_t(r)]; });
    GridQuery->SetFiltered(true);
    RowsDeleted();
    DBGrid->DataChanged();
    if (rows.RecordCount() == 0) {
        if (DBGrid->IsEditGrid())
            AppendRecord();
    } else {
        rows.SetRecNo(DBGrid->GridModel()->RecordOfRow(std::clamp(gridRow, 0, rows.RecordCount() - 1)) + 1);
        DBGrid->FollowCursor();
        // The cursor rests on the stored row: no row is being edited until the user picks one.
        DBGrid->SetRowSelect(true);
    }
    UpdateEditButtons();
}
