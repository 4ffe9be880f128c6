/*
 * Holds the fixed vocabulary of the application: display texts, file codes, units and formats for
 * its enumerations, with conversions in each direction, plus pick lists and the shared options.
 * Nearly all of it is driven by constant tables indexed by enumerator value, so the order of a
 * table's entries has to follow the order of its enumeration. Small templates do the bounds check,
 * lookup and exact text search, and the public functions mostly pick the table. Codes out of range
 * and unmatched texts generally raise an exception, but expert scores and ethnic codes fall back
 * to a default. The options are one object shared by all callers of SerixOptions().
 */
#include "SerixConstants.h"

#include "VornSysUtils.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxstrings.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// N is taken from the enumeration's count. Raising a count without adding a text still compiles
// and leaves a null pointer at the end of the table, so both have to change together.
template <std::size_t N> using Texts = std::array<const char*, N>;

// The table entry of a code; a code outside the table raises the platform's range error.
template <typename T, std::size_t N> const T& At(const std::array<T, N>& table, int code)
{
    // The sign is tested first, because a negative code cast to size_t would become a huge index.
    if (code < 0 || code >= static_cast<int>(N))
        throw ERangeError(SxMessages::RangeError);
    return table[static_cast<std::size_t>(code)];
}

// Enumerators are passed in as plain ints, so a value cast from bad data is caught by At rather
// than read past the table.
template <std::size_t N> QString TextAt(const Texts<N>& table, int code)
{
    return QString::fromLatin1(At(table, code));
}

// Replaces the list's contents. Position i in the list is the text of code i, so a selected index
// can serve as the code as long as the list is not sorted.
template <std::size_t N> void FillList(QStringList& list, const Texts<N>& table, std::size_t count)
{
    list.clear();
    for (std::size_t i = 0; i < count; ++i)
        list.append(QString::fromLatin1(table[i]));
}

// Fills with every text, leaving out the last one ("Various") unless asked for.
template <std::size_t N> void FillListVarious(QStringList& list, const Texts<N>& table, bool includeVarious)
{
    FillList(list, table, includeVarious ? N : N - 1);
}

// Case and spaces count. Returns the first match, or -1 when there is none.
template <std::size_t N> int IndexOfExact(const Texts<N>& table, const QString& text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (text == QLatin1String(table[i]))
            return static_cast<int>(i);
    return -1;
}

// The prefix opens the error message and the rejected text ends it, so the message shows what
// could not be converted.
template <typename E, std::size_t N>
E ConvertExact(const Texts<N>& table, const QString& text, const char* prefix)
{
    const int code = IndexOfExact(table, text);
    if (code < 0)
        throw Exception(QString::fromLatin1(prefix) + text);
    return static_cast<E>(code);
}

// For codes that are the enumerator values themselves. It relies on the enumerators running from 0
// to N-1 without gaps; N has to be given by the caller because there is no table to deduce it
// from.
template <typename E, std::size_t N> E CodeToEnum(int code)
{
    if (code < 0 || code >= static_cast<int>(N))
        throw ERangeError(SxMessages::RangeError);
    return static_cast<E>(code);
}

// Reading types
const Texts<ReadingTypeCount> ReadingTypeShortNames = {"PEF",   "FEV1",  "FEV3",  "FEV6",    "FVC",
                                                       "FEF25", "FEF50", "FEF75", "FEF2575", "PIF"};
const Texts<ReadingTypeCount> ReadingTypeLongNames = {
    "Peak Expiratory Flow (PEF) Litres / Minute",
    "Forced Expiratory Volume First Second (FEV1) Litres",
    "Forced Expiratory Volume First Three Seconds (FEV3) Litres",
    "Forced Expiratory Volume First Six Seconds (FEV6) Litres",
    "Forced Vital Capacity (FVC) Litres",
    "Forced Expiratory Flow at 25% (FEF25) Litres / Minute",
    "Forced Expiratory Flow at 50% (FEF50) Litres / Minute",
    "Forced Expiratory Flow at 75% (FEF75) Litres / Minute",
    "Forced Expiratory Flow 25% - 75% (FEF2575) Litres / Minute",
    "Peak Inspiratory Flow (PIF) Litres / Minute"};
