/*
 * Turns amounts, numbers, dates and switches into document text and back, and gives an import or
 * export its shared access to the book and the document. LoadLookups fills the name lists from the
 * book, and the IDOf calls answer from them without further queries, so it has to run first. The
 * finders search the XML tree and, on request, add what is absent. Names go through FoldAscii on
 * both sides of a comparison, which keeps lookups and finders in agreement.
 */
#include "interchange/InOut.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <iterator>

#include "store/Settings.h"

bool InOutBusy = false;

// The position is the bit: entry i belongs to 1 << i of Option, so "Budget" at index 6 stands for
// 64. Reordering would attach saved settings to other sections.
const char *const TInOut::OptionKeys[14] = {"AcctInfo", "TransInfo", "Person", "Currency", "ExchangePrice",
                                            "Category", "Budget", "PlanDiary", "Prac", "Security",
                                            "Fund", "Debt", "TransFee", "RemindSet"};

QString FoldAscii(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return folded;
}

// An insert into the hash would replace an existing id, hence the test. The row order in
// LoadLookups therefore decides between equal names; for accounts the lowest ID wins.
void TInOutLookup::Add(const QString &key, int id)
{
    const QString folded = FoldAscii(key.trimmed());
    if (!m_ids.contains(folded))
        m_ids.insert(folded, id);
}

TInOut::TInOut() = default;
TInOut::~TInOut() = default;

// ---- value forms ----

QString TInOut::DateText(TDateTime value)
{
    // A null date has year 0, so day 0 and earlier leave through DateToText as well, as do years
    // that do not fit the four-digit pattern below.
    const QDate date = value <= 0 ? QDate() : DateTimeToDate(value);
    if (date.year() < 1000 || date.year() > 9999)
        return DateToText(value);
    // Written digit by digit: the locale's date writing is many times slower, and the export writes
    // a date for every transaction.
    char text[] = "0000-00-00";
    // Fills a field from its last digit backwards, so leading zeros come by themselves: put(5, 2,
    // 3) writes "03".
    const auto put = [&text](int at, int count, int number) {
        for (int i = at + count - 1; i >= at; --i, number /= 10)
            text[i] = char('0' + number % 10);
    };
    put(0, 4, date.year());
    put(5, 2, date.month());
    put(8, 2, date.day());
    return QString::fromLatin1(text, 10);
}

QString TInOut::AmountText(int64_t raw)
{
    const bool negative = raw < 0;
    // Negating in unsigned arithmetic keeps the lowest int64_t defined, which has no positive
    // counterpart.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    QString text = QString::number(magnitude / Currency::Scale);
    uint64_t fraction = magnitude % Currency::Scale;
    if (fraction) {
        // The padding restores zeros right after the point: raw 10050 leaves fraction 50, which
        // becomes "0050", then "005", giving "1.005".
        QString digits = QString::number(fraction).rightJustified(4, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

// Works on integers throughout, so no binary rounding creeps in. A sign is optional, and ".5" and
// "5." are both read; a lone "." or any trailing character gives none.
std::optional<int64_t> TInOut::ParseAmount(const QString &input)
{
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int64_t units = 0;
    int intDigits = 0, fracDigits = 0;
    int64_t fraction = 0;
    bool roundUp = false;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        ++intDigits;
        units = units * 10 + (text[i].unicode() - '0');
        // Checked per digit, so units is below the limit before each multiplication and cannot
        // overflow however long the text is.
        if (units >= MaxAmountUnits)
            return std::nullopt; // beyond what the book's amounts hold
    }
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
            const int digit = text[i].unicode() - '0';
            // Four decimals are collected, the fifth only decides the rounding, and later ones are
            // merely checked to be digits. "1.23456" gives fraction 2345 and rounds up to raw
            // 12346.
            if (fracDigits < 4)
                fraction = fraction * 10 + digit;
            else if (fracDigits == 4)
                roundUp = digit >= 5; // half away from zero
            ++fracDigits;
        }
    }
    if (i != text.size() || intDigits + fracDigits == 0)
        return std::nullopt;
    // Scales short fractions to four places: "2.5" turns 5 into 5000.
    for (int d = std::min(fracDigits, 4); d < 4; ++d)
        fraction *= 10;
    // Rounding is applied to the magnitude before the sign, so "-0.00005" becomes -1. A carry from
    // 9999 runs into the units by plain addition.
    const int64_t raw = units * Currency::Scale + fraction + (roundUp ? 1 : 0);
    if (raw >= MaxAmountUnits * Currency::Scale)
        return std::nullopt; // rounded up to a 13th digit
    return negative ? -raw : raw;
}

