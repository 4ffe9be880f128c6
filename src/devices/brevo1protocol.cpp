/*
 * Builds the command frames for the meter, checks its replies and cuts them into fields by fixed
 * position, and turns one memory record into a reading. A reply should pass ReplyIsValid before
 * its fields are read, and a memory record should also be tested with IsEndOfMemory, because the
 * asterisks of an end record would raise in the number fields. AddMemoryRecord checks neither
 * itself. It carries the count and the earliest time from record to record in the TBrevo1ReadState
 * its caller keeps.
 */
#include "brevo1protocol.h"

#include "Demographic.h"
#include "SerixConstants.h"
#include "sxcp1252.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxmath.h"
#include "sxstrings.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "vornlists.h"
#include "vorntypes.h"

#include <QTimeZone>

char Checksum(const QByteArray& bytes)
{
    char sum = 0;
    for (char b : bytes)
        sum ^= b;
    return sum;
}

QByteArray Brevo1CommandText(const QByteArray& code, const QByteArray& parameters)
{
    return Brevo1STX + QByteArrayLiteral("CV") + code + parameters + Brevo1ETX;
}

QByteArray Brevo1AppendChecksum(const QByteArray& commandText)
{
    // STX and ETX count in the checksum too. DI without parameters is 02 43 56 44 49 03 in hex,
    // whose XOR is 19, so 19 follows the ETX.
    return commandText + Checksum(commandText);
}

QByteArray Brevo1Frame(const QByteArray& code, const QByteArray& parameters)
{
    return Brevo1AppendChecksum(Brevo1CommandText(code, parameters));
}

QByteArray Brevo1SetTimeParameters(const QDateTime& time)
{
    // Converting before splitting lets the date move with the hour: 00:30 on 2 March 2025 at UTC+1
    // is sent as 250301233000.
    const QDateTime utc = time.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return Format(QStringLiteral("%.2d%.2d%.2d%.2d%.2d%.2d"),
                  {d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()})
        .toLatin1();
}

QByteArray Brevo1ReplyStart(const QByteArray& code)
{
    return Brevo1STX + QByteArrayLiteral("VC") + code;
}

bool ReplyIsValid(const QByteArray& reply)
{
    // One byte of content and the checksum are the least that can be compared; back() on an empty
    // array is undefined.
    if (reply.size() < 2)
        return false;
    // The length is tested first, so at() is reached only when index 64, position 65, exists.
    if (reply.startsWith(Brevo1ReplyStart(Brevo1ViewMemory)) &&
        (reply.size() != Brevo1MemoryRecordLength || reply.at(Brevo1MemoryRecordLength - 2) != Brevo1ETX))
        return false;
    return Checksum(reply.left(reply.size() - 1)) == reply.back();
}

namespace
{
// The characters at 1-based positions, as text; clamped to the reply like the original's Copy.
QString Field(const QByteArray& reply, int position, int width)
{
    return Cp1252ToUnicode(reply.mid(position - 1, width));
}

int NumberField(const QByteArray& reply, int position, int width)
{
    return StrToInt(Field(reply, position, width));
}

struct TMeterClock {
    int Year, Month, Day, Hour, Minute, Second;
};

// YYMMDDhhmmss from the position on.
TMeterClock ReadClock(const QByteArray& reply, int position)
{
    TMeterClock c{};
    c.Year = NumberField(reply, position, 2);
    c.Month = NumberField(reply, position + 2, 2);
    c.Day = NumberField(reply, position + 4, 2);
    c.Hour = NumberField(reply, position + 6, 2);
    c.Minute = NumberField(reply, position + 8, 2);
    c.Second = NumberField(reply, position + 10, 2);
    return c;
}

// Raises EConvertError on an impossible date or time.
TDateTime EncodeClock(const TMeterClock& c)
{
    return EncodeDate(2000 + c.Year, c.Month, c.Day) + EncodeTime(c.Hour, c.Minute, c.Second, 0);
}

bool ClockIsPossible(const TMeterClock& c)
{
    TDateTime ignored;
    return TryEncodeDate(2000 + c.Year, c.Month, c.Day, ignored) &&
           TryEncodeTime(c.Hour, c.Minute, c.Second, 0, ignored);
}

// The meter keeps UTC; the reading is stored in the computer's local time, by the zone's rule on that
// date.
TDateTime UtcClockToLocalTime(const TMeterClock& c)
{
    // The clock must have passed ClockIsPossible. The date is taken after the conversion as well,
    // since 23:30 UTC falls on the next day at UTC+1.
    const QDateTime local =
        QDateTime(QDate(2000 + c.Year, c.Month, c.Day), QTime(c.Hour, c.Minute, c.Second), QTimeZone::utc())
            .toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), 0);
}

