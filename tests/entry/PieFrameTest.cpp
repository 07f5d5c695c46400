// The composition pie: which values become slices, the "其他" slice, the no-data title and the
// caption of a name with chr(4).

#include <gtest/gtest.h>

#include <QChart>
#include <QApplication>
#include <QFontMetrics>
#include <QPieSeries>
#include <QPieSlice>

#include "controls/ColorScheme.h"
#include "controls/ControlUtils.h"
#include "entry/registers/PieFrmUnt.h"

namespace {

// Feeds named values to a TPieFrame and checks the slices, captions, title and colours that come
// out. Values go in through AddItem, Draw turns them into slices, and Clear empties the frame
// before another set goes in. The helpers build nine values and the slices expected from them,
// because eight values get slices of their own and the ninth is where the rules for the rest
// begin.
struct TValue {
    QString name;
    double value;
    bool separate;
};

struct TPieCase {
    const char *name;
    std::vector<TValue> values;
    std::vector<TPieFrame::TSlice> slices; // in drawing order
    QString title;
};

// Nine values 90, 80, ... 10, named by their value.
std::vector<TValue> NineValues(bool smallestSeparate)
{
    std::vector<TValue> values;
    // The values run upwards while the expected slices run downwards, so a pie that kept the order
    // of entry would fail.
    for (int v = 10; v <= 90; v += 10)
        values.push_back({QString::number(v), double(v), v == 10 && smallestSeparate});
    return values;
}

std::vector<TPieFrame::TSlice> EightLargest()
{
    std::vector<TPieFrame::TSlice> slices;
    for (int v = 90; v >= 20; v -= 10)
        slices.push_back({QString::number(v), double(v)});
    return slices;
}

std::vector<TPieFrame::TSlice> WithSlice(std::vector<TPieFrame::TSlice> slices, const TPieFrame::TSlice &last)
{
    slices.push_back(last);
    return slices;
}

} // namespace

TEST(PieFrameTest, DrawsTheEightLargestTheSeparateOnesAndTheRestAsOther)
{
    std::vector<TValue> zeroRest = NineValues(false);
    zeroRest.push_back({QStringLiteral("退款"), -10, false});
    zeroRest.push_back({QStringLiteral("零"), -5, false}); // ninth and later: 10 - 10 - 5 < 0
    // The first two cases differ only in the flag of the 10: unmarked it goes into the rest as 其他,
    // marked it keeps its own name. In Chr4 the first chr(4) becomes a space and the second stays.
    // Its literals are split because a hex escape takes in all the hex digits after it: \x04b
    // would be one character.
    const TPieCase cases[] = {
        {"NineNotSeparate", NineValues(false), WithSlice(EightLargest(), {QStringLiteral("其他"), 10}), {}},
        {"NineSmallestSeparate", NineValues(true), WithSlice(EightLargest(), {QStringLiteral("10"), 10}), {}},
        {"RestNotAboveZero", zeroRest, EightLargest(), {}},
        {"NoValues", {}, {}, QStringLiteral("本月收入构成图 \r无数据")},
        {"Chr4", {{QStringLiteral("a\x04" "b\x04" "c"), 5, false}}, {{QStringLiteral("a b\x04" "c"), 5}}, {}},
    };
    for (const TPieCase &c : cases) {
        SCOPED_TRACE(c.name);
        TPieFrame pie;
        pie.PieTitle = QStringLiteral("本月收入构成图");
        // An old item is drawn first, so that the cases also test Clear: left behind, it would
        // give NoValues a slice.
        pie.AddItem(QStringLiteral("旧"), false, 1);
        pie.Draw();
        pie.Clear();
        EXPECT_EQ(pie.Series()->count(), 0);
        for (const TValue &v : c.values)
            pie.AddItem(v.name, v.separate, v.value);
        pie.Draw();
        EXPECT_EQ(pie.Slices(), c.slices);
        EXPECT_EQ(pie.TitleText(), c.title);
        // Values without a slice of their own stay in the list too: RestNotAboveZero has eleven
        // items but eight slices.
        ASSERT_EQ(pie.DataList().size(), c.values.size());
    }
}