QString TInOut::FloatText(double value)
{
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e < 0)
        return text;
    // Plain decimals in place of an exponent, still 15 significant digits.
    const int exponent = text.mid(e + 1).toInt();
    // The decimals follow from the exponent: 0.0000125 is first "1.25e-05", so 14 + 5 = 19
    // decimals are written and the trailing zeros cut again.
    text = QString::number(value, 'f', std::clamp(14 - exponent, 0, 340));
    // Without a point the zeros at the end are part of the number, as in 1e20, and must stay.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

std::optional<double> TInOut::ParseFloat(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<int> TInOut::ParseInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// "True" and "2" are true; "0", an empty text and any other word are false.
bool TInOut::ParseBool(const QString &text)
{
    const QString folded = FoldAscii(text.trimmed());
    if (folded == u"true")
        return true;
    const std::optional<double> number = ParseFloat(folded);
    return number && *number != 0;
}

// An unreadable text and day 0 itself both give 0; a caller that must tell them apart uses
// ParseDay.
TDateTime TInOut::ParseDate(const QString &text)
{
    const QDate day = ParseDay(text);
    return day.isValid() ? DateToDateTime(day) : 0;
}

QDate TInOut::ParseDay(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Cuts off a time: "2024/3/5 10:20" leaves "2024/3/5", with the second separator found at
    // index 6.
    const auto time = std::find_if(trimmed.begin(), trimmed.end(), [](QChar c) { return c == u' ' || c == u'T'; });
    const QStringView day = QStringView(trimmed).left(time - trimmed.begin());
    // year, separator, month, the same separator, day
    if (day.size() < 5 || (day[4] != u'-' && day[4] != u'/'))
        return {};
    // Searching for the same character as the first separator refuses mixed forms such as
    // "2024-3/5".
    const qsizetype second = day.indexOf(day[4], 5);
    if (second < 0)
        return {};
    const auto number = [](QStringView digits, int most) -> int {
        if (digits.isEmpty() || digits.size() > most)
            return -1;
        int value = 0;
        for (QChar c : digits) {
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c.unicode() - '0');
        }
        return value;
    };
    const int year = number(day.left(4), 4), month = number(day.mid(5, second - 5), 2), dayOfMonth = number(day.mid(second + 1), 2);
    const QDate date(year, month, dayOfMonth);
    // The checks above zero are needed besides isValid: QDate accepts negative years, so the -1 of
    // an unreadable year could pass as a date.
    return year > 0 && month > 0 && dayOfMonth > 0 && date.isValid() ? date : QDate();
}

// Works byte by byte, which leaves UTF-8 intact because its multi-byte sequences use only bytes
// from 128 up. The unsigned cast matters: where char is signed, those bytes would compare as
// negative and be dropped.
QByteArray TInOut::FilterControlChars(const QByteArray &text)
{
    const auto kept = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == 10 || b == 13 || b >= 32;
    };
    // Most texts hold none: they are kept as they are, without a copy.
    const auto first = std::find_if_not(text.begin(), text.end(), kept);
    if (first == text.end())
        return text;
    QByteArray filtered(text.constData(), first - text.begin());
    filtered.reserve(text.size());
    std::copy_if(first, text.end(), std::back_inserter(filtered), kept);
    return filtered;
}

QByteArray TInOut::FilterControlUnits(const QByteArray &text, bool bigEndian)
{
    const auto kept = [&text, bigEndian](qsizetype at) {
        const auto high = static_cast<unsigned char>(text[at + (bigEndian ? 0 : 1)]);
        const auto low = static_cast<unsigned char>(text[at + (bigEndian ? 1 : 0)]);
        // A low byte counts as a control character only when the high byte is 0; U+0A05 is a
        // letter and stays.
        return high != 0 || low == 10 || low == 13 || low >= 32;
    };
    qsizetype first = 0;
    while (first + 1 < text.size() && kept(first))
        first += 2;
    // Most texts hold none: they are kept as they are, without a copy.
    if (first + 1 >= text.size())
        return text;
    QByteArray filtered(text.constData(), first);
    filtered.reserve(text.size());
    // An odd last byte is no full unit; it is copied as it is, and the size test comes first so
    // that kept does not read past the end.
    for (qsizetype at = first; at < text.size(); at += 2)
        if (at + 1 >= text.size() || kept(at))
            filtered.append(text.constData() + at, std::min<qsizetype>(2, text.size() - at));
    return filtered;
}

// ---- options ----

void TInOut::LoadOptions()
{
    Options = 0;
    const TLBIniFile &ini = Settings().IniFile();
    for (int i = 0; i < 14; ++i)
        if (ini.ReadBool(OptionSection, QLatin1String(OptionKeys[i]), true))
            Options |= uint16_t(1u << i);
}

