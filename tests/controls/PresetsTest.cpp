/*
 * Checks what the preset controls and the grid colours change about the Qt widgets under them, by
 * driving live widgets and reading back focus, scroll positions and pixels. Tests that send keys
 * or check focus first wait for their window to become active, since the application has no focus
 * widget before that. The colour tests grab a viewport into an image and sample pixels away from
 * any text. The last test paints one grid with two delegates in turn and compares the images cell
 * by cell, so the style's own drawing is the reference and no stored picture is needed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "controls/ControlUtils.h"
#include "controls/GridColors.h"
#include "controls/fqHTMLViewer.h"
#include "controls/fqInspector.h"
#include "controls/fqScrollBox.h"

namespace {

// A tall column of edits inside a scroll area of the kind given, 100 pixels high.
template <typename ScrollArea>
struct EditColumn {
    // The window ends up owning the area, the content and the edits through Qt parentage, so the
    // raw pointers below are never deleted here.
    QWidget window;
    ScrollArea *area = new ScrollArea;
    QList<QLineEdit *> edits;

    // Builds the column and returns only once the window is active, because tabThrough reads
    // QApplication::focusWidget(), which is null while no window of the application has the focus.
    EditColumn()
    {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        // Twenty edits are much taller than the 100 pixel window, so the last ones start out of
        // sight and tabbing to them gives the area a reason to scroll.
        for (int i = 0; i < 20; ++i)
            layout->addWidget(edits.emplace_back(new QLineEdit(content)));
        area->setWidget(content);
        auto *outer = new QVBoxLayout(&window);
        outer->addWidget(area);
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Tabs from the first edit to the last; answers how far the area scrolled.
    int tabThrough()
    {
        // The starting point is set by hand; each Tab then goes to whichever edit has the focus at
        // that moment. Twenty edits take nineteen Tabs, hence the loop from 1, and the check on
        // the last edit proves that no Tab was lost before the scroll value is read.
        edits.first()->setFocus();
        for (int i = 1; i < edits.size(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), edits.last());
        return area->verticalScrollBar()->value();
    }
};

// A wheel turn over a widget, one notch down; answers whether the widget kept it from its parents.
bool wheelDown(QWidget *widget)
{
    // The position is the middle of the widget, given both in its own and in global coordinates.
    // Angles count in eighths of a degree, so -120 is 15 degrees, one notch towards the user.
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
}

} // namespace

// The plain QScrollArea is the control case: it shows that this column does scroll when tabbed
// through, so the 0 of the preset box means something.
TEST(ScrollBoxTest, TabbingIntoAHiddenControlDoesNotScroll)
{
    EditColumn<QScrollArea> plain;
    EXPECT_GT(plain.tabThrough(), 0); // what the preset prevents
    EditColumn<TfqScrollBox> box;
    EXPECT_EQ(box.tabThrough(), 0);
}

// Sixty paragraphs in a page 120 pixels high leave plenty to scroll, which the wheel check at the
// end relies on.
TEST(HTMLViewerTest, ALinkClickReachesTheHandlerAndTheFocusGoesToTheParent)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *viewer = new TfqHTMLViewer(&page);
    layout->addWidget(viewer);
    page.setFocusPolicy(Qt::StrongFocus);
    QString body = QStringLiteral("<p><a href=\"$TRptYearIncExpFm\">年度收支统计表</a></p>");
    for (int i = 0; i < 60; ++i)
        body += QStringLiteral("<p>第%1行</p>").arg(i);
    viewer->setHtml(body);
    page.resize(300, 120);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));

    QStringList anchors;
    QObject::connect(viewer, &QTextBrowser::anchorClicked, [&](const QUrl &url) { anchors << url.toString(); });
    // find returns a cursor standing at the end of the match, so its rectangle lies inside the
    // link text, after the second of its characters. Four pixels further right is still on the
    // link.
    const QRect link = viewer->cursorRect(viewer->document()->find(QStringLiteral("年度")));
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, link.center() + QPoint(4, 0));
    EXPECT_EQ(anchors, QStringList({QStringLiteral("$TRptYearIncExpFm")}));
    EXPECT_EQ(QApplication::focusWidget(), &page);

    // The wheel scrolls the pane and is left for the page too.
    EXPECT_FALSE(wheelDown(viewer->viewport()));
    EXPECT_GT(viewer->verticalScrollBar()->value(), 0);
    // The hidden scroll bar still keeps its range and value, which is why the scroll position can
    // be read from it.
    EXPECT_FALSE(viewer->verticalScrollBar()->isVisible());
}

// Column 0 is 90 pixels wide, so x = 85 falls near the right end of the caption column, past the
// short caption. In a widget 240 wide, x = 235 falls near the end of the value column, past its
// text.
TEST(InspectorTest, CaptionsStandOnTheCaptionColourAndTheDividerIsFixed)
{
    TfqInspector inspector;
    TfqInspectorRow *row = inspector.AddRow(TfqInspectorRow::rkText, QStringLiteral("账户名称"));
    row->SetText(QStringLiteral("现金"));
    inspector.setColumnWidth(0, 90);
    inspector.resize(240, 100);
    inspector.show();
    const QRect caption = inspector.visualItemRect(row);
    const QImage image = inspector.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(caption.left() + 85, caption.center().y()), ToQColor(TfqInspector::CaptionColor));
    EXPECT_EQ(image.pixelColor(235, caption.center().y()), QColor(Qt::white));
    EXPECT_EQ(inspector.header()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(inspector.frameShape(), QFrame::NoFrame);
}

// Rows are counted from one for the colours: model rows 0 and 2 take Odd, row 1 takes Even.
TEST(GridColorsTest, RowsBackgroundAndHighlightTakeTheirColours)
{
    QStandardItemModel model(3, 2);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(300, 200);
    const TGridColors colors{RGBToColor(250, 250, 250), RGBToColor(10, 20, 30), RGBToColor(200, 0, 0),
                             RGBToColor(0, 200, 0), RGBToColor(0, 0, 200)};
    ApplyGridColors(&grid, colors);
    ApplyGridColors(&grid, colors); // a second time keeps the one delegate
    EXPECT_EQ(grid.findChildren<TGridCellDelegate *>().size(), 1);
    grid.show();
    const QImage image = grid.viewport()->grab().toImage();
    // The model's cells hold no text, so the centre of a cell shows the bare row colour.
    const auto at = [&](int row) {
        const QRect r = grid.visualRect(model.index(row, 0));
        return image.pixelColor(r.center());
    };
    EXPECT_EQ(at(0), ToQColor(colors.Odd));
    EXPECT_EQ(at(1), ToQColor(colors.Even));
    EXPECT_EQ(at(2), ToQColor(colors.Odd));
    // Three rows and two columns of default size do not fill 300 by 200 pixels, so this corner
    // lies outside the cells.
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), ToQColor(colors.BackGround));
    // The inactive group is checked so that a selection keeps its colour when the grid's window is
    // not the active one.
    EXPECT_EQ(grid.palette().color(QPalette::Inactive, QPalette::Highlight), ToQColor(colors.HighLight));
    EXPECT_EQ(grid.horizontalHeader()->palette().color(QPalette::Button), ToQColor(colors.Header));
}

namespace {

// The cells as the style draws them whole: the row colour, then the item delegate's own painting
// with the focus frame off and long texts cut at their end.
class StyleDrawnCells final : public TGridCellDelegate
{
public:
    using TGridCellDelegate::TGridCellDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        opt.state &= ~QStyle::State_HasFocus;
        opt.textElideMode = Qt::ElideRight;
        // A selected cell is left unfilled, as the style paints the highlight itself.
        if (!(opt.state & QStyle::State_Selected))
            painter->fillRect(opt.rect, ToQColor(RowColor(index.row())));
        // Calls the Qt base directly and so passes over the painting of TGridCellDelegate, the
        // very thing this class is compared with.
        QStyledItemDelegate::paint(painter, opt, index);
    }
};

} // namespace

TEST(GridColorsTest, CellsLookAsTheStyleDrawsThem)
{
    const QStringList texts{QStringLiteral("现金"), QStringLiteral("1,234.56"), QStringLiteral("-88.00"),
                            QStringLiteral("一段很长很长很长很长很长很长很长的说明文字"), QStringLiteral("第一行\n第二行"),
                            QString(), QStringLiteral("工资|奖金"), QStringLiteral("粗体"), QStringLiteral("勾选")};
    const Qt::Alignment alignments[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                        Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignLeft | Qt::AlignTop};
    QStandardItemModel model(int(texts.size()), 4);
    for (int row = 0; row < texts.size(); ++row)
        for (int column = 0; column < 4; ++column) {
            auto *item = new QStandardItem(texts[row]);
            item->setTextAlignment(alignments[column]);
            model.setItem(row, column, item);
        }
    // The row numbers follow the order of texts above: 2 is the negative amount, 7 the bold text,
    // 8 the checked one. Inserting a text means moving these along, and the selected row 6 too.
    for (int column = 0; column < 4; ++column) {
        model.item(2, column)->setForeground(Qt::red);
        QFont bold;
        bold.setBold(true);
        model.item(7, column)->setFont(bold);
        model.item(8, column)->setCheckable(true);
        model.item(8, column)->setCheckState(Qt::Checked);
    }
    QTableView grid;
    grid.setModel(&model);
    // The widths differ so that one text can fit in one column and be cut in another; row 4 is
    // made taller for its two lines.
    grid.setColumnWidth(0, 150);
    grid.setColumnWidth(1, 90);
    grid.setColumnWidth(2, 60);
    grid.setRowHeight(4, 40);
    grid.resize(520, 360);
    const TGridColors colors{RGBToColor(250, 250, 250), RGBToColor(200, 200, 200), RGBToColor(233, 232, 209),
                             RGBToColor(231, 250, 241), RGBToColor(10, 36, 106)};
    ApplyGridColors(&grid, colors);
    grid.selectRow(6);
    grid.show();
    // The data grids keep a text on one line; a grid that wraps, or one under style sheet rules,
    // looks as the style draws it too.
    for (const auto &[wrap, sheet] : {std::pair(false, QString()), std::pair(true, QString()),
                                      std::pair(false, QStringLiteral("QTableView::item { color: #204080; }"))}) {
        SCOPED_TRACE(sheet.toStdString() + (wrap ? "wrapping" : ""));
        grid.setWordWrap(wrap);
        grid.setStyleSheet(sheet);
        // Grid, model and selection stay the same between the two grabs, so a difference can only
        // come from the delegate. setItemDelegate takes no ownership; the grid is each delegate's
        // parent and deletes them all at its end.
        const auto paintedBy = [&grid, &colors](TGridCellDelegate *delegate) {
            delegate->SetColors(colors);
            grid.setItemDelegate(delegate);
            return grid.viewport()->grab().toImage();
        };
        const QImage painted = paintedBy(new TGridCellDelegate(&grid));
        const QImage byTheStyle = paintedBy(new StyleDrawnCells(&grid));
        ASSERT_EQ(painted.size(), byTheStyle.size());
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < 4; ++column) {
                const QRect cell = grid.visualRect(model.index(row, column));
                EXPECT_EQ(painted.copy(cell), byTheStyle.copy(cell)) << "row " << row << ", column " << column;
            }
    }
}
