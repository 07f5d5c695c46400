/*
 * Builds the report options dialog, loads it from a TReportSet and the shared ReportStyles(), and
 * writes both back only on OK. ShowReportOptions creates the dialog, calls FormShow and then
 * either runs it modally or hands it to an installed runner. The four range trees start empty and
 * PageChanged fills each on the first visit to its tab. m_filled remembers which were loaded, so
 * OK leaves the range strings of unvisited tabs alone. In a range string empty text means
 * everything and "0" means nothing. Colours and bold flags are edited in Styles[].Value, a working
 * copy that reaches ReportStyles() on OK.
 */
#include "reports/ReportOptionDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "controls/ControlUtils.h"
#include "controls/fqDatetimePicker.h"
#include "model/DicList.h"
#include "reports/ReportForm.h"
#include "store/Clock.h"
#include "store/GbkText.h"

namespace {

// Holds the replacement for the modal run. It is a function-local static, so it is constructed on
// first use whatever the start-up order; an empty function means no replacement.
std::function<int(TReportOptionDlgFm &)> &runner()
{
    static std::function<int(TReportOptionDlgFm &)> r;
    return r;
}

// The number stored under this role depends on the level: leaves carry the record id, headings
// carry a kind, a type or just a filler value.
constexpr int IdRole = Qt::UserRole;

// The integers of a comma list; what is no number is passed over.
std::set<int> idsOf(const QString &text)
{
    // A set drops duplicates and blanks around a number are trimmed: "3, x,5,3" gives {3, 5}.
    std::set<int> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids.insert(id);
    }
    return ids;
}

// A null parent makes a top-level row, otherwise the row is appended below the parent. Rows keep
// insertion order, so callers decide the sequence by the order of their calls.
QTreeWidgetItem *addRow(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text, int id, bool checked)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, text);
    item->setData(0, IdRole, id);
    // ItemIsUserCheckable is left out on purpose of the click handling: the box is still drawn
    // because a check state is set, but Qt does not flip it itself. ToggleRow does that on
    // itemClicked; with the flag set, a click on the box would flip it twice.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Every row of a tree, in tree order.
template <typename F>
void forEachRow(QTreeWidget *tree, F &&f)
{
    // A std::function is used because the lambda has to call itself for the children. A parent is
    // handed to the callback before its children.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        f(item);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
}

bool isChecked(const QTreeWidgetItem *item)
{
    return item->checkState(0) == Qt::Checked;
}

void setChecked(QTreeWidgetItem *item, bool on)
{
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void checkAll(QTreeWidget *tree, bool on)
{
    forEachRow(tree, [on](QTreeWidgetItem *item) { setChecked(item, on); });
}

// The rows of a query: the callback gets the query positioned on each.
template <typename F>
void forEachRecord(TBaseQuery &query, F &&f)
{
    // First() rewinds the query, so one result can be walked several times; the fill methods rely
    // on this to group records by type in repeated passes.
    for (query.First(); !query.Eof(); query.Next())
        f(query);
}

QString fieldText(TBaseQuery &query, const char *name)
{
    // A column the query does not have reads as empty text here, and as 0 in fieldInt, instead of
    // failing.
    TField *field = query.FindField(QLatin1String(name));
    return field ? field->AsString() : QString();
}

int fieldInt(TBaseQuery &query, const char *name)
{
    TField *field = query.FindField(QLatin1String(name));
    return field ? field->AsInteger() : 0;
}

QString displayName(QString text)
{
    // Character code 4 can occur inside a stored name and is turned into a blank for display. The
    // parameter is a copy, so the in-place replace does not touch the caller's text.
    return text.replace(QChar(4), QLatin1Char(' '));
}

void paintButton(QPushButton *button, TColor color)
{
    button->setStyleSheet(QStringLiteral("background:%1").arg(ToQColor(color).name()));
}

// The row index is shared by this array, StyleFields, the dialog's Styles and the sample labels in
// BuildStylePage. A change of order in one has to be made in all of them.
const char *const StyleRowNames[6] = {"报表标题", "页眉", "标题栏", "明细", "小计/合计", "总计"};

// Pointers to members let the loops copy all six styles between a TReportTypeSet and Styles by row
// number, for example row 3 with Detail.
TReportFontEX TReportTypeSet::*const StyleFields[6] = {&TReportTypeSet::TitleStyle, &TReportTypeSet::PageheadStyle,
                                                      &TReportTypeSet::HeadStyle,  &TReportTypeSet::Detail,
                                                      &TReportTypeSet::SubtotalStyle, &TReportTypeSet::AlltoldStyle};

} // namespace

// ---- building ----

