#pragma once
// The records of the test scripts' fixtures, made with the record model and written by its writer.

#include "Demographic.h"
#include "interpretation.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "workexposures.h"

#include <QString>

#include <cmath>

// The patient of a fixture record: names, a linear meter, the predicted PEF and one work exposure.
inline void SetFixturePatient(TSpirometryRecord& record, const QString& name, const QString& id,
                              Single predicted, const QString& exposure, TColor colour)
{
    TDemographic* header = record.GetDemographic();
    header->SetFullName(name);
    header->SetPatientID(id);
    header->SetMeterType(mtMiniWrightLinear);
    header->SetPredicted(rtPEF, predicted);
    TWorkExposureList* exposures = header->GetInterpretation()->GetWorkExposures();
    while (exposures->GetCount() > 0)
        exposures->Delete(0);
    exposures->AddWorkExposure(exposure, true, colour);
}

// Four weeks from Monday 1 January 2007 of a day worker at a bakery: waking at 07:00, work from 08:00
// to 16:00 on weekdays, bed at 23:00, readings at 07:15, 12:00, 17:00 and 22:00 of 400, 420, 440 and 420
// on work days and 480, 500, 520 and 500 on rest days; a linear meter, predicted PEF 500. Another Monday
// starts the same four weeks in MakeDayWorkerRecordFrom.
inline void MakeDayWorkerRecordFrom(TSpirometryRecord& record, TDateTime monday)
{
    SetFixturePatient(record, QStringLiteral("Test Dayworker"), QStringLiteral("T0001"), 500,
                      QStringLiteral("Bakery"), 255);
    TSpirometryList* timeline = record.GetTimeline();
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

inline void MakeDayWorkerRecord(TSpirometryRecord& record)
{
    MakeDayWorkerRecordFrom(record, EncodeDate(2007, 1, 1));
}

// Two weeks from Monday 2 July 2007 of a night worker at a warehouse, as the day interpretation's
// fortnights run: night shifts from 22:00 to 06:00 starting Monday to Friday, bed an hour after work and
// waking seven hours later; at the weekend bed at 23:00 and waking at 08:00. Readings every three hours
// while awake, ten minutes after waking first: about 500 off work, falling by 8 an hour through a shift
// and its hour after, with a small repeating scatter; a linear meter, predicted PEF 520, read by pseudo
// days.
inline void MakeNightWorkerRecord(TSpirometryRecord& record)
{
    SetFixturePatient(record, QStringLiteral("Test Nightworker"), QStringLiteral("T0002"), 520,
                      QStringLiteral("Warehouse"), 16744448);
    record.GetDemographic()->GetInterpretation()->SetDayInterpretation(true);
    TSpirometryList* timeline = record.GetTimeline();
    const TDateTime monday = EncodeDate(2007, 7, 2);
    const TDateTime hour = 1.0 / 24;
    int n = 0;
    TDateTime shiftStart = -1; // none yet
    auto awake = [&](TDateTime wake, TDateTime until) {
        timeline->AddEvent(etWakeUp, wake);
        for (TDateTime t = wake + 10.0 / 1440; t < until - 0.5 * hour; t += 3 * hour) {
            Single value = 500;
            if (shiftStart >= 0 && t >= shiftStart)
                value -= static_cast<Single>(8 * std::floor((t - shiftStart) / hour));
            value += static_cast<Single>(((n * 37) % 5 - 2) * 5);
            ++n;
            timeline->AddReading(t, 1, {rtPEF}, {value}, {T3SYes});
        }
    };
    TDateTime wake = monday + 8 * hour;
    for (int week = 0; week < 2; ++week) {
        for (int d = 0; d < 5; ++d) {
            const TDateTime start = monday + 7 * week + d + 22 * hour;
            const TDateTime bed = start + 9 * hour;
            shiftStart = start;
            awake(wake, bed);
            timeline->AddStartWork(0, start);
            timeline->AddEvent(etEndWork, start + 8 * hour);
            timeline->AddEvent(etGoToBed, bed);
            wake = bed + 7 * hour;
        }
        shiftStart = -1;
        for (int d = 5; d < 7; ++d) {
            const TDateTime bed = monday + 7 * week + d + 23 * hour;
            awake(wake, bed);
            timeline->AddEvent(etGoToBed, bed);
            wake = monday + 7 * week + d + 1 + 8 * hour;
        }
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
