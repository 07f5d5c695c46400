#pragma once
// The interchange as the shell reaches it (shell/InterchangeServices.h): the exporter and importer
// of the open book, with their progress sent as CM_PROGRESSTOTAL and CM_PROGRESSSTEP to a window.
// InstallInOutServices() publishes them; the export and import dialogs are not part of this yet,
// so ExportData and ImportData do nothing.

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
    std::unique_ptr<IExport> CreateExport() override { return std::make_unique<TExportService>(); }
    std::unique_ptr<IImport> CreateImport() override { return std::make_unique<TImportService>(); }
    void ExportData() override {}
    void ImportData() override {}
};

// Publishes one process-wide TInOutServices.
void InstallInOutServices();
