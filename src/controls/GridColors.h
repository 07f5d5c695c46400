#pragma once
// The scheme's colours on a grid: background, header, odd and even rows, highlight (also while the
// grid has no focus), a flat frame and no focus rectangle. The grids' own delegates derive from
// TGridCellDelegate, which paints the row colours.

#include <QStyledItemDelegate>

#include "controls/ColorScheme.h"

class QAbstractItemView;

class TGridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TGridCellDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    void SetColors(const TGridColors &colors) { m_colors = colors; }
    const TGridColors &Colors() const { return m_colors; }

    // The number of the first row: 1 (the first row is odd, as the user counts) or 0 (positions).
    void SetFirstRowNumber(int number) { m_firstRowNumber = number; }
    int FirstRowNumber() const { return m_firstRowNumber; }
    // The background of a row that is not selected: the odd colour for odd row numbers.
    TColor RowColor(int row) const { return (row + m_firstRowNumber) % 2 == 1 ? m_colors.Odd : m_colors.Even; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TGridColors m_colors;
    int m_firstRowNumber = 1;
};

// Colours a grid; a grid without a TGridCellDelegate gets one.
void ApplyGridColors(QAbstractItemView *grid, const TGridColors &colors);
