/*
 * Fills tree widgets from small in-memory data sets and checks the rows, their order and the data
 * stored with them. Rows supplies the data and Captions reads back the first column. Failures are
 * covered as well: a data set that does not open, and a key that cannot be converted.
 */
#include "DBUtilsWidgets.h"
#include "answering.h"
#include "sxdataset.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace
{

// Key, caption, image, detail.
std::unique_ptr<TMemoryDataSet> Rows(int count)
{
    // Keys start at 1, and "kind" is the key modulo 2, so the image numbers alternate 1, 0, 1, 0.
    auto data = std::make_unique<TMemoryDataSet>();
    data->AddField("id", TFieldType::ftInteger);
    data->AddField("name", TFieldType::ftString);
    data->AddField("kind", TFieldType::ftInteger);
    data->AddField("detail", TFieldType::ftString);
    for (int i = 1; i <= count; ++i)
        data->AppendRow({i, QStringLiteral("row %1").arg(i), i % 2, QStringLiteral("detail %1").arg(i)});
    return data;
}

QStringList Captions(const QTreeWidget& view)
{
    QStringList captions;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        captions << view.topLevelItem(i)->text(0);
    return captions;
}

} // namespace

TEST(FillListView, StopsAtTheMaximumCountingWhatTheViewHolds)
{
    QTreeWidget view;
    for (int i = 0; i < 8; ++i)
        view.addTopLevelItem(new QTreeWidgetItem(QStringList{"held"}));
    auto data = Rows(5);
    // The maximum applies to the whole view: 8 held items and a limit of 10 leave room for 2 of
    // the 5 rows.
    FillListView(&view, *data, false, 10, -1, 0, false, false, 0);
    EXPECT_EQ(view.topLevelItemCount(), 10);
    EXPECT_EQ(view.topLevelItem(8)->text(0), "1");
    EXPECT_EQ(view.topLevelItem(9)->text(0), "2");

    // With true the view is emptied first, and a maximum of 0 means no limit, so all 5 rows
    // arrive. The key is the caption here, which puts the name in column 1.
    FillListView(&view, *data, true, 0, -1, 0, false, false, 0);
    EXPECT_EQ(view.topLevelItemCount(), 5);
    EXPECT_EQ(view.topLevelItem(0)->text(1), "row 1");
    EXPECT_EQ(view.topLevelItem(0)->text(3), "detail 1");
}

TEST(FillListView, KeyAsDataKeyFirstAndImage)
{
    QTreeWidget view;
    view.setColumnCount(3);
    auto data = Rows(4);
    const QList<QIcon> icons{QIcon(), QIcon()};
    // The row with key 3 moves to the top and the others keep their order. The key goes into the
    // item's data, so the name becomes the caption.
    FillListView(&view, *data, true, 0, 2, 0, true, true, 3, icons);
    EXPECT_EQ(Captions(view), (QStringList{"row 3", "row 1", "row 2", "row 4"}));
    const QTreeWidgetItem* top = view.topLevelItem(0);
    EXPECT_EQ(top->data(0, ListViewKeyRole).toInt(), 3);
    EXPECT_EQ(top->text(1), "detail 3"); // the image field is no sub-item
    EXPECT_EQ(top->data(0, ListViewImageIndexRole).toInt(), 1);

    // The image index is the field's value plus the offset: row 2 has kind 0, and 0 + 10 gives 10.
    // With the second flag off, key 3 no longer changes the order.
    FillListView(&view, *data, true, 0, 2, 10, true, false, 3);
    EXPECT_EQ(Captions(view), (QStringList{"row 1", "row 2", "row 3", "row 4"}));
    EXPECT_EQ(view.topLevelItem(1)->data(0, ListViewImageIndexRole).toInt(), 10);
}

TEST(FillListView, AFailingOpenTellsTheUserAndAddsNothing)
{
    TAnsweringBoxes boxes;
    QTreeWidget view;
    view.addTopLevelItem(new QTreeWidgetItem(QStringList{"held"}));
    auto data = Rows(3);
    // The user sees a general message instead of this text, no exception reaches the caller, and
    // the held item stays.
    data->SetOpenError("Login failed for user");
    FillListView(&view, *data, false, 0, -1, 0, false, false, 0);
    EXPECT_EQ(boxes.texts, QStringList{"Cannot connect to the database"});
    EXPECT_EQ(Captions(view), QStringList{"held"});
}

TEST(FillListViewKeepingOrder, PutsSortingBackAlsoWhenFillingRaises)
{
    QTreeWidget view;
    view.setSortingEnabled(true);
    auto data = Rows(3);
    FillListViewKeepingOrder(&view, *data, true, 0, -1, 0, false, false, 0);
    EXPECT_TRUE(view.isSortingEnabled());
    EXPECT_EQ(view.topLevelItemCount(), 3);

    // Turning "x" into a number raises in the middle of filling. Sorting and screen updates must
    // be on again even then, or the view would stay frozen.
    TMemoryDataSet bad; // a key that is no number
    bad.AddField("id", TFieldType::ftString);
    bad.AppendRow({QString("x")});
    EXPECT_THROW(FillListViewKeepingOrder(&view, bad, true, 0, -1, 0, true, true, 1), EConvertError);
    EXPECT_TRUE(view.isSortingEnabled());
    EXPECT_TRUE(view.updatesEnabled());

    FillListViewKeepingOrder(nullptr, *data, true, 0, -1, 0, false, false, 0); // nothing to fill
}
