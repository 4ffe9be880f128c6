/*
 * Checks how search results are merged into a list of records and how the local searches decide on
 * a match. The merging test fills two list frames, combines them and compares the record ids left
 * in order. The matching tests call the search functions directly on a single set of details.
 */
#include "internetpersonaldetails.h"
#include "sxdatetime.h"
#include "uinternetlistframes.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
void AddRecords(TfrInternetRecordList& frame, const QList<int>& ids)
{
    for (int id : ids) {
        TInternetPersonalDetails details;
        details.SetInternetRecordID(id);
        details.SetPatientID(QString("H%1").arg(id));
        frame.AddRecord(details);
    }
}

// Read from the top row down, so comparisons cover the order as well as the content.
QList<int> Ids(const TfrInternetRecordList& frame)
{
    QList<int> ids;
    for (int i = 0; i < frame.List()->topLevelItemCount(); ++i)
        ids << frame.DetailsAt(i)->GetInternetRecordID();
    return ids;
}

TEST(CombineResults, EachModeOverAListOfThree)
{
    struct Case {
        TCombineMode mode;
        QList<int> fresh;
        QList<int> expected;
    };
    // Adding {9, 2} to {1, 2, 3} appends 9 and does not repeat 2. The removing modes keep the
    // list's own order: {3, 1} leaves {1, 3}, not {3, 1}. An empty result clears the list when
    // non-matching records go and changes nothing when matching ones go.
    const Case cases[] = {
        {TCombineMode::NewList, {9, 2}, {9, 2}},           {TCombineMode::Add, {9, 2}, {1, 2, 3, 9}},
        {TCombineMode::RemoveNonMatching, {3, 1}, {1, 3}}, {TCombineMode::RemoveNonMatching, {}, {}},
        {TCombineMode::RemoveMatching, {3, 1}, {2}},       {TCombineMode::RemoveMatching, {}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        TfrInternetRecordList list, fresh;
        AddRecords(list, {1, 2, 3});
        AddRecords(fresh, c.fresh);
        CombineResults(list, fresh, c.mode);
        EXPECT_EQ(Ids(list), c.expected) << int(c.mode);
        // The frame with the new results ends up empty in every mode, also when its records were
        // only compared.
        EXPECT_EQ(fresh.List()->topLevelItemCount(), 0);
    }
}

TEST(PIDList, TokensAndMatches)
{
    // Blanks, commas, tabs and line breaks all separate, and runs of them yield no empty tokens.
    // The case of a token is kept here; it is ignored only when matching.
    EXPECT_EQ(SplitPIDList(" h1, H2\r\n\tx3  ,,"), (QStringList{"h1", "H2", "x3"}));
    EXPECT_TRUE(SplitPIDList(" \r\n").isEmpty());
    TInternetPersonalDetails details;
    details.SetPatientID("H2");
    // The whole ID has to match: "h2" finds "H2", but neither the longer "h22" nor the part "2"
    // does.
    EXPECT_TRUE(MatchesPIDList(details, {"h1", "h2"}));
    EXPECT_FALSE(MatchesPIDList(details, {"h22", "2"}));
}
} // namespace

namespace
{
TEST(LocalSearches, MatchPartsIgnoringCaseAndDatesWithin)
{
    TInternetPersonalDetails details;
    details.SetPatientID("AB123");
    details.SetFirstName("Anne");
    details.SetFamilyName("McAdams");
    details.SetWorkplace("Acme Paints");
    details.SetStartDate(EncodeDate(2020, 1, 10));
    details.SetEndDate(EncodeDate(2020, 2, 10));
    EXPECT_TRUE(MatchesPID(details, "b12"));
    EXPECT_FALSE(MatchesPID(details, "124"));
    // The family name comes first, then the first name. An empty part sets no condition, and when
    // both are given both must match, so "mca" with "bob" fails.
    EXPECT_TRUE(MatchesName(details, "adam", ""));
    EXPECT_TRUE(MatchesName(details, "", "ANN"));
    EXPECT_TRUE(MatchesName(details, "mca", "nne"));
    EXPECT_FALSE(MatchesName(details, "mca", "bob"));
    EXPECT_TRUE(MatchesCompany(details, "paint"));
    EXPECT_FALSE(MatchesCompany(details, "glue"));
    // The record must lie wholly within the range, bounds included. Its own dates, 10 January to
    // 10 February, match; a range starting one day later or ending one day earlier does not.
    EXPECT_TRUE(MatchesDates(details, EncodeDate(2020, 1, 10), EncodeDate(2020, 2, 10)));
    EXPECT_FALSE(MatchesDates(details, EncodeDate(2020, 1, 11), EncodeDate(2020, 3, 1)));
    EXPECT_FALSE(MatchesDates(details, EncodeDate(2019, 1, 1), EncodeDate(2020, 2, 9)));
}
} // namespace
