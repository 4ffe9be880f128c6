/*
 * Follows one record as its listener and turns each change into a new score, a set of display
 * flags and, where needed, a warning. Notifications pass through RecordNotification and
 * RecordChanged to RefreshRecord, which runs Recalculate, UpdateDisplay and ShowWarnings in that
 * order, because drawing and warnings depend on the flags that Recalculate leaves. FNeedsRefresh
 * marks warnings still to be shown: an inactive window leaves it set, and Activated shows them
 * later.
 */
#include "uCurrentPatientMDI.h"

#include "Demographic.h"
#include "HelpPages.h"
#include "SerixConstants.h"
#include "dates.h"
#include "interpretation.h"
#include "messageandurl.h"
#include "personaldetailsfile.h"
#include "sxmessagebox.h"
#include "uCalculateSerix2bScore.h"
#include "vorntypedlists.h"

namespace
{
const QString WarningSeparator = QStringLiteral("\r\n\r\n");

// Removes any mix of the two characters at the end, so "abc\r\n\r\n" becomes "abc" and the
// separator alone sets the gap before the next part.
QString WithoutTrailingLineBreaks(QString text)
{
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}
} // namespace

TfCurrentSerialSpirometryRecordMDI::TfCurrentSerialSpirometryRecordMDI(TVornMDIFrame* frame)
    : TFIKnowsMDIChild(frame), FScore(std::make_unique<TCalculateSerix2bScore>())
{
}

TfCurrentSerialSpirometryRecordMDI::~TfCurrentSerialSpirometryRecordMDI()
{
    // The record holds a pointer to this listener, so without this it would go on notifying a
    // destroyed window.
    LeaveRecord();
}

void TfCurrentSerialSpirometryRecordMDI::LeaveRecord()
{
    if (FRecord)
        FRecord->GetRecordReadOnly()->RemoveListener(this);
    FRecord = nullptr;
}

TSpirometryRecordContainer* TfCurrentSerialSpirometryRecordMDI::GetRecordContainer() const
{
    return FRecord;
}

TSpirometryRecord* TfCurrentSerialSpirometryRecordMDI::GetWritableRecord() const
{
    return FRecord ? FRecord->GetRecord() : nullptr;
}

TSpirometryRecordReadOnly* TfCurrentSerialSpirometryRecordMDI::GetRecord() const
{
    return FRecord ? FRecord->GetRecordReadOnly() : nullptr;
}

void TfCurrentSerialSpirometryRecordMDI::SetRecordContainer(TSpirometryRecordContainer* record)
{
    if (IsClosing() || record == FRecord)
        return;
    // The order matters. LeaveRecord works on the old FRecord, so it runs before the assignment.
    // MarkStale comes before AddListener, because joining refreshes at once and a subclass loads
    // in MarkStale the settings which that refresh calculates with.
    LeaveRecord();
    FRecord = record;
    MarkStale();
    if (FRecord) {
        // The record tells the new listener code 3 at once, which refreshes the window.
        FRecord->GetRecordReadOnly()->AddListener(this);
    } else {
        // Without a record no notification arrives, so the flags are reset and the old content is
        // removed from here.
        Recalculate();
        UpdateDisplay();
    }
}

void TfCurrentSerialSpirometryRecordMDI::MarkStale()
{
    FNeedsRefresh = true;
}

void TfCurrentSerialSpirometryRecordMDI::RefreshRecord()
{
    FNeedsRefresh = true;
    Recalculate();
    UpdateDisplay();
    ShowWarnings(false);
}

void TfCurrentSerialSpirometryRecordMDI::UpdateDisplay() {}

