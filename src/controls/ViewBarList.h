#pragma once
// The navigation bar at the side of the main window: a vertical list of bars in two levels, top-level
// bars (such as "我的账务中心", "记账", "报表中心") each followed by its child bars (the reports, the
// open account registers). Each bar stands for a page class and an id. A click asks the owner through
// OnChange to show that page, and the owner may refuse; the owner moves the selection itself
// (AddBar, RemoveBar, SelectBarOf) once the page is shown. An item with an empty text is a spacer.
// The bar cannot be driven from the keyboard.

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>
#include <functional>
#include <vector>

#include "store/Colors.h"

// What one bar stands for.
struct TBarNode {
    int ParentNo = -1;  // -1 for a top-level bar, else the bar number of its parent
    QString ClassType;  // the page class, upper-cased
    int InnerNum = 0;   // the page id (an account id for registers, 0 otherwise)
    int BarNo = 0;      // the bar's own number
    bool operator==(const TBarNode &) const = default;
};

class TViewBarList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Asked before the selection moves to another bar; setting cancel keeps the old selection.
    using TOnChangeEvent = std::function<void(TViewBarList *sender, const QString &classType, int innerNum,
                                              bool &cancel)>;

    static constexpr int SpacerHeight = 8;
    // Below this width the texts are not cut and the fonts are small.
    static constexpr int NarrowWidth = 60;

    explicit TViewBarList(QWidget *parent = nullptr);

    // Appends a top-level bar (parentNo -1), or inserts a child bar with two blanks before its caption
    // after the last child of the bar numbered parentNo (nothing when no bar has that number). The
    // new bar becomes selected.
    void AddBar(int parentNo, int barNo, const QString &caption, int innerNum, const QString &classType);
    // Removes the first bar with that number and inner number (any inner number when anyInner). Bars
    // numbered 10 or less are never removed.
    void RemoveBar(int barNo, int innerNum, bool anyInner);
    // The index of the first such bar; -1 when none.
    int FindBar(int barNo, int innerNum, bool anyInner) const;
    // Selects the bar of a page class (upper-cased) and id when there is one.
    void SelectBarOf(const QString &classType, int innerNum);
    // No bar selected (nor remembered): a click on any bar asks the owner.
    void ClearSelection();
    void ClearBars();
    // A copy of an item's node; an empty node outside the list.
    TBarNode GetBarNode(int index) const;

    int Count() const { return int(m_items.size()); }
    QString ItemText(int index) const;
    void SetItemText(int index, const QString &text);
    // The selected item; -1 for none.
    int ItemIndex() const { return m_itemIndex; }
    // The item under the mouse; -1 for none.
    int MoveIndex() const { return m_moveIndex; }
    // An item's area in the viewport; empty outside the list.
    QRect ItemRect(int index) const;

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    // The separator above top-level bars; recoloured from the list colour whenever the bars are drawn.
    TColor BarPen() const { return m_barPen; }
    virtual void SetBarPen(TColor color);
    const QFont &BigClsBarFont() const { return m_bigFont; }
    virtual void SetBigClsBarFont(const QFont &font);
    const QFont &SmallClsBarFont() const { return m_smallFont; }
    virtual void SetSmallClsBarFont(const QFont &font);
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);
    // Stored only: the texts are cut to the bar's width.
    int ItemMaxLen = 20;
    bool Lock() const { return m_lock; }
    // While set nothing is drawn.
    void SetLock(bool lock);
    TColor MoveBarColor() const { return m_moveBarColor; }
    void SetMoveBarColor(TColor color);
    TColor SelBarFontColor() const { return m_selBarFontColor; }
    void SetSelBarFontColor(TColor color);
    TColor SelectedBarColor() const { return m_selectedBarColor; }
    void SetSelectedBarColor(TColor color);

    TOnChangeEvent OnChange;

    // The separator pen for a list colour: each channel lowered (red 25, green 20, blue 33); black
    // when any channel would go below zero.
    static TColor BarPenColor(TColor listColor);
    // A text cut to twice charBudget GBK bytes without splitting a character; "..." follows a cut
    // that leaves anything but blanks. cut tells whether the text was cut.
    static QString CutBarText(const QString &text, int charBudget, bool *cut = nullptr);
    // The text an item shows at the bar's present width, and whether it was cut. A text that fits the
    // bar whole, in its font or slightly condensed, is never cut.
    QString ShownText(int index, bool *cut = nullptr) const;
    // The font an item's text is drawn in: the bar's font, condensed a little when that lets the whole
    // text fit.
    QFont ShownFont(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Item {
        QString Text;
        TBarNode Node;
    };

    int ItemHeightOf(int index) const;
    int ItemTop(int index) const;
    int TotalHeight() const;
    // The item at a viewport position; -1 below the items.
    int ItemAt(const QPoint &pos) const;
    QRect BarRect(int index) const;
    // The room of an item's text inside its bar.
    QRect TextRect(const QRect &bar) const;
    // The bar's font, or the first condensed form of it in which the whole text fits its room;
    // fits tells whether one does.
    QFont FittingFont(int index, bool *fits) const;
    const QFont &FontOf(int index) const;
    bool IsTopLevel(int index) const { return m_items[size_t(index)].Node.ParentNo == -1; }
    void DrawItem(class QPainter &painter, int index) const;
    void DrawBar(QPainter &painter, const QRect &rect, TColor background, int index, bool selected) const;
    void Select(int index);
    void SetHover(int index);
    void FitFonts();
    void Changed();

    std::vector<Item> m_items;
    int m_itemIndex = -1;  // the selection shown
    int m_remembered = -1; // the selection the owner made
    int m_moveIndex = -1;
    TColor m_color = 0xFFFFFF;
    TColor m_barPen = RGBToColor(128, 128, 128);
    QFont m_bigFont;
    QFont m_smallFont;
    int m_itemHeight = 24;
    bool m_lock = false;
    TColor m_moveBarColor = RGBToColor(166, 202, 240);
    TColor m_selBarFontColor = 0xFFFFFF;
    TColor m_selectedBarColor = 0;
};
