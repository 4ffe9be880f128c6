/*
 * Holds the header of a patient's record (identity, meter, job and treatment lists, predicted
 * values, limits and interpretation settings) in one data object behind a read-only and an
 * editable view. Changes run inside edit brackets that nest through a depth kept in the data, and
 * the last one to close tells the listeners. A second set of settings, meaning "no
 * interpretation", is derived from the stored ones and must be rebuilt whenever those or the meter
 * type change. The header is written to XML without its default values, and reading leaves alone
 * whatever has no element. In basic mode, asking for the settings also forces four of them to
 * fixed values, so that getter can change stored data.
 */
#include "Demographic.h"

#include "FileIO.h"
#include "Strings.h"
#include "sxexceptions.h"
#include "sxmessagebox.h"
#include "sxstringlist.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"
#include "workexposures.h"
#include "xmldocument.h"
#include "xmlvalues.h"

#include <cfloat>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Prompts

namespace
{

// The fallback used while no other prompts are installed, so that duplicate entries are reported
// even when nothing was set up.
class TPlainMessagePrompts : public IDemographicPrompts
{
public:
    // The leading "::" picks the global function. Without it the call would find this method and
    // recurse without end.
    void ShowMessage(const QString& text) override { ::ShowMessage(text); }
};

// A local static is built on first use, so it is ready however early the program asks for it. It
// is returned by reference because SetDemographicPrompts replaces it in place.
IDemographicPromptsPtr& InstalledPrompts()
{
    static IDemographicPromptsPtr prompts;
    return prompts;
}

} // namespace

// Hands back the earlier prompts so that a caller can put them in again later. Passing null
// returns to the plain messages.
IDemographicPromptsPtr SetDemographicPrompts(IDemographicPromptsPtr prompts)
{
    IDemographicPromptsPtr previous = std::move(InstalledPrompts());
    InstalledPrompts() = std::move(prompts);
    return previous;
}

// The installed object is looked up at each call. Callers should use the reference at once rather
// than keep it, because a later SetDemographicPrompts may end that object's life.
IDemographicPrompts& DemographicPrompts()
{
    static TPlainMessagePrompts plain;
    if (InstalledPrompts())
        return *InstalledPrompts();
    return plain;
}

QString AlreadyEnteredMessage(const QString& name)
{
    return QLatin1Char('"') + name + QStringLiteral("\" is already entered.");
}

namespace
{

// Asked afresh each time, so a change of mode takes effect at the next getter call without any
// notification.
bool IsBasicMode()
{
    return SerixOptions().GetUserInterfaceMode() == uimBasic;
}

// Guards the per-type arrays: a cast value equal to ReadingTypeCount or above raises instead of
// indexing past the end.
int TypeIndex(TReadingType type)
{
    if (int(type) >= ReadingTypeCount)
        throw ERangeError(SxMessages::RangeError);
    return int(type);
}

// Beyond the range of a single a value would become infinite, and no save could write it again.
Single ToSingle(Extended value)
{
    // Tested before the conversion, because C++ leaves narrowing an out-of-range value undefined.
    // The first test catches NaN and infinity, the second finite values such as 1e39, above the
    // single limit of about 3.4e38.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        throw EOverflow(SxMessages::Overflow);
    return Single(value);
}

// A string list copied whole on the platform list, so that its owner item's bracket is not opened.
// The lists hold flags in their object slots, never objects to free.
void AssignQuietly(TVornStringList& target, const TVornStringListReadOnly& source)
{
    TStringList& to = *target.GetStrings();
    const TStringList& from = *source.GetStrings();
    // When both are the same list, clearing the target would destroy the entries about to be
    // copied.
    if (&to == &from)
        return;
    to.Clear();
    for (const auto& item : from.GetItems())
        to.AddObject(item.FString, item.FObject);
}

// Case counts here: "Nurse" does not match "nurse", so both can stand in one list. Work exposures
// are compared without regard to case instead.
int IndexOfExact(const TVornStringListReadOnly& list, const QString& name)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetString(i) == name)
            return i;
    return -1;
}

// For lists that carry only names. Jobs have an exposed flag too and are written by WriteToXML
// itself.
void WriteNames(TXmlNode& parent, const QString& listName, const QString& entryName,
                const TVornStringListReadOnly& list)
{
    if (list.GetCount() == 0)
        return;
    TXmlNode* node = parent.NodeNew(listName);
    for (int i = 0; i < list.GetCount(); ++i)
        node->NodeNew(entryName)->WriteString(QStringLiteral("name"), list.GetString(i));
}

// Adds to the list and does not look for duplicates, so no prompt appears during reading. A
// wrongly named child is reported to the processor and passed over, and the entries after it are
// still read.
void ReadNames(const TXmlNode& parent, const QString& listName, const QString& entryName,
               const QString& wrongChildMessage, bool withExposed, TVornStringList& list,
               IProcessUserMessage& processor)
{
    const TXmlNode* node = parent.FindNode(listName);
    if (!node)
        return;
    for (int i = 0; i < node->GetNodeCount(); ++i) {
        const TXmlNode* entry = node->GetNode(i);
        if (entry->GetName() != entryName) {
            processor.ProcessMessage(QString(), wrongChildMessage, QString());
            continue;
        }
        const TXmlNode* name = entry->FindNode(QStringLiteral("name"));
        // The index from Add is needed for the flag, as the list may have held entries before i
        // started at 0.
        const int index = list.Add(name ? name->GetValue() : QString());
        if (!withExposed)
            continue;
        if (const TXmlNode* exposed = entry->FindNode(QStringLiteral("exposed")))
            list.SetBoolean(index, exposed->GetValueAsBool());
    }
}

// The element is written even when all its values are zero, but zero values get no child. The
// child's name is the type's short name in lower case, and ValueNode must look it up in the same
// form.
void WriteValues(TXmlNode& parent, const QString& name, const TReadingTypeValues& values)
{
    TXmlNode* node = parent.NodeNew(name);
    for (int t = 0; t < ReadingTypeCount; ++t)
        if (values[t] != 0)
            node->WriteFloat(ReadingTypeShortName(TReadingType(t)).toLower(), values[t]);
}

