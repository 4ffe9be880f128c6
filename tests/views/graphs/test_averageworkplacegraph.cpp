/*
 * Draws the average workplace graph into metafiles and checks the picture against positions worked
 * out from the graph's own layout. Workers are built and calculated into a TAverageWorkplace,
 * TRenderedWorkplace selects a measure and renders it, and the tests then sort the recorded
 * drawings by operation, pen and brush. The measure has to be selected before rendering, and the
 * selection stays in the workplace afterwards. Most expectations turn on which days have four
 * workers, since lines, shading and the span of days shown depend on it.
 */
#include "recordgraphs.h"
#include "surveyworkers.h"

#include "sxformat.h"
#include "sxrendertools.h"
#include "uAverageWorkplaceGraph.h"
#include "uMetafileGraphs.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <array>

namespace
{
// Four workers over eleven days from Monday 1 January 2007, weekdays at work. The workers read 30 and
// 10 below and above the day's value, so a day's mean is its value and its SD 25.8. Day 2 is low and
// day 9 high; on day 5 one worker, on day 7 all of them took only three readings.
struct TSmallSurvey {
    TSmallSurvey()
    {
        // The offsets add up to 0, which leaves the day's mean at its value. Their squares add up
        // to 2000, and the root of 2000 / 3 is 25.8.
        const std::array<Single, 4> offsets = {-30, -10, 10, 30};
        for (size_t w = 0; w < 4; ++w) {
            std::vector<TWorkerDay> days;
            for (int d = 0; d < 11; ++d) {
                const Single value = d == 2 ? 300 : d == 9 ? 560 : 430;
                // Three readings are one too few for a worker's day. Day 5 therefore has three
                // workers and day 7 none, which makes two gaps with the lone day 6 between them.
                const int readings = d == 7 || (d == 5 && w == 3) ? 3 : 4;
                days.push_back({value + offsets[w], d % 7 < 5, readings});
            }
            Workers[w] = std::make_unique<TWorker>(days);
        }
        for (const auto& worker : Workers)
            Workplace.AddRecord(&worker->Container);
        Workplace.Calculate(nullptr);
    }
    // The workplace works on pointers to these containers. Declared before it, the workers are
    // destroyed after it.
    std::array<std::unique_ptr<TWorker>, 4> Workers;
    TAverageWorkplace Workplace;
};

// A rendered graph together with what is needed to inspect it: the metafile for the drawings and
// the graph for its layout.
struct TRenderedWorkplace {
    TRenderedWorkplace(const TAverageWorkplace& workplace, int measure, TReferenceDevice device)
    {
        // The selection is part of the workplace, so rendering changes the object passed in. Two
        // renderings of one workplace follow one another with different measures.
        const_cast<TAverageWorkplace&>(workplace).selectMeasure(measure);
        auto graph = CreateGraph<TAverageWorkplaceGraph>();
        // Taken before the graph is moved into the metafile graph, which owns it from then on. The
        // pointer is good for as long as Metafile lives.
        Graph = graph.get();
        Metafile = std::make_unique<TMetafileGraphAverageWorkplace>(std::move(graph));
        Metafile->SetWorkplace(&workplace);
        Metafile->Render(device);
    }
    const TMetafile& Picture() const { return *Metafile->GetMetafile(); }
    std::unique_ptr<TMetafileGraphAverageWorkplace> Metafile;
    TAverageWorkplaceGraph* Graph;
};

// Tells the range lines from the rest of the picture: the lower one is dotted red, the upper one
// dotted blue.
bool Dotted(const TDrawing& d, TColor colour)
{
    return d.Op == TMetafileOp::moLine && d.Pen.style() == Qt::DotLine && PenColour(d) == colour;
}
} // namespace

