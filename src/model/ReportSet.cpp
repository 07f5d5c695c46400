/*
 * Turns a report page's options and the print styles into ini text and back into typed fields.
 * TReportSet writes its keys one by one, and its loader reads them through TKeyReader, which sets
 * a number, date or Boolean when the text has the right form. The Boolean options share one table
 * of keys and member pointers for both directions, and ForEachStyle does the same for the text
 * styles of TReportTypeSet. Section must be set before TReportSet saves or loads, because it is
 * part of each access to the ini object that GetIniFile makes.
 */
#include "model/ReportSet.h"

#include <utility>

#include "store/Clock.h"
#include "store/Currency.h"
#include "store/DateTime.h"
#include "store/Utils.h"

const QStringList &DateSectionNames()
{
    static const QStringList names = {
        QStringLiteral("所有"),     QStringLiteral("本月"),       QStringLiteral("本季度"),   QStringLiteral("本年"),
        QStringLiteral("本月至今"), QStringLiteral("本季度至今"), QStringLiteral("本年至今"), QStringLiteral("上月"),
        QStringLiteral("上季度"),   QStringLiteral("上年"),       QStringLiteral("之前12月"), QStringLiteral("自定义日期"),
        QStringLiteral("本日")};
    return names;
}

const QStringList &ReportKindNames()
{
    static const QStringList names = {
        QStringLiteral("资产负债"),         QStringLiteral("日常收支"),           QStringLiteral("年度收支统计"),
        QStringLiteral("资金流量"),         QStringLiteral("上市证券交易明细"),   QStringLiteral("上市证券投资一览"),
        QStringLiteral("开放式基金交易明细"), QStringLiteral("开放式基金投资一览"), QStringLiteral("非上市债券交易明细"),
        QStringLiteral("非上市债券投资一览"), QStringLiteral("外汇交易明细"),       QStringLiteral("外汇交易一览"),
        QStringLiteral("债务债权"),         QStringLiteral("可用资金"),           QStringLiteral("家居物品清单"),
        QStringLiteral("重大资产统计"),     QStringLiteral("预算收支对比"),       QStringLiteral("上市证券持仓及盈亏"),
        QStringLiteral("两段时间收支对比"), QStringLiteral("月平均收支"),         QStringLiteral("证券成本与市值比较图")};
    return names;
}

// ---- TReportSet ----

TReportSet::TReportSet()
    : BeginDate(DateZero())
    , BeginDate2(Clock::today().addDays(-30))
    , EndDate2(Clock::today())
    , EndDate(DateZero())
{
}

// An options object that is neither saved nor loaded makes no ini object. Once made, m_ini is not
// replaced, so the reference holds as long as this TReportSet does.
TLBIniFile &TReportSet::GetIniFile()
{
    if (!m_ini)
        m_ini = std::make_unique<TLBIniFile>();
    return *m_ini;
}

// The replacement changes the field itself, and SaveToIni goes through here, so saving "[A]" also
// turns the title in memory into "【A】". Square brackets mark section headers in an ini file.
QString TReportSet::GetReportTitle()
{
    ReportTitle.replace(QLatin1Char('['), QStringLiteral("【")).replace(QLatin1Char(']'), QStringLiteral("】"));
    return ReportTitle;
}

namespace {

// TKeyReader::boolean takes any integer other than 0 as true, so "-1" reads back as true.
QString boolText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

// Qt gives an empty text for an invalid date, and on loading an empty text leaves the date field
// alone.
QString dateText(const QDate &date)
{
    return date.toString(QLatin1String(DateFormat));
}

// The readers of one key: each leaves the value as it was when the key is missing, empty or of
// another form.
struct TKeyReader {
    // Both members are references, so a reader must not outlive the ini object or the section
    // string; LoadFromIni keeps it as a local.
    const TLBIniFile &ini;
    const QString &section;

