#pragma once
// Operating-system helpers: a byte stream on the clipboard under a private format, the user's special
// folders, the logged-on account, the running processes and an attached debugger.

#include <QBuffer>
#include <QString>
#include <QStringList>

// The clipboard type under which a named format travels (a private MIME type).
QString RegisterClipboardFormat(const QString& name);

// Replaces the clipboard's content with the whole stream under the format; the stream is left rewound.
void CopyStreamToClipboard(const QString& format, QBuffer& stream);
// Appends the clipboard's data of the format to the stream and rewinds it; nothing happens when the
// clipboard holds no such data.
void CopyStreamFromClipboard(const QString& format, QBuffer& stream);
// Whether the clipboard holds data of the format (false without a clipboard).
bool IsClipboardFormatAvailable(const QString& format);

// Both without a trailing separator.
QString GetMyDocumentsFolder();
QString GetAppDataFolder();

// The account as host name + "/" + user name; "/" when either cannot be found.
QString GetCurrentUserAndDomain();

// Appends the full path of the executable of every running process that can be inspected.
void GetRunningProcesses(QStringList& list);
// Whether a running process matches the name, ignoring case; without full paths only the file-name part
// of each process is compared.
bool IsProcessRunning(const QString& programName, bool compareFullPaths);

// A debugger is attached to this process (a tracer named in /proc/self/status).
bool IsDebuggerPresent();