// Accepts a null parent, so that a missing "upper" or "lower" element needs no test in the reading
// loop.
const TXmlNode* ValueNode(const TXmlNode* parent, TReadingType type)
{
    return parent ? parent->FindNode(ReadingTypeShortName(type).toLower()) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Data

TBaseDemographic::TBaseDemographic()
    : FNotifier(std::make_unique<TNotifier>()), FInterpretation(std::make_unique<TInterpretationContainer>()),
      FNoInterpretation(std::make_unique<TInterpretationContainer>())
{
    // The starting settings are made before any listener is registered, so building them calls
    // nobody back.
    TInterpretation* settings = FInterpretation->GetInterpretation();
    settings->GetWorkExposures()->AddWorkExposure(UnknownExposureName, true, WorkExposureColours[0]);
    settings->SetRecommended();
    // The derived settings are rebuilt before the header's listeners hear of a change, so that they
    // never see stale ones.
    settings->RegisterClient(TListChangeEvent(this, &TBaseDemographic::InterpretationChanged));
    // Passes changes of the settings on to the header's own listeners. The registration holds the
    // notifier's address, so the notifier must not be replaced while it stands.
    settings->RegisterClient(TListChangeEvent(FNotifier.get(), &TNotifier::NotifyClients));
    // Called by hand because the changes above came before the registration and triggered no
    // rebuild.
    RebuildNoInterpretation();
}

TBaseDemographic::~TBaseDemographic()
{
    TInterpretation* settings = FInterpretation->GetInterpretation();
    // An exception that left a destructor would end the program, so each unregistering swallows
    // its own and the second still runs when the first fails.
    try {
        settings->UnregisterClient(TListChangeEvent(FNotifier.get(), &TNotifier::NotifyClients));
    } catch (...) {
    }
    try {
        settings->UnregisterClient(TListChangeEvent(this, &TBaseDemographic::InterpretationChanged));
    } catch (...) {
    }
    // The settings go before the notifier: should one of the unregistrations have failed, an
    // announcement made while they are destroyed still finds a living notifier.
    FInterpretation.reset();
    FNoInterpretation.reset();
    FNotifier.reset();
}

void TBaseDemographic::InterpretationChanged(TListChange change)
{
    // When the settings themselves are being destroyed there is nothing left to copy from.
    if (change != lcDestroyed)
        RebuildNoInterpretation();
}

// The order matters: Assign copies the stored linearity as well, so the meter's own linearity has
// to be set after it. Called on each change of the settings or the meter type.
void TBaseDemographic::RebuildNoInterpretation()
{
    TInterpretation* derived = FNoInterpretation->GetInterpretation();
    derived->Assign(*FInterpretation->GetReadOnly());
    derived->SetLinear(MeterTypeLinearity(FMeterType));
    derived->SetNoInterpretation();
}

// ---------------------------------------------------------------------------------------------------
// Read view

QString TDemographicReadOnly::GetMeterName() const
{
    // The typed name counts only for the two "other" meter types. Choosing a listed meter hides
    // FMeterName without erasing it, so it shows again if the type goes back.
    if (FData->FMeterType == mtOtherNonLinear || FData->FMeterType == mtOtherLinear)
        return FData->FMeterName;
    return QString();
}

QString TDemographicReadOnly::GetSexText() const
{
    return SexToText(FData->FSex);
}

QString TDemographicReadOnly::GetRaceText() const
{
    return RaceToString(FData->FRace);
}

QString TDemographicReadOnly::GetMeterTypeText() const
{
    return MeterTypeToString(FData->FMeterType);
}

QString TDemographicReadOnly::GetConfoundingFactorsText() const
{
    return ConfoundingFactorToString(FData->FConfoundingFactors);
}

QString TDemographicReadOnly::GetPosGSText() const
{
    return PositiveGoldStandardReasonToString(FData->FPosGS);
}

QString TDemographicReadOnly::GetNegGSText() const
{
    return NegativeGoldStandardReasonToString(FData->FNegGS);
}

// Joins first, middle and family names with single spaces: "Ann", "Mary" and "Lee" give "Ann Mary
// Lee", and with no middle name "Ann Lee".
QString TDemographicReadOnly::GetFullName() const
{
    QString name = Trim(FData->FFirstName);
    if (!FData->FMiddleNames.isEmpty())
        name += QLatin1Char(' ') + Trim(FData->FMiddleNames);
    if (!FData->FFamilyName.isEmpty())
        name += QLatin1Char(' ') + Trim(FData->FFamilyName);
    return name;
}

QString TDemographicReadOnly::GetAgentsText() const
{
    QStringList names;
    const TSerixAgentListReadOnly* agents = GetAgents();
    for (int i = 0; i < agents->GetCount(); ++i)
        names << agents->GetAgent(i)->GetName();
    return names.join(QStringLiteral(", "));
}

// In basic mode this getter writes to the data although it is const: four settings are forced to
// fixed values before the view is returned. Leaving basic mode does not bring the earlier values
// back.
TInterpretationReadOnly* TDemographicReadOnly::GetInterpretation() const
{
    if (IsBasicMode()) {
        // Stored directly: neither the header nor the record hears of it.
        TInterpretationBase& s = *FData->FInterpretation->GetData();
        // Has to be worked out before the stores below. It spares a rebuild at every call once the
        // values are already in place.
        const bool changed =
            s.FReadingType != rtPEF || s.FLinear != T3SYes || !s.FExcludeMarkedReadings || s.FTwoFiveTwo;
        s.FReadingType = rtPEF;
        s.FLinear = T3SYes;
        s.FExcludeMarkedReadings = true;
        s.FTwoFiveTwo = false;
        // The derived settings copy the reading type, so they follow.
        if (changed)
            FData->RebuildNoInterpretation();
    }
    return FData->FInterpretation->GetReadOnly();
}

// Tells whether the settings amount to "no interpretation" for this record: no day interpretation,
// the meter's own linearity, every listed adjustment off and no exposure left out. The reading
// type and the exposures' colours are not looked at.
bool TDemographicReadOnly::IsNoInterpretation(const TInterpretationReadOnly& s) const
{
    if (s.GetDayInterpretation() || s.GetLinear() != GetMeterLinearity())
        return false;
    if (s.GetTwoFiveTwo() || s.GetCurbRestDays() || s.GetCurbWorkDays() || s.GetCurbLongRest() ||
        s.GetCurbLongWork() || s.GetCurbLongDayShifts() || s.GetCurbLongAfternoonShifts() ||
        s.GetCurbLongNightShifts() || s.GetCurbReadings() || s.GetLeftTrimLongOffs())
        return false;
    const TWorkExposureListReadOnly* ours = s.GetWorkExposures();
    const TWorkExposureListReadOnly* derived = GetNoInterpretation()->GetWorkExposures();
    // Fewer exposures than the derived settings are accepted, provided they match from the start.
    // Against "Unknown, Rest, Work" the list "Unknown, Rest" passes, while "Rest, Unknown" fails
    // at position 0.
    if (ours->GetCount() > derived->GetCount())
        return false;
    for (int i = 0; i < ours->GetCount(); ++i) {
        if (ours->GetItem(i)->GetName() != derived->GetItem(i)->GetName() || !ours->GetItem(i)->GetIncluded())
            return false;
    }
    return true;
}

QString TDemographicReadOnly::GetReadingTypeName(TReadingType type) const
{
    return ReadingTypeShortName(type);
}

QString TDemographicReadOnly::GetReadingTypeLongName(TReadingType type) const
{
    return ReadingTypeLongName(type);
}

QString TDemographicReadOnly::GetReadingTypeUnits(TReadingType type) const
{
    return ReadingTypeUnits(type);
}

Extended TDemographicReadOnly::GetReadingTypeStep(TReadingType type) const
{
    return ReadingTypeStep(type);
}

QString TDemographicReadOnly::GetReadingTypeFormat(TReadingType type) const
{
    return ReadingTypeFormat(type);
}

QString TDemographicReadOnly::FormatReadingOfType(TReadingType type, Single value) const
{
    return FormatReadingTypeValue(type, value);
}

Single TDemographicReadOnly::GetPredicted(TReadingType type) const
{
    return FData->FPredicted[TypeIndex(type)];
}

QString TDemographicReadOnly::FormatPredicted(TReadingType type) const
{
    return FormatReadingOfType(type, GetPredicted(type));
}

// The stored limit stays as it is in basic mode; only the answer is 0. The index is taken first,
// so that a bad type raises in either mode.
Single TDemographicReadOnly::GetLowerRange(TReadingType type) const
{
    const int t = TypeIndex(type);
    return IsBasicMode() ? 0 : FData->FLowerRange[t];
}

Single TDemographicReadOnly::GetUpperRange(TReadingType type) const
{
    const int t = TypeIndex(type);
    return IsBasicMode() ? 0 : FData->FUpperRange[t];
}

// Zero age or height means not entered, and there are equations only for male and female, so an
// unknown sex cannot be calculated.
bool TDemographicReadOnly::CanCalculatePredicteds() const
{
    return FData->FAge != 0 && FData->FHeight != 0 && (FData->FSex == sexMale || FData->FSex == sexFemale);
}

// Copies without a bracket; AssignWithEdit puts one round it. The notifier and the edit depth are
// not copied, since they belong to the target's own listeners and open brackets.
void TDemographicReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TDemographicReadOnly>(&source);
    if (from.FData == FData)
        return;
    const TBaseDemographic& s = *from.FData;
    TBaseDemographic& d = *FData;
    d.FVersion = s.FVersion;
    d.FPatientID = s.FPatientID;
    d.FFirstName = s.FFirstName;
    d.FFamilyName = s.FFamilyName;
    d.FMiddleNames = s.FMiddleNames;
    d.FDOB = s.FDOB;
    d.FDOBEntered = s.FDOBEntered;
    d.FAge = s.FAge;
    d.FSex = s.FSex;
    d.FRace = s.FRace;
    d.FHeight = s.FHeight;
    // Must be in place before the settings are assigned at the end, because the rebuild they set
    // off takes the linearity from this field.
    d.FMeterType = s.FMeterType;
    // Taken through the getter, so a name hidden behind a listed meter type in the source is not
    // carried over.
    d.FMeterName = from.GetMeterName();
    d.FExposure = s.FExposure;
    d.FWorkplace = s.FWorkplace;
    d.FHalfScale = s.FHalfScale;
    d.FInRecordsDatabase = s.FInRecordsDatabase;
    d.FExtractedFromDatabase = s.FExtractedFromDatabase;
    d.FInEPRDatabase = s.FInEPRDatabase;
    d.FEPRRecordID = s.FEPRRecordID;
    d.FInInternetDatabase = s.FInInternetDatabase;
    d.FInternetRecordID = s.FInternetRecordID;
    d.FInternetPatientID = s.FInternetPatientID;
    d.FInstruction = s.FInstruction;
    d.FConfoundingFactors = s.FConfoundingFactors;
    d.FPosGS = s.FPosGS;
    d.FNegGS = s.FNegGS;
    d.FMeterSerialNumber = s.FMeterSerialNumber;
    d.FReadOnlyRecord = s.FReadOnlyRecord;
    d.FReadOnlyPatient = s.FReadOnlyPatient;
    d.FPatientDetailsFound = s.FPatientDetailsFound;
    d.FPatientDetailsValid = s.FPatientDetailsValid;
    d.FRecordDetailsFound = s.FRecordDetailsFound;
    d.FRecordDetailsValid = s.FRecordDetailsValid;
    // The raw arrays are copied, not the getters' answers; in basic mode the getters would give 0
    // and wipe the target's limits.
    d.FPredicted = s.FPredicted;
    d.FLowerRange = s.FLowerRange;
    d.FUpperRange = s.FUpperRange;
    AssignQuietly(*d.FTreatments.GetEditable(), *s.FTreatments.GetReadOnly());
    d.FAgents.GetList()->AssignWithoutOwner(*s.FAgents.GetListReadOnly());
    AssignQuietly(*d.FDevSets.GetEditable(), *s.FDevSets.GetReadOnly());
    AssignQuietly(*d.FJobs.GetEditable(), *s.FJobs.GetReadOnly());
    AssignQuietly(*d.FSupplementalInformations.GetEditable(), *s.FSupplementalInformations.GetReadOnly());
    // The settings' own Assign announces, which also rebuilds the derived settings for the new meter.
    StoredInterpretation()->Assign(*from.GetInterpretation());
}

