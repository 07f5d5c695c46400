#pragma once
// What the shell calls of the XML interchange: the exporter and the importer with which the page
// controller converts books of versions below 4.06, and the export and import dialogs that link
// commands open. The interchange installs an implementation at start-up.

#include <QString>
#include <cstdint>
#include <memory>

#include "shell/ServiceSlot.h"
#include "store/DateTime.h"

class QObject;

// All fourteen sections of the document.
inline constexpr uint16_t AllInterchangeSections = 0x3FFF;

// The exporter of the open book. During a run it sends CM_PROGRESSTOTAL and CM_PROGRESSSTEP to the
// progress window it is given.
class IExport
{
public:
    virtual ~IExport() = default;

    QString OptionSection;           // a settings-ini section; empty: options neither read nor written
    uint16_t SectionFlags = AllInterchangeSections;
    int AcctFilter = 0;              // an account id; 0 = all accounts
    TDateTime BeginDate = 0;
    TDateTime EndDate = 401769;      // 3000-01-01

    // The book's version text; below 4.06 transactions are read from their header rows.
    virtual void SetSourceVersion(const QString &version) = 0;
    virtual void SetUpgradeMode(bool on) = 0;
    // 0 on success, 254 on any failure.
    virtual int ExportFile(const QString &fileName, QObject *progressWindow) = 0;
};

// The importer into the open book; progress as the exporter's.
class IImport
{
public:
    virtual ~IImport() = default;

    QString OptionSection;
    uint16_t SectionFlags = AllInterchangeSections;

    // Deletes every person, every account and the categories with id 100 or above.
    virtual void ClearBook() = 0;
    // 0 on success; -1 with the warning "导入文件不存在！" when the file is missing.
    virtual int ImportFile(const QString &fileName, QObject *progressWindow) = 0;
};

class IInterchangeServices
{
public:
    virtual ~IInterchangeServices() = default;
    virtual std::unique_ptr<IExport> CreateExport() = 0;
    virtual std::unique_ptr<IImport> CreateImport() = 0;
    // The export dialog, modal.
    virtual void ExportData() = 0;
    // The import dialog, modal; a successful import refreshes the current page.
    virtual void ImportData() = 0;
};

// The installed services; nullptr until the interchange installs its own.
inline IInterchangeServices *InterchangeServices() { return TServiceSlot<IInterchangeServices>::Get(); }
// Installs the services (not owned); nullptr removes them.
inline void SetInterchangeServices(IInterchangeServices *services) { TServiceSlot<IInterchangeServices>::Set(services); }
