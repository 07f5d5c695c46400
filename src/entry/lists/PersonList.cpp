/*
 * Shows persons and institutions in one grid and takes adding, editing and deleting through the
 * person dialog and the stored record. Tab changes, page refreshes and successful edits end in
 * Reload, which runs the tab's query in m_list, binds it to the grid, picks the columns and
 * updates the actions and the print button. The tab index is the shared state: it decides the
 * kinds queried, the columns shown and the kind of a new entry. The grid only borrows the query
 * that m_list owns, so it has to let go of it before m_list is destroyed.
 */
#include "entry/lists/PersonList.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>

#include "controls/LBBrowseGrid.h"
#include "entry/lists/PersonUDG.h"
#include "model/DicList.h"
#include "model/PersonOrg.h"
#include "shell/MainCtrl.h"
#include "store/BaseQuery.h"
#include "store/MessageBox.h"
#include "store/RowSet.h"

namespace {

// The values are the column positions in the constructor's SetColumns call. Reload and the icon
// delegate address columns by them, so both orders must change together.
enum TPersonColumn { colIcon, colName, colType, colSex, colBirth, colConnect, colAddress };

// The institution's mark in place of the icon number.
class TIconDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cell is first drawn from a copy without its text, which keeps the background and
        // selection but leaves out the icon number.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        const QWidget *view = option.widget;
        (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &plain, painter, view);
        // Only a number within the list is drawn: with twelve marks, 0 to 11 give a picture, while
        // 12, -1 or a non-numeric text leave the cell bare.
        bool ok = false;
        const int icon = index.data().toInt(&ok);
        const QList<QIcon> &icons = InstitutionIcons();
        if (ok && icon >= 0 && icon < icons.size())
            icons[icon].paint(painter, option.rect.adjusted(2, 1, -2, -1), Qt::AlignCenter);
    }
};

// A family member's own column; empty for the others.
TGridColumn familyColumn(const char *field, const char *caption, int width)
{
    TGridColumn column{.FieldName = QLatin1String(field), .Caption = QString::fromUtf8(caption), .Width = width};
    // The closure needs its own copy of the field name, since the local column is gone by the time
    // the grid asks for a text.
    const QString name = column.FieldName;
    column.OnGetText = [name](const TRowSet &rows, int record) {
        if (rows.Value(record, rows.IndexOf(QStringLiteral("Type"))).toInt() != 0)
            return QString();
        // Ten characters keep the date part of a longer text: 1980-05-06 00:00:00 would show as
        // 1980-05-06.
        return rows.Value(record, rows.IndexOf(name)).toString().left(10);
    };
    return column;
}

} // namespace

// The order of the tab captions fixes the indices 0 to 3 that Reload, actAddExecute and SetPage
// rely on.
TPersonListFm::TPersonListFm(QWidget *parent)
    : TListPageFm(QStringLiteral("人员与机构列表"),
                  {QStringLiteral("所有"), QStringLiteral("家庭成员"), QStringLiteral("往来人员"), QStringLiteral("机构")},
                  parent),
      m_list(std::make_unique<TDicList>())
{
    setObjectName(QStringLiteral("TPersonListFm"));
    actAdd = new QAction(QStringLiteral("新添"), this);
    actEdit = new QAction(QStringLiteral("修改"), this);
    actDel = new QAction(QStringLiteral("删除"), this);
    actHowTo = new QAction(QStringLiteral("如何做"), this);
    sbAdd = AddToolButton("sbAdd", QString());
    sbEdit = AddToolButton("sbEdit", QString());
    sbDel = AddToolButton("sbDel", QString());
    sbHowTo = AddToolButton("sbHowTo", QString());
    // The buttons were made without captions because setDefaultAction gives them the action's text
    // and enabled state, so UpdateActions only has to touch the actions.
    sbAdd->setDefaultAction(actAdd);
    sbEdit->setDefaultAction(actEdit);
    sbDel->setDefaultAction(actDel);
    sbHowTo->setDefaultAction(actHowTo);

    DBGRID = new TLBBrowseGrid(this);
    DBGRID->setObjectName(QStringLiteral("DBGRID"));
    DBGRID->KeyFieldName = QStringLiteral("ID");
    DBGRID->SetColumns({{.FieldName = QStringLiteral("TheIcon"), .Caption = QString(), .Width = 24, .Sizable = false},
                        {.FieldName = QStringLiteral("Name"), .Caption = QStringLiteral("名称"), .Width = 140},
                        {.FieldName = QStringLiteral("typename"), .Caption = QStringLiteral("类型"), .Width = 80},
                        familyColumn("sexname", "性别", 50),
                        familyColumn("Birth", "出生日期", 90),
                        {.FieldName = QStringLiteral("connect"), .Caption = QStringLiteral("联系方式"), .Width = 160},
                        {.FieldName = QStringLiteral("Address"), .Caption = QStringLiteral("地址"), .Width = 200}});
    // The grid is made the delegate's parent because Qt's setItemDelegateForColumn does not take
    // ownership.
    DBGRID->setItemDelegateForColumn(colIcon, new TIconDelegate(DBGRID));
    SetListView(DBGRID);
    pmPerson = new QMenu(this);
    pmPerson->addAction(actAdd);
    pmPerson->addAction(actEdit);
    pmPerson->addAction(actDel);
    DBGRID->SetPopupMenu(pmPerson);

    connect(actAdd, &QAction::triggered, this, &TPersonListFm::actAddExecute);
    connect(actEdit, &QAction::triggered, this, &TPersonListFm::actEditExecute);
    connect(actDel, &QAction::triggered, this, &TPersonListFm::actDelExecute);
    connect(actHowTo, &QAction::triggered, this, &TChildForm::ShowFormHelp);
    connect(DBGRID, &QAbstractItemView::doubleClicked, this, [this] {
        if (DBGRID->HitOnRow())
            actEditExecute();
    });
    DBGRID->AfterScroll = [this] { UpdateActions(); };
    connect(TabControl, &QTabBar::currentChanged, this, [this] { TabChanged(); });
    UpdateActions();
}