// Covers the same fields as Assign, so a field added there belongs here too. Meter names are
// compared as shown, so a leftover hidden name makes no difference.
bool TDemographicReadOnly::EqualTo(const TDemographicReadOnly& other) const
{
    const TBaseDemographic& a = *FData;
    const TBaseDemographic& b = *other.FData;
    if (a.FVersion != b.FVersion || a.FPatientID != b.FPatientID || a.FFirstName != b.FFirstName ||
        a.FMiddleNames != b.FMiddleNames || a.FFamilyName != b.FFamilyName || a.FMeterType != b.FMeterType ||
        a.FDOB != b.FDOB || a.FDOBEntered != b.FDOBEntered || a.FAge != b.FAge || a.FHeight != b.FHeight ||
        a.FSex != b.FSex || a.FRace != b.FRace || GetMeterName() != other.GetMeterName() ||
        a.FMeterSerialNumber != b.FMeterSerialNumber || a.FWorkplace != b.FWorkplace ||
        a.FInstruction != b.FInstruction || a.FExposure != b.FExposure ||
        a.FInRecordsDatabase != b.FInRecordsDatabase ||
        a.FExtractedFromDatabase != b.FExtractedFromDatabase || a.FInEPRDatabase != b.FInEPRDatabase ||
        a.FEPRRecordID != b.FEPRRecordID || a.FInInternetDatabase != b.FInInternetDatabase ||
        a.FInternetRecordID != b.FInternetRecordID || a.FInternetPatientID != b.FInternetPatientID ||
        a.FHalfScale != b.FHalfScale || a.FConfoundingFactors != b.FConfoundingFactors ||
        a.FPosGS != b.FPosGS || a.FNegGS != b.FNegGS)
        return false;
    if (a.FReadOnlyRecord != b.FReadOnlyRecord || a.FReadOnlyPatient != b.FReadOnlyPatient ||
        a.FPatientDetailsFound != b.FPatientDetailsFound ||
        a.FPatientDetailsValid != b.FPatientDetailsValid || a.FRecordDetailsFound != b.FRecordDetailsFound ||
        a.FRecordDetailsValid != b.FRecordDetailsValid)
        return false;
    // In basic mode both calls first force the fixed settings into their own header, so
    // differences in those four vanish before the comparison.
    if (!GetInterpretation()->SameAs(*other.GetInterpretation()))
        return false;
    if (!GetTreatments()->SameAs(*other.GetTreatments()) || !GetAgents()->SameAs(*other.GetAgents()) ||
        !GetDevSets()->SameAs(*other.GetDevSets()) || !GetJobs()->SameAs(*other.GetJobs()) ||
        !GetSupplementalInformations()->SameAs(*other.GetSupplementalInformations()))
        return false;
    for (int t = 0; t < ReadingTypeCount; ++t) {
        // Exact comparison of the stored values. The limits are read from the data directly and so
        // count even in basic mode, where the getters show 0.
        if (a.FPredicted[t] != b.FPredicted[t] || a.FLowerRange[t] != b.FLowerRange[t] ||
            a.FUpperRange[t] != b.FUpperRange[t])
            return false;
    }
    return true;
}