TReportOptionDlgFm::TReportOptionDlgFm(TReportSet &options, QWidget *parent)
    : TDialogForm(parent)
    , Options(options)
{
    setObjectName(QStringLiteral("TReportOptionDlgFm"));
    setWindowTitle(QStringLiteral("报表定制"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabDisplay = BuildDisplayPage();
    TabSheet1 = BuildStylePage();
    // Only the empty tree and its two buttons are made here; the rows come from PageChanged when
    // the tab is first opened.
    TabAcct = BuildTreePage(AcctCHtree, "AcctCHtree", "BitBtn1", "BitBtn2");
    TabCategory = BuildTreePage(CategoryCHTree, "CategoryCHTree", "BitBtn3", "BitBtn4");
    TabOther = BuildTreePage(OBJCHTree, "OBJCHTree", "BtnAllObj", "BtnNoneObj");
    PreTab = BuildTreePage(PersonCHTree, "PersonCHTree", "BTperSetAll", "BTPerAstnone");
    PageControl1->addTab(TabDisplay, QStringLiteral("综合设置"));
    PageControl1->addTab(TabSheet1, QStringLiteral("版面设置"));
    PageControl1->addTab(TabAcct, QStringLiteral("账户范围"));
    PageControl1->addTab(TabCategory, QStringLiteral("收支类别范围"));
    PageControl1->addTab(TabOther, QStringLiteral("货币范围"));
    PageControl1->addTab(PreTab, QStringLiteral("人员、机构范围"));
    layout->addWidget(PageControl1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    RzBthelp = new QPushButton(QStringLiteral("帮助"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    RzBthelp->setObjectName(QStringLiteral("RzBthelp"));
    for (QPushButton *button : {btnOk, btnCancel, RzBthelp})
        bottom->addWidget(button);
    layout->addLayout(bottom);
    btnOk->setDefault(true);

    // The values are written before accept(), so the caller finds them in place when exec()
    // returns. If DatesShown reports false, nothing is written and the dialog stays open.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (!DatesShown())
            return;
        btnOkClick();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzBthelp, &QPushButton::clicked, this, [this] { ShowFormHelp(); });
    // Connected after the tabs have been added, so the index change raised by adding the first tab
    // does not reach PageChanged.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
    resize(560, 430);
}

QWidget *TReportOptionDlgFm::BuildDisplayPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabDisplay"));
    auto *layout = new QVBoxLayout(page);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("报表标题"), page));
    EdTitle = new QLineEdit(page);
    EdTitle->setObjectName(QStringLiteral("EdTitle"));
    titleRow->addWidget(EdTitle, 1);
    layout->addLayout(titleRow);

    auto *dates = new QGroupBox(QStringLiteral(" 统计日期 "), page);
    auto *dateLayout = new QHBoxLayout(dates);
    CbDateSect = new QComboBox(dates);
    CbDateSect->setObjectName(QStringLiteral("CbDateSect"));
    CbDateSect->addItems(DateSectionNames());
    dateLayout->addWidget(CbDateSect);
    // The two pickers get a container of their own so that FormShow can hide them together with
    // their labels through edBeginDate->parentWidget().
    auto *pickers = new QWidget(dates);
    auto *pickerLayout = new QHBoxLayout(pickers);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    edBeginDate = new TLBDatetimePicker(pickers);
    edEndDate = new TLBDatetimePicker(pickers);
    edBeginDate->setObjectName(QStringLiteral("edBeginDate"));
    edEndDate->setObjectName(QStringLiteral("edEndDate"));
    pickerLayout->addWidget(new QLabel(QStringLiteral("开始日期"), pickers));
    pickerLayout->addWidget(edBeginDate);
    pickerLayout->addWidget(new QLabel(QStringLiteral("结束日期"), pickers));
    pickerLayout->addWidget(edEndDate);
    dateLayout->addWidget(pickers, 1);
    // The year box takes the same place in the row as the pickers; FormShow shows one of the two
    // according to ShowStatYear.
    Datep = new QWidget(dates);
    Datep->setObjectName(QStringLiteral("Datep"));
    auto *yearLayout = new QHBoxLayout(Datep);
    yearLayout->setContentsMargins(0, 0, 0, 0);
    yearLayout->addWidget(new QLabel(QStringLiteral("统计年度"), Datep));
    SpinEdit1 = new QSpinBox(Datep);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The upper end is only provisional: FormShow lowers it to the current year when the year box
    // is in use.
    SpinEdit1->setRange(1980, 2999);
    yearLayout->addWidget(SpinEdit1);
    yearLayout->addStretch();
    dateLayout->addWidget(Datep, 1);
    Datep->hide();
    layout->addWidget(dates);

    GroupBox3 = new QGroupBox(QStringLiteral(" 分组 "), page);
    auto *groupLayout = new QVBoxLayout(GroupBox3);
    RadBoxDateGroupKind = new QGroupBox(QStringLiteral(" 按时间分组 "), GroupBox3);
    RadBoxDateGroupKind->setObjectName(QStringLiteral("RadBoxDateGroupKind"));
    auto *radios = new QHBoxLayout(RadBoxDateGroupKind);
    RbMonth = new QRadioButton(QStringLiteral("按月分组  "), RadBoxDateGroupKind);
    RbQuarter = new QRadioButton(QStringLiteral("按季分组  "), RadBoxDateGroupKind);
    RbYear = new QRadioButton(QStringLiteral("按年分组  "), RadBoxDateGroupKind);
    for (QRadioButton *button : {RbMonth, RbQuarter, RbYear})
        radios->addWidget(button);
    groupLayout->addWidget(RadBoxDateGroupKind);
    auto *checks = new QHBoxLayout;
    CkAcct = new QCheckBox(QStringLiteral("账户"), GroupBox3);
    CkCategory = new QCheckBox(QStringLiteral("收支类别"), GroupBox3);
    CkPerson = new QCheckBox(QStringLiteral("往来人员机构"), GroupBox3);
    CkTransObj = new QCheckBox(QStringLiteral("货币、证券"), GroupBox3);
    for (QCheckBox *box : {CkAcct, CkCategory, CkPerson, CkTransObj})
        checks->addWidget(box);
    groupLayout->addLayout(checks);
    layout->addWidget(GroupBox3);

    auto *other = new QGroupBox(QStringLiteral(" 其他 "), page);
    auto *otherLayout = new QHBoxLayout(other);
    CheListChild = new QCheckBox(QStringLiteral("列出二级收支分类"), other);
    chkListDetail = new QCheckBox(QStringLiteral("列出交易明细"), other);
    CheListChild->setObjectName(QStringLiteral("CheListChild"));
    chkListDetail->setObjectName(QStringLiteral("chkListDetail"));
    otherLayout->addWidget(CheListChild);
    otherLayout->addWidget(chkListDetail);
    otherLayout->addStretch();
    layout->addWidget(other);

    // Never shown: carries the two order flags through the dialog.
    GBOrderBySum = new QGroupBox(QStringLiteral(" 排序 "), page);
    auto *order = new QGridLayout(GBOrderBySum);
    CKOrderByDate = new QCheckBox(QStringLiteral("按日期排序"), GBOrderBySum);
    RBDateA = new QRadioButton(QStringLiteral("升序"), GBOrderBySum);
    RBDateD = new QRadioButton(QStringLiteral("降序"), GBOrderBySum);
    // Radio buttons exclude each other within one parent widget. The sum pair therefore needs its
    // own parent; placed directly in GBOrderBySum, it would form one group of four with the date
    // pair and only one of the four could be checked.
    auto *sumBox = new QWidget(GBOrderBySum);
    auto *sumLayout = new QHBoxLayout(sumBox);
    CKOrderBySum = new QCheckBox(QStringLiteral("按金额排序"), sumBox);
    RBSumA = new QRadioButton(QStringLiteral("升序"), sumBox);
    RBSumD = new QRadioButton(QStringLiteral("降序"), sumBox);
    sumLayout->addWidget(CKOrderBySum);
    sumLayout->addWidget(RBSumA);
    sumLayout->addWidget(RBSumD);
    order->addWidget(CKOrderByDate, 0, 0);
    order->addWidget(RBDateA, 0, 1);
    order->addWidget(RBDateD, 0, 2);
    order->addWidget(sumBox, 1, 0, 1, 3);
    GBOrderBySum->hide();
    layout->addStretch();

    // activated fires only for a choice made by the user, not for setCurrentIndex, so the handlers
    // below can move the list to another entry without having the dates recalculated.
    connect(CbDateSect, qOverload<int>(&QComboBox::activated), this, [this](int index) { SetSectionPickers(index); });
    // A date changed outside SetSectionPickers no longer matches the chosen section, so the list
    // moves to entry 11. m_silent suppresses this while the code itself sets the dates.
    for (TLBDatetimePicker *picker : {edBeginDate, edEndDate})
        connect(picker, &QDateEdit::dateChanged, this, [this] {
            if (!m_silent)
                CbDateSect->setCurrentIndex(11);
        });
    // The pickers stay the only source of the dates, even while hidden: year 2024 puts 2024-01-01
    // and 2024-12-31 into them, and btnOkClick reads them from there.
    connect(SpinEdit1, qOverload<int>(&QSpinBox::valueChanged), this, [this](int year) {
        edBeginDate->SetDate(QDate(year, 1, 1));
        edEndDate->SetDate(QDate(year, 12, 31));
        CbDateSect->setCurrentIndex(11);
    });
    return page;
}

QWidget *TReportOptionDlgFm::BuildStylePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *layout = new QHBoxLayout(page);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("背景颜色"), page), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("字体颜色"), page), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("字体加粗"), page), 0, 3);
    auto *sample = new QFrame(page);
    sample->setObjectName(QStringLiteral("SamplePage"));
    sample->setFrameShape(QFrame::Box);
    // The sample is display only; disabling the frame disables its labels too, which is why
    // PaintSample has to care about the disabled palette colours.
    sample->setEnabled(false);
    sample->setAutoFillBackground(true);
    // The rule is tied to the object name because QLabel derives from QFrame: a plain QFrame rule
    // would also match the sample labels and paint over their own background.
    sample->setStyleSheet(QStringLiteral("QFrame#SamplePage{background:white}"));
    auto *sampleLayout = new QVBoxLayout(sample);
    sampleLayout->setSpacing(2);
    const auto samplePart = [&](const char *name, const QString &text) {
        auto *label = new QLabel(text, sample);
        label->setObjectName(QLatin1String(name));
        label->setAutoFillBackground(true);
        sampleLayout->addWidget(label);
        return label;
    };
    QLabel *title = samplePart("RpTitle", QString());
    title->setAlignment(Qt::AlignCenter);
    QLabel *pagehead = samplePart("Rppagehead", QStringLiteral("从2024-01-01到2024-12-31"));
    QLabel *head = samplePart("RpHead", QStringLiteral("栏目1      栏目2      金额"));
    QLabel *group = samplePart("RpGroupHead", QStringLiteral("分组一"));
    QLabel *datas = samplePart("Rpdatas", QStringLiteral("明细       明细       1,234.50"));
    QLabel *subtotal = samplePart("RpSubtotal", QStringLiteral("小计                  1,234.50"));
    QLabel *sum = samplePart("RpSum", QStringLiteral("总计                  1,234.50"));
    sampleLayout->addStretch();
    // Listed in the order of StyleRowNames, not in the order on screen. Row 4 drives two labels,
    // the group heading and the subtotal, since both use SubtotalStyle.
    const std::vector<QLabel *> parts[6] = {{title}, {pagehead}, {head}, {datas}, {group, subtotal}, {sum}};
    for (int row = 0; row < 6; ++row) {
        StyleRow &style = Styles[row];
        style.Back = new QPushButton(page);
        style.Font = new QPushButton(page);
        style.Bold = new QCheckBox(page);
        style.Back->setFixedWidth(60);
        style.Font->setFixedWidth(60);
        style.Samples = parts[row];
        grid->addWidget(new QLabel(QString::fromUtf8(StyleRowNames[row]), page), row + 1, 0);
        grid->addWidget(style.Back, row + 1, 1);
        grid->addWidget(style.Font, row + 1, 2);
        grid->addWidget(style.Bold, row + 1, 3, Qt::AlignCenter);
        // row is captured by value because the handlers run long after the loop has ended.
        connect(style.Back, &QPushButton::clicked, this, [this, row] { PickColor(row, true); });
        connect(style.Font, &QPushButton::clicked, this, [this, row] { PickColor(row, false); });
        // The working copy is updated first, since PaintSample reads the bold flag from there and
        // not from the check box.
        connect(style.Bold, &QCheckBox::toggled, this, [this, row](bool on) {
            Styles[row].Value.SetBolded(on);
            PaintSample(row);
        });
    }
    RzBitBtn1 = new QPushButton(QStringLiteral("恢复默认设置"), page);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    grid->addWidget(RzBitBtn1, 7, 0, 1, 4);
    grid->setRowStretch(8, 1);
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] {
        // The defaults are produced in a local set and copied into the working copy. This handler
        // does not assign to ReportStyles(), so Cancel after a reset still keeps the styles in
        // use.
        TLBIniFile scratch;
        TReportTypeSet defaults(scratch);
        defaults.SetDefaults();
        for (int row = 0; row < 6; ++row)
            Styles[row].Value = defaults.*StyleFields[row];
        LoadStyles();
    });
    layout->addLayout(grid);
    layout->addWidget(sample, 1);
    return page;
}

