#pragma once
// What the files of the main window share: the class names of the pages it treats apart and two
// small helpers.

#include <QString>
#include <QUrl>

#include "shell/platform/DocumentOpener.h"
#include "shell/platform/HttpFetch.h"

namespace mainform {

inline const QString CalendarFm = QStringLiteral("TFinancialCalendarFm");
inline const QString RecentRemindsFm = QStringLiteral("TRecentRemindsFm");

inline bool isClass(const QString &className, const QString &name)
{
    return className.compare(name, Qt::CaseInsensitive) == 0;
}

// A web address that may be opened: http or https only (settings and downloaded configuration can
// name anything).
inline void openWebAddress(const QString &address)
{
    if (IsWebUrl(address))
        OpenDocument(QUrl(address.trimmed()).toString());
}

} // namespace mainform