    // This one hands the text back instead of guarding a field, so the string options take
    // whatever is returned. Trimming lets " 5 " still count as a number.
    QString text(const char *key) const { return ini.ReadStringNoDef(section, QLatin1String(key)).trimmed(); }

    void integer(const char *key, int &value) const
    {
        const QString t = text(key);
        if (IsInteger(t))
            value = t.toInt();
    }
    void boolean(const char *key, bool &value) const
    {
        const QString t = text(key);
        // The number form comes first because SaveToIni writes it; the words are accepted in any
        // case. "TRUE" gives true, while "yes" fits no branch and changes nothing.
        if (IsInteger(t))
            value = t.toInt() != 0;
        else if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            value = true;
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            value = false;
    }
    void date(const char *key, QDate &value) const
    {
        TDateTime d = 0;
        // The value is assigned after a successful parse, so the initial 0 of d never reaches the
        // field.
        if (TextToDateTime(text(key), d))
            value = DateTimeToDate(d);
    }
    void real(const char *key, double &value) const
    {
        const QString t = text(key);
        if (IsFloat(t))
            value = t.toDouble();
    }
};

// The Boolean keys, in the order they are written.
const std::pair<const char *, bool TReportSet::*> BoolKeys[] = {
    {"Showdescribe", &TReportSet::Showdescribe},
    {"GroupByPracKind", &TReportSet::GroupByPracKind},
    {"GroupByObj", &TReportSet::GroupByObj},
    {"GroupByAcct", &TReportSet::GroupByAcct},
    {"GroupByCategory", &TReportSet::GroupByCategory},
    {"GroupByPerson", &TReportSet::GroupByPerson},
    {"GroupByDescri", &TReportSet::GroupByDescri},
    {"ListDetail", &TReportSet::ListDetail},
    {"ListChild", &TReportSet::ListChild},
    {"DateOrderAscending", &TReportSet::DateOrderAscending},
    {"SumOrderAscending", &TReportSet::SumOrderAscending},
};

} // namespace

// Options without a key here, such as ReportKind, ObjectKind, AcctTypeSet and PersonSetStr, are
// not stored; after a load they still hold what the page gave them.
void TReportSet::SaveToIni()
{
    TLBIniFile &ini = GetIniFile();
    const auto put = [&](const char *key, const QString &value) { ini.WriteString(Section, QLatin1String(key), value); };
    put("ReportTitle", GetReportTitle());
    put("AcctSetString", AcctSetString);
    put("AcctTypeSetStr", AcctTypeSetStr);
    put("CategorySetStr", CategorySetStr);
    put("DateSectIndex", QString::number(DateSectIndex));
    put("DateSectIndex2", QString::number(DateSectIndex2));
    put("BeginDate", dateText(BeginDate));
    put("EndDate", dateText(EndDate));
    put("BeginDate2", dateText(BeginDate2));
    put("EndDate2", dateText(EndDate2));
    put("ObjSetStr", ObjSetStr);
    put("SecuTypeStr", SecuTypeStr);
    put("MaxSum", QString::number(Round(MaxSum * 10000) / 10000, 'g', 15));
    // Fifteen significant digits are what a double carries reliably, and the 'g' form drops
    // trailing zeros: 2500.50 is stored as "2500.5".
    put("MinSum", QString::number(MinSum, 'g', 15));
    for (const auto &[key, field] : BoolKeys)
        put(key, boolText(this->*field));
    put("GroupDateSect", QString::number(GroupDateSect));
}

