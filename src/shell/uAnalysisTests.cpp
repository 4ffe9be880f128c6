// The analysis tests: a record is loaded, interpreted with its settings without interpretation and
// analysed, and one group of results is compared with a file of correct values.

#include "uRunTestScript.h"

#include "Demographic.h"
#include "FileIO.h"
#include "dates.h"
#include "interpretation.h"
#include "sxformat.h"
#include "sxstrings.h"
#include "uCalculateSerix2bScore.h"
#include "uTestResultsFile.h"
#include "ukestininterpretation.h"
#include "workexposures.h"

#include <functional>
#include <map>

namespace
{
// Written by RunAnalysisTest once a known test has run and the results file reports that it ended
// early. That alone fails the test, even when every comparison matched.
const QString EndedEarly =
    QStringLiteral("Error: The file of correct values ended before every value was read.");
// TDateTime counts in days, so a minute is 1/1440, about 0.00069. The three spans below are the
// time tolerances given to CompareDateTime: a minute for lengths, three minutes for moments and
// three seconds for the dates of a complex.
const TDateTime OneMinute = 1.0 / (24 * 60);
const TDateTime ThreeMinutes = 3 * OneMinute;
const TDateTime ThreeSeconds = 3.0 / (24 * 60 * 60);
// The usual tolerance for real numbers; NumberPreference passes its own, wider one.
constexpr Extended RealTolerance = 0.001;

// Short for the many messages that join a number to text. It takes a qint64, so int counters and
// indexes widen without loss.
QString N(qint64 value)
{
    return IntToStr(value);
}

// Pads with a leading zero for the clock times in messages: 4 gives "04" and 12 gives "12".
QString TwoDigits(int value)
{
    return Format(QStringLiteral("%.2d"), {value});
}

QString Minutes(TDateTime t)
{
    // In this format "nn" stands for minutes, because "mm" is already taken by the month.
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), t);
}

// Takes the parts in the order the results files hold them, day first, while TryEncodeDate wants
// the year first. The date is the whole part and the time the fraction, so adding them gives the
// moment: 06:00 adds 0.25 to the date.
TDateTime DateAndTime(int day, int month, int year, int hour, int minute)
{
    TDateTime date = 0, time = 0;
    TryEncodeDate(year, month, day, date);
    TryEncodeTime(hour, minute, 0, 0, time);
    return date + time;
}

// The day types as the scripts number them.
qint32 DayTypeCode(TDayType type)
{
    // The codes are written out case by case because they are a contract with the files of correct
    // values. Reordering TDayType leaves them alone, but changing a number here breaks the
    // comparison in TwoFiveTwo.
    switch (type) {
    case dtNoData:
        return 4;
    case dtRest:
        return 0;
    case dtDay:
        return 1;
    case dtAfternoon:
        return 2;
    case dtNight:
        return 3;
    case dtWork:
        return 5;
    }
    // A value outside the enumeration gets a code that none of the cases uses, so it can't pass
    // for a real day type.
    return -1;
}

// Statistics of one period from waking, or null when the curve is too short to have that period.
// ErrorBars relies on the null, since it asks for a fixed number of periods however long the curve
// is. The period must not be negative; only the upper end is tested.
const TExtendedMaxMinMeanTotalSDReadOnly* PeriodStatistics(const TAveragePefByHourFromWakingReadOnly& curve,
                                                           int period)
{
    const TExtendedMaxMinMeanTotalSDListReadOnly* list = curve.GetSlotStatistics();
    return period < list->GetCount() ? list->GetItem(period) : nullptr;
}

// The order must stay that of Curves, as one index k serves both. Differences leaves out rest, so
// its entry k belongs to Kinds[k + 1]: entry 0 is "work" and entry 3 is "night".
const QStringList Kinds = {QStringLiteral("rest"), QStringLiteral("work"), QStringLiteral("day"),
                           QStringLiteral("afternoon"), QStringLiteral("night")};

// Runs one analysis test for one record. The constructor hands the settings to the interpreter,
// Run picks the method for the command, and that method calculates and then walks through the
// results in the order of the file of correct values. The file is read strictly forwards, so the
// order of the reads and of the EndOfLine calls is the file format: moving one shifts every later
// value. A mismatch clears Ok and the test goes on, so one run can report several.
class TAnalysisTest
{
public:
    TAnalysisTest(TRunTestScript& runner, TTestResultsFile& file, const TSpirometryRecordReadOnly& record,
                  TInterpretationContainer& settings)
        : R(runner), F(file), Record(record), Settings(settings)
    {
        // Done before Run because Calculate relies on the interpreter already having its settings.
        // A test that changes the settings afterwards, as MillerCorrect does, has to call
        // SetInterpretation again.
        Score.GetInterpreter().SetInterpretation(*Settings.GetReadOnly(), Record);
    }

