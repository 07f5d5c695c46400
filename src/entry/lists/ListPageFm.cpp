/*
 * Provides the common frame of the list pages: title bar, tool bar, tab row and a body that
 * derived pages fill. Tools and views are added through the Add and Set methods, and views
 * registered with SetListView are recoloured along with the bars. For a reload, a page takes
 * CurrentKey first and passes it to ReloadGrid, which restores the scroll position and looks the
 * row up again. The grid helpers rely on the row set attached to the grid and accept a grid that
 * has none.
 */
#include "entry/lists/ListPageFm.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "controls/FindDlg.h"
#include "controls/LBBrowseGrid.h"
#include "controls/PrintGR.h"
#include "store/BaseQuery.h"
#include "store/Clock.h"
#include "store/RowSet.h"
#include "store/Utils.h"
#include "store/platform/WindowMessage.h"

namespace {

QFrame *newBar(QWidget *parent, const char *name, int height)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setFixedHeight(height);
    // Without this a child widget does not paint its own background, and the colour from
    // setPanelColor would not show.
    bar->setAutoFillBackground(true);
    return bar;
}

void setPanelColor(QWidget *panel, TColor color)
{
    // Starts from the panel's present palette, so roles not set here keep their colours.
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    SetReadableDisabledText(pal);
    panel->setPalette(pal);
}

} // namespace

TListPageFm::TListPageFm(const QString &caption, const QStringList &tabs, QWidget *parent)
    : TChildForm(parent), m_caption(caption)
{
    pnlTitle = newBar(this, "pnlTitle", 30);
    lblTitle = new QLabel(caption, pnlTitle);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(ProgramFont(true));
    auto *title = new QHBoxLayout(pnlTitle);
    title->setContentsMargins(8, 0, 8, 0);
    title->addWidget(lblTitle);
    title->addStretch(1);

    pnlTool = newBar(this, "pnlTool", 28);
    auto *tools = new QHBoxLayout(pnlTool);
    tools->setContentsMargins(4, 0, 4, 0);
    tools->setSpacing(2);
    // The stretch and the close button must remain the last two items of this row, because
    // AddToolWidget inserts in front of them.
    tools->addStretch(1);
    sbClose = new QToolButton(pnlTool);
    sbClose->setObjectName(QStringLiteral("sbClose"));
    sbClose->setIcon(QIcon(ResourcePicture(QStringLiteral("CLOSE"))));
    sbClose->setToolTip(QStringLiteral("关闭"));
    sbClose->setAutoRaise(true);
    tools->addWidget(sbClose);
    connect(sbClose, &QToolButton::clicked, this, &QWidget::close);

    TabControl = new QTabBar(this);
    TabControl->setObjectName(QStringLiteral("TabControl"));
    TabControl->setDrawBase(true);
    TabControl->setExpanding(false);
    for (const QString &tab : tabs)
        TabControl->addTab(tab);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTitle);
    layout->addWidget(pnlTool);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(6, 4, 6, 0);
    tabRow->addWidget(TabControl);
    tabRow->addStretch(1);
    layout->addLayout(tabRow);
    // Stays empty here; AddBody and SetListView append to it from top to bottom.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(6, 0, 6, 6);
    layout->addLayout(m_body, 1);
}

void TListPageFm::GetPageTitle(QString &title)
{
    title = m_caption;
}

// The button comes back without a click handler, which the caller has to connect.
QToolButton *TListPageFm::AddToolButton(const char *objectName, const QString &caption)
{
    auto *button = new QToolButton(pnlTool);
    button->setObjectName(QLatin1String(objectName));
    button->setText(caption);
    button->setAutoRaise(true);
    AddToolWidget(button);
    return button;
}

void TListPageFm::AddToolWidget(QWidget *widget)
{
    auto *row = static_cast<QHBoxLayout *>(pnlTool->layout());
    // With only the stretch and the close button the count is 2 and the first tool goes to index
    // 0; the second finds 3 items and goes to index 1. Tools thus stand in the order they were
    // added.
    row->insertWidget(row->count() - 2, widget);
}

void TListPageFm::AddBody(QWidget *body, int stretch)
{
    m_body->addWidget(body, stretch);
}

void TListPageFm::SetListView(QAbstractItemView *view)
{
    // Remembered for ApplyColorScheme. A view placed with AddBody is not in this list and gets no
    // grid colours from it.
    m_views.append(view);
    m_body->addWidget(view);
}

void TListPageFm::ApplyColorScheme(int colorStyle)
{
    TChildForm::ApplyColorScheme(colorStyle);
    // Before a colour scheme object exists, the three bar colours come from the general scheme
    // colours.
    const TColorStyle colors = AppColorScheme ? AppColorScheme->GetChildFormColors(colorStyle)
                                              : TColorStyle{SchemeColor(scCaptionBar), SchemeColor(scToolBar),
                                                            SchemeColor(scInactiveToolBar)};
    setPanelColor(pnlTitle, colors.CaptionBar);
    setPanelColor(pnlTool, colors.ToolBar);
    for (QAbstractItemView *view : std::as_const(m_views))
        ApplyBrowseGridColors(view);
}

void TListPageFm::PrintList(QAbstractItemView *view)
{
    PrintGrid(view, m_caption, {DateToChineseText(Clock::todayValue())});
}

bool TListPageFm::HandleMessage(TMessageEvent &message)
{
    // The find dialog closes when the page is hidden. The message ends here with result 1 and does
    // not reach TChildForm.
    if (message.Msg == CM_HIDECHILDFORM) {
        CloseFindDialog();
        message.Result = 1;
        return true;
    }
    return TChildForm::HandleMessage(message);
}

// Gives one value for each field named in keyFields, in that order, so "A;B" yields two. An empty
// list means there is no current row, and ReloadGrid then skips its search.
QVariantList TListPageFm::CurrentKey(const TLBBrowseGrid &grid, const QString &keyFields)
{
    const TRowSet *rows = grid.DataSet();
    const int record = grid.CurrentRecord();
    if (!rows || !rows->Active() || record < 0)
        return {};
    QVariantList key;
    for (const QString &field : keyFields.split(QLatin1Char(';')))
        key << rows->Value(record, rows->IndexOf(field));
    return key;
}

// The key must be taken before this call, since open() may replace the rows it was read from.
void TListPageFm::ReloadGrid(TLBBrowseGrid &grid, const std::function<void()> &open, const QString &keyFields,
                             const QVariantList &key)
{
    const int top = grid.verticalScrollBar()->value();
    // Painting is held back until the end, so the intermediate states do not flicker.
    grid.setUpdatesEnabled(false);
    open();
    // Fetched after open(), which may have given the grid a different row set.
    TRowSet *rows = grid.DataSet();
    grid.DataChanged();
    // Restored before the search, so that FollowCursor has the final say. If the row is gone, this
    // position remains; Qt limits it to the bar's range.
    grid.verticalScrollBar()->setValue(top);
    if (rows && !key.isEmpty() && rows->Locate(keyFields, key))
        grid.FollowCursor();
    grid.setUpdatesEnabled(true);
}

bool TListPageFm::HasRows(const TLBBrowseGrid &grid)
{
    const TRowSet *rows = grid.DataSet();
    // A grid without a row set counts as empty.
    return rows && rows->RecordCount() > 0;
}
