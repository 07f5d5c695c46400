/*
 * Builds statement texts from names that are quoted here and from table and condition texts that
 * go in exactly as given, so a caller prepares the table with QualifiedTable and the condition
 * with, for example, KeyCondition. The "?" marks follow the order of the column lists, and values
 * must be bound in that order. RetypeColumn is the one reader: it cuts a CREATE TABLE text into
 * tokens that hold only offsets, finds the column by them, and copies the untouched stretches from
 * the source text. The functions share no changing state.
 */
#include "store/SqlText.h"

#include <QRegularExpression>
#include <vector>

namespace sqltext {

// Doubling the inner quotes keeps the name one identifier: a"b becomes "a""b".
QString QuoteIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString QualifiedTable(const QString &schema, const QString &table)
{
    // The main schema is left out, so "Main" with table t gives "t" alone, while schema old gives
    // "old"."t".
    if (schema.isEmpty() || schema.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0)
        return QuoteIdentifier(table);
    return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(table);
}

namespace {

QStringList quotedAll(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << QuoteIdentifier(n);
    return out;
}

} // namespace

QString InsertStatement(const QString &table, const QStringList &columns)
{
    // An empty column list would yield "() values ()", which SQLite does not accept, hence the
    // separate form.
    if (columns.isEmpty())
        return QStringLiteral("insert into %1 default values").arg(table);
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // The three texts go in with one arg call, which replaces the markers in a single pass; a
    // column name that itself contains "%3" therefore stays as it is. The table text is not quoted
    // here.
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, quotedAll(columns).join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// The marks of the set list come before those of the condition, so the new values are bound first
// and the key values after them. At least one column is needed, since an empty set list is no
// valid statement.
QString UpdateStatement(const QString &table, const QStringList &columns, const QString &condition)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << QuoteIdentifier(c) + QStringLiteral("=?");
    return QStringLiteral("update %1 set %2 where %3").arg(table, sets.join(QLatin1Char(',')), condition);
}

// An empty list gives an empty text, which cannot stand after "where"; callers need at least one
// key column.
QString KeyCondition(const QStringList &columns, bool nullSafe)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << QuoteIdentifier(c) + (nullSafe ? QStringLiteral(" is ?") : QStringLiteral("=?"));
    return parts.join(QLatin1String(" and "));
}

bool IsPlainTypeText(const QString &typeText)
{
    // The star lets an empty text pass. Quotes, semicolons, dots and minus signs are refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_ (),|]*$"));
    return plain.match(typeText).hasMatch();
}

QString ColumnType(const QString &typeText)
{
    // The lowered copy serves the comparisons only; a type that matches nothing is returned in its
    // own letter case.
    const QString t = typeText.trimmed().toLower();
    const auto startsWithAny = [&](std::initializer_list<const char *> words) {
        for (const char *w : words)
            if (t.startsWith(QLatin1String(w)))
                return true;
        return false;
    };
    // Compared by prefix so that a length may follow: "String(100)" and "string|20" both match,
    // and the length is dropped.
    if (startsWithAny({"string", "text", "varchar", "char", "memo"}))
        return QStringLiteral("TEXT COLLATE NOCASE");
    if (startsWithAny({"datetime", "date"}))
        return QStringLiteral("TEXT");
    // These names must match as a whole, unlike the text and date names above: "Integer" becomes
    // INTEGER, but "int(4)" falls through and is returned as written.
    static const QStringList integers = {QStringLiteral("byte"),   QStringLiteral("integer"),
                                         QStringLiteral("long"),   QStringLiteral("short"),
                                         QStringLiteral("int"),    QStringLiteral("smallint"),
                                         QStringLiteral("bit"),    QStringLiteral("yesno"),
                                         QStringLiteral("counter"), QStringLiteral("currency")};
    if (integers.contains(t))
        return QStringLiteral("INTEGER");
    if (t == QLatin1String("double") || t == QLatin1String("single") || t == QLatin1String("float"))
        return QStringLiteral("REAL");
    return typeText.trimmed();
}

// ---- reading a CREATE TABLE text ----

namespace {

// Positions refer to the tokenized text, so a token is meaningful only together with that same
// text.
struct Token {
    qsizetype begin;
    qsizetype end; // one past
    QChar kind;    // 'w' word, 'q' quoted name, 's' string, 'n' number, else the punctuation itself
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() >= 0x80;
}

// Expects i at the opening quote and returns the position just past the closing one, or -1 when
// none follows. For "a""b" starting at 0 the doubled pair is stepped over and the answer is 6. A
// "]" has no doubled form and ends the name at once.
qsizetype skipQuoted(const QString &s, qsizetype i, QChar close)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] == close) {
            if (close != QLatin1Char(']') && i + 1 < s.size() && s[i + 1] == close) {
                ++i; // a doubled quote inside
                continue;
            }
            return i + 1;
        }
    }
    return -1;
}

// Blanks and comments yield no token, but they stay in the source and survive wherever
// RetypeColumn copies a stretch. An unclosed quote or block comment gives nullopt, because the
// structure after it cannot be known.
std::optional<std::vector<Token>> tokenize(const QString &s)
{
    std::vector<Token> out;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
            while (i < s.size() && s[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
            const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
            if (e < 0)
                return std::nullopt;
            i = e + 2;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[') || c == QLatin1Char('\'')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype e = skipQuoted(s, i, close);
            if (e < 0)
                return std::nullopt;
            out.push_back({i, e, c == QLatin1Char('\'') ? QLatin1Char('s') : QLatin1Char('q')});
            i = e;
        } else if (isWordChar(c)) {
            const qsizetype b = i;
            while (i < s.size() && isWordChar(s[i]))
                ++i;
            // The first character decides the kind, so "12ab" is one number token.
            out.push_back({b, i, c.isDigit() ? QLatin1Char('n') : QLatin1Char('w')});
        } else {
            out.push_back({i, i + 1, c});
            ++i;
        }
    }
    return out;
}

