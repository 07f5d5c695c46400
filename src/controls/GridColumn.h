#pragma once
// One column of a data grid: the row-set field it shows, its caption, width, alignment and kind, the
// tag read by the column chooser, and an optional text handler that makes the cell's text from the
// row. The kind chooses the cell editor (GridEditors.h) and how a typed text becomes a value.

#include <QString>
#include <functional>

class TRowSet;

enum class TColumnKind {
    Text,
    Integer,
    Float,
    Currency, // the field holds the raw fixed-point amount (× 10000)
    Date,     // "yyyy-MM-dd" texts
    DateTime, // "yyyy-MM-dd HH:mm:ss" texts
    Check,    // 1/0
    PickList, // a button column: its editor drops a pick list
    Calc,     // an amount typed through the calculator edit
};

// Column tags read by the column chooser.
inline constexpr int ColumnNotListed = -1;   // left out of the chooser
inline constexpr int ColumnAlwaysShown = 100; // listed greyed: it cannot be hidden

struct TGridColumn {
    QString FieldName = {}; // the row-set column; empty for a column without a field
    QString Caption = {};
    int Width = 80;
    Qt::Alignment Alignment = Qt::AlignLeft;
    TColumnKind Kind = TColumnKind::Text;
    int Tag = 0;
    bool Visible = true;
    bool Sizable = true;
    bool ReadOnly = false;
    bool Calculated = false; // a value made by the page, not stored: never sorted by the query
    int Decimals = 2;        // Float, Currency and Calc columns
    // The column's own text for a row (index among the row set's visible rows); none: the value.
    std::function<QString(const TRowSet &rows, int record)> OnGetText = {};

    bool IsDate() const { return Kind == TColumnKind::Date || Kind == TColumnKind::DateTime; }
};
