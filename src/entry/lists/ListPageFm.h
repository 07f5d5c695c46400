#pragma once
// What the category, person and currency list pages share: the title bar with the page's caption,
// the tool bar (the page's buttons, a stretch, the close button), the tab strip above the list, the
// page-style colours, printing a list with the page title and today's date, and the answer to the
// controller's leave question (the find dialog closes, the page may be left).

#include <QList>
#include <QVariantList>
#include <functional>

#include "shell/ChildFormUnt.h"

class QAbstractItemView;
class QFrame;
class QLabel;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class TLBBrowseGrid;

class TListPageFm : public TChildForm
{
    Q_OBJECT
public:
    TListPageFm(const QString &caption, const QStringList &tabs, QWidget *parent = nullptr);

    void GetPageTitle(QString &title) override;
    void ApplyColorScheme(int colorStyle) override;

    QFrame *pnlTitle;
    QLabel *lblTitle;
    QFrame *pnlTool;
    QToolButton *sbClose;
    QTabBar *TabControl;

protected:
    // A tool button before the stretch, in the order of the calls.
    QToolButton *AddToolButton(const char *objectName, const QString &caption);
    // Any control on the tool bar before the stretch, in the order of the calls.
    void AddToolWidget(QWidget *widget);
    // A part of the page's body below the tabs, in the order of the calls.
    void AddBody(QWidget *body, int stretch = 1);
    // Puts the page's list below the tabs; it takes the browse-grid colours.
    void SetListView(QAbstractItemView *view);
    // The list through the grid printing with the page title and today's date.
    void PrintList(QAbstractItemView *view);
    bool HandleMessage(TMessageEvent &message) override;

    // The values of the key fields ("A;B") in the grid's current row; empty without a row.
    static QVariantList CurrentKey(const TLBBrowseGrid &grid, const QString &keyFields);
    // Whether the grid shows any row.
    static bool HasRows(const TLBBrowseGrid &grid);
    // Opens the grid's rows again, keeping the top row shown and the current row of the key.
    static void ReloadGrid(TLBBrowseGrid &grid, const std::function<void()> &open, const QString &keyFields,
                           const QVariantList &key);

private:
    QString m_caption;
    QVBoxLayout *m_body;
    QList<QAbstractItemView *> m_views;
};