const Texts<ReadingTypeCount> ReadingTypeColumnTitles = {
    "PEF (L/Min)",   "FEV1 (L)",      "FEV3 (L)",      "FEV6 (L)",        "FVC (L)",
    "FEF25 (L/Min)", "FEF50 (L/Min)", "FEF75 (L/Min)", "FEF2575 (L/Min)", "PIF (L/Min)"};
const Texts<ReadingTypeCount> ReadingTypeFormats = {"%-.0f", "%-1.2f", "%-1.2f", "%-1.2f", "%-1.2f",
                                                    "%-.0f", "%-.0f",  "%-.0f",  "%-.0f",  "%-.0f"};
const Texts<ReadingTypeCount> ReadingTypeUnitTexts = {"l/min", "l",     "l",     "l",     "l",
                                                      "l/min", "l/min", "l/min", "l/min", "l/min"};
const std::array<bool, ReadingTypeCount> ReadingTypeDecimals = {false, true, true, true, true,
                                                                true,  true, true, true, true};
// True for exactly the types whose unit text is l/min. The digit titles depend on this table, so a
// new type needs matching entries in both.
const std::array<bool, ReadingTypeCount> ReadingTypeFlows = {true, false, false, false, false,
                                                             true, true,  true,  true,  true};
// Steps are in the unit of the type: 20 l/min for flows, and 0.1 or 0.2 l for volumes.
const std::array<Extended, ReadingTypeCount> ReadingTypeSteps = {20.0L, 0.1L,  0.2L,  0.2L,  0.2L,
                                                                 20.0L, 20.0L, 20.0L, 20.0L, 20.0L};
// Brings the last displayed digit into the ones place: an FEV1 of 3.46 times 100 is 346, while a
// PEF of 412 is used as it is.
const std::array<int, ReadingTypeCount> ReadingTypeMultipliers = {1, 100, 100, 100, 100, 1, 1, 1, 1, 1};

// Event kinds
const Texts<EventTypeCount> EventTypeNames = {
    "No Event",   "Wake Up", "Start Work",          "End Work",     "Go To Bed",
    "Medication", "Reading", "Interpreted Reading", "Discontinuity"};
// These codes do not follow the enumeration: Start Work is 0 and Wake Up is 1, and Go To Bed comes
// before End Work. No Event has no code of its own here and gives -1.
const std::array<int, EventTypeCount> EventTypeSDFCodes = {-1, 1, 0, 3, 2, 4, 5, 6, 7};
// Reverse of EventTypeSDFCodes for the kinds other than No Event: End Work is written as 3, and
// entry 3 is etEndWork. A change in one table needs the same change in the other. Code 8 reads as
// etNoEvent, although the table above does not produce it.
const std::array<TEventType, EventTypeCount> SDFCodeEventTypes = {
    etStartWork,          etWakeUp,        etGoToBed, etEndWork, etMedication, etReading,
    etInterpretedReading, etDiscontinuity, etNoEvent};

// Day types
const Texts<DayTypeCount> DayTypeNames = {"No Data", "Rest", "Day", "Afternoon", "Night", "Work"};
const Texts<DayTypeCount> DayTypeSentences = {
    "Patient recorded no data",     "Patient rested",
    "Patient worked a day shift",   "Patient worked an afternoon shift",
    "Patient worked a night shift", "Patient worked"};
// Rest and the three shifts take 0 to 3, which puts No Data, first in the enumeration, at 4.
const std::array<int, DayTypeCount> DayTypeScriptCodes = {4, 0, 1, 2, 3, 5};

// Meter types
const Texts<MeterTypeCount> MeterTypeTexts = {
    "Unknown",         "Mini-Wright Linear", "Mini-Wright Non Linear", "EasyOne",
    "Ferraris Piko-1", "Corvane Diary",      "MicroMedical Spida 5",   "Mini-Wright Digital",
    "Brevo1",          "Other Non Linear",   "Other Linear",           "Various"};
// Indexed by meter type, with SDFCodeMeterTypes as its exact reverse: Mini-Wright Linear, entry 1,
// gives 7, and entry 7 there is mtMiniWrightLinear. The codes 0 to 11 are each used once, so a new
// meter needs a new code and an entry in both tables.
const std::array<int, MeterTypeCount> MeterTypeSDFCodes = {3, 7, 0, 4, 5, 6, 9, 10, 11, 1, 2, 8};
const std::array<TMeterType, MeterTypeCount> SDFCodeMeterTypes = {
    mtMiniWrightNonLinear, mtOtherNonLinear, mtOtherLinear,      mtUnknown, mtEasyOne,
    mtFerrarisPiko1,       mtCorvaneDiary,   mtMiniWrightLinear, mtVarious, mtMicroMedicalSpida5,
    mtMiniWrightDigital,   mtBrevo1};
