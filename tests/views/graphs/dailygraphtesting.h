#pragma once
// Records for the daily graph's tests, scored as a window scores them (with the record's interpretation,
// and once more without interpretation), and readers of what the graph drew.

#include "Demographic.h"
#include "SerixComment.h"
#include "fixturerecords.h"
#include "interpretation.h"
#include "recordedmessages.h"
#include "sxmetafile.h"
#include "uCalculateSerix2bScore.h"
#include "uDrawMaxMinMeanGraph.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QLine>
#include <QStringList>

#include <functional>
#include <vector>

using TDailyQuietMessages = TRecordedMessages;

// One calendar day of a made record: its readings (PEF), whether the patient worked 08:00 to 16:00, and
// whether the day holds nothing at all.
struct TDayPlan {
    std::vector<Single> Readings;
    bool Work = false;
    bool Blank = false;
};

inline std::vector<TDayPlan> Days(int n, std::vector<Single> readings, bool work = false)
{
    return std::vector<TDayPlan>(n, TDayPlan{std::move(readings), work, false});
}

inline std::vector<TDayPlan> operator+(std::vector<TDayPlan> a, const std::vector<TDayPlan>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// From Monday 5 March 2007: waking at 06:30, readings from 07:15 every three hours, bed at 23:30.
inline void MakePlannedRecord(TSpirometryRecord& record, const std::vector<TDayPlan>& plan)
{
    TDemographic* header = record.GetDemographic();
    header->SetFullName(QStringLiteral("Test Planned"));
    header->SetPatientID(QStringLiteral("T0002"));
    header->SetMeterType(mtMiniWrightLinear);
    TSpirometryList* timeline = record.GetTimeline();
    const TDateTime first = EncodeDate(2007, 3, 5);
    for (int d = 0; d < int(plan.size()); ++d) {
        const TDayPlan& day = plan[d];
        if (day.Blank)
            continue;
        const TDateTime date = first + d;
        timeline->AddEvent(etWakeUp, date + EncodeTime(6, 30, 0, 0));
        if (day.Work)
            timeline->AddStartWork(0, date + EncodeTime(8, 0, 0, 0));
        for (int r = 0; r < int(day.Readings.size()); ++r)
            timeline->AddReading(date + EncodeTime(7 + 3 * r, 15, 0, 0), 1, {rtPEF}, {day.Readings[r]},
                                 {T3SYes});
        if (day.Work)
            timeline->AddEvent(etEndWork, date + EncodeTime(16, 0, 0, 0));
        timeline->AddEvent(etGoToBed, date + EncodeTime(23, 30, 0, 0));
    }
}

// A made record with its score and its uninterpreted score, as the daily graph's callers hold them.
struct TDailyRecord {
    explicit TDailyRecord(const std::function<void(TSpirometryRecord&)>& make) { Make(make); }
    // Plain: scored without interpretation, so days run midnight to midnight and keep what they hold.
    explicit TDailyRecord(const std::vector<TDayPlan>& plan, bool plain = true) : Plain(plain)
    {
        Make([&](TSpirometryRecord& record) { MakePlannedRecord(record, plan); });
    }

    void Make(const std::function<void(TSpirometryRecord&)>& make)
    {
        make(*Container.GetRecord());
        Rescore();
    }

    void Rescore()
    {
        const TSpirometryRecordReadOnly& view = *Container.GetRecordReadOnly();
        const TDemographicReadOnly& header = *view.GetDemographic();
        Score.GetInterpreter().SetInterpretation(
            Plain ? *header.GetNoInterpretation() : *header.GetInterpretation(), view);
        Score.CalculateForRecord(view, &Messages);
        Uninterpreted.GetInterpreter().SetInterpretation(*view.GetDemographic()->GetNoInterpretation(), view);
        Uninterpreted.CalculateForRecord(view, &Messages);
    }

    const TSpirometryRecordReadOnly* Record() const { return Container.GetRecordReadOnly(); }

    bool Plain = false;
    TSpirometryRecordContainer Container;
    TCalculateSerix2bScore Score;
    TCalculateSerix2bScore Uninterpreted;
    TDailyQuietMessages Messages;
};

inline std::unique_ptr<TDrawMaxMinMeanGraphToMetaFile>
DailyMetafile(const TDailyRecord& r, TReferenceDevice device = TestReferenceDevice(), bool blackWhite = false)
{
    if (blackWhite)
        return CreateMaxMinMeanGraph<TDrawMaxMinMeanGraphToBlackWhiteMetaFile>(
            device, nullptr, nullptr, false, &r.Uninterpreted, &r.Score, r.Record());
    return CreateMaxMinMeanGraph<TDrawMaxMinMeanGraphToMetaFile>(device, nullptr, nullptr, false,
                                                                 &r.Uninterpreted, &r.Score, r.Record());
}

// A drawn line with the pen it was drawn in.
struct TPenLine {
    QLine Line;
    QPen Pen;
};

inline std::vector<TPenLine> PenLines(const TMetafile& metafile)
{
    std::vector<TPenLine> lines;
    QPen pen;
    for (const TMetafileRecord& r : metafile.GetRecords()) {
        if (r.Op == TMetafileOp::moPen)
            pen = r.Pen;
        else if (r.Op == TMetafileOp::moLine)
            lines.push_back({QLine(r.From, r.To), pen});
    }
    return lines;
}

// The lines drawn in a pen of that colour and style.
inline std::vector<QLine> LinesIn(const TMetafile& metafile, const QColor& colour, Qt::PenStyle style)
{
    std::vector<QLine> lines;
    for (const TPenLine& l : PenLines(metafile)) {
        if (l.Pen.color() == colour && l.Pen.style() == style)
            lines.push_back(l.Line);
    }
    return lines;
}

// The rectangles filled with a brush of that colour.
inline std::vector<QRect> RectanglesIn(const TMetafile& metafile, const QColor& colour)
{
    std::vector<QRect> rects;
    QBrush brush;
    for (const TMetafileRecord& r : metafile.GetRecords()) {
        if (r.Op == TMetafileOp::moBrush)
            brush = r.Brush;
        else if (r.Op == TMetafileOp::moRectangle && brush.style() == Qt::SolidPattern &&
                 brush.color() == colour)
            rects.push_back(r.Rect);
    }
    return rects;
}

inline QPoint TextAt(const TMetafile& metafile, const QString& text)
{
    for (const TMetafileRecord& r : metafile.GetRecords()) {
        if (r.Op == TMetafileOp::moText && r.Text == text)
            return r.From;
    }
    return QPoint(-1, -1);
}

inline bool HasTextAt(const TMetafile& metafile, const QString& text, const QPoint& at)
{
    for (const TMetafileRecord& r : metafile.GetRecords()) {
        if (r.Op == TMetafileOp::moText && r.Text == text && r.From == at)
            return true;
    }
    return false;
}
