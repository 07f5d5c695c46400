#pragma once
// The options of a report page and the text styles of every printed report.
//
// A report page keeps its options in a TReportSet: title, scopes (accounts, account kinds,
// categories, trade objects, persons; empty means all), two date ranges, amount bounds, grouping,
// ordering and listing choices, and the capability flags with which it tells the options dialog what
// it offers. The options are stored per book in "<book path>.RPTSet", one section per page class.
//
// TReportTypeSet holds the six text styles and the colour-printing switch, kept in the settings ini
// file, section "ReportTypeSet".

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

#include "store/Colors.h"
#include "store/LBIniFile.h"

// The names of the date sections (13) and of the report kinds (21).
const QStringList &DateSectionNames();
const QStringList &ReportKindNames();

class TReportSet
{
public:
    TReportSet();

    // The options file, made on first use; the page sets its FileName to the book path + ".RPTSet".
    TLBIniFile &GetIniFile();
    static QString IniFileNameOf(const QString &bookFile) { return bookFile + QStringLiteral(".RPTSet"); }

    // The stored title with "[" and "]" replaced by "【" and "】" (kept so).
    QString GetReportTitle();
    void SetReportTitle(const QString &text) { ReportTitle = text; }

    // Writes every stored key to Section; reads them back. A value that cannot be read leaves that
    // option at its default and the reading goes on with the next key.
    void SaveToIni();
    void LoadFromIni();

    QString ReportTitle;
    QDate BeginDate, BeginDate2, EndDate2, EndDate;
    QString Section;
    int ReportKind = 0;
    bool ShowStatYear = false;
    QString AcctSetString;
    QString AcctTypeSetStr;
    QString CategorySetStr;
    QString PersonSetStr; // not stored
    int DateSectIndex = 0;
    int DateSectIndex2 = 0;
    QString ObjSetStr;
    QString SecuTypeStr;
    double MaxSum = 0;
    double MinSum = 0;
    int ObjectKind = 0;
    unsigned AcctTypeSet = 0; // bit n for account kind n (1..13); used when AcctTypeSetStr is empty
    bool GroupByObj = false, GroupByAcct = false, GroupByCategory = false, GroupByPerson = false;
    bool GroupByDescri = false, Showdescribe = false, GroupByPracKind = false;
    int GroupDateSect = 0;
    bool ListDetail = false, ListChild = false;
    bool DateOrderAscending = false, SumOrderAscending = false;
    bool EnableGroupByObj = false, EnableGroupByAcct = false, EnableGroupByCategory = false, EnableGroupByPerson = false;
    bool ShowDateGroupKind = false, SortByDate = false, SortBySum = false, ShowCategoryRange = false;
    bool EnableListDetail = true, EnableListChild = true;

private:
    std::unique_ptr<TLBIniFile> m_ini;
};

// One text style: font colour, background colour, bold.
struct TReportFontEX {
    TColor FontColor = 0;
    bool Bolded = false;
    TColor BackColor = TColor(0xFFFFFF);

    void SetFontColor(TColor value) { FontColor = value; }
    void SetBolded(bool value) { Bolded = value; }
    void SetBackColor(TColor value) { BackColor = value; }
};

class TReportTypeSet
{
public:
    static constexpr const char *SectionName = "ReportTypeSet";

    // On the given ini file (the settings ini file of the program).
    explicit TReportTypeSet(TLBIniFile &ini) : m_ini(ini) {}

    // Reads the section; an empty section gets the defaults written and answers false.
    bool LoadFromIni();
    void SaveToIni();
    void SetDefaults();
    void SetPrintColorFul(bool value) { PrintColorFul = value; }

    TReportFontEX TitleStyle, SubtotalStyle, AlltoldStyle, PageheadStyle, Detail, HeadStyle;
    bool PrintColorFul = false;

private:
    template <typename F>
    void ForEachStyle(F &&f);

    TLBIniFile &m_ini;
};
