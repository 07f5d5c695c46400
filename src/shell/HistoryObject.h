#pragma once
// The navigation trail: the pages visited, as class name and id, with the position of the page shown
// now, behind the main window's back and forward buttons (whose enabled state it keeps) and their
// drop-down lists. Equal neighbours never stay in the trail.

#include <QPointer>
#include <QString>
#include <vector>

class QAction;
class TMainCtrl;

struct THistoryRec {
    QString ClassName;
    int Id = 0;
};

class THistoryObject
{
public:
    // Without a controller the trail only keeps its list (Back, Forward and GoTo move and re-show
    // nothing).
    explicit THistoryObject(TMainCtrl *ctrl = nullptr) : m_ctrl(ctrl) {}

    void SetButtons(QAction *back, QAction *forward);

    // Records a visit: the entries after the position go, the visit is appended and becomes the
    // position.
    void Add(const QString &className, int id);
    // Moves one entry back (forward) and re-shows the page there; false when the current page refuses
    // to be left or there is nowhere to go.
    bool Back();
    bool Forward();
    // Moves to a position and re-shows the page there.
    bool GoTo(int position);
    // Removes every entry of the class (without regard to case) and id (any id when anyId).
    void Remove(const QString &className, int id, bool anyId);
    // Removes the entries from the position on; the position moves before them.
    void Truncate(int position);
    void DeleteCurrent();
    // Collapses equal neighbours around the position and sets the buttons.
    void Normalize();
    void Clear();

    bool SameEntry(int i, int j) const;
    bool IsAtStart() const { return m_position == 0; }
    // '' outside the list.
    QString GetName(int position) const;
    // 0 outside the list.
    int GetId(int position) const;
    int Count() const { return int(m_entries.size()); }
    // -1 when empty.
    int Position() const { return m_position; }
    bool CanGoBack() const { return m_position > 0; }
    bool CanGoForward() const { return m_position < Count() - 1; }

private:
    bool Inside(int position) const { return position >= 0 && position < Count(); }
    bool MoveTo(int position);
    void UpdateButtons();

    TMainCtrl *m_ctrl;
    std::vector<THistoryRec> m_entries;
    int m_position = -1;
    QPointer<QAction> m_back;
    QPointer<QAction> m_forward;
};