    // False in `known` for a command that is none of the analysis tests.
    bool Run(const QString& command, bool& known)
    {
        using TCommand = void (TAnalysisTest::*)();
        // Maps each command to a method without arguments, so a new test needs its method and one
        // entry here. The lookup is exact, including case. The table is static and built on the
        // first call, which is possible because it holds member pointers and nothing of a
        // particular object.
        static const std::map<QString, TCommand> commands = {
            {QStringLiteral("MILLERCORRECT"), &TAnalysisTest::MillerCorrect},
            {QStringLiteral("NUMBERPREFERENCE"), &TAnalysisTest::NumberPreference},
            {QStringLiteral("AVERAGEHOUR"), &TAnalysisTest::AverageHour},
            {QStringLiteral("AVERAGEHOURAREAS"), &TAnalysisTest::AverageHourAreas},
            {QStringLiteral("AVERAGEHOURFROMWAKING"), &TAnalysisTest::AverageHourFromWaking},
            {QStringLiteral("AVERAGEHOURFROMWAKINGAREAS"), &TAnalysisTest::AverageHourFromWakingAreas},
            {QStringLiteral("AVERAGEBYDAYOFPERIOD"), &TAnalysisTest::AverageByDayOfPeriod},
            {QStringLiteral("DIURNALVARIATION"), &TAnalysisTest::DiurnalVariation},
            {QStringLiteral("TIMEPOINT"), &TAnalysisTest::Timepoint},
            {QStringLiteral("TIMEPOINTFROMWAKING"), &TAnalysisTest::TimepointFromWaking},
            {QStringLiteral("TIMEPOINTV2"), &TAnalysisTest::TimepointV2},
            {QStringLiteral("TIMEPOINTV2FROMWAKING"), &TAnalysisTest::TimepointV2FromWaking},
            {QStringLiteral("QUALITY"), &TAnalysisTest::Quality},
            {QStringLiteral("SERIX2SCORE"), &TAnalysisTest::Serix2Score},
            {QStringLiteral("AVWORKREST"), &TAnalysisTest::AvWorkRest},
            {QStringLiteral("WAKINGREADING"), &TAnalysisTest::WakingReading},
            {QStringLiteral("INTERPRETATIONMESSAGE"), &TAnalysisTest::InterpretationMessage},
            {QStringLiteral("INTERPRETATION"), &TAnalysisTest::Interpretation},
            {QStringLiteral("252"), &TAnalysisTest::TwoFiveTwo},
            {QStringLiteral("WORKEXPOSURE"), &TAnalysisTest::WorkExposure},
            {QStringLiteral("DAYEXCLUDE"), &TAnalysisTest::DayExclude},
            {QStringLiteral("EXTREMEREADINGS"), &TAnalysisTest::ExtremeReadings},
            {QStringLiteral("HOURLYERRORBARS"), &TAnalysisTest::HourlyErrorBars},
            {QStringLiteral("HOURLYFROMWAKINGERRORBARS"), &TAnalysisTest::HourlyFromWakingErrorBars},
            {QStringLiteral("SLEEPINGLENGTHS"), &TAnalysisTest::SleepingLengths},
            {QStringLiteral("WORKINGLENGTHS"), &TAnalysisTest::WorkingLengths},
        };
        const auto found = commands.find(command);
        known = found != commands.end();
        if (known)
            (this->*found->second)();
        // For an unknown command no method ran and Ok is still true, so the caller has to look at
        // known before it trusts the result.
        return Ok;
    }

private:
    // Fills Score from the record. Tests that use Score call it before they fetch anything from
    // it. WorkExposure is the exception: it calculates a score of its own for each exposure.
    void Calculate() { Score.CalculateForRecord(Record, &R.GetProcessor()); }
    // Ok only ever goes from true to false here, so a later match can't hide an earlier mismatch.
    void Check(bool match)
    {
        if (!match)
            Ok = false;
    }
    // For differences that aren't a comparison of two values, such as a list that is too long or
    // too short: the text is written as it stands and the test fails.
    void Fail(const QString& text)
    {
        R.Write(text);
        Ok = false;
    }
    // Takes the next real number from the file and compares the found value with it. Each call
    // uses up exactly one value, so calls must follow the order of the fields, and a call can't be
    // skipped because the calculated value is missing.
    void Real(Extended found, const QString& lead, Extended tolerance = RealTolerance)
    {
        Check(R.CompareReal(found, F.ReadReal(), tolerance, lead));
    }
    // As Real, for a whole number and without a tolerance.
    void Integer(qint64 found, const QString& lead) { Check(R.CompareInteger(found, F.ReadInteger(), lead)); }
    const TPseudoDayListReadOnly& Days() const { return *Score.GetPseudoDays(); }
    const TKestinInterpretation* Kestin() const { return Score.GetInterpreter().GetKestinInterpretation(); }

    // The curves of one object in the order rest, work, day, afternoon, night.
    template <class TSet> static auto Curves(const TSet& set)
    {
        using TCurve = std::remove_pointer_t<decltype(set.GetRest())>;
        // The element type is the one GetRest returns, and the other four pointers convert to it.
        // The work curve of the hourly set has a class of its own, so through this array it is
        // seen only as a plain curve; its drops and T statistic have to be reached through
        // GetWork.
        return std::array<const TCurve*, 5>{set.GetRest(), set.GetWork(), set.GetDayShift(),
                                            set.GetAfternoonShift(), set.GetNightShift()};
    }
    // The area differences of the four other kinds against rest. There is no entry for rest
    // itself, hence four entries and the shift by one into Kinds.
    template <class TSet> static std::array<const TAreaDifferences*, 4> Differences(const TSet& set)
    {
        return {&set.GetWorkAreaDifferences(), &set.GetDayShiftAreaDifferences(),
                &set.GetAfternoonShiftAreaDifferences(), &set.GetNightShiftAreaDifferences()};
    }

    void MillerCorrect()
    {
        // The test needs linearised readings whatever the record's own settings say, so the flag
        // is forced on and the interpreter gets the settings a second time, before anything is
        // calculated.
        Settings.GetInterpretation()->SetLinear(T3SYes);
        Score.GetInterpreter().SetInterpretation(*Settings.GetReadOnly(), Record);
        // Asks the interpreter what it really uses, as it need not have taken over the flag.
        // Without linearising, the values in the file would have nothing to be compared with, so
        // the test stops before it reads any.
        if (Score.GetInterpreter().GetInterpretationReadOnly()->GetLinear() != T3SYes) {
            R.Write(QStringLiteral("Error - could not linearise records"));
            return;
        }
        Calculate();
        // GetAllItems is fetched only after CollectItems has gathered the items of the days, so
        // these two lines keep their order.
        Days().CollectItems();
        const TSpirometryItemReadOnlyObjectListReadOnly* items = Days().GetAllItems();
        for (int i = 0; i < items->GetCount(); ++i) {
            const TSpirometryItemReadOnly* item = items->GetTimelineItem(i);
            // The list mixes readings with other events. Only interpreted readings have a line in
            // the file, so the others are passed over without reading, which keeps file and list
            // in step.
            if (item->GetKind() != etInterpretedReading)
                continue;
            const TSpirometryInterpretedReadingReadOnly* reading = item->AsInterpretedReading();
            Real(reading->GetValue(),
                 QStringLiteral("Error: Incorrect value at ") +
                     FormatDateTime(QStringLiteral("dd/mm/yyyy hh"), reading->GetDateTime()) +
                     QStringLiteral(". "));
            F.EndOfLine();
        }
    }

    void NumberPreference()
    {
        Calculate();
        // The units come before the tens, in step with the names below and with the file: ten
        // lines for the digits 0 to 9 of the units, then ten for the tens, 20 in all.
        const TNumberFrequency* frequencies[] = {Score.GetDigitFrequencies().GetUnits(),
                                                 Score.GetDigitFrequencies().GetTens()};
        const QString names[] = {QStringLiteral("Ones"), QStringLiteral("Tens")};
        for (int k = 0; k < 2; ++k)
            for (int digit = 0; digit <= 9; ++digit) {
                // The tolerance is 0.1 instead of the usual 0.001: a frequency of 12.34 agrees
                // with 12.3 here, but wouldn't with the default.
                Real(frequencies[k]->GetFrequency(digit),
                     QStringLiteral("Error: ") + names[k] + QStringLiteral(" number preference for digit ") +
                         N(digit) + QStringLiteral(". "),
                     0.1);
                F.EndOfLine();
            }
    }

