/*
 * Keeps the list of visited pages and the position in it. Changes to the list end in Normalize,
 * apart from Clear, which only has the buttons left to set. Back, Forward and GoTo meet in MoveTo,
 * which asks the controller first and then has it show the page again; that showing records no
 * visit, so moving does not lengthen the trail. Normalize and DeleteCurrent call each other until
 * no equal neighbour is left at the position.
 */
#include "shell/HistoryObject.h"

#include <QAction>

#include "shell/MainCtrl.h"

void THistoryObject::SetButtons(QAction *back, QAction *forward)
{
    m_back = back;
    m_forward = forward;
    UpdateButtons();
}

void THistoryObject::Add(const QString &className, int id)
{
    // With A, B, C and the position at 0, adding D cuts the trail to A and then makes it A, D with
    // the position at 1.
    if (m_position < Count() - 1)
        Truncate(m_position + 1);
    m_entries.push_back({className, id});
    m_position = Count() - 1;
    Normalize();
}

void THistoryObject::Normalize()
{
    // Removing the first entry while standing on it leaves -1 with entries remaining; the first of
    // them then becomes the position.
    if (m_position < 0 && Count() > 0)
        m_position = 0;
    while (m_position > 0 && SameEntry(m_position - 1, m_position))
        DeleteCurrent();
    while (m_position >= 0 && m_position < Count() - 1 && SameEntry(m_position, m_position + 1))
        DeleteCurrent();
    UpdateButtons();
}

void THistoryObject::DeleteCurrent()
{
    if (Inside(m_position))
        m_entries.erase(m_entries.begin() + m_position);
    --m_position;
    Normalize();
}

void THistoryObject::Truncate(int position)
{
    if (m_entries.empty())
        return;
    if (Inside(position))
        m_entries.erase(m_entries.begin() + position, m_entries.end());
    m_position = position - 1;
    Normalize();
}

void THistoryObject::Remove(const QString &className, int id, bool anyId)
{
    // Going from the end down keeps the indices still to be tested valid after an erase. An erase
    // at or before the position pulls the position back by one.
    for (int i = Count() - 1; i >= 0; --i) {
        const THistoryRec &rec = m_entries[size_t(i)];
        if (rec.ClassName.compare(className, Qt::CaseInsensitive) != 0 || (!anyId && rec.Id != id))
            continue;
        m_entries.erase(m_entries.begin() + i);
        if (i <= m_position)
            --m_position;
    }
    Normalize();
}

void THistoryObject::Clear()
{
    m_entries.clear();
    m_position = -1;
    UpdateButtons();
}

bool THistoryObject::SameEntry(int i, int j) const
{
    if (!Inside(i) || !Inside(j))
        return false;
    const THistoryRec &a = m_entries[size_t(i)];
    const THistoryRec &b = m_entries[size_t(j)];
    return a.Id == b.Id && a.ClassName.compare(b.ClassName, Qt::CaseInsensitive) == 0;
}

QString THistoryObject::GetName(int position) const
{
    return Inside(position) ? m_entries[size_t(position)].ClassName : QString();
}

int THistoryObject::GetId(int position) const
{
    return Inside(position) ? m_entries[size_t(position)].Id : 0;
}

bool THistoryObject::Back()
{
    return MoveTo(m_position - 1);
}

bool THistoryObject::Forward()
{
    return MoveTo(m_position + 1);
}

bool THistoryObject::GoTo(int position)
{
    return MoveTo(position);
}

// The current page is asked first; then the position moves and the page there is shown again.
bool THistoryObject::MoveTo(int position)
{
    if (m_ctrl && !m_ctrl->CurrentPageLetsGo())
        return false;
    if (!Inside(position))
        return false;
    m_position = position;
    Normalize();
    if (m_ctrl && Inside(m_position))
        m_ctrl->ReShow(GetName(m_position), GetId(m_position));
    return true;
}

void THistoryObject::UpdateButtons()
{
    if (m_back)
        m_back->setEnabled(CanGoBack());
    if (m_forward)
        m_forward->setEnabled(CanGoForward());
}
