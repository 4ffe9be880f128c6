/*
 * Keeps one record's analysis settings, compares them, describes them as text, and reads and
 * writes part of them as XML. TInterpretationBase holds the fields, the work exposure list and one
 * notifier, and the read view and the editable view both work on that data through FData. An edit
 * runs between StartEdit and EndEdit, and closing it sends lcEdited to the listeners; changes in
 * the exposure list reach them through the same notifier. The two copying methods of the editable
 * view put their bracket inside BeginUpdates and EndUpdates, so listeners get one message instead
 * of one for each changed field.
 */
#include "interpretation.h"

#include "xmldocument.h"
#include "xmlvalues.h"

// ---------------------------------------------------------------------------------------------------
// Data

TInterpretationBase::TInterpretationBase()
    : FNotifier(std::make_unique<TNotifier>()), FWorkExposures(std::make_unique<TWorkExposureListContainer>())
{
    // Changes of the exposure list reach the settings' listeners with the list's own code.
    FWorkExposures->GetList()->RegisterClient(TListChangeEvent(FNotifier.get(), &TNotifier::Notify));
}

// Takes the data apart in a fixed order: cut the link from the exposure list, tell the listeners,
// then free the notifier and the list.
TInterpretationBase::~TInterpretationBase()
{
    // An exception that leaves a destructor ends the program, so it is swallowed here. The blocks
    // are separate so that a failure to unregister does not keep the listeners from hearing
    // lcDestroyed.
    try {
        FWorkExposures->GetList()->UnregisterClient(TListChangeEvent(FNotifier.get(), &TNotifier::Notify));
    } catch (...) {
    }
    // This is sent while the fields and the exposure list still exist, so a listener can still
    // read them while it handles the message.
    try {
        FNotifier->Notify(lcDestroyed);
    } catch (...) {
    }
    // The callback given to the exposure list holds the notifier's raw address, so it has to be
    // unregistered before this line. Without these resets the members would go in reverse order of
    // declaration, the exposure list before the notifier.
    FNotifier.reset();
    FWorkExposures.reset();
}

// ---------------------------------------------------------------------------------------------------
// Read view

void TInterpretationReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TInterpretationReadOnly>(&source);
    const TInterpretationBase* s = from.FData;
    // Two views can share one data object. Going on would hand the exposure list to its own
    // Assign.
    if (s == FData)
        return;
    TInterpretationBase* d = FData;
    // The fields are written directly, not through setters, so these lines tell the listeners
    // nothing; the editable view's Assign adds the bracket that does. A new setting has to be
    // added here, in SameAs and in AssignKeepingExposures, or copies and comparisons will miss it.
    d->FLinear = s->FLinear;
    d->FDayInterpretation = s->FDayInterpretation;
    d->FExcludeMarkedRanges = s->FExcludeMarkedRanges;
    d->FExcludeMarkedReadings = s->FExcludeMarkedReadings;
    d->FTwoFiveTwo = s->FTwoFiveTwo;
    d->FReadingType = s->FReadingType;
    d->FWakeBed = s->FWakeBed;
    d->FExcludeDaysWithFewReadings = s->FExcludeDaysWithFewReadings;
    d->FExcludeDaysWithFewReadingsAt = s->FExcludeDaysWithFewReadingsAt;
    d->FCurbLongRest = s->FCurbLongRest;
    d->FCurbLongRestAt = s->FCurbLongRestAt;
    d->FCurbLongWork = s->FCurbLongWork;
    d->FCurbLongWorkAt = s->FCurbLongWorkAt;
    d->FCurbLongDayShifts = s->FCurbLongDayShifts;
    d->FCurbLongDayShiftsAt = s->FCurbLongDayShiftsAt;
    d->FCurbLongAfternoonShifts = s->FCurbLongAfternoonShifts;
    d->FCurbLongAfternoonShiftsAt = s->FCurbLongAfternoonShiftsAt;
    d->FCurbLongNightShifts = s->FCurbLongNightShifts;
    d->FCurbLongNightShiftsAt = s->FCurbLongNightShiftsAt;
    d->FLeftCurbLongRest = s->FLeftCurbLongRest;
    d->FLeftCurbLongRestAt = s->FLeftCurbLongRestAt;
    d->FLeftCurbLongWork = s->FLeftCurbLongWork;
    d->FLeftCurbLongWorkAt = s->FLeftCurbLongWorkAt;
    d->FCurbWorkDays = s->FCurbWorkDays;
    d->FCurbWorkDaysAt = s->FCurbWorkDaysAt;
    d->FCurbRestDays = s->FCurbRestDays;
    d->FCurbRestDaysAt = s->FCurbRestDaysAt;
    d->FCurbReadings = s->FCurbReadings;
    d->FCurbReadingsAt = s->FCurbReadingsAt;
    d->FLeftTrimLongOffs = s->FLeftTrimLongOffs;
    d->FLeftTrimLongOffsAt = s->FLeftTrimLongOffsAt;
    d->FLongOffLength = s->FLongOffLength;
    d->FRandomErrorAbsolute = s->FRandomErrorAbsolute;
    d->FRandomErrorAbsoluteLowerRange = s->FRandomErrorAbsoluteLowerRange;
    d->FRandomErrorAbsoluteUpperRange = s->FRandomErrorAbsoluteUpperRange;
    d->FRandomErrorAbsoluteSteps = s->FRandomErrorAbsoluteSteps;
    d->FMustHaveMeasures = s->FMustHaveMeasures;
    // The entries go into the list this data already owns, so pointers to that list and the
    // callback registered on it stay good. FNotifier is not copied, because listeners belong to a
    // data object and not to its settings.
    d->FWorkExposures->GetList()->Assign(*s->FWorkExposures->GetListReadOnly());
}