// The tree pointer is passed by reference because the member is assigned here. The three names
// become the object names of the tree and its two buttons, by which they can be looked up.
QWidget *TReportOptionDlgFm::BuildTreePage(QTreeWidget *&tree, const char *name, const char *allName, const char *noneName)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    tree = new QTreeWidget(page);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(true);
    layout->addWidget(tree);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *all = new QPushButton(QStringLiteral("全选"), page);
    auto *none = new QPushButton(QStringLiteral("全部清除"), page);
    all->setObjectName(QLatin1String(allName));
    none->setObjectName(QLatin1String(noneName));
    buttons->addWidget(all);
    buttons->addWidget(none);
    layout->addLayout(buttons);
    QTreeWidget *t = tree;
    // Both buttons reach every row, headings included, so the headings agree with their leaves
    // afterwards.
    connect(all, &QPushButton::clicked, this, [t] { checkAll(t, true); });
    connect(none, &QPushButton::clicked, this, [t] { checkAll(t, false); });
    connect(tree, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem *item) { ToggleRow(item); });
    return page;
}

// ---- trees ----

void TReportOptionDlgFm::ToggleRow(QTreeWidgetItem *item)
{
    // The new state is the opposite of the clicked row's own box, whatever its children show: a
    // checked heading with half its leaves checked clears them all. The state goes two levels
    // down, enough for the deepest tree, which has kind, type and object. Rows above the clicked
    // one keep their state.
    const bool on = !isChecked(item);
    setChecked(item, on);
    for (int i = 0; i < item->childCount(); ++i) {
        setChecked(item->child(i), on);
        for (int j = 0; j < item->child(i)->childCount(); ++j)
            setChecked(item->child(i)->child(j), on);
    }
}

