#pragma once
// The page cache: every open page with its class name (upper-cased), id, page code and pinned state,
// in the order of their last showing. The controller re-shows a cached page instead of creating it
// again; the cache closes pages in bulk, stores the open pages in the book when it closes and
// re-creates them at the next opening.

#include <QPointer>
#include <QString>
#include <vector>

#include "shell/ChildFormUnt.h"

class TBook;
class TMainCtrl;

class THistory
{
public:
    struct Entry {
        QString ClassName; // upper case
        int Id = 0;        // as given to ShowPage
        int PageCode = 0;
        QPointer<TChildForm> Page; // null when the entry lost its page
        bool Pinned = false;
        int Opened = 0; // when the page came into the cache: the order of the navigation bar's items
    };

    explicit THistory(TMainCtrl &ctrl) : m_ctrl(ctrl) {}
    THistory(const THistory &) = delete;
    THistory &operator=(const THistory &) = delete;

    // Appends an entry (page code and pinned flag taken from the page); the remembered position
    // becomes the new entry.
    void Add(const QString &className, int id, TChildForm *page);
    // The first entry of the class (without regard to case) and id (any id when anyId), moved to the
    // end as the most recently shown; its new position, -1 when none.
    int Find(const QString &className, int id, bool anyId);
    // The position of that entry without moving it; -1 when none.
    int IndexOf(const QString &className, int id) const;
    // The position of the first entry with the page code and id (any id when anyId); -1 when none.
    int IndexOfCode(int pageCode, int id, bool anyId) const;
    // False, with '' and -1, outside the list.
    bool GetEntry(int position, QString &className, int &id) const;
    int Count() const { return int(m_entries.size()); }
    const Entry &At(int position) const { return m_entries[size_t(position)]; }
    // nullptr outside the list.
    TChildForm *GetPage(int position) const;
    void SetPage(int position, TChildForm *page);
    // Removes an entry (nothing for a position outside). With adjust the remembered position becomes
    // the entry that followed it, else the one before (-1 when none is left).
    void Delete(int position, bool adjust);
    // Removes the first entry with that page code and id; false when there is none. className
    // receives "TNavigateFm" for the shared page, else the entry's class ('' when it has no page).
    bool RemoveByCode(int pageCode, int id, QString &className, bool anyId, bool adjust);
    // Forgets every entry; the pages are not touched.
    void Clear();
    // The position remembered by the last Add or adjusted Delete; -1 at creation.
    int Position() const { return m_position; }

    // Closes every page that is not pinned. False, closing nothing, while the current page refuses
    // to close (a pinned current page is not asked; with force no page is).
    bool CloseUnpinned(bool force = false);
    // CloseUnpinned, then the pinned pages are freed too (the shared page never is) and the cache
    // is emptied; the controller has no current page afterwards.
    bool CloseAll(bool force = false);
    // Stores the unpinned pages in the book (register and navigate pages with their sub-page) in the
    // order they were opened, which is the order of their navigation-bar items, so that the next
    // opening brings the bar back as it was; then CloseAll, its result.
    bool SaveOpenPages(TBook &book, bool force = false);
    // Re-creates the pages stored in the book, in their order, without showing them; classes that
    // are not registered are skipped.
    void RestoreOpenPages(TBook &book);

    // Frees a page that left the cache; the shared page is only hidden.
    static void FreePage(TChildForm *page);

private:

    TMainCtrl &m_ctrl;
    std::vector<Entry> m_entries;
    int m_position = -1;
    int m_opened = 0;
};