// Compares the fields first and the exposures last, and stops at the first difference.
bool TInterpretationReadOnly::SameAs(const TInterpretationReadOnly& other) const
{
    const TInterpretationBase* a = FData;
    const TInterpretationBase* b = other.FData;
    // Parameters count even while their switch is off: with FCurbLongRest false on both sides,
    // FCurbLongRestAt of 3 against 5 still makes the settings differ. The random error floats are
    // compared exactly, without a tolerance.
    if (a->FReadingType != b->FReadingType || a->FLinear != b->FLinear ||
        a->FDayInterpretation != b->FDayInterpretation ||
        a->FExcludeMarkedRanges != b->FExcludeMarkedRanges ||
        a->FExcludeMarkedReadings != b->FExcludeMarkedReadings || a->FTwoFiveTwo != b->FTwoFiveTwo ||
        a->FWakeBed != b->FWakeBed || a->FExcludeDaysWithFewReadings != b->FExcludeDaysWithFewReadings ||
        a->FExcludeDaysWithFewReadingsAt != b->FExcludeDaysWithFewReadingsAt ||
        a->FCurbRestDays != b->FCurbRestDays || a->FCurbRestDaysAt != b->FCurbRestDaysAt ||
        a->FCurbWorkDays != b->FCurbWorkDays || a->FCurbWorkDaysAt != b->FCurbWorkDaysAt ||
        a->FCurbLongRest != b->FCurbLongRest || a->FCurbLongRestAt != b->FCurbLongRestAt ||
        a->FCurbLongWork != b->FCurbLongWork || a->FCurbLongWorkAt != b->FCurbLongWorkAt ||
        a->FCurbLongDayShifts != b->FCurbLongDayShifts ||
        a->FCurbLongDayShiftsAt != b->FCurbLongDayShiftsAt ||
        a->FCurbLongAfternoonShifts != b->FCurbLongAfternoonShifts ||
        a->FCurbLongAfternoonShiftsAt != b->FCurbLongAfternoonShiftsAt ||
        a->FCurbLongNightShifts != b->FCurbLongNightShifts ||
        a->FCurbLongNightShiftsAt != b->FCurbLongNightShiftsAt ||
        a->FLeftCurbLongRest != b->FLeftCurbLongRest || a->FLeftCurbLongRestAt != b->FLeftCurbLongRestAt ||
        a->FLeftCurbLongWork != b->FLeftCurbLongWork || a->FLeftCurbLongWorkAt != b->FLeftCurbLongWorkAt ||
        a->FCurbReadings != b->FCurbReadings || a->FCurbReadingsAt != b->FCurbReadingsAt ||
        a->FLeftTrimLongOffs != b->FLeftTrimLongOffs || a->FLeftTrimLongOffsAt != b->FLeftTrimLongOffsAt ||
        a->FLongOffLength != b->FLongOffLength || a->FRandomErrorAbsolute != b->FRandomErrorAbsolute ||
        a->FRandomErrorAbsoluteLowerRange != b->FRandomErrorAbsoluteLowerRange ||
        a->FRandomErrorAbsoluteUpperRange != b->FRandomErrorAbsoluteUpperRange ||
        a->FRandomErrorAbsoluteSteps != b->FRandomErrorAbsoluteSteps ||
        a->FMustHaveMeasures != b->FMustHaveMeasures)
        return false;
    const TWorkExposureListReadOnly* ours = GetWorkExposures();
    const TWorkExposureListReadOnly* theirs = other.GetWorkExposures();
    // Equal counts are needed before the loop, which uses one index for both lists.
    if (ours->GetCount() != theirs->GetCount())
        return false;
    // Exposures are matched by position and not by name, so the lists "A, B" and "B, A" are
    // different even when their entries agree.
    for (int i = 0; i < ours->GetCount(); ++i) {
        const TWorkExposureReadOnly* x = ours->GetItem(i);
        const TWorkExposureReadOnly* y = theirs->GetItem(i);
        if (x->GetName() != y->GetName() || x->GetIncluded() != y->GetIncluded() ||
            x->GetColour() != y->GetColour())
            return false;
    }
    return true;
}