// Turns the check marks into a range string. With leaves 3, 7 and 9, checking 3 and 9 gives "3,9",
// checking all gives an empty string and checking none gives "0". CheckTreeByIds is the way back.
QString TReportOptionDlgFm::ReadTreeIds(QTreeWidget *tree)
{
    QStringList ids;
    int leaves = 0;
    forEachRow(tree, [&](QTreeWidgetItem *item) {
        // Only leaves below a heading count. Headings are skipped because their stored number is
        // not a record id and would be mistaken for one.
        if (!item->parent() || item->childCount() > 0)
            return;
        ++leaves;
        if (isChecked(item))
            ids << QString::number(item->data(0, IdRole).toInt());
    });
    // The full selection is stored as empty text rather than as a list, so records added later are
    // covered as well. A tree without leaves also ends here, as 0 equals 0.
    if (ids.size() == leaves)
        return QString();
    // Empty text already stands for everything, so an empty selection needs a mark of its own.
    return ids.isEmpty() ? QStringLiteral("0") : ids.join(QLatin1Char(','));
}

void TReportOptionDlgFm::CheckTreeByIds(QTreeWidget *tree, const QString &text)
{
    if (text.trimmed().isEmpty()) {
        checkAll(tree, true);
        return;
    }
    const std::set<int> ids = idsOf(text);
    // Headings may have been created checked, so everything is cleared before the matching leaves
    // are marked.
    checkAll(tree, false);
    forEachRow(tree, [&](QTreeWidgetItem *item) {
        // Besides the leaf, its direct parent is checked to show that something below is selected.
        // ReadTreeIds ignores headings, so this does not alter the ids read back.
        if (item->parent() && item->childCount() == 0 && ids.count(item->data(0, IdRole).toInt())) {
            setChecked(item, true);
            setChecked(item->parent(), true);
        }
    });
}

