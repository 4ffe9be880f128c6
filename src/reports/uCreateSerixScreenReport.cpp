/*
 * Builds the record report for the screen, its live variant with buttons, and the printer variant
 * on top of the inherited report build. A screen build fills the document, numbers the pages of
 * the sections that were added and then makes the drawer. DrawForScreen has to run next, since its
 * measuring pass gives the pages their sizes; after that the page pictures can be fetched and the
 * live controls placed. The live variant puts button cells beside the texts, and the edit and
 * delete buttons carry the index of their comment or opinion, which the handler looks up again
 * when clicked. Texts and checks read FRecord, while changes go through the container's
 * GetRecord().
 */
#include "uCreateSerixScreenReport.h"

#include "Demographic.h"
#include "HelpPages.h"
#include "MainForm.h"
#include "SXCom.h"
#include "SerixComment.h"
#include "SerixConstants.h"
#include "SerixOpinion.h"
#include "interpretation.h"
#include "messageandurl.h"
#include "personaldetailsfile.h"
#include "services/ServiceRegistry.h"
#include "services/ViewServices.h"
#include "sxcanvas.h"
#include "sxmessagebox.h"
#include "sxmetafile.h"
#include "sxprinting.h"
#include "uCalculateSerix2bScore.h"
#include "uDrawMaxMinMeanGraph.h"
#include "uInterpreter.h"
#include "ukestininterpretation.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "vornreportcontainers.h"
#include "vornreportprinterdrawer.h"