// Only the two meters named non linear are T3SNo. Unknown and Various stay at T3SNotSure, because
// neither names one definite meter.
const std::array<T3S, MeterTypeCount> MeterTypeLinear = {
    T3SNotSure, T3SYes, T3SNo, T3SYes, T3SYes, T3SYes, T3SYes, T3SYes, T3SYes, T3SNo, T3SYes, T3SNotSure};

const Texts<UserInterfaceModeCount> UserInterfaceModeTexts = {"Basic Mode", "Advanced Mode", "Research Mode"};

const Texts<ReadingStatusCount> ReadingStatusTexts = {"Unchecked", "Checked and Good", "Checked and Suspect",
                                                      "Checked and Bad"};

// Expert scores
const Texts<ExpertScoreCount> ExpertScoreTexts = {
    "Inadequate / Too difficult to score",
    "No evidence of occupational asthma on this record",
    "Occupational asthma unlikely but may need more investigation",
    "50 Percent chance of occupational asthma",
    "Probable occupational asthma",
    "Definite occupational asthma",
    "No score entered"};
// A second wording for the same scores. Entries 1 and 2 differ from ExpertScoreTexts and the
// others are equal; StringToExpertScore accepts both.
const Texts<ExpertScoreCount> ExpertScoreEarlierTexts = {
    "Inadequate / Too difficult to score",
    "Occupational asthma unlikely",
    "Occupational asthma not definite but record inadequate to exclude it",
    "50 Percent chance of occupational asthma",
    "Probable occupational asthma",
    "Definite occupational asthma",
    "No score entered"};
// Ranks grow with the strength of the evidence. No score entered comes last in the enumeration but
// ranks 0, below every real score.
const std::array<int, ExpertScoreCount> ExpertScoreRanks = {1, 2, 3, 4, 5, 6, 0};
// The fifty percent score has code 5, after probable (3) and definite (4), so these codes must not
// be compared as a scale; ExpertScoreRanks serves for that. SDFCodeExpertScores is the reverse.
const std::array<int, ExpertScoreCount> ExpertScoreSDFCodes = {0, 1, 2, 5, 3, 4, 6};
const std::array<TExpertScore, ExpertScoreCount> SDFCodeExpertScores = {
    esInadequate, esNoEvidence, esUnlikely, esProbable, esDefinite, esFiftyPercent, esNoScoreEntered};

const Texts<ConfoundingFactorCount> ConfoundingFactorTexts = {
    "Not Checked", "None", "Probably None", "Present and excluded", "Present", "Various"};

const Texts<PositiveGoldStandardReasonCount> PositiveGoldStandardReasonTexts = {
    "Not a positive gold standard",
    "Positive Bronchial Challenge",
    "A clear history of asthmatic symptoms related to work exposure which improved away from work plus "
    "specific IgE to a relevant occupational allergen",
    "A clear history of asthmatic symptoms related to work exposure which improved away from work plus a "
    "fourfold increase in specific bronchial responsiveness between periods at and away from work",
    "Positive Gold Standard but reason unknown",
    "Various"};

const Texts<NegativeGoldStandardReasonCount> NegativeGoldStandardReasonTexts = {
    "Not a negative gold standard",
    "Records in patients with occupational asthma relocated away from exposure to the causative agent",
    "Asymptomatic workers",
    "Not at work",
    "Negative bronchial challenge and follow up",
    "Records in patients with controlled exposure (such as wearing an air fed helmet)",
    "Negative gold standard but reason unknown",
    "Various"};

const Texts<InstructionTypeCount> InstructionTypeTexts = {"Unknown",
                                                          "Instructed by post",
                                                          "Instructed by Serix scientist",
                                                          "Instructed by a Occupational Asthma Specialist",
                                                          "Instructed by nurse",
                                                          "Instructed on a previous occasion",
                                                          "Instructed by other",
                                                          "Various"};
