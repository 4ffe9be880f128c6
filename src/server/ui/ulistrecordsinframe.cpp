/*
 * Refills the record list from one server result: it empties the list, loads the local records
 * once, then adds one row per entry in the order of the result.
 */
#include "ulistrecordsinframe.h"

#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "uinternetlistframes.h"

void TListRecordsInFrame::TransferTSerixOpenFiles(const tserixopenfiles& records,
                                                  IProcessUserMessage& processor)
{
    FFrame.ClearRows();
    const std::unique_ptr<TInternetPersonalDetailsList> local = LoadPersonalDetailsRecords(processor);
    for (int i = 0; i < records.Count(); ++i) {
        const tserixopenfile& entry = records.GetItems(i);
        // When no local list could be loaded, each entry counts as not found and still gets a row.
        const int found = local ? local->IndexOfInternetRecordID(entry.recordid) : -1;
        if (found >= 0) {
            FFrame.AddRecord(*local->GetItem(found));
            continue;
        }
        TInternetPersonalDetails placeholder;
        placeholder.SetPatientID(QStringLiteral("no data"));
        placeholder.SetFirstName(QStringLiteral("no data"));
        placeholder.SetFamilyName(QStringLiteral("no data"));
        placeholder.SetInternetPatientID(-1);
        // The id and dates are the server's own, so the row can still be found by record id.
        placeholder.SetInternetRecordID(entry.recordid);
        placeholder.SetStartDate(entry.startdate);
        placeholder.SetEndDate(entry.enddate);
        FFrame.AddRecord(placeholder);
    }
}