    void AverageHour()
    {
        Calculate();
        const TAveragePefByHourByShiftReadOnly& hourly = *Score.GetAveragePefByHourByShift();
        const auto curves = Curves(hourly);
        const TModeWorkTimesByShift& modes = hourly.GetModeWorkTimes();
        // Each kind takes three lines in the file: min, mode and max of the start of work, the
        // same three for the end of work, then the mean of every slot on one line. Five kinds make
        // 15 lines.
        for (int k = 0; k < 5; ++k) {
            const QString tail = QStringLiteral(" for ") + Kinds[k] + QStringLiteral(" shift. ");
            for (int i = 0; i < 2; ++i) {
                // The index i picks start (0) or end (1) and k picks the kind, so the array has to
                // list the kinds in the order of Kinds.
                const TIntegerMaxMinModeTotalReadOnly* times[] = {
                    modes.GetRest(i), modes.GetWork(i), modes.GetDayShift(i), modes.GetAfternoonShift(i),
                    modes.GetNightShift(i)};
                const QString event =
                    i == 0 ? QStringLiteral(" start work time") : QStringLiteral(" end work time");
                Integer(times[k]->GetMin(), QStringLiteral("Error: Incorrect min") + event + tail);
                Integer(times[k]->GetMode(), QStringLiteral("Error: Incorrect mode") + event + tail);
                Integer(times[k]->GetMax(), QStringLiteral("Error: Incorrect max") + event + tail);
                F.EndOfLine();
            }
            // A slot covers two hours and begins at half past. Slot 0 is named 00:30 to 02:30; for
            // slot 11 the end is 2 * 11 + 2 = 24, which the remainder turns into 00:30.
            for (int s = 0; s < SlotCount; ++s)
                Real(curves[k]->GetSlotStatistics(s)->GetMean(),
                     QStringLiteral("Error: Incorrect Average PEF between ") + TwoDigits(2 * s) +
                         QStringLiteral(":30 and ") + TwoDigits((2 * s + 2) % 24) + QStringLiteral(":30") +
                         tail);
            F.EndOfLine();
        }
    }

    void AverageHourAreas()
    {
        Calculate();
        const TAveragePefByHourByShiftReadOnly& hourly = *Score.GetAveragePefByHourByShift();
        const auto curves = Curves(hourly);
        // First come five lines of areas, one for each kind with a field for every slot. The four
        // lines of differences against rest follow.
        for (int k = 0; k < 5; ++k) {
            for (int s = 0; s < SlotCount; ++s)
                Real(curves[k]->GetSlotArea(s), QStringLiteral("Error: Incorrect Area for ") +
                                                    TwoDigits(2 * s) + QStringLiteral(":30 and ") +
                                                    TwoDigits(2 * s + 2) + QStringLiteral(":30 for ") +
                                                    Kinds[k] + QStringLiteral(" shift. "));
            F.EndOfLine();
        }
        const auto differences = Differences(hourly);
        for (int k = 0; k < 4; ++k) {
            const TAreaDifferences& d = *differences[k];
            const QString kind = Kinds[k + 1];
            Real(d.GetTotal(), QStringLiteral("Error: Incorrect total area between ") + kind +
                                   QStringLiteral(" and rest."));
            // The line has a field for every slot even when the list of differences is shorter.
            // Slots past its end count as 0, so the file must hold 0 there, and the number of
            // reads stays the same.
            for (int s = 0; s < SlotCount; ++s)
                Real(s < d.GetCount() ? d.GetDifference(s) : 0,
                     QStringLiteral("Error: Incorrect Area between ") + kind +
                         QStringLiteral(" and rest  for ") + TwoDigits(2 * s) + QStringLiteral(":30 and ") +
                         TwoDigits(2 * s + 2) + QStringLiteral(":30."));
            F.EndOfLine();
        }
    }

    void AverageHourFromWaking()
    {
        Calculate();
        const auto curves = Curves(*Score.GetAveragePefByHourFromWakingByShift());
        for (int k = 0; k < 5; ++k) {
            const TAveragePefByHourFromWakingReadOnly& curve = *curves[k];
            // The calculated curve decides how many fields are read from the line, so a curve with
            // five periods takes five.
            for (int i = 0; i < curve.GetPeriodCount(); ++i) {
                const Extended correct = F.ReadReal();
                const QString tail = N(2 * i) + QStringLiteral(" and ") + N(2 * i + 2) +
                                     QStringLiteral(" hours for ") + Kinds[k] + QStringLiteral(" shift. ");
                // A correct value of 0 means that the period should have no readings. There is no
                // mean to compare then, so the count of values is compared with 0 instead. Any
                // other value is compared with the mean.
                if (correct != 0)
                    Check(R.CompareReal(PeriodStatistics(curve, i)->GetMean(), correct, RealTolerance,
                                        QStringLiteral("Error: Incorrect Average PEF from waking between ") +
                                            tail));
                else
                    Check(R.CompareInteger(curve.GetPeriodValueCount(i), 0,
                                           QStringLiteral("Error: Incorrect PEF count from waking between ") +
                                               tail));
            }
            F.EndOfLine();
        }
    }

    void AverageHourFromWakingAreas()
    {
        Calculate();
        const TAveragePefByHourFromWakingByShiftReadOnly& fromWaking =
            *Score.GetAveragePefByHourFromWakingByShift();
        const auto curves = Curves(fromWaking);
        for (int k = 0; k < 5; ++k) {
            const TExtendedListReadOnly& areas = *curves[k]->GetPeriodAreas();
            const QString graph = QStringLiteral(" under the Pef by time from waking graph for ") + Kinds[k] +
                                  QStringLiteral(" shift.");
            // The loop below reads nothing when it starts at the end of a line, so a file that has
            // run out could otherwise pass for an empty line. The extra read makes it count as
            // ended.
            if (F.Ended())
                F.ReadReal(); // marks the file as ended early
            int i = 0;
            for (; !F.AtEndOfLine(); ++i) {
                const Extended correct = F.ReadReal();
                // The file has more fields than areas were calculated. With 6 areas and 8 fields,
                // the seventh field (i = 6) ends up here. The loop stops with i equal to the
                // count, so the test for too many areas below can't fire for the same line.
                if (i >= areas.GetCount()) {
                    Fail(QStringLiteral("Error: Too few areas") + graph);
                    break;
                }
                Check(R.CompareReal(areas.GetValue(i), correct, RealTolerance,
                                    QStringLiteral("Error: Incorrect Area from waking between ") + N(2 * i) +
                                        QStringLiteral(" and ") + N(2 * i + 2) +
                                        QStringLiteral(" hours for ") + Kinds[k] +
                                        QStringLiteral(" shift. ")));
            }
            // The opposite case: with 6 areas and 4 fields the loop ends at i = 4, and one message
            // stands for all the areas left over.
            if (i < areas.GetCount())
                Fail(QStringLiteral("Error: Too many areas") + graph);
            F.EndOfLine();
        }
        const auto differences = Differences(fromWaking);
        for (int k = 0; k < 4; ++k) {
            const TAreaDifferences& d = *differences[k];
            const QString kind = Kinds[k + 1];
            const QString graph = QStringLiteral(" under the Pef by time from waking graph for ") + kind +
                                  QStringLiteral(" shift.");
            // The total is the first field of the line and is always read, so the loop after it
            // needs no separate test for the end of the file as the areas above do.
            Real(d.GetTotal(), QStringLiteral("Error: Incorrect Total Area Difference from waking for ") +
                                   kind + QStringLiteral(" shift. "));
            int i = 0;
            for (; !F.AtEndOfLine(); ++i) {
                const Extended correct = F.ReadReal();
                if (i >= d.GetCount()) {
                    Fail(QStringLiteral("Error: Too few area differences") + graph);
                    break;
                }
                Check(R.CompareReal(d.GetDifference(i), correct, RealTolerance,
                                    QStringLiteral("Error: Incorrect Area difference from waking for ") +
                                        kind + QStringLiteral(" shift. ")));
            }
            // Differences past the end of the line are allowed as long as they aren't marked as
            // used. Each used one is reported by itself, unlike the areas, where one message
            // covers them all.
            for (; i < d.GetCount(); ++i)
                if (d.GetUsed(i))
                    Fail(QStringLiteral("Error: Too many area differences") + graph);
            F.EndOfLine();
        }
    }