// StringToInstructionType accepts these sentences as well as the short texts, so rewording an
// entry stops it from recognising texts that hold the old wording.
const Texts<InstructionTypeCount> InstructionTypeSentences = {
    "Unknown.",
    "Patient instructed by post.",
    "Patient instructed by Serix scientist.",
    "Patient instructed by Occupational Asthma specialist.",
    "Patient instructed by nurse.",
    "Patient instructed on a previous occasion.",
    "Patient instructed by other",
    "Various"};

const Texts<ChallengeResultCount> ChallengeResultTexts = {"Not done", "Negative", "Early",
                                                          "Late",     "Dual",     "Positive"};

const Texts<SmokingTypeCount> SmokingTypeTexts = {"Unknown", "Current Smoker", "Ex-Smoker", "Never Smoked",
                                                  "Various"};

const Texts<RaceCount> RaceTexts = {"Unknown", "Caucasian",      "Asian",    "North African", "Black African",
                                    "Eastern", "Afro Caribbean", "Hispanic", "Other",         "Various"};

struct EthnicRow {
    std::array<const char*, 3> texts; // unused entries are null
    TRace race;
};
// Each row lists the spellings and codes of one group in upper case, since EthnicCodeToRace
// compares upper-cased text. No spelling occurs in two rows, so the order of the rows does not
// matter.
const EthnicRow EthnicRows[] = {
    {{"WHITE", "0"}, raceCaucasian},
    {{"BLACK CARIBBEAN", "1"}, raceAfroCaribbean},
    {{"BLACK AFRICAN", "2"}, raceBlackAfrican},
    {{"BLACK - OTHER", "3"}, raceUnknown},
    {{"INDIAN", "4", "H"}, raceEastern},
    {{"PAKISTANI", "5", "J"}, raceEastern},
    {{"BANGLADESHI", "6", "K"}, raceEastern},
    {{"CHINESE", "7", "R"}, raceAsian},
    {{"ANY OTHER ETHNIC GROUP", "8"}, raceUnknown},
    {{"ANY OTHER ASIAN BACKGROUND", "L"}, raceAsian},
    {{"BRITISH", "A"}, raceCaucasian},
    {{"IRISH", "B"}, raceCaucasian},
    {{"ANY OTHER WHITE BACKGROUND", "C"}, raceCaucasian},
    {{"WHITE & BLACK CARIBBEAN", "D"}, raceUnknown},
    {{"WHITE & BLACK AFRICAN", "E"}, raceUnknown},
    {{"WHITE & ASIAN", "F"}, raceUnknown},
    {{"ANY OTHER MIXED BACKGROUND", "G"}, raceUnknown},
    {{"CARIBBEAN", "M"}, raceAfroCaribbean},
    {{"AFRICAN", "N"}, raceNorthAfrican},
    {{"ANY OTHER BLACK BACKGROUND", "P"}, raceUnknown},
};
} // namespace

// Repeats the colours in a cycle of six, for negative counts too.
TColor WorkExposureColourFor(int count)
{
    // In C++ the remainder takes the sign of the dividend, so 6 is added before the second
    // remainder: -1 gives -1, then 5, and 5 stays; 7 gives 1, then 7, then 1.
    const int entry = ((count % 6) + 6) % 6;
    return WorkExposureColours[entry];
}

// Reading types

QString ReadingTypeShortName(TReadingType type)
{
    return TextAt(ReadingTypeShortNames, type);
}
QString ReadingTypeLongName(TReadingType type)
{
    return TextAt(ReadingTypeLongNames, type);
}
QString ReadingTypeColumnTitle(TReadingType type)
{
    return TextAt(ReadingTypeColumnTitles, type);
}
QString ReadingTypeFormat(TReadingType type)
{
    return TextAt(ReadingTypeFormats, type);
}
QString ReadingTypeUnits(TReadingType type)
{
    return TextAt(ReadingTypeUnitTexts, type);
}
bool ReadingTypeDecimalEntry(TReadingType type)
{
    return At(ReadingTypeDecimals, type);
}
bool ReadingTypeIsFlow(TReadingType type)
{
    return At(ReadingTypeFlows, type);
}
Extended ReadingTypeStep(TReadingType type)
{
    return At(ReadingTypeSteps, type);
}
// For flows the result is 1 and for volumes 100, in step with the ones and hundredths named by
// ReadingTypeLastDigitTitle.
int ReadingTypeDigitMultiplier(TReadingType type)
{
    return At(ReadingTypeMultipliers, type);
}
// The last digit is the last one displayed: 2 in a PEF of 412, and 6 in an FEV1 of 3.46.
QString ReadingTypeLastDigitTitle(TReadingType type)
{
    return ReadingTypeIsFlow(type) ? QStringLiteral("Ones Frequency")
                                   : QStringLiteral("Hundredths Frequency");
}
QString ReadingTypeSecondLastDigitTitle(TReadingType type)
{
    return ReadingTypeIsFlow(type) ? QStringLiteral("Tens Frequency") : QStringLiteral("Tenths Frequency");
}

