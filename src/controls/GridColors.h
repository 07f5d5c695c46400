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

    // Rows count from 1 as the user sees them: the first row is odd.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TGridColors m_colors;
};

// Colours a grid; a grid without a TGridCellDelegate gets one.
void ApplyGridColors(QAbstractItemView *grid, const TGridColors &colors);
