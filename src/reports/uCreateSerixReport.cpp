/*
 * Builds the report on one spirometry record as a document of graphs and tables, for the screen or
 * for paper. BuildReport runs the steps in a fixed order: an uninterpreted score is calculated,
 * the last build's graphs are dropped, new graphs are drawn to pictures, and then the sections are
 * appended to a fresh FDocument. The section steps read FRecord, FScore and FUninterpretedScore,
 * so none of them can run before these are set. A section reports whether it added anything, and
 * the next one uses that to decide on a page break. The free functions near the top turn scores
 * into fixed sentences by cut-off values, and the small helpers after them wrap the report
 * library's cells and commands.
 */
#include "uCreateSerixReport.h"

#include "Demographic.h"
#include "SerixConstants.h"
#include "Strings.h"
#include "interpretation.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxformat.h"
#include "uCalculateSerix2bScore.h"
#include "uDrawMaxMinMeanGraph.h"
#include "uMetafileGraphs.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "vornreportcontainers.h"
#include "workexposures.h"

// Changes the size and leaves the rest: font name, font style, line spacing, alignment and colour
// are read back from the style as it stands. It therefore has to run after the style has been set
// up.
void TReportStyle::SetStyleFontSize(int number, int dpi, int size)
{
    const TVornReportTextStyle& text = GetDrawerStyle(number)->TextStyle;
    SetStyleFont(number, dpi, text.Font.Name, size, text.Font.Style, text.LineSpacing, text.Alignment,
                 text.Font.Color);
}

void TReportStyle::Setup(int dpi)
{
    // The calls below adjust single styles on top of what the base sets. SetStyleFontSize reads
    // the font it finds, so the base has to come first.
    TSerixStyle::Setup(dpi);
    // Spacings: top, bottom, left, right.
    SetStyleSpacings(0, 15, 0, 15, 0, false, false, false, false);
    // Style 1 is set before the main headings (Patient Details, Quality, Scores) and style 2
    // before the headings under them, such as Number Preference and Diurnal Variation. A change
    // here moves those headings together.
    SetStyleFontSize(1, dpi, 14);
    SetStyleSpacings(1, 30, 0, 0, 0, false, false, false, false);
    SetStyleFontSize(2, dpi, 12);
    SetStyleSpacings(2, 20, 0, 0, 0, false, false, false, false);
    // Style 7 carries the sentences below the opinions in the score table's header and the
    // warnings after that table.
    SetStyleSpacings(7, 15, 0, 0, 0, false, false, false, false);
    SetStyleSpacings(10, 15, 5, 0, 0, false, false, false, false);
    SetStyleSpacings(11, 15, 5, 0, 0, false, false, false, false);
    SetStyleSpacings(16, 15, 0, 15, 0, false, false, false, false);
    // Style 17 is the plain text of the table cells, both labels and values, so these 20s are the
    // gap to the left and right of a column's text.
    SetStyleSpacings(17, 0, 0, 20, 20, false, false, false, false);
    SetStyleFontSize(19, dpi, 10);
    // Style 20 goes to the values of the score table and to the Mean column of the diurnal
    // variation table. Brush and pen share one grey, so the border does not stand out from the
    // fill.
    const TColor grey = RGBToColor(190, 190, 190);
    SetStyleBrush(20, nullptr, grey, Qt::SolidPattern);
    SetStylePen(20, grey, 1, Qt::SolidLine);
}

namespace
{
// Replaces an empty text and nothing else: a text of blanks is kept as it is.
QString OrElse(const QString& text, const QString& fallBack)
{
    return text.isEmpty() ? fallBack : text;
}
} // namespace

// Joins the fields in a fixed order and puts a placeholder where one is empty, so the order can be
// read even from a bare record. With nothing filled in, the dates are followed by "No Name, No ID,
// No Meter Type, No Exposure Entered, No Job Entered, No Workplace Entered". Several jobs are
// joined by the same comma and so look like further fields.
QString RecordFooterSummary(const TSpirometryRecordReadOnly& record)
{
    const TDemographicReadOnly& header = *record.GetDemographic();
    const TSpirometryListReadOnly& timeline = *record.GetTimeline();
    QStringList jobs;
    // A null string list counts as no jobs and ends as "No Job Entered".
    if (const TStringList* list = header.GetJobs()->GetStrings()) {
        for (int i = 0; i < list->GetCount(); ++i)
            jobs << list->GetString(i);
    }
    const QString separator = QStringLiteral(", ");
    return DateToText(timeline.GetFirstDate()) + QStringLiteral(" - ") + DateToText(timeline.GetLastDate()) +
           separator + OrElse(header.GetFullName(), QStringLiteral("No Name")) + separator +
           OrElse(header.GetPatientID(), QStringLiteral("No ID")) + separator +
           OrElse(header.GetMeterTypeText(), QStringLiteral("No Meter Type")) + separator +
           OrElse(header.GetExposure(), QStringLiteral("No Exposure Entered")) + separator +
           OrElse(jobs.join(separator), QStringLiteral("No Job Entered")) + separator +
           OrElse(header.GetWorkplace(), QStringLiteral("No Workplace Entered"));
}

// Lays the footer out as two rows of two columns: the summary and the page number, then the help
// line. The help line spans both columns, which is why cell (1, 1) is not set.
void AddRecordPageFooter(TVornReportHeaderFooter& footer, const TSpirometryRecordReadOnly& record)
{
    AddStyleCommand(footer, 25);
    TVornReportTableFormer former;
    former.SetRowCount(2);
    former.SetColumnCount(2);
    former.SplitAcross = true;
    former.SplitDown = true;
    former.setCell(0, 0,
                   MakeShrinkingParagraphFormerCell(RecordFooterSummary(record), 80, 0, cmtPercentOfPageWidth,
                                                    nullptr, 0, 1, 1, true, true));
    // The page number and the page count go in as markers within the text, because the footer is
    // made before any section has been added.
    former.setCell(0, 1,
                   MakeParagraphFormerCell(QStringLiteral("Page {$PG} of {$PGC}"), 100, -1,
                                           cmtPercentOfRemainingWidth, 1, 1, true, true,
                                           MakeTextAlignmentCommand(raRight), 0));
    former.setCell(1, 0,
                   MakeParagraphFormerCell(
                       QStringLiteral("Any questions you have about this report can be answered on the Serix "
                                      "website ") +
                           GetHelpSiteAddress(),
                       100, 25, cmtPercentOfRemainingWidth, 2, 1, true, true, nullptr, 0));
    AddTableObject(QStringLiteral("Footer"), footer, 0, 0, former);
}

// The cut is 15.7, the cut itself included, and the quality of the data picks the sentence on
// either side. A difference of 16 gives the 98% sentence with optimal data and the 83% one
// without; a difference of 15 gives 31% and 48%.
QString AbsoluteDifferenceSentence(bool optimal, double difference)
{
    if (difference >= 15.7)
        return optimal ? QStringLiteral(
                             "98% of workers with optimal data and a score >= 15.7 will have occupational "
                             "asthma.")
                       : QStringLiteral("83% of workers with suboptimal data and a score >= 15.7 will have "
                                        "occupational asthma.");
    return optimal ? QStringLiteral(
                         "31% of workers with  a history suggestive of occupational asthma and optimal "
                         "data and a score < 15.7 will have occupational asthma.")
                   : QStringLiteral("48% of workers with a history suggestive of occupational asthma and "
                                    "suboptimal data and a score < 15.7 will have  occupational asthma.");
}

// There is no sentence for suboptimal data at or above the cut. The empty text returned then is
// dropped by the sentence helper in AddScoreDetails, so the table gets no blank row for it.
QString PercentPredictedSentence(bool optimal, double percent)
{
    if (percent >= 3.3)
        return optimal ? QStringLiteral("86% of workers with optimal data and a score >= 3.3 will have "
                                        "occupational asthma.")
                       : QString();
    return optimal ? QStringLiteral(
                         "18% of workers with  a history suggestive of occupational asthma and optimal "
                         "data and a score < 3.3 will have  occupational asthma.")
                   : QStringLiteral("37% of workers with  a history suggestive of occupational asthma and "
                                    "suboptimal data and a score < 3.3 will have occupational asthma.");
}

// Both sentences speak of optimal data and the function has no parameter for quality, so the
// caller must check the quality of the ABC score first, as AddScoreDetails does.
QString AbcScoreSentence(double abc)
{
    return abc >= 15
               ? QStringLiteral("91% of workers with optimal data and a score >= 15 will have occupational "
                                "asthma.")
               : QStringLiteral("32% of workers with  a history suggestive of occupational asthma and "
                                "optimal data and a score < 15 will have occupational asthma.");
}

// Takes the codes of TimepointResult: 1 positive, 2 negative. Any other code gives an empty text,
// which adds no row to the score table.
QString TimepointSentence(int result)
{
    switch (result) {
    case 1:
        return QStringLiteral("93% of workers with analysable data and a positive timepoint score will have "
                              "occupational asthma.");
    case 2:
        return QStringLiteral(
            "23% of workers with  a history suggestive of occupational asthma and analysable "
            "data and a negative timepoint score  will have occupational asthma.");
    default:
        return QString();
    }
}

// A score of 2.5 or more counts as positive. With optimal data a score of 3 gives the 92% sentence
// and a score of 2 the 26% one; with suboptimal data they give 83% and 36%.
QString SerixScoreSentence(bool optimal, double score)
{
    if (score >= 2.5)
        return optimal
                   ? QStringLiteral("92% of workers with optimal data and a positive Serix score will have "
                                    "occupational asthma.")
                   : QStringLiteral("83% of workers with sub optimal data and a positive Serix score will "
                                    "have occupational asthma.");
    return optimal
               ? QStringLiteral(
                     "26% of workers with  a history suggestive of occupational asthma and optimal "
                     "data and a negative Serix score will have occupational asthma.")
               : QStringLiteral("36% of workers with  a history suggestive of occupational asthma and sub "
                                "optimal data and a negative Serix score will have occupational asthma.");
}

