#pragma once
// The built-in secrets: the pass phrase of the local encrypted backups, the two constants mixed into
// the hashes of the patient-details file, and the three pass phrases the program shares with the
// records server. They are settings, kept here and nowhere else; the defaults
// below are the values the program uses unless a deployment sets others before the first use.
//
// Every value must be the same wherever files are shared: backups are readable only with the pass
// phrase that wrote them, and a patient-details file verifies only under the constants that wrote it.
// A per-install value would make a restored server backup unreadable on another machine.
//
// These values are in the program for anyone to read, so the hashes show accidental damage and casual
// edits, not determined tampering, and the backups are protected from a casual look only. Never log
// or show them.

#include <QString>
#include <QtGlobal>

struct TSerixSecrets {
    // Written in decimal digits to form the local backup pass phrase.
    qint64 LocalBackupKey = 4629064304047986803;
    // Mixed, in decimal, in front of the whole patient-details document.
    qint64 PersonalDetailsDocumentConstant = 3536790750826558540;
    // Mixed, in decimal, after the id of each patient and record entry.
    qint64 PersonalDetailsEntryConstant = 4758642192105764930;
    // Shared with the records server, each written in decimal digits: the login pass phrase enciphers
    // the password digest, the records one an uploaded record, the anonymous-details one an uploaded
    // anonymous-details document. A server accepts only the values it was set up with.
    qint32 LoginKey = 1949207119;
    qint64 RecordsKey = 2168921703443348070;
    qint64 AnonymousDetailsKey = 5535814803714841635;
};

const TSerixSecrets& SerixSecrets();
void SetSerixSecrets(const TSerixSecrets& secrets);

// The pass phrases made of the keys above.
QString LocalBackupPassPhrase();
QString LoginPassPhrase();
QString RecordsPassPhrase();
QString AnonymousDetailsPassPhrase();
