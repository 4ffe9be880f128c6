/*
 * Shows and prints one report over the records of a patient by swapping a combined record in for
 * the window's own. RefreshRecord builds the combiner from the window's record, and
 * WithCombinedRecord then sets FSwapped while the inherited code runs, so that the three record
 * getters hand out the combined record. Outside such a run the getters give the window's own
 * record again. A failed combination is kept as FCombinedOK and FCombineError, which block the
 * display and supply the warning text. The window must be refreshed before there is a combined
 * record to print.
 */
#include "ufSerixReportCombined.h"

#include "Demographic.h"
#include "HelpPages.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "services/ViewServices.h"
#include "sxexceptions.h"
#include "uCombineAndSplit.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// The base gets a null record because its constructor could not reach the overrides here. The
// record is set at the end of this constructor, when the generators and the half scale action that
// RefreshRecord reads exist.
TfSerixReportCombined::TfSerixReportCombined(TVornMDIFrame* frame, TSpirometryRecordContainer* record)
    : TfSerixReport(frame, nullptr), FCombinePopup(std::make_unique<TProcessMessageInPopup>())
{
    setObjectName(QStringLiteral("fSerixReportCombined"));
    setWindowTitle(QStringLiteral("Combined Report"));
    // A kind of its own: "Serix &Report" never finds this window.
    SetViewWindowKinds(*this, {TViewWindowKind::SerixReportCombined});
    SetHelpUrl(HelpPageLink(HelpPages::CombinedReport));
    CreateGenerators();

    actnHalfScale = new QAction(QStringLiteral("Half Scale"), this);
    actnHalfScale->setObjectName(QStringLiteral("actnHalfScale"));
    actnHalfScale->setCheckable(true);
    cbhalfscale = new QCheckBox(QStringLiteral("Half Scale"), tsGraph);
    cbhalfscale->setObjectName(QStringLiteral("cbhalfscale"));
    static_cast<QVBoxLayout*>(tsGraph->layout())->insertWidget(0, cbhalfscale, 0, Qt::AlignLeft);
    // A click on the box triggers the action, which flips its own state, sets the box to match and
    // then refreshes. setChecked does not emit clicked, so this does not loop.
    connect(cbhalfscale, &QCheckBox::clicked, actnHalfScale, &QAction::trigger);
    connect(actnHalfScale, &QAction::toggled, cbhalfscale, &QCheckBox::setChecked);
    connect(actnHalfScale, &QAction::triggered, this, [this] { actnHalfScaleExecute(); });

    if (TFileController* controller = FileController())
        controller->AddListener(this);
    if (record)
        SetRecordContainer(record);
}

TfSerixReportCombined::~TfSerixReportCombined()
{
    if (TFileController* controller = FileController())
        controller->RemoveListener(this);
}

void TfSerixReportCombined::CreateGenerators()
{
    FPrinterGenerator = std::make_unique<TSerixReportWindowPrinter>();
    FScreenGenerator = std::make_unique<TSerixScreenCombinedReportGenerator>();
}

TSpirometryRecordContainer* TfSerixReportCombined::GetRecordContainer() const
{
    // Both conditions are needed: the swap flag says whose record is wanted, and the combiner must
    // exist to supply it.
    if (FSwapped && FCombiner)
        return FCombiner->GetCombinedRecordContainer();
    return TfSerixReport::GetRecordContainer();
}

TSpirometryRecord* TfSerixReportCombined::GetWritableRecord() const
{
    if (FSwapped && FCombiner)
        return FCombiner->GetCombinedRecord();
    return TfSerixReport::GetWritableRecord();
}

TSpirometryRecordReadOnly* TfSerixReportCombined::GetRecord() const
{
    if (FSwapped && FCombiner)
        return FCombiner->GetCombinedRecordReadOnly();
    return TfSerixReport::GetRecord();
}

template <class F> void TfSerixReportCombined::WithCombinedRecord(F&& operation)
{
    // The flag is reset in a destructor, so the window's own record is back also when the
    // operation throws. It is set to false, not to its earlier value, so a nested call would end
    // the swap for the outer one too.
    struct TRestore {
        bool& Swapped;
        ~TRestore() { Swapped = false; }
    } restore{FSwapped};
    // Without a combiner the operation runs on the window's own record.
    FSwapped = FCombiner != nullptr;
    operation();
}