namespace
{

// The switches that both recommended checks and the research check look at.
bool AnyResearchSwitch(const TInterpretationBase& d)
{
    // Only switches are tested, not parameters: FCurbLongRestAt of 5 with FCurbLongRest off does
    // not count. FTwoFiveTwo and FMustHaveMeasures are left to the callers, which do not treat
    // them alike.
    return d.FWakeBed || d.FExcludeDaysWithFewReadings || d.FCurbLongRest || d.FCurbLongWork ||
           d.FCurbLongDayShifts || d.FCurbLongAfternoonShifts || d.FCurbLongNightShifts ||
           d.FLeftCurbLongRest || d.FLeftCurbLongWork || d.FCurbWorkDays || d.FCurbRestDays ||
           d.FCurbReadings || d.FLeftTrimLongOffs || d.FRandomErrorAbsolute;
}

} // namespace

// Adds the linear setting and the two marked exclusions to the basic mode check. The reading type
// and the exposures play no part, so leaving an exposure out does not change the answer.
bool TInterpretationReadOnly::IsAsRecommended() const
{
    return FData->FLinear == T3SYes && FData->FExcludeMarkedRanges && FData->FExcludeMarkedReadings &&
           IsAsRecommendedForBasicMode();
}

// The looser check: it accepts any value of FLinear and of the two marked exclusions, but still
// wants day interpretation on, no required measures, 252 off and no research switch.
bool TInterpretationReadOnly::IsAsRecommendedForBasicMode() const
{
    return FData->FDayInterpretation && FData->FMustHaveMeasures.IsEmpty() && !FData->FTwoFiveTwo &&
           !AnyResearchSwitch(*FData);
}

// This is not the opposite of IsAsRecommended. Settings whose only departure is FTwoFiveTwo are
// neither recommended nor research, because 252 is not looked at here.
bool TInterpretationReadOnly::IsResearchInterpretation() const
{
    return AnyResearchSwitch(*FData) || !FData->FMustHaveMeasures.IsEmpty();
}

