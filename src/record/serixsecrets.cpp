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