    void AverageByDayOfPeriod()
    {
        Calculate();
        const TAverageDayOfPeriodByShift& averages = Score.GetAveragesByDayOfPeriod();
        // The lists come in the order of Kinds, because k also picks the name for the messages.
        const TAverageDayOfPeriodListReadOnly* lists[] = {
            averages.GetRest(), averages.GetWork(), averages.GetDayShift(), averages.GetAfternoonShift(),
            averages.GetNightShift()};
        // The calculated lists set how much is read: four values for each day of each kind, in the
        // order number of days, mean PEF, variation by predicted and variation by record mean.
        // Days are numbered from 0 in the messages.
        for (int k = 0; k < 5; ++k)
            for (int i = 0; i < lists[k]->GetCount(); ++i) {
                const TAverageDayOfPeriodReadOnly& day = *lists[k]->GetItem(i);
                const QString tail = N(i) + QStringLiteral(" in ") + Kinds[k] + QStringLiteral(" shift. ");
                Integer(day.GetDayCount(),
                        QStringLiteral("Error: Incorrect number of days used to make average for day ") +
                            tail);
                Real(day.GetPefStatistics()->GetMean(),
                     QStringLiteral("Error: Incorrect average PEF for day ") + tail);
                Real(day.GetDiurnalVariationByPredicted()->GetMean(),
                     QStringLiteral("Error: Incorrect average Diurnal Variation by predicted PEF for day ") +
                         tail);
                Real(day.GetDiurnalVariationByRecordMean()->GetMean(),
                     QStringLiteral(
                         "Error: Incorrect average Diurnal Variation by whole record mean for day ") +
                         tail);
            }
    }

    void DiurnalVariation()
    {
        Calculate();
        for (int i = 0; i < Score.GetDayCount(); ++i) {
            const TDiurnalVariationPair dv = Score.GetDayDiurnalVariation(i);
            // The file has the variation by predicted PEF first, but that is element 1 of the pair
            // and the variation by the record mean is element 0. The indexes therefore run against
            // the order of reading.
            Real(dv[1], QStringLiteral("Error: Diurnal variation by predicted PEF incorrect for day ") +
                            N(i) + QStringLiteral(". "));
            Real(dv[0], QStringLiteral("Error: Diurnal variation by whole record mean incorrect for day ") +
                            N(i) + QStringLiteral(". "));
            F.EndOfLine();
        }
        const TShiftData& shifts = Score.GetShiftData();
        const QString groups[] = {QStringLiteral("whole record"),
                                  QStringLiteral("rest"),
                                  QStringLiteral("work"),
                                  QStringLiteral("day shift"),
                                  QStringLiteral("afternoon shift"),
                                  QStringLiteral("night shift")};
        // Three sets of arrays have to agree in order: sets with by, and stats with groups. They
        // also give the order of the file after the day lines, which is 2 * 6 = 12 lines of min,
        // mean and max.
        const TMeanExtendedByShiftReadOnly* sets[] = {shifts.GetDiurnalVariationByPredicted(),
                                                      shifts.GetDiurnalVariationByRecordMean()};
        const QString by[] = {QStringLiteral(" DV by predicted PEF"),
                              QStringLiteral(" DV by whole record mean")};
        for (int b = 0; b < 2; ++b) {
            const TMeanExtendedByShiftReadOnly& set = *sets[b];
            const TExtendedMaxMinMeanTotalSDReadOnly* stats[] = {
                set.GetWholeRecord(), set.GetRest(),           set.GetWork(),
                set.GetDayShift(),    set.GetAfternoonShift(), set.GetNightShift()};
            for (int g = 0; g < 6; ++g) {
                const QString name = groups[g] + by[b] + QStringLiteral(" incorrect. ");
                Real(stats[g]->GetMin(), QStringLiteral("Error: min ") + name);
                Real(stats[g]->GetMean(), QStringLiteral("Error: mean ") + name);
                Real(stats[g]->GetMax(), QStringLiteral("Error: max ") + name);
                F.EndOfLine();
            }
        }
    }

    // The line that opens all four timepoint tests: the pooled standard deviation, taken as the
    // root mean square within the groups, and its degrees of freedom.
    void Anova(const TOneWayAnovaReadOnly& anova)
    {
        Real(RootMeanSquareWithin(anova),
             QStringLiteral("Error: incorrect estimated pooled standard deviation for One Way Anova. "));
        Integer(anova.GetDFWithin(), QStringLiteral("Error: incorrect dof for one way anova. "));
        F.EndOfLine();
    }

    // Reads two fields and leaves the line open. The first version of the tests has the required
    // drop as a third field on the same line, while version 2 ends the line here.
    void Statistics(Extended probability, Extended t, const QString& where)
    {
        Real(probability, QStringLiteral("Error: incorrect T Distribution Probability in ") + where);
        Real(t, QStringLiteral("Error: incorrect T Distribution Statistic in ") + where);
    }

    QString SignificantLead(int i, const QString& where) const
    {
        return QStringLiteral("Error: incorrect significant drop  at point ") + N(i) +
               QStringLiteral(" in ") + where;
    }

    // Fields up to the end of the line against a list; too few or too many write their texts.
    template <class TRead, class TCompare>
    void FieldsToEndOfLine(int count, const QString& what, TRead&& read, TCompare&& compare)
    {
        // As with the areas from waking, the loop would read nothing from a file that has run out,
        // so one field is read to record it.
        if (F.Ended())
            F.ReadField(); // marks the file as ended early
        int i = 0;
        for (; !F.AtEndOfLine(); ++i) {
            // The field is read before the count is tested, because a field too many is what shows
            // that the calculated list is too short. The reader sets the type of the value, which
            // lets one method serve both three-state and real fields.
            const auto correct = read();
            if (i >= count) {
                Fail(QStringLiteral("There are less ") + what + QStringLiteral(" Number calculated: ") +
                     N(count));
                break;
            }
            compare(i, correct);
        }
        // When the loop left by break, i equals count, so a line gets at most one of the two
        // messages. With 5 values calculated, 7 fields give "less" and 3 fields give "more".
        if (i < count)
            Fail(QStringLiteral("There are more ") + what + QStringLiteral(" Number calculated: ") +
                 N(count));
        F.EndOfLine();
    }