// Builds one line of comma-separated pieces in a fixed order, naming what is switched on. Settings
// that are off leave no trace, nor do their parameters.
QString TInterpretationReadOnly::GetSummaryText() const
{
    const TInterpretationBase& d = *FData;
    QString text;
    QString separator;
    // The separator starts empty and becomes ", " after the first piece, so no piece needs to know
    // whether it is first. T3SYes, an included exposure "Work" and day interpretation give
    // "Linear, Work, Pseudo Day".
    auto add = [&](const QString& piece) {
        text += separator + piece;
        separator = QStringLiteral(", ");
    };
    // Handles a switch with a parameter in days: FCurbWorkDays on with 5 gives "Curb work days at
    // 5 days", and with the switch off the 5 is not shown.
    auto addAt = [&](bool on, const char* what, qint32 n) {
        if (on)
            add(QString::fromLatin1(what) + QString::number(n) + QStringLiteral(" days"));
    };

    // Any value other than these two adds no piece, so a missing linear text means that the
    // setting is neither yes nor unsure.
    if (d.FLinear == T3SYes)
        add(QStringLiteral("Linear"));
    else if (d.FLinear == T3SNotSure)
        add(QStringLiteral("Unknown Lineararity"));
    // Only included exposures are named, so one that was left out cannot be seen in the summary.
    const TWorkExposureListReadOnly* exposures = GetWorkExposures();
    for (int i = 0; i < exposures->GetCount(); ++i)
        if (exposures->GetItem(i)->GetIncluded())
            add(exposures->GetItem(i)->GetName());
    if (d.FDayInterpretation)
        add(QStringLiteral("Pseudo Day"));
    if (d.FExcludeMarkedRanges)
        add(QStringLiteral("Days Excluded"));
    if (d.FExcludeMarkedReadings)
        add(QStringLiteral("Readings Excluded"));
    if (d.FTwoFiveTwo)
        add(QStringLiteral("252"));
    // As the first piece this leaves the separator empty, so its trailing space alone parts it
    // from the next one: "Wake - Bed Curb work days at 5 days".
    if (d.FWakeBed)
        text += separator + QStringLiteral("Wake - Bed "); // the separator stays as it was
    addAt(d.FExcludeDaysWithFewReadings, "Exclude days with few readings at ",
          d.FExcludeDaysWithFewReadingsAt);
    addAt(d.FCurbWorkDays, "Curb work days at ", d.FCurbWorkDaysAt);
    addAt(d.FCurbRestDays, "Curb rest days at ", d.FCurbRestDaysAt);
    addAt(d.FCurbLongRest, "Curb long off at ", d.FCurbLongRestAt);
    addAt(d.FCurbLongWork, "Curb long work at ", d.FCurbLongWorkAt);
    addAt(d.FCurbLongDayShifts, "Curb long day shifts at ", d.FCurbLongDayShiftsAt);
    addAt(d.FCurbLongAfternoonShifts, "Curb long afternoon shifts at ", d.FCurbLongAfternoonShiftsAt);
    addAt(d.FCurbLongNightShifts, "Curb long night shifts at ", d.FCurbLongNightShiftsAt);
    addAt(d.FLeftCurbLongRest, "Left curb long off at ", d.FLeftCurbLongRestAt);
    addAt(d.FLeftCurbLongWork, "Left curb long work at ", d.FLeftCurbLongWorkAt);
    addAt(d.FCurbReadings, "Curb readings at ", d.FCurbReadingsAt);
    if (d.FLeftTrimLongOffs)
        add(QStringLiteral("Left trim long offs at ") + QString::number(d.FLeftTrimLongOffsAt) +
            QStringLiteral(" days, long offs are ") + QString::number(d.FLongOffLength) +
            QStringLiteral("days long"));
    // The minus sign is part of the text, so the lower range is shown as a distance below zero and
    // not as a signed number. The three values are formatted for the current reading type.
    if (d.FRandomErrorAbsolute)
        add(QStringLiteral("Adding Random Absolute Error between -") +
            FormatReadingTypeValue(d.FReadingType, d.FRandomErrorAbsoluteLowerRange) +
            QStringLiteral(" and +") +
            FormatReadingTypeValue(d.FReadingType, d.FRandomErrorAbsoluteUpperRange) +
            QStringLiteral(" in steps of ") +
            FormatReadingTypeValue(d.FReadingType, d.FRandomErrorAbsoluteSteps));
    if (!d.FMustHaveMeasures.IsEmpty()) {
        QString piece = QStringLiteral("Readings must have:");
        // Walks the enum values from 0, so the names come out in enum order whatever order the
        // measures were added in. This needs reading types numbered without gaps from 0 to
        // ReadingTypeCount - 1.
        for (int t = 0; t < ReadingTypeCount; ++t)
            if (d.FMustHaveMeasures.Contains(static_cast<TReadingType>(t)))
                piece += QLatin1Char(' ') + ReadingTypeShortName(static_cast<TReadingType>(t));
        add(piece);
    }
    return text;
}

