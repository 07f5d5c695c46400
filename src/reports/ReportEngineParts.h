#pragma once
// What the files of the report engine share: a document lent to a page source for one call, and the
// writing of a file beside its target.

#include <cerrno>
#include <functional>
#include <memory>

#include "reports/ReportEngine.h"
#include "store/platform/AtomicFile.h"

namespace rpt {

// A document borrowed for one call.
inline std::shared_ptr<const Document> borrowed(const Document &doc)
{
    return std::shared_ptr<const Document>(&doc, [](const Document *) {});
}

// Has Write fill a file beside the target (appending to it, or by its scratch name), renamed over
// the target only when whole: false when it cannot be written, the former file then kept and Error
// saying why.
inline bool writeBeside(const QString &fileName, QString *error, const std::function<bool(TFileReplacement &file)> &write)
{
    TFileReplacement file(fileName);
    bool written = file.Begin();
    if (written) {
        errno = 0;
        written = write(file);
        if (!written)
            file.Abandon(errno);
    }
    if (written && file.Commit())
        return true;
    if (error)
        *error = file.FailureText();
    return false;
}

} // namespace rpt
