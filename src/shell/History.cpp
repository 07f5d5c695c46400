/*
 * Keeps the open pages in a list whose end is the page most recently added or found again. Looking
 * up a page with Find therefore changes positions, while the IndexOf methods leave them alone.
 * Bulk closing goes through the controller for the unpinned pages and then frees what is left. A
 * separate opening number survives the reordering, and saving sorts by it, so that restoring can
 * ask the controller for the pages in their opening order.
 */
#include "shell/History.h"

#include <algorithm>
#include <cstdlib>

#include "shell/ChildFormUnt.h"
#include "shell/MainCtrl.h"
#include "store/Book.h"

namespace {

bool sameClass(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void THistory::Add(const QString &className, int id, TChildForm *page)
{
    // A null page gives code 0 and an unpinned entry. The opening number grows with each Add and
    // is not reset by Clear.
    m_entries.push_back({className.toUpper(), id, page ? page->PageCode : 0, page, page && page->IsPinned, ++m_opened});
    m_position = Count() - 1;
}

int THistory::Find(const QString &className, int id, bool anyId)
{
    for (int i = 0; i < Count(); ++i) {
        const Entry &e = m_entries[size_t(i)];
        if (!sameClass(e.ClassName, className) || (!anyId && e.Id != id))
            continue;
        // Copied first, because erase ends the validity of the reference e. Moving entry 1 of four
        // puts it at 3, and the former 2 and 3 become 1 and 2.
        Entry found = e;
        m_entries.erase(m_entries.begin() + i);
        m_entries.push_back(found);
        return Count() - 1;
    }
    return -1;
}

int THistory::IndexOf(const QString &className, int id) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_entries[size_t(i)].Id == id && sameClass(m_entries[size_t(i)].ClassName, className))
            return i;
    return -1;
}

int THistory::IndexOfCode(int pageCode, int id, bool anyId) const
{
    for (int i = 0; i < Count(); ++i) {
        const Entry &e = m_entries[size_t(i)];
        if (e.PageCode == pageCode && (anyId || e.Id == id))
            return i;
    }
    return -1;
}

bool THistory::GetEntry(int position, QString &className, int &id) const
{
    if (position < 0 || position >= Count()) {
        className.clear();
        id = -1;
        return false;
    }
    className = m_entries[size_t(position)].ClassName;
    id = m_entries[size_t(position)].Id;
    return true;
}

TChildForm *THistory::GetPage(int position) const
{
    // Also null when the page has been destroyed, since the entry holds a QPointer.
    return position >= 0 && position < Count() ? m_entries[size_t(position)].Page.data() : nullptr;
}

void THistory::SetPage(int position, TChildForm *page)
{
    if (position >= 0 && position < Count())
        m_entries[size_t(position)].Page = page;
}

void THistory::Delete(int position, bool adjust)
{
    if (position < 0 || position >= Count())
        return;
    m_entries.erase(m_entries.begin() + position);
    // Count() is already the reduced one. Of three entries, deleting 1 leaves the position at 1,
    // the old entry 2; deleting 2 gives 1; deleting a sole entry gives -1.
    if (adjust)
        m_position = position < Count() ? position : position - 1;
}

bool THistory::RemoveByCode(int pageCode, int id, QString &className, bool anyId, bool adjust)
{
    const int position = IndexOfCode(pageCode, id, anyId);
    className.clear();
    if (position < 0)
        return false;
    // e refers into the list, so the class name has to be taken before Delete removes the entry.
    const Entry &e = m_entries[size_t(position)];
    if (e.Page)
        className = e.Page->IsShared ? QStringLiteral("TNavigateFm") : e.ClassName;
    Delete(position, adjust);
    return true;
}

void THistory::Clear()
{
    m_entries.clear();
    m_position = -1;
}

void THistory::FreePage(TChildForm *page)
{
    if (!page)
        return;
    // Hidden at once but deleted later by the event loop, so a page can be closed from within one
    // of its own handlers.
    page->hide();
    if (!page->IsShared)
        page->deleteLater();
}

bool THistory::CloseUnpinned(bool force)
{
    TChildForm *current = m_ctrl.CurrentPage();
    // Asked before anything is closed, so a refusal leaves the whole list as it was.
    if (!force && current && !current->IsPinned && !current->GetCanClose())
        return false;
    for (int i = 0; i < Count();) {
        const Entry &e = m_entries[size_t(i)];
        // Entries that lost their page are passed over here too; CloseAll drops them with its
        // Clear.
        if (!e.Page || e.Pinned) {
            ++i;
            continue;
        }
        // PageClosed may remove the entry and so invalidate e, hence this copy. It turns null if
        // the page is destroyed meanwhile, which FreePage accepts.
        const QPointer<TChildForm> page = e.Page;
        const int before = Count();
        m_ctrl.PageClosed(e.PageCode, e.Id, false);
        FreePage(page);
        // When an entry went, i already points at the next one. When none went, i must advance or
        // the loop would not end.
        if (Count() == before)
            ++i; // another entry of that code and id went; this one stays for now
    }
    return true;
}

bool THistory::CloseAll(bool force)
{
    if (!CloseUnpinned(force))
        return false;
    for (const Entry &e : m_entries)
        FreePage(e.Page);
    m_ctrl.SetCurrentPage(nullptr);
    Clear();
    return true;
}

bool THistory::SaveOpenPages(TBook &book, bool force)
{
    // Pointers are sorted instead of entries, which keeps the order of the cache. They are valid
    // while the list is unchanged, so the rows are finished before CloseAll runs.
    std::vector<const Entry *> opened;
    for (const Entry &e : m_entries)
        opened.push_back(&e);
    std::sort(opened.begin(), opened.end(), [](const Entry *a, const Entry *b) { return a->Opened < b->Opened; });
    THistoryList rows;
    for (const Entry *entry : opened) {
        const Entry &e = *entry;
        if (e.Pinned)
            continue;
        QString name = e.ClassName;
        // Sub-page 2 of class TPAGE is stored as "TPAGE|2"; sub-page 0 is stored as the bare name,
        // which reads back as 0.
        if (e.Page && (e.Page->IsRegister || e.Page->IsShared) && e.Page->GetPage() > 0)
            name += QLatin1Char('|') + QString::number(e.Page->GetPage());
        rows.emplace_back(name, e.Id);
    }
    // Stored before closing, as CloseAll empties the list. The rows are thus in the book even when
    // a page then refuses to close and the result is false.
    book.SaveHistory(rows);
    return CloseAll(force);
}

void THistory::RestoreOpenPages(TBook &book)
{
    THistoryList rows;
    book.LoadHistory(rows);
    for (const auto &[text, storedId] : rows) {
        QString className = text;
        // A negative stored id stands for sub-page 1 unless the text names one: "TPAGE" with -5
        // gives id 5 and sub-page 1, "TPAGE|3" with -5 gives id 5 and sub-page 3. Text after the
        // bar that is no number gives 0.
        int subPage = storedId < 0 ? 1 : 0;
        const qsizetype bar = text.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            className = text.left(bar);
            bool isNumber = false;
            subPage = text.mid(bar + 1).toInt(&isNumber);
            if (!isNumber)
                subPage = 0;
        }
        m_ctrl.ShowPage(className, std::abs(storedId), subPage, true);
    }
}
