/*
 * Fills two tables with the stored deposit rates, one for RMB and one for foreign currencies. The
 * rows and columns are fixed by the constant tables below, and each cell finds its rate in a hash
 * keyed "currency/type/term" that is loaded once per dialog. The constructor builds the widgets
 * and then calls FormCreate, which puts in the fixed rows first and the rates after them. Printing
 * hands over the tree of the shown tab as it was filled.
 */
#include "online/SavingRate.h"

#include "controls/PrintGR.h"
#include "model/DepositRate.h"
#include "online/UpdateRate.h"
#include "store/BaseObject.h"
#include "store/Clock.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One line of the RMB table; depoType and depoTime are the second and third parts of the key under
// which its rate is looked up.
struct TRmbRow {
    const char16_t *kind; // only in the first row of its group
    const char16_t *term;
    int depoType;
    int depoTime;
};

// The order here is the order on screen, and FormCreate pairs entry i with tree row i when it
// fills in the rates. The entry {40, 6}, for example, is looked up for currency 1 as "1/40/6".
const TRmbRow RmbRows[] = {
    {u"活期储蓄", u"-", 2, 0},
    {u"整存整取", u"三个月期", 40, 3}, {nullptr, u"半年期", 40, 6}, {nullptr, u"一年期", 40, 12},
    {nullptr, u"两年期", 40, 24}, {nullptr, u"三年期", 40, 36}, {nullptr, u"五年期", 40, 60},
    {u"零存整取", u"一年期", 20, 12}, {nullptr, u"三年期", 20, 36}, {nullptr, u"五年期", 20, 60},
    {u"存本取息", u"一年期", 50, 12}, {nullptr, u"三年期", 50, 36}, {nullptr, u"五年期", 50, 60},
    {u"整存零取", u"一年期", 30, 12}, {nullptr, u"三年期", 30, 36}, {nullptr, u"五年期", 30, 60},
    {u"定活两便", u"三个月以下", 10, 3}, {nullptr, u"三个月至半年期", 10, 6}, {nullptr, u"半年至一年期", 10, 12},
    {nullptr, u"一年至两年期", 10, 24}, {nullptr, u"两年至三年期", 10, 36},
    {u"通知存款", u"一天", 60, 0}, {nullptr, u"七天", 61, 0},
    {u"教育储蓄", u"一年期", 25, 12}, {nullptr, u"三年期", 25, 36}, {nullptr, u"六年期", 25, 72},
};

// Pair c fills tree column c + 1, because column 0 holds the currency name; that is why
// ForeignHeadings has eight entries, the first of them empty, against seven pairs here. A new term
// needs an entry in both arrays and higher column counts in the constructor and in the loops of
// FormCreate.
const std::pair<int, int> ForeignColumns[] = {{2, 0}, {40, 1}, {40, 3}, {40, 6}, {40, 12}, {40, 24}, {61, 0}};
const char16_t *const ForeignHeadings[] = {u"", u"活期", u"一个月", u"三个月", u"半年", u"一年", u"两年", u"七天通知存款"};
const char16_t *const FurtherCurrencies[] = {u"加拿大元", u"欧元", u"日元", u"瑞士法郎", u"英镑"};


// Loads the open rates into one hash, so that filling the cells needs no further query. If two
// rows share a key, the later one replaces the earlier. any tells the caller whether there was a
// row at all.
QHash<QString, int> openRates(bool &any)
{
    TLbQuery q;
    OpenDepositRates(&q);
    QHash<QString, int> rates;
    // Active is tested before Eof, so a query that did not open gives an empty hash.
    for (q.First(); q.Active() && !q.Eof(); q.Next())
        rates.insert(QStringLiteral("%1/%2/%3")
                         .arg(q.FieldByName(QStringLiteral("CurrType"))->AsInteger())
                         .arg(q.FieldByName(QStringLiteral("DepoType"))->AsInteger())
                         .arg(q.FieldByName(QStringLiteral("DepoTime"))->AsInteger()),
                     q.FieldByName(QStringLiteral("ARate"))->AsInteger());
    any = !rates.isEmpty();
    return rates;
}

// The key must be built exactly as in openRates. A missing rate comes back as 0, which
// DepositRateText shows as "-".
int rateOf(const QHash<QString, int> &rates, int currency, int depoType, int depoTime)
{
    return rates.value(QStringLiteral("%1/%2/%3").arg(currency).arg(depoType).arg(depoTime), 0);
}

} // namespace

