#pragma once
// A scroll area that does not jump to a child when the child gets the focus: the user scrolls only
// with the scroll bars and the wheel.

#include <QScrollArea>

class TfqScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    explicit TfqScrollBox(QWidget *parent = nullptr) : QScrollArea(parent) {}

protected:
    bool focusNextPrevChild(bool next) override;
};
