/*
 * Runs a find-next search over a grid's rows by moving the dataset's record cursor, which the grid
 * then follows. ChooseColumn seeds the search text, FindNext scans downward from a start worked
 * out from the cursor and m_lastMatch, and FindMatches judges the cell texts. The m_restart flag,
 * set by typing while on the last row, sends the next search back to the top. A file-level pointer
 * holds the one open dialog, and ForgetDataset cuts it off from its rows.
 */
#include "controls/FindDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "controls/ControlUtils.h"
#include "controls/LBBrowseGrid.h"
#include "controls/RowSetModel.h"
#include "store/MessageBox.h"
#include "store/RowSet.h"

namespace {

QPointer<TFindDlgFM> findDialog;

// A number as the program's runtime reads one: blanks around it allowed, no group separators.
bool toNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

// "2005-5-1" with a "0" put after the first "-", after the second, or after every one.
QStringList paddedDates(const QString &text)
{
    const int first = text.indexOf(QLatin1Char('-'));
    if (first < 0)
        return {};
    QStringList forms;
    QString one = text;
    forms << one.insert(first + 1, QLatin1Char('0'));
    const int second = text.indexOf(QLatin1Char('-'), first + 1);
    if (second >= 0) {
        // The second position was found in the unpadded text, so it needs a fresh copy: "2005-5-1"
        // gives "2005-05-1", then "2005-5-01", and last "2005-05-01".
        QString two = text;
        forms << two.insert(second + 1, QLatin1Char('0'));
    }
    QString every = text;
    every.replace(QLatin1Char('-'), QStringLiteral("-0"));
    forms << every;
    return forms;
}

} // namespace

bool FindMatches(const QString &cellText, const QString &searchText, bool dateColumn)
{
    const QString trimmed = searchText.trimmed();
    double cellNumber = 0, searchNumber = 0;
    // Two numbers are settled by value alone: "5" finds "5.00" but not "15". A cell such as
    // "1,234.50" has a group separator, so it is compared as text.
    if (toNumber(cellText, &cellNumber) && toNumber(trimmed, &searchNumber))
        return cellNumber == searchNumber;
    if (cellText.contains(searchText) || cellText.contains(trimmed))
        return true;
    if (!dateColumn)
        return false;
    for (const QString &form : paddedDates(trimmed))
        if (cellText.contains(form))
            return true;
    return false;
}

TFindDlgFM::TFindDlgFM(TRowSet *dataset, TLBBrowseGrid *grid, int mostColumns, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_dataset(dataset), m_grid(grid)
{
    setWindowTitle(QStringLiteral("查找"));
    setModal(false);
    setFont(ProgramFont());
    auto *layout = new QGridLayout(this);
    ComboBox1 = new QComboBox(this);
    Edit1 = new QLineEdit(this);
    RzButtonOk = new QPushButton(QStringLiteral("查找下一个"), this);
    RzButton1 = new QPushButton(QStringLiteral("重新开始"), this);
    RzButton2 = new QPushButton(QStringLiteral("取消"), this);
    layout->addWidget(new QLabel(QStringLiteral("查找项目"), this), 0, 0);
    layout->addWidget(ComboBox1, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("查找内容"), this), 1, 0);
    layout->addWidget(Edit1, 1, 1);
    layout->addWidget(RzButtonOk, 0, 2);
    layout->addWidget(RzButton1, 1, 2);
    layout->addWidget(RzButton2, 2, 2);
    RzButtonOk->setDefault(true);

    for (int c = 0; c < grid->GridColumnCount(); ++c) {
        if (mostColumns > 0 && ComboBox1->count() >= mostColumns)
            break;
        // Hidden columns are skipped, so list position and grid column can differ; the grid column
        // travels as item data, which CellText reads back.
        if (grid->ColumnVisible(c))
            ComboBox1->addItem(grid->GridColumn(c).Caption, c);
    }
    // activated and textEdited fire on user action only: the setText in ChooseColumn does not run
    // SearchTextEdited, and the constructor must call ChooseColumn itself.
    connect(ComboBox1, &QComboBox::activated, this, &TFindDlgFM::ChooseColumn);
    connect(Edit1, &QLineEdit::textEdited, this, &TFindDlgFM::SearchTextEdited);
    connect(RzButtonOk, &QPushButton::clicked, this, &TFindDlgFM::FindNext);
    connect(RzButton1, &QPushButton::clicked, this, &TFindDlgFM::Restart);
    connect(RzButton2, &QPushButton::clicked, this, &QDialog::reject);
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    ChooseColumn();
}

