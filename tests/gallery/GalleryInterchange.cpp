// The export and import dialogs on the sample book; the export dialog also on its options page.
#include <QTabWidget>

#include "Gallery.h"
#include "interchange/ExportDataUFM.h"
#include "interchange/ImportDataUFM.h"

namespace {

std::unique_ptr<QWidget> exportDialog(GalleryContext &)
{
    return std::make_unique<TExportDataFm>();
}

std::unique_ptr<QWidget> exportOptions(GalleryContext &)
{
    auto dialog = std::make_unique<TExportDataFm>();
    dialog->RzPageControl1->setCurrentWidget(dialog->tbsOptions);
    return dialog;
}

std::unique_ptr<QWidget> importDialog(GalleryContext &)
{
    return std::make_unique<TImportDataFm>();
}

const GalleryTable interchange({
    {QStringLiteral("TExportDataFm"), exportDialog},
    {QStringLiteral("TExportDataFm_Options"), exportOptions},
    {QStringLiteral("TImportDataFm"), importDialog},
});

} // namespace