void TfSerixReportCombined::RefreshRecord()
{
    const TSpirometryRecordReadOnly* record = TfSerixReport::GetRecord();
    // Compared before the old combiner is dropped, as it holds the only copy of the previous
    // patient here. After a failed combination this is false even for the same patient, so the
    // warnings are shown again.
    FSamePatientAsBefore =
        record && FCombiner && FCombinedOK && record->SamePatient(*FCombiner->GetCombinedRecordReadOnly());
    FCombiner.reset();
    FCombinedOK = false;
    FCombineError.clear();
    if (record) {
        FCombiner = std::make_unique<TCombineAndSplitRecords>(FCombinePopup.get());
        try {
            const TDemographicReadOnly* header = record->GetDemographic();
            TFileController* controller = FileController();
            // With a controller, the records matching the header's full name and patient ID are
            // gathered from all its records; without one, the current record is combined alone.
            if (controller)
                FCombiner->AddRecordsOfPatient(header->GetFullName(), header->GetPatientID(),
                                               *controller->GetAllRecords());
            else
                FCombiner->AddRecord(*record);
            // The rules must be set before Combine, which works by them.
            FCombiner->SetAllowLinearWithNonLinear(true);
            FCombiner->SetAllowOverlappingDates(false);
            FCombiner->SetAllowEventsOutOfOrder(false);
            FCombiner->SetTolerateScoreFailure(false);
            FCombiner->Combine();
            // Half scale is written to the combined record after it is built, so the choice does
            // not touch the patient's own records.
            FCombiner->GetCombinedRecord()->GetDemographic()->SetHalfScale(
                actnHalfScale->isChecked() ? T3SYes : T3SNo);
            FCombinedOK = true;
        } catch (const Exception& e) {
            // The combiner stays in place after a failure, so a non-null FCombiner does not mean
            // success; FCombinedOK does.
            FCombinedOK = false;
            FCombineError = e.Message();
        }
    }
    // The inherited refresh runs after a failure too, and with the combiner swapped in.
    WithCombinedRecord([this] { TfSerixReport::RefreshRecord(); });
    FStale = false;
    if (FCombiner && FCombinedOK && !FCombiner->GetLinearityConsistent()) {
        // In research mode the linearity warning replaces the text already on the label; in other
        // modes it is added after it.
        QString text = SerixOptions().GetUIMode() == uimResearch ? QString() : lblGraphWarning->text();
        SetWarningText(text + QStringLiteral("Warning - Showing linear and non linear readings. "));
    }
}

void TfSerixReportCombined::UpdateDisplay()
{
    TfSerixReport::UpdateDisplay();
    // The same patient as before: its warnings were shown already.
    if (FStale && FSamePatientAsBefore)
        ClearPendingWarnings();
}

void TfSerixReportCombined::MarkStale()
{
    TfSerixReport::MarkStale();
    // Remembered until the next RefreshRecord, so that UpdateDisplay can drop repeated warnings
    // for the same patient.
    FStale = true;
    if (FSamePatientAsBefore)
        ClearPendingWarnings();
}

bool TfSerixReportCombined::CanDisplay() const
{
    return TfSerixReport::CanDisplay() && FCombinedOK;
}

QString TfSerixReportCombined::GetWarningText() const
{
    QString text = TfSerixReport::GetWarningText();
    if (!FCombinedOK && !FCombineError.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\r\n\r\n");
        text += QStringLiteral("Could not combine the records for this patient. ") + FCombineError;
    }
    return text;
}

void TfSerixReportCombined::Print()
{
    // The dialog is asked for before the swap, and a refusal ends here with nothing printed.
    if (!GetPrintDialog())
        return;
    WithCombinedRecord([this] { TfSerixReport::Print(); });
}

void TfSerixReportCombined::PrintPreview()
{
    if (!GetPrintDialog())
        return;
    WithCombinedRecord([this] { TfSerixReport::PrintPreview(); });
}

void TfSerixReportCombined::actnHalfScaleExecute()
{
    // A full recombination, as RefreshRecord is where the action's state is carried into the
    // combined record.
    RefreshRecord();
}