// Only the basic settings, the reading type and the exposures are stored. Wake - Bed, the curbs
// and trims, the random error and the required measures are not written, so a file cannot bring
// them back.
void TInterpretationReadOnly::WriteToXML(TXmlNode& parent) const
{
    TXmlNode* node = parent.NodeNew(QStringLiteral("interpretation"));
    // T3SYes is written as no element at all. ReadFromXML keeps the held value when the element is
    // absent, so the settings read into must already be T3SYes for this value to come back.
    if (FData->FLinear != T3SYes)
        node->WriteT3S(QStringLiteral("linear"), FData->FLinear);
    node->WriteBool(QStringLiteral("dayinterpretation"), FData->FDayInterpretation);
    node->WriteBool(QStringLiteral("excludemarkedranges"), FData->FExcludeMarkedRanges);
    node->WriteBool(QStringLiteral("excludemarkedreadings"), FData->FExcludeMarkedReadings);
    node->WriteBool(QStringLiteral("twofivetwo"), FData->FTwoFiveTwo);
    // rtPEF is left out in the same way. The name is put in lower case because ReadFromXML looks
    // it up with LowerCaseStringToReadingType.
    if (FData->FReadingType != rtPEF)
        node->WriteString(QStringLiteral("readingtype"), ReadingTypeShortName(FData->FReadingType).toLower());
    GetWorkExposures()->WriteToXML(*node);
}

// ---------------------------------------------------------------------------------------------------
// Editable view

void TInterpretation::EndEdit()
{
    // The inherited close comes first, so listeners are told about an edit that is already closed;
    // if it throws, nothing is announced.
    TVornAccessListObject::EndEdit();
    FData->FNotifier->Notify(lcEdited);
}

// Runs the step inside one edit bracket. Setters called in the step open brackets of their own, so
// without BeginUpdates around it each changed value is announced, and the closing EndEdit
// announces once more.
template <class F> void TInterpretation::InBracket(F&& step)
{
    // This stands outside RunThenClose, so when StartEdit throws, EndEdit is not called for a
    // bracket that never opened.
    StartEdit();
    RunThenClose(step, [this] { EndEdit(); });
}

// The bracket lies inside the update block, so the lcEdited from EndEdit is gathered into the
// single message. The other way round, it would be sent on its own after EndUpdates.
void TInterpretation::Assign(const TInterpretationReadOnly& other)
{
    BeginUpdates();
    RunThenClose(
        [&] {
            // The qualified name picks the field copy of the read view; a plain Assign(other)
            // would call this method again without end.
            InBracket(
                [&] { TInterpretationReadOnly::Assign(static_cast<const TVornAccessListObject&>(other)); });
        },
        [this] { EndUpdates(); });
}

