/*
 * Pins down the edge cases of the text helpers: splitting, comparing, converting, replacing and
 * building summaries. Most tests run a table of inputs and expected results through one function
 * and stream the inputs into the failure message, so a failing row can be told from its
 * neighbours. Output arguments often start with a dummy value, which shows whether a function
 * replaces or extends what it is given.
 */
#include "Strings.h"

#include "sxexceptions.h"

#include <gtest/gtest.h>

TEST(Strings, BytesToHexWithDashes)
{
    const QByteArray bytes("\x0A\xFF\x01", 3);
    // Each row is count, offset, result. A count of -1 means up to the end, and a count that is
    // too large is cut: 9 from offset 1 gives the two bytes left. An offset at or past the end
    // gives an empty text, not an error.
    const std::tuple<int, int, const char*> cases[] = {{-1, 0, "0A-FF-01"}, {2, 0, "0A-FF"}, {9, 1, "FF-01"},
                                                       {-1, 3, ""},         {-1, 7, ""},     {0, 0, ""}};
    for (auto [count, offset, expected] : cases)
        EXPECT_EQ(BytesToHexWithDashes(bytes, count, offset), expected) << count << "," << offset;
    // 16 bytes need 32 digits and 15 dashes, 47 characters, so there is no dash at the end.
    EXPECT_EQ(BytesToHexWithDashes(QByteArray(16, '\xAB'), -1, 0).size(), 47);
}

TEST(Strings, CharacterDifference)
{
    // Case and order of the letters do not count. The results equal the longer length minus the
    // letters in common, with repeats counted: ABCD and XY share none, so 4; AAB and ABB share one
    // A and one B, so 3 - 2 = 1.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"ABC", "ABD", 1},  {"abc", "CBA", 0},     {"SMITH", "SMYTH", 1}, {"JOHN", "JON", 1},
        {"JON", "JOHN", 1}, {"", "ABC", 3},        {"ABCD", "XY", 4},     {"AAB", "ABB", 1},
        {"ABCDE", "AE", 3}, {"BANANA", "BANAN", 1}};
    for (auto [a, b, expected] : cases)
        EXPECT_EQ(CharacterDifference(a, b), expected) << a << " / " << b;
}

TEST(Strings, SplitPersonName)
{
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"  John  Paul   Smith ", "John", "Smith", "Paul"},
        {"Madonna", "Madonna", "", ""},
        {"John Smith", "John", "Smith", ""},
        {"A B C D", "A", "D", "B C"},
        {"   ", "", "", ""}};
    for (auto [name, first, last, middle] : cases) {
        // The dummy values prove that all three outputs are written even when there is nothing to
        // put in them, as for the blank name.
        QString f = "x", l = "x", m = "x";
        SplitPersonName(name, f, l, m);
        EXPECT_EQ(QStringList({f, l, m}), QStringList({first, last, middle})) << name;
    }
}

TEST(Strings, GetDelimitedField)
{
    // A field counts only when a delimiter follows it. The c in "a,b,c" has none, so field 2 is
    // empty, while the cd in "ab,,cd," is closed by a comma and is returned.
    const std::tuple<const char*, int, const char*> cases[] = {{"a,b,c", 0, "a"},    {"a,b,c", 1, "b"},
                                                               {"a,b,c", 2, ""},     {",,x,", 1, ""},
                                                               {"ab,,cd,", 2, "cd"}, {"ab,cd", 3, ""}};
    for (auto [text, index, expected] : cases)
        EXPECT_EQ(GetDelimitedField(text, u',', index), expected) << text << " " << index;
    // Callers rely on a too-short text raising.
    for (auto [text, index] :
         {std::pair{"a,b,c", 4}, std::pair{"", 0}, std::pair{"a", 0}, std::pair{"ab", -1}})
        EXPECT_THROW(GetDelimitedField(text, u',', index), ERangeError) << text << " " << index;
}

TEST(Strings, Tokens)
{
    // The cursor counts from 1, and NextToken moves it on, so the same variable must be passed to
    // each call. The fourth call finds the text used up and gives an empty token.
    int cursor = 1;
    QStringList got;
    for (int i = 0; i < 4; ++i)
        got << NextToken("ab, c", cursor, " ", ",");
    EXPECT_EQ(got, QStringList({"ab", ",", "c", ""}));

    // Columns are text, separators, terminators and tokens. Separators are dropped and runs of
    // them give no empty token; terminators come back as tokens of their own. With only a comma as
    // separator the blank before FEV1 stays.
    const std::tuple<const char*, const char*, const char*, QStringList> cases[] = {
        {"Date/Time,,PEF, FEV1,", ",", "", {"Date/Time", "PEF", " FEV1"}},
        {"a=1;b", " ", "=;", {"a", "=", "1", ";", "b"}},
        {"  ", " ", "", {}},
        {"", " ", ",", {}}};
    for (const auto& [text, seps, terms, expected] : cases) {
        // The old entry has to disappear: the list is replaced, not extended.
        QStringList list{"old"};
        SplitIntoTokens(text, seps, terms, list);
        EXPECT_EQ(list, expected) << text;
    }
}