    // Three lines: the anova, then probability, T statistic and the one required drop that holds
    // for all slots, then a yes, no or unknown for each slot.
    void Timepoint()
    {
        Calculate();
        const TAveragePefByHourByShiftReadOnly& hourly = *Score.GetAveragePefByHourByShift();
        Anova(*hourly.GetOneWayAnova());
        const TAverageWorkPefByHourReadOnly& work = *hourly.GetWork();
        const QString where = QStringLiteral("timepoint calculations. ");
        Statistics(work.GetComparisonConfidence(), work.GetTStatistic(), where);
        Real(work.GetRequiredDrop(), QStringLiteral("Error: incorrect required drop in ") + where);
        F.EndOfLine();
        for (int i = 0; i < SlotCount; ++i)
            Check(R.CompareT3S(work.GetSignificantDrop(i), F.ReadThreeState(), SignificantLead(i, where)));
        F.EndOfLine();
    }

    // The same layout as Timepoint, but the number of periods from waking depends on the record.
    // The last line therefore ends where the file says, and its length is checked as well as its
    // values.
    void TimepointFromWaking()
    {
        Calculate();
        const TAveragePefByHourFromWakingByShiftReadOnly& fromWaking =
            *Score.GetAveragePefByHourFromWakingByShift();
        Anova(*fromWaking.GetOneWayAnova());
        const TAverageWorkPefByHourFromWakingReadOnly& work = *fromWaking.GetWork();
        const QString where = QStringLiteral("timepoint from waking calculations. ");
        Statistics(work.GetComparisonConfidence(), work.GetTStatistic(), where);
        Real(work.GetRequiredDrop(), QStringLiteral("Error: incorrect required drop in ") + where);
        F.EndOfLine();
        const TT3SListReadOnly& drops = *work.GetSignificantDrops();
        FieldsToEndOfLine(
            drops.GetCount(),
            QStringLiteral("drop comparisons calculated than the correct number in the timepoint from waking "
                           "calculations."),
            [&] { return F.ReadThreeState(); },
            [&](int i, T3S correct) {
                Check(R.CompareT3S(drops.GetValue(i), correct, SignificantLead(i, where)));
            });
    }

    void TimepointV2()
    {
        Calculate();
        // Version 2 of the hourly figures is a separate object. From waking, both versions live in
        // one object and differ only in the methods that are called.
        const TAveragePefByHourByShiftReadOnly& hourly = *Score.GetAveragePefByHourByShiftV2();
        Anova(*hourly.GetOneWayAnova());
        const TAverageWorkPefByHourReadOnly& work = *hourly.GetWork();
        const QString where = QStringLiteral("timepoint calculations. ");
        Statistics(work.GetComparisonConfidenceV2(), work.GetTStatisticV2(), where);
        F.EndOfLine();
        // In version 2 every slot has its own required drop. It gets a line to itself between the
        // statistics and the line of significant drops, which makes four lines where Timepoint has
        // three.
        for (int i = 0; i < SlotCount; ++i)
            Check(R.CompareReal(work.GetRequiredDropV2(i), F.ReadRealField(), RealTolerance,
                                QStringLiteral("Error: incorrect required drop to be significant at point ") +
                                    N(i) + QStringLiteral(" in timepoint version 2 calculations. ")));
        F.EndOfLine();
        for (int i = 0; i < SlotCount; ++i)
            Check(R.CompareT3S(work.GetSignificantDropV2(i), F.ReadThreeState(), SignificantLead(i, where)));
        F.EndOfLine();
    }

    void TimepointV2FromWaking()
    {
        Calculate();
        const TAveragePefByHourFromWakingByShiftReadOnly& fromWaking =
            *Score.GetAveragePefByHourFromWakingByShift();
        Anova(*fromWaking.GetOneWayAnovaV2());
        const TAverageWorkPefByHourFromWakingReadOnly& work = *fromWaking.GetWork();
        const QString where = QStringLiteral("timepoint from waking calculations. ");
        Statistics(work.GetComparisonConfidenceV2(), work.GetTStatisticV2(), where);
        F.EndOfLine();
        const TExtendedListReadOnly& required = *work.GetRequiredDropsV2();
        // Both lists after the statistics vary in length, and each is held against its own line:
        // first the required drops, then whether each drop is significant.
        FieldsToEndOfLine(
            required.GetCount(),
            QStringLiteral(
                "required drop values calculated than the correct number in the timepoint version 2 from "
                "waking calculations."),
            [&] { return F.ReadRealField(); },
            [&](int i, Extended correct) {
                Check(R.CompareReal(
                    required.GetValue(i), correct, RealTolerance,
                    QStringLiteral("Error: incorrect required drop to be significant at point ") + N(i) +
                        QStringLiteral(" in timepoint version 2 from waking calculations. ")));
            });
        const TT3SListReadOnly& drops = *work.GetSignificantDropsV2();
        FieldsToEndOfLine(
            drops.GetCount(),
            QStringLiteral(
                "drop comparisons calculated than the correct number in the timepoint version 2 from waking "
                "calculations."),
            [&] { return F.ReadThreeState(); },
            [&](int i, T3S correct) {
                Check(R.CompareT3S(drops.GetValue(i), correct, SignificantLead(i, where)));
            });
    }

    void Quality()
    {
        Calculate();
        const TSerixQuality& quality = Score.GetQuality();
        Check(R.CompareBoolean(quality.GetScoreQualityOptimal(), F.ReadYesNo(),
                               QStringLiteral("Error: Quality incorrect. ")));
        F.EndOfLine();
        // The calculated lists decide how many lines are read, and the two lists follow each other
        // with nothing between them. One day too many here takes the first line meant for the
        // complexes, so a single wrong day can bring mismatches further on.
        for (const QString& day : quality.GetDaysWithFewReadings())
            Check(R.CompareText(day, F.ReadTextLine(),
                                QStringLiteral("Error: Incorrect day with less than 4 readings. ")));
        for (const QString& complex : quality.GetNonQualityComplexes())
            Check(R.CompareText(
                complex, F.ReadTextLine(),
                QStringLiteral("Error: Incorrect complex with a working period of less than 3 days. ")));
    }