// Gives the number alone; the unit comes from ReadingTypeUnits or the column title.
QString FormatReadingTypeValue(TReadingType type, Extended value)
{
    return Format(ReadingTypeFormat(type), {value});
}

// Event kinds and the per-code tables

QString EventTypeName(TEventType type)
{
    return TextAt(EventTypeNames, type);
}
int EventTypeToSDFCode(TEventType type)
{
    return At(EventTypeSDFCodes, type);
}
// A code outside 0 to 8 raises ERangeError, the -1 that EventTypeToSDFCode gives for No Event
// included.
TEventType SDFCodeToEventType(int code)
{
    return At(SDFCodeEventTypes, code);
}

// Version 1 codes are the enumerator values shifted by one, so No Event is 1 and Discontinuity is
// 9.
int SerixPFRToV1PFR(TEventType type)
{
    return CodeToEnum<TEventType, EventTypeCount>(type) + 1;
}
TEventType V1PFRToSerixPFR(int code)
{
    // The shift is undone before the range check, so code 0 becomes -1 and raises ERangeError.
    return CodeToEnum<TEventType, EventTypeCount>(code - 1);
}
// Only the four daily events have a version 2 code, equal to their enumerator value. Other kinds
// collapse to 0, so the conversion loses which of them it was.
int SerixPFRToV2PFR(TEventType type)
{
    switch (CodeToEnum<TEventType, EventTypeCount>(type)) {
    case etWakeUp:
    case etStartWork:
    case etEndWork:
    case etGoToBed:
        return type;
    default:
        return 0;
    }
}
TEventType V2PFRToSerixPFR(int code)
{
    // The range test works because the four daily events are consecutive in the enumeration. The 0
    // written for other kinds is rejected here, so callers have to deal with it first.
    if (code < etWakeUp || code > etGoToBed)
        throw Exception(QStringLiteral("V2PFRToSerixPFR: Invalid code: ") + IntToStr(code));
    return static_cast<TEventType>(code);
}

QString DayTypeName(TDayType type)
{
    return TextAt(DayTypeNames, type);
}
QString DayTypeSentence(TDayType type)
{
    return TextAt(DayTypeSentences, type);
}
int DayTypeScriptCode(TDayType type)
{
    return At(DayTypeScriptCodes, type);
}

int MeterTypeToSDFCode(TMeterType type)
{
    return At(MeterTypeSDFCodes, type);
}
TMeterType SDFCodeToMeterType(int code)
{
    return At(SDFCodeMeterTypes, code);
}
// Three-valued: a caller has to handle T3SNotSure besides yes and no.
T3S MeterTypeLinearity(TMeterType type)
{
    return At(MeterTypeLinear, type);
}

QString ExpertScoreText(TExpertScore score)
{
    return TextAt(ExpertScoreTexts, score);
}
QString ExpertScoreEarlierText(TExpertScore score)
{
    return TextAt(ExpertScoreEarlierTexts, score);
}
// The value to use when scores are compared by strength, as neither the enumerator nor the file
// code follows that order throughout.
int ExpertScoreRank(TExpertScore score)
{
    return At(ExpertScoreRanks, score);
}
int ExpertScoreToSDFCode(TExpertScore score)
{
    return At(ExpertScoreSDFCodes, score);
}
TExpertScore SDFCodeToExpertScore(int code)
{
    return At(SDFCodeExpertScores, code);
}

