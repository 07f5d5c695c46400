#pragma once
// What the shell and the pages above it call of the online-banking plug-ins: a plug-in's online
// operation and the online-bank account wizard. The entry screens install an implementation at
// start-up (InstallEntryScreens); tests install fakes.
//
// Operation codes, as the callers pass them:
//   register download, institution 4:      DoOnline(4, card number, account number, account name, 2, account)
//   register download, other institutions: DoOnline(id, client number, account number, account name, 4, account)
//   update centre, bank row:               DoOnline(id, client number, "", "", id == 4 ? 1 : 4)
//   update centre, account row (4 only):   DoOnline(4, "", "", account name, 2, account)
//   online-bank account wizard:            DoOnline(id, "", "", "", 1)

#include <QString>

#include "shell/ServiceSlot.h"

class IPluginServices
{
public:
    virtual ~IPluginServices() = default;

    // Runs the online operation of the first plug-in serving the institution and imports the document
    // it returns. The plug-in sees and may book into only the accounts of its own institution; with
    // acctId above 0 only that account. New accounts are taken only from operation 1. True when the
    // document was imported; false (with the plug-in host's message, if any) otherwise, the book then
    // unchanged.
    virtual bool DoOnline(int pluginId, const QString &s1, const QString &s2, const QString &s3, int operation,
                          int acctId = 0) = 0;
    // The wizard "新建网银联网账户", the plug-in of bankId preselected (0: the first); true when the
    // chosen plug-in's accounts were imported.
    virtual bool NewOnlineBankAcct(int bankId) = 0;
};

// The installed services; nullptr until the entry screens install theirs.
inline IPluginServices *PluginServices() { return TServiceSlot<IPluginServices>::Get(); }
// Installs the services (not owned); nullptr removes them.
inline void SetPluginServices(IPluginServices *services) { TServiceSlot<IPluginServices>::Set(services); }
