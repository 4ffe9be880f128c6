#pragma once
// The settings of the records server: each is a key of its INI file and an option of its command line,
// which overrides the file. The file also holds the pass phrases shared with the clients.

#include "serixsecrets.h"

#include <QString>

class QCommandLineParser;

struct TSerixServerSettings {
    QString Listen = QStringLiteral("127.0.0.1");
    // 0 picks a free port.
    int Port = 8099;
    QString Base = QStringLiteral("/cgi-bin/serixserver.exe");
    // The SQLite file or a postgresql:// address (serixserverstore.h); empty means the SQLite file in the
    // user's data folder.
    QString Database;
    // PostgreSQL's password; empty: PGPASSWORD, or none.
    QString DatabasePassword;
    // PEM files of the certificate (and its chain) and of its private key; both or neither.
    QString TlsCert;
    QString TlsKey;
    // Seconds without a call after which a session ends.
    int IdleSeconds = 1800;
    // Written with the address once the server listens, removed when it stops.
    QString ReadyFile;
    // Shown by the client after a successful log-on.
    QString LoginMessage;
    QString LoginUrl;
    TSerixSecrets Secrets;
};

// The settings file used when none is named: serixserver.ini in the user's configuration folder.
QString DefaultSerixServerSettingsFile();
// The database used when none is named: serixserver.sqlite under SERIX/serixserver in the user's data
// folder.
QString DefaultSerixServerDatabase();

// Reads the file; a missing one is written with the defaults (readable by its owner only). Raises
// Exception when the file holds a value that is not valid.
TSerixServerSettings LoadSerixServerSettings(const QString& fileName);