// The four codes handled from here down are the enumerator values themselves, so they need no
// table, but renumbering one of these enumerations would change the meaning of stored codes.
TReadingStatus SDFCodeToReadingStatus(int code)
{
    return CodeToEnum<TReadingStatus, ReadingStatusCount>(code);
}
TConfoundingFactor SDFCodeToConfoundingFactor(int code)
{
    return CodeToEnum<TConfoundingFactor, ConfoundingFactorCount>(code);
}
TPositiveGoldStandardReason SDFCodeToPositiveGoldStandardReason(int code)
{
    return CodeToEnum<TPositiveGoldStandardReason, PositiveGoldStandardReasonCount>(code);
}
TNegativeGoldStandardReason SDFCodeToNegativeGoldStandardReason(int code)
{
    return CodeToEnum<TNegativeGoldStandardReason, NegativeGoldStandardReasonCount>(code);
}

QString InstructionTypeSentence(TInstructionType type)
{
    return TextAt(InstructionTypeSentences, type);
}

// List fillers

void ReadingTypesToStrings(QStringList& list)
{
    // Uses the short names, not the long ones or the column titles.
    FillList(list, ReadingTypeShortNames, ReadingTypeCount);
}
void MeterTypesToStrings(QStringList& list, bool includeVarious)
{
    FillListVarious(list, MeterTypeTexts, includeVarious);
}
void ConfoundingFactorsToStrings(QStringList& list, bool includeVarious)
{
    FillListVarious(list, ConfoundingFactorTexts, includeVarious);
}
void PositiveGoldStandardReasonsToStrings(QStringList& list, bool includeVarious)
{
    FillListVarious(list, PositiveGoldStandardReasonTexts, includeVarious);
}
void NegativeGoldStandardReasonsToStrings(QStringList& list, bool includeVarious)
{
    FillListVarious(list, NegativeGoldStandardReasonTexts, includeVarious);
}
void InstructionTypesToStrings(QStringList& list, bool includeVarious)
{
    FillListVarious(list, InstructionTypeTexts, includeVarious);
}
// There is no includeVarious choice because this table has no such entry; FillListVarious would
// drop "Positive" instead.
void ChallengeResultsToStrings(QStringList& list)
{
    FillList(list, ChallengeResultTexts, ChallengeResultCount);
}
void SmokingTypesToStrings(QStringList& list, bool includeVarious)
{
    FillListVarious(list, SmokingTypeTexts, includeVarious);
}
void RacesToStrings(QStringList& list, bool includeVarious)
{
    FillListVarious(list, RaceTexts, includeVarious);
}

// Code to text

QString UserInterfaceModeToString(TUserInterfaceMode mode)
{
    // The texts returned by these functions are the ones the text-to-code functions below match,
    // so a value survives the round trip unchanged.
    return TextAt(UserInterfaceModeTexts, mode);
}
QString MeterTypeToString(TMeterType type)
{
    return TextAt(MeterTypeTexts, type);
}
QString ConfoundingFactorToString(TConfoundingFactor factor)
{
    return TextAt(ConfoundingFactorTexts, factor);
}
QString PositiveGoldStandardReasonToString(TPositiveGoldStandardReason reason)
{
    return TextAt(PositiveGoldStandardReasonTexts, reason);
}
QString NegativeGoldStandardReasonToString(TNegativeGoldStandardReason reason)
{
    return TextAt(NegativeGoldStandardReasonTexts, reason);
}
QString InstructionTypeToString(TInstructionType type)
{
    return TextAt(InstructionTypeTexts, type);
}
QString ReadingStatusToString(TReadingStatus status)
{
    return TextAt(ReadingStatusTexts, status);
}
QString ChallengeResultToString(TChallengeResult result)
{
    return TextAt(ChallengeResultTexts, result);
}
QString SmokingTypeToString(TSmokingType type)
{
    return TextAt(SmokingTypeTexts, type);
}
QString RaceToString(TRace race)
{
    return TextAt(RaceTexts, race);
}

// Text to code