int TFindDlgFM::CurrentRow() const
{
    // RecNo counts from 1 and the model's records from 0, hence the -1 here and the +1 in GotoRow.
    return m_grid && m_dataset ? m_grid->GridModel()->RowOfRecord(m_dataset->RecNo() - 1) : -1;
}

void TFindDlgFM::GotoRow(int row)
{
    if (!m_grid || !m_dataset)
        return;
    const int record = m_grid->GridModel()->RecordOfRow(row);
    if (record < 0)
        return;
    m_dataset->SetRecNo(record + 1);
    m_grid->FollowCursor();
}

QString TFindDlgFM::CellText(int row) const
{
    const int column = ComboBox1->currentData().toInt();
    return m_grid->GridModel()->DisplayText(m_grid->GridModel()->RecordOfRow(row), column);
}

void TFindDlgFM::ChooseColumn()
{
    if (m_grid && m_dataset && ComboBox1->currentIndex() >= 0)
        Edit1->setText(CellText(CurrentRow()));
    m_lastMatch = -1;
    RzButtonOk->setEnabled(!Edit1->text().isEmpty());
}

void TFindDlgFM::SearchTextEdited()
{
    // On the last row nothing is left below to search, so new text makes the next FindNext go to
    // the top first.
    if (m_grid && m_dataset && CurrentRow() == m_grid->GridModel()->RecordCount() - 1)
        m_restart = true;
    RzButtonOk->setEnabled(!Edit1->text().isEmpty());
}

void TFindDlgFM::Restart()
{
    GotoRow(0);
    RzButtonOk->setEnabled(true);
    m_lastMatch = -1;
}

void TFindDlgFM::FindNext()
{
    if (!m_grid || !m_dataset || !m_dataset->Active())
        return;
    if (m_restart) {
        GotoRow(0);
        m_restart = false;
    }
    if (ComboBox1->currentIndex() < 0)
        return;
    const int count = m_grid->GridModel()->RecordCount();
    const int current = CurrentRow();
    // After a match on row 4 with the cursor still there, the scan starts at 5; if the user has
    // moved to row 2, it starts at 2, that row included. Without a last match it starts at 0
    // wherever the cursor is.
    int start = current;
    if (m_lastMatch == -1)
        start = 0;
    else if (current == m_lastMatch)
        start = current + 1;
    const QString search = Edit1->text();
    const bool dateColumn = m_grid->GridColumn(ComboBox1->currentData().toInt()).IsDate();
    for (int row = std::max(start, 0); row < count; ++row) {
        if (FindMatches(CellText(row), search, dateColumn)) {
            GotoRow(row);
            m_lastMatch = row;
            return;
        }
    }
    m_lastMatch = -1;
    GotoRow(count - 1);
    // Stays disabled until the text is edited, a column is chosen or Restart runs.
    RzButtonOk->setEnabled(false);
    ShowMsgBox(QStringLiteral("查找完毕，找不到\"") + search + QLatin1Char('"'));
}

void TFindDlgFM::ForgetDataset()
{
    // Unlike m_grid, this plain pointer is not cleared by itself; once it is null, searching and
    // moving do nothing.
    m_dataset = nullptr;
}

void ShowFindDialog(TRowSet *dataset, TLBBrowseGrid *grid, int mostColumns)
{
    if (findDialog || !dataset || !grid || !dataset->Active() || dataset->RecordCount() <= 0)
        return;
    findDialog = new TFindDlgFM(dataset, grid, mostColumns, grid->window());
    findDialog->setAttribute(Qt::WA_DeleteOnClose);
    // Closing deletes the dialog only later, from the event loop, so it lets go of the dataset as
    // soon as it finishes.
    QObject::connect(findDialog, &QDialog::finished, findDialog, [] {
        if (findDialog)
            findDialog->ForgetDataset();
    });
    findDialog->show();
}

void CloseFindDialog()
{
    if (!findDialog)
        return;
    findDialog->ForgetDataset();
    delete findDialog.data();
}

TFindDlgFM *FindDialog()
{
    return findDialog;
}
