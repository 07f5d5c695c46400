#pragma once
// Opening documents and web pages with the desktop's programs: only web pages (http, https), mail
// addresses (mailto) and files below the program's own folders (the resource root and the user
// root) are handed on; anything else is refused. The opener itself sits behind an interface, so that
// tests record what would be opened.

#include <QString>
#include <QUrl>

class IUrlOpener
{
public:
    virtual ~IUrlOpener() = default;
    virtual bool openUrl(const QUrl &url) = 0;
};

// The installed opener (QDesktopServices::openUrl when none is installed).
IUrlOpener &UrlOpener();
// Installs an opener (not owned); nullptr returns to the desktop's.
void SetUrlOpener(IUrlOpener *opener);

// The URL that target stands for when it may be opened: an http, https or mailto address, or an
// existing file below the program's folders (a path or a file URL); an invalid URL otherwise.
QUrl AllowedDocumentUrl(const QString &target);
// Opens target when it is allowed; false when it is refused or the desktop could not open it.
bool OpenDocument(const QString &target);