// Brings the given list up to date with the record's exposures but keeps the inclusion and colour
// it had for names that are still there. If it held "Rest" excluded and the record has "rest" and
// "Work", then "rest" stays excluded and "Work" comes with the record's own values.
void TDemographicReadOnly::RefreshWorkExposures(TWorkExposureListContainer& exposures) const
{
    struct TKept {
        QString Name;
        bool Included;
        TColor Colour;
    };
    // Plain copies rather than pointers, because the Assign below replaces the list's items.
    std::vector<TKept> kept;
    TWorkExposureList* list = exposures.GetList();
    for (int i = 0; i < list->GetCount(); ++i) {
        const TWorkExposureReadOnly* e = list->GetListReadOnly()->GetItem(i);
        kept.push_back({e->GetName(), e->GetIncluded(), e->GetColour()});
    }
    list->Assign(*GetInterpretation()->GetWorkExposures());
    for (int i = 0; i < list->GetCount(); ++i) {
        TWorkExposure* e = list->GetItem(i);
        for (const TKept& old : kept) {
            if (CompareText(old.Name, e->GetName()) == 0) {
                e->SetIncluded(old.Included);
                e->SetColour(old.Colour);
                // The first kept entry with a matching name decides; later ones are ignored.
                break;
            }
        }
    }
}

// Values at their default are left out, and ReadFromXML leaves a field alone when its element is
// missing. A new header therefore reads back the same defaults, while one already filled would
// keep its old values there.
void TDemographicReadOnly::WriteToXML(TXmlNode& node) const
{
    const TBaseDemographic& d = *FData;
    auto text = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            node.WriteString(QLatin1String(name), value);
    };
    text("patientid", d.FPatientID);
    text("firstname", d.FFirstName);
    text("middlenames", d.FMiddleNames);
    text("familyname", d.FFamilyName);
    // Decided by the flag and not by the date, since no date value is set aside to mean "not
    // entered".
    if (d.FDOBEntered)
        node.WriteDateTime(QStringLiteral("dob"), d.FDOB);
    if (d.FAge != 0)
        node.WriteInteger(QStringLiteral("age"), d.FAge);
    if (d.FSex != sexUnknown)
        node.WriteString(QStringLiteral("sex"), GetSexText());
    if (d.FRace != raceUnknown)
        node.WriteString(QStringLiteral("race"), GetRaceText());
    if (d.FHeight != 0)
        node.WriteFloat(QStringLiteral("height"), d.FHeight);
    if (d.FMeterType != mtUnknown)
        node.WriteString(QStringLiteral("metertype"), GetMeterTypeText());
    text("metername", GetMeterName());
    text("meterserialnumber", d.FMeterSerialNumber);
    text("exposure", d.FExposure);
    text("workplace", d.FWorkplace);
    if (d.FInstruction != itUnknown)
        node.WriteString(QStringLiteral("instruction"), InstructionTypeToString(d.FInstruction));
    if (d.FConfoundingFactors != cfNotChecked)
        node.WriteString(QStringLiteral("confoundingfactors"), GetConfoundingFactorsText());
    if (d.FPosGS != pgsNotPositive)
        node.WriteString(QStringLiteral("posgs"), GetPosGSText());
    if (d.FNegGS != ngsNotNegative)
        node.WriteString(QStringLiteral("neggs"), GetNegGSText());
    if (d.FHalfScale != T3SNo)
        node.WriteT3S(QStringLiteral("halfscale"), d.FHalfScale);
    // Written even when false, so reading the document sets the flag either way.
    node.WriteBool(QStringLiteral("ineprdatabase"), d.FInEPRDatabase);
    if (d.FEPRRecordID != 0)
        node.WriteInteger(QStringLiteral("eprrecordid"), d.FEPRRecordID);
    node.WriteBool(QStringLiteral("ininternetdatabase"), d.FInInternetDatabase);
    // The internet IDs use -1 for none, the EPR record ID above uses 0; each test must match its
    // field's own marker.
    if (d.FInternetRecordID != -1)
        node.WriteInteger(QStringLiteral("internetrecordid"), d.FInternetRecordID);
    if (d.FInternetPatientID != -1)
        node.WriteInteger(QStringLiteral("internetpatientid"), d.FInternetPatientID);

    const TVornStringListReadOnly* jobs = GetJobs();
    if (jobs->GetCount() > 0) {
        TXmlNode* list = node.NodeNew(QStringLiteral("jobs"));
        for (int i = 0; i < jobs->GetCount(); ++i) {
            TXmlNode* job = list->NodeNew(QStringLiteral("job"));
            job->WriteString(QStringLiteral("name"), jobs->GetString(i));
            job->WriteBool(QStringLiteral("exposed"), jobs->GetBoolean(i));
        }
    }
    WriteNames(node, QStringLiteral("treatments"), QStringLiteral("treatment"), *GetTreatments());
    WriteNames(node, QStringLiteral("devsets"), QStringLiteral("devset"), *GetDevSets());
    GetAgents()->WriteToXML(QStringLiteral("agents"), node);
    const TVornStringListReadOnly* infos = GetSupplementalInformations();
    if (infos->GetCount() > 0) {
        TXmlNode* list = node.NodeNew(QStringLiteral("supplementalinformations"));
        for (int i = 0; i < infos->GetCount(); ++i) {
            TXmlNode* info = list->NodeNew(QStringLiteral("supplementalinformation"));
            // Each entry is one string that holds both parts: "Dose=5" is written as name "Dose"
            // and value "5".
            info->WriteString(QStringLiteral("name"), infos->GetName(i));
            info->WriteString(QStringLiteral("value"), infos->GetValueFromIndex(i));
        }
    }
    WriteValues(node, QStringLiteral("predicteds"), d.FPredicted);
    TXmlNode* limits = node.NodeNew(QStringLiteral("normalreadinglimits"));
    // Writes the stored limits, not the getters' answers, so saving in basic mode does not lose
    // them.
    WriteValues(*limits, QStringLiteral("upper"), d.FUpperRange);
    WriteValues(*limits, QStringLiteral("lower"), d.FLowerRange);
    GetInterpretation()->WriteToXML(node);
}