// Goes through the setters, so values that are already equal cause no edit, and the update block
// gathers the messages of those that differ.
void TInterpretation::AssignKeepingExposures(const TInterpretationReadOnly& other)
{
    BeginUpdates();
    RunThenClose(
        [&] {
            InBracket([&] {
                SetLinear(other.GetLinear());
                SetDayInterpretation(other.GetDayInterpretation());
                SetExcludeMarkedRanges(other.GetExcludeMarkedRanges());
                SetExcludeMarkedReadings(other.GetExcludeMarkedReadings());
                SetTwoFiveTwo(other.GetTwoFiveTwo());
                SetReadingType(other.GetReadingType());
                SetWakeBed(other.GetWakeBed());
                SetExcludeDaysWithFewReadings(other.GetExcludeDaysWithFewReadings());
                SetExcludeDaysWithFewReadingsAt(other.GetExcludeDaysWithFewReadingsAt());
                SetCurbRestDays(other.GetCurbRestDays());
                SetCurbRestDaysAt(other.GetCurbRestDaysAt());
                SetCurbWorkDays(other.GetCurbWorkDays());
                SetCurbWorkDaysAt(other.GetCurbWorkDaysAt());
                SetCurbLongRest(other.GetCurbLongRest());
                SetCurbLongRestAt(other.GetCurbLongRestAt());
                SetCurbLongWork(other.GetCurbLongWork());
                SetCurbLongWorkAt(other.GetCurbLongWorkAt());
                SetCurbLongDayShifts(other.GetCurbLongDayShifts());
                SetCurbLongDayShiftsAt(other.GetCurbLongDayShiftsAt());
                SetCurbLongAfternoonShifts(other.GetCurbLongAfternoonShifts());
                SetCurbLongAfternoonShiftsAt(other.GetCurbLongAfternoonShiftsAt());
                SetCurbLongNightShifts(other.GetCurbLongNightShifts());
                SetCurbLongNightShiftsAt(other.GetCurbLongNightShiftsAt());
                SetLeftCurbLongRest(other.GetLeftCurbLongRest());
                SetLeftCurbLongRestAt(other.GetLeftCurbLongRestAt());
                SetLeftCurbLongWork(other.GetLeftCurbLongWork());
                SetLeftCurbLongWorkAt(other.GetLeftCurbLongWorkAt());
                SetCurbReadings(other.GetCurbReadings());
                SetCurbReadingsAt(other.GetCurbReadingsAt());
                SetLeftTrimLongOffs(other.GetLeftTrimLongOffs());
                SetLeftTrimLongOffsAt(other.GetLeftTrimLongOffsAt());
                SetLongOffLength(other.GetLongOffLength());
                SetMustHaveMeasures(other.GetMustHaveMeasures());
                SetRandomErrorAbsolute(other.GetRandomErrorAbsolute());
                SetRandomErrorAbsoluteLowerRange(other.GetRandomErrorAbsoluteLowerRange());
                SetRandomErrorAbsoluteUpperRange(other.GetRandomErrorAbsoluteUpperRange());
                SetRandomErrorAbsoluteSteps(other.GetRandomErrorAbsoluteSteps());
                TWorkExposureList* own = GetWorkExposures();
                const TWorkExposureListReadOnly* theirs = other.GetWorkExposures();
                // No exposure is added, removed or renamed. If this side has "A" and "B" and the
                // other has only "B", left out, then "B" becomes left out here and "A" keeps its
                // flag.
                for (int i = 0; i < own->GetCount(); ++i) {
                    const int j = theirs->IndexOf(*own->GetItem(i), 0);
                    if (j >= 0)
                        own->GetItem(i)->SetIncluded(theirs->GetItem(j)->GetIncluded());
                }
            });
        },
        [this] { EndUpdates(); });
}

