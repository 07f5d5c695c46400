// What the column chooser shows in its "显示" column: a check box, no English word beside it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTreeWidget>

#include "controls/GridPopup.h"
#include "controls/LBBrowseGrid.h"

namespace {

// The "显示" cell of a row painted as the chooser paints it.
QImage paintedCell(QTreeWidget *list, int row)
{
    // Column 1 is the "显示" column; column 0 holds the caption.
    const QModelIndex index = list->model()->index(row, 1);
    QStyleOptionViewItem option;
    option.initFrom(list);
    // A fixed rectangle at the origin makes two paintings of a cell comparable pixel by pixel.
    option.rect = QRect(0, 0, 40, 16);
    option.widget = list;
    QImage picture(option.rect.size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    list->itemDelegateForIndex(index)->paint(&painter, option, index);
    return picture;
}

TEST(ColumnChooserLookTest, TheShowColumnHoldsCheckBoxesWithoutWords)
{
    TLBBrowseGrid grid;
    // One column that is always shown and one that gets hidden, so the rows have different check
    // states and texts.
    grid.SetColumns({{.FieldName = QStringLiteral("Name"), .Caption = QStringLiteral("名称"), .Tag = ColumnAlwaysShown},
                     {.FieldName = QStringLiteral("Note"), .Caption = QStringLiteral("说明")}});
    grid.SetColumnVisible(1, false);
    TCustColumnFm chooser(&grid);
    chooser.FillColumnList();
    QTreeWidget *list = chooser.DtlCustColumn;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        const QImage shown = paintedCell(list, row);
        const QString value = item->text(1);
        // The cell is painted once with its text and once without. Equal pictures prove the text
        // never reaches the screen, though the item still carries it; it is put back afterwards.
        item->setText(1, QString());
        EXPECT_EQ(shown, paintedCell(list, row)) << "painted beside its check box: " << value.toStdString();
        item->setText(1, value);
    }
    EXPECT_EQ(list->topLevelItem(1)->checkState(1), Qt::Unchecked);
}

} // namespace