TEST(AverageWorkplaceGraph, ShowsTheDaysFromTheFirstToTheLastWithFourWorkers)
{
    TSmallSurvey survey;
    const TRenderedWorkplace rendered(survey.Workplace, 0, TestReferenceDevice());
    const TAverageWorkplaceGraph& graph = *rendered.Graph;
    EXPECT_EQ(graph.GetFirstShownDay(), 0);
    EXPECT_EQ(graph.GetLastShownDay(), 10);
    EXPECT_EQ(graph.GetCategoryCount(), 11);
    EXPECT_EQ(graph.GetPixelsPerCategory(), 19); // half a centimetre at 96 dpi
    // 300 - 1.96 x 25.8 rounded down and 560 + 1.96 x 25.8 up to the grid step of 50.
    EXPECT_EQ(graph.GetYMin(), 200);
    // 1.96 x 25.8 is 50.6, so the ends are 249.4, which goes down to 200, and 610.6, which goes up
    // to 650.
    EXPECT_EQ(graph.GetYMax(), 650);
    EXPECT_EQ(graph.GetTextGap(), 1);
    EXPECT_EQ(graph.GetRowGap(), 1);

    const std::vector<TDrawing> drawings = DrawingsOf(rendered.Picture());
    // Day 2 lies below the survey's 95% range, day 9 above it: shaded over the plot's height.
    const std::vector<TDrawing> shaded = Where(drawings, [](const TDrawing& d) {
        // The colour test keeps out the background, which is a rectangle as well.
        return d.Op == TMetafileOp::moRectangle &&
               (BrushColour(d) == BelowOverallRangeColour || BrushColour(d) == AboveOverallRangeColour);
    });
    ASSERT_EQ(shaded.size(), 2u);
    EXPECT_EQ(BrushColour(shaded[0]), BelowOverallRangeColour);
    EXPECT_EQ(shaded[0].Rect.left(), graph.CategoryLeft(2));
    EXPECT_EQ(shaded[0].Rect.top(), graph.PlotTop());
    // The right and bottom of a QRect are its last pixels, so 1 is added to compare them with the
    // plot's outer edges.
    EXPECT_EQ(shaded[0].Rect.right() + 1, graph.CategoryRight(2));
    EXPECT_EQ(shaded[0].Rect.bottom() + 1, graph.PlotBottom());
    EXPECT_EQ(BrushColour(shaded[1]), AboveOverallRangeColour);
    EXPECT_EQ(shaded[1].Rect.left(), graph.CategoryLeft(9));

    // The lower range line joins the day centres of each run of days; the lone day 6 gets a dash.
    const TAverageWorkplaceMeasure& measure = *survey.Workplace.GetMeasure(0);
    auto lowerY = [&](int day) { return graph.ValueToY(measure.GetDayValues(day)->GetLower95Range()); };
    auto centre = [&](int day) { return QPoint(graph.CategoryCentre(day), lowerY(day)); };
    std::vector<QLine> expected;
    // The days whose predecessor also has four workers. Day 6 follows the gap at day 5 and day 8
    // the gap at day 7, so neither is joined to the day before it.
    for (int day : {1, 2, 3, 4, 9, 10})
        expected.emplace_back(centre(day - 1), centre(day));
    // The expected lines are in drawing order: the dash of day 6 comes after the four lines of
    // days 0 to 4 and before the two of days 8 to 10.
    expected.insert(expected.begin() + 4,
                    QLine(graph.CategoryLeft(6), lowerY(6), graph.CategoryRight(6), lowerY(6)));
    std::vector<QLine> lower;
    for (const TDrawing& d : Where(drawings, [](const TDrawing& d) { return Dotted(d, clRed); }))
        lower.push_back(d.Line);
    EXPECT_EQ(lower, expected);
    // The upper line breaks at the same days, so the number of its pieces is compared and not
    // their places.
    EXPECT_EQ(Where(drawings, [](const TDrawing& d) { return Dotted(d, clBlue); }).size(), expected.size());

    // The mean line steps from day to day, lifted over the days without four workers.
    std::vector<QLine> steps;
    for (const TDrawing& d : drawings) {
        // Narrows the solid black lines to the mean's level steps: horizontal, above the plot's
        // bottom (y grows downwards) and starting no further left than day 0. Axes, ticks and the
        // uprights between steps drop out.
        if (d.Op == TMetafileOp::moLine && d.Pen.style() == Qt::SolidLine && PenColour(d) == clBlack &&
            d.Line.y1() == d.Line.y2() && d.Line.y1() < graph.PlotBottom() && d.Line.x2() > d.Line.x1() &&
            d.Line.x1() >= graph.CategoryLeft(0))
            steps.push_back(d.Line);
    }
    std::vector<QLine> expectedSteps;
    // Days 5 and 7 are missing. Day 6 still has its full step, since a step needs no neighbour.
    for (int day : {0, 1, 2, 3, 4, 6, 8, 9, 10}) {
        const int y = graph.ValueToY(measure.GetDayValues(day)->GetMean());
        expectedSteps.emplace_back(graph.CategoryLeft(day), y, graph.CategoryRight(day), y);
    }
    EXPECT_EQ(steps, expectedSteps);
}

