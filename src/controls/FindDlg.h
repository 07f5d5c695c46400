#pragma once
// The find dialog "查找": a modeless find-next search over the rows a grid shows. The user picks one
// of the grid's visible columns and a text; "查找下一个" moves the rows' cursor (and the grid) to the
// next row whose text in that column matches, "重新开始" goes back to the first row. At most one is
// open; the pages close it when they are left.
//
// Rows are searched in the order the grid shows them. A text matches when both it and the trimmed
// search text are numbers of equal value, else when the search text (as typed or trimmed) occurs in
// it, case-sensitively; in a date column "2005-5-1" also finds its zero-padded forms.

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;
class TLBBrowseGrid;
class TRowSet;

// Whether the text of a cell matches a search text.
bool FindMatches(const QString &cellText, const QString &searchText, bool dateColumn);

class TFindDlgFM : public QDialog
{
    Q_OBJECT
public:
    TFindDlgFM(TRowSet *dataset, TLBBrowseGrid *grid, int mostColumns, QWidget *parent = nullptr);

    QComboBox *ComboBox1; // "查找项目": the visible columns' captions, each with its grid column
    QLineEdit *Edit1;     // "查找内容"
    QPushButton *RzButtonOk; // "查找下一个"
    QPushButton *RzButton1;  // "重新开始"
    QPushButton *RzButton2;  // "取消"

    // The column chosen: the search text becomes the current row's text in it.
    void ChooseColumn();
    void FindNext();
    void Restart();
    // The grid row of the last match; −1 for none.
    int LastMatch() const { return m_lastMatch; }
    bool RestartPending() const { return m_restart; }
    // Forgets the rows (their page goes away).
    void ForgetDataset();

private:
    void SearchTextEdited();
    int CurrentRow() const;
    void GotoRow(int row);
    QString CellText(int row) const;

    TRowSet *m_dataset;
    QPointer<TLBBrowseGrid> m_grid;
    int m_lastMatch = -1;
    bool m_restart = false;
};

// Opens the dialog over a grid's rows, listing at most mostColumns visible columns (all when not
// positive). Nothing happens while one is open, without rows or grid, or when there are no rows.
void ShowFindDialog(TRowSet *dataset, TLBBrowseGrid *grid, int mostColumns = 0);
void CloseFindDialog();
TFindDlgFM *FindDialog();
