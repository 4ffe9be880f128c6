/*
 * Pins the texts, stored codes, units, colours and pen settings declared in SerixConstants.h, so
 * that a changed value shows up as a failing test. Ten enumerations with text converters share one
 * table, which two tests loop over: one for round trips, one for rejected texts. The other tests
 * hold their own expected values, several in arrays indexed by enumeration value, so those depend
 * on the order of the enumerators. Errors are compared as strings, built by a helper that runs a
 * call and catches its exception. The tests share no changeable state and need no particular
 * order.
 */
#include "SerixConstants.h"

#include "sxexceptions.h"

#include <QBrush>
#include <QPen>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// Catching by reference to the base class keeps the derived object, so ClassName can give
// ERangeError as well as Exception. An exception of another kind is not caught here and reaches
// GoogleTest, which fails the test. When nothing is thrown the result is "no error", which matches
// none of the expected messages.
template <typename F> QString ErrorOf(F f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return QStringLiteral("no error");
}

// Same layout as ErrorOf builds: class name, colon, blank, message. Both the converters to text
// and the readers of stored codes are expected to end in this error.
const QString RangeErrorText = QStringLiteral("ERangeError: Range check error");

// One enumeration's code-to-text and text-to-code converters, seen as ints.
struct Converter {
    // Goes into failure messages, and also singles out InstructionType in the test of unknown
    // texts, so renaming that entry would bring its blank text back into the check.
    const char* name;
    // Codes run from 0 to count - 1; count itself is the first value toText must refuse.
    int count;
    // std::function gives lambdas over different enumeration types one common type, which lets
    // them sit in a single vector.
    std::function<QString(int)> toText;
    std::function<int(const QString&)> fromText;
    // Start of the message raised for an unknown text, with its colon and trailing blank; the
    // rejected text follows directly.
    const char* prefix;
};

// The table is built on the first call and kept for the rest of the run, so the returned reference
// stays valid. An enumeration added here is covered by both looping tests without further code.
const std::vector<Converter>& Converters()
{
    // The prefixes are compared character for character, so "an Serix" and the small n of
    // "negative Gold Standard" have to match the converters' own spelling. The casts in the
    // lambdas do no range check, so an out-of-range code reaches the converter and the error comes
    // from there.
    static const std::vector<Converter> converters = {
        {"UserInterfaceMode", UserInterfaceModeCount,
         [](int c) { return UserInterfaceModeToString(TUserInterfaceMode(c)); },
         [](const QString& s) { return int(StringToUserInterfaceMode(s)); },
         "Cannot convert to an Serix User Interface Mode: "},
        {"MeterType", MeterTypeCount, [](int c) { return MeterTypeToString(TMeterType(c)); },
         [](const QString& s) { return int(StringToMeterType(s)); },
         "Cannot convert to an Serix Meter type: "},
        {"ConfoundingFactor", ConfoundingFactorCount,
         [](int c) { return ConfoundingFactorToString(TConfoundingFactor(c)); },
         [](const QString& s) { return int(StringToConfoundingFactor(s)); },
         "Cannot convert to a Confounding Factor: "},
        {"PositiveGoldStandardReason", PositiveGoldStandardReasonCount,
         [](int c) { return PositiveGoldStandardReasonToString(TPositiveGoldStandardReason(c)); },
         [](const QString& s) { return int(StringToPositiveGoldStandardReason(s)); },
         "Cannot convert to a Positive Gold Standard Reason: "},
        {"NegativeGoldStandardReason", NegativeGoldStandardReasonCount,
         [](int c) { return NegativeGoldStandardReasonToString(TNegativeGoldStandardReason(c)); },
         [](const QString& s) { return int(StringToNegativeGoldStandardReason(s)); },
         "Cannot convert to a negative Gold Standard Reason: "},
        {"InstructionType", InstructionTypeCount,
         [](int c) { return InstructionTypeToString(TInstructionType(c)); },
         [](const QString& s) { return int(StringToInstructionType(s)); },
         "Cannot convert to an Instruction Type: "},
        {"ReadingStatus", ReadingStatusCount, [](int c) { return ReadingStatusToString(TReadingStatus(c)); },
         [](const QString& s) { return int(StringToReadingStatus(s)); },
         "Cannot convert to a Reading Status: "},
        {"ChallengeResult", ChallengeResultCount,
         [](int c) { return ChallengeResultToString(TChallengeResult(c)); },
         [](const QString& s) { return int(StringToChallengeResult(s)); },
         "Cannot convert to a Challenge Result: "},
        {"SmokingType", SmokingTypeCount, [](int c) { return SmokingTypeToString(TSmokingType(c)); },
         [](const QString& s) { return int(StringToSmokingType(s)); }, "Cannot convert to a Smoking Type: "},
        {"Race", RaceCount, [](int c) { return RaceToString(TRace(c)); },
         [](const QString& s) { return int(StringToRace(s)); }, "Cannot convert to an Serix Race type: "},
    };
    return converters;
}
} // namespace

