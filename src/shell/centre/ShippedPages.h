#pragma once
// The program's own HTML pages: the report centre's panes ("Center") and the knowledge and planning
// pages ("html") that the installation ships in the read-only resource root, and the rules by which
// their links are followed. Only a shipped page may run "$" commands; a page the program downloads
// (html/info.htm) or any other document may not. Web and mail addresses go to the desktop's programs
// through the allow-listed opener; a local link is followed only to another shipped page.

#include <QString>
#include <QUrl>

class THTMLNavigate;

// The page shown in place of a shipped file that is missing.
extern const QString FallbackHtml;

// A shipped file by its program path ("Center\Rpt_incexp.htm", "html/Plan/car/car.htm"), resolved
// without regard to case below the resource root.
QString ShippedPage(const QString &relative);
// Where the update stores the downloaded weekly page: "html/info.htm" of the installation folder
// ("" without settings).
QString DownloadedWeeklyPage();
// The weekly page to show: the downloaded one when there is one, else the shipped "html/info1.htm".
QString WeeklyPage();

// Whether a document address names a shipped page (a local file below the resource root's "Center"
// or "html" folder, but not the downloaded "html/info.htm").
bool IsShippedPage(const QUrl &document);

enum class TLinkRoute {
    Follow,   // a shipped page: the pane goes there
    Handled,  // a "$" command ran, or the address went to the desktop's browser
    Refused,  // nothing happens (logged)
};

// What a click on a link of a pane does. A "$" link of a shipped document runs through the
// navigator; in any other document it is refused. A web or mail address (no "$") is handed to the
// desktop; a local file is followed when it is a shipped page.
TLinkRoute RouteLink(const QString &link, const QUrl &document, THTMLNavigate &navigate);