// Four decimals are written first and then trimmed: 35000 becomes "3.5000" and then "3.5", while
// 30000 becomes "3.0000", "3." and at last "3".
QString DepositRateText(int aRate)
{
    if (aRate <= 0)
        return QStringLiteral("-");
    QString text = QString::number(double(aRate) / DepositRateScale, 'f', 4);
    // The decimal point stops this loop, so zeros of the whole part stay: "10.0000" ends as "10",
    // not "1".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

TSavingRateFm::TSavingRateFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TSavingRateFm"));
    setWindowTitle(QStringLiteral("存款利率表"));
    resize(640, 600);
    PageControl = new QTabWidget(this);
    dxTreeList1 = new QTreeWidget;
    dxTreeList1->setHeaderLabels({QStringLiteral("储蓄类型"), QStringLiteral("储蓄期间"), QStringLiteral("年利率(%)")});
    dxTreeList1->setRootIsDecorated(false);
    dxTreeList1->header()->setSectionResizeMode(QHeaderView::Stretch);
    dxTreeList2 = new QTreeWidget;
    dxTreeList2->setColumnCount(8);
    dxTreeList2->setHeaderHidden(true);
    dxTreeList2->setRootIsDecorated(false);
    // A disabled tree takes no clicks or keys, so no row of it can be selected; its texts can
    // still be set and printed.
    dxTreeList2->setEnabled(false);
    // Eight columns shared out evenly leave "七天通知存款" and its rates too little room: each rate
    // column takes the width of its texts, and the currency names take the rest.
    dxTreeList2->header()->setStretchLastSection(false);
    dxTreeList2->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dxTreeList2->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The RMB tab has to be added first, since btnPrintClick takes index 0 for it.
    PageControl->addTab(dxTreeList1, QStringLiteral("人民币"));
    PageControl->addTab(dxTreeList2, QStringLiteral("外币储蓄"));
    btnOk = new QPushButton(QStringLiteral("关闭"), this);
    btnPrint = new QPushButton(QStringLiteral("打印"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnOk);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnPrint, &QPushButton::clicked, this, &TSavingRateFm::btnPrintClick);
    // Comes last because it fills both trees, which must exist by then.
    FormCreate();
}

void TSavingRateFm::FormCreate()
{
    for (const TRmbRow &row : RmbRows) {
        auto *item = new QTreeWidgetItem(dxTreeList1, {row.kind ? QString::fromUtf16(row.kind) : QString(), QString::fromUtf16(row.term)});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The header is hidden, so the first row carries the headings as ordinary cells.
    auto *heading = new QTreeWidgetItem(dxTreeList2);
    for (int c = 0; c < 8; ++c)
        heading->setText(c, QString::fromUtf16(ForeignHeadings[c]));

    bool any = false;
    const QHash<QString, int> rates = openRates(any);
    // Without any rate the foreign table keeps its heading row alone, as the currency rows are
    // added only further down.
    if (!any)
        return; // the fixed rows stay without rates
    // Works by position: nothing may be added to or sorted in this tree between the loop over
    // RmbRows and this one.
    for (int i = 0; i < dxTreeList1->topLevelItemCount(); ++i)
        dxTreeList1->topLevelItem(i)->setText(2, DepositRateText(rateOf(rates, 1, RmbRows[i].depoType, RmbRows[i].depoTime)));

    // The US and Hong Kong dollars always, found by name as the update stores them (the shipped ids
    // when the book names them otherwise); the others only when the book has them.
    const auto addCurrency = [&](const QString &name, int id) {
        auto *item = new QTreeWidgetItem(dxTreeList2, {name});
        for (int c = 0; c < 7; ++c) {
            item->setText(c + 1, DepositRateText(rateOf(rates, id, ForeignColumns[c].first, ForeignColumns[c].second)));
            item->setTextAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
        }
    };
    // Only an id above 0 counts as found.
    const int usd = CurrencyIdNamed(QStringLiteral("美元"));
    const int hkd = CurrencyIdNamed(QStringLiteral("港元"));
    addCurrency(QStringLiteral("美元"), usd > 0 ? usd : 2);
    addCurrency(QStringLiteral("港元"), hkd > 0 ? hkd : 3);
    for (const char16_t *name : FurtherCurrencies)
        if (const int id = CurrencyIdNamed(QString::fromUtf16(name)); id > 0)
            addCurrency(QString::fromUtf16(name), id);
}

void TSavingRateFm::btnPrintClick()
{
    // Title and tree are both chosen by the shown tab, so they always belong together.
    const bool rmb = PageControl->currentIndex() == 0;
    const QString date = Clock::today().toString(QStringLiteral("yyyy年M月d日"));
    PrintGrid(rmb ? dxTreeList1 : dxTreeList2, rmb ? QStringLiteral("人民币存款利率表") : QStringLiteral("外币储蓄存款利率表"), {date});
}

// The dialog lives only for this call, so each opening reads the rates afresh.
void ShowSavingRates()
{
    TSavingRateFm dialog;
    dialog.exec();
}