TEST(AverageWorkplaceGraph, TheTableListsEveryShownDay)
{
    TSmallSurvey survey;
    const TRenderedWorkplace rendered(survey.Workplace, 1, TestReferenceDevice());
    const QStringList texts = rendered.Picture().Texts();
    // Per day its weekday's letter, its date, the month on the first day, the workers and the mean hours
    // exposed: days 5 and 7 still show theirs.
    const char* letters[] = {"M", "T", "W", "T", "F", "S", "S", "M", "T", "W", "T"};
    // Day 5 lacks the worker with three readings and day 7 lacks all four, yet both keep their
    // column in the table.
    const char* workers[] = {"4", "4", "4", "4", "4", "3", "4", "0", "4", "4", "4"};
    // Day 7 is a Monday at work but shows 0 hours: workers whose day does not count bring no hours
    // either.
    const char* hours[] = {"8", "8", "8", "8", "8", "0", "0", "0", "8", "8", "8"};
    QStringList table;
    for (int day = 0; day < 11; ++day) {
        // Day 0 is 1 January, so the date is the day's index plus 1.
        table << letters[day] << QString::number(day + 1);
        if (day == 0)
            table << "January, 2007";
        table << workers[day] << hours[day];
    }
    // The row headings are drawn after the columns of all the days.
    table << "Date:"
          << "Workers:"
          << "Hours Exposed:";
    QStringList drawnTable;
    for (const QString& text : texts) {
        // Takes as many texts from the start as the table should have. This relies on the table
        // being drawn before the axis, whose texts are then what remains.
        if (drawnTable.size() < table.size())
            drawnTable << text;
    }
    EXPECT_EQ(drawnTable, table);
    const QStringList axis = texts.mid(table.size());
    // The measure's caption is the last text drawn. The labels show fractions times 100, so 0.45
    // on the axis reads 45%.
    EXPECT_EQ(axis.last(), "Percent of predicted");
    EXPECT_TRUE(axis.contains("45%")) << axis.join(" ").toStdString();
    EXPECT_TRUE(axis.contains("115%")) << axis.join(" ").toStdString();
}

