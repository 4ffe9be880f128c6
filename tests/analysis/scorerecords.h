#pragma once
// Records and message sinks for the score's tests.

#include "interpretedrecord.h"
#include "uCalculateSerix2bScore.h"
#include "uiusermessageprocessor.h"

#include <QStringList>
#include <memory>
#include <vector>

// Four weeks from Monday 1 January 2007 of a day worker: waking 07:00, bed 23:00, work 08:00 to 16:00
// on weekdays; readings at 07:15, 12:00, 17:00 and 22:00 of 400, 420, 440, 420 on work days and 480,
// 500, 520, 500 on rest days.
inline void DayWorkerDays(TTestRecord& record, int days = 28)
{
    const TDateTime monday = EncodeDate(2007, 1, 1);
    for (int d = 0; d < days; ++d) {
        const TDateTime date = monday + d;
        const bool work = d % 7 < 5;
        record.Event(etWakeUp, At(date, "07:00"));
        if (work)
            record.StartWork(At(date, "08:00"));
        const char* clocks[] = {"07:15", "12:00", "17:00", "22:00"};
        const Single workValues[] = {400, 420, 440, 420};
        const Single restValues[] = {480, 500, 520, 500};
        for (int r = 0; r < 4; ++r)
            record.Reading(At(date, clocks[r]), work ? workValues[r] : restValues[r]);
        if (work)
            record.Event(etEndWork, At(date, "16:00"));
        record.Event(etGoToBed, At(date, "23:00"));
    }
}

// The same days, predicted 500, no hand-entered limits.
inline void FourWeeksOfADayWorker(TTestRecord& record, int days = 28)
{
    record.Lower = 0;
    record.Upper = 0;
    record.Predicted = 500;
    DayWorkerDays(record, days);
}

// Interprets nothing but the reading type and linearity, with the exposures of PlainSettings.
inline void NoInterpretationSettings(TInterpretation& s, bool twoFiveTwo = false)
{
    s.SetNoInterpretation();
    PlainSettings(s);
    s.SetTwoFiveTwo(twoFiveTwo);
}

class TCollectedMessages : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override
    {
        Titles << title;
        Texts << text;
        Links << link;
    }
    QStringList Titles, Texts, Links;
};

// Pseudo days made by hand on consecutive dates from Monday 16 June 2014.
class THandDays
{
public:
    static TDateTime DateOf(int index) { return EncodeDate(2014, 6, 16) + index; }

    // Waking at 07:00 (when asked), readings from 08:00 an hour apart.
    TPseudoDay* Add(TDayType type, const std::vector<Single>& values, bool waking = true)
    {
        const int index = FList.GetReadOnly()->GetCount();
        const TDateTime date = DateOf(index);
        TPseudoDay* day = FList.GetEditable()->AddDay(std::make_unique<TPseudoDayContainer>(date));
        TSpirometryList* items = day->GetItems();
        items->BeginUpdates();
        if (waking)
            AddItem(*day, etWakeUp, date + EncodeTime(7, 0, 0, 0));
        for (size_t r = 0; r < values.size(); ++r)
            AddReading(*day, date + EncodeTime(8 + int(r), 0, 0, 0), values[r]);
        items->EndUpdates();
        day->SetDayType(type);
        return day;
    }
    // Days of a type, each with the readings.
    void AddRun(TDayType type, int days, const std::vector<Single>& values)
    {
        for (int d = 0; d < days; ++d)
            Add(type, values);
    }
    static void AddItem(TPseudoDay& day, TEventType kind, TDateTime at)
    {
        std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreate(kind);
        item->SetDateTime(at);
        day.GetItems()->AddItem(std::move(item));
    }
    static void AddReading(TPseudoDay& day, TDateTime at, Single value)
    {
        std::unique_ptr<TSpirometryContainer> item =
            TSpirometryContainer::FactoryCreate(etInterpretedReading);
        item->SetDateTime(at);
        item->GetInterpretedReading()->SetValue(value);
        day.GetItems()->AddItem(std::move(item));
    }

    TPseudoDayList& List() { return *FList.GetEditable(); }
    TPseudoDayListReadOnly* ReadOnly() const { return FList.GetReadOnly(); }
    const TPseudoDayListReadOnly& Days() const { return *FList.GetReadOnly(); }

private:
    TPseudoDayListContainer FList;
};

// n readings of a day that show no rounding.
inline std::vector<Single> Readings(int n, Single base = 401)
{
    std::vector<Single> values;
    for (int r = 0; r < n; ++r)
        values.push_back(base + 13 * r);
    return values;
}