TUserInterfaceMode StringToUserInterfaceMode(const QString& text)
{
    return ConvertExact<TUserInterfaceMode>(UserInterfaceModeTexts, text,
                                            "Cannot convert to an Serix User Interface Mode: ");
}
// Expects the exact text that MeterTypeToString gives: "EasyOne" converts, while "easyone" or a
// trailing space raises the exception.
TMeterType StringToMeterType(const QString& text)
{
    return ConvertExact<TMeterType>(MeterTypeTexts, text, "Cannot convert to an Serix Meter type: ");
}
TConfoundingFactor StringToConfoundingFactor(const QString& text)
{
    return ConvertExact<TConfoundingFactor>(ConfoundingFactorTexts, text,
                                            "Cannot convert to a Confounding Factor: ");
}
TPositiveGoldStandardReason StringToPositiveGoldStandardReason(const QString& text)
{
    return ConvertExact<TPositiveGoldStandardReason>(PositiveGoldStandardReasonTexts, text,
                                                     "Cannot convert to a Positive Gold Standard Reason: ");
}
TNegativeGoldStandardReason StringToNegativeGoldStandardReason(const QString& text)
{
    return ConvertExact<TNegativeGoldStandardReason>(NegativeGoldStandardReasonTexts, text,
                                                     "Cannot convert to a negative Gold Standard Reason: ");
}
TInstructionType StringToInstructionType(const QString& text)
{
    // A blank text counts as unknown instead of raising. Trimming applies only to this test; the
    // comparisons below use the text as given.
    if (Trim(text).isEmpty())
        return itUnknown;
    // Both wordings of one type are tried before the next type, so "Instructed by nurse" and
    // "Patient instructed by nurse." give the same result.
    for (int i = 0; i < InstructionTypeCount; ++i)
        if (text == QLatin1String(InstructionTypeTexts[i]) ||
            text == QLatin1String(InstructionTypeSentences[i]))
            return static_cast<TInstructionType>(i);
    throw Exception(QStringLiteral("Cannot convert to an Instruction Type: ") + text);
}
TReadingStatus StringToReadingStatus(const QString& text)
{
    return ConvertExact<TReadingStatus>(ReadingStatusTexts, text, "Cannot convert to a Reading Status: ");
}
TChallengeResult StringToChallengeResult(const QString& text)
{
    return ConvertExact<TChallengeResult>(ChallengeResultTexts, text,
                                          "Cannot convert to a Challenge Result: ");
}
TSmokingType StringToSmokingType(const QString& text)
{
    return ConvertExact<TSmokingType>(SmokingTypeTexts, text, "Cannot convert to a Smoking Type: ");
}
TRace StringToRace(const QString& text)
{
    return ConvertExact<TRace>(RaceTexts, text, "Cannot convert to an Serix Race type: ");
}
// Only the table side is lowered, so the caller must pass lower case: "fev1" is found, while
// "FEV1" raises the exception.
TReadingType LowerCaseStringToReadingType(const QString& text)
{
    for (int i = 0; i < ReadingTypeCount; ++i)
        if (text == LowerCase(QLatin1String(ReadingTypeShortNames[i])))
            return static_cast<TReadingType>(i);
    throw Exception(QStringLiteral("Invalid type in LowerCaseStringToReadingType: ") + text);
}
// Ignores case and knows both wordings: "Occupational asthma unlikely" matches the earlier text of
// entry 1, and the longer sentence that goes on with "but may need more investigation" matches the
// current text of entry 2.
TExpertScore StringToExpertScore(const QString& text)
{
    const QString lower = LowerCase(text);
    for (int i = 0; i < ExpertScoreCount; ++i)
        if (lower == LowerCase(QLatin1String(ExpertScoreTexts[i])) ||
            lower == LowerCase(QLatin1String(ExpertScoreEarlierTexts[i])))
            return static_cast<TExpertScore>(i);
    // An unrecognised or empty text gives this value rather than an exception, so a caller cannot
    // tell it from a real "No score entered".
    return esNoScoreEntered;
}

// Other operations

QString DateToText(TDateTime date)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), date);
}
QString DateTimeToText(TDateTime dateTime)
{
    // Minutes are written nn because mm already stands for the month.
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), dateTime);
}

// Converts a non-linear PEF reading with a fixed quadratic curve. A value of 300 gives 77.31 +
// 120.2676 + 31.2 = 228.7776.
Extended LineariseMeterReading(TMeterType meterType, TReadingType readingType, Extended value)
{
    // The curve belongs to this one meter. Other Non Linear is refused as well, although
    // MeterTypeLinearity reports it as not linear.
    if (meterType != mtMiniWrightNonLinear)
        throw Exception(QStringLiteral("Cannot linearise this type of meter."));
    // The curve covers peak flow only; other reading types give 0, which callers must not take for
    // a measured value.
    if (readingType != rtPEF)
        return 0;
    // The constant term means that an input of 0 comes out as 31.2, so an empty reading has to be
    // filtered out before the call.
    return 0.000859L * value * value + 0.400892L * value + 31.2L;
}

