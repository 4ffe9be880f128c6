#pragma once
// The record of the record-file benchmarks: 8 readings a day from 2008-01-01 and the day's events,
// start of work at the default exposure on five days of seven.
#include "Demographic.h"
#include "uCalculateSerix2bScore.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"

#include <QFileInfo>
#include <QGuiApplication>

inline void FillBenchRecord(TSpirometryRecord* record, int months)
{
    const TDateTime first = EncodeDate(2008, 1, 1);
    const int days = int(IncMonth(first, months) - first);
    record->BeginUpdate();
    for (int day = 0; day < days; ++day) {
        const TDateTime date = first + day;
        const bool work = day % 7 < 5;
        record->AddEvent(etWakeUp, date + EncodeTime(6, 30, 0, 0));
        if (work) {
            record->AddEvent(etStartWork, date + EncodeTime(8, 0, 0, 0));
            record->AddEvent(etEndWork, date + EncodeTime(16, 30, 0, 0));
        }
        record->AddEvent(etGoToBed, date + EncodeTime(23, 0, 0, 0));
        for (int r = 0; r < 8; ++r)
            record->AddReading(date + EncodeTime(7 + 2 * r, 5, 0, 0), {0, 1},
                               {Single(380 + (day * 7 + r * 13) % 90), Single(300 + (day + r) % 60) / 100});
    }
    record->EndUpdate();
}

// The record saved in a file of that name, once.
inline QString SavedBenchRecord(const QString& name, int months)
{
    if (!QFileInfo::exists(name)) {
        TSpirometryRecordContainer record;
        FillBenchRecord(record.GetRecord(), months);
        record.GetRecord()->SetFileName(name);
        record.GetSaveable()->SaveToFile();
    }
    return name;
}

struct TQuietMessages : TProcessUserMessage {
    void ProcessMessage(const QString&, const QString&, const QString&) override {}
};

// Text is measured with real fonts, which need the application (run with QT_QPA_PLATFORM=offscreen).
inline void NeedApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

// The score of the record with its own settings, as its windows calculate it.
inline void ScoreBenchRecord(TCalculateSerix2bScore& score, const TSpirometryRecordReadOnly& record,
                             IProcessUserMessage* sink)
{
    score.GetInterpreter().SetInterpretation(*record.GetDemographic()->GetInterpretation(), record);
    score.CalculateForRecord(record, sink);
}