// ---------------------------------------------------------------------------------------------------
// The record report generator

QStringList TextLines(const QString& text)
{
    QString normal = text;
    // The pairs must be replaced before the single carriage returns. The other way round "a\r\nb"
    // would become "a\n\nb" and gain an empty line in the middle.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normal.split(QLatin1Char('\n'));
    // One closing empty line is dropped, so "a\n" gives one line and "a\n\n" gives two. An empty
    // text splits into a single empty line and so ends as no lines at all, and AddCommentRow then
    // adds no row for it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace
{
// A null list, or one without strings, gives an empty text. AddPatientDetails takes that as the
// sign to leave the row out.
QString Joined(const TVornStringListReadOnly* list)
{
    QStringList items;
    if (const TStringList* strings = list ? list->GetStrings() : nullptr) {
        for (int i = 0; i < strings->GetCount(); ++i)
            items << strings->GetString(i);
    }
    return items.join(QStringLiteral(", "));
}

// The test the sections use before they read a mean, minimum or maximum. Null statistics count as
// having no values, so callers need no check of their own.
bool HasValues(const TExtendedMaxMinMeanTotalSDReadOnly* statistics)
{
    return statistics && statistics->GetCount() > 0;
}

QString Fixed(const char* format, Extended value)
{
    return Format(QString::fromLatin1(format), {value});
}

// Mind the order of the arguments: left, right, top, bottom here, but top, bottom, left, right in
// the SetStyleSpacings calls of TReportStyle::Setup.
std::unique_ptr<TVornReportCommandObject> Spacings(qint32 left, qint32 right, qint32 top, qint32 bottom,
                                                   bool keepLeftAtEdge = false)
{
    return MakeSpacingsCommand(left, right, top, bottom, keepLeftAtEdge, false, false, false);
}

// Bundles commands into the one command object that a cell accepts, in the order given. Callers
// put the style first and the spacings or colours after it. Ownership of the parts moves into the
// bundle, and a null third one is left out.
std::unique_ptr<TVornReportCommandObject> Commands(std::unique_ptr<TVornReportCommandObject> first,
                                                   std::unique_ptr<TVornReportCommandObject> second,
                                                   std::unique_ptr<TVornReportCommandObject> third = nullptr)
{
    std::vector<std::unique_ptr<TVornReportCommandObject>> commands;
    commands.push_back(std::move(first));
    commands.push_back(std::move(second));
    if (third)
        commands.push_back(std::move(third));
    return MakeListOfCommands(std::move(commands));
}

using TFormerRow = std::vector<std::unique_ptr<TVornReportTableFormerCell>>;

// The cells are move-only pointers, which a braced list could not hand over, so they are pushed
// one by one. A nullptr argument is allowed and fills the column that a two-column cell before it
// covers.
template <class... Cells> TFormerRow Row(Cells&&... cells)
{
    TFormerRow row;
    (row.push_back(std::forward<Cells>(cells)), ...);
    return row;
}

void AddFullWidthParagraph(TVornReportDocument& document, const QString& text)
{
    AddParagraph(document, text, 100, cmtPercentOfRemainingWidth, 0, 0, true, true);
}

// Puts the text into the table's header and not into the document, so it belongs with the heading
// and precedes the rows.
void AddHeaderParagraph(TVornReportTableObject& table, const QString& text)
{
    table.AddHeaderObject(MakeParagraphCell(text, 100, cmtPercentOfRemainingWidth, true, true), 0, 0);
}

// Score text, text and user of an opinion as the scores list them.
QString OpinionLine(const TSerixOpinionReadOnly& opinion)
{
    return opinion.GetScoreText() + QStringLiteral(", ") + opinion.GetOpinion() + QStringLiteral(" (") +
           opinion.GetUsername() + QStringLiteral(")");
}

// 1 positive, 2 negative, 0 neither.
int TimepointResult(const TCalculateSerix2bScore& score)
{
    // Looks at the day shift alone; drops on afternoon or night shifts do not count here. The
    // third state, neither yes nor no, becomes 0 and leaves the report without a timepoint
    // sentence.
    switch (score.GetAveragePefByHourByShift()->GetDayShift()->GetAnySignificantDrop()) {
    case T3SYes:
        return 1;
    case T3SNo:
        return 2;
    default:
        return 0;
    }
}

bool ModeAtLeast(TUserInterfaceMode mode)
{
    return SerixOptions().IsUserInterfaceModeAtLeast(mode);
}

bool ModeAtMost(TUserInterfaceMode mode)
{
    return SerixOptions().IsUserInterfaceModeAtMost(mode);
}

// Settings with only the one work exposure included.
void IncludeOnly(TInterpretation& settings, int exposure)
{
    // Changes the settings it is given, so callers pass a copy. The exposure is matched by its
    // position in the list; an index outside the list would leave every exposure excluded.
    TWorkExposureList* exposures = settings.GetWorkExposures();
    for (int i = 0; i < exposures->GetCount(); ++i)
        exposures->GetItem(i)->SetIncluded(i == exposure);
}

// A table position with nothing in it.
std::unique_ptr<TVornReportTableFormerCell> EmptyCell()
{
    // Holds a column's place in the body rows under a vertical rule. Without it the cells that
    // follow would slide one column to the left.
    return MakeTableFormerCell(MakeDoNothingCell(0, 0, cmtPixels, cmtPixels), -1, 1, 1, nullptr, 0, false,
                               false);
}

// The graphs of a clock-hour or from-waking section that have something to show: the work graph with
// more than one shift kind (or the rest days without any), each shift's graph with data of its own, and
// the exposure graphs when there are two or more (a single one is not shown).
template <class TGraphs, class TExposureGraphs>
std::vector<TMetafileGraph*> HourSectionGraphs(const TGraphs& graphs, const TExposureGraphs& exposures,
                                               const TCalculateSerix2bScore& score)
{
    std::vector<TMetafileGraph*> shown;
    // Index 0 is the graph of the work days together, the others are the single shifts. With
    // exactly one kind of shift the combined graph is left out and that shift's own graph stands
    // for it; with none it is shown for the sake of its rest days.
    const int shiftKinds = score.GetPseudoDays()->CountShiftKinds();
    auto& work = *graphs[0]->GetGraph();
    if (graphs[0]->GetMetafile() &&
        ((shiftKinds > 1 && work.HasWorkData()) || (shiftKinds == 0 && work.HasRestData())))
        shown.push_back(graphs[0].get());
    for (size_t i = 1; i < graphs.size(); ++i) {
        if (graphs[i]->GetMetafile() && graphs[i]->GetGraph()->HasWorkData())
            shown.push_back(graphs[i].get());
    }
    // The count is taken after CreateExposureGraphs has deleted the graphs without work data: of
    // three exposures with two deleted, one is left and is not shown. The pictures need no check
    // here, since the graphs that remain were rendered and CreateGraphs clears the list when there
    // is no score.
    if (exposures.GetCount() >= 2) {
        for (int i = 0; i < exposures.GetCount(); ++i)
            shown.push_back(exposures.GetMetafileGraph(i));
    }
    return shown;
}

// The first class decides how the graph is drawn, the second is the type the generator stores.
// That split lets the screen and the black-and-white variants share the same members.
template <class TGraphClass, class TMetafileClass> std::unique_ptr<TMetafileClass> MakeMetafileGraph()
{
    return std::make_unique<TMetafileClass>(CreateGraph<TGraphClass>());
}
} // namespace

// The exposure's scores and its averages, which its graphs borrow.
struct TSerixReportGenerator::TExposureAnalysis {
    // Calculated with this exposure as the only one included.
    std::unique_ptr<TCalculateSerix2bScore> Score;
    // The same settings with the interpretation switched off, as the base for this exposure's
    // graphs.
    std::unique_ptr<TCalculateSerix2bScore> BaseScore;
    // The graphs are handed a pointer to the exposure inside these settings, so the settings must
    // live as long as the graphs do.
    TInterpretationContainer Settings;
    // This and the two below are copies of the averages in Score, compared again with the rest
    // days of the whole record. Copies are needed because the comparison writes into them.
    TAveragePefByHourByShiftContainer Hourly;
    TAveragePefByHourByShiftContainer HourlyV2;
    TAveragePefByHourFromWakingByShiftContainer FromWaking;
};

// Starts with an empty document, so there is one from the beginning and Reset has one to set aside
// on the first build.
TSerixReportGenerator::TSerixReportGenerator()
    : FDocument(std::make_unique<TVornReportDocument>()), FStyle(std::make_unique<TReportStyle>())
{
}

TSerixReportGenerator::~TSerixReportGenerator()
{
    FUninterpretedScore.reset();
    FreeGraphs();
    FDrawer.reset();
    FPreviousDocument.reset();
    FDocument.reset();
}

void TSerixReportGenerator::BuildReport(TSpirometryRecordContainer& container,
                                        const TCalculateSerix2bScore& score, bool hideComplexScores,
                                        const TReferenceDevice& device, bool forPrinter)
{
    // Container and score are kept as pointers and read throughout the build, and the graphs are
    // given the score as well. Both have to outlive this report or be replaced by another build;
    // the device is copied.
    FRecordContainer = &container;
    FRecord = container.GetRecordReadOnly();
    FScore = &score;
    FForPrinter = forPrinter;
    FDevice = device;
    // The later sections read these flags to choose their page breaks and layout, so nothing may
    // carry over from the previous build.
    FGraphSectionAdded = FHourSectionAdded = FFromWakingSectionAdded = FNthDaySectionAdded =
        FConclusionsSectionAdded = false;
    Interpret();
    Reset();
    CreateGraphs(hideComplexScores, device);
    AddRecordPageFooter(FDocument->GetFooter(), *FRecord);
    // What a section is told about a new page is whether anything stands before it: without a
    // daily graph and clock-hour graphs, the from-waking section begins on the first page. The
    // order is also needed because the from-waking and nth-day sections read the flags and graph
    // counts of the sections before them.
    FGraphSectionAdded = AddGraphSection();
    FHourSectionAdded = AddAverageHourSection(FGraphSectionAdded);
    FFromWakingSectionAdded = AddAverageHourFromWakingSection(FGraphSectionAdded || FHourSectionAdded);
    FNthDaySectionAdded =
        AddNthDaySection(FGraphSectionAdded || FHourSectionAdded || FFromWakingSectionAdded);
    FConclusionsSectionAdded = AddConclusionsSection(FGraphSectionAdded || FHourSectionAdded ||
                                                     FFromWakingSectionAdded || FNthDaySectionAdded);
}

// Gives the caller's sink when one is set. Without one a screen report gets null, while a printed
// report gets a popup sink that is made on first need and kept by the generator, so the pointer
// stays valid between calls.
IProcessUserMessage* TSerixReportGenerator::Messages() const
{
    if (FUserMessages || !FForPrinter)
        return FUserMessages;
    if (!FPrinterMessages)
        FPrinterMessages = std::make_unique<TProcessMessageInPopup>();
    return FPrinterMessages.get();
}

// Runs a whole calculation over the record at each call. CreateExposureGraphs costs two
// calculations for an exposure, this one and its base score, and AddWorkExposuresTable one more:
// nine for a record with three exposures.
std::unique_ptr<TCalculateSerix2bScore>
TSerixReportGenerator::ScoreWith(const TInterpretationReadOnly& settings) const
{
    auto score = std::make_unique<TCalculateSerix2bScore>();
    score->GetInterpreter().SetInterpretation(settings, *FRecord);
    score->CalculateForRecord(*FRecord, Messages());
    return score;
}

std::unique_ptr<TCalculateSerix2bScore> UninterpretedScore(const TSpirometryRecordReadOnly& record,
                                                           IProcessUserMessage* sink)
{
    auto score = std::make_unique<TCalculateSerix2bScore>();
    const TDemographicReadOnly& header = *record.GetDemographic();
    TInterpreter& interpreter = score->GetInterpreter();
    interpreter.SetInterpretation(*header.GetNoInterpretation(), record);
    // One choice of the user survives in the uninterpreted score: whether marked readings are
    // excluded. Everything else comes from the header's settings for no interpretation.
    interpreter.GetInterpretation()->SetExcludeMarkedReadings(
        header.GetInterpretation()->GetExcludeMarkedReadings());
    // The snapshot belongs between the last change to the settings and the calculation. Taken
    // earlier, it would differ by the marked readings choice alone; taken later, it could not show
    // that the calculation had altered the settings, which is what the exception below reports.
    TInterpretationContainer before;
    before.GetInterpretation()->Assign(*interpreter.GetInterpretationReadOnly());
    score->CalculateForRecord(record, sink);
    if (!interpreter.GetInterpretationReadOnly()->SameAs(*before.GetReadOnly()))
        throw Exception(QStringLiteral("Could not solar interpret data."));
    return score;
}

void TSerixReportGenerator::Interpret()
{
    // The graphs of the last build borrow its score: a failure here leaves that build whole.
    FUninterpretedScore = UninterpretedScore(*FRecord, Messages());
}

void TSerixReportGenerator::Reset()
{
    // The graphs borrow from scores and averages, so they go first, before anything is built anew.
    FreeGraphs();
    HideLiveControls();
    FDrawer.reset();
    // The old document is set aside and not destroyed; it lives until the next Reset or the end of
    // the generator. A new one follows at once, because moving leaves FDocument null.
    FPreviousDocument = std::move(FDocument);
    FDocument = std::make_unique<TVornReportDocument>();
}

void TSerixReportGenerator::FreeGraphs()
{
    FDailyGraph.reset();
    for (auto& graph : FHourGraphs)
        graph.reset();
    for (auto& graph : FFromWakingGraphs)
        graph.reset();
    for (auto& graph : FNthDayGraphs)
        graph.reset();
    FHourExposureGraphs.reset();
    FFromWakingExposureGraphs.reset();
    FOnesGraph.reset();
    FTensGraph.reset();
    // Comes after the exposure graphs, because those hold pointers to the averages, scores and
    // settings in these analyses.
    FExposureAnalyses.clear();
}

bool TSerixReportGenerator::IsHalfScale() const
{
    // Anything but a clear yes, an unknown state included, counts as full scale.
    return FRecord->GetDemographic()->GetHalfScale() == T3SYes;
}

std::vector<const QImage*> TSerixReportGenerator::WatermarkBitmaps() const
{
    // The pointers are borrowed from the options, which go on owning the images.
    std::vector<const QImage*> bitmaps;
    for (const auto& bitmap : SerixOptions().GetWatermarks())
        bitmaps.push_back(bitmap.get());
    return bitmaps;
}

void TSerixReportGenerator::CreateGraphs(bool hideComplexScores, const TReferenceDevice& device)
{
    FreeGraphs();
    FHourExposureGraphs = std::make_unique<TMetafileGraphAverageHourWEList>();
    FFromWakingExposureGraphs = std::make_unique<TMetafileGraphAverageHourFromWakeWEList>();
    const TCalculateSerix2bScore* uninterpreted = FUninterpretedScore.get();
    if (FForPrinter) {
        FDailyGraph = CreateMaxMinMeanGraph<TDrawMaxMinMeanGraphToBlackWhiteMetaFile>(
            device, nullptr, Messages(), hideComplexScores, uninterpreted, FScore, FRecord);
        // The positions have a meaning: 0 is the work days together, then day, afternoon and night
        // shift. HourSectionGraphs treats index 0 by a rule of its own, so the order must be the
        // same in all these lists.
        FHourGraphs = {MakeMetafileGraph<TGraphAverageHourRestWorkBW, TMetafileGraphAverageHour>(),
                       MakeMetafileGraph<TGraphAverageHourRestDayBW, TMetafileGraphAverageHour>(),
                       MakeMetafileGraph<TGraphAverageHourRestAfternoonBW, TMetafileGraphAverageHour>(),
                       MakeMetafileGraph<TGraphAverageHourRestNightBW, TMetafileGraphAverageHour>()};
        FFromWakingGraphs = {
            MakeMetafileGraph<TGraphAverageHourFromWakingWorkBW, TMetafileGraphAverageHourFromWake>(),
            MakeMetafileGraph<TGraphAverageHourFromWakingDayBW, TMetafileGraphAverageHourFromWake>(),
            MakeMetafileGraph<TGraphAverageHourFromWakingAfternoonBW, TMetafileGraphAverageHourFromWake>(),
            MakeMetafileGraph<TGraphAverageHourFromWakingNightBW, TMetafileGraphAverageHourFromWake>()};
    } else {
        FDailyGraph = CreateMaxMinMeanGraph<TDrawMaxMinMeanGraphToMetaFile>(
            device, nullptr, Messages(), hideComplexScores, uninterpreted, FScore, FRecord);
        FHourGraphs = {MakeMetafileGraph<TGraphAverageHourRestWork, TMetafileGraphAverageHour>(),
                       MakeMetafileGraph<TGraphAverageHourRestDay, TMetafileGraphAverageHour>(),
                       MakeMetafileGraph<TGraphAverageHourRestAfternoon, TMetafileGraphAverageHour>(),
                       MakeMetafileGraph<TGraphAverageHourRestNight, TMetafileGraphAverageHour>()};
        FFromWakingGraphs = {
            MakeMetafileGraph<TGraphAverageHourFromWakingWork, TMetafileGraphAverageHourFromWake>(),
            MakeMetafileGraph<TGraphAverageHourFromWakingDay, TMetafileGraphAverageHourFromWake>(),
            MakeMetafileGraph<TGraphAverageHourFromWakingAfternoon, TMetafileGraphAverageHourFromWake>(),
            MakeMetafileGraph<TGraphAverageHourFromWakingNight, TMetafileGraphAverageHourFromWake>()};
    }
    // Printed and screen reports use the same graph classes here. The order is again work, day,
    // afternoon, night, and AddNthDaySection relies on it.
    FNthDayGraphs = {MakeMetafileGraph<TGraphNthDayOfPeriodWork, TMetafileGraphNthDayOfPeriod>(),
                     MakeMetafileGraph<TGraphNthDayOfPeriodDay, TMetafileGraphNthDayOfPeriod>(),
                     MakeMetafileGraph<TGraphNthDayOfPeriodAfternoon, TMetafileGraphNthDayOfPeriod>(),
                     MakeMetafileGraph<TGraphNthDayOfPeriodNight, TMetafileGraphNthDayOfPeriod>()};
    FOnesGraph = MakeMetafileGraph<TGraphOnesNumberPreference, TMetafileGraphNumberPreference>();
    FTensGraph = MakeMetafileGraph<TGraphTensNumberPreference, TMetafileGraphNumberPreference>();

    // One exposure graph per exposure of the score's settings, which the loop below runs over.
    const TInterpretationReadOnly& settings = *FScore->GetInterpreter().GetInterpretationReadOnly();
    const int exposures = settings.GetWorkExposures()->GetCount();
    // A single exposure gets no graph of its own, and none of the extra calculations are run for
    // it.
    const bool perExposure = exposures > 1;
    if (perExposure) {
        // Adds a graph for each exposure before any data is known, so that position n in both
        // lists is exposure n when CreateExposureGraphs looks it up.
        for (int i = 0; i < exposures; ++i) {
            if (FForPrinter) {
                FHourExposureGraphs->Add(
                    MakeMetafileGraph<TGraphAverageHourRestWEBW, TMetafileGraphAverageHourWE>());
                FFromWakingExposureGraphs->Add(MakeMetafileGraph<TGraphAverageHourFromWakingRestWEBW,
                                                                 TMetafileGraphAverageHourFromWakeWE>());
            } else {
                FHourExposureGraphs->Add(
                    MakeMetafileGraph<TGraphAverageHourRestWE, TMetafileGraphAverageHourWE>());
                FFromWakingExposureGraphs->Add(MakeMetafileGraph<TGraphAverageHourFromWakingRestWE,
                                                                 TMetafileGraphAverageHourFromWakeWE>());
            }
        }
    }

    FDailyGraph->Render();
    // The statistics of a score whose calculation did not finish are not fit to draw: its graphs stay
    // without pictures, which no section shows.
    const bool scored = FScore->GetIsCalculated();
    if (scored) {
        for (auto& graph : FFromWakingGraphs) {
            graph->GetGraph()->SetFromWakingData(FRecord, FScore, nullptr, uninterpreted);
            graph->Render(device);
        }
        for (auto& graph : FHourGraphs) {
            graph->GetGraph()->SetAverageHourData(FRecord, FScore, nullptr, uninterpreted);
            graph->Render(device);
        }
        if (perExposure) {
            // Runs from the last exposure to the first because CreateExposureGraphs deletes entry
            // n when it has no work data. With three exposures and no data for the middle one,
            // deleting entry 1 moves the old entry 2 down, but entry 0 is still exposure 0.
            // Counting upwards, the entries after a deleted one would no longer match their
            // exposures.
            for (int n = exposures - 1; n >= 0; --n)
                CreateExposureGraphs(settings, n);
        }
        for (auto& graph : FNthDayGraphs) {
            graph->GetGraph()->SetRecord(FRecord, FScore, nullptr);
            graph->Render(device);
        }
    } else {
        // The entries made above have no pictures, and HourSectionGraphs adds exposure graphs
        // without looking for one, so the lists must be emptied.
        FHourExposureGraphs->Clear();
        FFromWakingExposureGraphs->Clear();
    }
    // These are drawn from the uninterpreted score and outside the condition above, since
    // AddNumberPreference puts both pictures into the report whether or not the score was
    // calculated.
    for (auto* graph : {FOnesGraph.get(), FTensGraph.get()}) {
        graph->GetGraph()->SetRecord(FRecord, uninterpreted, nullptr);
        graph->Render(device);
    }
}

void TSerixReportGenerator::CreateExposureGraphs(const TInterpretationReadOnly& settings, int n)
{
    // Allocated on the heap because the graphs keep pointers into it. Handing the owning pointer
    // to FExposureAnalyses at the end leaves the object where it is, so those pointers stay good.
    auto analysis = std::make_unique<TExposureAnalysis>();
    TExposureAnalysis& a = *analysis;
    a.Settings.GetInterpretation()->Assign(settings);
    IncludeOnly(*a.Settings.GetInterpretation(), n);
    a.Score = ScoreWith(*a.Settings.GetReadOnly());
    a.BaseScore = std::make_unique<TCalculateSerix2bScore>();
    // The settings go in first and the interpretation is switched off afterwards; in the other
    // order SetInterpretation would put it back.
    a.BaseScore->GetInterpreter().SetInterpretation(*a.Settings.GetReadOnly(), *FRecord);
    a.BaseScore->GetInterpreter().GetInterpretation()->SetNoInterpretation();
    a.BaseScore->CalculateForRecord(*FRecord, Messages());

    // Clock hour: the exposure's curves against the record's rest days, by the record's analyses of
    // variance and the exposure's own modal waking hours.
    const TAveragePefByHourByShiftReadOnly& recordHourly = *FScore->GetAveragePefByHourByShift();
    const TAveragePefByHourReadOnly& rest = *recordHourly.GetRest();
    TAveragePefByHourByShift& hourly = *a.Hourly.GetEditable();
    hourly.Assign(*a.Score->GetAveragePefByHourByShift());
    // Must follow the Assign above, which brings the exposure's own analysis of variance along,
    // and must precede the comparisons, which are to use the record's.
    hourly.GetOneWayAnovaEditable()->Assign(*recordHourly.GetOneWayAnova());
    const TModeWakingTimesByShift& waking = hourly.GetModeWakingTimes();
    const qint32 restWaking = waking.GetRest(0)->GetMode();
    hourly.CompareWithRest(*hourly.GetWorkEditable(), rest, waking.GetWork(0)->GetMode(), restWaking);
    hourly.CompareWithRest(*hourly.GetDayShiftEditable(), rest, waking.GetDayShift(0)->GetMode(), restWaking);
    hourly.CompareWithRest(*hourly.GetAfternoonShiftEditable(), rest, waking.GetAfternoonShift(0)->GetMode(),
                           restWaking);
    hourly.CompareWithRest(*hourly.GetNightShiftEditable(), rest, waking.GetNightShift(0)->GetMode(),
                           restWaking);
    hourly.GetWorkAreaDifferences().Calculate(*hourly.GetWork(), rest);
    hourly.GetDayShiftAreaDifferences().Calculate(*hourly.GetDayShift(), rest);
    hourly.GetAfternoonShiftAreaDifferences().Calculate(*hourly.GetAfternoonShift(), rest);
    // The night shift has a calculation of its own by clock hour. From waking, further down, the
    // four curves are treated alike.
    hourly.GetNightShiftAreaDifferences().CalculateNight(*hourly.GetNightShift(), rest);

    const TAveragePefByHourByShiftReadOnly& recordHourlyV2 = *FScore->GetAveragePefByHourByShiftV2();
    const TAveragePefByHourReadOnly& restV2 = *recordHourlyV2.GetRest();
    TAveragePefByHourByShift& hourlyV2 = *a.HourlyV2.GetEditable();
    hourlyV2.Assign(*a.Score->GetAveragePefByHourByShiftV2());
    hourlyV2.GetOneWayAnovaEditable()->Assign(*recordHourlyV2.GetOneWayAnova());
    // The second version of the comparison takes no waking hours, and no areas are calculated for
    // it.
    hourlyV2.CompareWithRestV2(*hourlyV2.GetWorkEditable(), restV2);
    hourlyV2.CompareWithRestV2(*hourlyV2.GetDayShiftEditable(), restV2);
    hourlyV2.CompareWithRestV2(*hourlyV2.GetAfternoonShiftEditable(), restV2);
    hourlyV2.CompareWithRestV2(*hourlyV2.GetNightShiftEditable(), restV2);

    // Taken from the copy in the analysis and not from the settings passed in, so the pointer
    // lives exactly as long as the analysis that the graph draws from.
    const TWorkExposureReadOnly* exposure = a.Settings.GetReadOnly()->GetWorkExposures()->GetItem(n);
    TMetafileGraphAverageHourWE* hourGraph = FHourExposureGraphs->GetMetafileGraph(n);
    hourGraph->GetGraph()->SetExposureData(FRecord, exposure, nullptr, a.HourlyV2.GetReadOnly(),
                                           a.Hourly.GetReadOnly(), a.BaseScore.get(),
                                           FUninterpretedScore.get(), FScore);
    // Whether there is work data is known after the data has been set. The clock-hour and
    // from-waking lists drop their entries independently, so they can end with different lengths,
    // and the graph pointer must not be used once its entry is deleted.
    if (hourGraph->GetGraph()->HasWorkData())
        hourGraph->Render(FDevice);
    else
        FHourExposureGraphs->Delete(n);

    // From waking: both analyses of variance are the record's.
    const TAveragePefByHourFromWakingByShiftReadOnly& recordWaking =
        *FScore->GetAveragePefByHourFromWakingByShift();
    const TAveragePefByHourFromWakingReadOnly& wakingRest = *recordWaking.GetRest();
    TAveragePefByHourFromWakingByShift& fromWaking = *a.FromWaking.GetEditable();
    fromWaking.Assign(*a.Score->GetAveragePefByHourFromWakingByShift());
    // Both analyses are replaced after the Assign, as above. One object holds the results of both
    // versions of the comparison here, which is why the graph below is given one set of averages
    // where the clock-hour graph gets two.
    fromWaking.GetOneWayAnovaEditable()->Assign(*recordWaking.GetOneWayAnova());
    fromWaking.GetOneWayAnovaV2Editable()->Assign(*recordWaking.GetOneWayAnovaV2());
    TAverageWorkPefByHourFromWaking* curves[] = {
        fromWaking.GetWorkEditable(), fromWaking.GetDayShiftEditable(),
        fromWaking.GetAfternoonShiftEditable(), fromWaking.GetNightShiftEditable()};
    for (auto* curve : curves)
        fromWaking.CompareWithRest(*curve, wakingRest);
    for (auto* curve : curves)
        fromWaking.CompareWithRestV2(*curve, wakingRest);
    fromWaking.GetWorkAreaDifferences().CalculateFromWaking(*fromWaking.GetWork(), wakingRest);
    fromWaking.GetDayShiftAreaDifferences().CalculateFromWaking(*fromWaking.GetDayShift(), wakingRest);
    fromWaking.GetAfternoonShiftAreaDifferences().CalculateFromWaking(*fromWaking.GetAfternoonShift(),
                                                                      wakingRest);
    fromWaking.GetNightShiftAreaDifferences().CalculateFromWaking(*fromWaking.GetNightShift(), wakingRest);

    TMetafileGraphAverageHourFromWakeWE* wakingGraph = FFromWakingExposureGraphs->GetMetafileGraph(n);
    wakingGraph->GetGraph()->SetFromWakingExposureData(FRecord, exposure, nullptr, a.FromWaking.GetReadOnly(),
                                                       a.Score.get(), a.BaseScore.get(),
                                                       FUninterpretedScore.get(), FScore);
    if (wakingGraph->GetGraph()->HasWorkData())
        wakingGraph->Render(FDevice);
    else
        FFromWakingExposureGraphs->Delete(n);
    // Kept even when both graphs were deleted, until FreeGraphs clears the list.
    FExposureAnalyses.push_back(std::move(analysis));
}

// Called after a graph is placed, to prepare the values for the next one. The first graph carries
// the section's page break and position; the ones after it get nextType and nextModifiers, so the
// break is not repeated. In the nth-day section, for instance, the first graph has type 0 and the
// following ones type 1.
void TSerixReportGenerator::AfterGraph(int& count, int& type, quint16& modifiers, int nextType,
                                       quint16 nextModifiers)
{
    // At half scale the watermark command is added once in a section, right after its first graph.
    if (count == 0 && IsHalfScale())
        AddWatermarkCommand(*FDocument, WatermarkBitmaps());
    type = nextType;
    modifiers = nextModifiers;
    ++count;
}

bool TSerixReportGenerator::AddGraphSection()
{
    // Returns before anything is appended, so the section that follows can begin on the first
    // page.
    if (!FDailyGraph->HasValidScore())
        return false;
    if (IsHalfScale())
        AddWatermarkCommand(*FDocument, WatermarkBitmaps());
    AddSpacingsCommand(*FDocument, 0, 0, 0, 20, false, false, false, false);
    AddDailyGraph();
    // The legend of the work exposures, side by side in rows.
    TVornReportObjects legend;
    // The legend lists the exposures in the record's own settings, not those of the score being
    // reported.
    const TWorkExposureListReadOnly* exposures =
        FRecord->GetDemographic()->GetInterpretation()->GetWorkExposures();
    for (int i = 0; i < exposures->GetCount(); ++i) {
        const TWorkExposureReadOnly* exposure = exposures->GetItem(i);
        TVornReportObjects entry;
        entry.push_back(MakeBrushCommand(exposure->GetColour(), Qt::SolidPattern));
        entry.push_back(MakePenCommand(0, Qt::SolidLine, 1));
        // The swatch is 50 tenths of a millimetre, a square of 5 mm.
        entry.push_back(MakeDisplayObject(
            MakeRectangleCell(50, 50, false, false, cmtTenthsOfMillimetre, cmtTenthsOfMillimetre), 0, 0));
        // Ends the exposure's colour after its swatch, so that the name beside it is not drawn
        // with that brush.
        entry.push_back(MakeBrushCommand(RGBToColor(255, 255, 255), Qt::NoBrush));
        entry.push_back(MakeDisplayObject(MakeSingleLineTextCell(exposure->GetName(), true, false), 0, 0));
        legend.push_back(MakeDisplayObject(MakeHorizontalList(false, false, std::move(entry)), 0, 0));
    }
    AddStyleCommand(*FDocument, 0);
    AddArrangeHorizontal(*FDocument, cmtPercentOfRemainingWidth, 100, 0, 0, false, false, std::move(legend));
    AddOpinionsAndComments();
    return true;
}

void TSerixReportGenerator::AddDailyGraph()
{
    AddMetafile(*FDocument, FDailyGraph->GetMetafile(), 0, cpCenterWidth, true, true);
}

void TSerixReportGenerator::AddOpinionsAndComments()
{
    const TSerixOpinionListReadOnly* opinions = FRecord->GetOpinions();
    const TSerixCommentListReadOnly* comments = FRecord->GetComments();
    if (opinions->GetCount() == 0 && comments->GetCount() == 0)
        return;
    TVornReportTableFormer former;
    former.SetColumnCount(1);
    former.KeepWithRows = 1;
    former.SplitAcross = false;
    former.SplitDown = true;
    // The rows are collected before the style, table and heading are added, since whether there is
    // anything to show depends on the entries themselves.
    AddOpinionAndCommentRows(former);
    // Every entry deleted, or only comments without a line: no table, which would have no rows.
    if (former.GetRowCount() == 0)
        return;
    AddStyleCommand(*FDocument, 1);
    TVornReportTableObject* table =
        AddTableObject(QStringLiteral("Opinions And Comments"), *FDocument, 0, 0, former);
    AddTableHeading(*table, QStringLiteral("Opinions And Comments"), 10, 0, cpLeftOfPage);
    AddStyleCommand(*FDocument, 0);
}

void TSerixReportGenerator::AddOpinionAndCommentRows(TVornReportTableFormer& former)
{
    const TSerixOpinionListReadOnly* opinions = FRecord->GetOpinions();
    for (int i = 0; i < opinions->GetCount(); ++i) {
        const TSerixOpinionReadOnly* opinion = opinions->GetItem(i);
        // The index passed on counts deleted entries too, because OpinionParagraphs looks the
        // opinion up again in the full list: with opinion 0 deleted, the first row is made for
        // index 1.
        if (!opinion->GetDeleted())
            AddOpinionRow(i, TextLines(opinion->GetOpinion()), former);
    }
    const TSerixCommentListReadOnly* comments = FRecord->GetComments();
    for (int i = 0; i < comments->GetCount(); ++i) {
        const TSerixCommentReadOnly* comment = comments->GetItem(i);
        if (!comment->GetDeleted())
            AddCommentRow(i, TextLines(comment->GetComment()), former);
    }
}

// Stacks the score text and then the lines of the opinion in a single cell. The score text is
// there even when the opinion has no lines, so an opinion that is not deleted gives exactly one
// table row.
std::unique_ptr<TVornReportCell> TSerixReportGenerator::OpinionParagraphs(int index,
                                                                          const QStringList& lines) const
{
    const TSerixOpinionReadOnly* opinion = FRecord->GetOpinions()->GetItem(index);
    TVornReportObjects paragraphs;
    auto paragraph = [](const QString& text) {
        return MakeDisplayObject(
            MakeShrinkingParagraphCell(text, 100, cmtPercentOfRemainingWidth, true, true), 0, 0);
    };
    paragraphs.push_back(paragraph(opinion->GetScoreText()));
    for (const QString& line : lines)
        paragraphs.push_back(paragraph(line));
    return MakeVerticalList(true, true, std::move(paragraphs));
}

void TSerixReportGenerator::AddOpinionRow(int index, const QStringList& lines, TVornReportTableFormer& former)
{
    former.AddRow(
        Row(MakeTableFormerCell(OpinionParagraphs(index, lines), -1, 1, 1,
                                Commands(MakeStyleCommand(0), Spacings(0, 0, 0, 0)), 0, false, false)));
}

void TSerixReportGenerator::AddCommentRow(int, const QStringList& lines, TVornReportTableFormer& former)
{
    // A comment takes one table row for each of its lines, where an opinion stays in one row. A
    // comment without lines adds nothing.
    for (const QString& line : lines)
        former.AddRow(Row(
            MakeParagraphFormerCell(line, 100, 0, cmtPercentOfRemainingWidth, 1, 1, true, true, nullptr, 0)));
}

bool TSerixReportGenerator::AddAverageHourSection(bool newPage)
{
    // The count outlives this section: the from-waking and nth-day sections read it to decide
    // whether they can share a page.
    FHourGraphsAdded = 0;
    quint16 modifiers = 0;
    if (newPage) {
        AddOrientationCommand(*FDocument, false);
        // The page break travels with the first graph and is not a command of its own, so a
        // section without graphs forces no new page.
        modifiers = cpPageDown | cpLeftOfPage | cpTopOfPage;
    }
    if (FForPrinter)
        modifiers |= cpCenterWidth;
    AddSpacingsCommand(*FDocument, 0, 0, 50, 0, false, false, false, false);
    int type = 0;
    for (TMetafileGraph* graph : HourSectionGraphs(FHourGraphs, *FHourExposureGraphs, *FScore)) {
        AddMetafile(*FDocument, graph->GetMetafile(), type, modifiers, true, false);
        AfterGraph(FHourGraphsAdded, type, modifiers, 0, 0);
    }
    return FHourGraphsAdded > 0;
}

bool TSerixReportGenerator::AddAverageHourFromWakingSection(bool newPage)
{
    FFromWakingGraphsAdded = 0;
    quint16 modifiers = cpLeftOfPage | cpCenterWidth;
    // On paper a single clock-hour graph shares its page with these.
    if (newPage && (!FHourSectionAdded || FHourGraphsAdded > 1 || !FForPrinter)) {
        // Reached when something stands before this section and the page cannot be shared: there
        // is no clock-hour graph, there are two or more, or the report is for the screen. A
        // printed report with exactly one clock-hour graph skips this and carries on below it.
        AddOrientationCommand(*FDocument, false);
        modifiers |= cpPageDown | cpTopOfPage;
    }
    int type = 0;
    for (TMetafileGraph* graph : HourSectionGraphs(FFromWakingGraphs, *FFromWakingExposureGraphs, *FScore)) {
        AddMetafile(*FDocument, graph->GetMetafile(), type, modifiers, true, false);
        AfterGraph(FFromWakingGraphsAdded, type, modifiers, 0, cpLeftOfPage | cpCenterWidth);
    }
    return FFromWakingGraphsAdded > 0;
}

bool TSerixReportGenerator::AddNthDaySection(bool newPage)
{
    FNthDayGraphsAdded = 0;
    const int shiftKinds = FScore->GetPseudoDays()->CountShiftKinds();
    std::vector<TMetafileGraph*> graphs;
    // As with the hour graphs, the combined work graph needs more than one kind of shift. There is
    // no fallback to rest days here, because the graphs show days within a period of work.
    if (FNthDayGraphs[0]->GetMetafile() && shiftKinds > 1 && FNthDayGraphs[0]->GetGraph()->HasPeriodData())
        graphs.push_back(FNthDayGraphs[0].get());
    for (int i = 1; i < 4; ++i) {
        if (FNthDayGraphs[i]->GetMetafile() && FNthDayGraphs[i]->GetGraph()->HasPeriodData())
            graphs.push_back(FNthDayGraphs[i].get());
    }
    // Landscape only for pages that hold these graphs: the conclusions after an empty section stay in
    // the orientation they start in.
    if (graphs.empty())
        return false;
    AddOrientationCommand(*FDocument, true);
    quint16 modifiers = 0;
    bool splitDown = true;
    // Three layouts follow. A section that opens the report needs no break; a printed one after at
    // most one clock-hour and at most one from-waking graph gets no forced break; any other starts
    // a new page.
    if (!newPage) {
        modifiers = FForPrinter ? cpCenterHeight : 0;
    } else if ((FHourSectionAdded || FFromWakingSectionAdded) && FHourGraphsAdded <= 1 &&
               FFromWakingGraphsAdded <= 1 && FForPrinter) {
        // No page break is demanded here, and splitting downwards is turned off for these graphs.
        modifiers = cpLeftOfPage | cpCenterWidth | cpLeftIfDown | cpCenterHeightIfDown;
        splitDown = false;
    } else {
        modifiers = cpPageDown | cpLeftOfPage | cpTopOfPage;
        if (FForPrinter)
            modifiers |= cpCenterHeight;
    }
    AddStyleCommand(*FDocument, 0);
    int type = 0;
    for (TMetafileGraph* graph : graphs) {
        AddMetafile(*FDocument, graph->GetMetafile(), type, modifiers, false, splitDown);
        AfterGraph(FNthDayGraphsAdded, type, modifiers, 1, 0);
    }
    return true;
}

// This section is added whatever the others did, so even a record without a usable score gets its
// details, data summary and a scores heading.
bool TSerixReportGenerator::AddConclusionsSection(bool newPage)
{
    AddPatientDetails(newPage);
    AddDataSummary();
    AddScores();
    return true;
}

void TSerixReportGenerator::AddPatientDetails(bool newPage)
{
    const TDemographicReadOnly& header = *FRecord->GetDemographic();
    const TSpirometryListReadOnly& timeline = *FRecord->GetTimeline();
    TVornReportTableFormer former;
    former.SetColumnCount(2);
    former.KeepWithRows = 1;
    former.SplitAcross = true;
    former.SplitDown = true;
    auto label = [](const QString& text) {
        return MakeSingleLineTextFormerCell(text, 19, 1, 1, false, false, nullptr, 0);
    };
    // The first helper lets a long value run over several lines, the second keeps the value on one
    // line. Most values get a row when they are not empty; the dates, the predicted value and the
    // interpretation have one in any case.
    auto paragraph = [&](const QString& name, const QString& value) {
        former.AddRow(Row(label(name), MakeParagraphFormerCell(value, 100, 17, cmtPercentOfRemainingWidth, 1,
                                                               1, true, true, nullptr, 0)));
    };
    auto line = [&](const QString& name, const QString& value) {
        former.AddRow(
            Row(label(name), MakeSingleLineTextFormerCell(value, 17, 1, 1, true, false, nullptr, 0)));
    };
    if (!header.GetFullName().isEmpty())
        paragraph(QStringLiteral("Name"), header.GetFullName());
    if (!header.GetPatientID().isEmpty())
        line(QStringLiteral("Patient ID"), header.GetPatientID());
    line(QStringLiteral("Dates"), FormatDateTime(QStringLiteral("dd/mm/yyyy - "), timeline.GetFirstDate()) +
                                      FormatDateTime(QStringLiteral("dd/mm/yyyy"), timeline.GetLastDate()));
    if (!header.GetMeterTypeText().isEmpty())
        paragraph(QStringLiteral("Meter"), header.GetMeterTypeText());
    if (!header.GetExposure().isEmpty())
        line(QStringLiteral("Exposure"), header.GetExposure());
    if (!header.GetWorkplace().isEmpty())
        paragraph(QStringLiteral("Workplace"), header.GetWorkplace());
    const QString jobs = Joined(header.GetJobs());
    if (!jobs.isEmpty())
        paragraph(QStringLiteral("Jobs"), jobs);
    line(QStringLiteral("Predicted"), header.FormatPredictedForReadingType());
    const QString treatments = Joined(header.GetTreatments());
    if (!treatments.isEmpty())
        paragraph(QStringLiteral("Treatments"), treatments);
    if (header.GetAgents()->GetCount() > 0)
        paragraph(QStringLiteral("Agents"), header.GetAgentsText());
    const bool advanced = ModeAtLeast(uimAdvanced);
    if (advanced && header.GetInstruction() != 0)
        paragraph(QStringLiteral("Instruction"), InstructionTypeToString(header.GetInstruction()));
    // The interpretation described is the one the score was calculated with. Below advanced mode
    // the text says no more than whether days were interpreted.
    const TInterpretationReadOnly& settings = *FScore->GetInterpreter().GetInterpretationReadOnly();
    QString interpretation;
    if (advanced)
        interpretation = header.GetReadingTypeName() + QStringLiteral(", ") + settings.GetSummaryText();
    else if (settings.GetDayInterpretation())
        interpretation = QStringLiteral("Pseudo Day \"Interpreted\"");
    else
        interpretation = QStringLiteral("No \"interpretation\"");
    paragraph(QStringLiteral("\"Interpretation\""), interpretation);

    quint16 modifiers = 0;
    if (newPage) {
        AddOrientationCommand(*FDocument, false);
        modifiers = cpPageDown | cpLeftOfReport | cpTopOfPage;
    }
    AddStyleCommand(*FDocument, 1);
    TVornReportTableObject* table =
        AddTableObject(QStringLiteral("Patient Details"), *FDocument, 0, 0, former);
    // The page break is given to the heading, so the heading moves to the new page along with its
    // table.
    AddTableHeading(*table, QStringLiteral("Patient Details"), 10, 0, modifiers);
    // This section has no graphs and so no AfterGraph to add the half-scale watermark; the table's
    // header carries it instead.
    if (IsHalfScale())
        table->AddHeaderCommand(MakeWatermarkCommand(WatermarkBitmaps()));
}

void TSerixReportGenerator::AddDataSummary()
{
    AddQuality();
    AddNumberPreference();
    AddDiurnalVariation();
    if (FRecord->GetDemographic()->GetInterpretation()->GetWorkExposures()->GetCount() > 1)
        AddWorkExposuresTable();
}

void TSerixReportGenerator::AddQuality()
{
    AddStyleCommand(*FDocument, 1);
    // Keeps the heading with the lines below it. The list of outliers is added after the end of
    // this group and may fall on another page.
    FDocument->StartKeepTogether(true, false);
    AddHeading(*FDocument, QStringLiteral("Quality"), 10, 0, 0);
    const TSerixQuality& quality = FScore->GetQuality();
    if (HasValues(FScore->GetShiftData().GetWorkStatistics()) && quality.GetQualityCalculated()) {
        AddStyleCommand(*FDocument, 0);
        // The three judgements on the score are printed when they are not optimal; a good result
        // adds no line. They need work days and a finished quality calculation.
        if (!quality.GetScoreQualityOptimal()) {
            AddFullWidthParagraph(*FDocument, quality.GetScoreQualityText());
            AddSpacingsCommand(*FDocument, 0, 0, 0, 0, false, false, false, false);
        }
        if (!quality.GetABCQualityOptimal()) {
            AddFullWidthParagraph(*FDocument, quality.GetABCQualityText());
            AddSpacingsCommand(*FDocument, 0, 0, 0, 0, false, false, false, false);
        }
        if (!quality.GetTimepointQualityOptimal())
            AddFullWidthParagraph(*FDocument, quality.GetTimepointQualityText());
    }
    AddStyleCommand(*FDocument, 0);
    // From here the lines concern the readings themselves, so they come from the uninterpreted
    // score and appear even when the record has no work days.
    const TSerixQuality& data = FUninterpretedScore->GetQuality();
    if (data.GetQualityCalculated()) {
        if (!data.GetSlopeText().isEmpty())
            AddFullWidthParagraph(*FDocument, data.GetSlopeText());
        if (!data.GetRoundingText().isEmpty())
            AddFullWidthParagraph(*FDocument, data.GetRoundingText());
    }
    const TSerixSuspectPatternAnalysis& patterns = FUninterpretedScore->GetSuspectPatterns();
    for (int i = 0; i < patterns.GetPatternStartDays()->GetCount(); ++i)
        AddFullWidthParagraph(*FDocument, patterns.GetPatternText(i));
    FDocument->EndKeepTogether();
    AddOutliers();
}

void TSerixReportGenerator::AddOutliers()
{
    const QString summary = FUninterpretedScore->GetExtremeReadings().GetSummaryText();
    if (!summary.isEmpty())
        AddFullWidthParagraph(*FDocument, summary);
}

// Adds a line with start day, end day and text for each explanation of kind 0 or 1 and passes over
// the others. Without a day interpretation there is nothing to explain and nothing is added.
void TSerixReportGenerator::AddExplanations()
{
    const TKestinInterpretation* days = FScore->GetInterpreter().GetKestinInterpretation();
    if (!days)
        return;
    const TExplanationList& explanations = days->GetExplanations();
    for (int i = 0; i < explanations.GetCount(); ++i) {
        const TExplanationObject& e = *explanations.GetItem(i);
        if (e.Kind != 0 && e.Kind != 1)
            continue;
        AddParagraph(*FDocument,
                     FormatDateTime(QStringLiteral("dd/mm"), e.StartTime) + QStringLiteral(" - ") +
                         FormatDateTime(QStringLiteral("dd/mm"), e.EndTime) + QStringLiteral(", ") + e.Text,
                     100, cmtPercentOfPageWidth, 0, 0, false, false);
    }
}

void TSerixReportGenerator::AddNumberPreference()
{
    AddStyleCommand(*FDocument, 2);
    TVornReportTableFormer former;
    former.SetColumnCount(2);
    // Both pictures stand in one row; the spacing of 100 to the right of the first keeps them
    // apart.
    former.AddRow(Row(MakeTableFormerCell(MakeMetafileCell(FOnesGraph->GetMetafile(), false, false), -1, 1, 1,
                                          Spacings(0, 100, 0, 0), 0, false, false),
                      MakeTableFormerCell(MakeMetafileCell(FTensGraph->GetMetafile(), false, false), -1, 1, 1,
                                          nullptr, 0, false, false)));
    TVornReportTableObject* table =
        AddTableObject(QStringLiteral("Number Preference"), *FDocument, 0, 0, former);
    AddTableHeading(*table, QStringLiteral("Number Preference"), 11, 0, 0);
    // Added after the heading, so the heading keeps the style that was set in the document before
    // the table.
    table->AddHeaderCommand(MakeStyleCommand(16));
    table->AddHeaderCommand(MakeIndentationCommand(3));
}

void TSerixReportGenerator::AddDiurnalVariation()
{
    // Rest days or work days alone are enough for the table. With neither, the heading is still
    // printed, followed by a sentence in place of the numbers.
    const TShiftData& shifts = FScore->GetShiftData();
    if (HasValues(shifts.GetRestStatistics()) || HasValues(shifts.GetWorkStatistics())) {
        AddDiurnalVariationTable();
        return;
    }
    AddStyleCommand(*FDocument, 2);
    AddHeading(*FDocument, QStringLiteral("Diurnal Variation"), 11, 0, 0);
    AddStyleCommand(*FDocument, 0);
    AddFullWidthParagraph(*FDocument, QStringLiteral("Not enough data to calculate diurnal variations."));
}

void TSerixReportGenerator::AddDiurnalVariationTable()
{
    const TShiftData& shifts = FScore->GetShiftData();
    // One flag picks both the figures and the title above them, so the two cannot disagree. A
    // predicted value of 0 means that there is none.
    const bool byPredicted = FRecord->GetDemographic()->GetPredictedForReadingType() != 0;
    const TMeanExtendedByShiftReadOnly& dv =
        byPredicted ? *shifts.GetDiurnalVariationByPredicted() : *shifts.GetDiurnalVariationByRecordMean();
    TVornReportTableFormer former;
    former.SetColumnCount(5);
    former.SetRowCount(2);
    former.KeepWithRows = 3;
    former.SplitAcross = false;
    former.SplitDown = true;
    auto text = [](const QString& t, int style) {
        return MakeSingleLineTextFormerCell(t, style, 1, 1, false, false, nullptr, 0);
    };
    // The header cells overlap several positions: the blank corner and the vertical rule cover two
    // rows, and the title covers the three columns Min, Mean and Max. The positions they cover are
    // therefore not set.
    former.setCell(0, 0, MakeSingleLineTextFormerCell(QString(), 17, 1, 2, false, false, nullptr, 0));
    former.setCell(0, 1, MakeVerticalRuleFormerCell(21, 2, false, false));
    former.setCell(0, 2,
                   MakeSingleLineTextFormerCell(byPredicted ? QStringLiteral("By Predicted")
                                                            : QStringLiteral("By Whole Record Mean"),
                                                17, 3, 1, false, false, nullptr, 0));
    former.setCell(1, 2,
                   MakeSingleLineTextFormerCell(QStringLiteral("Min"), -1, 1, 1, false, false,
                                                Commands(MakeStyleCommand(17), Spacings(20, 70, 1, 1)), 0));
    former.setCell(1, 3, text(QStringLiteral("Mean"), 17));
    former.setCell(1, 4, text(QStringLiteral("Max"), 17));
    former.AppendRowCell(21, true);
    // Adds a body row with the values rounded to whole numbers. The empty second cell keeps them
    // in line under Min, Mean and Max.
    auto row = [&](const QString& name, const TExtendedMaxMinMeanTotalSDReadOnly& values) {
        former.AddRow(Row(text(name, 17), EmptyCell(), text(Fixed("%.0f", values.GetMin()), 17),
                          text(Fixed("%.0f", values.GetMean()), 20),
                          text(Fixed("%.0f", values.GetMax()), 17)));
    };
    const bool rest = HasValues(shifts.GetRestStatistics());
    if (rest || HasValues(shifts.GetWorkStatistics()))
        row(QStringLiteral("Whole Record"), *dv.GetWholeRecord());
    // With one kind of shift the row of that shift already gives the work days, so the combined
    // row appears from two kinds upwards.
    if (FScore->GetPseudoDays()->CountShiftKinds() > 1)
        row(QStringLiteral("Work Days"), *dv.GetWork());
    if (HasValues(shifts.GetDayShiftStatistics()))
        row(QStringLiteral("Day Shift Days"), *dv.GetDayShift());
    if (HasValues(shifts.GetAfternoonShiftStatistics()))
        row(QStringLiteral("Afternoon Shift Days"), *dv.GetAfternoonShift());
    if (HasValues(shifts.GetNightShiftStatistics()))
        row(QStringLiteral("Night Shift Days"), *dv.GetNightShift());
    if (rest)
        row(QStringLiteral("Rest Days"), *dv.GetRest());
    AddStyleCommand(*FDocument, 2);
    TVornReportTableObject* table =
        AddTableObject(QStringLiteral("Diurnal Variation"), *FDocument, 0, 0, former);
    AddTableHeading(*table, QStringLiteral("Diurnal Variation"), 11, 0, 0);
    table->AddHeaderCommand(MakeStyleCommand(16));
    table->AddHeaderCommand(MakeIndentationCommand(3));
}

void TSerixReportGenerator::AddWorkExposuresTable()
{
    const TDemographicReadOnly& header = *FRecord->GetDemographic();
    const TInterpretationReadOnly& settings = *FScore->GetInterpreter().GetInterpretationReadOnly();
    const TWorkExposureListReadOnly& exposures = *settings.GetWorkExposures();
    const Single predicted = header.GetPredictedForReadingType();
    TVornReportTableFormer former;
    // Four columns of content and the three vertical rules between them; the body rows put empty
    // cells where the rules stand.
    former.SetColumnCount(7);
    former.KeepWithRows = 3;
    former.SplitAcross = false;
    former.SplitDown = true;
    auto label = [](const QString& t) {
        return MakeSingleLineTextFormerCell(t, 17, 1, 1, false, false, nullptr, 0);
    };
    auto separator = [] { return MakeVerticalRuleFormerCell(21, 1, false, false); };
    former.AddRow(Row(label(QStringLiteral("Name")), separator(), label(QStringLiteral("Colour")),
                      separator(), label(QStringLiteral("Rest - Work")), separator(),
                      label(QStringLiteral("Number of Work Days"))));
    former.AppendRowCell(21, true);
    const int count = exposures.GetCount();
    for (int i = 0; i < count; ++i) {
        TInterpretationContainer only;
        only.GetInterpretation()->Assign(settings);
        IncludeOnly(*only.GetInterpretation(), i);
        // Each exposure is scored alone, so its row does not depend on which exposures the
        // report's own settings include.
        const std::unique_ptr<TCalculateSerix2bScore> score = ScoreWith(*only.GetReadOnly());
        const TExtendedMaxMinMeanTotalSDReadOnly* work = score->GetShiftData().GetWorkStatistics();
        // Work days come from this exposure's score and rest days from the score of the whole
        // report, so the rows share one rest value. An exposure without work days counts as a
        // difference of 0.
        const Extended difference =
            HasValues(work) ? FScore->GetShiftData().GetRestStatistics()->GetMean() - work->GetMean() : 0;
        // With a predicted value the difference is shown as a share of it: a difference of 25 at a
        // predicted 500 is 25 / (500 * 0.01), shown as 5.00%. Without one it is shown in the units
        // of the reading.
        const QString text = predicted != 0 ? Fixed("%.2f%%", difference / (predicted * 0.01))
                                            : header.FormatReading(static_cast<Single>(difference)) +
                                                  QStringLiteral(" ") + header.GetReadingTypeUnits();
        // The outer rows get more room at the edges of the table. For three rows the top and
        // bottom spacings of the text are 10 and 1, 1 and 1, 1 and 10; those of the colour swatch
        // are 10 and 5, 5 and 5, 5 and 10.
        const bool first = i == 0;
        const bool last = i == count - 1;
        const int top = first ? 10 : 1;
        const int bottom = first ? 1 : (last ? 10 : 1);
        const int swatchTop = first ? 10 : 5;
        const int swatchBottom = first ? 5 : (last ? 10 : 5);
        // Read from the settings of the report and not from the copy scored above, in which this
        // exposure is always included and would always be marked "(in)".
        const TWorkExposureReadOnly& exposure = *exposures.GetItem(i);
        const TColor colour = exposure.GetColour();
        former.AddRow(Row(
            MakeShrinkingParagraphFormerCell(
                exposure.GetName() +
                    BooleanToText(exposure.GetIncluded(), QStringLiteral(" (in)"), QStringLiteral(" (out)")),
                700, -1, cmtTenthsOfMillimetre, Commands(MakeStyleCommand(17), Spacings(20, 20, top, bottom)),
                0, 1, 1, true, true),
            EmptyCell(),
            MakeTableFormerCell(
                MakeRectangleCell(50, 50, false, false, cmtTenthsOfMillimetre, cmtTenthsOfMillimetre), -1, 1,
                1,
                Commands(MakeBrushCommand(colour, Qt::SolidPattern), MakePenCommand(colour, Qt::SolidLine, 1),
                         Spacings(10, 10, swatchTop, swatchBottom)),
                0, false, false),
            EmptyCell(),
            MakeSingleLineTextFormerCell(text, -1, 1, 1, false, false,
                                         Commands(MakeStyleCommand(17), Spacings(20, 20, top, bottom)), 0),
            EmptyCell(),
            MakeSingleLineTextFormerCell(
                Format(
                    QStringLiteral("%d"),
                    {static_cast<long long>(score->GetShiftData().GetPeriodLengths().GetWork()->GetTotal())}),
                -1, 1, 1, false, false, Commands(MakeStyleCommand(17), Spacings(20, 20, top, bottom)), 0)));
    }
    AddStyleCommand(*FDocument, 2);
    TVornReportTableObject* table =
        AddTableObject(QStringLiteral("Work Exposures"), *FDocument, 0, 0, former);
    AddTableHeading(*table, QStringLiteral("Work Exposures"), 11, 0, 0);
    table->AddHeaderCommand(MakeStyleCommand(16));
    table->AddHeaderCommand(MakeIndentationCommand(3));
}

void TSerixReportGenerator::AddScores()
{
    // Without values on work days there is nothing to compare with rest. The section then shrinks
    // to the heading and the opinions, or a sentence when there are none, and the warnings are
    // left out too.
    if (HasValues(FScore->GetShiftData().GetWorkStatistics())) {
        AddScoreDetails();
        AddInterpretationWarnings();
        return;
    }
    AddStyleCommand(*FDocument, 1);
    FDocument->StartKeepTogether(true, false);
    AddHeading(*FDocument, QStringLiteral("Scores"), 10, 0, cpLeftOfPage);
    AddStyleCommand(*FDocument, 0);
    const TSerixOpinionReadOnlyObjectListReadOnly& opinions = *FRecord->GetOpinionsReadOnlyObjectList();
    if (opinions.GetCount() == 0)
        AddFullWidthParagraph(*FDocument, QStringLiteral("Not enough data to calculate scores."));
    for (int i = 0; i < opinions.GetCount(); ++i)
        AddFullWidthParagraph(*FDocument, OpinionLine(*opinions.GetItem(i)));
    FDocument->EndKeepTogether();
}

void TSerixReportGenerator::AddScoreDetails()
{
    const TDemographicReadOnly& header = *FRecord->GetDemographic();
    const TSerixQuality& quality = FScore->GetQuality();
    const QString readingName = header.GetReadingTypeName();
    const QString units = header.GetReadingTypeUnits();
    const bool pef = header.GetInterpretation()->GetReadingType() == rtPEF;
    // The mode decides what is added to the plain scores: basic mode puts explaining sentences
    // under them, research mode adds further scores. The modes in between get neither.
    const bool basic = ModeAtMost(uimBasic);
    const bool research = ModeAtLeast(uimResearch);
    const bool hasPredictedPef = header.GetPredicted(rtPEF) != 0;
    const bool scoreOptimal = quality.GetScoreQualityOptimal();
    const bool abcOptimal = quality.GetABCQualityOptimal();
    const QString suboptimal = abcOptimal ? QString() : QStringLiteral(" (suboptimal data)");

    TVornReportTableFormer former;
    former.SetColumnCount(2);
    former.KeepWithRows = 2;
    former.SplitAcross = false;
    former.SplitDown = true;
    // Puts a blank row before each score but the first. The blank cell spans both columns, so the
    // second place in that row is null.
    auto row = [&](const QString& label, const QString& value, int labelLeft) {
        if (former.GetRowCount() > 0)
            former.AddRow(
                Row(MakeSingleLineTextFormerCell(QString(), 0, 2, 1, false, false, nullptr, 0), nullptr));
        former.AddRow(
            Row(MakeParagraphFormerCell(label, 70, -1, cmtPercentOfPageWidth, 1, 1, true, true,
                                        Commands(MakeStyleCommand(17), Spacings(labelLeft, 70, 0, 0)), 0),
                MakeSingleLineTextFormerCell(value, -1, 1, 1, false, false,
                                             Commands(MakeStyleCommand(20), Spacings(20, 70, 0, 0)), 0)));
    };
    // Adds an indented line across both columns under the score. Empty texts are passed over here,
    // which lets the sentence functions return nothing when they have nothing to say.
    auto sentence = [&](const QString& text) {
        if (text.isEmpty())
            return;
        former.AddRow(
            Row(MakeParagraphFormerCell(text, 100, -1, cmtPercentOfRemainingWidth, 2, 1, true, true,
                                        Commands(MakeStyleCommand(0), Spacings(100, 0, 10, 0, true)), 0),
                nullptr));
    };

    row(QStringLiteral("Serix score"), Fixed("%.2f", FScore->GetAllComplexesScore()), 0);
    if (research)
        row(QStringLiteral("Serix score, Highest 3 consecutive quality complexes"),
            Fixed("%.2f", FScore->GetHighestThreeConsecutiveQualityScore()), 20);
    // The days of the score decide between the two forms. Without a predicted value the difference
    // is given in the units of the reading, otherwise as a percentage of the predicted value. The
    // sentences are limited to PEF, as each form has its own cut-off.
    if (FScore->GetPseudoDays()->GetPredictedValue() == 0) {
        const Single difference = FScore->GetRestMinusWork();
        row(QStringLiteral("Rest - Work ") + readingName + QStringLiteral(" Difference Absolute"),
            header.FormatReading(difference) + QStringLiteral(" ") + units, 0);
        if (basic && pef)
            sentence(AbsoluteDifferenceSentence(scoreOptimal, difference));
    } else {
        const Single percent = FScore->GetRestMinusWorkPercentPredicted();
        row(QStringLiteral("Rest - Work ") + readingName + QStringLiteral(" Difference Percent Predicted"),
            Fixed("%.2f%%", percent), 0);
        if (basic && pef && hasPredictedPef)
            sentence(PercentPredictedSentence(scoreOptimal, percent));
    }
    if (research)
        row(QStringLiteral("ABC (Area Between Curves) Clock Time") + suboptimal,
            Fixed("%.2f",
                  FScore->GetAveragePefByHourByShift()->GetDayShiftAreaDifferences().GetMeanPerHour()),
            20);
    // The ABC score is the mean area per hour for the day shift, counted from waking. Research
    // mode also shows the one by clock time, in the row above.
    const Extended abc =
        FScore->GetAveragePefByHourFromWakingByShift()->GetDayShiftAreaDifferences().GetMeanPerHour();
    row(QStringLiteral("ABC (Area Between Curves) score") + suboptimal, Fixed("%.2f", abc), 20);
    // The quality is tested here because both sentences of AbcScoreSentence are about optimal
    // data; suboptimal data gets a note in the label instead.
    if (basic && pef && hasPredictedPef && abcOptimal)
        sentence(AbcScoreSentence(abc));
    // With data fit for the timepoint analysis the verdict stands beside a label. Otherwise the
    // verdict text takes the full width without a label, and no sentence follows it.
    if (quality.GetTimepointQualityOptimal()) {
        row(QStringLiteral("Timepoint Analysis:"), quality.GetTimepointVerdict(), 20);
        if (basic)
            sentence(TimepointSentence(TimepointResult(*FScore)));
    } else {
        former.AddRow(
            Row(MakeSingleLineTextFormerCell(QString(), 0, 2, 1, false, false, nullptr, 0), nullptr));
        former.AddRow(Row(MakeParagraphFormerCell(quality.GetTimepointVerdict(), 100, -1,
                                                  cmtPercentOfRemainingWidth, 2, 1, true, true,
                                                  Commands(MakeStyleCommand(17), Spacings(20, 70, 0, 0)), 0),
                          nullptr));
    }

    AddStyleCommand(*FDocument, 1);
    TVornReportTableObject* table = AddTableObject(QStringLiteral("Scores"), *FDocument, 0, 0, former);
    AddTableHeading(*table, QStringLiteral("Scores"), 10, 0, 0);
    table->AddHeaderCommand(MakeStyleCommand(16));
    const TSerixOpinionReadOnlyObjectListReadOnly& opinions = *FRecord->GetOpinionsReadOnlyObjectList();
    // The opinions go into the header, after the heading and before the calculated scores.
    for (int i = 0; i < opinions.GetCount(); ++i)
        AddHeaderParagraph(*table, OpinionLine(*opinions.GetItem(i)));
    if (!research) {
        table->AddHeaderCommand(MakeStyleCommand(7));
        if (pef)
            AddHeaderParagraph(*table, SerixScoreSentence(scoreOptimal, FScore->GetAllComplexesScore()));
        // Written as not greater than zero, so that a negative predicted value counts as missing
        // as well as 0.
        if (!(header.GetPredictedForReadingType() > 0))
            AddHeaderParagraph(*table, QStringLiteral("There is no predicted ") + readingName +
                                           QStringLiteral(" for this record."));
    }
}

void TSerixReportGenerator::AddInterpretationWarnings()
{
    const TInterpretationReadOnly& settings = *FScore->GetInterpreter().GetInterpretationReadOnly();
    AddStyleCommand(*FDocument, 7);
    // At most one of these warnings is printed. The research one goes before the others whatever
    // the mode; after that the mode decides which recommendation the settings are measured
    // against, the general one or the one for basic mode.
    if (settings.IsResearchInterpretation())
        AddFullWidthParagraph(
            *FDocument, QStringLiteral("Research \"Interpretation\" Warning - this \"interpretation\" is for "
                                       "research purposes only and should not be used clinically"));
    else if (ModeAtLeast(uimAdvanced)) {
        if (!settings.IsAsRecommended())
            AddFullWidthParagraph(
                *FDocument,
                QStringLiteral("Warning - the \"interpretation\" is not as recommended by Serix"));
    } else if (!settings.IsAsRecommendedForBasicMode()) {
        AddNotRecommendedWarning();
    }
    if (FRecord->GetDemographic()->GetInterpretation()->GetReadingType() != rtPEF) {
        // Set again because AddNotRecommendedWarning may have left the document in style 0.
        AddStyleCommand(*FDocument, 7);
        AddFullWidthParagraph(*FDocument, QStringLiteral("Warning - Serix was set up using PEF data. The "
                                                         "sensitivity and specificity on other types of data "
                                                         "is not known."));
    }
}

void TSerixReportGenerator::AddNotRecommendedWarning()
{
    // The words are those of the advanced mode warning, but in style 0. The style stays in force
    // afterwards, so whoever adds text next has to set its own.
    AddStyleCommand(*FDocument, 0);
    AddFullWidthParagraph(*FDocument,
                          QStringLiteral("Warning - the \"interpretation\" is not as recommended by Serix"));
}