namespace
{
// The settings that recommended and no interpretation share: every curb, trim and filter off.
void ClearFilters(TInterpretation& s)
{
    s.SetTwoFiveTwo(false);
    s.SetWakeBed(false);
    s.SetExcludeDaysWithFewReadings(false);
    // The parameters are reset along with the switches. This matters because SameAs compares them
    // even while the switches are off.
    s.SetExcludeDaysWithFewReadingsAt(0);
    s.SetCurbRestDays(false);
    s.SetCurbRestDaysAt(0);
    s.SetCurbWorkDays(false);
    s.SetCurbWorkDaysAt(0);
    s.SetCurbLongRest(false);
    s.SetCurbLongRestAt(0);
    s.SetCurbLongWork(false);
    s.SetCurbLongWorkAt(0);
    s.SetCurbLongDayShifts(false);
    s.SetCurbLongDayShiftsAt(0);
    s.SetCurbLongAfternoonShifts(false);
    s.SetCurbLongAfternoonShiftsAt(0);
    s.SetCurbLongNightShifts(false);
    s.SetCurbLongNightShiftsAt(0);
    s.SetLeftCurbLongRest(false);
    s.SetLeftCurbLongRestAt(0);
    s.SetLeftCurbLongWork(false);
    s.SetLeftCurbLongWorkAt(0);
    s.SetCurbReadings(false);
    s.SetCurbReadingsAt(0);
    s.SetLeftTrimLongOffs(false);
    s.SetLeftTrimLongOffsAt(0);
    // This one does not go to zero: it becomes 7, while fresh data starts with 0, so cleared
    // settings and fresh ones are not equal under SameAs.
    s.SetLongOffLength(7);
    s.SetRandomErrorAbsolute(false);
    s.SetRandomErrorAbsoluteLowerRange(0);
    s.SetRandomErrorAbsoluteUpperRange(0);
    s.SetRandomErrorAbsoluteSteps(0);
}
} // namespace

// The reading type and the exposures' included flags stay as they are. There is no BeginUpdates
// here, so listeners hear of each changed value and then of the outer bracket, which is announced
// even if nothing changed.
void TInterpretation::SetRecommended()
{
    InBracket([&] {
        SetLinear(T3SYes);
        SetDayInterpretation(true);
        SetExcludeMarkedRanges(true);
        SetExcludeMarkedReadings(true);
        ClearFilters(*this);
    });
}

// FLinear and the reading type are left as they were, since neither is touched here or in
// ClearFilters.
void TInterpretation::SetNoInterpretation()
{
    InBracket([&] {
        SetDayInterpretation(false);
        SetExcludeMarkedRanges(false);
        SetExcludeMarkedReadings(false);
        ClearFilters(*this);
        // Included exposures are the neutral state, so they are all switched on where the other
        // switches go off.
        TWorkExposureList* exposures = GetWorkExposures();
        for (int i = 0; i < exposures->GetCount(); ++i)
            exposures->GetItem(i)->SetIncluded(true);
    });
}

// Each setting is taken only if its element is present; otherwise the value already held stays. No
// bracket or update block is opened here, so a caller that wants one message has to call
// BeginUpdates and EndUpdates around it.
void TInterpretation::ReadFromXML(const TXmlNode& node, IProcessUserMessage& processor)
{
    if (const TXmlNode* n = node.FindNode(QStringLiteral("linear")))
        SetLinear(n->GetValueAsT3S());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("dayinterpretation")))
        SetDayInterpretation(n->GetValueAsBool());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("excludemarkedranges")))
        SetExcludeMarkedRanges(n->GetValueAsBool());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("excludemarkedreadings")))
        SetExcludeMarkedReadings(n->GetValueAsBool());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("twofivetwo")))
        SetTwoFiveTwo(n->GetValueAsBool());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("readingtype")))
        SetReadingType(LowerCaseStringToReadingType(n->GetValue()));
    // Unlike the settings above, the exposures are dropped even when the element has none to
    // offer, so old and new entries never mix.
    TWorkExposureList* exposures = GetWorkExposures();
    exposures->Clear();
    if (const TXmlNode* n = node.FindNode(QStringLiteral("workexposures")))
        exposures->ReadFromXML(*n, false, processor);
    // After reading there is at least one exposure. An absent or empty list gives a single
    // included entry named UnknownExposureName in the first colour.
    if (exposures->GetCount() == 0)
        exposures->AddWorkExposure(UnknownExposureName, true, WorkExposureColours[0]);
}

// ---------------------------------------------------------------------------------------------------
// Owner

TInterpretationContainer::TInterpretationContainer()
    : TVornContainerListObjectOf(std::make_unique<TInterpretationBase>())
{
}
