#pragma once
// What the page and dialog bases ask of the page controller: the page shown now, the help topic of a
// form class and the input-method setting. The controller installs itself; until it does there is
// no current page, help shows nothing and the input method is empty.

#include <QString>

class TChildForm;

class IPageHost
{
public:
    virtual ~IPageHost() = default;
    // The page shown now; nullptr before the first page and after all pages are closed.
    virtual TChildForm *CurrentPage() = 0;
    // The help topic of a form class; the help contents for an empty class name.
    virtual void ShowHelp(const QString &className) = 0;
    // The input method chosen in the settings ("IMEName").
    virtual QString ImeName() = 0;
};

// The installed host; nullptr when none is installed.
IPageHost *PageHost();
// Installs a host (not owned); nullptr removes it.
void SetPageHost(IPageHost *host);