// Accepts a group's name or its code in either case and with spaces around it: " h " becomes "H"
// and gives raceEastern.
TRace EthnicCodeToRace(const QString& text)
{
    const QString code = Trim(UpperCase(text));
    // Stays in place when nothing matches, so an unknown code and a group listed as raceUnknown
    // look the same to the caller.
    TRace result = raceUnknown;
    for (const EthnicRow& row : EthnicRows)
        for (const char* t : row.texts)
            if (t && code == QLatin1String(t))
                result = row.race;
    return result;
}

// Pick lists

TKeyNameValues::TKeyNameValues() = default;
TKeyNameValues::~TKeyNameValues() = default;

void TKeyNameValues::Assign(const TKeyNameValues& source)
{
    FName = source.FName;
    FRestrict = source.FRestrict;
    SetValues(source.FValues);
}

// Replaces the current values with copies of the strings, in the same order and with duplicates
// kept as Add takes them.
void TKeyNameValues::SetValues(const TStringList& values)
{
    FValues.Clear();
    for (int i = 0; i < values.GetCount(); ++i)
        FValues.Add(values.GetString(i));
}

// The cast is unchecked, so the list may hold only TKeyNameValues objects; CopyItem relies on the
// same rule.
TKeyNameValues* TKeyNameValuesList::GetItem(int index) const
{
    return static_cast<TKeyNameValues*>(TVerySimpleList::GetItem(index));
}

// Makes a deep copy: each item is cloned, so later changes to either list's items do not show in
// the other.
void TKeyNameValuesList::AssignList(const TKeyNameValuesList& source)
{
    // Without this test, assigning a list to itself would clear the source before anything was
    // copied.
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.GetCount(); ++i)
        TVerySimpleList::Add(CopyItem(source.GetItem(i)));
}

// The new object belongs to the caller, which in AssignList hands it on to the list. The item must
// not be null.
std::unique_ptr<TVornObject> TKeyNameValuesList::CopyItem(const TVornObject* item) const
{
    auto copy = std::make_unique<TKeyNameValues>();
    copy->Assign(*static_cast<const TKeyNameValues*>(item));
    return copy;
}

// Options

TSerixOptions::TSerixOptions() = default;
TSerixOptions::~TSerixOptions() = default;

// Resets the options in place, so references from SerixOptions() stay valid and see the new
// values. The key name lists are emptied, not refilled.
void TSerixOptions::SetDefaults()
{
    FHideComplexScores = false;
    FHideHourlyErrorBars = true;
    FSerialPlotCentimetresPerDay = 3.0f;
    FSerialPlotCentimetresPerReadingInterval = 1.0f;
    FSerialPlotDaysPerScreen = 7;
    FSerialPlotDaysPerPage = 14;
    FSerialPlotGraphsPerPage = 2;
    FSerialPlotUsePageScaling = true;
    FKeyNameValues.Clear();
    FUIMode = uimBasic;
}

void TSerixOptions::SetUIMode(TUserInterfaceMode mode)
{
    // Checked before the store, so a rejected mode leaves the current one in force.
    if (mode >= UserInterfaceModeCount)
        throw ERangeError(SxMessages::RangeError);
    FUIMode = mode;
}

// Depends on the modes being declared from basic through advanced to research: in advanced mode
// this is true for basic and advanced, and false for research.
bool TSerixOptions::IsUserInterfaceModeAtLeast(TUserInterfaceMode mode) const
{
    return GetUserInterfaceMode() >= mode;
}

// The bound is inclusive, so for the current mode itself both this and IsUserInterfaceModeAtLeast
// are true.
bool TSerixOptions::IsUserInterfaceModeAtMost(TUserInterfaceMode mode) const
{
    return mode >= GetUserInterfaceMode();
}

TSerixOptions& SerixOptions()
{
    // Created at the first call, which makes it usable from other static initialisers. C++ guards
    // that creation between threads, but later reads and writes of the options get no locking
    // here.
    static TSerixOptions options;
    return options;
}
