#pragma once
// Record reports of small records for the generator tests: a record made in the test or read from the
// script fixtures, scored with its own settings, the report built and dumped with its pictures named.

#include "SerixComment.h"
#include "SerixOpinion.h"
#include "fixturerecords.h"
#include "reportdump.h"
#include "uCalculateSerix2bScore.h"
#include "uCreateSerixReport.h"
#include "uDrawMaxMinMeanGraph.h"
#include "uMetafileGraphs.h"
#include "uiusermessageprocessor.h"

#include <memory>
#include <vector>

// Days from Monday 1 January 2007 as the day worker's fixture has them (waking 07:00, readings at 07:15,
// 12:00, 17:00 and 22:00, bed 23:00), work from 08:00 to 16:00 in the exposure that exposureOfDay gives
// (-1: a rest day), with the work day's readings after waking lowered by the exposure's drop.
template <class F>
void MakeShiftRecord(TSpirometryRecord& record, int days, F exposureOfDay,
                     const std::vector<Single>& drops = {80, 80})
{
    TSpirometryList* timeline = record.GetTimeline();
    const TDateTime monday = EncodeDate(2007, 1, 1);
    const int clocks[4][2] = {{7, 15}, {12, 0}, {17, 0}, {22, 0}};
    const Single restValues[] = {480, 500, 520, 500};
    for (int d = 0; d < days; ++d) {
        const TDateTime date = monday + d;
        const int exposure = exposureOfDay(d);
        timeline->AddEvent(etWakeUp, date + EncodeTime(7, 0, 0, 0));
        if (exposure >= 0)
            timeline->AddStartWork(exposure, date + EncodeTime(8, 0, 0, 0));
        for (int r = 0; r < 4; ++r)
            timeline->AddReading(date + EncodeTime(clocks[r][0], clocks[r][1], 0, 0), 1, {rtPEF},
                                 {exposure >= 0 && r > 0
                                      ? restValues[r] - drops.at(static_cast<size_t>(exposure))
                                      : restValues[r]},
                                 {T3SYes});
        if (exposure >= 0)
            timeline->AddEvent(etEndWork, date + EncodeTime(16, 0, 0, 0));
        timeline->AddEvent(etGoToBed, date + EncodeTime(23, 0, 0, 0));
    }
}

// The days of MakeShiftRecord with work on weekdays, for the patient of the fixtures' kind.
inline void MakeWeekdayWorkRecord(TSpirometryRecord& record, const QString& name, const QString& id, int days)
{
    SetFixturePatient(record, name, id, 500, QStringLiteral("Bakery"), 255);
    MakeShiftRecord(record, days, [](int d) { return d % 7 < 5 ? 0 : -1; });
}

inline std::unique_ptr<TSpirometryRecordContainer> WeekdayWorkRecord(const QString& name, const QString& id,
                                                                     int days)
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    MakeWeekdayWorkRecord(*record->GetRecord(), name, id, days);
    return record;
}

inline void AddComment(TSpirometryRecord& record, const QString& text, bool deleted = false)
{
    auto container = std::make_unique<TSerixCommentContainer>();
    TSerixComment* comment = container->GetComment();
    comment->SetStartDate(EncodeDate(2007, 1, 2));
    comment->SetEndDate(EncodeDate(2007, 1, 3));
    comment->SetComment(text);
    comment->SetUsername(QStringLiteral("dr who"));
    comment->SetDeleted(deleted);
    record.GetComments()->Add(std::move(container));
}

inline void AddOpinion(TSpirometryRecord& record, const QString& text, bool deleted = false)
{
    auto container = std::make_unique<TSerixOpinionContainer>();
    TSerixOpinion* opinion = container->GetOpinion();
    opinion->SetOpinion(text);
    opinion->SetUsername(QStringLiteral("dr who"));
    opinion->SetScore(esProbable);
    opinion->SetDate(EncodeDate(2007, 2, 1));
    opinion->SetDeleted(deleted);
    record.GetOpinions()->Add(std::move(container));
}

// The lines of a dump that show its pages: orientation and watermark commands, pictures outside tables
// and the heading of the patient details, trimmed.
inline QStringList Skeleton(const QStringList& dump)
{
    QStringList lines;
    for (const QString& line : dump) {
        const QString t = line.trimmed();
        const bool top = !line.startsWith(QLatin1Char(' '));
        if (t.startsWith(QLatin1String("Watermark")) || t.contains(QLatin1String("\"Patient Details\"")) ||
            (top && (t.startsWith(QLatin1String("Orientation")) || t.contains(QLatin1String(": Picture ")))))
            lines << t;
    }
    return lines;
}

