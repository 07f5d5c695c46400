#pragma once
// The lines of the daily income and expense report: read from the statistics' income and expense
// statement with the names the report shows, sorted by the report's groups, summed per group in the
// base currency, and the column layout of the report's template.

#include <QDate>
#include <QHash>
#include <QString>
#include <vector>

#include "model/ReportSet.h"
#include "store/Currency.h"

class TBaseQuery;
class TField;

// The fields of an open query by name, each looked up once (the reports read thousands of rows).
class TQueryFields
{
public:
    explicit TQueryFields(TBaseQuery &query) : m_query(query) {}
    TField *operator()(const char *name);

private:
    TBaseQuery &m_query;
    QHash<const char *, TField *> m_fields;
};

// One line of the report.
struct RIncExpItem {
    int TransID = 0;
    QDate TransDate;
    int AcctID = 0;
    int CategoryID = 0;
    int CType = 0;
    QString CName;
    int FatherID = 0;
    QString FatherCName;
    int TransObjectID = 0;
    int PersonID = 0;
    QString Person;   // "无" without one
    QString AcctName; // "无" without one
    Currency Quant;   // in the line's currency, signed (income positive)
    Currency LocalQuant; // in the base currency
    QString Description;
};

// An amount of a currency in the book's base currency.
Currency ToLocalAmount(int objectID, Currency amount);
// "收入", "支出", "投资", "其他" for the kinds 1 to 4; "" for the others.
QString CategoryKindText(int cType);

// The income and expense lines of the options' first range with their names and base amounts, in
// the statement's order (zero amounts included).
std::vector<RIncExpItem> ReadIncExpLines(const TReportSet &options);
// Sorts the lines by kind, then the groups the options ask for (persons of one name together, a
// parent category's own lines before its sub-categories' when those are listed), then date and amount when SortByDate and
// SortBySum are set. The sort is stable.
void SortIncExpLines(std::vector<RIncExpItem> &lines, const TReportSet &options);
// The report's items: the lines whose amount is not 0; with GroupByDescri an empty description
// becomes "无".
std::vector<RIncExpItem> IncExpItemsOf(std::vector<RIncExpItem> lines, const TReportSet &options);

// The filters of a group row's sum; an unset filter matches every item.
struct TItemFilter {
    int CType = -1;
    int AcctID = -1;
    QString Person; // compared by name; empty: any
    bool ByPerson = false;
    int FatherID = -1;
    int CategoryID = -1;
    QString Description;
    bool ByDescription = false;
};
// The sum of LocalQuant over the items that match the filter.
Currency SumItems(const std::vector<RIncExpItem> &items, const TItemFilter &filter);

// The column layout of the report: the x positions of the six row levels and the seven columns
// (account, category, person, date, description, amount, currency) with their widths, in template
// units from the page's left margin.
struct TIncExpLayout {
    enum Column { Account, Category, Person, Date, Description, Amount, CurrencyName, ColumnCount };
    enum Level { Base, AcctLevel, PersonLevel, CategoryLevel, SubLevel, DescrLevel, LevelCount };
    static constexpr double Left = 0, RightEdge = 708, Width = 710;

    struct Col {
        bool Visible = false;
        double X = 0;
        double W = 0;
    };
    Col Cols[ColumnCount];
    double LevelX[LevelCount] = {};
    QString GroupHead; // "账户/人员/收支类目/说明" as grouped; empty: no group head
    double GroupHeadX = 0;
};
TIncExpLayout ArrangeIncExpColumns(const TReportSet &options);
