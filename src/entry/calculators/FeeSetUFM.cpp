/*
 * Edits the rates of fee kinds 1 to 10 through one flat list, m_fields, whose entries tie a grid
 * cell or an edit to a kind and to a member of TTransFeeRow. The two page builders create the
 * controls and append their entries; loading, checking and saving are then loops over that list.
 * It must therefore be complete before LoadRates runs, and its order decides which bad input is
 * reported first. LoadRates and Save both load account 0 into the object from BookBondCalc before
 * they use it.
 */
#include "entry/calculators/FeeSetUFM.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "entry/calculators/CalcForm.h"
#include "model/BondCalc.h"
#include "store/DBConnect.h"
#include "store/WriteScope.h"
#include "store/Utils.h"

namespace {

using RatePtr = long double TTransFeeRow::*;

// The default table is that of "account" 0.
constexpr int DefaultFees = 0;

struct TGridColumnSpec {
    const char16_t *Caption;
    RatePtr Rate;
};

// Makes a caption cell. Its only flag is ItemIsEnabled, so it can be neither selected nor edited.
// The grid that receives it through setItem owns it.
QTableWidgetItem *fixedCell(const QString &text, const QPalette &palette)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(palette.button());
    return item;
}

} // namespace

TFeeSetFm::TFeeSetFm(QWidget *parent)
    : TDialogForm(parent)
{
    setWindowTitle(QStringLiteral("系统交易费率"));
    setObjectName(QStringLiteral("FeeSetFm"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The order of these two calls is part of the order of the checks: the A-share entries enter
    // m_fields before the B-share ones. addTab gives the page, built without a parent, to the tab
    // widget.
    PageControl->addTab(NewGridPage(), QStringLiteral("A股"));
    PageControl->addTab(NewEditPage(), QStringLiteral("B股"));

    btnOk = NewButton(this, QStringLiteral("btnOk"), QStringLiteral("确定"));
    btnCancel = NewButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消"));
    btnHelp = NewButton(this, QStringLiteral("btnHelp"), QStringLiteral("帮助"));
    QHBoxLayout *buttons = ButtonRow({btnOk, btnCancel, btnHelp});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    setFixedSize(560, 420);

    connect(btnOk, &QPushButton::clicked, this, &TFeeSetFm::Save);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    PageControl->setCurrentIndex(0);
    LoadRates();
}

// Builds both A-share grids with one lambda. Row 0 and column 0 are captions, so the rates sit at
// rows 1 to 4 and from column 1 on.
QWidget *TFeeSetFm::NewGridPage()
{
    auto *page = new QWidget;
    const auto newGrid = [this, page](const char *name, QStringView typeCaption, const QList<TGridColumnSpec> &columns,
                                      int firstKind) {
        auto *grid = new QTableWidget(5, int(columns.size()) + 1, page);
        grid->setObjectName(QLatin1String(name));
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(22);
        grid->horizontalHeader()->setDefaultSectionSize(84);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                              | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Five rows of 22 pixels plus both frame edges. With the scroll bars off, a shorter grid
        // would cut off its last row.
        grid->setFixedHeight(5 * 22 + 2 * grid->frameWidth());
        grid->setItem(0, 0, fixedCell(typeCaption.toString(), palette()));
        for (int c = 0; c < columns.size(); ++c)
            grid->setItem(0, c + 1, fixedCell(QString::fromUtf16(columns[c].Caption), palette()));
        for (int r = 1; r <= 4; ++r) {
            // Row r holds kind firstKind + r - 1: in Grid2, which starts at 5, row 3 is kind 7.
            grid->setItem(r, 0, fixedCell(TBondCalc::FeeKindName(firstKind + r - 1), palette()));
            for (int c = 1; c <= columns.size(); ++c) {
                // The item is needed even while empty, because Show writes to it without testing
                // that it exists.
                auto *cell = new QTableWidgetItem;
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->setItem(r, c, cell);
            }
        }
        // Column by column, and within a column row by row: the order of the checks.
        for (int c = 1; c <= columns.size(); ++c)
            for (int r = 1; r <= 4; ++r)
                m_fields.push_back({grid, r, c, nullptr, columns[c - 1].Rate, firstKind + r - 1});
        return grid;
    };
    Grid1 = newGrid("Grid1", u" 证券类型",
                    {{u"  印花税", &TTransFeeRow::YHSL},
                     {u"   佣金", &TTransFeeRow::YJFL},
                     {u" 最低佣金", &TTransFeeRow::ZDYJ},
                     {u"  附加费", &TTransFeeRow::FJF},
                     {u"  过户费", &TTransFeeRow::GHF}},
                    1);
    // Grid2 has no column for GHF, so Save leaves that member of kinds 5 to 8 as it was loaded.
    Grid2 = newGrid("Grid2", u"  证券类型",
                    {{u"   印花税", &TTransFeeRow::YHSL},
                     {u"    佣金", &TTransFeeRow::YJFL},
                     {u"  最低佣金", &TTransFeeRow::ZDYJ},
                     {u"   附加费", &TTransFeeRow::FJF}},
                    5);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(new QLabel(QStringLiteral("沪市A股"), page));
    layout->addWidget(Grid1);
    layout->addWidget(new QLabel(QStringLiteral("深市A股"), page));
    layout->addWidget(Grid2);
    layout->addWidget(new QLabel(QStringLiteral("*过户费按每千股成交征收"), page));
    layout->addStretch();
    return page;
}

// Builds the two B-share groups and sets the edit members through their addresses. A whole group
// is one fee kind, 9 or 10, while in a grid each row is a kind.
QWidget *TFeeSetFm::NewEditPage()
{
    auto *page = new QWidget;
    struct TEditSpec {
        QLineEdit **Edit;
        const char *Name;
        const char16_t *Caption;
        RatePtr Rate;
    };
    // The edits are placed in the order of the form; checkOrder gives the order of the checks.
    const auto newGroup = [this, page](const QString &caption, int kind, const QList<TEditSpec> &edits,
                                       const QList<int> &checkOrder, const QString &note) {
        auto *group = new QGroupBox(caption, page);
        auto *grid = new QGridLayout(group);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
        for (int i = 0; i < edits.size(); ++i) {
            auto *edit = new QLineEdit(group);
            edit->setObjectName(QLatin1String(edits[i].Name));
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            edit->setFixedHeight(21);
            *edits[i].Edit = edit;
            // Two pairs of caption and edit to a row: edit 3 goes to row 1, with its caption in
            // column 2 and the field in column 3.
            grid->addWidget(new QLabel(QString::fromUtf16(edits[i].Caption), group), i / 2, (i % 2) * 2);
            grid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        }
        // The division rounds up to the first free row: five and six edits both give row 3.
        grid->addWidget(new QLabel(note, group), (int(edits.size()) + 1) / 2, 0, 1, 4);
        // Needs the edit pointers that the loop above stores. The indexes refer to the form order:
        // {0, 2, 3, 4, 1} checks 佣金 last although it is placed second.
        for (int i : checkOrder)
            m_fields.push_back({nullptr, 0, 0, *edits[i].Edit, edits[i].Rate, kind});
        return group;
    };
    QGroupBox *shanghai = newGroup(QStringLiteral(" 沪市B股 "), 9,
                                   {{&edYinHua1, "edYinHua1", u"印花税", &TTransFeeRow::YHSL},
                                    {&edYongJin1, "edYongJin1", u"佣金", &TTransFeeRow::YJFL},
                                    {&edMinYongJin1, "edMinYongJin1", u"最低佣金", &TTransFeeRow::ZDYJ},
                                    {&edJiesuan1, "edJiesuan1", u"结算费", &TTransFeeRow::JSFL},
                                    {&edJiaoYi1, "edJiaoYi1", u"交易规费", &TTransFeeRow::JYGF}},
                                   {0, 2, 3, 4, 1}, QStringLiteral("*含经手费和征管费"));
    QGroupBox *shenzhen = newGroup(QStringLiteral(" 深市B股 "), 10,
                                   {{&edYinHua2, "edYinHua2", u"印花税", &TTransFeeRow::YHSL},
                                    {&edYongJin2, "edYongJin2", u"佣金", &TTransFeeRow::YJFL},
                                    {&edMinYongJin2, "edMinYongJin2", u"最低佣金", &TTransFeeRow::ZDYJ},
                                    {&edJiesuan2, "edJiesuan2", u"结算费", &TTransFeeRow::JSFL},
                                    {&edJiaoYi2, "edJiaoYi2", u"交易规费", &TTransFeeRow::JYGF},
                                    {&edMaxJiesuan, "edMaxJiesuan", u"结算费上限", &TTransFeeRow::JSFSX}},
                                   {5, 0, 2, 3, 4, 1}, QStringLiteral("*含经手费和主管机关规费"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(shanghai);
    layout->addWidget(shenzhen);
    layout->addStretch();
    return page;
}

void TFeeSetFm::Execute(QWidget *owner)
{
    ExecuteOnce<TFeeSetFm>(owner);
}

QString TFeeSetFm::TextOf(const TRateField &field) const
{
    if (field.Edit)
        return field.Edit->text();
    const QTableWidgetItem *item = field.Grid->item(field.Row, field.Column);
    return item ? item->text() : QString();
}

void TFeeSetFm::Show(const TRateField &field, const QString &text)
{
    if (field.Edit)
        field.Edit->setText(text);
    else
        field.Grid->item(field.Row, field.Column)->setText(text);
}

// CheckInput calls this before it warns, so the wrong value is in view while the box is open, even
// when it sits on the other tab.
void TFeeSetFm::Focus(const TRateField &field)
{
    QWidget *control = field.Edit ? static_cast<QWidget *>(field.Edit) : field.Grid;
    for (int page = 0; page < PageControl->count(); ++page)
        if (PageControl->widget(page)->isAncestorOf(control))
            PageControl->setCurrentIndex(page);
    if (field.Grid)
        field.Grid->setCurrentCell(field.Row, field.Column);
    control->setFocus();
}

void TFeeSetFm::LoadRates()
{
    TBondCalc &fees = BookBondCalc();
    fees.LoadFees(DefaultFees);
    for (const TRateField &field : m_fields) {
        const TTransFeeRow row = fees.GetFee(field.Kind, DefaultFees);
        Show(field, ShortestText(double(row.*field.Rate)));
    }
}

// Cuts instead of rounding: in "0.123456789" the point is at 1, ten characters stay, and the
// result is 0.12345678. A text with fewer decimals stays whole, since truncate does nothing past
// the end.
double TFeeSetFm::RateOfText(const QString &text)
{
    QString cut = text;
    const qsizetype point = cut.indexOf(QLatin1Char('.'));
    if (point >= 0)
        cut.truncate(point + 1 + 8);
    return IsFloat(cut) ? cut.toDouble() : 0;
}

// Stops at the first bad field. The whole text is tested, not the part that RateOfText keeps, and
// zero is allowed.
bool TFeeSetFm::CheckInput()
{
    for (const TRateField &field : m_fields) {
        const QString text = TextOf(field);
        if (!IsFloat(text)) {
            Focus(field);
            return Warn(QStringLiteral("请输入有效的数字"));
        }
        if (text.toDouble() < 0) {
            Focus(field);
            return Warn(QStringLiteral("请输入大于等于零的数字"));
        }
    }
    return true;
}

void TFeeSetFm::Save()
{
    if (!CheckInput())
        return;
    TBondCalc &fees = BookBondCalc();
    // Loaded again so that the rates without a control, such as JSFL of the A-share kinds, go back
    // with their stored values.
    fees.LoadFees(DefaultFees);
    for (int kind = 1; kind <= TBondCalc::FeeKindCount; ++kind) {
        TTransFeeRow row = fees.GetFee(kind, DefaultFees);
        // Replaces only the members that have a control: five for kinds 1 to 4, four for 5 to 8,
        // five for kind 9 and six for kind 10.
        for (const TRateField &field : m_fields)
            if (field.Kind == kind)
                row.*field.Rate = RateOfText(TextOf(field));
        fees.SetFee(row);
    }
    // A failed save leaves the dialog open with the typed texts, so the user can try again.
    if (!fees.SaveFees(DefaultFees)) {
        Warn(SaveFailedText(SharedConnection()));
        return;
    }
    accept();
}
