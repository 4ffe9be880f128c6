#pragma once
// The crash report: what an exception that escaped a command leaves for the user to send. Nothing is
// sent by the program: the report is written as "BugReport.zip" in the temporary folder when the user
// asks, and the user mails it to the configured address. It holds the exception, the version and the
// stack, never a record's content. The helper's own failures go to standard error.

#include <QString>

struct TBugReport {
    QString ExceptionClass;
    QString Message;
    QString StackTrace;
};

// The system's folder for temporary files, without a trailing separator.
QString GetTempFolder();
QString GetBugReportZipPath();
// The address from the settings.
QString GetBugReportAddress();

// The stack of the calling thread, one frame a line.
QString CaptureStackTrace();
// The text of the report: the exception, the program's version strings and the stack.
QString BugReportText(const TBugReport& report);
// Writes the zip (readable by its owner only) and returns its path; empty when that failed.
QString WriteBugReportZip(const TBugReport& report);