// ---------------------------------------------------------------------------------------------------
// Editable view

void TDemographic::StartEdit()
{
    // The base class opens first: should that raise, the depth has not been counted up. The depth
    // lives in the data, so brackets opened through different views of the same header are counted
    // together.
    TDemographicReadOnly::StartEdit();
    ++FData->FEditDepth;
}

void TDemographic::EndEdit()
{
    TDemographicReadOnly::EndEdit();
    // Closing at depth 2 leaves 1 and stays silent; closing at depth 1 reaches 0 and announces. A
    // closing at depth 0 announces too and does not take the depth below zero.
    if (FData->FEditDepth > 0 && --FData->FEditDepth > 0)
        return;
    FData->FNotifier->Notify(lcEdited);
}

// StartEdit stands outside RunThenClose, so a bracket that failed to open is not closed. The
// changes of a step that makes several are announced together.
template <class F> void TDemographic::InBracket(F&& step)
{
    StartEdit();
    RunThenClose(step, [this] { EndEdit(); });
}

void TDemographic::SetDOB(TDateTime value)
{
    // The flag is part of the test: giving the date that is already stored still counts as a
    // change while no birth date had been entered.
    if (FData->FDOB == value && FData->FDOBEntered)
        return;
    InBracket([&] {
        FData->FDOB = value;
        FData->FDOBEntered = true;
    });
}

void TDemographic::SetMeterType(TMeterType value)
{
    if (FData->FMeterType == value)
        return;
    InBracket([&] {
        FData->FMeterType = value;
        // Rebuilt before the bracket closes, so listeners already find the derived settings with
        // the new meter's linearity.
        FData->RebuildNoInterpretation();
    });
}

void TDemographic::SetMeterName(const QString& value)
{
    // Compared with the name as shown. While a listed meter is chosen the shown name is empty, so
    // an empty value changes nothing, and another name is stored but stays hidden until the type
    // is one of the two "other" ones.
    if (GetMeterName() == value)
        return;
    InBracket([&] { FData->FMeterName = value; });
}

void TDemographic::SetMeterTypeText(const QString& text)
{
    SetMeterType(StringToMeterType(text));
}

void TDemographic::SetRaceText(const QString& text)
{
    SetRace(StringToRace(text));
}

void TDemographic::SetConfoundingFactorsText(const QString& text)
{
    SetConfoundingFactors(StringToConfoundingFactor(text));
}

void TDemographic::SetPosGSText(const QString& text)
{
    SetPosGS(StringToPositiveGoldStandardReason(text));
}

void TDemographic::SetNegGSText(const QString& text)
{
    SetNegGS(StringToNegativeGoldStandardReason(text));
}

// The three parts change in one bracket, so listeners never see a half-changed name.
// SplitPersonName fills them in the order first, family, middle.
void TDemographic::SetFullName(const QString& text)
{
    QString first, family, middle;
    SplitPersonName(text, first, family, middle);
    if (first == FData->FFirstName && family == FData->FFamilyName && middle == FData->FMiddleNames)
        return;
    InBracket([&] {
        FData->FFirstName = first;
        FData->FFamilyName = family;
        FData->FMiddleNames = middle;
    });
}

void TDemographic::SetPredicted(TReadingType type, Single value)
{
    SetRangeValue(FData->FPredicted, type, value, GetPredicted(type));
}

void TDemographic::SetLowerRange(TReadingType type, Single value)
{
    SetRangeValue(FData->FLowerRange, type, value, GetLowerRange(type));
}

void TDemographic::SetUpperRange(TReadingType type, Single value)
{
    SetRangeValue(FData->FUpperRange, type, value, GetUpperRange(type));
}

// The new value is compared with what the getter shows, not with what is stored. In basic mode the
// limits show as 0, so writing back that 0 leaves a stored limit of, say, 400 alone.
void TDemographic::SetRangeValue(TReadingTypeValues& values, TReadingType type, Single value, Single shown)
{
    const int t = TypeIndex(type);
    if (shown == value)
        return;
    InBracket([&] { values[t] = value; });
}

