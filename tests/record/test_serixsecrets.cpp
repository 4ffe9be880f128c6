/*
 * Checks that the pass phrases are the decimal texts of the keys in the shared settings, with the
 * defaults and after SetSerixSecrets.
 */
#include "serixsecrets.h"

#include <gtest/gtest.h>

namespace
{

TEST(SerixSecrets, SharedPassPhrasesAreTheDecimalTextsOfTheirSettings)
{
    const TSerixSecrets defaults;
    EXPECT_EQ(LoginPassPhrase(), QString::number(defaults.LoginKey));
    EXPECT_EQ(RecordsPassPhrase(), QString::number(defaults.RecordsKey));
    EXPECT_EQ(AnonymousDetailsPassPhrase(), QString::number(defaults.AnonymousDetailsKey));
    EXPECT_NE(RecordsPassPhrase(), AnonymousDetailsPassPhrase());

    TSerixSecrets other;
    other.LoginKey = -12;
    // Larger than a double can hold exactly, so a detour through floating point would change the
    // last digit.
    other.RecordsKey = 9000000000000000001;
    other.AnonymousDetailsKey = 7;
    SetSerixSecrets(other);
    EXPECT_EQ(LoginPassPhrase(), QStringLiteral("-12"));
    EXPECT_EQ(RecordsPassPhrase(), QStringLiteral("9000000000000000001"));
    EXPECT_EQ(AnonymousDetailsPassPhrase(), QStringLiteral("7"));
    EXPECT_EQ(LocalBackupPassPhrase(), QString::number(defaults.LocalBackupKey));
    // The settings are shared by the whole process, so the defaults are put back for other tests.
    SetSerixSecrets(TSerixSecrets{});
}

} // namespace
