/*
 * Runs one export or import per call, each with a fresh TExport or TImport. The service's settings
 * are copied into that object, its progress goes to the given window, and its error text is copied
 * back before the object is gone. Where an option section is named, the options are loaded from it
 * before the run and saved after a successful one.
 */
#include "interchange/InOutServices.h"

#include "interchange/Export.h"
#include "interchange/Import.h"
#include "store/platform/WindowMessage.h"

// The count travels as WParam, which TInOutDataFm::event takes as the bar's maximum.
void TWindowProgress::Total(int count) { SendMessage(m_window, CM_PROGRESSTOTAL, count); }
void TWindowProgress::Step() { SendMessage(m_window, CM_PROGRESSSTEP); }

namespace {

// The sections of a run: those saved under the option section when one is named, else the flags.
void ChooseSections(TInOut &run, const QString &optionSection, uint16_t flags)
{
    run.Options = flags;
    if (!optionSection.isEmpty()) {
        run.OptionSection = optionSection;
        run.LoadOptions();
    }
}

} // namespace

int TExportService::ExportFile(const QString &fileName, QObject *progressWindow)
{
    TExport exporter;
    ChooseSections(exporter, OptionSection, SectionFlags);
    exporter.FilterAcctID = AcctFilter;
    exporter.FilterBeginDate = DateTimeToDate(BeginDate);
    exporter.FilterEndDate = DateTimeToDate(EndDate);
    if (!m_sourceVersion.isEmpty())
        exporter.SetSourceVersion(m_sourceVersion);
    exporter.SetUpgradeMode(m_upgradeMode);
    TWindowProgress progress(progressWindow);
    exporter.Progress = &progress;
    const int result = exporter.ExportFile(fileName);
    LastError = exporter.LastError;
    // Any nonzero result becomes 254, and the options are then not saved; LastError is already
    // set.
    if (result != 0)
        return 254;
    if (!OptionSection.isEmpty())
        exporter.SaveOptions();
    return 0;
}

void TImportService::ClearBook() { TImport().ClearBook(); }

int TImportService::ImportFile(const QString &fileName, QObject *progressWindow)
{
    TImport importer;
    ChooseSections(importer, OptionSection, SectionFlags);
    TWindowProgress progress(progressWindow);
    importer.Progress = &progress;
    const int result = importer.ImportFile(fileName);
    LastError = importer.LastError;
    // Unlike the export, the importer's own result is passed on, and positive values also save the
    // options.
    if (result >= 0 && !OptionSection.isEmpty())
        importer.SaveOptions();
    return result;
}

void InstallInOutServices()
{
    static TInOutServices services;
    SetInterchangeServices(&services);
}