// Works out seven predicted values from sex, age and height and stores them over the old ones.
// Missing input raises before anything is changed.
void TDemographic::CalculatePredicteds()
{
    if (!CanCalculatePredicteds())
        throw Exception(
            QStringLiteral("The Age, Sex and Height are required to calculate predicted values."));
    const Extended A = FData->FAge;
    const Extended H = FData->FHeight;
    // The height is held in metres. The first three equations use it so, the four inside the range
    // block take it in centimetres.
    const Extended Hc = 100 * H;
    const bool male = FData->FSex == sexMale;
    // The factor of 0.9 applies when a race other than Caucasian is recorded; an unknown race gets
    // none. It is used for FEV1, FVC and FEV3 but not for PEF or the FEF flows.
    const bool raceFactor = FData->FRace != raceUnknown && FData->FRace != raceCaucasian;
    auto race = [&](Extended v) { return raceFactor ? v * Extended(0.9L) : v; };
    // The bounds are inclusive and limit only FEV3 and the FEF values. PEF, FEV1 and FVC are
    // calculated outside them as well.
    const bool inRange = male ? (H >= 1.4732L && H <= 2.032L && A >= 18 && A <= 85)
                              : (H >= 1.4224L && H <= 1.8288L && A >= 18 && A <= 88);

    Extended pef, fev1, fvc;
    if (male) {
        // The factor of 60 turns a flow per second into one per minute. A man of 40 and 1.80 m:
        // (11.052 - 1.72 + 0.15) * 60 = 568.92 for PEF, with FEV1 7.74 - 1.16 - 2.49 = 4.09 and
        // FVC 10.368 - 1.04 - 4.34 = 4.988.
        pef = (6.14L * H - 0.043L * A + 0.15L) * 60;
        fev1 = 4.3L * H - 0.029L * A - 2.49L;
        fvc = 5.76L * H - 0.026L * A - 4.34L;
    } else {
        // A woman of 40 and 1.65 m: (9.075 - 1.2 - 1.11) * 60 = 405.9 for PEF and 6.5175 - 1 - 2.6
        // = 2.9175 for FEV1.
        pef = (5.5L * H - 0.03L * A - 1.11L) * 60;
        fev1 = 3.95L * H - 0.025L * A - 2.6L;
        fvc = 4.43L * H - 0.026L * A - 2.89L;
    }
    // Outside the range these stay 0 and are stored as 0 below, so values from an earlier
    // calculation do not linger.
    Extended fev3 = 0, fef50 = 0, fef75 = 0, fef2575 = 0;
    if (inRange) {
        // Men change equations at 25, women at 20 and at 70, and the boundary age belongs to the
        // older group: a man of 24 takes this branch, a man of 25 the next.
        if (male && A < 25) {
            fev3 = 0.066L * A - 5.531L + 0.052L * Hc;
            fef50 = 0.115L * A - 6.3851L + 0.0543L * Hc;
            fef75 = -4.2421L - 0.0057L * A + 0.0397L * Hc;
            fef2575 = 0.0749L * A - 6.199L + 0.0539L * Hc;
        } else if (male) {
            // For the man of 40 and 180 cm: -5.245 - 1.24 + 11.34 = 4.855 for FEV3, and FEF50 is
            // 5.3071 before the factor of 60 below, 318.426 after it.
            fev3 = -5.245L - 0.031L * A + 0.063L * Hc;
            fef50 = -5.5409L - 0.0366L * A + 0.0684L * Hc;
            fef75 = -2.4827L - 0.023L * A + 0.031L * Hc;
            fef2575 = -4.5175L - 0.0363L * A + 0.0579L * Hc;
        } else if (A < 20) {
            fev3 = 0.086L * A - 3.417L + 0.033L * Hc;
            fef50 = 0.1111L * A - 2.304L + 0.0288L * Hc;
            // The only equation with a squared age. At 18 years and 165 cm it gives 5.2614 -
            // 4.4009 + 4.0095 - 2.43 = 2.44, or 146.4 after the factor of 60.
            fef75 = 0.2923L * A - 4.4009L + 0.0243L * Hc - 0.0075L * A * A;
            fef2575 = 0.1275L * A - 2.8007L + 0.0279L * Hc;
        } else if (A < 70) {
            fev3 = -1.633L - 0.023L * A + 0.035L * Hc;
            fef50 = -0.4371L - 0.024L * A + 0.032L * Hc;
            fef75 = -0.1822L - 0.0254L * A + 0.0174L * Hc;
            fef2575 = -0.4057L - 0.0309L * A + 0.03L * Hc;
        } else {
            fev3 = -1.633L - 0.023L * A + 0.035L * Hc;
            fef50 = 6.2402L - 0.0755L * A + 0.0118L * Hc;
            // From 70 on, this value and FEF2575 depend on age alone.
            fef75 = 1.8894L - 0.0172L * A;
            fef2575 = 6.3706L - 0.0615L * A;
        }
        // FEV3 is a volume and takes the race factor; the three flows take the factor of 60
        // instead.
        fev3 = race(fev3);
        fef50 *= 60;
        fef75 *= 60;
        fef2575 *= 60;
    }
    // Each call opens its own bracket and skips an unchanged value, so one calculation can
    // announce several times. A bracket held open by the caller joins them into one, through the
    // edit depth.
    SetPredicted(rtPEF, ToSingle(pef));
    SetPredicted(rtFEV1, ToSingle(race(fev1)));
    SetPredicted(rtFVC, ToSingle(race(fvc)));
    SetPredicted(rtFEV3, ToSingle(fev3));
    SetPredicted(rtFEF50, ToSingle(fef50));
    SetPredicted(rtFEF75, ToSingle(fef75));
    SetPredicted(rtFEF2575, ToSingle(fef2575));
}

TInterpretation* TDemographic::GetInterpretation() const
{
    // Called for its effect and not its result: in basic mode it forces the fixed settings before
    // the editable view is handed out.
    TDemographicReadOnly::GetInterpretation();
    return StoredInterpretation();
}

// Equal settings cause no edit at all. The hold on updates is opened before the bracket and
// released after it, so the bracket's own announcement falls inside the hold.
void TDemographic::SetInterpretation(const TInterpretationReadOnly& settings)
{
    if (GetInterpretation()->SameAs(settings))
        return;
    BeginUpdates();
    RunThenClose([&] { InBracket([&] { StoredInterpretation()->Assign(settings); }); },
                 [this] { EndUpdates(); });
}

// Makes no comparison first, so the bracket opens and announces even when the settings are the
// same.
void TDemographic::AssignInterpretationKeepingExposures(const TInterpretationReadOnly& settings)
{
    InBracket([&] { StoredInterpretation()->AssignKeepingExposures(settings); });
}

void TDemographic::AssignWithEdit(const TDemographicReadOnly& source)
{
    InBracket([&] { Assign(source); });
}

// A duplicate is not an error: the user is told and the list stays as it was. No bracket is opened
// here, because the lists have the header as their owner item and report their own edits to it.
void TDemographic::AddName(TVornStringList& list, const QString& name)
{
    if (IndexOfExact(list, name) >= 0) {
        DemographicPrompts().ShowMessage(AlreadyEnteredMessage(name));
        return;
    }
    list.Add(name);
}

// With "Welder" and "Baker" in the list, renaming entry 1 to "Baker" does nothing, to "Welder" is
// refused with a message, and to "Cook" is stored. The index must be one the list holds.
void TDemographic::SetName(TVornStringList& list, int index, const QString& name)
{
    if (list.GetString(index) == name)
        return;
    const int held = IndexOfExact(list, name);
    if (held >= 0 && held != index) {
        DemographicPrompts().ShowMessage(AlreadyEnteredMessage(name));
        return;
    }
    list.SetString(index, name);
}

void TDemographic::AddJob(const QString& name)
{
    AddName(*GetJobs(), name);
}

void TDemographic::SetJob(int index, const QString& name)
{
    SetName(*GetJobs(), index, name);
}

void TDemographic::DeleteJob(int index)
{
    GetJobs()->Delete(index);
}

void TDemographic::AddTreatment(const QString& name)
{
    AddName(*GetTreatments(), name);
}

void TDemographic::SetTreatment(int index, const QString& name)
{
    SetName(*GetTreatments(), index, name);
}

void TDemographic::DeleteTreatment(int index)
{
    GetTreatments()->Delete(index);
}

void TDemographic::ClearTreatments()
{
    // Without this test, clearing an empty list would still open a bracket and announce an edit.
    if (GetTreatments()->GetCount() == 0)
        return;
    InBracket([&] { GetTreatments()->Clear(); });
}

void TDemographic::AddDevSet(const QString& name)
{
    AddName(*GetDevSets(), name);
}

void TDemographic::SetDevSet(int index, const QString& name)
{
    SetName(*GetDevSets(), index, name);
}

void TDemographic::DeleteDevSet(int index)
{
    GetDevSets()->Delete(index);
}

void TDemographic::AddAgent(const QString& name)
{
    if (FData->FAgents.GetListReadOnly()->IndexOfName(name) >= 0) {
        DemographicPrompts().ShowMessage(AlreadyEnteredMessage(name));
        return;
    }
    auto agent = std::make_unique<TSerixAgentContainer>();
    // Stored straight in the data while the agent is not yet in any list; the header learns of it
    // from the Add that follows, which takes the agent over.
    agent->GetData()->FName = name;
    GetAgents()->Add(std::move(agent));
}

