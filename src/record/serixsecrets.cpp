/*
 * Holds one set of keys for the process and writes a key in decimal digits for each pass phrase,
 * anew on each call, so phrases asked for after SetSerixSecrets follow the new keys.
 */
#include "serixsecrets.h"

namespace
{
TSerixSecrets& Current()
{
    static TSerixSecrets secrets;
    return secrets;
}
} // namespace

const TSerixSecrets& SerixSecrets()
{
    return Current();
}

void SetSerixSecrets(const TSerixSecrets& secrets)
{
    Current() = secrets;
}

QString LocalBackupPassPhrase()
{
    return QString::number(SerixSecrets().LocalBackupKey);
}

QString LoginPassPhrase()
{
    return QString::number(SerixSecrets().LoginKey);
}

QString RecordsPassPhrase()
{
    return QString::number(SerixSecrets().RecordsKey);
}

QString AnonymousDetailsPassPhrase()
{
    return QString::number(SerixSecrets().AnonymousDetailsKey);
}