TPersonListFm::~TPersonListFm()
{
    // m_list is destroyed after this body but before the base class deletes the child widgets, so
    // without this call the grid would outlive the query it points to.
    DBGRID->SetQuery(nullptr);
}

void TPersonListFm::RefreshData()
{
    TListPageFm::RefreshData();
    Reload();
}

void TPersonListFm::Reload()
{
    // The query takes a bit mask in which bit n stands for Type n: tab 1 gives 1, tab 2 gives 2
    // and tab 3 gives 4. The first tab passes 0, which stands for all kinds.
    const int tab = TabControl->currentIndex();
    // The tabs after "所有" list one kind each: family members, other persons, institutions.
    const unsigned kinds = tab <= 0 ? 0u : 1u << (tab - 1);
    // The current key is passed as an argument, so it is read from the old rows before ReloadGrid
    // runs the query.
    ReloadGrid(*DBGRID, [&] {
        m_list->QueryPersons(kinds);
        // The grid is bound only while it does not show this row set yet; later reloads refill the
        // one it already has.
        if (DBGRID->DataSet() != &m_list->Query().RowSet())
            DBGRID->SetQuery(&m_list->Query());
    }, QStringLiteral("ID"), CurrentKey(*DBGRID, QStringLiteral("ID")));
    // Birth date and sex belong to family members, the kind matters only where kinds are mixed,
    // and the mark only where institutions can occur.
    DBGRID->SetColumnVisible(colBirth, tab <= 1);
    DBGRID->SetColumnVisible(colSex, tab <= 1);
    DBGRID->SetColumnVisible(colType, tab == 0);
    DBGRID->SetColumnVisible(colIcon, tab == 0 || tab == 3);
    UpdateActions();
    if (TMainCtrl *ctrl = MainCtrl())
        ctrl->UpdatePrintButton();
}

void TPersonListFm::TabChanged()
{
    // ReloadGrid keeps the top row shown, which would carry the previous tab's scroll position
    // into the new list.
    DBGRID->verticalScrollBar()->setValue(0);
    Reload();
}

void TPersonListFm::showEvent(QShowEvent *event)
{
    TListPageFm::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored, and leave the tab alone. Otherwise the index change reloads through TabChanged. A
    // page chosen with SetPage before the show is replaced by the first tab.
    if (!event->spontaneous() && TabControl->currentIndex() != 0)
        TabControl->setCurrentIndex(0);
}

int TPersonListFm::CurrentId() const
{
    const QVariantList key = CurrentKey(*DBGRID, QStringLiteral("ID"));
    return key.isEmpty() ? 0 : key.first().toInt();
}

void TPersonListFm::UpdateActions()
{
    const bool onRow = CurrentId() > 0;
    actEdit->setEnabled(onRow);
    actDel->setEnabled(onRow);
}

void TPersonListFm::actAddExecute()
{
    // A tab index is one above its kind, so tab 3 opens the dialog for kind 2.
    const int tab = TabControl->currentIndex();
    if (TPersonDlg::AddPerson(tab <= 0 ? 0 : tab - 1) >= 0)
        Reload();
}

void TPersonListFm::actEditExecute()
{
    const int id = CurrentId();
    if (id > 0 && TPersonDlg::EditPerson(id) >= 0)
        Reload();
}

void TPersonListFm::actDelExecute()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    TPersonOrg person;
    if (!person.Load(id)) {
        ShowMsgBox(QStringLiteral("删除失败!"));
        return;
    }
    // Use is checked before the question, so nobody confirms a deletion that is then refused.
    if (person.IsInUse()) {
        ShowMsgBox(QStringLiteral("该人员机构已经被使用,不能删除"));
        return;
    }
    static const char16_t *const questions[] = {u"您是否确定要删除该家庭成员", u"您是否确定要删除该往来人员",
                                                u"您是否确定要删除该机构?"};
    // An unknown Type, say 7, takes the wording for other persons and keeps the index inside the
    // array.
    const int kind = person.Type >= 0 && person.Type <= 2 ? person.Type : 1;
    if (!AskYesNo(QString::fromUtf16(questions[kind])))
        return;
    if (person.Delete())
        Reload();
    else
        ShowMsgBox(QStringLiteral("删除失败!"));
}

void TPersonListFm::Print()
{
    TListPageFm::Print();
    PrintList(DBGRID);
}

bool TPersonListFm::GetCanPrint() const
{
    return HasRows(*DBGRID);
}

int TPersonListFm::GetPage() const
{
    return TabControl->currentIndex();
}

void TPersonListFm::SetPage(int page)
{
    if (page < 0 || page > 3)
        return;
    // Setting the index it already has makes QTabBar emit no currentChanged, so the reload is
    // called directly; a real change reloads through TabChanged.
    if (page == TabControl->currentIndex())
        Reload();
    else
        TabControl->setCurrentIndex(page);
}
