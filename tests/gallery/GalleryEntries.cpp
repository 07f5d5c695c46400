// The table of the gallery's screens. Each entry builds one page, dialog or control as a user sees
// it (filled from the sample book where it shows book data); a new screen adds its entry here.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Gallery.h"
#include "controls/Calculator.h"
#include "controls/ControlUtils.h"
#include "controls/DropFM.h"
#include "controls/DropdownDateTimeUnt.h"
#include "controls/FindDlg.h"
#include "controls/GridCellEditors.h"
#include "controls/HeaderPanel.h"
#include "controls/LBBmpButton.h"
#include "controls/LBBrowseGrid.h"
#include "controls/LBCalcuEdit.h"
#include "controls/LBDropDownList.h"
#include "controls/MonthDay.h"
#include "controls/PickListFill.h"
#include "controls/ProgressUnit.h"
#include "controls/TitlePanel.h"
#include "controls/ViewBarList.h"
#include "controls/WizardCtrl.h"
#include "controls/fqDatetimePicker.h"
#include "shell/MainCtrl.h"
#include "shell/MainUnit.h"
#include "shell/OkCancelDialogFm.h"
#include "shell/PwdCheckFm.h"
#include "shell/SplashForm.h"
#include "store/BaseQuery.h"
#include "store/Book.h"
#include "store/Settings.h"

namespace {

using Widget = std::unique_ptr<QWidget>;

// A pop-up drawn in place under the control that dropped it down: the control at the top of a white
// host, the pop-up as a child below it, right edges aligned.
Widget InUse(const QString &caption, QWidget *control, QWidget *popup, int controlWidth)
{
    // The colour is set on the Window role because that is what autoFillBackground paints with.
    auto host = std::make_unique<QWidget>();
    host->setFont(ProgramFont());
    host->setAutoFillBackground(true);
    QPalette p = host->palette();
    p.setColor(QPalette::Window, QColor(236, 233, 216));
    host->setPalette(p);
    auto *label = new QLabel(caption, host.get());
    label->setGeometry(8, 10, 60, 21);
    // From here the host owns the control, and below it takes the pop-up too. Callers must pass
    // heap objects and must not delete them afterwards.
    control->setParent(host.get());
    control->setGeometry(70, 10, controlWidth, 21);
    // Passing Qt::Widget drops the window flags of a pop-up; with them it would stay a separate
    // top-level window and be missing from the host's picture. setParent also hides the widget,
    // hence the show call below.
    popup->setParent(host.get(), Qt::Widget);
    // With a control width of 150, right is 220. A pop-up 200 wide then starts at x 20, while one
    // 300 wide would start at -80 and is held at 0, reaching past the control instead. The y of 31
    // is the control's bottom edge, 10 + 21.
    const int right = 70 + controlWidth;
    popup->move(std::max(0, right - popup->width()), 31);
    popup->show();
    // Leaves a margin of 10 to the right of the wider part and below the pop-up. In the case of a
    // pop-up 300 wide, the host becomes 310 wide.
    host->resize(std::max(right, popup->width()) + 10, 31 + popup->height() + 10);
    return host;
}

// The pick-list pop-up with a list's items and its "新增" button.
TDropFM *PopupOf(TLBDropDownList &list)
{
    auto *popup = new TDropFM;
    popup->ShowAddNew(true);
    popup->Fill(list.Items);
    // The pop-up is given the address of the list's own items, so the list has to live as long as
    // the pop-up uses them. InUse puts both under one host.
    popup->Items = &list.Items;
    // The height follows from the number of items, so it is set here, before InUse reads the
    // pop-up's size to place it and size the host.
    popup->resize(popup->width(), popup->HeightForRows(int(list.Items.size())));
    return popup;
}

Widget DropDownListInUse(GalleryContext &)
{
    auto *list = new TLBDropDownList;
    FillCategoryDropDown(*list, false);
    if (list->Items.isEmpty())
        return nullptr;
    // The control takes the key of the first item and the tree's first row becomes current, so
    // that the closed field and the open list agree.
    list->SetKey(list->Items[0].Key);
    TDropFM *popup = PopupOf(*list);
    popup->Tree()->setCurrentItem(popup->Tree()->topLevelItem(0));
    return InUse(QStringLiteral("收支项目"), list, popup, 150);
}

// The pop-up of the account list while the user searches.
Widget DropFMSearching(GalleryContext &)
{
    auto *list = new TLBDropDownList;
    FillAcctDropDown(0, 3, *list);
    if (list->Items.isEmpty())
        return nullptr;
    TDropFM *popup = PopupOf(*list);
    // Stands in for the user's first keystroke; the list was filled before, so there are items to
    // search.
    popup->PreSearch(QLatin1Char('g'));
    return InUse(QStringLiteral("账户"), list, popup, 150);
}

Widget CalcuEditInUse(GalleryContext &)
{
    auto *edit = new TLBCalcuEdit;
    edit->setText(QStringLiteral("1,234.50"));
    auto *form = new TCalcuFm(edit);
    // The sum is fed straight to the engine, and only the closing plus goes through the calculator
    // control itself.
    form->Calculator()->Engine().PressKeys("+0.1+0.2");
    form->Calculator()->Press('+');
    return InUse(QStringLiteral("金额"), edit, form, 120);
}

Widget DatetimePickerInUse(GalleryContext &)
{
    auto *picker = new TLBDatetimePicker;
    // A fixed date keeps the selected day the same whenever the gallery is run.
    picker->SetDate(QDate(2026, 12, 15));
    auto *popup = new TDropdowndate;
    // Colours and date are both read from the picker, so the pop-up matches the control it is
    // drawn under.
    popup->SetColors(picker->CalendarTitleColor(), picker->CalendarTlFontColor(), picker->CalendarBackColor(),
                     picker->CalendarBkFontColor());
    popup->SetCalendarDate(picker->date());
    popup->ShowToday();
    return InUse(QStringLiteral("日期"), picker, popup, 110);
}

// Serves any form that offers SetCalendarDate and ShowToday. Clearing the window flags turns a
// pop-up into a plain widget that can be pictured on its own.
template <typename Form>
Widget CalendarForm(GalleryContext &)
{
    auto form = std::make_unique<Form>();
    form->setWindowFlags(Qt::Widget);
    form->SetCalendarDate(QDate(2026, 12, 15));
    form->ShowToday();
    return form;
}

// A grid over the sample book's latest transactions; the host owns the query and deletes the grid
// (and what else it holds) before it.
class GridHost : public QWidget
{
public:
    GridHost() : Query(&Settings().DBConnect()) { setFont(ProgramFont()); }
    // Members are destroyed after this body but before the QWidget base, which would otherwise
    // delete the children once Query was already gone. Only direct children are listed, because
    // each of them deletes its own; a recursive list would delete nested widgets twice.
    ~GridHost() override { qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly)); }
    TBaseQuery Query;
};

