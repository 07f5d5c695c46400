#pragma once
// An opener for documents and web pages that records what it was asked to open, installed for the
// life of the object.

#include <QList>
#include <QUrl>

#include "shell/platform/DocumentOpener.h"

class RecordingOpener final : public IUrlOpener
{
public:
    RecordingOpener() { SetUrlOpener(this); }
    ~RecordingOpener() override { SetUrlOpener(nullptr); }
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};