// Takes the codes from 0 upwards through toText and back through fromText. It fails when an
// enumerator has an empty text or when two enumerators of one enumeration share a text.
TEST(SerixConstants, EveryTextConvertsBackToItsCode)
{
    for (const Converter& c : Converters()) {
        // Starts empty for each enumeration, because a text has to be unique only within its own
        // enumeration.
        QStringList seen;
        for (int code = 0; code < c.count; ++code) {
            const QString text = c.toText(code);
            EXPECT_FALSE(text.isEmpty()) << c.name << " " << code;
            EXPECT_FALSE(seen.contains(text)) << c.name << " repeats " << text.toStdString();
            seen.append(text);
            EXPECT_EQ(c.fromText(text), code) << c.name << " " << text.toStdString();
        }
        // One past the last code: with a count of 3, the codes 0, 1 and 2 convert and 3 raises.
        EXPECT_EQ(ErrorOf([&] { c.toText(c.count); }), RangeErrorText) << c.name;
    }
}

// The message must repeat the rejected text unchanged after the prefix. For an empty text it
// therefore ends with the prefix's own trailing blank.
TEST(SerixConstants, UnknownTextsRaiseWithTheirPrefix)
{
    for (const Converter& c : Converters()) {
        for (const QString& bad : {QStringLiteral("Nonsense"), QStringLiteral("")}) {
            if (bad.isEmpty() && QString(c.name) == "InstructionType")
                continue; // blank is Unknown there
            EXPECT_EQ(ErrorOf([&] { c.fromText(bad); }), "Exception: " + QString(c.prefix) + bad) << c.name;
        }
        // Matching keeps case and blanks.
        const QString text = c.toText(1);
        EXPECT_EQ(ErrorOf([&] { c.fromText(text.toLower()); }),
                  "Exception: " + QString(c.prefix) + text.toLower())
            << c.name;
        EXPECT_EQ(ErrorOf([&] { c.fromText(text + " "); }), "Exception: " + QString(c.prefix) + text + " ")
            << c.name;
    }
}

TEST(SerixConstants, StoredTexts)
{
    // The texts files hold; spelling kept as stored.
    EXPECT_EQ(MeterTypeToString(mtMiniWrightNonLinear), "Mini-Wright Non Linear");
    EXPECT_EQ(MeterTypeToString(mtBrevo1), "Brevo1");
    EXPECT_EQ(InstructionTypeToString(itBySpecialist), "Instructed by a Occupational Asthma Specialist");
    // The sentence differs from the list text "Instructed by other" and has no closing full stop
    // for this value. StringToInstructionType refuses the same sentence with a full stop added.
    EXPECT_EQ(InstructionTypeSentence(itByOther), "Patient instructed by other");
    EXPECT_EQ(ConfoundingFactorToString(cfPresentAndExcluded), "Present and excluded");
    EXPECT_EQ(RaceToString(raceAfroCaribbean), "Afro Caribbean");
    EXPECT_EQ(SmokingTypeToString(stExSmoker), "Ex-Smoker");
    EXPECT_EQ(ReadingStatusToString(rsCheckedAndSuspect), "Checked and Suspect");
    EXPECT_EQ(ChallengeResultToString(crNotDone), "Not done");
    EXPECT_EQ(UserInterfaceModeToString(uimResearch), "Research Mode");
    EXPECT_EQ(NegativeGoldStandardReasonToString(ngsControlledExposure),
              "Records in patients with controlled exposure (such as wearing an air fed helmet)");
    EXPECT_EQ(
        PositiveGoldStandardReasonToString(pgsHistoryAndResponsiveness),
        "A clear history of asthmatic symptoms related to work exposure which improved away from work "
        "plus a fourfold increase in specific bronchial responsiveness between periods at and away from "
        "work");
    // esUnlikely has a current and an earlier wording. StringToExpertScore has to recognise both,
    // so neither can be dropped when the other is edited.
    EXPECT_EQ(ExpertScoreText(esUnlikely), "Occupational asthma unlikely but may need more investigation");
    EXPECT_EQ(ExpertScoreEarlierText(esUnlikely),
              "Occupational asthma not definite but record inadequate to exclude it");
}