void TfCurrentSerialSpirometryRecordMDI::Recalculate()
{
    // All results go back to their starting values first. With no record the window then counts as
    // having no days and no calculation, so it cannot display, while range and length raise no
    // complaint.
    FScore = std::make_unique<TCalculateSerix2bScore>();
    FMessages.Clear();
    FEventsInOrder = true;
    FHasDays = false;
    FCalculated = false;
    FInterpretationUnchanged = true;
    FRangeFeasible = true;
    FNotTooLong = true;
    FCanDisplay = false;
    const TSpirometryRecordReadOnly* record = GetRecord();
    if (!record)
        return;

    TInterpreter& interpreter = FScore->GetInterpreter();
    TProcessMessageInStrings messages(FMessages, QString());
    // A failure reaches the user only among the warnings.
    try {
        const TInterpretationReadOnly* settings = GetInterpretation();
        interpreter.SetInterpretation(*settings, *record);
        // The interpreter may adapt the settings to the record, so what it ended up with is
        // compared with what it was given. A difference makes ShowWarnings speak even when the
        // record can be displayed.
        FInterpretationUnchanged = settings->SameAs(*interpreter.GetInterpretationReadOnly());
        FScore->CalculateForRecord(*record, &messages);
    } catch (const Exception& e) {
        // The exception ends here as a line in FMessages. The steps below still run and set the
        // flags from whatever the score holds.
        ReportCalculationError(&messages, e);
    }

    FEventsInOrder = record->GetTimeline()->EventsInCorrectOrder();
    const TPseudoDayListReadOnly* days = FScore->GetPseudoDays();
    const int dayCount = days ? days->GetCount() : 0;
    FHasDays = dayCount > 0;
    FCalculated = FScore->GetIsCalculated();
    if (FCheckRange) {
        const TReadingType type = interpreter.GetInterpretationReadOnly()->GetReadingType();
        const TXYAnalysisReadOnly* values = FScore->GetXYAnalysis();
        // The limit grows with the reading type's step. If the step were 10, values from 50 to
        // 1050 would pass, as their span of 1000 is not above 100 * 10, and values from 50 to 1051
        // would not.
        if (values->GetMaxY() - values->GetMinY() > 100 * ReadingTypeStep(type))
            FRangeFeasible = false;
    }
    if (FCheckLength)
        FNotTooLong = dayCount < 2000;
    // Stored last, because CanDisplay reads the flags set above; ShowWarnings uses this stored
    // answer.
    FCanDisplay = CanDisplay();
}

bool TfCurrentSerialSpirometryRecordMDI::CanDisplay() const
{
    // FEventsInOrder is left out: events in the wrong order do not by themselves stop the drawing,
    // and their warning appears only when ShowWarnings has another reason to speak.
    return FHasDays && FCalculated && FRangeFeasible && FNotTooLong;
}

QString TfCurrentSerialSpirometryRecordMDI::GetWarningText() const
{
    // Parts are gathered in a fixed order and empty ones dropped, so the joined text has no
    // doubled gaps and is empty when there is nothing to say.
    QStringList parts;
    const auto add = [&parts](const QString& part) {
        if (!part.isEmpty())
            parts.append(part);
    };
    const TInterpreter& interpreter = FScore->GetInterpreter();
    add(WithoutTrailingLineBreaks(interpreter.GetErrorText()));
    if (!FEventsInOrder && !FNoEventOrderWarning)
        add(QStringLiteral(
            "The events (W, S, E, B) for this patient are not in the correct order. Please return "
            "to the Data Sheet and make corrections."));
    if (!FNotTooLong)
        add(QStringLiteral(
            "The record has more than 2000 days (ie. more than 5 years long). Displaying the report would "
            "cause "
            "Serix to go very slowly so Serix doesn't do it. If you \"Pseudo Day Interpret\" the record any "
            "gaps "
            "in the record will be removed so you won't see this message. If the record really is this long "
            "please split it into separate records."));
    if (!FRangeFeasible) {
        const TReadingType type = interpreter.GetInterpretationReadOnly()->GetReadingType();
        const TXYAnalysisReadOnly* values = FScore->GetXYAnalysis();
        const QString units = ReadingTypeUnits(type);
        add(QStringLiteral("The record has an unfeasibly large range of values (from ") +
            FormatReadingTypeValue(type, values->GetMinY()) + QLatin1Char(' ') + units +
            QStringLiteral(" to ") + FormatReadingTypeValue(type, values->GetMaxY()) + QLatin1Char(' ') +
            units + QStringLiteral("). This would cause Serix to go very slowly so is not allowed. ") +
            QStringLiteral("Please return to the data sheet to make corrections. "));
    }
    // The collected messages form a single part, with one line break between them instead of the
    // blank line that separates parts.
    QStringList lines;
    for (const auto& item : FMessages.GetItems())
        lines.append(item.FString);
    add(lines.join(QStringLiteral("\r\n")));
    if (!FHasDays && !FNoMissingDataWarning)
        add(QStringLiteral("There is no data for this patient for this \"pseudo day interpretation\"."));
    return parts.join(WarningSeparator);
}

