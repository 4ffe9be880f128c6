#pragma once
// The style classes of the system's reports, the footer that every printed page of a record carries, and
// the record report generator: one record, its score and its graphs drawn into metafiles turned into one
// report document of five sections.

#include "sxcanvas.h"
#include "vornreportdrawingobjects.h"
#include "vornreportstyles.h"

#include <array>
#include <memory>
#include <vector>

class IProcessUserMessage;
class TAveragePefByHourByShiftContainer;
class TAveragePefByHourFromWakingByShiftContainer;
class TCalculateSerix2bScore;
class TDrawMaxMinMeanGraphToMetaFile;
class TInterpretationReadOnly;
class TMetafileGraph;
class TMetafileGraphAverageHour;
class TMetafileGraphAverageHourFromWake;
class TMetafileGraphAverageHourFromWakeWEList;
class TMetafileGraphAverageHourWEList;
class TMetafileGraphNthDayOfPeriod;
class TMetafileGraphNumberPreference;
class TProcessMessageInPopup;
class TSpirometryRecordContainer;
class TSpirometryRecordReadOnly;
class TVornReportCell;
class TVornReportDocument;
class TVornReportDrawer;
class TVornReportTableFormer;

// The record's score without interpretation (its "no interpretation" settings, marked readings excluded
// as its own settings say), the messages to the sink. Raises "Could not solar interpret data." when the
// calculation had to change those settings.
std::unique_ptr<TCalculateSerix2bScore> UninterpretedScore(const TSpirometryRecordReadOnly& record,
                                                           IProcessUserMessage* sink);

// The default table of 28 styles.
class TSerixStyle : public TVornReportStyleDefault
{
};

// The daily maximum/minimum/mean graph printout.
class TMaxMinMeanStyle : public TSerixStyle
{
};

// The average workplace report.
class TWorkplaceStyle : public TSerixStyle
{
};

// The serial plot report.
class TSerialStyle : public TSerixStyle
{
};

// The record report: the default table with tighter spacings, smaller headings and lighter grey value
// cells (styles 0, 1, 2, 7, 10, 11, 16, 17, 19 and 20); also the base of the audit report styles.
class TReportStyle : public TSerixStyle
{
public:
    void Setup(int dpi) override;

private:
    // The default's font with another size.
    void SetStyleFontSize(int number, int dpi, int size);
};

// The record's footer: the dates, name, id, meter type, exposure, jobs and workplace (each with its
// fall-back), the page number right-aligned and where questions are answered.
void AddRecordPageFooter(TVornReportHeaderFooter& footer, const TSpirometryRecordReadOnly& record);
// The summary line of the footer.
QString RecordFooterSummary(const TSpirometryRecordReadOnly& record);

// The lines of a text as a string list takes them: line breaks CR LF, LF or CR, no empty line after a
// final break.
QStringList TextLines(const QString& text);

// The predictive sentences of the record report's scores. An empty text means no sentence.
// The rest-minus-work difference in the reading type's units, against 15.7.
QString AbsoluteDifferenceSentence(bool optimal, double difference);
// The rest-minus-work difference in percent of predicted, against 3.3.
QString PercentPredictedSentence(bool optimal, double percent);
// The area between the curves from waking, against 15; only shown for optimal ABC quality.
QString AbcScoreSentence(double abc);
// The timepoint result: 1 positive, 2 negative, anything else no sentence.
QString TimepointSentence(int result);
// The all-complexes score, against 2.5.
QString SerixScoreSentence(bool optimal, double score);

// The record report. The record score is the window's and only read; the uninterpreted score (the record
// with every manipulation of the interpretation off but the exclusion of marked readings) is the
// generator's own, as are the graphs, the document and the previous document, which lives until the next
// Reset so that the live controls of the pages built from it outlive a rebuild started by one of them.
class TSerixReportGenerator
{
public:
    // A new style, an empty document, no previous document, no drawer, no graphs.
    TSerixReportGenerator();
    virtual ~TSerixReportGenerator();
    TSerixReportGenerator(const TSerixReportGenerator&) = delete;
    TSerixReportGenerator& operator=(const TSerixReportGenerator&) = delete;

    // The container and the score are borrowed and must outlive the document; the device is the one the
    // report will be drawn on.
    virtual void BuildReport(TSpirometryRecordContainer& container, const TCalculateSerix2bScore& score,
                             bool hideComplexScores, const TReferenceDevice& device, bool forPrinter);

    // Where the score calculations report; borrowed. A printer build without one shows its messages in
    // pop-ups of its own.
    void SetMessageSink(IProcessUserMessage* sink) { FUserMessages = sink; }

    TVornReportDocument* GetDocument() const { return FDocument.get(); }
    TVornReportDocument* GetPreviousDocument() const { return FPreviousDocument.get(); }
    TReportStyle& GetStyle() const { return *FStyle; }
    TVornReportDrawer* GetReportDrawer() const { return FDrawer.get(); }
    const TCalculateSerix2bScore* GetUninterpretedScore() const { return FUninterpretedScore.get(); }
    TDrawMaxMinMeanGraphToMetaFile* GetDailyGraph() const { return FDailyGraph.get(); }
    TMetafileGraphAverageHourWEList* GetHourExposureGraphs() const { return FHourExposureGraphs.get(); }
    TMetafileGraphAverageHourFromWakeWEList* GetFromWakingExposureGraphs() const
    {
        return FFromWakingExposureGraphs.get();
    }

