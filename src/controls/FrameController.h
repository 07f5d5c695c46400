#pragma once
// The shared frame style of the edits of a page or dialog: one object per form, which the program's
// edits (the calculator edit among them) read for their frame.

#include <QColor>
#include <QObject>

class TFrameController : public QObject
{
    Q_OBJECT
public:
    explicit TFrameController(QObject *parent = nullptr) : QObject(parent) { setObjectName(QStringLiteral("FrameCtrl")); }

    QColor FrameColor = Qt::black;
    bool FramesVisible = true;
};