void TReportOptionDlgFm::CheckTreeByKinds(QTreeWidget *tree, const QString &kinds)
{
    // As with ids, blank text means no restriction.
    if (kinds.trimmed().isEmpty()) {
        checkAll(tree, true);
        return;
    }
    const std::set<int> set = idsOf(kinds);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        // The top rows of the account tree carry the account kind as their id. With "1,3" the
        // headings 1 and 3 and their accounts are checked and all others are cleared, so no
        // clearing pass is needed first.
        const bool on = set.count(top->data(0, IdRole).toInt()) > 0;
        setChecked(top, on);
        for (int j = 0; j < top->childCount(); ++j)
            setChecked(top->child(j), on);
    }
}

// Adds the checked headings missing from the list and leaves the existing entries and their order
// alone: "1,3" with headings 1 and 2 checked becomes "1,3,2".
QString TReportOptionDlgFm::MergeKinds(const QString &kinds, QTreeWidget *tree)
{
    // Empty text already covers every kind; appending to it would narrow the range to the checked
    // headings.
    if (kinds.isEmpty())
        return kinds;
    const std::set<int> present = idsOf(kinds);
    QString merged = kinds;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *top = tree->topLevelItem(i);
        const int kind = top->data(0, IdRole).toInt();
        if (isChecked(top) && !present.count(kind))
            merged += QLatin1Char(',') + QString::number(kind);
    }
    return merged;
}

void TReportOptionDlgFm::FillAccounts()
{
    AcctCHtree->clear();
    TDicList list;
    list.QueryAccounts(QString(), 0, Options.AcctTypeSet, QString(), false, true, false);
    // Every kind of the page's kind set that has accounts, in kind order.
    QTreeWidgetItem *top = nullptr;
    // No kind has been seen yet, so the first record opens a heading. Comparing with the previous
    // kind works only because the records arrive grouped by kind; scattered ones would produce
    // repeated headings.
    int topKind = -1;
    forEachRecord(list.Query(), [&](TBaseQuery &q) {
        const int kind = fieldInt(q, "AcctType");
        if (kind != topKind) {
            top = addRow(AcctCHtree, nullptr, fieldText(q, "TypeName"), kind, true);
            topKind = kind;
        }
        addRow(AcctCHtree, top, QStringLiteral("    ") + fieldText(q, "Name"), fieldInt(q, "ID"), false);
    });
    // A list of ids is more exact than the kinds and takes precedence. The flag tells btnOkClick
    // to drop the kinds when it stores the new ids.
    if (!Options.AcctSetString.isEmpty()) {
        m_acctByIds = true;
        CheckTreeByIds(AcctCHtree, Options.AcctSetString);
    } else {
        CheckTreeByKinds(AcctCHtree, Options.AcctTypeSetStr);
    }
    AcctCHtree->expandAll();
}

void TReportOptionDlgFm::FillCategories()
{
    CategoryCHTree->clear();
    TDicList list;
    // Bits 1 and 2 are set, which gives 6; they correspond to the CType values 1 and 2 used in the
    // loop below.
    list.QueryCategoryList((1u << 1) | (1u << 2), 0);
    // Three slots let ctype serve directly as the index; slot 0 stays unused.
    QTreeWidgetItem *tops[3] = {nullptr, nullptr, nullptr};
    // One pass for each type over the same result puts all rows of type 1 before those of type 2,
    // whatever the order of the query.
    for (int ctype : {1, 2}) {
        forEachRecord(list.Query(), [&](TBaseQuery &q) {
            if (fieldInt(q, "CType") != ctype)
                return;
            // The heading is made with its first record, so a type without categories shows none.
            // Both headings carry the id 1, which does no harm because only leaf ids are read.
            if (!tops[ctype])
                tops[ctype] = addRow(CategoryCHTree, nullptr, ctype == 1 ? QStringLiteral("收入类") : QStringLiteral("支出类"), 1, true);
            QTreeWidgetItem *row = addRow(CategoryCHTree, tops[ctype], QStringLiteral("    ") + fieldText(q, "CNameStr"),
                                          fieldInt(q, "ID"), false);
            row->setData(0, Qt::ToolTipRole, fieldText(q, "TypeName"));
        });
    }
    CheckTreeByIds(CategoryCHTree, Options.CategorySetStr);
    CategoryCHTree->expandAll();
}