// Both the list text and the sentence are accepted: "Instructed by nurse" and "Patient instructed
// by nurse." give itByNurse. A text made up of blanks counts as itUnknown, while other texts must
// match whole, including their full stop.
TEST(SerixConstants, InstructionTypeFromText)
{
    struct Case {
        QString text;
        int expected; // -1 raises
    };
    const Case cases[] = {
        {"   ", itUnknown},
        {"", itUnknown},
        {"Patient instructed by nurse.", itByNurse},
        {"Instructed by nurse", itByNurse},
        {"Unknown.", itUnknown},
        {"Patient instructed by other", itByOther},
        {" Instructed by nurse", -1}, // trimmed only to test for a blank text
        {"Patient instructed by other.", -1},
    };
    for (const Case& c : cases) {
        // Enumerator codes start at 0, so -1 cannot clash with a real expected value.
        if (c.expected < 0)
            EXPECT_EQ(ErrorOf([&] { StringToInstructionType(c.text); }),
                      "Exception: Cannot convert to an Instruction Type: " + c.text);
        else
            EXPECT_EQ(StringToInstructionType(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(SerixConstants, LowerCaseReadingTypes)
{
    // The position in this array is the expected enumeration value, so the order has to follow
    // TReadingType. The loop indexes it up to ReadingTypeCount, so a new reading type needs an
    // entry here too.
    const char* names[] = {"pef", "fev1", "fev3", "fev6", "fvc", "fef25", "fef50", "fef75", "fef2575", "pif"};
    for (int i = 0; i < ReadingTypeCount; ++i)
        EXPECT_EQ(LowerCaseStringToReadingType(names[i]), i);
    // Neither case nor blanks are forgiven, and an empty text raises as well instead of giving a
    // default type.
    for (const char* bad : {"PEF", "Fev1", " pef", ""})
        EXPECT_EQ(ErrorOf([&] { LowerCaseStringToReadingType(bad); }),
                  QString("Exception: Invalid type in LowerCaseStringToReadingType: ") + bad);
}

// Matching ignores case but takes the whole text. "Occupational asthma unlikely" is also the start
// of a longer wording, yet the two give esNoEvidence and esUnlikely, so a match on the beginning
// would mix them up. A text without a match gives esNoScoreEntered and raises nothing, unlike the
// converters in the shared table.
TEST(SerixConstants, ExpertScoreFromText)
{
    struct Case {
        const char* text;
        TExpertScore expected;
    };
    const Case cases[] = {
        {"Occupational asthma unlikely", esNoEvidence},
        {"OCCUPATIONAL asthma UNLIKELY", esNoEvidence},
        {"Occupational asthma unlikely but may need more investigation", esUnlikely},
        {"occupational ASTHMA unlikely but may need more investigation", esUnlikely},
        {"Occupational asthma not definite but record inadequate to exclude it", esUnlikely},
        {"No evidence of occupational asthma on this record", esNoEvidence},
        {"50 percent chance of occupational asthma", esFiftyPercent},
        {"Definite occupational asthma", esDefinite},
        {"Inadequate / Too difficult to score", esInadequate},
        {"Possible occupational asthma", esNoScoreEntered},
        {"", esNoScoreEntered},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToExpertScore(c.text), c.expected) << c.text;
}

TEST(SerixConstants, ExpertScoreRanksAndOlderNumbers)
{
    // Both arrays are indexed by score value. The rank is not the enumeration order: the last
    // score ranks 0, below the first with 1. The older numbers differ too: score 3 is written as
    // 5, and 5 is read back as score 3, esFiftyPercent.
    const int ranks[] = {1, 2, 3, 4, 5, 6, 0};
    const int older[] = {0, 1, 2, 5, 3, 4, 6};
    for (int s = 0; s < ExpertScoreCount; ++s) {
        EXPECT_EQ(ExpertScoreRank(TExpertScore(s)), ranks[s]);
        EXPECT_EQ(ExpertScoreToSDFCode(TExpertScore(s)), older[s]);
        EXPECT_EQ(SDFCodeToExpertScore(older[s]), s);
    }
    EXPECT_EQ(SDFCodeToExpertScore(5), esFiftyPercent);
    EXPECT_EQ(ErrorOf([] { SDFCodeToExpertScore(7); }), RangeErrorText);
}

// Codes and words are both accepted, trimmed and without regard to case, so "  irish  " and "0"
// give raceCaucasian. Matching is on the whole text: "White" is known but "White & Asian" is not.
// Unmatched input gives raceUnknown and raises nothing.
TEST(SerixConstants, EthnicCodes)
{
    struct Case {
        const char* text;
        TRace expected;
    };
    const Case cases[] = {
        {"  irish  ", raceCaucasian},
        {"N", raceNorthAfrican},
        {"african", raceNorthAfrican},
        {"Q", raceUnknown},
        {"", raceUnknown},
        {"0", raceCaucasian},
        {"White", raceCaucasian},
        {"1", raceAfroCaribbean},
        {"2", raceBlackAfrican},
        {"black african", raceBlackAfrican},
        {"h", raceEastern},
        {"Bangladeshi", raceEastern},
        {"R", raceAsian},
        {"L", raceAsian},
        {"M", raceAfroCaribbean},
        {"White & Asian", raceUnknown},
        {"9", raceUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EthnicCodeToRace(c.text), c.expected) << c.text;
}

TEST(SerixConstants, Linearisation)
{
    struct Case {
        Extended x, expected;
    };
    // 0.000859 x^2 + 0.400892 x + 31.2, worked by hand.
    const Case cases[] = {{300, 228.7776L}, {100, 79.8792L}, {0, 31.2L}, {500, 446.396L}};
    // EXPECT_NEAR works in double, so both Extended values are narrowed first and the tolerance
    // takes up the rounding.
    for (const Case& c : cases)
        EXPECT_NEAR(double(LineariseMeterReading(mtMiniWrightNonLinear, rtPEF, c.x)), double(c.expected),
                    1e-9)
            << double(c.x);
    EXPECT_FLOAT_EQ(float(LineariseMeterReading(mtMiniWrightNonLinear, rtPEF, 300)), 228.7776f);
    // The same meter gives 0 for FEV1, with no exception, so a caller cannot rely on an error to
    // notice an unsuitable reading type.
    EXPECT_EQ(LineariseMeterReading(mtMiniWrightNonLinear, rtFEV1, 300), 0);
    // An unsuitable meter raises instead. Being non-linear is not enough, as mtOtherNonLinear is
    // refused along with the linear and unknown meters.
    for (TMeterType m : {mtMiniWrightLinear, mtUnknown, mtOtherNonLinear})
        EXPECT_EQ(ErrorOf([&] { LineariseMeterReading(m, rtPEF, 300); }),
                  "Exception: Cannot linearise this type of meter.");
}

// The flag passed to a filler decides whether "Various" is added as the last entry.
TEST(SerixConstants, ListFillers)
{
    struct Case {
        const char* name;
        std::function<void(QStringList&, bool)> fill;
        int withoutVarious;
        const char* lastWithout;
    };
    const Case cases[] = {
        {"meter", MeterTypesToStrings, 11, "Other Linear"},
        {"confounding", ConfoundingFactorsToStrings, 5, "Present"},
        {"positive", PositiveGoldStandardReasonsToStrings, 5, "Positive Gold Standard but reason unknown"},
        {"negative", NegativeGoldStandardReasonsToStrings, 7, "Negative gold standard but reason unknown"},
        {"instruction", InstructionTypesToStrings, 7, "Instructed by other"},
        {"smoking", SmokingTypesToStrings, 4, "Never Smoked"},
        {"race", RacesToStrings, 9, "Other"},
    };
    for (const Case& c : cases) {
        // The entry already present shows that a filler clears the list first: appending would
        // give 12 entries instead of 11 for the meters. The second fill, onto the result of the
        // first, checks this again.
        QStringList list{"left over"};
        c.fill(list, false);
        // ASSERT is needed because last() must not be called on an empty list. It leaves the whole
        // test, so the later rows are not checked after a failure here.
        ASSERT_EQ(list.size(), c.withoutVarious) << c.name;
        EXPECT_EQ(list.last(), c.lastWithout) << c.name;
        c.fill(list, true);
        ASSERT_EQ(list.size(), c.withoutVarious + 1) << c.name;
        EXPECT_EQ(list.last(), "Various") << c.name;
    }
    QStringList list{"left over"};
    ReadingTypesToStrings(list);
    EXPECT_EQ(list.join(","), "PEF,FEV1,FEV3,FEV6,FVC,FEF25,FEF50,FEF75,FEF2575,PIF");
    ChallengeResultsToStrings(list);
    EXPECT_EQ(list.join(","), "Not done,Negative,Early,Late,Dual,Positive");
}

TEST(SerixConstants, ReadingTypeTables)
{
    EXPECT_EQ(ReadingTypeLongName(rtFEF2575), "Forced Expiratory Flow 25% - 75% (FEF2575) Litres / Minute");
    EXPECT_EQ(ReadingTypeColumnTitle(rtFEV6), "FEV6 (L)");
    EXPECT_EQ(ReadingTypeUnits(rtPIF), "l/min");
    EXPECT_EQ(ReadingTypeUnits(rtFVC), "l");
    EXPECT_FALSE(ReadingTypeDecimalEntry(rtPEF));
    EXPECT_TRUE(ReadingTypeDecimalEntry(rtFEF25));
    EXPECT_FALSE(ReadingTypeIsFlow(rtFEV1));
    EXPECT_TRUE(ReadingTypeIsFlow(rtFEF25));
    // The steps are compared exactly. Where long double is wider than double, a table value
    // written as 0.1 without the L suffix would not equal 0.1L.
    EXPECT_EQ(ReadingTypeStep(rtFEV1), 0.1L);
    EXPECT_EQ(ReadingTypeStep(rtFEV3), 0.2L);
    EXPECT_EQ(ReadingTypeStep(rtPEF), 20.0L);
    // Multiplying by 100 turns 3.26 into 326, whose last digit is the hundredths; a multiplier of
    // 1 leaves the ones as the last digit.
    EXPECT_EQ(ReadingTypeDigitMultiplier(rtFVC), 100);
    EXPECT_EQ(ReadingTypeDigitMultiplier(rtPIF), 1);
    EXPECT_EQ(ReadingTypeLastDigitTitle(rtFEV1), "Hundredths Frequency");
    EXPECT_EQ(ReadingTypeSecondLastDigitTitle(rtFEV1), "Tenths Frequency");
    EXPECT_EQ(ReadingTypeLastDigitTitle(rtFEF50), "Ones Frequency");
    EXPECT_EQ(ReadingTypeSecondLastDigitTitle(rtPEF), "Tens Frequency");
    EXPECT_EQ(ErrorOf([] { ReadingTypeShortName(TReadingType(10)); }), RangeErrorText);

    struct Case {
        TReadingType type;
        Extended value;
        const char* expected;
    };
    // PEF is shown without decimals and FEV1 and FVC with two. The row 452.5 fixes the direction
    // of a half: it goes up to 453, where rounding to even would give 452.
    const Case cases[] = {{rtPEF, 455.4L, "455"},  {rtPEF, 452.5L, "453"}, {rtFEV1, 3.256L, "3.26"},
                          {rtFEV1, 0.85L, "0.85"}, {rtFVC, 4, "4.00"},     {rtFEF75, 0, "0"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatReadingTypeValue(c.type, c.value), c.expected);

    // The bit number is the enumeration value: rtPEF sets 0x001 and rtPIF, value 9, sets 0x200,
    // together 0x201. Replacing rtPEF by rtFEV1, bit 0x002, gives 0x202.
    TReadingTypes set{rtPEF, rtPIF};
    EXPECT_EQ(set.Bits(), 0x201);
    EXPECT_TRUE(set.Contains(rtPIF));
    EXPECT_FALSE(set.Contains(rtFEV1));
    set.Exclude(rtPEF);
    set.Include(rtFEV1);
    EXPECT_EQ(set, TReadingTypes::FromBits(0x202));
}

TEST(SerixConstants, EventCodes)
{
    // Older text files: written code per kind, and the kind read back per file code.
    const int written[] = {-1, 1, 0, 3, 2, 4, 5, 6, 7};
    const TEventType read[] = {
        etStartWork,          etWakeUp,        etGoToBed, etEndWork, etMedication, etReading,
        etInterpretedReading, etDiscontinuity, etNoEvent};
    for (int k = 0; k < EventTypeCount; ++k)
        EXPECT_EQ(EventTypeToSDFCode(TEventType(k)), written[k]);
    for (int code = 0; code < 9; ++code)
        EXPECT_EQ(SDFCodeToEventType(code), read[code]);
    for (int bad : {9, 100, -1})
        EXPECT_EQ(ErrorOf([&] { SDFCodeToEventType(bad); }), RangeErrorText) << bad;

    // Device databases.
    for (int k = 0; k < EventTypeCount; ++k) {
        EXPECT_EQ(SerixPFRToV1PFR(TEventType(k)), k + 1);
        EXPECT_EQ(V1PFRToSerixPFR(k + 1), k);
    }
    EXPECT_EQ(ErrorOf([] { V1PFRToSerixPFR(0); }), RangeErrorText);
    // This format has codes for kinds 1 to 4 alone; the rest are written as 0. Reading 0 back
    // raises, so those kinds do not survive a round trip. The error is a plain Exception with the
    // code in its message, not a range error.
    const int v2[] = {0, 1, 2, 3, 4, 0, 0, 0, 0};
    for (int k = 0; k < EventTypeCount; ++k)
        EXPECT_EQ(SerixPFRToV2PFR(TEventType(k)), v2[k]);
    for (int code = 1; code <= 4; ++code)
        EXPECT_EQ(V2PFRToSerixPFR(code), code);
    for (int bad : {0, 5, -3})
        EXPECT_EQ(ErrorOf([&] { V2PFRToSerixPFR(bad); }),
                  "Exception: V2PFRToSerixPFR: Invalid code: " + QString::number(bad));

    EXPECT_EQ(EventTypeName(etInterpretedReading), "Interpreted Reading");
}

TEST(SerixConstants, MeterCodesAndLinearity)
{
    // Indexed by meter type and holding each number from 0 to 11 once, so the mapping can be
    // reversed: type 2 is written as 0, and 0 is read back as type 2.
    const int older[] = {3, 7, 0, 4, 5, 6, 9, 10, 11, 1, 2, 8};
    const T3S linear[] = {T3SNotSure, T3SYes, T3SNo,  T3SYes, T3SYes, T3SYes,
                          T3SYes,     T3SYes, T3SYes, T3SNo,  T3SYes, T3SNotSure};
    for (int m = 0; m < MeterTypeCount; ++m) {
        EXPECT_EQ(MeterTypeToSDFCode(TMeterType(m)), older[m]);
        EXPECT_EQ(SDFCodeToMeterType(older[m]), m);
        EXPECT_EQ(MeterTypeLinearity(TMeterType(m)), linear[m]) << m;
    }
    EXPECT_EQ(ErrorOf([] { SDFCodeToMeterType(12); }), RangeErrorText);
    EXPECT_EQ(SDFCodeToReadingStatus(3), rsCheckedAndBad);
    EXPECT_EQ(SDFCodeToNegativeGoldStandardReason(7), ngsVarious);
    EXPECT_EQ(SDFCodeToPositiveGoldStandardReason(1), pgsBronchialChallenge);
    EXPECT_EQ(SDFCodeToConfoundingFactor(4), cfPresent);
    EXPECT_EQ(ErrorOf([] { SDFCodeToReadingStatus(4); }), RangeErrorText);
    EXPECT_EQ(ErrorOf([] { SDFCodeToConfoundingFactor(-1); }), RangeErrorText);
}

TEST(SerixConstants, DayTypes)
{
    const char* names[] = {"No Data", "Rest", "Day", "Afternoon", "Night", "Work"};
    // The script codes are not the enumeration values: no data, the first day type, has code 4,
    // and rest has 0.
    const int script[] = {4, 0, 1, 2, 3, 5};
    for (int d = 0; d < DayTypeCount; ++d) {
        EXPECT_EQ(DayTypeName(TDayType(d)), names[d]);
        EXPECT_EQ(DayTypeScriptCode(TDayType(d)), script[d]);
    }
    EXPECT_EQ(DayTypeSentence(dtAfternoon), "Patient worked an afternoon shift");
    EXPECT_EQ(DayTypeSentence(dtNoData), "Patient recorded no data");
}

TEST(SerixConstants, SharedConstants)
{
    // NoDate is an ordinary date value, so DateToText prints it like any other and does not leave
    // it blank.
    EXPECT_EQ(NoDate, EncodeDate(3000, 1, 1));
    EXPECT_EQ(DateToText(NoDate), "01/01/3000");
    // 5 March comes out as 05/03, day first, with single digits padded by a zero.
    EXPECT_EQ(DateTimeToText(EncodeDateTime(2008, 3, 5, 7, 3, 9, 0)), "05/03/2008 07:03:09");
    EXPECT_EQ(TimeOfDayMSecs(WakingReadingWindow), 90 * 60 * 1000);

    const int rgb[6][3] = {{255, 128, 128}, {0, 128, 255}, {255, 0, 0},
                           {34, 170, 102},  {255, 255, 0}, {157, 114, 207}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(WorkExposureColours[i], RGBToColor(rgb[i][0], rgb[i][1], rgb[i][2])) << i;
    EXPECT_EQ(WorkExposureColourFor(5), RGBToColor(157, 114, 207));
    // Indexes past the six colours wrap round: 6 gives colour 0, and 13 gives colour 1 because 13
    // = 2 * 6 + 1.
    EXPECT_EQ(WorkExposureColourFor(6), WorkExposureColours[0]);
    EXPECT_EQ(WorkExposureColourFor(13), WorkExposureColours[1]);
    // Red is in the lowest byte and blue in the highest: 157 + 114 * 256 + 207 * 65536 = 13595293.
    // Reading the number as RRGGBB would swap red and blue.
    EXPECT_EQ(ColorToQColor(13595293), QColor(157, 114, 207));
    EXPECT_EQ(QColorToColor(QColor(0, 128, 255)), 16744448);
}

TEST(SerixConstants, ShiftPens)
{
    struct Case {
        TDayType day;
        int scale;
        QColor colour;
        int width;
    };
    const QColor before(1, 2, 3);
    // The widths follow scale / 20 cut to a whole number, but at least 1: 39 gives 1, 40 gives 2,
    // and 5 gives 1 instead of 0. A rest day keeps the pen's colour while its width and style are
    // still set.
    const Case cases[] = {
        {dtNoData, 100, QColor(128, 128, 0), 5},   {dtDay, 39, QColor(0, 255, 255), 1},
        {dtAfternoon, 40, QColor(164, 164, 0), 2}, {dtNight, 5, QColor(128, 128, 128), 1},
        {dtWork, 60, QColor(160, 160, 255), 3},    {dtRest, 60, before, 3},
    };
    for (const Case& c : cases) {
        // The pen starts with an unusual colour, width and style so that a property left alone can
        // be told from one that was set.
        QPen pen(before, 9, Qt::DashLine);
        SetShiftKindPen(pen, c.scale, c.day);
        EXPECT_EQ(pen.color(), c.colour) << c.day;
        EXPECT_EQ(pen.width(), c.width) << c.day;
        EXPECT_EQ(pen.style(), Qt::SolidLine);
    }
    QPen pen(before, 9, Qt::DashLine);
    SetBlackWhiteShiftPen(pen, 10);
    EXPECT_EQ(pen.color(), QColor(220, 220, 220));
    EXPECT_EQ(pen.width(), 1);
    EXPECT_EQ(pen.style(), Qt::SolidLine);
}

TEST(SerixConstants, GraphLinePens)
{
    struct Case {
        int statistic;
        bool highlight;
        QColor colour;
        Qt::PenStyle style;
        int width;
    };
    const QColor before(1, 2, 3);
    // Statistics 4 and 5 leave the pen entirely as it was, so the caller's earlier settings show
    // through. Highlighting overrides the choice by statistic, giving a solid black line of width
    // 5 even for 4.
    const Case cases[] = {
        {0, false, Qt::red, Qt::DotLine, 1},    {8, false, Qt::red, Qt::DotLine, 1},
        {10, false, Qt::red, Qt::DotLine, 1},   {1, false, Qt::black, Qt::SolidLine, 1},
        {2, false, Qt::blue, Qt::DotLine, 1},   {7, false, Qt::blue, Qt::DotLine, 1},
        {9, false, Qt::blue, Qt::DotLine, 1},   {4, false, before, Qt::DashLine, 9},
        {5, false, before, Qt::DashLine, 9},    {0, true, Qt::black, Qt::SolidLine, 5},
        {4, true, Qt::black, Qt::SolidLine, 5},
    };
    for (const Case& c : cases) {
        QPen pen(before, 9, Qt::DashLine);
        SetGraphLinePen(c.statistic, pen, c.highlight);
        EXPECT_EQ(pen.color(), c.colour) << c.statistic;
        EXPECT_EQ(pen.style(), c.style) << c.statistic;
        EXPECT_EQ(pen.width(), c.width) << c.statistic;
    }
    // scale / 15 rounded, halves to even.
    for (auto [scale, width] : {std::pair{15, 1}, {22, 1}, {23, 2}, {37, 2}, {38, 3}, {7, 0}}) {
        QPen pen(before, 9, Qt::DashLine);
        SetBlackWhiteGraphLinePen(2, pen, scale);
        EXPECT_EQ(pen.width(), width) << scale;
        EXPECT_EQ(pen.color(), QColor(Qt::black));
        EXPECT_EQ(pen.style(), Qt::SolidLine);
    }
}

TEST(SerixConstants, Brushes)
{
    QBrush brush(QColor(1, 2, 3), Qt::DiagCrossPattern);
    // Changes the colour alone; the pattern stays. The two solid variants below set the pattern as
    // well.
    SetLightGreyBrushColour(brush);
    EXPECT_EQ(brush.color(), QColor(220, 220, 220));
    EXPECT_EQ(brush.style(), Qt::DiagCrossPattern);
    SetMidGreySolidBrush(brush);
    EXPECT_EQ(brush.color(), QColor(200, 200, 200));
    EXPECT_EQ(brush.style(), Qt::SolidPattern);
    // Starting from NoBrush, which paints nothing, shows that the solid pattern is really set and
    // not merely kept.
    brush = QBrush(QColor(1, 2, 3), Qt::NoBrush);
    SetLightGreySolidBrush(brush);
    EXPECT_EQ(brush.color(), QColor(220, 220, 220));
    EXPECT_EQ(brush.style(), Qt::SolidPattern);
}