TEST(AverageWorkplaceGraph, AMonthsNameStartsAtItsFirstDayOrAfterThePreviousName)
{
    struct Case {
        const char* name;
        TDateTime first;
        int changeDay;
        const char* firstLabel;
        const char* secondLabel;
    };
    // The change day is the index of the next month's first day: from 30 January, 1 February is
    // day 2. The year is written with the first name and again when it changes, so February stands
    // alone and January 2008 does not.
    const Case cases[] = {{"within a year", EncodeDate(2007, 1, 30), 2, "January, 2007", "February"},
                          {"into a new year", EncodeDate(2007, 12, 27), 5, "December, 2007", "January, 2008"},
                          {"after a long month", EncodeDate(2007, 1, 20), 12, "January, 2007", "February"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::unique_ptr<TWorker>, 4> workers;
        TAverageWorkplace workplace;
        for (auto& worker : workers) {
            // Four workers are the fewest that make a day appear. The last argument moves their
            // records from SurveyMonday to the case's first date.
            worker = std::make_unique<TWorker>(Days(14, {420}), 500, int(c.first - SurveyMonday));
            workplace.AddRecord(&worker->Container);
        }
        workplace.Calculate(nullptr);
        const TRenderedWorkplace rendered(workplace, 0, TestReferenceDevice());
        const TAverageWorkplaceGraph& graph = *rendered.Graph;
        const std::vector<TDrawnText> texts = DrawnTexts(rendered.Picture());
        // Finds where a text starts by its exact wording. A missing text fails the test but yields
        // the point (0, 0), so the checks after it still run.
        auto at = [&](const char* text) {
            for (const TDrawnText& t : texts) {
                if (t.Text == text)
                    return t.At;
            }
            ADD_FAILURE() << "no " << text;
            return QPoint();
        };
        const int gap = graph.GetTextGap();
        const QPoint first = at(c.firstLabel);
        EXPECT_EQ(first.x(), graph.CategoryLeft(0) + gap);
        // The fake measurer: five pixels a character.
        const int firstEnd = graph.CategoryLeft(0) + 5 * int(strlen(c.firstLabel)) + 2 * gap;
        const QPoint second = at(c.secondLabel);
        // With days 19 pixels wide and a gap of 1, "January, 2007" ends at 13 x 5 + 2 = 67 from
        // the left, beyond day 2 at 38, and pushes February along. "December, 2007" ends at 72,
        // before day 5 at 95, so the next name starts at its own day.
        EXPECT_EQ(second.x(), std::max(graph.CategoryLeft(c.changeDay), firstEnd) + gap);
        EXPECT_EQ(second.y(), first.y());
    }
}

TEST(AverageWorkplaceGraph, WithoutFourWorkersOnAnyDayOnlyTheBackground)
{
    TWorker a(Days(5, {400})), b(Days(5, {420})), c(Days(5, {440}));
    TSurvey survey({&a, &b, &c});
    ASSERT_EQ(survey.Workplace.GetUsedRecordCount(), 3);
    for (int measure = 0; measure < 7; ++measure) {
        SCOPED_TRACE(measure);
        const TRenderedWorkplace rendered(survey.Workplace, measure, TestReferenceDevice());
        EXPECT_EQ(rendered.Graph->GetFirstShownDay(), -1);
        // With -1 and -2 the usual count of last - first + 1 comes to 0, so an empty span needs no
        // case of its own.
        EXPECT_EQ(rendered.Graph->GetLastShownDay(), -2);
        EXPECT_EQ(rendered.Graph->GetCategoryCount(), 0);
        const std::vector<TDrawing> drawings = DrawingsOf(rendered.Picture());
        // No axis, table or caption is left, just the one rectangle. Changes of pen, brush and
        // font are not among these drawings.
        ASSERT_EQ(drawings.size(), 1u);
        EXPECT_EQ(drawings[0].Op, TMetafileOp::moRectangle);
    }
}

namespace
{
// A worker of four weeks from Monday 1 January 2007 at work on weekdays, falling through the working
// week from the rest value and recovering at the weekend, with a little scatter.
std::vector<TWorkerDay> SurveyWorkerDays(Single rest, Single fall, int seed)
{
    std::vector<TWorkerDay> days;
    for (int d = 0; d < 28; ++d) {
        const bool work = d % 7 < 5;
        // A fixed sequence in place of random numbers, so that each run draws the same picture.
        // The remainder lies between 0 and 10, which gives a scatter of -15 to 15 in steps of 3.
        const Single scatter = Single(((d + seed) * 37 % 11) - 5) * 3;
        // The fall grows by a fifth each working day. With a rest value of 520 and a fall of 60,
        // Monday loses 12 and Friday the full 60, before the scatter.
        days.push_back({rest - (work ? fall * (d % 7 + 1) / 5 : 0) + scatter, work, 4});
    }
    return days;
}
} // namespace

TEST(AverageWorkplaceGraph, AFourWeekSurveyOfFiveWorkers)
{
    TWorker first(SurveyWorkerDays(520, 60, 1), 540);
    TWorker second(SurveyWorkerDays(460, 40, 2), 480);
    // No predicted value for this worker, which keeps it out of the two measures that are relative
    // to it.
    TWorker third(SurveyWorkerDays(600, 20, 3), 0);
    TWorker empty;
    TWorker uninterpretable(SurveyWorkerDays(480, 30, 4), 500);
    // A bedtime at 06:00 added to a finished plan puts the events out of order, and the record
    // fails.
    uninterpretable.Timeline().AddEvent(etGoToBed, SurveyMonday + 10 + EncodeTime(6, 0, 0, 0));
    TSurvey survey({&first, &second, &empty, &third, &uninterpretable});
    ASSERT_EQ(survey.Workplace.GetUsedRecordCount(), 3);
    ASSERT_EQ(survey.Workplace.GetFailedRecords()->GetCount(), 2);
    EXPECT_EQ(survey.Workplace.GetFailedRecords()->GetRecord(0), empty.Container.GetRecordReadOnly());
    EXPECT_EQ(survey.Workplace.GetFailedRecords()->GetRecord(1),
              uninterpretable.Container.GetRecordReadOnly());
    // Three workers are too few for any day.
    EXPECT_EQ(LinesOf(TRenderedWorkplace(survey.Workplace, 0, TestReferenceDevice()).Picture()).size(), 0u);

    // With two more workers every measure is drawn; the pictures are left for a look.
    TWorker fourth(SurveyWorkerDays(500, 50, 5), 520);
    TWorker fifth(SurveyWorkerDays(440, 70, 6), 470);
    // Five usable workers are the fewest that work for all the measures here: without the third
    // one, the measures relative to the predicted value still have four.
    TSurvey larger({&first, &second, &empty, &third, &uninterpretable, &fourth, &fifth});
    ASSERT_EQ(larger.Workplace.GetUsedRecordCount(), 5);
    for (int measure = 0; measure < 7; ++measure) {
        SCOPED_TRACE(measure);
        const TRenderedWorkplace rendered(larger.Workplace, measure, ScreenReferenceDevice());
        EXPECT_EQ(rendered.Graph->GetFirstShownDay(), 0);
        // Day 27 is the last of the four weeks. The closing waking on the next morning makes no
        // worker's day and is not shown.
        EXPECT_EQ(rendered.Graph->GetLastShownDay(), 27);
        EXPECT_TRUE(rendered.Picture().Texts().contains(larger.Workplace.GetMeasure(measure)->GetCaption()));
        const QString file = ArtifactPath(QStringLiteral("averageworkplace-measure%1.png").arg(measure));
        rendered.Picture().SaveToPng(file, 2);
        // A file that does not exist has size 0 here, so this also fails when nothing was written.
        EXPECT_TRUE(QFileInfo(file).size() > 0);
    }
}