void AddResult(const TBrevo1ReadState& state, const QString& line)
{
    // The callback is optional; calling an empty std::function would throw.
    if (state.AddResult)
        state.AddResult(line);
}
} // namespace

bool IsEndOfMemory(const QByteArray& reply)
{
    constexpr int first = 16, count = 42;
    // ReplyIsValid fixes the length of VM replies only, so a shorter valid reply of another code
    // must be stopped here before the loop indexes up to 56.
    if (!ReplyIsValid(reply) || reply.size() < first - 1 + count)
        return false;
    for (int i = first - 1; i < first - 1 + count; ++i)
        if (reply.at(i) != '*')
            return false;
    return true;
}

TBrevo1ClockReset ReadClockReset(const QByteArray& reply)
{
    TBrevo1ClockReset result;
    // Position 6 is the first character after STX, "VC" and the two-letter code. Any text but "0"
    // counts as a reset, an empty one too.
    result.Reset = Field(reply, 6, 1) != QStringLiteral("0");
    result.FirstAffected = NumberField(reply, 7, 3);
    result.LastAffected = NumberField(reply, 10, 3);
    return result;
}

TDateTime ReadMeterTime(const QByteArray& reply)
{
    return EncodeClock(ReadClock(reply, 6));
}

void AddMemoryRecord(TSpirometryRecord& record, const QByteArray& memoryRecord, TBrevo1ReadState& state)
{
    record.BeginUpdate();
    RunThenClose(
        [&] {
            TDemographic* demographic = record.GetDemographic();
            demographic->SetMeterSerialNumber(Field(memoryRecord, 6, 10));
            demographic->SetMeterType(mtBrevo1);

            // The meter sends FEV1 in hundredths, so "345" becomes 3.45, while PEF is taken as it
            // stands. All number fields are parsed before the clock is judged, so a malformed one
            // raises even in a record that would be skipped.
            const Single fev1 = Single(NumberField(memoryRecord, 16, 3)) / 100;
            const Single pef = Single(NumberField(memoryRecord, 19, 3));
            const TMeterClock clock = ReadClock(memoryRecord, 43);
            const bool pefGood = Field(memoryRecord, 55, 1) == QStringLiteral("0");
            const bool fev1Good = Field(memoryRecord, 56, 1) == QStringLiteral("0");
            const int blows = NumberField(memoryRecord, 63, 2);
            const int n = state.RecordsRead + 1;

            if (!ClockIsPossible(clock)) {
                // Called only for its exception: the clock is already known to be impossible, so
                // control leaves here without a results line.
                if (state.RaiseOnInvalidTime)
                    EncodeClock(clock);
                AddResult(
                    state,
                    QStringLiteral("Invalid date / time for Reading ") + IntToStr(n) + QStringLiteral(" (") +
                        Format(QStringLiteral("%.2d\\%.2d\\%.2d %.2d:%.2d:%.2d"),
                               {clock.Year, clock.Month, clock.Day, clock.Hour, clock.Minute, clock.Second}) +
                        QStringLiteral("), skipping this reading."));
                return;
            }
            const TDateTime time = UtcClockToLocalTime(clock);

            TSpirometryList* timeline = record.GetTimeline();
            // A reading is recognised by its local time alone, so reading the same memory again
            // adds no second copy.
            if (timeline->IndexOfDateTime(time) >= 0) {
                AddResult(state, QStringLiteral("Reading ") + IntToStr(n) +
                                     QStringLiteral(" already exists at ") + DateTimeToText(time) +
                                     QStringLiteral(", skipping this reading."));
            } else {
                timeline->AddReading(time, quint8(blows), {rtPEF, rtFEV1}, {pef, fev1},
                                     {BooleanToT3S(pefGood), BooleanToT3S(fev1Good)});
                AddResult(state, QStringLiteral("Loaded Spirometry Reading: ") + IntToStr(n));
            }
            // Readings already present count here too and can set the earliest time; a record with
            // an impossible time has returned before this point.
            ++state.RecordsRead;
            if (state.EarliestTime == 0 || state.EarliestTime > time)
                state.EarliestTime = time;
        },
        [&] { record.EndUpdate(); });
}
