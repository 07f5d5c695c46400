#pragma once
// The column chooser of the browse grid: a small borderless pop-up listing the grid's columns with a
// check each; a click shows or hides its column at once. Columns tagged ColumnNotListed are left
// out; columns tagged ColumnAlwaysShown are listed greyed and cannot be hidden. Esc and Enter close
// it with OK, a click outside with Cancel; either way the changes made stay.

#include <QPoint>
#include <QSize>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class TLBBrowseGrid;

class TCustColumnFm : public QWidget
{
    Q_OBJECT
public:
    explicit TCustColumnFm(TLBBrowseGrid *grid, QWidget *parent = nullptr);

    void FillColumnList();
    // The height for its rows: 16 a row and 36 more.
    int ListHeight() const;
    // Clicks on a row: flips its check and the column's visibility (not for an always-shown column).
    void ToggleRow(int row);

    // The column list: "栏 目", "显示" (a check box; the row keeps the check value "True", "False"
    // or "NotCheck" as its text) and the hidden tag column.
    QTreeWidget *DtlCustColumn;
    QWidget *RzPanel2; // the title strip
    // The grid column of a row.
    int ColumnOfRow(int row) const;
    // OK (Esc, Enter) or not (closed by a click outside).
    bool Accepted() const { return m_accepted; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    TLBBrowseGrid *m_grid;
    bool m_accepted = false;
};

// Where a pop-up of a size opens for a click: its top-left corner at the point, moved left by its
// width when it would pass the screen's right edge and up by its height when its bottom would reach
// the screen's bottom.
QPoint ChooserPosition(QPoint click, QSize size, QSize screen);

// Opens the chooser for a grid at a screen point and waits until it closes.
void ShowColumnChooser(TLBBrowseGrid *grid, QPoint screenPoint);
