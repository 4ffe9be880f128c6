/*
 * Runs four kinds of step over the readings of the pseudo days: adding a random error,
 * linearising, dropping readings that lack a required measure, and thinning out crowded days.
 * Every Manipulate calls CopyInput first and then works in place on the days from OwnedDays. The
 * first two rewrite the values of interpreted readings; the other two collect the positions of
 * unwanted items day by day and pass them to DeleteItems. Parameters must be set before Manipulate
 * runs.
 */
#include "uReadingInterpretations.h"

#include "sdfexceptions.h"
#include "sxformat.h"
#include "ucurbreadings.h"

#include <chrono>
#include <cmath>
#include <random>

// ---------------------------------------------------------------------------------------------------
// Random absolute error

void TRandomErrorAbsoluteInterpretation::SetParameters(Single steps, Single upperRange, Single lowerRange)
{
    FSteps = steps;
    FUpperRange = upperRange;
    FLowerRange = lowerRange;
}

// The draw c picks one of n + 1 evenly spaced errors, starting at -FLowerRange. With steps 5 and
// both ranges 10, n is 20 / 5 = 4 and the errors are -10, -5, 0, 5 and 10. With steps 4 and both
// ranges 5, 2.5 is cut to 2, so the errors are -5, -1 and 3 and the upper range is not reached.
void TRandomErrorAbsoluteInterpretation::Manipulate()
{
    TRandomSource source = FRandomSource;
    if (!source) {
        // The generator sits behind a shared pointer because std::function copies what it holds:
        // copies of the lambda then advance one common sequence instead of repeating it. The
        // fallback stays in the local variable, so FRandomSource remains empty and the next run
        // seeds afresh.
        auto engine = std::make_shared<std::mt19937>(static_cast<std::mt19937::result_type>(
            std::chrono::system_clock::now().time_since_epoch().count()));
        source = [engine](qint32 n) { return std::uniform_int_distribution<qint32>(0, n)(*engine); };
    }
    CopyInput();

    const Single range = FUpperRange + FLowerRange;
    // Floating-point division would quietly give NaN or infinity here, so the two cases are raised
    // by hand: 0 / 0 as an invalid operation, anything else over 0 as a division by zero.
    if (FSteps == 0) {
        if (range == 0)
            throw EInvalidOp(SxMessages::InvalidOp);
        throw EZeroDivide(SxMessages::ZeroDivide);
    }
    const Single quotient = range / FSteps;
    // The bound is 2 to the power 31 and is itself excluded, because a Single cannot hold
    // 2147483647 exactly. Testing before the cast matters, since converting an out-of-range value
    // to qint32 is undefined behaviour.
    if (!std::isfinite(quotient) || quotient < 0 || quotient >= 2147483648.0f)
        throw EInterpretationError(
            QStringLiteral(
                "TRandomErrorAbsoluteInterpretation.Manipulate: the ranges and the step size give ") +
            Format(QStringLiteral("%g"), {quotient}) +
            QStringLiteral(" steps, which is not a number of steps from 0 to 2147483647"));
    const qint32 n = static_cast<qint32>(std::trunc(quotient));

    TPseudoDayList* days = OwnedDays();
    for (int d = 0; d < days->GetCount(); ++d) {
        TSpirometryList* items = days->GetPseudoDay(d)->GetItems();
        for (int i = 0; i < items->GetCount(); ++i) {
            // Every item draws, so the sequence of draws does not depend on the kinds of items.
            const qint32 c = source(n);
            if (items->GetTimelineItem(i)->GetKind() != etInterpretedReading)
                continue;
            TSpirometryInterpretedReading* reading = items->GetInterpretedReading(i);
            const Single error = Single(c) * FSteps - FLowerRange;
            reading->SetValue(reading->GetValue() + error);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Linearisation

void TLineariseInterpretation::PassThrough()
{
    FLinearised = false;
    TPartialInterpretation::PassThrough();
}

void TLineariseInterpretation::Manipulate()
{
    CopyInput();
    if (FMeterType != mtMiniWrightNonLinear)
        throw EInterpretationError(
            QStringLiteral("TLineariseInterpretation.Manipulate: could not linearise meter type: ") +
            MeterTypeToString(FMeterType));
    TPseudoDayList* days = OwnedDays();
    const TReadingType readingType = days->GetListReadOnly()->GetReadingType();
    if (readingType != rtPEF)
        throw EInterpretationError(
            QStringLiteral("TLineariseInterpretation.Manipulate: can not linearise for Reading Type: ") +
            ReadingTypeShortName(readingType));
    // Set only after the meter type and the reading type have both been accepted, so a refused run
    // does not turn it on.
    FLinearised = true;
    for (int d = 0; d < days->GetCount(); ++d) {
        TPseudoDay* day = days->GetPseudoDay(d);
        TSpirometryList* items = day->GetItems();
        for (int i = 0; i < items->GetCount(); ++i) {
            if (items->GetTimelineItem(i)->GetKind() != etInterpretedReading)
                continue;
            TSpirometryInterpretedReading* reading = items->GetInterpretedReading(i);
            reading->SetValue(Single(LineariseMeterReading(FMeterType, readingType, reading->GetValue())));
        }
        // Refreshed after the day's last reading is converted, so that the waking values do not
        // rest on a mixture of old and new values.
        day->RefreshWakingValues();
    }
}

// ---------------------------------------------------------------------------------------------------
// Must-have measures

void TMustHaveMeasuresInterpretation::Manipulate()
{
    CopyInput();
    TPseudoDayList* days = OwnedDays();
    for (int d = days->GetCount() - 1; d >= 0; --d) {
        TPseudoDay* day = days->GetPseudoDay(d);
        const TSpirometryListReadOnly* items = static_cast<const TPseudoDayReadOnly*>(day)->GetItems();
        std::vector<int> doomed;
        for (int i = items->GetCount() - 1; i >= 0; --i) {
            const TSpirometryItemReadOnly* item = items->GetTimelineItem(i);
            if (item->GetKind() != etInterpretedReading)
                continue;
            // The test looks at the source reading and not at the interpreted value, so errors or
            // scaling applied by other steps do not affect it. An interpreted reading without a
            // source is kept.
            const TSpirometryReadingReadOnly* source = item->AsInterpretedReading()->GetReading();
            if (!source)
                continue;
            for (int type = 0; type < ReadingTypeCount; ++type) {
                if (FMeasures.Contains(TReadingType(type)) && source->GetValue(type) == 0) {
                    // One missing measure is enough. Leaving the loop here also keeps the same
                    // position from being listed twice.
                    doomed.push_back(i);
                    break;
                }
            }
        }
        DeleteItems(*day, doomed);
    }
}

// ---------------------------------------------------------------------------------------------------
// Curb on readings

void TCurbReadingsInterpretation::Manipulate()
{
    CopyInput();
    // A wrong limit is refused whether or not some day has readings.
    if (FLimit < 1)
        CurbReadingPositions({}, FLimit);
    TPseudoDayList* days = OwnedDays();
    for (int d = 0; d < days->GetCount(); ++d) {
        TPseudoDay* day = days->GetPseudoDay(d);
        const TSpirometryListReadOnly* items = static_cast<const TPseudoDayReadOnly*>(day)->GetItems();
        std::vector<TDateTime> times;
        // Maps a position among the readings to a position among all items, as other items are
        // skipped. Items reading, other, reading give 0 and 2.
        std::vector<int> itemIndex;
        for (int i = 0; i < items->GetCount(); ++i) {
            const TSpirometryItemReadOnly* item = items->GetTimelineItem(i);
            if (item->IsReading()) {
                times.push_back(item->GetDateTime());
                itemIndex.push_back(i);
            }
        }
        if (times.empty())
            continue;
        const std::vector<qint32> kept = CurbReadingPositions(times, FLimit);
        std::vector<int> doomed;
        // Walks times and kept side by side, which relies on kept being in ascending order. With
        // five readings and kept 0, 2, 4, positions 1 and 3 are doomed and translated through
        // itemIndex.
        size_t k = 0;
        for (int p = 0; p < static_cast<int>(times.size()); ++p) {
            if (k < kept.size() && kept[k] == p)
                ++k;
            else
                doomed.push_back(itemIndex[p]);
        }
        DeleteItems(*day, doomed);
    }
}
