#pragma once
// The vocabulary of serial records: enumerations with their shown and stored texts, the converters
// between codes and texts, the codes of older files and device databases, shared constants, the pens
// and brushes of the graphs, and the global options object.

#include "VornMath.h"
#include "sxcolor.h"
#include "sxdatetime.h"
#include "sxmath.h"
#include "sxstringlist.h"
#include "vornlists.h"
#include "vorntypes.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <initializer_list>
#include <memory>
#include <vector>

class QBrush;
class QPen;

// ---------------------------------------------------------------------------------------------------
// Shared constants

inline constexpr TDateTime NoDate = 401769.0; // 3000-01-01
inline const QString UnknownExposureName = QStringLiteral("Unknown Exposure");
inline constexpr TColor WorkExposureColours[6] = {8421631, 16744448, 255, 6728226, 65535, 13595293};
// The colour of a work exposure added without one to a list that already holds `count` exposures.
TColor WorkExposureColourFor(int count);
inline constexpr TDateTime WakingReadingWindow = 0.0625; // 90 minutes
inline constexpr int MinimumReadingsPerSlot = 3;
inline constexpr int MinimumReadingsPerComparison = 3;
inline const QString DatabaseTimeFormat = QStringLiteral("hh:nn");
inline const QString ItemDateTimeFormat = QStringLiteral("dd mm yyyy hh nn ss");

// ---------------------------------------------------------------------------------------------------
// Enumerations. Every one is a byte; a value outside its members raises ERangeError in the lookups.

enum TUserInterfaceMode : quint8 { uimBasic, uimAdvanced, uimResearch };
inline constexpr int UserInterfaceModeCount = 3;

enum TReadingType : quint8 {
    rtPEF,
    rtFEV1,
    rtFEV3,
    rtFEV6,
    rtFVC,
    rtFEF25,
    rtFEF50,
    rtFEF75,
    rtFEF2575,
    rtPIF
};
inline constexpr int ReadingTypeCount = 10;

enum TEventType : quint8 {
    etNoEvent,
    etWakeUp,
    etStartWork,
    etEndWork,
    etGoToBed,
    etMedication,
    etReading,
    etInterpretedReading,
    etDiscontinuity
};
inline constexpr int EventTypeCount = 9;

enum TDayType : quint8 { dtNoData, dtRest, dtDay, dtAfternoon, dtNight, dtWork };
inline constexpr int DayTypeCount = 6;

enum TMeterType : quint8 {
    mtUnknown,
    mtMiniWrightLinear,
    mtMiniWrightNonLinear,
    mtEasyOne,
    mtFerrarisPiko1,
    mtCorvaneDiary,
    mtMicroMedicalSpida5,
    mtMiniWrightDigital,
    mtBrevo1,
    mtOtherNonLinear,
    mtOtherLinear,
    mtVarious
};
inline constexpr int MeterTypeCount = 12;

enum TReadingStatus : quint8 { rsUnchecked, rsCheckedAndGood, rsCheckedAndSuspect, rsCheckedAndBad };
inline constexpr int ReadingStatusCount = 4;

enum TExpertScore : quint8 {
    esInadequate,
    esNoEvidence,
    esUnlikely,
    esFiftyPercent,
    esProbable,
    esDefinite,
    esNoScoreEntered
};
inline constexpr int ExpertScoreCount = 7;

enum TConfoundingFactor : quint8 {
    cfNotChecked,
    cfNone,
    cfProbablyNone,
    cfPresentAndExcluded,
    cfPresent,
    cfVarious
};
inline constexpr int ConfoundingFactorCount = 6;

enum TPositiveGoldStandardReason : quint8 {
    pgsNotPositive,
    pgsBronchialChallenge,
    pgsHistoryAndSpecificIgE,
    pgsHistoryAndResponsiveness,
    pgsReasonUnknown,
    pgsVarious
};
inline constexpr int PositiveGoldStandardReasonCount = 6;

enum TNegativeGoldStandardReason : quint8 {
    ngsNotNegative,
    ngsRelocated,
    ngsAsymptomaticWorkers,
    ngsNotAtWork,
    ngsNegativeChallenge,
    ngsControlledExposure,
    ngsReasonUnknown,
    ngsVarious
};
inline constexpr int NegativeGoldStandardReasonCount = 8;

enum TInstructionType : quint8 {
    itUnknown,
    itByPost,
    itBySerixScientist,
    itBySpecialist,
    itByNurse,
    itPreviousOccasion,
    itByOther,
    itVarious
};
inline constexpr int InstructionTypeCount = 8;

enum TChallengeResult : quint8 { crNotDone, crNegative, crEarly, crLate, crDual, crPositive };
inline constexpr int ChallengeResultCount = 6;