void TDemographic::DeleteAgent(int index)
{
    GetAgents()->Delete(index);
}

void TDemographic::ClearAgents()
{
    if (GetAgents()->GetCount() == 0)
        return;
    InBracket([&] { GetAgents()->Clear(); });
}

// Expects both parts already joined in one string and does not check for duplicates.
void TDemographic::AddSupplementalInformation(const QString& nameValue)
{
    GetSupplementalInformations()->Add(nameValue);
}

void TDemographic::SetSupplementalInformations(const TStringList& nameValues)
{
    TVornStringList* list = GetSupplementalInformations();
    // The depth, starting from 0: this bracket makes it 1, the extra StartEdit 2, the list's
    // EndUpdates takes it back to 1, and this bracket's closing reaches 0 and announces once.
    InBracket([&] {
        list->BeginUpdates();
        try {
            list->Clear();
            for (int i = 0; i < nameValues.GetCount(); ++i)
                list->AddNameValue(nameValues.GetName(i), nameValues.GetValueFromIndex(i));
        } catch (...) {
            // The failing path needs the same extra bracket as the normal one, or the depth would
            // drop too soon. Entries added before the failure stay in the list.
            StartEdit();
            list->EndUpdates();
            throw;
        }
        // The list's last EndUpdates closes an owner bracket it never opened: give it one.
        StartEdit();
        list->EndUpdates();
    });
}

void TDemographic::AddWorkExposure(const QString& name, bool included, TColor colour)
{
    // Goes to the stored settings directly, so adding an exposure does not force the basic-mode
    // values.
    TWorkExposureList* exposures = StoredInterpretation()->GetWorkExposures();
    if (exposures->IndexOfName(name) >= 0) {
        DemographicPrompts().ShowMessage(AlreadyEnteredMessage(name));
        return;
    }
    InBracket([&] { exposures->AddWorkExposure(name, included, colour); });
}

void TDemographic::SetWorkExposure(int index, const QString& name, TColor colour)
{
    TWorkExposureList* exposures = StoredInterpretation()->GetWorkExposures();
    TWorkExposure* exposure = exposures->GetItem(index);
    if (exposure->GetName() == name && exposure->GetColour() == colour)
        return;
    for (int i = 0; i < exposures->GetCount(); ++i) {
        // The entry itself is left out of the search, so its own name can change in case alone,
        // from "rest" to "Rest". The test above is exact and therefore takes that as a change.
        if (i != index && CompareText(exposures->GetItem(i)->GetName(), name) == 0) {
            DemographicPrompts().ShowMessage(AlreadyEnteredMessage(name));
            return;
        }
    }
    InBracket([&] {
        exposure->SetName(name);
        exposure->SetColour(colour);
    });
}

// Fields without an element keep their present value and the lists are added to, so a full load
// should start from a new header. Each setter has its own bracket; a caller who wants one
// announcement opens one round the whole call.
void TDemographic::ReadFromXML(const TXmlNode& node, IProcessUserMessage& processor)
{
    auto find = [&](const char* name) { return node.FindNode(QLatin1String(name)); };
    if (const TXmlNode* n = find("patientid"))
        SetPatientID(n->GetValue());
    if (const TXmlNode* n = find("firstname"))
        SetFirstName(n->GetValue());
    if (const TXmlNode* n = find("middlenames"))
        SetMiddleNames(n->GetValue());
    if (const TXmlNode* n = find("familyname"))
        SetFamilyName(n->GetValue());
    if (const TXmlNode* n = find("dob"))
        SetDOB(n->GetValueAsDateTime());
    if (const TXmlNode* n = find("age"))
        SetAge(n->GetValueAsInteger());
    if (const TXmlNode* n = find("sex"))
        SetSex(TextToSex(n->GetValue()));
    if (const TXmlNode* n = find("race"))
        SetRaceText(n->GetValue());
    if (const TXmlNode* n = find("metertype"))
        SetMeterTypeText(n->GetValue());
    if (const TXmlNode* n = find("height"))
        SetHeight(ToSingle(n->GetValueAsFloat()));
    if (const TXmlNode* n = find("metername"))
        SetMeterName(n->GetValue());
    if (const TXmlNode* n = find("meterserialnumber"))
        SetMeterSerialNumber(n->GetValue());
    if (const TXmlNode* n = find("exposure"))
        SetExposure(n->GetValue());
    if (const TXmlNode* n = find("workplace"))
        SetWorkplace(n->GetValue());
    if (const TXmlNode* n = find("instruction"))
        SetInstruction(StringToInstructionType(n->GetValue()));
    if (const TXmlNode* n = find("confoundingfactors"))
        SetConfoundingFactorsText(n->GetValue());
    if (const TXmlNode* n = find("posgs"))
        SetPosGSText(n->GetValue());
    if (const TXmlNode* n = find("neggs"))
        SetNegGSText(n->GetValue());
    if (const TXmlNode* n = find("halfscale"))
        SetHalfScale(n->GetValueAsT3S());

    // Stored directly, so this flag alone causes no edit and no announcement.
    if (const TXmlNode* n = find("extractedfromdatabase"))
        FData->FExtractedFromDatabase = n->GetValueAsBool();
    if (const TXmlNode* n = find("ineprdatabase"))
        SetInEPRDatabase(n->GetValueAsBool());
    if (const TXmlNode* n = find("eprrecordid"))
        SetEPRRecordID(n->GetValueAsInteger());
    if (const TXmlNode* n = find("ininternetdatabase"))
        SetInInternetDatabase(n->GetValueAsBool());
    // Takes 0 as another way to say "no ID" and turns it into -1, the marker that WriteToXML
    // leaves out; 12 stays 12.
    auto serverID = [](const TXmlNode* n) {
        const qint32 id = n->GetValueAsInteger();
        return id == 0 ? -1 : id;
    };
    if (const TXmlNode* n = find("internetrecordid"))
        SetInternetRecordID(serverID(n));
    if (const TXmlNode* n = find("internetpatientid"))
        SetInternetPatientID(serverID(n));

    // Only jobs carry an exposed flag, hence the true here and the false for the two lists below.
    ReadNames(node, QStringLiteral("jobs"), QStringLiteral("job"),
              QStringLiteral("Invalid XML: Only \"job\" nodes allowed under \"jobs\""), true, *GetJobs(),
              processor);
    ReadNames(node, QStringLiteral("treatments"), QStringLiteral("treatment"),
              QStringLiteral("InvalidXML: Only \"treatment\" nodes allowed under \"treatments\""), false,
              *GetTreatments(), processor);
    ReadNames(node, QStringLiteral("devsets"), QStringLiteral("devset"),
              QStringLiteral("Invalid XML: Only \"devset\" nodes allowed under \"devsets\""), false,
              *GetDevSets(), processor);
    if (const TXmlNode* n = find("agents"))
        GetAgents()->ReadFromXML(*n, &processor);
    if (const TXmlNode* n = find("supplementalinformations")) {
        for (int i = 0; i < n->GetNodeCount(); ++i) {
            const TXmlNode* entry = n->GetNode(i);
            if (entry->GetName() != QLatin1String("supplementalinformation")) {
                processor.ProcessMessage(QString(),
                                         QStringLiteral("Invalid XML: Only \"supplementalinformation\" nodes "
                                                        "allowed under \"supplementalinformations\""),
                                         QString());
                // A wrong child costs only itself: it is reported and the remaining entries are
                // still read.
                continue;
            }
            const TXmlNode* name = entry->FindNode(QStringLiteral("name"));
            const TXmlNode* value = entry->FindNode(QStringLiteral("value"));
            // Escaped as the writer's getters unescape, so that "=" inside a name survives the round trip.
            GetSupplementalInformations()->AddNameValue(name ? name->GetValue() : QString(),
                                                        value ? value->GetValue() : QString());
        }
    }

    if (const TXmlNode* predicteds = find("predicteds")) {
        for (int t = 0; t < ReadingTypeCount; ++t)
            if (const TXmlNode* n = ValueNode(predicteds, TReadingType(t)))
                SetPredicted(TReadingType(t), ToSingle(n->GetValueAsFloat()));
    }
    if (const TXmlNode* limits = find("normalreadinglimits")) {
        const TXmlNode* upper = limits->FindNode(QStringLiteral("upper"));
        const TXmlNode* lower = limits->FindNode(QStringLiteral("lower"));
        for (int t = 0; t < ReadingTypeCount; ++t) {
            if (const TXmlNode* n = ValueNode(lower, TReadingType(t)))
                SetLowerRange(TReadingType(t), ToSingle(n->GetValueAsFloat()));
            if (const TXmlNode* n = ValueNode(upper, TReadingType(t)))
                SetUpperRange(TReadingType(t), ToSingle(n->GetValueAsFloat()));
        }
    }
    // The settings read themselves into the stored object; their announcement then rebuilds the
    // derived settings through InterpretationChanged.
    if (const TXmlNode* n = find("interpretation"))
        StoredInterpretation()->ReadFromXML(*n, processor);
}

