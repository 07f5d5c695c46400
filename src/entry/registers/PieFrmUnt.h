#pragma once
// A frame with one pie chart of the composition of a total: the caller clears it, adds named values
// and draws; the eight largest values (and every value marked separate) become slices, the rest is
// summed into one slice named OtherName. Slices are labelled with their caption and percentage.

#include <QString>
#include <QWidget>
#include <vector>

class QChart;
class QChartView;
class QPieSeries;

// One value of the chart.
struct RPieDataItem {
    QString Caption; // the name with its first chr(4) replaced by a blank
    double Value = 0;
    bool Separate = false; // a slice of its own, whatever its rank
};

class TPieFrame : public QWidget
{
    Q_OBJECT
public:
    // An added value: the name as the caller passed it, and the item.
    struct TDataEntry {
        QString Name;
        RPieDataItem Item;
    };
    // A slice as drawn: its caption and value.
    struct TSlice {
        QString Caption;
        double Value = 0;
        bool operator==(const TSlice &) const = default;
    };

    explicit TPieFrame(QWidget *parent = nullptr);

    bool ShowPieTitle = false;
    QString PieTitle;
    QString OtherName = QStringLiteral("其他");
    const std::vector<TDataEntry> &DataList() const { return m_dataList; }

    void AddItem(const QString &name, bool separate, double value);
    // Frees every entry and empties the series.
    void Clear();
    // Sorts the entries, largest first, and fills the series (it does not clear it first).
    void Draw();

    // The slices of the series, in their order, and the title text drawn ("" when none is shown).
    std::vector<TSlice> Slices() const;
    QString TitleText() const { return m_titleText; }

    QChart *Pie() const { return m_chart; }
    QPieSeries *Series() const { return m_series; }

private:
    void AddSlice(const QString &caption, double value);
    void ShowTitle(const QString &text);
    void LabelSlices();

    std::vector<TDataEntry> m_dataList;
    // The chart before its view, which is made on it.
    QChart *m_chart;
    QPieSeries *m_series;
    QChartView *m_view;
    QString m_titleText;
};
