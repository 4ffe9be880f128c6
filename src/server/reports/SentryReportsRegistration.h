#pragma once
// Puts both audit report windows in their slots of the service registry, so that the main window's
// "Serix A&udit Patient Report" and "Serix Audi&t Center Report" find or create them; and takes them out.
void RegisterSentryReports();
void UnregisterSentryReports();
