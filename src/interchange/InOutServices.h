#pragma once
// The interchange as the shell reaches it (shell/InterchangeServices.h): the exporter and importer
// of the open book, with their progress sent as CM_PROGRESSTOTAL and CM_PROGRESSSTEP to a window.
// InstallInOutServices() publishes them with the export and import dialogs.

#include "interchange/InOut.h"
#include "shell/InterchangeServices.h"

class QObject;

// Progress as window messages, sent at once.
class TWindowProgress final : public IProgress
{
public:
    explicit TWindowProgress(QObject *window) : m_window(window) {}
    void Total(int count) override;
    void Step() override;

private:
    QObject *m_window;
};

class TExportService final : public IExport
{
public:
    void SetSourceVersion(const QString &version) override { m_sourceVersion = version; }
    void SetUpgradeMode(bool on) override { m_upgradeMode = on; }
    int ExportFile(const QString &fileName, QObject *progressWindow) override;
    QString LastError;

private:
    QString m_sourceVersion;
    bool m_upgradeMode = false;
};

class TImportService final : public IImport
{
public:
    void ClearBook() override;
    int ImportFile(const QString &fileName, QObject *progressWindow) override;
    QString LastError;
};

class TInOutServices final : public IInterchangeServices
{
public:
    // The exporter and importer of the book upgrade; nullptr while the upgrade is off.
    std::unique_ptr<IExport> CreateExport() override;
    std::unique_ptr<IImport> CreateImport() override;
    // The dialogs, owned by the active window.
    void ExportData() override;
    void ImportData() override;

    bool BookUpgrade = true;
};

// Publishes one process-wide TInOutServices. Without the book upgrade, a book older than 4.06 gets
// no exporter and importer, so it is refused as it is rather than converted through a document that
// does not yet carry every part of it.
void InstallInOutServices(bool withBookUpgrade = true);