TEST(Strings, SameNameIgnoringTitles)
{
    // Word order, case and small spelling differences are tolerated, and an initial stands for a
    // name that begins with it, so J. fits JOHN but K. does not. Archibald has no counterpart on
    // the other side, yet that pair still matches. A side left without words matches only another
    // such side.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"MR JOHN SMITH", "J. SMITH", true},
        {"J. SMITH", "MR JOHN SMITH", true},
        {"Mrs. Ms", "miss, sir", true}, // titles only on both sides
        {"John Smith", "", false},
        {"", "", true},
        {"Mr", "John", false},
        {"John Smith", "Jon Smyth", true},
        {"John Smith", "John Jones", false},
        {"Smith, John", "john smith", true},
        {"K. SMITH", "JOHN SMITH", false},
        {"Captain Haddock", "Master Archibald Haddock", true}};
    for (auto [a, b, expected] : cases)
        EXPECT_EQ(SameNameIgnoringTitles(a, b), expected) << a << " / " << b;
}

TEST(Strings, TextsAreSimilar)
{
    // Two words match when their edits do not exceed round(longer length / 2.5). The rows fit the
    // rule that each word of the side with fewer words needs a partner: "flour" alone is enough
    // for "Flour dust", but X finds none in "Wood ray". Unlike the name comparison, two empty
    // sides are not similar.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Flour dust", "flour", true},
        {"flour", "Flour dust", true},
        {"Mr Smith", "Mrs", false}, // no words left on one side
        {"Miss", "Ms.", false},
        {"", "", false},
        {"Isocyanates", "isocyanate", true},
        {"cat", "cut", true}, // round(3 / 2.5) = 1
        {"cat", "dog", false},
        {"ab", "cd", false},   // round(2 / 2.5) = 1
        {"tea", "eat", false}, // same letters, but two edits
        {"Latex", "Lotex", true},
        {"Latex", "Lotux", true}, // round(5 / 2.5) = 2
        {"Latex", "Lxtuy", false},
        {"Hairdresser", "Hairdressing", true}, // three edits, round(12 / 2.5) = 5
        {"W. dust", "Wood dust", true},        // a one-letter word matches by its first letter
        {"X ray", "Wood ray", false},
        {"Flour, Wheat", "wheat.flour", true}};
    for (auto [a, b, expected] : cases)
        EXPECT_EQ(TextsAreSimilar(a, b), expected) << a << " / " << b;
}

TEST(Strings, BooleansAndNumbers)
{
    EXPECT_EQ(BooleanToText(true, "Y", "N"), "Y");
    EXPECT_EQ(BooleanToTrueFalse(false), "false");
    EXPECT_TRUE(TextToBoolean("On", "On", "Off"));
    EXPECT_FALSE(TextToBoolean("Off", "On", "Off"));
    try {
        TextToBoolean("on", "On", "Off");
        // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
        // The comparison is case-sensitive, so "on" is neither of the two texts.
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "on is not convertible to a boolean value");
    }
    EXPECT_EQ(ThreeWayToText(0, "a", "b", "c"), "a");
    EXPECT_EQ(ThreeWayToText(1, "a", "b", "c"), "b");
    EXPECT_EQ(ThreeWayToText(-4, "a", "b", "c"), "c");

    // All digits are gathered, whatever stands between them: 00123 and 4 become 001234, which is
    // 1234.
    EXPECT_EQ(DigitsToInt("ID-00123x4"), 1234);
    EXPECT_THROW(DigitsToInt("none"), EConvertError);
    // Eleven digits exceed the largest 32-bit int, 2147483647, and raise instead of wrapping
    // around.
    EXPECT_THROW(DigitsToInt("12345678901"), EConvertError);
}

