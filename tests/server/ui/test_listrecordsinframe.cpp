/*
 * Checks how a list of records found by the server is turned into rows of a record list. Each
 * found record is looked up by its record id in the personal details file: a known one shows the
 * details saved there, an unknown one shows "no data" and the dates the server sent. The file must
 * be written and its name set before the transfer.
 */
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "sxdatetime.h"
#include "uinternetlistframes.h"
#include "ulistrecordsinframe.h"
#include "uusermessagestoreinmemory.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
TEST(ListRecordsInFrame, AServerRecordMissingFromTheFileReadsNoDataWithTheServersDates)
{
    QTemporaryDir home;
    const QString file = home.filePath("details.xml");
    TProcessUserMessagesStoreInMemory messages("details");
    TInternetPersonalDetails known;
    known.SetInternetPatientID(5);
    known.SetInternetRecordID(51);
    known.SetPatientID("H5");
    known.SetFirstName("Anne");
    known.SetFamilyName("Adams");
    known.SetStartDate(EncodeDate(2021, 3, 4));
    known.SetEndDate(EncodeDate(2021, 4, 5));
    ASSERT_TRUE(SavePersonalDetailsEntry(known, file, messages, "title", "text"));
    SetPersonalDetailsFileName(file);

    tserixopenfiles found;
    tserixopenfile missing;
    missing.recordid = 77;
    missing.startdate = EncodeDate(2022, 1, 2);
    missing.enddate = EncodeDate(2022, 2, 3);
    found.Add(missing);
    tserixopenfile there;
    // No dates are set here, so the start date 04/03/2021 expected in the second row can only come
    // from the file.
    there.recordid = 51;
    found.Add(there);

    TfrInternetRecordList frame;
    frame.AddRecord(known); // cleared first
    TListRecordsInFrame receiver(frame);
    receiver.TransferTSerixOpenFiles(found, messages);
    // Set back before the checks, because a failing ASSERT leaves the test at once.
    SetPersonalDetailsFileName(QString());

    QTreeWidget* list = frame.List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "no data");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "no data");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "no data");
    EXPECT_EQ(list->topLevelItem(0)->text(3), "02/01/2022");
    EXPECT_EQ(list->topLevelItem(0)->text(4), "03/02/2022");
    EXPECT_EQ(frame.DetailsAt(0)->GetInternetPatientID(), -1);
    EXPECT_EQ(frame.DetailsAt(0)->GetInternetRecordID(), 77);
    EXPECT_EQ(list->topLevelItem(1)->text(0), "H5");
    EXPECT_EQ(list->topLevelItem(1)->text(3), "04/03/2021");
}
} // namespace