// Writes cleared bits too, since LoadOptions takes an absent key as true.
void TInOut::SaveOptions() const
{
    TLBIniFile &ini = Settings().IniFile();
    for (int i = 0; i < 14; ++i)
        ini.WriteBool(OptionSection, QLatin1String(OptionKeys[i]), Options & (1u << i));
}

// ---- lookups ----

bool TInOut::LoadLookups()
{
    struct Loader {
        TInOutLookup *list;
        const char *sql;
    };
    // The aliases id and name let one loop read all lists. The currency key is joined in SQL
    // exactly as CurrencyKey joins it, name then "|" then CashOrBill; change both together.
    const Loader loaders[] = {
        {&m_accounts, "select ID as id, Name as name from TBStdAcct order by ID"},
        {&m_groups, "select ID as id, Name as name from TBAcctGroup order by ID"},
        {&m_persons, "select ID as id, Name as name from TBPerson order by ID"},
        {&m_currencies, "select TransObjID as id, ChineseName || '|' || CashOrBill as name from TBCurrency order by ID"},
        {&m_securities, "select TransObjID as id, SecuCode as name from TBSecurities order by TransObjID"},
        {&m_funds, "select TransObjID as id, ShortName as name from TBOpenFund order by TransObjID"},
        {&m_debts, "select TransObjID as id, DebtName as name from TBDebtObject order by TransObjID"},
        {&m_pracs, "select TransObjID as id, PracName as name from TBPracObj order by TransObjID"},
        {&m_pracTypes, "select ID as id, TypeName as name from TBPracType order by ID"},
        {&m_categories, "select ID as id, CName as name from TBCategory order by ID"},
        {&m_budgets, "select ID as id, Name as name from TBBudget order by ID"}};
    for (const Loader &loader : loaders) {
        loader.list->Clear();
        // Lists after the failing one keep their former content, so the lookups must not be used
        // after false.
        if (!m_query.OpenSQL(QLatin1String(loader.sql)))
            return false;
        for (m_query.First(); !m_query.Eof(); m_query.Next())
            loader.list->Add(m_query.FieldByName(QStringLiteral("name"))->AsString(),
                             m_query.FieldByName(QStringLiteral("id"))->AsInteger());
        m_query.Close();
    }
    return true;
}

// ---- finders ----

XmlElem TInOut::FindSection(const char *name, bool create)
{
    XmlElem root = m_document.Root();
    if (!root) {
        if (!create)
            return {};
        root = m_document.SetRoot("INOUTDATA");
    }
    XmlElem section = root.FirstChild(name);
    if (!section && create)
        section = root.AppendChild(name);
    return section;
}

// The first match in document order wins. A new item gets the key as passed, neither trimmed nor
// folded, and with create an absent section is added as well.
XmlElem TInOut::FindItem(const char *section, const char *item, const char *keyAttr, const QString &key, bool create)
{
    XmlElem parent = FindSection(section, create);
    if (!parent)
        return {};
    const QString itemName = FoldAscii(QLatin1String(item)), folded = FoldAscii(key.trimmed());
    for (const XmlElem &child : parent.Children())
        if (FoldAscii(child.Name()) == itemName && FoldAscii(child.Attr(keyAttr).trimmed()) == folded)
            return child;
    if (!create)
        return {};
    XmlElem added = parent.AppendChild(item);
    added.SetAttr(keyAttr, key);
    return added;
}

// Currencies need two keys, as one name may occur with different CASHORBILL values. An unreadable
// CASHORBILL parses to none and equals no number.
XmlElem TInOut::FindCurrencyNode(const QString &name, int cashOrBill, bool create)
{
    XmlElem parent = FindSection("CURRENCYS", create);
    if (!parent)
        return {};
    for (const XmlElem &child : parent.Children())
        if (child.Name() == u"CURRENCY" && FoldAscii(child.Attr("CNNAME").trimmed()) == FoldAscii(name.trimmed())
            && ParseInt(child.Attr("CASHORBILL")) == cashOrBill)
            return child;
    if (!create)
        return {};
    XmlElem added = parent.AppendChild("CURRENCY");
    added.SetAttr("CNNAME", name);
    added.SetAttr("CASHORBILL", QString::number(cashOrBill));
    return added;
}

// ---- progress ----

void TInOut::SetProgressTotal(int count)
{
    if (Progress)
        Progress->Total(count);
    // User input is held back, so the window can repaint but no click or key is handled in the
    // middle of a run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceEvents.start();
}

void TInOut::StepProgress()
{
    if (Progress)
        Progress->Step();
    // An invalid timer means that no pass was announced; events are then handled at once and the
    // timer starts.
    if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < EventInterval)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Restarted after the events, so the time spent on them does not count towards the interval.
    m_sinceEvents.start();
}
