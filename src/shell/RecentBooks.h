#pragma once
// The recent-books list of the file menu: full paths, most recent first, at most five shown and
// kept. A book in the data folder is listed by its file name, any other by its path shortened to 50
// characters; the open book carries the check mark.

#include <QString>
#include <QStringList>

class TLBIniFile;

struct TRecentBookItem {
    QString Caption; // "&k name"
    QString Hint;    // the full path
    bool Checked = false;
};

class TRecentBooks
{
public:
    static constexpr int MaxItems = 5;
    static constexpr const char *Section = "Recent File List";

    // Puts Path first; an equal path (case ignored) among the first five goes.
    void AddRecentBook(const QString &path);
    const QStringList &Paths() const { return m_paths; }

    // The shown items for a data folder and the open book.
    QList<TRecentBookItem> Items(const QString &dataPath, const QString &openBook) const;

    // "File1".."File5" of the section; read so that File1 ends first.
    void Load(const TLBIniFile &ini);
    void Save(TLBIniFile &ini) const;

private:
    QStringList m_paths;
};