#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace
{
// Zero on all four sides, for cells that hold a button.
std::unique_ptr<TVornReportCommandObject> NoSpacings()
{
    return MakeSpacingsCommand(0, 0, 0, 0, false, false, false, false);
}

// The second value is the space to the right in tenths of a millimetre, so 20 is the 2 mm that
// TextBesideButton speaks of.
std::unique_ptr<TVornReportCommandObject> RightSpacing()
{
    return MakeSpacingsCommand(0, 20, 0, 0, false, false, false, false);
}

// Style 0 with 2 mm to the right: the text beside a button.
std::unique_ptr<TVornReportCommandObject> TextBesideButton()
{
    // Filled with push_back because an initializer list copies its elements and a unique_ptr
    // cannot be copied.
    std::vector<std::unique_ptr<TVornReportCommandObject>> commands;
    commands.push_back(MakeStyleCommand(0));
    commands.push_back(RightSpacing());
    return MakeListOfCommands(std::move(commands));
}

// A paragraph to the page's right edge; a shrinking one only as wide as its words.
std::unique_ptr<TVornReportTableFormerCell> TextToTheEdge(const QString& text, bool shrinking,
                                                          std::unique_ptr<TVornReportCommandObject> command)
{
    // Both branches ask for 100 percent of the remaining width, but the two factories take the
    // command and the flags in a different order, so an argument changed in one call cannot simply
    // be pasted into the other.
    if (shrinking)
        return MakeShrinkingParagraphFormerCell(text, 100, -1, cmtPercentOfRemainingWidth, std::move(command),
                                                0, 1, 1, true, true);
    return MakeParagraphFormerCell(text, 100, -1, cmtPercentOfRemainingWidth, 1, 1, true, true,
                                   std::move(command), 0);
}

// Counts mtOtherNonLinear as unknown too, so a record with that meter type also gets the meter
// reason in CannotSetAsRecommendedReasons.
bool MeterTypeUnknown(TMeterType type)
{
    return type == mtUnknown || type == mtOtherNonLinear;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// The screen report

TSerixScreenCombinedReportGenerator::TSerixScreenCombinedReportGenerator()
    : FMouseEvents(std::make_unique<TMouseEvents>())
{
}

// Defaulted here because deleting FOwnCanvas needs the complete TCanvas, which the class's header
// itself only forward-declares.
TSerixScreenCombinedReportGenerator::~TSerixScreenCombinedReportGenerator() = default;

void TSerixScreenCombinedReportGenerator::BuildForScreen(TSpirometryRecordContainer& container,
                                                         const TCalculateSerix2bScore& score,
                                                         IProcessUserMessage* sink, const TCanvas& canvas,
                                                         bool hideComplexScores)
{
    // Set before the build, as the buttons made during it are sized on ReferenceCanvas(). Just the
    // address is kept, so the canvas has to outlive its use by this generator.
    FReferenceCanvas = &canvas;
    SetMessageSink(sink);
    BuildReport(container, score, hideComplexScores, canvas.GetDevice(), false);
    FDrawer = std::make_unique<TVornReportScreenDrawer>(canvas.GetDevice(), 500, 500);
}

// The unnamed last parameter is ignored and the base gets false, so a caller that passes true
// still gets a build that is not for the printer.
void TSerixScreenCombinedReportGenerator::BuildReport(TSpirometryRecordContainer& container,
                                                      const TCalculateSerix2bScore& score,
                                                      bool hideComplexScores, const TReferenceDevice& device,
                                                      bool)
{
    TSerixReportGenerator::BuildReport(container, score, hideComplexScores, device, false);
    // Hands out the next page index for an added section and -1 for an absent one, without
    // counting on. With the graph, Nth day and conclusions sections added, these get 0, 1 and 2,
    // and both hourly pages get -1.
    int page = 0;
    auto number = [&page](bool added) { return added ? page++ : -1; };
    // These calls have to follow the order in which the sections are laid out. The running count
    // is the one link between a section and its page, so a swapped or missing call would shift the
    // indexes after it.
    FGraphPage = number(FGraphSectionAdded);
    FHourlyPage = number(FHourSectionAdded);
    FHourlyFromWakePage = number(FFromWakingSectionAdded);
    FNthDayPage = number(FNthDaySectionAdded);
    FConclusionsPage = number(FConclusionsSectionAdded);
}

void TSerixScreenCombinedReportGenerator::DrawForScreen()
{
    TVornReportScreenDrawer* drawer = GetDrawer();
    if (!drawer)
        return;
    // Cleared for each draw, so the flag tells of this draw and not of an earlier one. An error in
    // the final pass sets it as well.
    FDrawFailed = false;
    // The lambda reads FDrawErrorSink when an error arrives, so a sink set after this point still
    // gets the message.
    drawer->SetErrorSink([this](const QString& message) {
        FDrawFailed = true;
        if (FDrawErrorSink)
            FDrawErrorSink(message);
        else
            ShowMessage(message);
    });
    // Has to come before the final pass, which draws on the pages as this pass has sized them.
    drawer->DrawMeasuring(*FDocument, *FStyle);
    // The final pass would only show the same error again.
    if (!FDrawFailed)
        drawer->DrawFinal(*FDocument, *FStyle);
    // Reached after a failed pass too. It comes on top of the availability given to each button at
    // build time: that one asks whether a module is there, this one whether the record may be
    // changed.
    if (FRecord && FRecord->GetIsReadOnly())
        drawer->SetLiveControlsEnabled(false);
}

TVornReportScreenDrawer* TSerixScreenCombinedReportGenerator::GetDrawer() const
{
    // The cast is not checked. It holds because BuildForScreen puts a TVornReportScreenDrawer into
    // the inherited FDrawer; other code that fills FDrawer for this class has to do the same.
    return static_cast<TVornReportScreenDrawer*>(FDrawer.get());
}

// Turns a section's page index into its page. The -1 of an absent section and an index at or past
// the page count both give null, so callers may pass an index untested: with 3 pages, 0 to 2 are
// accepted and 3 is not.
TVornReportScreenPage* TSerixScreenCombinedReportGenerator::ScreenPage(int index) const
{
    const TVornReportScreenDrawer* drawer = GetDrawer();
    if (!drawer || index < 0 || index >= drawer->GetPageCount())
        return nullptr;
    return static_cast<TVornReportScreenPage*>(drawer->GetPage(index));
}

std::shared_ptr<TMetafile> TSerixScreenCombinedReportGenerator::PageMetafile(int index) const
{
    const TVornReportScreenPage* page = ScreenPage(index);
    return page ? page->GetMetafile() : nullptr;
}

const TCanvas& TSerixScreenCombinedReportGenerator::ReferenceCanvas()
{
    // The canvas handed to BuildForScreen wins. The generator's own one serves a build started
    // through BuildReport directly, where no canvas was given.
    if (FReferenceCanvas)
        return *FReferenceCanvas;
    // Made when first asked for and then kept. A 1 x 1 metafile is enough, because the canvas
    // serves as a reference for sizes and is not shown.
    if (!FOwnCanvas)
        FOwnCanvas = std::make_unique<TMetafileCanvas>(std::make_shared<TMetafile>(1, 1), FDevice);
    return *FOwnCanvas;
}

void TSerixScreenCombinedReportGenerator::ShowPageControls(int index, int x, int y, QWidget* parent)
{
    if (TVornReportScreenPage* page = ScreenPage(index)) {
        // Remembered before the controls are placed, so that Owner() can already find the window
        // when a button is clicked. An absent page leaves the earlier parent in place.
        FControlParent = parent;
        page->PlaceControls(x, y, parent);
    }
}

void TSerixScreenCombinedReportGenerator::ShowGraphPageControls(int x, int y, QWidget* parent)
{
    ShowPageControls(FGraphPage, x, y, parent);
}

void TSerixScreenCombinedReportGenerator::ShowConclusionsPageControls(int x, int y, QWidget* parent)
{
    ShowPageControls(FConclusionsPage, x, y, parent);
}

void TSerixScreenCombinedReportGenerator::AddDailyGraph()
{
    // The cell gets a plain pointer while the generator keeps ownership. FMouseEvents is made once
    // in the constructor and not replaced by a build, so handlers the window has set stay in force
    // when the report is rebuilt.
    AddMetafile(*FDocument, FDailyGraph->GetMetafile(), 0, 0, true, true, FMouseEvents.get());
}

void TSerixScreenCombinedReportGenerator::AddScoreDetails()
{
    TSerixReportGenerator::AddScoreDetails();
    if (!SerixOptions().IsUserInterfaceModeAtMost(uimBasic))
        return;
    // Back to style 0, as the inherited rows above may have left another style in force.
    AddStyleCommand(*FDocument, 0);
    AddSpacingsCommand(*FDocument, 0, 0, 20, 0, false, false, false, false);
    AddParagraph(*FDocument,
                 ProgramOptions().GetReportHelpText() + QLatin1Char(' ') +
                     ProgramOptions().GetReferralClinic(),
                 100, cmtPercentOfRemainingWidth, 0, 0, true, true);
}

void TSerixScreenCombinedReportGenerator::HideLiveControls()
{
    // Without a drawer there are no controls yet, so nothing happens.
    if (TVornReportScreenDrawer* drawer = GetDrawer())
        drawer->SetLiveControlsVisible(false);
}

void TSerixScreenCombinedReportGenerator::Reset()
{
    TSerixReportGenerator::Reset();
    // Until the next build numbers the pages again, the getters find no page, rather than an index
    // that belonged to the previous document.
    FGraphPage = FHourlyPage = FHourlyFromWakePage = FNthDayPage = FConclusionsPage = -1;
}

// ---------------------------------------------------------------------------------------------------
// The live screen report

QWidget* TSerixScreenReportGenerator::Owner() const
{
    // FControlParent is a QPointer: null before controls were first placed and again once that
    // widget has been deleted. The dialogs then open without an owner.
    return FControlParent ? FControlParent->window() : nullptr;
}

std::unique_ptr<TVornReportTableFormerCell>
TSerixScreenReportGenerator::Button(const QString& caption, int tag, bool available,
                                    std::function<void(int tag)> onClick, int rowSpan,
                                    std::unique_ptr<TVornReportCommandObject> command)
{
    // Held as the concrete cell type because the control must be sized and enabled or disabled
    // before the cell is moved into the table cell below. A button 60 wide with a size hint of 75
    // becomes 75 wide; one that is 90 wide stays at 90.
    std::unique_ptr<TVornReportWinControlScreenCell> cell =
        MakeButtonCell(caption, ReferenceCanvas(), tag, std::move(onClick));
    // Never narrower than the button's own font needs for its caption.
    if (QPushButton* button = static_cast<TVornReportButton&>(cell->GetControl()).GetButton())
        button->resize(std::max(button->width(), button->sizeHint().width()), button->height());
    // An unavailable button is disabled, not left out, so the row keeps the same columns whichever
    // modules are there.
    cell->GetControl().SetEnabled(available);
    return MakeTableFormerCell(std::move(cell), -1, 1, rowSpan, std::move(command), 0, false, false);
}

void TSerixScreenReportGenerator::AddOpinionsAndComments()
{
    AddStyleCommand(*FDocument, 1);
    AddHeading(*FDocument, QStringLiteral("Opinions And Comments"), 10, 0, cpLeftOfPage);
    AddStyleCommand(*FDocument, 0);
    AddSpacingsCommand(*FDocument, 0, 20, 0, 20, false, false, false, false);

    // AddCommentClick and AddOpinionClick go through the main form, so each of the two buttons
    // needs the form as well as its dialog service. Both are looked up at build time; a module
    // that appears later shows in the next build.
    const bool mainForm = MainForm() != nullptr;
    // A table of its own, so that the widths of these two buttons are not tied to the text, Edit
    // and Delete columns of the table below.
    TVornReportTableFormer buttons;
    buttons.SetColumnCount(2);
    std::vector<std::unique_ptr<TVornReportTableFormerCell>> row;
    row.push_back(Button(QStringLiteral("Add Comment"), 0,
                         mainForm && Services().Has<IfEnterCommentsForDateRange>(),
                         [this](int) { AddCommentClick(); }));
    row.push_back(Button(QStringLiteral("Add Opinion"), 0, mainForm && Services().Has<IfEnterOpinion>(),
                         [this](int) { AddOpinionClick(); }));
    buttons.AddRow(std::move(row));
    AddTableObject(QStringLiteral("Add Comment / Opinion buttons"), *FDocument, 0, 0, buttons);
    AddSpacingsCommand(*FDocument, 0, 0, 0, 0, false, false, false, false);

    TVornReportTableFormer former;
    // Text, Edit and Delete. AddOpinionRow and AddCommentRow have to supply three entries in each
    // row, with nullptr where a button from a row above reaches down.
    former.SetColumnCount(3);
    former.SplitAcross = true;
    former.SplitDown = true;
    AddOpinionAndCommentRows(former);
    // With no comment or opinion to show, no empty table is added and just the two add buttons
    // remain.
    if (former.GetRowCount() > 0)
        AddTableObject(QStringLiteral("Opinions And Comments"), *FDocument, 0, 0, former);
}

// An opinion takes one table row however many lines it has, because OpinionParagraphs puts them
// all into a single cell. The buttons therefore need no row span, unlike those in AddCommentRow.
void TSerixScreenReportGenerator::AddOpinionRow(int index, const QStringList& lines,
                                                TVornReportTableFormer& former)
{
    std::vector<std::unique_ptr<TVornReportTableFormerCell>> row;
    row.push_back(
        MakeTableFormerCell(OpinionParagraphs(index, lines), -1, 1, 1, TextBesideButton(), 0, false, false));
    row.push_back(Button(
        QStringLiteral("Edit"), index, Services().Has<IfEditOpinion>(),
        [this](int tag) { EditOpinionClick(tag); }, 1, NoSpacings()));
    // Enabled without asking for a service: deleting needs no dialog module, just the confirmation
    // box and the record.
    row.push_back(
        Button(QStringLiteral("Delete"), index, true, [this](int tag) { DeleteOpinionClick(tag); }));
    former.AddRow(std::move(row));
}

void TSerixScreenReportGenerator::AddCommentRow(int index, const QStringList& lines,
                                                TVornReportTableFormer& former)
{
    // A comment without a line still has its row, with an empty text.
    const int rows = std::max<int>(1, static_cast<int>(lines.size()));
    // Each line of a comment is a row, and the buttons sit in the first row and span all of them.
    // For three lines, Edit and Delete have a span of 3 and the loop below adds two more rows.
    std::vector<std::unique_ptr<TVornReportTableFormerCell>> first;
    first.push_back(TextToTheEdge(lines.isEmpty() ? QString() : lines.first(), true, TextBesideButton()));
    first.push_back(Button(
        QStringLiteral("Edit"), index, Services().Has<IfenterSerixComment>(),
        [this](int tag) { EditCommentClick(tag); }, rows, NoSpacings()));
    first.push_back(Button(
        QStringLiteral("Delete"), index, true, [this](int tag) { DeleteCommentClick(tag); }, rows));
    former.AddRow(std::move(first));
    for (int i = 1; i < lines.size(); ++i) {
        std::vector<std::unique_ptr<TVornReportTableFormerCell>> row;
        row.push_back(TextToTheEdge(lines[i], true, TextBesideButton()));
        // Placeholders for the Edit and Delete columns, which the spanning buttons of the first
        // row already cover.
        row.push_back(nullptr);
        row.push_back(nullptr);
        former.AddRow(std::move(row));
    }
}

void TSerixScreenReportGenerator::AddQuality()
{
    TSerixScreenCombinedReportGenerator::AddQuality();
    if (SerixOptions().IsUserInterfaceModeAtLeast(uimAdvanced))
        AddExplanations();
}

void TSerixScreenReportGenerator::AddOutliers()
{
    // An empty summary means there is nothing to check, so both the text and the button are left
    // out.
    const QString summary = FUninterpretedScore->GetExtremeReadings().GetSummaryText();
    if (summary.isEmpty())
        return;
    TVornReportTableFormer former;
    former.SetColumnCount(2);
    former.SplitAcross = true;
    former.SplitDown = true;
    std::vector<std::unique_ptr<TVornReportTableFormerCell>> row;
    row.push_back(TextToTheEdge(summary + QLatin1Char(' ') +
                                    FUninterpretedScore->GetExtremeReadingsBoundsText() +
                                    QStringLiteral(" Please check these readings."),
                                false, RightSpacing()));
    // CheckAllClick hands the dialog the same FUninterpretedScore that the text beside this button
    // was taken from, so both speak of the same readings.
    row.push_back(Button(
        QStringLiteral("Check All"), 0, Services().Has<Ifcheckalloutliers>(),
        [this](int) { CheckAllClick(); }, 1, NoSpacings()));
    former.AddRow(std::move(row));
    AddTableObject(QStringLiteral("Outliers"), *FDocument, 0, 0, former);
}

void TSerixScreenReportGenerator::AddNotRecommendedWarning()
{
    AddStyleCommand(*FDocument, 0);
    TVornReportTableFormer former;
    former.SetColumnCount(2);
    former.SplitAcross = true;
    former.SplitDown = true;
    std::vector<std::unique_ptr<TVornReportTableFormerCell>> row;
    row.push_back(TextToTheEdge(QStringLiteral("The \"interpretation\" is not as recommended by Serix"),
                                false, RightSpacing()));
    // Enabled even when the recommended settings cannot be applied, since SetAsRecommended then
    // shows the reasons.
    row.push_back(Button(
        QStringLiteral("Set as recommended"), 0, true, [this](int) { SetAsRecommended(); }, 1, NoSpacings()));
    former.AddRow(std::move(row));
    AddTableObject(QStringLiteral("Interpretation warnings"), *FDocument, 0, 0, former);
}

void TSerixScreenReportGenerator::AddCommentClick()
{
    // Looked up again at the click, because the form may have gone since the button was made.
    if (TMainForm* form = MainForm())
        form->AddComment();
}

void TSerixScreenReportGenerator::AddOpinionClick()
{
    if (TMainForm* form = MainForm())
        form->AddOpinion();
}

void TSerixScreenReportGenerator::EditCommentClick(int index)
{
    // Asked for first, as in CheckAllClick, so that a read-only record refuses before an editor
    // opens. The index dates from the build, so the report has to be rebuilt when the list
    // changes, or a button would reach a different comment.
    TSpirometryRecord* record = FRecordContainer->GetRecord();
    if (IfenterSerixComment* editor = GetService<IfenterSerixComment>())
        editor->EditComment(Owner(), *FRecordContainer, *record->GetComments()->GetComment(index));
}

void TSerixScreenReportGenerator::EditOpinionClick(int index)
{
    TSpirometryRecord* record = FRecordContainer->GetRecord();
    if (IfEditOpinion* editor = GetService<IfEditOpinion>())
        editor->EditOpinion(Owner(), *FRecordContainer, *record->GetOpinions()->GetOpinion(index));
}

namespace
{
// Puts the kind and the full text into the question, so that the user sees which entry is meant.
// An answer other than IDYES counts as no.
bool ConfirmDeletion(const QString& what, const QString& text)
{
    return MessageBoxWithCaption(QStringLiteral("Confirm"),
                                 QStringLiteral("Do you wish to delete this ") + what +
                                     QStringLiteral("?\r\n\r\n") + text,
                                 MB_YESNO | MB_ICONQUESTION) == IDYES;
}
} // namespace

void TSerixScreenReportGenerator::DeleteCommentClick(int index)
{
    // Read through FRecord, so the record to be changed is not asked for until the user has
    // agreed. The same index is then used in the container's list, which relies on both lists
    // having the same order.
    const QString text = FRecord->GetComments()->GetItem(index)->GetComment();
    if (ConfirmDeletion(QStringLiteral("comment"), text))
        FRecordContainer->GetRecord()->GetComments()->GetComment(index)->SetDeleted(true);
}

void TSerixScreenReportGenerator::DeleteOpinionClick(int index)
{
    const QString text = FRecord->GetOpinions()->GetItem(index)->GetOpinion();
    // The opinion is flagged through SetDeleted and not taken out of the list here.
    if (ConfirmDeletion(QStringLiteral("opinion"), text))
        FRecordContainer->GetRecord()->GetOpinions()->GetOpinion(index)->SetDeleted(true);
}

void TSerixScreenReportGenerator::CheckAllClick()
{
    // A read-only record refuses before the dialog opens.
    FRecordContainer->GetRecord();
    if (Ifcheckalloutliers* dialog = GetService<Ifcheckalloutliers>())
        dialog->Execute(Owner(), *FRecordContainer, *FUninterpretedScore);
}

// The checks do not depend on each other and none returns early, so the user sees every obstacle
// at once, in up to three texts.
QStringList TSerixScreenReportGenerator::CannotSetAsRecommendedReasons() const
{
    QStringList reasons;
    if (MeterTypeUnknown(FRecord->GetDemographic()->GetMeterType()))
        reasons << QStringLiteral(
            "Serix needs to know which type of peak flow meter the patient used. Please "
            "click \"View - Patient Demographics\" to type this in and try again.");
    if (!FRecord->GetTimeline()->EventsInCorrectOrder())
        reasons << QStringLiteral(
            "The events (\"Wake Up\", \"Start Work\" etc) are not in the correct order. Please click \"View "
            "- "
            "Data Sheet\" to make corrections. The record must start with a \"Wake Up\" event and finish "
            "with a \"Go To Bed\" Event. Once in the data sheet you can click on \"Additional - Go to next "
            "invalid event\" and Serix will  show you roughly where the problem is. Keep doing this until "
            "the \"Additional - go to next invalid event\" option is greyed out and then try again.");
    // The trial settings are a copy: the record's own are assigned first and the recommended ones
    // set on top, so the record keeps its settings whatever the outcome.
    TInterpretationContainer recommended;
    recommended.GetInterpretation()->Assign(*FRecord->GetDemographic()->GetInterpretation());
    recommended.GetInterpretation()->SetRecommended();
    // Whether enough readings lie close to waking shows only when the record is interpreted, hence
    // a full trial run. If the trial yields no such day interpretation at all, that is no obstacle
    // and adds no reason.
    TInterpreter trial;
    trial.SetInterpretation(*recommended.GetReadOnly(), *FRecord);
    trial.Interpret(*FRecord, Messages());
    if (const TKestinInterpretation* days = trial.GetKestinInterpretation();
        days && days->GetDidNotInterpret())
        reasons << QStringLiteral(
            "In order to perform \"Pseudo Day Interpretation\" Serix needs to have readings within 90 "
            "minutes of waking up. This record does not have enough of these. This is not an issue that can "
            "be fixed, so its best not to worry about it. The results are nearly as good even without the "
            "\"Pseudo Day Interpretation\".");
    return reasons;
}

void TSerixScreenReportGenerator::SetAsRecommended()
{
    // Checked before anything is changed, so a refusal leaves the record as it was.
    const QStringList reasons = CannotSetAsRecommendedReasons();
    if (!reasons.isEmpty()) {
        ShowMessageAndUrl(QStringLiteral("Cannot set as recommended"),
                          reasons.join(QStringLiteral("\r\n\r\n")),
                          ProgramOptions().GetSetAsRecommendedHelpLink(), false);
        return;
    }
    // The same steps as in the trial, so that what is applied is what was tested. The record
    // receives the finished copy in one call and not one setting at a time.
    TInterpretationContainer recommended;
    recommended.GetInterpretation()->Assign(*FRecord->GetDemographic()->GetInterpretation());
    recommended.GetInterpretation()->SetRecommended();
    FRecordContainer->GetRecord()->GetDemographic()->SetInterpretation(*recommended.GetReadOnly());
}

// ---------------------------------------------------------------------------------------------------
// The printer report

void TSerixPrinterReportGenerator::BuildForPrinter(TSpirometryRecordContainer& container,
                                                   const TCalculateSerix2bScore& score,
                                                   bool hideComplexScores, TPrintDialog& printDialog)
{
    // Kept in a local until the build is over, so that the device it hands out stays usable for
    // the whole call.
    const std::unique_ptr<TPrintTarget> printer = CreatePrintTarget(printDialog.Choices, printDialog.Printer);
    BuildForPrinter(container, score, hideComplexScores,
                    printer ? printer->GetDevice() : PrinterReferenceDevice(600));
}

void TSerixPrinterReportGenerator::BuildForPrinter(TSpirometryRecordContainer& container,
                                                   const TCalculateSerix2bScore& score,
                                                   bool hideComplexScores, const TReferenceDevice& device)
{
    // The final true marks the build as one for the printer, where the screen generator passes
    // false.
    BuildReport(container, score, hideComplexScores, device, true);
    FDrawer = std::make_unique<TVornReportPrinterDrawer>();
}

TVornReportPrinterDrawer* TSerixPrinterReportGenerator::GetDrawer() const
{
    return static_cast<TVornReportPrinterDrawer*>(FDrawer.get());
}