void TReportOptionDlgFm::FillObjects()
{
    OBJCHTree->clear();
    // An ObjectKind of 0 is treated as kind 1, for the query as well as for the heading.
    const int kind = Options.ObjectKind == 0 ? 1 : Options.ObjectKind;
    TDicList list;
    list.QueryTransObjects(kind, 0, true);
    // Without records the tree stays empty, with no heading; ReadTreeIds turns such a tree into
    // empty text.
    if (list.Query().RecordCount() <= 0)
        return;
    // The empty first entry makes the list position equal to the kind. value() below returns empty
    // text for a kind beyond the list instead of failing.
    static const QStringList kindNames = {QString(), QStringLiteral("货币"), QStringLiteral("重大资产"), QStringLiteral("上市证券"),
                                          QStringLiteral("开放式基金"), QStringLiteral("非上市债券")};
    QTreeWidgetItem *top = addRow(OBJCHTree, nullptr, kindNames.value(kind), kind, true);
    if (kind == 3) {
        // Kind 3 gets a middle level by SecuType. Each of the ten passes picks out one type, so
        // the type rows appear in ascending order; a record with a type outside 1 to 10 gets no
        // row.
        for (int type = 1; type <= 10; ++type) {
            QTreeWidgetItem *typeRow = nullptr;
            forEachRecord(list.Query(), [&](TBaseQuery &q) {
                if (fieldInt(q, "SecuType") != type)
                    return;
                // A type row is created only when it has an object to hold. Left childless, it
                // would pass for a leaf in ReadTreeIds and its type number would be stored as an
                // object id.
                if (!typeRow)
                    typeRow = addRow(OBJCHTree, top, QStringLiteral("   ") + TDicList::GetSecuTypeName(type), type, false);
                addRow(OBJCHTree, typeRow, QStringLiteral("      ") + displayName(fieldText(q, "ObjName")),
                       fieldInt(q, "TransObjID"), false);
            });
        }
    } else {
        forEachRecord(list.Query(), [&](TBaseQuery &q) {
            addRow(OBJCHTree, top, QStringLiteral("   ") + displayName(fieldText(q, "ObjName")), fieldInt(q, "TransObjID"), false);
        });
    }
    CheckTreeByIds(OBJCHTree, Options.ObjSetStr);
    OBJCHTree->expandAll();
}

void TReportOptionDlgFm::FillPersons()
{
    PersonCHTree->clear();
    TDicList list;
    list.QueryPersons(0);
    static const QString kindNames[3] = {QStringLiteral("家庭成员"), QStringLiteral("往来人员"), QStringLiteral("机构")};
    // Three passes group the persons by Type 0, 1 and 2, matching the positions in kindNames. The
    // headings get the id 0, which is not read because they have children.
    for (int type = 0; type < 3; ++type) {
        QTreeWidgetItem *top = nullptr;
        forEachRecord(list.Query(), [&](TBaseQuery &q) {
            if (fieldInt(q, "Type") != type)
                return;
            if (!top)
                top = addRow(PersonCHTree, nullptr, kindNames[type], 0, false);
            addRow(PersonCHTree, top, QStringLiteral("   ") + fieldText(q, "Name"), fieldInt(q, "ID"), false);
        });
    }
    CheckTreeByIds(PersonCHTree, Options.PersonSetStr);
    PersonCHTree->expandAll();
}

void TReportOptionDlgFm::PageChanged(int index)
{
    QWidget *page = PageControl1->widget(index);
    if (page == TabSheet1) {
        // The sample title has no live link to EdTitle, so it is refreshed each time the style
        // page is opened, shortened by CopyDBCS to suit the sample.
        if (auto *title = TabSheet1->findChild<QLabel *>(QStringLiteral("RpTitle")))
            title->setText(CopyDBCS(EdTitle->text(), 1, 28));
        return;
    }
    // The position in this table is also the index into m_filled, and btnOkClick uses the same
    // numbers: 0 accounts, 1 categories, 2 objects, 3 persons.
    const std::pair<QWidget *, void (TReportOptionDlgFm::*)()> fills[] = {
        {TabAcct, &TReportOptionDlgFm::FillAccounts},
        {TabCategory, &TReportOptionDlgFm::FillCategories},
        {TabOther, &TReportOptionDlgFm::FillObjects},
        {PreTab, &TReportOptionDlgFm::FillPersons}};
    for (int i = 0; i < 4; ++i) {
        const auto &[tab, fill] = fills[i];
        // A tree is filled once only; filling it again on a later visit would rebuild it from
        // Options and lose the marks set in the meantime.
        if (page != tab || m_filled[i])
            continue;
        // A failed load is swallowed and the page stays marked as not filled, so the next visit
        // tries again.
        try {
            (this->*fill)();
            m_filled[i] = true;
        } catch (...) {
            m_filled[i] = false;
        }
    }
}

// ---- dates and styles ----

