/*
 * Runs the database helpers against small in-memory datasets. A one-column dataset is built from a
 * list of names, a helper copies or walks its rows, and the result is compared as a string list.
 * The joining of error texts and the empty start of the peak flow data are checked on objects
 * built in the test itself.
 */
#include "DBUtils.h"

#include <gtest/gtest.h>

namespace
{

std::unique_ptr<TMemoryDataSet> Names(std::initializer_list<const char*> names, bool sortable)
{
    auto data = std::make_unique<TMemoryDataSet>(sortable);
    data->AddField("name", TFieldType::ftString);
    for (const char* name : names)
        data->AppendRow({QString::fromUtf8(name)});
    return data;
}

QStringList Texts(const TStringList& list)
{
    QStringList texts;
    for (int i = 0; i < list.GetCount(); ++i)
        texts << list.GetString(i);
    return texts;
}

} // namespace

TEST(DatabaseErrorList, JoinsTextsByCrLf)
{
    struct TCase {
        QStringList texts;
        QString joined;
    };
    const TCase cases[] = {{{}, ""}, {{"a"}, "a"}, {{"a", "b"}, "a\r\nb"}, {{"a", "", "c"}, "a\r\n\r\nc"}};
    for (const TCase& c : cases) {
        TDatabaseErrorList list;
        for (const QString& text : c.texts)
            list.AddError(text, true, false, true);
        EXPECT_EQ(list.GetText(), c.joined);
    }
    TDatabaseErrorList list;
    list.AddError("kept", true, false, true);
    EXPECT_EQ(list.GetError(0)->GetText(), "kept");
    EXPECT_TRUE(list.GetError(0)->GetFirst());
    EXPECT_FALSE(list.GetError(0)->GetSecond());
    EXPECT_TRUE(list.GetError(0)->GetThird());
    EXPECT_THROW(list.GetError(1), EVornListException);
}

TEST(DatabasePeakFlowData, MakesItsSixListsEmpty)
{
    TDatabasePeakFlowData data;
    // ASSERT_NE stops the test at a null list, since the line after it would dereference the
    // pointer.
    for (auto* list : {data.FAgentIDs.get(), data.FTreatmentIDs.get(), data.FDevelopmentSetIDs.get(),
                       data.FJobIDs.get(), data.FAgentConfirmedIDs.get(), data.FJobExposedIDs.get()}) {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetReadOnly()->GetCount(), 0);
    }
    EXPECT_EQ(data.FEPRRecordID, 0);
    EXPECT_EQ(data.FRaceID, 0);
}

TEST(DBUtils, ColumnToStrings)
{
    TStringList list;
    list.Add("old");
    auto empty = Names({}, true);
    // An empty column still clears the list: "old" goes although no row replaces it.
    ColumnToStrings(list, *empty, "name", true, true);
    EXPECT_EQ(list.GetCount(), 0);

    // Sorted only where the dataset offers it; AddColumnToStrings keeps what the list held.
    auto plain = Names({"b", "c", "a"}, false);
    // "NAME" has to find the field "name", so the lookup disregards case.
    ColumnToStrings(list, *plain, "NAME", false, true);
    EXPECT_EQ(Texts(list), (QStringList{"b", "c", "a"}));
    auto sortable = Names({"b", "c", "a"}, true);
    // Sorting covers the added names and not the whole list: b, c, a stay as they were and a, b, c
    // follow.
    AddColumnToStrings(list, *sortable, "name", false, true);
    EXPECT_EQ(Texts(list), (QStringList{"b", "c", "a", "a", "b", "c"}));
}

TEST(DBUtils, ForEachRowStartsFromTheFirstRow)
{
    auto data = Names({"x", "y", "z"}, false);
    data->Open();
    // The two steps leave the dataset on "z"; a walk that began at the current row would see that
    // one name.
    data->Next();
    data->Next();
    QStringList seen;
    ForEachRow([&](TDataSet& rows) { seen << rows.Fields(0).AsString(); }, *data, false);
    EXPECT_EQ(seen, (QStringList{"x", "y", "z"}));

    // Reopening runs the open again, so a connection that now fails raises.
    data->SetOpenError("gone");
    EXPECT_THROW(ForEachRow([](TDataSet&) {}, *data, true), EDatabaseError);
}
