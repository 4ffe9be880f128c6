/*
 * Exercises the in-memory data set: walking rows, typed reads, nulls, sorting and a failed open.
 * Fill gives a closed set the same three rows, and a test then opens it and reads the current row
 * by field name or index. What a read gives therefore depends on the Open, First, Next or Sort
 * before it.
 */
#include "sxdataset.h"

#include <gtest/gtest.h>

namespace
{

void Fill(TMemoryDataSet& data)
{
    data.AddField("Name", TFieldType::ftString);
    data.AddField("Count", TFieldType::ftInteger);
    data.AddField("Taken", TFieldType::ftDateTime);
    data.AddField("Good", TFieldType::ftBoolean);
    // The names are out of order and mix upper and lower case, and one Count is null, so each sort
    // below has something to prove.
    data.AppendRow({QString("b"), 2, 45000.5, true});
    data.AppendRow({QString("C"), QVariant(), QVariant(), false});
    data.AppendRow({QString("a"), 1, 44000.25, QVariant()});
}

} // namespace

TEST(DataSet, WalksRowsWithTypedValuesAndNull)
{
    TMemoryDataSet data;
    Fill(data);
    EXPECT_TRUE(data.Eof()); // closed
    data.Open();
    EXPECT_EQ(data.FieldByName("NAME").AsString(), "b");
    EXPECT_EQ(data.Fields(1).AsInteger(), 2);
    EXPECT_EQ(data.FieldByName("taken").AsDateTime(), 45000.5);
    EXPECT_TRUE(data.FieldByName("good").AsBoolean());
    data.Next();
    EXPECT_TRUE(data.FieldByName("count").IsNull());
    EXPECT_EQ(data.FieldByName("count").AsInteger(), 0);
    EXPECT_EQ(data.FieldByName("count").AsString(), "");
    EXPECT_EQ(data.FieldByName("taken").AsDateTime(), 0);
    data.Next();
    // Steps past the third and last row; from here a read throws until First goes back.
    data.Next();
    EXPECT_TRUE(data.Eof());
    EXPECT_THROW(data.FieldByName("name").AsString(), EDatabaseError);
    data.First();
    EXPECT_EQ(data.FieldByName("name").AsString(), "b");
    EXPECT_THROW(data.FieldByName("nothing"), EDatabaseError);
    EXPECT_THROW(data.FieldByName("name").AsInteger(), EConvertError);
    EXPECT_THROW(data.FieldByName("name").AsBoolean(), EConvertError); // "b" is neither yes nor no
    data.Close();
    EXPECT_THROW(data.First(), EDatabaseError);
}

TEST(DataSet, SortsOnlyWhereOffered)
{
    TMemoryDataSet plain;
    Fill(plain);
    plain.Open();
    EXPECT_FALSE(plain.CanSort());
    EXPECT_THROW(plain.Sort("Name"), EDatabaseError);

    TMemoryDataSet sortable(true);
    Fill(sortable);
    sortable.Open();
    sortable.Sort("name"); // without regard to case
    QStringList names;
    for (sortable.First(); !sortable.Eof(); sortable.Next())
        names << sortable.FieldByName("Name").AsString();
    EXPECT_EQ(names, (QStringList{"a", "b", "C"}));
    // No First follows, so the check reads the row that Sort leaves current.
    sortable.Sort("Count"); // nulls first
    EXPECT_TRUE(sortable.FieldByName("Count").IsNull());
}

TEST(DataSet, AFailingOpenLeavesItClosed)
{
    TMemoryDataSet data;
    Fill(data);
    data.SetOpenError("Login failed");
    EXPECT_THROW(data.Open(), EDatabaseError);
    EXPECT_FALSE(data.GetActive());
}