void TReportOptionDlgFm::SetSectionPickers(int index)
{
    QDate begin, end;
    bool known = false;
    // Section 0 has its range looked up without a reference day; the other sections are worked out
    // relative to today.
    if (index == 0) {
        GetDateSectionRange(0, begin, end);
        known = true;
    } else {
        known = DateSectionRangeOn(index, Clock::today(), begin, end);
    }
    // A section without a range of its own leaves the dates in the pickers as they are.
    if (!known)
        return;
    // Without this flag the change of the first date would already move the section list to entry
    // 11 and undo the choice being applied.
    m_silent = true;
    edBeginDate->SetDate(begin);
    edEndDate->SetDate(end);
    m_silent = false;
}

void TReportOptionDlgFm::PaintSample(int row)
{
    const TReportFontEX &style = Styles[row].Value;
    paintButton(Styles[row].Back, style.BackColor);
    paintButton(Styles[row].Font, style.FontColor);
    for (QLabel *label : Styles[row].Samples) {
        // Palette and font are copied, changed and set again, so that all their other properties
        // survive.
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, ToQColor(style.BackColor));
        pal.setColor(QPalette::WindowText, ToQColor(style.FontColor));
        // The labels sit in a disabled frame and are drawn with the disabled colours, so the font
        // colour has to be present in that group.
        pal.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(style.FontColor));
        label->setPalette(pal);
        QFont font = label->font();
        font.setBold(style.Bolded);
        label->setFont(font);
    }
}

void TReportOptionDlgFm::LoadStyles()
{
    for (int row = 0; row < 6; ++row) {
        // Setting the box would otherwise emit toggled and run the handler that writes the value
        // back and repaints. The earlier blocking state is restored afterwards, and PaintSample is
        // called once explicitly.
        const bool blocked = Styles[row].Bold->blockSignals(true);
        Styles[row].Bold->setChecked(Styles[row].Value.Bolded);
        Styles[row].Bold->blockSignals(blocked);
        PaintSample(row);
    }
}

void TReportOptionDlgFm::PickColor(int row, bool back)
{
    TReportFontEX &style = Styles[row].Value;
    const QColor chosen = QColorDialog::getColor(ToQColor(back ? style.BackColor : style.FontColor), this);
    // Cancelling the colour dialog returns an invalid colour; the style then stays unchanged.
    if (!chosen.isValid())
        return;
    if (back)
        style.SetBackColor(FromQColor(chosen));
    else
        style.SetFontColor(FromQColor(chosen));
    PaintSample(row);
}

// ---- showing and OK ----

void TReportOptionDlgFm::showEvent(QShowEvent *event)
{
    // Covers a dialog shown without ShowReportOptions; after that function the call returns at
    // once.
    FormShow();
    TDialogForm::showEvent(event);
}

void TReportOptionDlgFm::FormShow()
{
    // Loading happens once. ShowReportOptions calls this before the dialog appears and showEvent
    // calls it again; a second load would overwrite whatever had been entered in between.
    if (m_shown)
        return;
    m_shown = true;
    chkListDetail->setEnabled(Options.EnableListDetail);
    CheListChild->setEnabled(Options.EnableListChild);
    m_silent = true;
    // The stored dates go in first and stand if the section has no range of its own; otherwise
    // SetSectionPickers replaces them just below.
    edBeginDate->SetDate(Options.BeginDate);
    edEndDate->SetDate(Options.EndDate);
    m_silent = false;
    CbDateSect->setCurrentIndex(Options.DateSectIndex);
    SetSectionPickers(Options.DateSectIndex);
    Datep->setVisible(Options.ShowStatYear);
    edBeginDate->parentWidget()->setVisible(!Options.ShowStatYear);
    if (Options.ShowStatYear) {
        const int year = Clock::today().year();
        SpinEdit1->setMaximum(year);
        // QSpinBox emits valueChanged only when the value really changes. If the box already holds
        // the current year, the signal is raised by hand so that the handler sets the dates in
        // either case.
        if (SpinEdit1->value() == year)
            Q_EMIT SpinEdit1->valueChanged(year);
        else
            SpinEdit1->setValue(year);
    }
    EdTitle->setText(Options.GetReportTitle());
    CkAcct->setEnabled(Options.EnableGroupByAcct);
    CkTransObj->setEnabled(Options.EnableGroupByObj);
    CkPerson->setEnabled(Options.EnableGroupByPerson);
    CkCategory->setEnabled(Options.EnableGroupByCategory);
    RadBoxDateGroupKind->setVisible(Options.ShowDateGroupKind);
    QRadioButton *groups[3] = {RbMonth, RbQuarter, RbYear};
    // btnOkClick stores 255 when no button is checked; the range test keeps that value from
    // indexing the array and leaves all three buttons off.
    if (Options.ShowDateGroupKind && Options.GroupDateSect >= 0 && Options.GroupDateSect < 3)
        groups[Options.GroupDateSect]->setChecked(true);
    CKOrderByDate->setEnabled(Options.SortByDate);
    (Options.SortByDate && !Options.DateOrderAscending ? RBDateD : RBDateA)->setChecked(true);
    CKOrderBySum->setEnabled(Options.SortBySum);
    if (Options.SortBySum)
        (Options.SumOrderAscending ? RBSumA : RBSumD)->setChecked(true);
    // Only the tab is hidden. The page keeps its index, and as it cannot be clicked its tree is
    // not filled and CategorySetStr passes through OK unchanged.
    PageControl1->setTabVisible(PageControl1->indexOf(TabCategory), Options.ShowCategoryRange);
    PageControl1->setCurrentWidget(TabDisplay);

    CkTransObj->setChecked(Options.GroupByObj);
    CkAcct->setChecked(Options.GroupByAcct);
    CkCategory->setChecked(Options.GroupByCategory);
    CkPerson->setChecked(Options.GroupByPerson);
    CheListChild->setChecked(Options.ListChild);
    chkListDetail->setChecked(Options.ListDetail);
    // Applied a second time because the year box handler may have moved the list to entry 11 in
    // the meantime.
    CbDateSect->setCurrentIndex(Options.DateSectIndex);
    SetSectionPickers(Options.DateSectIndex);
    // Takes the working copy that the style page edits; LoadStyles then brings buttons, boxes and
    // sample in line with it.
    for (int row = 0; row < 6; ++row)
        Styles[row].Value = ReportStyles().*StyleFields[row];
    LoadStyles();
    for (QRadioButton *button : {RBDateA, RBDateD})
        button->setEnabled(CKOrderByDate->isEnabled());
    for (QRadioButton *button : {RBSumA, RBSumD})
        button->setEnabled(CKOrderBySum->isEnabled());
}