// Zero-based positions in the select list of TransactionGrid: ID 0, TDate 1, CategoryID 2, CName
// 3. Changing the order of that select means changing these too.
enum { TransDateField = 1, CategoryNameField = 3 };

std::vector<TGridColumn> TransactionColumns(TColumnKind amountKind)
{
    TGridColumn date{.FieldName = "TDate", .Caption = QStringLiteral("日期"), .Width = 80, .Kind = TColumnKind::Date};
    // The column is bound to the category's id, which is what a pick list edits, while OnGetText
    // displays CName from the same record. Without it the cell would have only the id to show.
    TGridColumn category{.FieldName = "CategoryID", .Caption = QStringLiteral("收支项目"), .Width = 110,
                         .Kind = TColumnKind::PickList,
                         .OnGetText = [](const TRowSet &rows, int record) {
                             return rows.Value(record, CategoryNameField).toString();
                         }};
    TGridColumn text{.FieldName = "Description", .Caption = QStringLiteral("摘要"), .Width = 150};
    TGridColumn amount{.FieldName = "Sum1", .Caption = QStringLiteral("金额"), .Width = 90,
                       .Alignment = Qt::AlignRight, .Kind = amountKind};
    return {date, category, text, amount};
}

// The grid parameter is an output: it is set only on success and stays as the caller left it when
// null is returned. The grid belongs to the returned host, so the pointer is valid only while that
// host lives.
template <typename Grid>
std::unique_ptr<GridHost> TransactionGrid(TColumnKind amountKind, Grid *&grid)
{
    auto host = std::make_unique<GridHost>();
    // The row set is looked at only if the query opened. An empty result also counts as failure,
    // so a grid without rows is never pictured. The left join keeps transactions that have no
    // category.
    if (!host->Query.OpenSQL(QStringLiteral("select t.ID, t.TDate, t.CategoryID, c.CName, t.Description, t.Sum1 "
                                            "from TBTransaction t left join TBCategory c on c.ID = t.CategoryID "
                                            "order by t.TDate desc, t.ID desc limit 40"))
        || host->Query.RowSet().RecordCount() == 0)
        return nullptr;
    // The host becomes the parent, which is what lets its destructor delete the grid ahead of the
    // query whose address is passed below.
    grid = new Grid(host.get());
    grid->SetColumns(TransactionColumns(amountKind));
    grid->SetQuery(&host->Query);
    grid->setGeometry(0, 0, 480, 300);
    host->resize(480, 300);
    return host;
}