const TInterpretationReadOnly* TfCurrentSerialSpirometryRecordMDI::GetInterpretation() const
{
    const TSpirometryRecordReadOnly* record = GetRecord();
    return record ? record->GetDemographic()->GetInterpretation() : nullptr;
}

bool TfCurrentSerialSpirometryRecordMDI::IsInterpretationCustom() const
{
    return false;
}

void TfCurrentSerialSpirometryRecordMDI::RecordNotification(TSpirometryRecordContainer* record,
                                                            TRecordChangeCode code)
{
    if (code == rcDestroyed) {
        // A container that is not the current one only loses its listener, and the window stays
        // open. A null container is taken as the current one.
        if (record && record != FRecord) {
            record->GetRecordReadOnly()->RemoveListener(this);
            return;
        }
        // Forgetting the record before closing means that neither the close nor the destructor
        // touches it afterwards.
        LeaveRecord();
        CloseWithoutQuery();
        return;
    }
    RecordChanged(code);
}

void TfCurrentSerialSpirometryRecordMDI::RecordChanged(TRecordChangeCode)
{
    if (!IsClosing())
        RefreshRecord();
}

void TfCurrentSerialSpirometryRecordMDI::AddSuggestedDateRanges(TVornDateRangeList& list) const
{
    // An empty timeline has no first or last date to offer.
    if (!FRecord || FRecord->GetRecordReadOnly()->GetTimeline()->GetCount() == 0)
        return;
    const TDateTime first = FRecord->GetFirstDate();
    const TDateTime last = FRecord->GetLastDate();
    list.AddDateRange(
        QStringLiteral("Whole Record (") +
            DateRangeToWords(first, last, true, false, QStringLiteral("mmmm"), QStringLiteral("yyyy")) +
            QLatin1Char(')'),
        first, last);
}

void TfCurrentSerialSpirometryRecordMDI::ShowWarnings(bool forced)
{
    // An inactive window returns here with FNeedsRefresh still set, which is how the text waits
    // for Activated.
    if (FSuppressWarnings || !FRecord || !FNeedsRefresh || !(forced || IsActiveChild()))
        return;
    if (FCanDisplay && FInterpretationUnchanged)
        return;
    // Cleared before the message opens, so that an activation during or after it finds nothing
    // pending and does not show the same text again.
    FNeedsRefresh = false;
    const QString text = GetWarningText();
    if (!text.isEmpty())
        ShowMessageAndUrl(ApplicationTitle(), text, HelpPageLink(HelpPages::RecordWindowWarnings), false);
}

void TfCurrentSerialSpirometryRecordMDI::OptionsChanged()
{
    // New options are treated as a general change of the record, which recalculates the window;
    // this also works with no record, as only rcDestroyed looks at the container.
    RecordNotification(FRecord, rcGeneral);
}

void TfCurrentSerialSpirometryRecordMDI::Activated()
{
    ShowWarnings(true);
}
