#pragma once
// Workers of a workplace survey written event by event from Monday 1 January 2007, and surveys of them.

#include "fixturerecords.h"
#include "recordedmessages.h"
#include "uAverageWorkplace.h"

#include <memory>
#include <vector>

inline const TDateTime SurveyMonday = EncodeDate(2007, 1, 1);

// One day of a day worker: waking at 07:00, work from 08:00 to 16:00 on work days, bed at 23:00, and
// `Readings` PEF readings of the value. A waking reading closes the period before it, so the day's last
// reading is the next day's at 07:15; the others are at 10:00, 13:00, 17:00 and 22:00 (the first ones of
// these). A last morning with that waking reading ends the record.
struct TWorkerDay {
    Single Value = 400;
    bool Work = false;
    int Readings = 4;
};

struct TWorker {
    TWorker()
    {
        SetFixturePatient(*Container.GetRecord(), QStringLiteral("Worker"), QStringLiteral("W1"), 500,
                          QStringLiteral("Bakery"), 255);
    }
    // The days from the survey's Monday plus firstDay.
    TWorker(const std::vector<TWorkerDay>& days, Single predicted = 500, int firstDay = 0) : TWorker()
    {
        Container.GetRecord()->GetDemographic()->SetPredicted(rtPEF, predicted);
        const int clocks[4][2] = {{10, 0}, {13, 0}, {17, 0}, {22, 0}};
        const TDateTime first = SurveyMonday + firstDay;
        for (size_t d = 0; d <= days.size(); ++d) {
            const TDateTime date = first + int(d);
            Timeline().AddEvent(etWakeUp, date + EncodeTime(7, 0, 0, 0));
            if (d > 0)
                Reading(date + EncodeTime(7, 15, 0, 0), days[d - 1].Value);
            if (d == days.size()) {
                Timeline().AddEvent(etGoToBed, date + EncodeTime(9, 0, 0, 0));
                break;
            }
            const TWorkerDay& day = days[d];
            if (day.Work)
                Timeline().AddStartWork(0, date + EncodeTime(8, 0, 0, 0));
            for (int r = 0; r < day.Readings - 1; ++r)
                Reading(date + EncodeTime(clocks[r][0], clocks[r][1], 0, 0), day.Value);
            if (day.Work)
                Timeline().AddEvent(etEndWork, date + EncodeTime(16, 0, 0, 0));
            Timeline().AddEvent(etGoToBed, date + EncodeTime(23, 0, 0, 0));
        }
    }
    TSpirometryList& Timeline() { return *Container.GetRecord()->GetTimeline(); }
    void Reading(TDateTime time, Single value) { Timeline().AddReading(time, 1, {rtPEF}, {value}, {T3SYes}); }

    TSpirometryRecordContainer Container;
};

// The same day `count` times.
inline std::vector<TWorkerDay> Days(int count, TWorkerDay day = {})
{
    return std::vector<TWorkerDay>(size_t(count), day);
}

// A survey of the workers, calculated.
struct TSurvey {
    explicit TSurvey(const std::vector<TWorker*>& workers)
    {
        for (TWorker* worker : workers)
            Workplace.AddRecord(&worker->Container);
        Workplace.Calculate(&Messages);
    }
    // The count of values over all days of the measure.
    int ValueCount(int code) const
    {
        const TAverageWorkplaceMeasure& measure = *Workplace.GetMeasure(code);
        int count = 0;
        for (int day = 0; day < measure.GetDayCount(); ++day)
            count += measure.GetDayValues(day)->GetCount();
        return count;
    }
    TAverageWorkplace Workplace;
    TRecordedMessages Messages;
};
