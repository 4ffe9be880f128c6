#pragma once
// The records of the test scripts' fixtures, made with the record model and written by its writer.

#include "Demographic.h"
#include "interpretation.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "workexposures.h"

#include <QString>

// Four weeks from Monday 1 January 2007 of a day worker at a bakery: waking at 07:00, work from 08:00
// to 16:00 on weekdays, bed at 23:00, readings at 07:15, 12:00, 17:00 and 22:00 of 400, 420, 440 and 420
// on work days and 480, 500, 520 and 500 on rest days; a linear meter, predicted PEF 500.
inline void MakeDayWorkerRecord(TSpirometryRecord& record)
{
    TDemographic* header = record.GetDemographic();
    header->SetFullName(QStringLiteral("Test Dayworker"));
    header->SetPatientID(QStringLiteral("T0001"));
    header->SetMeterType(mtMiniWrightLinear);
    header->SetPredicted(rtPEF, 500);
    TWorkExposureList* exposures = header->GetInterpretation()->GetWorkExposures();
    while (exposures->GetCount() > 0)
        exposures->Delete(0);
    exposures->AddWorkExposure(QStringLiteral("Bakery"), true, 255);
    TSpirometryList* timeline = record.GetTimeline();
    const TDateTime monday = EncodeDate(2007, 1, 1);
    const int clocks[4][2] = {{7, 15}, {12, 0}, {17, 0}, {22, 0}};
    const Single workValues[] = {400, 420, 440, 420};
    const Single restValues[] = {480, 500, 520, 500};
    for (int d = 0; d < 28; ++d) {
        const TDateTime date = monday + d;
        const bool work = d % 7 < 5;
        timeline->AddEvent(etWakeUp, date + EncodeTime(7, 0, 0, 0));
        if (work)
            timeline->AddStartWork(0, date + EncodeTime(8, 0, 0, 0));
        for (int r = 0; r < 4; ++r)
            timeline->AddReading(date + EncodeTime(clocks[r][0], clocks[r][1], 0, 0), 1, {rtPEF},
                                 {work ? workValues[r] : restValues[r]}, {T3SYes});
        if (work)
            timeline->AddEvent(etEndWork, date + EncodeTime(16, 0, 0, 0));
        timeline->AddEvent(etGoToBed, date + EncodeTime(23, 0, 0, 0));
    }
}

// Writes a made record to the file.
template <class F> void WriteRecordFile(const QString& fileName, F&& make)
{
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    make(*record);
    record->SetFileName(fileName);
    container.GetSaveable()->SaveToFile(nullptr);
}
