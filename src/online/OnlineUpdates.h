#pragma once
// The online updates as the shell reaches them (IOnlineServices): the start-up version check, the
// version-check dialog, the program upgrade, the plug-in update, the daily product request and the page downloader, on the service
// addresses of the settings ("WebServiceUrl", "DownloadHostUrl"). InstallOnlineServices() puts
// them in place once, at start-up.

void InstallOnlineServices();
