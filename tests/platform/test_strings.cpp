/*
 * Pins down the text helpers by their results on small inputs: trimming, case, one-based
 * positions, line breaks, booleans, the Windows-1252 conversion and the special folders. The tests
 * share no state, so each can run alone. Edge inputs such as a start of 0, a null string or a
 * character with no byte carry the rules that callers depend on.
 */
#include "sxcp1252.h"
#include "sxexceptions.h"
#include "sxfolders.h"
#include "sxstrings.h"

#include <gtest/gtest.h>

TEST(Strings, TrimRemovesOnlyControlAndSpace)
{
    EXPECT_EQ(Trim(QString("\t a b \r\n")), "a b");
    // The no-break space is U+00A0, above the ordinary space, so Trim must leave it at both ends.
    const QString nbsp = QString(QChar(0xA0)) + "x" + QChar(0xA0);
    EXPECT_EQ(Trim(nbsp), nbsp);
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x "), "  x");
}

TEST(Strings, AsciiCaseRules)
{
    EXPECT_EQ(UpperCase(QString::fromUtf8("abcß é")), QString::fromUtf8("ABCß é"));
    EXPECT_EQ(LowerCase("ABC"), "abc");
    EXPECT_TRUE(SameText("Keyword", "KEYWORD"));
    EXPECT_FALSE(SameText(QString::fromUtf8("é"), QString::fromUtf8("É")));
    EXPECT_TRUE(AnsiSameText(QString::fromUtf8("é"), QString::fromUtf8("É")));
    EXPECT_LT(CompareText("a", "B"), 0);
    // CompareStr goes by character code, where "a" (97) follows "B" (66); CompareText above
    // ignores case and puts a before b.
    EXPECT_GT(CompareStr("a", "B"), 0);
}

TEST(Strings, OneBasedPositions)
{
    EXPECT_EQ(Pos("c", "abc"), 3);
    EXPECT_EQ(Pos("x", "abc"), 0);
    // The search starts at position 2, past the first "a", yet the result still counts from the
    // start of the string: 4.
    EXPECT_EQ(PosEx("a", "abca", 2), 4);
    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    // A start of 0 acts as 1 and still yields two characters.
    EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
    EXPECT_EQ(Copy("abcdef", 5, 100), "ef");
    EXPECT_EQ(Copy("abcdef", 7, 1), "");
}

TEST(Cp1252, EveryByteRoundTripsAndSpecialsMapToUnicode)
{
    // Windows-1252 assigns no character to a few bytes, such as 0x81; they too must survive the
    // trip there and back.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(all)), all);
    EXPECT_EQ(Cp1252ToUnicode(QByteArray("\x80\x93\x94\xE9")), QString::fromUtf8("€“”é"));
    EXPECT_EQ(UnicodeToCp1252(QString::fromUtf8("€ ‘x’ ☃")), QByteArray("\x80 \x91x\x92 ?"));
}

TEST(Folders, NoTrailingSeparator)
{
    for (const QString& f : {SpecialFolderDocuments(), SpecialFolderAppData(), SpecialFolderTemp()}) {
        EXPECT_FALSE(f.isEmpty());
        EXPECT_TRUE(f == "/" || !f.endsWith('/')) << f.toStdString();
    }
}

TEST(Strings, ShownTextBreaksLinesAtCrCrLfAndLf)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    // CR LF counts as one break, but LF CR as two, so "one\r\r\ntwo" gives two breaks: the lone
    // CR, then the pair.
    const Case cases[] = {
        {"Patient 12 has changed\r\rDo you wish to save it?",
         "Patient 12 has changed\n\nDo you wish to save it?"},
        {"one\rtwo", "one\ntwo"},
        {"one\r\ntwo", "one\ntwo"},
        {"one\ntwo", "one\ntwo"},
        {"one\r\r\ntwo", "one\n\ntwo"},
        {"one\n\rtwo", "one\n\ntwo"},
        {"ends in CR\r", "ends in CR\n"},
        {"\r", "\n"},
        {"  no breaks, no trimming \t", "  no breaks, no trimming \t"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownText(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown)) << c.text;
    EXPECT_TRUE(ShownText(QString()).isNull());
}

TEST(Strings, TextToBooleanTakesTheTwoWordsInAnyCaseOrANumber)
{
    const struct {
        const char* text;
        // A number is true unless it is zero, and spaces around it are accepted.
        bool value;
    } cases[] = {{"true", true}, {"FALSE", false}, {"True", true}, {"0", false},
                 {"-1", true},   {"2.5", true},    {"0.0", false}, {" 1 ", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToBool(c.text), c.value);
    }
    for (const char* bad : {"maybe", "", "yes", "truely", "1x"}) {
        SCOPED_TRACE(bad);
        bool value = false;
        EXPECT_FALSE(TryStrToBool(bad, value));
        // Caught by hand because the message is checked as well as the type.
        try {
            StrToBool(bad);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString("'%1' is not a valid boolean value").arg(bad));
        }
    }
}