// The trimmed lines of the object (table object or keep-together group) headed by the paragraph of the
// text: from the object's own line to the next object of the document; empty when there is none.
inline QStringList Block(const QStringList& dump, const QString& heading)
{
    const QString wanted = QStringLiteral("Paragraph \"") + heading + QLatin1Char('"');
    int at = -1;
    for (int i = 0; i < dump.size() && at < 0; ++i) {
        if (dump[i].endsWith(wanted))
            at = i;
    }
    if (at < 0)
        return {};
    while (at > 0 && dump[at].startsWith(QLatin1Char(' ')))
        --at;
    QStringList lines{dump[at].trimmed()};
    for (int i = at + 1; i < dump.size() && dump[i].startsWith(QLatin1Char(' ')); ++i)
        lines << dump[i].trimmed();
    return lines;
}

class TRecordReportMessages : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString& title, const QString& text, const QString&) override
    {
        Texts << title + QStringLiteral(": ") + text;
    }
    QStringList Texts;
};

// The generator's protected graphs, named for the dumps.
class TTestReportGenerator : public TSerixReportGenerator
{
public:
    using TSerixReportGenerator::FFromWakingExposureGraphs;
    using TSerixReportGenerator::FHourExposureGraphs;

    TPictureNames PictureNames() const
    {
        TPictureNames names;
        if (FDailyGraph)
            names[FDailyGraph->GetMetafile().get()] = QStringLiteral("daily");
        const char* hour[] = {"hour work", "hour day", "hour afternoon", "hour night"};
        const char* waking[] = {"waking work", "waking day", "waking afternoon", "waking night"};
        const char* nth[] = {"nth work", "nth day", "nth afternoon", "nth night"};
        for (int i = 0; i < 4; ++i) {
            if (FHourGraphs[i])
                names[FHourGraphs[i]->GetMetafile().get()] = QString::fromLatin1(hour[i]);
            if (FFromWakingGraphs[i])
                names[FFromWakingGraphs[i]->GetMetafile().get()] = QString::fromLatin1(waking[i]);
            if (FNthDayGraphs[i])
                names[FNthDayGraphs[i]->GetMetafile().get()] = QString::fromLatin1(nth[i]);
        }
        if (FHourExposureGraphs) {
            for (int i = 0; i < FHourExposureGraphs->GetCount(); ++i) {
                auto* g = FHourExposureGraphs->GetMetafileGraph(i);
                names[g->GetMetafile().get()] =
                    QStringLiteral("hour exposure ") + g->GetGraph()->GetExposure()->GetName();
            }
        }
        if (FFromWakingExposureGraphs) {
            for (int i = 0; i < FFromWakingExposureGraphs->GetCount(); ++i) {
                auto* g = FFromWakingExposureGraphs->GetMetafileGraph(i);
                names[g->GetMetafile().get()] =
                    QStringLiteral("waking exposure ") + g->GetGraph()->GetExposure()->GetName();
            }
        }
        if (FOnesGraph)
            names[FOnesGraph->GetMetafile().get()] = QStringLiteral("ones");
        if (FTensGraph)
            names[FTensGraph->GetMetafile().get()] = QStringLiteral("tens");
        return names;
    }
};

struct TRecordReport {
    TRecordReport() = default;
    template <class F> explicit TRecordReport(F&& make) { make(*Container.GetRecord()); }
    explicit TRecordReport(const char* fixture)
    {
        Container.GetRecord()->SetFileName(QStringLiteral(SX_FIXTURES_DIR "/scripts/") +
                                           QString::fromUtf8(fixture));
        Container.GetRecord()->LoadFromFile(Messages);
    }

    TSpirometryRecord& Record() { return *Container.GetRecord(); }
    void Score()
    {
        const TSpirometryRecordReadOnly& view = *Container.GetRecordReadOnly();
        Scored = std::make_unique<TCalculateSerix2bScore>();
        Scored->GetInterpreter().SetInterpretation(*view.GetDemographic()->GetInterpretation(), view);
        Scored->CalculateForRecord(view, &Messages);
    }
    // Without calculating, the record score is one whose calculation did not finish.
    TTestReportGenerator& Build(bool forPrinter = false, TReferenceDevice device = TestReferenceDevice(96),
                                bool calculate = true)
    {
        if (calculate) {
            Score();
        } else {
            const TSpirometryRecordReadOnly& view = *Container.GetRecordReadOnly();
            Scored = std::make_unique<TCalculateSerix2bScore>();
            Scored->GetInterpreter().SetInterpretation(*view.GetDemographic()->GetInterpretation(), view);
        }
        Generator.SetMessageSink(&Messages);
        Generator.BuildReport(Container, *Scored, false, device, forPrinter);
        return Generator;
    }
    QStringList Dump() { return TReportDumper(Generator.PictureNames()).Document(*Generator.GetDocument()); }

    TSpirometryRecordContainer Container;
    std::unique_ptr<TCalculateSerix2bScore> Scored;
    TRecordReportMessages Messages;
    TTestReportGenerator Generator;
};