// The fallback for a number, date or Boolean is its present value. On a new object that is the
// default; on one used before it is the earlier setting.
void TReportSet::LoadFromIni()
{
    const TKeyReader read{GetIniFile(), Section};
    ReportTitle = read.text("ReportTitle");
    AcctSetString = read.text("AcctSetString");
    AcctTypeSetStr = read.text("AcctTypeSetStr");
    CategorySetStr = read.text("CategorySetStr");
    read.integer("DateSectIndex", DateSectIndex);
    read.integer("DateSectIndex2", DateSectIndex2);
    read.date("BeginDate", BeginDate);
    read.date("EndDate", EndDate);
    read.date("BeginDate2", BeginDate2);
    read.date("EndDate2", EndDate2);
    ObjSetStr = read.text("ObjSetStr");
    SecuTypeStr = read.text("SecuTypeStr");
    read.real("MaxSum", MaxSum);
    read.real("MinSum", MinSum);
    // Unlike the other numbers this one is reset first, so a section without the key gives 0 and
    // not the value of an earlier load.
    GroupDateSect = 0;
    read.integer("GroupDateSect", GroupDateSect);
    // Each key falls back on its own, so the order of reading does not matter.
    for (const auto &[key, field] : BoolKeys)
        read.boolean(key, this->*field);
}

// ---- TReportTypeSet ----

template <typename F>
void TReportTypeSet::ForEachStyle(F &&f)
{
    // The names are the beginnings of the stored keys: "TitleStyle" leads to TitleStyleFontColor,
    // TitleStyleBackColor and TitleStyleBolded. Changing a name cuts the link to styles already
    // stored.
    f("TitleStyle", TitleStyle);
    f("SubtotalStyle", SubtotalStyle);
    f("AlltoldStyle", AlltoldStyle);
    f("PageheadStyle", PageheadStyle);
    f("Detail", Detail);
    f("HeadStyle", HeadStyle);
}

void TReportTypeSet::SetDefaults()
{
    const auto set = [](TReportFontEX &style, TColor font, bool bold) {
        style.FontColor = font;
        style.BackColor = TColor(0xFFFFFF);
        style.Bolded = bold;
    };
    set(TitleStyle, TColor(0x800000), true);
    set(SubtotalStyle, 0, true);
    set(AlltoldStyle, 0, true);
    set(HeadStyle, 0, true);
    set(PageheadStyle, 0, false);
    set(Detail, 0, false);
    PrintColorFul = true;
}

bool TReportTypeSet::LoadFromIni()
{
    const QString section = QLatin1String(SectionName);
    // The defaults are written at once, so the next load finds a filled section. The false answer
    // means that defaults are in use, not that reading failed.
    if (m_ini.ReadSection(section) == 0) {
        SetDefaults();
        SaveToIni();
        return false;
    }
    // These fallbacks serve a section that exists but lacks a key, and they differ from
    // SetDefaults: a missing title colour gives 0 and not bold, and a missing PrintColorFul gives
    // false where SetDefaults gives true.
    ForEachStyle([&](const char *name, TReportFontEX &style) {
        const QString key = QLatin1String(name);
        style.FontColor = m_ini.ReadColor(section, key + QStringLiteral("FontColor"), 0);
        style.BackColor = m_ini.ReadColor(section, key + QStringLiteral("BackColor"), TColor(0xFFFFFF));
        style.Bolded = m_ini.ReadBool(section, key + QStringLiteral("Bolded"), false);
    });
    PrintColorFul = m_ini.ReadBool(section, QStringLiteral("PrintColorFul"), false);
    return true;
}

void TReportTypeSet::SaveToIni()
{
    // In one write: a write of the settings file replaces it whole.
    TLBIniFile::Values values;
    // Six styles with three keys each, plus the colour switch, make nineteen entries that go to
    // WriteStrings together.
    ForEachStyle([&](const char *name, TReportFontEX &style) {
        const QString key = QLatin1String(name);
        values.emplace_back(key + QStringLiteral("FontColor"), ColorToHex(style.FontColor));
        values.emplace_back(key + QStringLiteral("BackColor"), ColorToHex(style.BackColor));
        values.emplace_back(key + QStringLiteral("Bolded"), TLBIniFile::BoolToText(style.Bolded));
    });
    values.emplace_back(QStringLiteral("PrintColorFul"), TLBIniFile::BoolToText(PrintColorFul));
    m_ini.WriteStrings(QLatin1String(SectionName), values);
}