TEST(Strings, ParseCSVLine)
{
    // A comma at the end opens one more empty field, so "a,," has three, but an empty line has
    // none at all. Inside quotes a doubled quote stands for one, and a missing closing quote lets
    // the field run to the end of the line.
    const std::pair<const char*, QStringList> cases[] = {
        {R"(a,"b,c",d)", {"a", "b,c", "d"}},
        {"x", {"x"}},
        {"a,,", {"a", "", ""}},
        {"", {}},
        {",", {"", ""}},
        {R"("say ""hi""",2)", {R"(say "hi")", "2"}},
        {R"("",x)", {"", "x"}},
        {R"("open, to the end)", {"open, to the end"}},
        {R"("a"b",c)", {R"(ab")", "c"}}, // after the closing quote, characters up to the comma are kept
        {R"(1.5,"x" ,y)", {"1.5", "x ", "y"}},
    };
    for (const auto& [line, expected] : cases) {
        // Parsed fields are added behind what the list already holds, so a caller who reuses a
        // list must clear it first.
        QStringList list{"kept"};
        ParseCSVLine(line, list);
        EXPECT_EQ(list, QStringList{"kept"} + expected) << line;
    }
}

TEST(Strings, SentencesAndReplacing)
{
    EXPECT_EQ(JoinAsSentence("<", ">", " and ", {"A", "", "B", "C"}), "<A, B and C>");
    EXPECT_EQ(JoinAsSentence("<", ">", " and ", {"", "A"}), "<A>");
    EXPECT_EQ(JoinAsSentence("<", ">", " and ", {}), "<>");
    EXPECT_EQ(AppendWithSeparator("", "b", ", "), "b");
    EXPECT_EQ(AppendWithSeparator("a", "b", ", "), "a, b");
    // The search runs from left to right without overlap and respects case: the first two letters
    // become b, the third a is left over, and aA is no match.
    EXPECT_EQ(ReplaceAllText("aa", "b", "aaaXaA"), "baXaA");
    EXPECT_EQ(ReplaceAllText("", "b", "abc"), "abc");
    EXPECT_EQ(ShowControlCharacters(QString("a\tb") + QChar(0x20AC) + QChar(0x4E2D) + "\r\n"),
              QString("a[9]b") + QChar(0x20AC) + "?[13][10]");
    // The literal is split because a hex escape takes in all hex digits that follow, so the C
    // would otherwise become part of \x02. Byte 0x80 is shown as the euro sign, as in
    // Windows-1252.
    EXPECT_EQ(ToPrintableText(QByteArray("\x02"
                                         "CVDI\x03\x19\x80 \x1f",
                                         10)),
              QString("[2]CVDI[3][25]") + QChar(0x20AC) + " [31]");
    EXPECT_EQ(ToPrintableText(QByteArray(1, '\0')), "[0]");
}

TEST(Strings, CountSummaryText)
{
    const QStringList names{"work", "rest"}, none{"", "no rest"};
    // Counts, names and none-texts belong together by position. A count equal to the total reads
    // "All work", or just "work" for a single day; a zero count uses its none-text, and an empty
    // one is left out. The counts need not add up to the total: 2 + 1 of 5 days is accepted.
    const std::tuple<int, QList<int>, const char*> cases[] = {{0, {0, 0}, "no days"},
                                                              {5, {2, 1}, "5 days (2 work, 1 rest)"},
                                                              {1, {1, 0}, "one day (work, no rest)"},
                                                              {3, {3, 0}, "3 days (All work, no rest)"},
                                                              {2, {0, 0}, "2 days (no rest)"}};
    for (const auto& [total, counts, expected] : cases)
        EXPECT_EQ(CountSummaryText(total, counts, names, none, "days", "one day", "no days"), expected);
}

TEST(Strings, LineLists)
{
    QStringList target{"x"};
    AddLinesWithPrefix({"a", "b"}, target, "> ");
    EXPECT_EQ(target, QStringList({"x", "> a", "> b"}));
    // A blank line is added behind the inserted block. An empty block adds nothing, not even that
    // line, so the size below stays 6.
    InsertLines({"1", "2"}, target, 1);
    EXPECT_EQ(target, QStringList({"x", "1", "2", "", "> a", "> b"}));
    InsertLines({}, target, 0);
    EXPECT_EQ(target.size(), 6);
    // With six lines, 6 would be the position behind the last one; 7 lies beyond it.
    EXPECT_THROW(InsertLines({"z"}, target, 7), EListError);

    QStringList lines{"old"};
    BuildListSummary(lines, {"f1", "f2"}, {}, {"f3"}, "Title", "saved", "skipped", "failed", "Files", "Saved",
                     "Skipped", "Failed");
    // The old content is replaced. The group without files appears neither among the counts nor in
    // the detail part.
    EXPECT_EQ(lines, QStringList({"Title", "", " 2\tsaved", " 1\tfailed", "", "Files", "", " Saved", "   f1",
                                  "   f2", "", " Failed", "   f3", ""}));
}
