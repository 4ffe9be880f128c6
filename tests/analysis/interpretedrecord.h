/*
 * Holds a spirometry record in memory that a test fills and the interpreter then reads. The adding
 * methods write to the same containers that the overridden getters return, so the record must be
 * filled before it is interpreted. The header values are plain public fields which a test may
 * overwrite first, and PlainSettings gives the exposures that the record's work starts refer to by
 * index.
 */
#pragma once
// A small record for the interpreter's tests: a timeline, comments and the header values the
// interpreter reads, built from clock texts on given dates.

#include "SerixComment.h"
#include "interpretation.h"
#include "uInterpreter.h"
#include "uspirometrytimeline.h"

#include <cstdio>

inline TDateTime At(TDateTime date, const char* clock)
{
    // The zeros matter: a text such as "07:15" fills two of the three fields, and the seconds then
    // stay 0.
    int h = 0, n = 0, s = 0;
    std::sscanf(clock, "%d:%d:%d", &h, &n, &s);
    return date + EncodeTime(h, n, s, 0);
}

class TTestRecord : public IInterpretedRecord
{
public:
    TSpirometryListContainer Timeline;
    TSerixCommentListContainer Comments;
    TMeterType Meter = mtMiniWrightLinear;
    Single Predicted = 500, Lower = 400, Upper = 600;

    const TSpirometryListReadOnly& GetTimelineItems() const override { return *Timeline.GetReadOnly(); }
    const TSerixCommentListReadOnly& GetCommentItems() const override { return *Comments.GetListReadOnly(); }
    TMeterType GetMeterType() const override { return Meter; }
    // The Predicted field reaches PEF requests alone; another reading type gets the fixed 4.
    Single GetPredictedValue(TReadingType type) const override { return type == rtPEF ? Predicted : 4; }
    Single GetLowerLimit(TReadingType type) const override { return type == rtPEF ? Lower : 3; }
    Single GetUpperLimit(TReadingType type) const override { return type == rtPEF ? Upper : 5; }

    TSpirometryList* Items() const { return Timeline.GetEditable(); }
    void Event(TEventType kind, TDateTime t) { Items()->AddEvent(kind, t); }
    void StartWork(TDateTime t, qint32 exposure = 0) { Items()->AddStartWork(exposure, t); }
    // A reading with PEF and FEV1 values.
    TSpirometryReading* Reading(TDateTime t, Single pef, Single fev1 = 3, TReadingStatus status = rsUnchecked)
    {
        TSpirometryContainer* c = Items()->AddReading(t, 1, {rtPEF, rtFEV1}, {pef, fev1}, {T3SYes, T3SYes});
        c->GetReading()->SetStatus(status);
        return c->GetReading();
    }
    void Comment(TDateTime from, TDateTime to, const QString& text, bool excludes, bool deleted = false)
    {
        Comments.GetList()->Add(std::make_unique<TSerixCommentContainer>(from, to, QStringLiteral("user"),
                                                                         text, deleted, excludes));
    }
};

// Settings with one included exposure (index 0) and one excluded (index 1), everything else off.
inline void PlainSettings(TInterpretation& s)
{
    // The order gives the indices, so StartWork's default exposure 0 means the included one.
    s.GetWorkExposures()->AddWorkExposure(QStringLiteral("Bakery"), true, 255);
    s.GetWorkExposures()->AddWorkExposure(QStringLiteral("Office"), false, 0);
    s.SetLinear(T3SYes);
}
