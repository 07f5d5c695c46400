#pragma once
// A link target that records what the links and the centre pages ask of the controller, installed
// for the life of the object.

#include <QStringList>

#include "shell/HTMLNavigate.h"

class RecordingLinkTarget final : public IHTMLLinkTarget
{
public:
    RecordingLinkTarget() { SetLinkTarget(this); }
    ~RecordingLinkTarget() override { SetLinkTarget(nullptr); }

    void ShowPage(const QString &className, int id, int page) override
    {
        calls << QStringLiteral("ShowPage %1 %2 %3").arg(className).arg(id).arg(page);
    }
    void NewAccountGuide(bool showRegister) override { calls << QStringLiteral("NewAccountGuide %1").arg(showRegister); }
    void NewAccount(int acctType, int mode, bool showRegister) override
    {
        calls << QStringLiteral("NewAccount %1 %2 %3").arg(acctType).arg(mode).arg(showRegister);
    }
    void Run(TLinkCommand command) override { calls << QStringLiteral("Run %1").arg(int(command)); }

    QStringList calls;
};