bool TReportOptionDlgFm::DatesShown()
{
    for (TLBDatetimePicker *picker : {edBeginDate, edEndDate}) {
        // A valid date needs no further look. The first invalid one decides the result, so a
        // second invalid date shows up only at the next OK.
        if (picker->date().isValid())
            continue;
        // The page holding the picker is brought to the front first, so that the user can see the
        // field concerned when CheckDate runs.
        for (int i = 0; i < PageControl1->count(); ++i)
            if (PageControl1->widget(i)->isAncestorOf(picker))
                PageControl1->setCurrentIndex(i);
        return picker->CheckDate();
    }
    return true;
}

void TReportOptionDlgFm::btnOkClick()
{
    Options.DateSectIndex = CbDateSect->currentIndex();
    Options.BeginDate = edBeginDate->date();
    Options.EndDate = edEndDate->date();
    Options.SetReportTitle(EdTitle->text());
    Options.GroupByObj = CkTransObj->isChecked();
    Options.GroupByAcct = CkAcct->isChecked();
    Options.GroupByCategory = CkCategory->isChecked();
    Options.GroupByPerson = CkPerson->isChecked();
    const QRadioButton *groups[3] = {RbMonth, RbQuarter, RbYear};
    // Stands for no grouping by time and remains if none of the three buttons is checked.
    Options.GroupDateSect = 255;
    for (int i = 0; i < 3; ++i)
        if (groups[i]->isChecked())
            Options.GroupDateSect = i;
    Options.DateOrderAscending = RBDateA->isChecked();
    Options.SumOrderAscending = RBSumA->isChecked();
    // An unfilled tree has no leaves and would read as empty text, meaning everything, so a saved
    // selection would be lost. The old string is therefore kept unless the page was loaded.
    if (m_filled[0]) {
        Options.AcctSetString = ReadTreeIds(AcctCHtree);
        // The account scope given by ids replaces the kinds.
        if (m_acctByIds)
            Options.AcctTypeSetStr.clear();
    }
    // If the kinds were cleared just above, MergeKinds returns the empty text at once, so the
    // headings cannot bring them back.
    Options.AcctTypeSetStr = MergeKinds(Options.AcctTypeSetStr, AcctCHtree);
    if (m_filled[1])
        Options.CategorySetStr = ReadTreeIds(CategoryCHTree);
    Options.ListChild = CheListChild->isChecked();
    Options.ListDetail = chkListDetail->isChecked();
    if (m_filled[2])
        Options.ObjSetStr = ReadTreeIds(OBJCHTree);
    if (m_filled[3])
        Options.PersonSetStr = ReadTreeIds(PersonCHTree);
    // Taken by reference, so the assignments below change the shared set itself and apply even if
    // saving fails afterwards.
    TReportTypeSet &styles = ReportStyles();
    for (int row = 0; row < 6; ++row)
        styles.*StyleFields[row] = Styles[row].Value;
    // A failed write does not stop the dialog from closing as accepted: the values are already in
    // memory. If saving Options throws, the styles are not saved either.
    try {
        // Options without a file name are kept in memory only; the styles are still saved.
        if (!Options.GetIniFile().FileName.isEmpty())
            Options.SaveToIni();
        styles.SaveToIni();
    } catch (...) {
    }
}

// Returns 1 for OK and 0 for any other way of closing; with a runner installed, its own result is
// passed on unchanged.
int ShowReportOptions(TReportSet &options)
{
    TReportOptionDlgFm dialog(options);
    // Loaded here rather than left to showEvent, because a runner may work on the dialog without
    // ever showing it.
    dialog.FormShow();
    if (runner())
        return runner()(dialog);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

// Installs a function that gets the loaded dialog in place of exec(). It stays in force for all
// later calls until replaced; passing an empty function brings the modal run back.
void SetReportOptionsRunner(std::function<int(TReportOptionDlgFm &)> r)
{
    runner() = std::move(r);
}