    void Serix2Score()
    {
        Calculate();
        const TComplexListReadOnly& complexes = *Score.GetComplexes();
        // For each complex the file has its two dates and then, in a work-rest-work complex, 10
        // values, 7 differences, the totals and the score, each on its own line: 19 lines after
        // the dates. The other sort has 8 values and 5 differences, so 15. The four scores of the
        // whole record come after the last complex.
        for (int c = 0; c < complexes.GetCount(); ++c) {
            const TOneComplex& complex = *complexes.GetItem(c);
            // A complex spans three periods: it starts with the first day of period 0 and ends
            // with the last day of period 2. DateOf then drops the time of day, as the file has
            // dates only.
            const TDateTime start = complex.GetPeriod(0)->GetFirstDay()->GetStartTime();
            const TDateTime end = complex.GetPeriod(2)->GetLastDay()->GetEndTime();
            const QString dateFormat = QStringLiteral("dd/mm/yyyy");
            const QString suffix = QStringLiteral(" for complex ") + FormatDateTime(dateFormat, start) +
                                   QStringLiteral(" - ") + FormatDateTime(dateFormat, end) +
                                   QStringLiteral(". ");
            Check(R.CompareDateTime(DateOf(start), F.ReadDateLine(), ThreeSeconds,
                                    QStringLiteral("Error: Incorrect starting period") + suffix));
            Check(R.CompareDateTime(DateOf(end), F.ReadDateLine(), ThreeSeconds,
                                    QStringLiteral("Error: Incorrect ending period") + suffix));
            const bool wrw = complex.IsWorkRestWork();
            // One of these two casts is null for any given complex. The choices below look at wrw
            // before they use a pointer, so IsWorkRestWork has to agree with the real class of the
            // object.
            const auto* rwr = dynamic_cast<const TOneRWRComplex*>(&complex);
            const auto* wrwComplex = dynamic_cast<const TOneWRWComplex*>(&complex);
            const int values = wrw ? 10 : 8;
            // The values are named by letter, from a: v = 0 is "a", and the last one is "j" with
            // 10 values and "h" with 8.
            for (int v = 0; v < values; ++v) {
                const QString letter(QChar(u'a' + v));
                const QString lead =
                    v < 2 ? QStringLiteral("Error: incorrect ") + letter + QStringLiteral(" value ") + suffix
                          : QStringLiteral("Error: incorrect ") + letter + QStringLiteral(" value") + suffix;
                Real(wrw ? wrwComplex->GetValue(v) : rwr->GetValue(v), lead);
                F.EndOfLine();
            }
            // The position of a name is the index of its difference, and the number of names is
            // how many differences are read. A name added or removed here therefore changes the
            // file format too.
            const QStringList names =
                wrw ? QStringList{"a minus b", "a minus c", "a minus d", "e minus f",
                                  "a minus g", "e minus h", "i minus j"}
                    : QStringList{"a minus b", "c minus d", "a minus e", "f minus g", "h minus d"};
            for (int d = 0; d < names.size(); ++d) {
                Real(wrw ? wrwComplex->GetDifference(d) : rwr->GetDifference(d),
                     QStringLiteral("Error: Incorrect value for ") + names[d] + suffix);
                // Each line holds five fields: the difference and then its four coefficients.
                // GetTerm takes the coefficient first and the difference second.
                for (int k = 0; k < 4; ++k)
                    Real(complex.GetTerm(k, d), QStringLiteral("Error: Incorrect value for coefficient ") +
                                                    N(k + 1) + QStringLiteral(" of ") + names[d] + suffix);
                F.EndOfLine();
            }
            for (int k = 0; k < 4; ++k)
                Real(complex.GetFunctionTotal(k),
                     QStringLiteral("Error: Incorrect ") + N(k + 1) + QStringLiteral("'s total") + suffix);
            F.EndOfLine();
            Real(complex.GetComplexScore(), QStringLiteral("Error: Incorrect score") + suffix);
            F.EndOfLine();
        }
        Real(Score.GetAllComplexesScore(), QStringLiteral("Error: Incorrect all complexes score. "));
        F.EndOfLine();
        Real(Score.GetQualityComplexesScore(), QStringLiteral("Error: Incorrect quality complexes score. "));
        F.EndOfLine();
        Real(Score.GetHighestThreeConsecutiveScore(),
             QStringLiteral("Error: Incorrect highest 3 consecutive complex score. "));
        F.EndOfLine();
        Real(Score.GetHighestThreeConsecutiveQualityScore(),
             QStringLiteral("Error: Incorrect highest 3 consecutive quality complex score. "));
        F.EndOfLine();
    }

    void AvWorkRest()
    {
        Calculate();
        // Work comes before rest here, against the order of Kinds, because that is how the file
        // has them.
        Real(Score.GetShiftData().GetWorkStatistics()->GetMean(),
             QStringLiteral("Error: Incorrect value of whole record mean work PEF. "));
        F.EndOfLine();
        Real(Score.GetShiftData().GetRestStatistics()->GetMean(),
             QStringLiteral("Error: Incorrect value of whole record mean rest PEF. "));
        F.EndOfLine();
    }

    void WakingReading()
    {
        Calculate();
        const TKestinInterpretation* kestin = Kestin();
        // Without this interpretation there are no waking events to go through, so nothing is read
        // or compared.
        if (!kestin)
            return;
        const TEventDataList& events = kestin->GetEventData();
        // The search goes on from the index it is given, so -1 starts before the first event, and
        // a negative result ends the loop.
        for (int i = events.FindNextWaking(-1); i >= 0; i = events.FindNextWaking(i)) {
            const TEventData& waking = *events.GetItem(i);
            const QString time = Minutes(waking.Time) + QStringLiteral(". ");
            const bool has = F.ReadYesNo();
            Check(R.CompareBoolean(waking.HasWakingReading, has,
                                   QStringLiteral("Error: Incorrect value of waking reading exists for ") +
                                       time));
            // The two further fields are there only when the file itself says yes. The test is on
            // the value from the file and not on the calculated one, so the reading stays in step
            // when the two disagree.
            if (has) {
                Check(R.CompareBoolean(
                    waking.WakingReadingCreated, F.ReadYesNo(),
                    QStringLiteral("Error: Incorrect value of waking reading Created for ") + time));
                Real(waking.WakingValue, QStringLiteral("Error: Incorrect value of waking PEF for ") + time);
            }
            F.EndOfLine();
        }
    }

    // Compares one explanation with one line of seven whole numbers. The line is read to its end
    // before anything is compared, and the messages name the moment from the file, so they can be
    // looked up there even when the calculated time is wrong.
    void Explanation(const TExplanationObject& explanation)
    {
        // Variables declared in one statement are initialised from left to right, so this reads
        // the fields in order. The same reads written as arguments of a call would have no fixed
        // order.
        const int day = F.ReadInteger(), month = F.ReadInteger(), year = F.ReadInteger();
        const int hour = F.ReadInteger(), minute = F.ReadInteger();
        // The file has the sequence before the kind, although the kind is compared first.
        const int sequence = F.ReadInteger(), kind = F.ReadInteger();
        F.EndOfLine();
        const TDateTime start = DateAndTime(day, month, year, hour, minute);
        Check(R.CompareDateTime(explanation.StartTime, start, ThreeMinutes,
                                QStringLiteral("Error: Incorrect start date for message. ")));
        Check(R.CompareInteger(explanation.Kind, kind,
                               QStringLiteral("Error: Incorrect type for message on ") + Minutes(start) +
                                   QStringLiteral(". ")));
        Check(R.CompareInteger(explanation.Sequence, sequence,
                               QStringLiteral("Error: Incorrect sequence for message on ") + Minutes(start) +
                                   QStringLiteral(". ")));
    }