// Reads one line by position: two dates, a 14-character ID, the predicted PEF, a further number,
// then the name up to the line's end. The file position is the only link between the steps, so
// fields that are not kept must still be read, in this order.
void TDemographic::ReadHeaderLine(TTextFile& file, IProcessUserMessage& processor)
{
    // The dates are read only to get past them. If the first fails, the second is not tried; the
    // problem is reported and the reading goes on from where the file stands.
    try {
        ReadDateField(file);
        ReadDateField(file);
    } catch (const Exception&) {
        processor.ProcessMessage(QString(), QStringLiteral("Invalid dates in header"), QString());
    }
    // Read at its full width of 14 and trimmed afterwards, since a shorter ID is padded.
    SetPatientID(Trim(ReadChars(file, 14)));
    SkipChar(file);
    qint32 predicted = 0;
    try {
        predicted = ReadIntegerOrZero(file);
    } catch (const Exception&) {
        // An unreadable number counts as no prediction and does not stop the rest of the line from
        // being read.
        predicted = 0;
    }
    SetPredicted(rtPEF, Single(predicted));
    SkipChar(file);
    try {
        // Read and dropped, only to move on to the separator before the name.
        ReadIntegerOrZero(file);
    } catch (const Exception&) {
    }
    SkipChar(file);
    SetFullName(Trim(ReadRestOfLine(file)));
}

// Collects one name and one value and adds them as a single entry after the loop. The two parts
// may come in either order, and if one is repeated the last is kept.
void TDemographic::ReadSupplementalInformationBlock(TTextFile& file)
{
    QString name;
    QString value;
    while (!file.Eof()) {
        // The keyword keeps its colon, which is why the texts compared below end in one.
        const QString keyword = Trim(ReadUpToColon(file, true));
        if (keyword == QLatin1String("SUPPINFONAMESTART:")) {
            name = ReadLinesUntil(file, QStringLiteral("SUPPINFONAMEEND:"));
        } else if (keyword == QLatin1String("SUPPINFOVALUESTART:")) {
            value = ReadLinesUntil(file, QStringLiteral("SUPPINFOVALUEEND:"));
        } else {
            // Comes before the test for the end mark, so the rest of that line is consumed too and
            // the caller continues on the next one. Lines with an unknown keyword are passed over
            // in the same way.
            SkipLine(file);
            if (keyword == QLatin1String("SUPPINFOEND:"))
                break;
        }
    }
    GetSupplementalInformations()->AddNameValue(name, value);
}

// ---------------------------------------------------------------------------------------------------
// Owner

TDemographicContainer::TDemographicContainer()
    : TVornContainerListObjectOf(std::make_unique<TBaseDemographic>())
{
    TDemographic* header = GetEditable();
    TBaseDemographic* data = GetData();
    // With the editable view as owner item, a change made directly in one of these lists counts as
    // an edit of the header. The settings need no owner, as the data object listens to them
    // itself.
    data->FJobs.GetEditable()->SetOwnerItem(header);
    data->FTreatments.GetEditable()->SetOwnerItem(header);
    data->FAgents.GetList()->SetOwnerItem(header);
    data->FDevSets.GetEditable()->SetOwnerItem(header);
    data->FSupplementalInformations.GetEditable()->SetOwnerItem(header);
}

TDemographicContainer::~TDemographicContainer()
{
    // The lists outlive the views; they must not reach a freed owner.
    TBaseDemographic* data = GetData();
    // Every owner set in the constructor is cleared here; a list added there must be added here as
    // well.
    data->FJobs.GetEditable()->SetOwnerItem(nullptr);
    data->FTreatments.GetEditable()->SetOwnerItem(nullptr);
    data->FAgents.GetList()->SetOwnerItem(nullptr);
    data->FDevSets.GetEditable()->SetOwnerItem(nullptr);
    data->FSupplementalInformations.GetEditable()->SetOwnerItem(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Device-database header

void TCorvaneHeader::Assign(const TReadOnlyCorvaneHeader& source)
{
    // Copies field by field through the source's getters, with no bracket and no announcement. A
    // new field has to be added here by hand.
    FSourceFile = source.GetSourceFile();
    FBronchialProvocation = source.GetBronchialProvocation();
    FGeneralComments = source.GetGeneralComments();
    FReferringPhysician = source.GetReferringPhysician();
    FWeight = source.GetWeight();
    FRace = source.GetRace();
    FSmoker = source.GetSmoker();
    FSmokeDay = source.GetSmokeDay();
    FSmokeYear = source.GetSmokeYear();
    FSmokeQuit = source.GetSmokeQuit();
}