TEST(PieFrameTest, TheTitleIsShownOnlyWhenAsked)
{
    TPieFrame pie;
    pie.PieTitle = QStringLiteral("本月支出构成图");
    pie.AddItem(QStringLiteral("餐费"), false, 30);
    pie.AddItem(QStringLiteral("交通"), false, 10);
    pie.Draw();
    EXPECT_EQ(pie.TitleText(), QString());
    pie.Clear();
    // PieTitle was set before Clear and is expected again below, so Clear must not touch it.
    pie.ShowPieTitle = true;
    pie.AddItem(QStringLiteral("餐费"), false, 30);
    pie.AddItem(QStringLiteral("交通"), false, 10);
    pie.Draw();
    EXPECT_EQ(pie.TitleText(), QStringLiteral("本月支出构成图"));
    ASSERT_EQ(pie.Series()->count(), 2);
    EXPECT_EQ(pie.Series()->slices()[0]->label(), QStringLiteral("餐费 75.0%"));
    EXPECT_EQ(pie.DataList()[0].Name, QStringLiteral("餐费"));
}

namespace {

// The month's expense as the overview draws it: eight categories and the rest.
void drawExpenses(TPieFrame &pie)
{
    // The sum is 10000, so a share in percent is the value divided by 100: 31.0 for the first, 1.0
    // for the ninth, which becomes the rest.
    const std::vector<std::pair<const char *, double>> values{
        {"食品酒水", 3100}, {"人情往来", 2130}, {"子女教育", 1260}, {"休闲娱乐", 1220}, {"居家物业", 1100},
        {"行车交通", 440},  {"交流通讯", 370},  {"衣服饰品", 280},  {"医疗保健", 100}};
    for (const auto &[name, value] : values)
        pie.AddItem(QString::fromUtf8(name), false, value);
    pie.Draw();
}

TEST(PieFrameTest, SlicesHaveColoursOfTheirOwnAndTheirMarksRoom)
{
    TPieFrame pie;
    pie.resize(520, 320);
    pie.show();
    drawExpenses(pie);
    QApplication::processEvents();
    QList<QColor> colors;
    for (QPieSlice *slice : pie.Series()->slices()) {
        EXPECT_FALSE(colors.contains(slice->color())) << slice->label().toStdString();
        colors.append(slice->color());
    }
    EXPECT_EQ(colors.size(), 9);
    EXPECT_EQ(colors.front(), ToQColor(SchemeColor(scEditGridHighLight))) << "the scheme's colours";

    // A mark stands beside the pie, its arm about a tenth of the radius long: the widest marks at
    // the left and right of the pie still fit into the plot area.
    const QRectF plot = pie.Pie()->plotArea();
    // pieSize is the pie's diameter as a fraction of the plot area's shorter side, hence the half.
    const double radius = std::min(plot.width(), plot.height()) * pie.Series()->pieSize() / 2;
    const QFontMetrics metrics(pie.Series()->slices().front()->labelFont());
    int widest = 0;
    for (QPieSlice *slice : pie.Series()->slices())
        if (slice->isLabelVisible())
            widest = std::max(widest, metrics.horizontalAdvance(slice->label()));
    // Measured from the centre, with a twentieth of the radius to spare beyond the arm: at a
    // radius of 100 in a plot 400 wide, a mark may be 85 wide.
    EXPECT_LE(radius * 1.15 + widest, plot.width() / 2) << "radius " << radius << ", widest mark " << widest;
}

TEST(PieFrameTest, AWholePieShowsNoSeam)
{
    TPieFrame pie;
    pie.AddItem(QStringLiteral("工资"), false, 8000);
    pie.Draw();
    ASSERT_EQ(pie.Series()->count(), 1);
    QPieSlice *whole = pie.Series()->slices().front();
    // Even a full circle has an edge from the centre to the rim; in the fill colour it does not
    // show.
    EXPECT_EQ(whole->borderColor(), whole->color()) << "no edge line from the centre";
    EXPECT_EQ(whole->label(), QStringLiteral("工资 100.0%"));
}

} // namespace