enum TSmokingType : quint8 { stUnknown, stCurrentSmoker, stExSmoker, stNeverSmoked, stVarious };
inline constexpr int SmokingTypeCount = 5;

enum TRace : quint8 {
    raceUnknown,
    raceCaucasian,
    raceAsian,
    raceNorthAfrican,
    raceBlackAfrican,
    raceEastern,
    raceAfroCaribbean,
    raceHispanic,
    raceOther,
    raceVarious
};
inline constexpr int RaceCount = 10;

// A set of small codes, bit n for code n; a code outside 0..15 is never in a set. TCode is what
// Contains takes.
template <typename TElement, typename TCode = TElement> class TCodeSet
{
public:
    constexpr TCodeSet() = default;
    constexpr TCodeSet(std::initializer_list<TElement> codes)
    {
        for (TElement c : codes)
            FBits = static_cast<quint16>(FBits | Bit(c));
    }
    static constexpr TCodeSet FromBits(quint16 bits)
    {
        TCodeSet s;
        s.FBits = bits;
        return s;
    }
    constexpr quint16 Bits() const { return FBits; }
    constexpr bool Contains(TCode c) const { return (FBits & Bit(c)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr void Include(TElement c) { FBits = static_cast<quint16>(FBits | Bit(c)); }
    constexpr void Exclude(TElement c) { FBits = static_cast<quint16>(FBits & ~Bit(c)); }
    constexpr bool operator==(const TCodeSet&) const = default;

private:
    static constexpr quint16 Bit(int c) { return c >= 0 && c < 16 ? static_cast<quint16>(1u << c) : 0; }
    quint16 FBits = 0;
};

// A set of reading types.
using TReadingTypes = TCodeSet<TReadingType>;

// ---------------------------------------------------------------------------------------------------
// Reading-type tables

QString ReadingTypeShortName(TReadingType type);
QString ReadingTypeLongName(TReadingType type);
QString ReadingTypeColumnTitle(TReadingType type);
QString ReadingTypeFormat(TReadingType type);
QString ReadingTypeUnits(TReadingType type);
bool ReadingTypeDecimalEntry(TReadingType type);
bool ReadingTypeIsFlow(TReadingType type);
Extended ReadingTypeStep(TReadingType type);
int ReadingTypeDigitMultiplier(TReadingType type);
QString ReadingTypeLastDigitTitle(TReadingType type);       // "Ones Frequency" / "Hundredths Frequency"
QString ReadingTypeSecondLastDigitTitle(TReadingType type); // "Tens Frequency" / "Tenths Frequency"

QString FormatReadingTypeValue(TReadingType type, Extended value);

// ---------------------------------------------------------------------------------------------------
// Event kinds, day types and the other per-code tables

QString EventTypeName(TEventType type);
// Codes of the older text files; reading a code outside 0..8 raises ERangeError.
int EventTypeToSDFCode(TEventType type);
TEventType SDFCodeToEventType(int code);

// Device databases: version 1 stores kind + 1, version 2 only the four sequence events as 1..4.
int SerixPFRToV1PFR(TEventType type);
TEventType V1PFRToSerixPFR(int code);
int SerixPFRToV2PFR(TEventType type);
TEventType V2PFRToSerixPFR(int code);

QString DayTypeName(TDayType type);
QString DayTypeSentence(TDayType type);
int DayTypeScriptCode(TDayType type);
inline const QString DayExcludedText = QStringLiteral("Day excluded");

int MeterTypeToSDFCode(TMeterType type);
TMeterType SDFCodeToMeterType(int code);
T3S MeterTypeLinearity(TMeterType type);

QString ExpertScoreText(TExpertScore score);
QString ExpertScoreEarlierText(TExpertScore score);
int ExpertScoreRank(TExpertScore score);
int ExpertScoreToSDFCode(TExpertScore score);
TExpertScore SDFCodeToExpertScore(int code);

// The older day files store these as their codes; a code outside the enumeration raises ERangeError.
TReadingStatus SDFCodeToReadingStatus(int code);
TConfoundingFactor SDFCodeToConfoundingFactor(int code);
TPositiveGoldStandardReason SDFCodeToPositiveGoldStandardReason(int code);
TNegativeGoldStandardReason SDFCodeToNegativeGoldStandardReason(int code);

QString InstructionTypeSentence(TInstructionType type);

// ---------------------------------------------------------------------------------------------------
// List fillers: the list is cleared, then filled in code order.

void ReadingTypesToStrings(QStringList& list);
void MeterTypesToStrings(QStringList& list, bool includeVarious);
void ConfoundingFactorsToStrings(QStringList& list, bool includeVarious);
void PositiveGoldStandardReasonsToStrings(QStringList& list, bool includeVarious);
void NegativeGoldStandardReasonsToStrings(QStringList& list, bool includeVarious);
void InstructionTypesToStrings(QStringList& list, bool includeVarious);
void ChallengeResultsToStrings(QStringList& list);
void SmokingTypesToStrings(QStringList& list, bool includeVarious);
void RacesToStrings(QStringList& list, bool includeVarious);

// Code to text.
QString UserInterfaceModeToString(TUserInterfaceMode mode);
QString MeterTypeToString(TMeterType type);
QString ConfoundingFactorToString(TConfoundingFactor factor);
QString PositiveGoldStandardReasonToString(TPositiveGoldStandardReason reason);
QString NegativeGoldStandardReasonToString(TNegativeGoldStandardReason reason);
QString InstructionTypeToString(TInstructionType type);
QString ReadingStatusToString(TReadingStatus status);
QString ChallengeResultToString(TChallengeResult result);
QString SmokingTypeToString(TSmokingType type);
QString RaceToString(TRace race);

// Text to code: exact and with case; no match raises Exception.
TUserInterfaceMode StringToUserInterfaceMode(const QString& text);
TMeterType StringToMeterType(const QString& text);
TConfoundingFactor StringToConfoundingFactor(const QString& text);
TPositiveGoldStandardReason StringToPositiveGoldStandardReason(const QString& text);
TNegativeGoldStandardReason StringToNegativeGoldStandardReason(const QString& text);
// A blank text gives itUnknown; otherwise the short text or the sentence.
TInstructionType StringToInstructionType(const QString& text);
TReadingStatus StringToReadingStatus(const QString& text);
TChallengeResult StringToChallengeResult(const QString& text);
TSmokingType StringToSmokingType(const QString& text);
TRace StringToRace(const QString& text);
// Only the lower-case short names ("pef" ... "pif").
TReadingType LowerCaseStringToReadingType(const QString& text);
// Either text table, ignoring case; anything else gives esNoScoreEntered.
TExpertScore StringToExpertScore(const QString& text);

// ---------------------------------------------------------------------------------------------------
// Other operations

QString DateToText(TDateTime date);         // "dd/mm/yyyy"
QString DateTimeToText(TDateTime dateTime); // "dd/mm/yyyy hh:nn:ss"

// Only a Mini-Wright Non Linear meter can be linearised; other reading types than PEF give 0.
Extended LineariseMeterReading(TMeterType meterType, TReadingType readingType, Extended value);
// Census ethnic groups (words or codes) from the patient record database; unknown gives raceUnknown.
TRace EthnicCodeToRace(const QString& text);

// Pens and brushes of the graphs. `scale` is the graph's drawing scale.
void SetShiftKindPen(QPen& pen, int scale, TDayType dayType);
void SetBlackWhiteShiftPen(QPen& pen, int scale);
// `statistic`: 0 Min, 1 Mean, 2 Max, 7..10 the 1.96 SD and SE bounds.
void SetGraphLinePen(TAggregateType statistic, QPen& pen, bool highlight);
void SetBlackWhiteGraphLinePen(TAggregateType statistic, QPen& pen, int scale);
void SetLightGreySolidBrush(QBrush& brush);
void SetMidGreySolidBrush(QBrush& brush);
void SetLightGreyBrushColour(QBrush& brush);

// ---------------------------------------------------------------------------------------------------
// The global options object

class QImage;

// One pick list of supplemental information: its name, whether a value must come from the list, and
// the offered values in the user's order.
class TKeyNameValues : public TVornObject
{
    SX_VORN_CLASS(TKeyNameValues)
public:
    TKeyNameValues();
    ~TKeyNameValues() override;
    TKeyNameValues(const TKeyNameValues&) = delete;
    TKeyNameValues& operator=(const TKeyNameValues&) = delete;

    const QString& GetName() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    bool GetRestrict() const { return FRestrict; }
    void SetRestrict(bool restrict) { FRestrict = restrict; }
    const TStringList& GetValues() const { return FValues; }

    void Assign(const TKeyNameValues& source);
    int GetValueCount() const { return FValues.GetCount(); }
    // Index errors are the string list's.
    QString GetValue(int index) const { return FValues.GetString(index); }
    void SetValue(int index, const QString& text) { FValues.SetString(index, text); }
    void AddValue(const QString& text) { FValues.Add(text); }
    void DeleteValue(int index) { FValues.Delete(index); }
    // Replaces every value with a copy of the given ones.
    void SetValues(const TStringList& values);

private:
    QString FName;
    bool FRestrict = false;
    TStringList FValues;
};

// An owning list of pick lists; Assign and AssignList copy every pick list.
class TKeyNameValuesList : public TVerySimpleListWithCopy
{
    SX_VORN_CLASS(TKeyNameValuesList)
public:
    TKeyNameValues* GetItem(int index) const;
    // Takes ownership.
    void Add(std::unique_ptr<TKeyNameValues> item) { TVerySimpleList::Add(std::move(item)); }
    // Empties the list and adds a copy of every pick list of the source.
    void AssignList(const TKeyNameValuesList& source);
    std::unique_ptr<TVornObject> CopyItem(const TVornObject* item) const override;
};

using TWatermarkArray = std::vector<std::unique_ptr<QImage>>;

class TSerixOptions
{
public:
    // Every field is zero and the pick-list list is empty; SetDefaults gives the defaults.
    TSerixOptions();
    ~TSerixOptions();
    TSerixOptions(const TSerixOptions&) = delete;
    TSerixOptions& operator=(const TSerixOptions&) = delete;

    // The defaults of every field; the pick lists are emptied and the watermarks left alone.
    void SetDefaults();

    bool GetHideComplexScores() const { return FHideComplexScores; }
    void SetHideComplexScores(bool value) { FHideComplexScores = value; }
    bool GetHideHourlyErrorBars() const { return FHideHourlyErrorBars; }
    void SetHideHourlyErrorBars(bool value) { FHideHourlyErrorBars = value; }
    Single GetSerialPlotCentimetresPerDay() const { return FSerialPlotCentimetresPerDay; }
    void SetSerialPlotCentimetresPerDay(Single value) { FSerialPlotCentimetresPerDay = value; }
    Single GetSerialPlotCentimetresPerReadingInterval() const
    {
        return FSerialPlotCentimetresPerReadingInterval;
    }
    void SetSerialPlotCentimetresPerReadingInterval(Single value)
    {
        FSerialPlotCentimetresPerReadingInterval = value;
    }
    qint32 GetSerialPlotDaysPerScreen() const { return FSerialPlotDaysPerScreen; }
    void SetSerialPlotDaysPerScreen(qint32 value) { FSerialPlotDaysPerScreen = value; }
    qint32 GetSerialPlotDaysPerPage() const { return FSerialPlotDaysPerPage; }
    void SetSerialPlotDaysPerPage(qint32 value) { FSerialPlotDaysPerPage = value; }
    qint32 GetSerialPlotGraphsPerPage() const { return FSerialPlotGraphsPerPage; }
    void SetSerialPlotGraphsPerPage(qint32 value) { FSerialPlotGraphsPerPage = value; }
    bool GetSerialPlotUsePageScaling() const { return FSerialPlotUsePageScaling; }
    void SetSerialPlotUsePageScaling(bool value) { FSerialPlotUsePageScaling = value; }

    // The stored mode, as the registry store and the options dialog see it. A value outside the
    // enumeration raises ERangeError.
    TUserInterfaceMode GetUIMode() const { return FUIMode; }
    void SetUIMode(TUserInterfaceMode mode);
    // The mode in force: the stored one.
    TUserInterfaceMode GetUserInterfaceMode() const { return FUIMode; }
    bool IsUserInterfaceModeAtLeast(TUserInterfaceMode mode) const;
    bool IsUserInterfaceModeAtMost(TUserInterfaceMode mode) const;

    TKeyNameValuesList& GetKeyNameValues() { return FKeyNameValues; }
    const TKeyNameValuesList& GetKeyNameValues() const { return FKeyNameValues; }

    // New entries are empty; the caller puts a picture into each. A negative count raises ERangeError.
    void SetWatermarkCount(int count);
    int GetWatermarkCount() const { return static_cast<int>(FWatermarks.size()); }
    // Null for an empty entry; an index outside the array raises ERangeError.
    QImage* GetWatermark(int index) const;
    void SetWatermark(int index, std::unique_ptr<QImage> picture);
    const TWatermarkArray& GetWatermarks() const { return FWatermarks; }
    // The watermark whose shape is nearest to an area of the given size (the earlier one on a tie);
    // raises when there is none, or when the width or height is 0.
    const QImage& GetHalfScaleBitmap(int width, int height) const;

private:
    bool FHideComplexScores = false;
    bool FHideHourlyErrorBars = false;
    Single FSerialPlotCentimetresPerDay = 0;
    Single FSerialPlotCentimetresPerReadingInterval = 0;
    qint32 FSerialPlotDaysPerScreen = 0;
    qint32 FSerialPlotDaysPerPage = 0;
    qint32 FSerialPlotGraphsPerPage = 0;
    bool FSerialPlotUsePageScaling = false;
    TWatermarkArray FWatermarks;
    TKeyNameValuesList FKeyNameValues;
    TUserInterfaceMode FUIMode = uimBasic;
};

// The one instance for the whole run, made on first use.
TSerixOptions& SerixOptions();