QString unquote(const QString &s, const Token &t)
{
    const QString raw = s.mid(t.begin, t.end - t.begin);
    if (t.kind != QLatin1Char('q'))
        return raw;
    // The outer quotes are cut first; then doubled quotes shrink to one, except in bracketed
    // names, where skipQuoted knows no doubling.
    QString inner = raw.mid(1, raw.size() - 2);
    if (raw[0] != QLatin1Char('['))
        inner.replace(QString(2, raw[0]), QString(1, raw[0]));
    return inner;
}

bool isWord(const QString &s, const Token &t, const char *word)
{
    // Quoted tokens have kind 'q' and never match, so a column named "check" in quotes is not
    // taken for a constraint.
    return t.kind == QLatin1Char('w') && s.mid(t.begin, t.end - t.begin).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// These words end the declared type of a column; without them "not null" would be swallowed as
// part of the type and lost.
bool startsConstraint(const QString &s, const Token &t)
{
    for (const char *w : {"constraint", "primary", "not", "null", "unique", "check", "default", "collate",
                          "references", "generated", "as"})
        if (isWord(s, t, w))
            return true;
    return false;
}

bool startsTableConstraint(const QString &s, const Token &t)
{
    for (const char *w : {"constraint", "primary", "unique", "check", "foreign"})
        if (isWord(s, t, w))
            return true;
    return false;
}

} // namespace

std::optional<QString> RetypeColumn(const QString &createSql, const QString &newTableName,
                                    const QString &column, const QString &newType)
{
    const auto tokens = tokenize(createSql);
    if (!tokens)
        return std::nullopt;
    const std::vector<Token> &tk = *tokens;
    // The column list: from the first "(" to its matching ")".
    size_t open = 0;
    // A "(" inside a quoted table name is part of that name's token and cannot be mistaken for the
    // start of the list.
    while (open < tk.size() && tk[open].kind != QLatin1Char('('))
        ++open;
    if (open == tk.size())
        return std::nullopt;
    // Only commas at depth 1 part the items, so the comma of decimal(10,2), at depth 2, does not
    // split its column.
    int depth = 0;
    size_t close = open;
    std::vector<std::pair<size_t, size_t>> items; // token ranges [first, last) of each column or constraint
    size_t itemStart = open + 1;
    for (size_t i = open; i < tk.size(); ++i) {
        const QChar k = tk[i].kind;
        if (k == QLatin1Char('('))
            ++depth;
        else if (k == QLatin1Char(')') && --depth == 0) {
            items.emplace_back(itemStart, i);
            close = i;
            break;
        } else if (k == QLatin1Char(',') && depth == 1) {
            items.emplace_back(itemStart, i);
            itemStart = i + 1;
        }
    }
    // No matching ")" was found, so the list is incomplete.
    if (close == open)
        return std::nullopt;

    for (const auto &[first, last] : items) {
        if (first >= last || startsTableConstraint(createSql, tk[first]))
            continue;
        if (unquote(createSql, tk[first]).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        // The declared type: the words after the name, with their "(n)" or "(n,m)", up to a constraint.
        size_t typeEnd = first + 1;
        int inner = 0;
        // Inside parentheses the constraint words do not count, and the type runs on to the
        // closing one.
        while (typeEnd < last && (inner > 0 || !startsConstraint(createSql, tk[typeEnd]))) {
            if (tk[typeEnd].kind == QLatin1Char('('))
                ++inner;
            else if (tk[typeEnd].kind == QLatin1Char(')'))
                --inner;
            ++typeEnd;
        }
        // Two COLLATE clauses would otherwise meet in one column; the column's own wins, and "TEXT
        // COLLATE NOCASE" shrinks to "TEXT".
        bool ownCollate = false;
        for (size_t i = typeEnd; i < last; ++i)
            ownCollate = ownCollate || isWord(createSql, tk[i], "collate");
        QString type = newType;
        if (ownCollate) {
            static const QRegularExpression collate(QStringLiteral("\\s+COLLATE\\s+\\w+"),
                                                    QRegularExpression::CaseInsensitiveOption);
            type.remove(collate);
        }
        const qsizetype nameEnd = tk[first].end;
        // The token at last is the "," or ")" that ended the item, so it exists even when nothing
        // follows the type.
        const qsizetype restBegin = typeEnd < last ? tk[typeEnd].begin : tk[last].begin;
        // With n retyped to REAL, "(id int, n decimal(10,2) not null)" becomes "(id int, n REAL
        // not null)": the text up to the name, the new type, then the rest from "not" on.
        const QString body = createSql.mid(tk[open].end, nameEnd - tk[open].end) + QLatin1Char(' ') + type +
                             (typeEnd < last ? QStringLiteral(" ") : QString()) +
                             createSql.mid(restBegin, tk[close].begin - restBegin);
        // Whatever follows the closing parenthesis, such as WITHOUT ROWID, is carried over.
        return QStringLiteral("CREATE TABLE %1 (%2)%3")
            .arg(QuoteIdentifier(newTableName), body, createSql.mid(tk[close].end));
    }
    return std::nullopt;
}

} // namespace sqltext
