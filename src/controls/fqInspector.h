#pragma once
// The property pane of the registers: a flat white two-column tree (caption, value) whose caption
// column stands on a light warm grey and whose divider cannot be dragged.

#include <QTreeWidget>

class TfqInspector : public QTreeWidget
{
    Q_OBJECT
public:
    // The background of the caption column (red 239, green 235, blue 231).
    static constexpr int CaptionColor = 15199215;

    explicit TfqInspector(QWidget *parent = nullptr);
};