    bool GetGraphSectionAdded() const { return FGraphSectionAdded; }
    bool GetHourSectionAdded() const { return FHourSectionAdded; }
    bool GetFromWakingSectionAdded() const { return FFromWakingSectionAdded; }
    bool GetNthDaySectionAdded() const { return FNthDaySectionAdded; }
    bool GetConclusionsSectionAdded() const { return FConclusionsSectionAdded; }

protected:
    virtual bool AddGraphSection();
    virtual void AddDailyGraph();
    virtual void AddOpinionsAndComments();
    virtual void AddOpinionRow(int index, const QStringList& lines, TVornReportTableFormer& former);
    virtual void AddCommentRow(int index, const QStringList& lines, TVornReportTableFormer& former);
    virtual bool AddNthDaySection(bool newPage);
    virtual void AddQuality();
    virtual void AddOutliers();
    virtual void AddScores();
    virtual void AddScoreDetails();
    virtual void AddInterpretationWarnings();
    virtual void AddNotRecommendedWarning();
    virtual void HideLiveControls() {}
    // Frees the graphs and the drawer, hides the live controls, keeps the document as the previous one
    // and starts a new one.
    virtual void Reset();

    // Raises "Could not solar interpret data." when the uninterpreted calculation had to change the
    // settings.
    void Interpret();
    void CreateGraphs(bool hideComplexScores, const TReferenceDevice& device);
    void FreeGraphs();
    bool AddAverageHourSection(bool newPage);
    bool AddAverageHourFromWakingSection(bool newPage);
    bool AddConclusionsSection(bool newPage);
    void AddPatientDetails(bool newPage);
    void AddDataSummary();
    void AddNumberPreference();
    void AddDiurnalVariation();
    void AddDiurnalVariationTable();
    void AddWorkExposuresTable();
    // The day interpretation's explanations of kinds 0 and 1.
    void AddExplanations();
    // The rows of the opinions, then of the comments, that are not deleted.
    void AddOpinionAndCommentRows(TVornReportTableFormer& former);
    // The opinion's score text and then its lines, one under the other.
    std::unique_ptr<TVornReportCell> OpinionParagraphs(int index, const QStringList& lines) const;

    // The watermark of a half-scale record on the first graph of a section; the graphs after it follow
    // with the type and modifiers given.
    void AfterGraph(int& count, int& type, quint16& modifiers, int nextType, quint16 nextModifiers);
    bool IsHalfScale() const;
    std::vector<const QImage*> WatermarkBitmaps() const;
    IProcessUserMessage* Messages() const;
    // A new score of the record with the settings given.
    std::unique_ptr<TCalculateSerix2bScore> ScoreWith(const TInterpretationReadOnly& settings) const;

    TSpirometryRecordContainer* FRecordContainer = nullptr;
    const TSpirometryRecordReadOnly* FRecord = nullptr;
    const TCalculateSerix2bScore* FScore = nullptr;
    std::unique_ptr<TCalculateSerix2bScore> FUninterpretedScore;
    std::unique_ptr<TVornReportDocument> FDocument;
    std::unique_ptr<TVornReportDocument> FPreviousDocument;
    std::unique_ptr<TReportStyle> FStyle;
    std::unique_ptr<TVornReportDrawer> FDrawer;
    bool FGraphSectionAdded = false;
    bool FHourSectionAdded = false;
    bool FFromWakingSectionAdded = false;
    bool FNthDaySectionAdded = false;
    bool FConclusionsSectionAdded = false;
    bool FForPrinter = false;
    TReferenceDevice FDevice;

    std::unique_ptr<TDrawMaxMinMeanGraphToMetaFile> FDailyGraph;
    // Rest against work, day, afternoon and night shifts.
    std::array<std::unique_ptr<TMetafileGraphAverageHour>, 4> FHourGraphs;
    std::unique_ptr<TMetafileGraphAverageHourWEList> FHourExposureGraphs;
    int FHourGraphsAdded = 0;
    // Work, day, afternoon and night shifts against rest.
    std::array<std::unique_ptr<TMetafileGraphAverageHourFromWake>, 4> FFromWakingGraphs;
    std::unique_ptr<TMetafileGraphAverageHourFromWakeWEList> FFromWakingExposureGraphs;
    int FFromWakingGraphsAdded = 0;
    std::array<std::unique_ptr<TMetafileGraphNthDayOfPeriod>, 4> FNthDayGraphs;
    int FNthDayGraphsAdded = 0;
    std::unique_ptr<TMetafileGraphNumberPreference> FOnesGraph;
    std::unique_ptr<TMetafileGraphNumberPreference> FTensGraph;

    IProcessUserMessage* FUserMessages = nullptr;
    // Made by the first printer build without a sink.
    mutable std::unique_ptr<TProcessMessageInPopup> FPrinterMessages;

private:
    // What the exposure graphs borrow: kept with them until the graphs are freed.
    struct TExposureAnalysis;
    void CreateExposureGraphs(const TInterpretationReadOnly& settings, int exposure);
    std::vector<std::unique_ptr<TExposureAnalysis>> FExposureAnalyses;
};