Widget BrowseGrid(GalleryContext &)
{
    TLBBrowseGrid *grid = nullptr;
    return TransactionGrid(TColumnKind::Currency, grid);
}

// The edit grid with the pick list of categories open in the focused row's cell.
Widget EditGrid(GalleryContext &)
{
    TLBEditGrid *grid = nullptr;
    auto host = TransactionGrid(TColumnKind::Calc, grid);
    if (!host)
        return nullptr;
    grid->SetRowSelect(false);
    // The factory must be in place before edit is called, since that call is what opens the cell's
    // editor. It fills the list with the same categories as the drop-down entry above.
    grid->SetEditorFactory(TColumnKind::PickList,
                           std::make_shared<TPickListEditorFactory>(
                               [](TLBDropDownList &list, const TGridColumn &) { FillCategoryDropDown(list, false); }));
    // Row 1, column 1 is the second record's category, the date being column 0. The query must
    // therefore deliver at least two transactions for this cell to exist.
    const QModelIndex cell = grid->model()->index(1, 1);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    return host;
}

Widget ProgressPopup(GalleryContext &)
{
    auto form = std::make_unique<TProgressForm>();
    form->setWindowFlags(Qt::Widget);
    // The range comes before the value because a progress bar ignores a value outside its current
    // range.
    form->RzProgressBar->setRange(0, 100);
    form->RzProgressBar->setValue(40);
    return form;
}

// The find dialog over a browse grid, searching its descriptions.
Widget FindDialogOverGrid(GalleryContext &)
{
    TLBBrowseGrid *grid = nullptr;
    auto host = TransactionGrid(TColumnKind::Currency, grid);
    if (!host)
        return nullptr;
    // The dialog works on the host's row set and grid, and as a direct child of the host it too is
    // deleted before the query.
    auto *dialog = new TFindDlgFM(&host->Query.RowSet(), grid, 0, host.get());
    dialog->setWindowFlags(Qt::Widget);
    dialog->setAutoFillBackground(true);
    dialog->ComboBox1->setCurrentIndex(2);
    dialog->Edit1->setText(QStringLiteral("工资"));
    // The dialog takes its final size first, since the position and the host's size below are
    // computed from it.
    dialog->adjustSize();
    // On the 480 by 300 host, a dialog 300 wide goes to x 170. One 520 wide goes to x 0 and widens
    // the host to 530; one 250 high stretches it to 320, which is 60 above, the dialog and 10
    // below.
    dialog->move(std::max(0, host->width() - dialog->width() - 10), 60);
    host->resize(std::max(host->width(), dialog->width() + 10), std::max(host->height(), dialog->height() + 70));
    dialog->show();
    return host;
}

Widget ViewBar(GalleryContext &)
{
    auto bar = std::make_unique<TViewBarList>();
    bar->resize(160, 300);
    bar->AddBar(-1, 1, QStringLiteral("我的账务中心"), 0, QStringLiteral("TFinanceCenterFm"));
    // The 1 passed first is the number of the bar added just before, as the 2 is for bar 21
    // further down. Keep such a bar after the one it refers to.
    bar->AddBar(1, 11, QStringLiteral("存单列表"), 0, QStringLiteral("TSavingAccountListFm"));
    bar->AddBar(-1, 2, QStringLiteral("记账"), 0, QStringLiteral("TCategoryRegisterFm"));
    bar->AddBar(2, 21, QStringLiteral("钱包现金"), 1, QStringLiteral("TCashRegisterFm"));
    bar->AddBar(-1, 4, QStringLiteral("报表中心"), 0, QStringLiteral("TReportsCenterFm"));
    return bar;
}