    void InterpretationMessage()
    {
        Calculate();
        // The calculated explanations set the number of lines read, one for each, in list order.
        if (const TKestinInterpretation* kestin = Kestin())
            for (int i = 0; i < kestin->GetExplanations().GetCount(); ++i)
                Explanation(*kestin->GetExplanations().GetItem(i));
    }

    // Reads five fields and leaves the line open, so that a start and an end can share one line.
    // The parts go into variables first because the order in which call arguments are evaluated
    // isn't fixed.
    TDateTime ReadDateAndTime()
    {
        const int day = F.ReadInteger(), month = F.ReadInteger(), year = F.ReadInteger();
        const int hour = F.ReadInteger(), minute = F.ReadInteger();
        return DateAndTime(day, month, year, hour, minute);
    }

    void Interpretation()
    {
        Calculate();
        // The first line names the one sequence that the test looks at. Days and explanations of
        // other sequences are skipped without reading, so the file holds lines for this sequence
        // only.
        const int sequence = F.ReadInteger();
        F.EndOfLine();
        for (int i = 0; i < Days().GetCount(); ++i) {
            const TPseudoDayReadOnly& day = *Days().GetPseudoDay(i);
            if (day.GetSequence() != sequence)
                continue;
            // Each matching day has one line of ten numbers, five for its start and five for its
            // end.
            const TDateTime start = ReadDateAndTime();
            const TDateTime end = ReadDateAndTime();
            F.EndOfLine();
            Check(R.CompareDateTime(day.GetStartTime(), start, ThreeMinutes,
                                    QStringLiteral("Error: Incorrect period start date / time. ")));
            Check(R.CompareDateTime(day.GetEndTime(), end, ThreeMinutes,
                                    QStringLiteral("Error: Incorrect period end date / time. ")));
        }
        // The lines of the explanations follow those of the days, which is why this is a second
        // loop.
        if (const TKestinInterpretation* kestin = Kestin())
            for (int i = 0; i < kestin->GetExplanations().GetCount(); ++i)
                if (kestin->GetExplanations().GetItem(i)->Sequence == sequence)
                    Explanation(*kestin->GetExplanations().GetItem(i));
    }

    void TwoFiveTwo()
    {
        Calculate();
        for (int i = 0; i < Score.GetDayCount(); ++i) {
            // The day summaries and the pseudo days are indexed alike, so i gives the readings and
            // the shift type of the same day. A line has the type code, then min, mean and max.
            const TExtendedMaxMinMeanTotalSDReadOnly& readings =
                *Score.GetDaySummaries()->GetItem(i)->GetReadingStatistics();
            Integer(DayTypeCode(Days().GetPseudoDay(i)->GetDayType()),
                    QStringLiteral("Error: Incorrect type of shift for "));
            Real(readings.GetMin(), QStringLiteral("Error: Incorrect min for "));
            Real(readings.GetMean(), QStringLiteral("Error: Incorrect mean for "));
            Real(readings.GetMax(), QStringLiteral("Error: Incorrect max for "));
            F.EndOfLine();
        }
    }

    void WorkExposure()
    {
        TWorkExposureList& exposures = *Settings.GetInterpretation()->GetWorkExposures();
        for (int e = 0; e < exposures.GetCount(); ++e) {
            // Exactly one exposure is included at a time, so that the start and end items found
            // below belong to exposure e. With three exposures, the second round has them set to
            // no, yes, no.
            for (int j = 0; j < exposures.GetCount(); ++j)
                exposures.GetItem(j)->SetIncluded(j == e);
            const QString name = exposures.GetItem(e)->GetName();
            // A fresh score for each exposure, so nothing calculated for the one before is left in
            // it. It gets the settings only after the flags have been changed.
            TCalculateSerix2bScore score;
            score.GetInterpreter().SetInterpretation(*Settings.GetReadOnly(), Record);
            score.CalculateForRecord(Record, &R.GetProcessor());
            const TPseudoDayListReadOnly& days = *score.GetPseudoDays();
            days.CollectItems();
            const TSpirometryItemReadOnlyObjectListReadOnly& items = *days.GetAllItems();
            const TEventTypes startWork = TEventTypes::FromBits(4), endWork = TEventTypes::FromBits(8);
            // Looks for a start from before the first item, then from the last start found. Each
            // start has one line in the file with its start and end time.
            for (int s = items.FindNext(startWork, -1); s >= 0; s = items.FindNext(startWork, s)) {
                // The search begins at the start item, so it finds the next end after it. It is
                // negative when none follows, and then 0 is compared with the end time in the
                // file.
                const int t = items.FindNext(endWork, s);
                const TDateTime start = ReadDateAndTime();
                const TDateTime end = ReadDateAndTime();
                F.EndOfLine();
                Check(R.CompareDateTime(items.GetTimelineItem(s)->GetDateTime(), start, ThreeMinutes,
                                        QStringLiteral("Error: Incorrect start time for ") + name +
                                            QStringLiteral(". ")));
                Check(R.CompareDateTime(
                    t >= 0 ? items.GetTimelineItem(t)->GetDateTime() : 0, end, ThreeMinutes,
                    QStringLiteral("Error: Incorrect end time for ") + name + QStringLiteral(". ")));
            }
        }
    }

    void DayExclude()
    {
        Calculate();
        for (int i = 0; i < Score.GetDayCount(); ++i) {
            // Exclusion shows in the number of readings that went into the day's statistics, so
            // the count is compared and not the values. The file has one line for each day.
            Integer(Score.GetDaySummaries()->GetItem(i)->GetReadingStatistics()->GetCount(),
                    QStringLiteral("Error: Incorrect number of readings for day ") + N(i) +
                        QStringLiteral(". "));
            F.EndOfLine();
        }
    }

    void ExtremeReadings()
    {
        Calculate();
        const TXYAnalysisReadOnly& xy = *Score.GetXYAnalysis();
        // The first line has the mean and the lower and upper limits. The rest of the file is one
        // date and time for each extreme reading.
        Real(xy.GetMeanY(), QStringLiteral("Error: Incorrect Whole record mean"));
        Real(xy.GetLowerLimitY(), QStringLiteral("Error: Incorrect lower confidence limit"));
        Real(xy.GetUpperLimitY(), QStringLiteral("Error: Incorrect upper conidence limit"));
        F.EndOfLine();
        const TSerixExtremeReadings& extremes = Score.GetExtremeReadings();
        const int count = extremes.GetReadings()->GetCount();
        int i = 0;
        // Here the file and not the calculated list sets the number of reads, so a difference in
        // length shows both ways. With 3 readings calculated, 5 lines give two missing ones; with
        // 5 calculated, 3 lines give two extra ones.
        for (; !F.AtEndOfFile(); ++i) {
            const TDateTime correct = F.ReadDateTime();
            F.EndOfLine();
            if (i < count)
                Check(R.CompareDateTime(extremes.GetReading(i)->GetDateTime(), correct, ThreeMinutes,
                                        QStringLiteral("Error: Incorrect Date / Time of extreme reading. ")));
            else
                Fail(QStringLiteral(" Missing extreme reading"));
        }
        for (; i < count; ++i)
            Fail(QStringLiteral(" Extra extreme reading"));
    }

