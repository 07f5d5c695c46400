#pragma once
// The report pages as factories of the page registry, so that the report centre's links and the
// report menu open them by class name.

// Installs the factories for the process (InstallReportServices does so); a second call does nothing.
void InstallReportPages();