Widget TitlePanel(GalleryContext &)
{
    auto panel = std::make_unique<TTitlePanel>();
    panel->SetTitle(QStringLiteral("我的账户"));
    panel->resize(260, 160);
    return panel;
}

Widget HeaderPanel(GalleryContext &)
{
    auto panel = std::make_unique<THeaderPanel>();
    panel->SetTitle(QStringLiteral("收支分类"));
    panel->resize(300, 180);
    return panel;
}

Widget BmpButton(GalleryContext &)
{
    auto button = std::make_unique<TLBBmpButton>();
    button->SetPicture(ResourcePicture(QStringLiteral("OPERATE")));
    button->resize(60, 24);
    return button;
}

Widget WizardCtrl(GalleryContext &)
{
    auto wizard = std::make_unique<TWizardCtrl>();
    wizard->resize(420, 40);
    return wizard;
}

Widget MainForm(GalleryContext &context)
{
    // The shell before it opened a book.
    auto form = std::make_unique<TMainForm>(&context.Book);
    form->resize(800, 560);
    return form;
}

std::vector<GalleryEntry> &tablesOfOtherFiles()
{
    // A function-local static is constructed on first use. Tables in other source files register
    // during static initialisation, when a namespace-scope vector here might not have been
    // constructed yet.
    static std::vector<GalleryEntry> entries;
    return entries;
}

} // namespace

GalleryTable::GalleryTable(std::vector<GalleryEntry> entries)
{
    auto &all = tablesOfOtherFiles();
    // Rows are appended as they come, with no check for a name that is already present. A table
    // has to be constructed before the first call of GalleryEntries to be included.
    all.insert(all.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

const std::vector<GalleryEntry> &GalleryEntries()
{
    static std::vector<GalleryEntry> entries = {
        {QStringLiteral("TLBDropDownList"), DropDownListInUse},
        {QStringLiteral("TDropFM"), DropFMSearching},
        {QStringLiteral("TLBCalcuEdit"), CalcuEditInUse},
        {QStringLiteral("TLBDatetimePicker"), DatetimePickerInUse},
        {QStringLiteral("TDropdowndate"), CalendarForm<TDropdowndate>},
        {QStringLiteral("TMonthDayFm"), CalendarForm<TMonthDayFm>},
        {QStringLiteral("TViewBarList"), ViewBar},
        {QStringLiteral("TTitlePanel"), TitlePanel},
        {QStringLiteral("THeaderPanel"), HeaderPanel},
        {QStringLiteral("TLBBmpButton"), BmpButton},
        {QStringLiteral("TWizardCtrl"), WizardCtrl},
        {QStringLiteral("TOkCancelDialogFm"), [](GalleryContext &) -> Widget { return std::make_unique<TOkCancelDialogFm>(); }},
        {QStringLiteral("TpwdCheckFm"), [](GalleryContext &) -> Widget { return std::make_unique<TpwdCheckFm>(QStringLiteral("例子账簿")); }},
        {QStringLiteral("TSplashForm"), [](GalleryContext &) -> Widget { return std::make_unique<TSplashForm>(); }},
        {QStringLiteral("TMainForm"), MainForm},
        {QStringLiteral("TLBBrowseGrid"), BrowseGrid},
        {QStringLiteral("TLBEditGrid"), EditGrid},
        {QStringLiteral("TProgressForm"), ProgressPopup},
        {QStringLiteral("TFindDlgFM"), FindDialogOverGrid},
    };
    // The initialiser of this static runs once, on the first call, and appends the other tables
    // after the rows above. Without it, every call would append them again. The lambda needs no
    // capture because entries is static too.
    static const bool joined = [] {
        const auto &others = tablesOfOtherFiles();
        entries.insert(entries.end(), others.begin(), others.end());
        return true;
    }();
    (void)joined;
    // The same vector is returned each time, so references to it stay valid between calls.
    return entries;
}