    // Rest and work share one type parameter, and the choice between them below needs a common
    // type. Two lambdas never have the same type, so the callers wrap each in a std::function, and
    // both must return the same pointer type.
    template <class TStatistics> void ErrorBars(int count, const TStatistics& rest, const TStatistics& work)
    {
        const QString kinds[] = {QStringLiteral(" rest "), QStringLiteral(" work ")};
        const QString what[] = {QStringLiteral("mean. "), QStringLiteral("Standard error of the mean. "),
                                QStringLiteral("lower limit. "), QStringLiteral("upper limit. ")};
        // Eight lines in all: mean, standard error, lower limit and upper limit for rest, then the
        // same four for work. Each line has count fields.
        for (int k = 0; k < 2; ++k)
            for (int w = 0; w < 4; ++w) {
                for (int i = 0; i < count; ++i) {
                    const TExtendedMaxMinMeanTotalSDReadOnly* s = (k == 0 ? rest : work)(i);
                    // A missing set of statistics gives four zeros, so the file has to hold 0 for
                    // it and the line keeps its count fields. All four values are made on every
                    // pass and w picks the one for this line.
                    const Extended values[] = {s ? s->GetMean() : 0, s ? s->GetSE() : 0,
                                               s ? s->GetMeanMinusSE() : 0, s ? s->GetMeanPlusSE() : 0};
                    Real(values[w], QStringLiteral("Error: Incorrect ") + DayWithOrdinalSuffix(i + 1) +
                                        kinds[k] + what[w]);
                }
                F.EndOfLine();
            }
    }

    void HourlyErrorBars()
    {
        Calculate();
        const TAveragePefByHourByShiftReadOnly& hourly = *Score.GetAveragePefByHourByShift();
        ErrorBars(
            SlotCount, std::function([&](int i) { return hourly.GetRest()->GetSlotStatistics(i); }),
            std::function([&](int i) {
                // The work curve has a class of its own, and the cast makes the call go through
                // the same class as the rest curve, so both lambdas return the same type.
                return static_cast<const TAveragePefByHourReadOnly*>(hourly.GetWork())->GetSlotStatistics(i);
            }));
    }

    void HourlyFromWakingErrorBars()
    {
        Calculate();
        const TAveragePefByHourFromWakingByShiftReadOnly& fromWaking =
            *Score.GetAveragePefByHourFromWakingByShift();
        // The file always has 10 periods, even when the curve is shorter; PeriodStatistics gives
        // null for those past its end, which become zeros.
        ErrorBars(10, std::function([&](int i) { return PeriodStatistics(*fromWaking.GetRest(), i); }),
                  std::function([&](int i) { return PeriodStatistics(*fromWaking.GetWork(), i); }));
    }

    // Shared by the sleeping and the working test, which differ only in the length they take from
    // a day and in the message. One time is read for each day, to the end of the file.
    void Lengths(const QString& lead, const std::function<TDateTime(const TAverageEverythingByDay&)>& length)
    {
        Calculate();
        const int count = Score.GetDayCount();
        int i = 0;
        for (; !F.AtEndOfFile(); ++i) {
            const TDateTime correct = F.ReadTime();
            F.EndOfLine();
            // Lines past the last day are reported as missing days, and days left after the last
            // line as extra ones. With 14 days and 12 lines, the 13th and 14th are extra.
            if (i < count)
                Check(R.CompareDateTime(length(*Score.GetDaySummaries()->GetItem(i)), correct, OneMinute,
                                        lead + DayWithOrdinalSuffix(i + 1) + QStringLiteral(" day. ")));
            else
                Fail(QStringLiteral(" Missing day"));
        }
        for (; i < count; ++i)
            Fail(QStringLiteral(" Extra day"));
    }

    void SleepingLengths()
    {
        Lengths(QStringLiteral("Error: Incorrect time sleeping on "), [](const TAverageEverythingByDay& day) {
            return day.GetSleepingLengths()->GetTotalLength();
        });
    }

    void WorkingLengths()
    {
        Lengths(QStringLiteral("Error: Incorrect time working on "), [](const TAverageEverythingByDay& day) {
            return day.GetWorkExposureLengths()->GetTotalLength();
        });
    }

    // The references are borrowed from RunAnalysisTest, whose objects outlive this one. The
    // settings are not const because MillerCorrect and WorkExposure change them; the change ends
    // with the run, since each run has its own copy.
    TRunTestScript& R;
    TTestResultsFile& F;
    const TSpirometryRecordReadOnly& Record;
    TInterpretationContainer& Settings;
    TCalculateSerix2bScore Score;
    // Starts as true, so a test fails only through a mismatch or a call of Fail.
    bool Ok = true;
};
} // namespace

bool TRunTestScript::RunAnalysisTest(const QString& command, const QString& line)
{
    // The arguments are taken from a copy, so that line is still whole for the message below. The
    // record comes first and the file of correct values second.
    QString rest = line;
    const QString recordName = TakeQuotedArgument(rest);
    const QString resultsName = TakeQuotedArgument(rest);
    // Both names are tested before either file is opened. A missing file ends the run here with
    // its own message, without the closing "Test failed".
    for (const QString& name : {recordName, resultsName})
        if (!FileExistsCheck(FScriptFolder + name)) {
            Write(QStringLiteral("Could not find file: ") + FScriptFolder + name +
                  QStringLiteral(", for command: ") + line);
            return false;
        }

    TTestResultsFile results(FScriptFolder + resultsName);
    // The order from here on matters: the record is loaded first because its demographic part
    // supplies the settings, and the settings are filled in before the test object passes them to
    // its interpreter.
    TSpirometryRecordContainer record;
    record.GetRecord()->SetFileName(FScriptFolder + recordName);
    record.GetRecord()->LoadFromFile(*FProcessor);
    TInterpretationContainer settings;
    settings.GetInterpretation()->Assign(
        *record.GetRecordReadOnly()->GetDemographic()->GetNoInterpretation());

    TAnalysisTest test(*this, results, *record.GetRecordReadOnly(), settings);
    bool known = false;
    bool result = test.Run(command, known);
    // An unknown command comes back as true because nothing was compared, so the result has to be
    // turned into a failure here.
    if (!known) {
        Write(QStringLiteral("Error - unknown command"));
        Write(QStringLiteral(" Command found: ") + command);
        result = false;
    }
    // Asked only after the test has run, because it is the reads that find the end of the file.
    // For an unknown command nothing was read, so the question is left out.
    if (known && results.GetEndedEarly()) {
        Write(EndedEarly);
        result = false;
    }
    Write(result ? QStringLiteral("Test successful") : QStringLiteral("Test failed"));
    return result;
}
