// The Brevo-1 frames, reply checks and memory records, against bytes written out by hand.

#include "Demographic.h"
#include "SerixConstants.h"
#include "brevo1protocol.h"
#include "brevo1testing.h"
#include "sxexceptions.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace
{

using namespace Brevo1Testing;

// The variable parts of one memory record, as the text the meter sends. Nothing pads or cuts a
// value later, so a test that changes a field has to keep its width, or the record is no longer 66
// bytes long.
struct TFields {
    QByteArray Serial = "BRV0001234";
    // In hundredths, so 345 is read as 3.45, while Pef is taken as a whole number.
    QByteArray Fev1 = "345";
    QByteArray Pef = "512";
    // UTC as yyMMddHHmmss. Readings come out in London time, so this 08:30 in July becomes 09:30.
    QByteArray Time = "240715083000";
    // 0 is read as T3SYes, and the other characters used in the tests (1, x and *) as T3SNo.
    // Fev1Quality follows the same rule.
    QByteArray PefQuality = "0";
    QByteArray Fev1Quality = "1";
    QByteArray Blows = "03";
};

// The body is 4 + 10 + 3 + 3 + 21 + 12 + 1 + 1 + 6 + 2 = 63 characters, and Reply adds the start
// byte, the ETX and the checksum to make 66. Counted from 0, the serial number begins at 5, FEV1
// at 15, PEF at 18, the time at 42 and the blows at 62.
QByteArray MemoryRecord(const TFields& f = {})
{
    return Reply("VCVM" + f.Serial + f.Fev1 + f.Pef + QByteArray(21, '0') + f.Time + f.PefQuality +
                 f.Fev1Quality + "000000" + f.Blows);
}

// As long as a record. The 42 stars run from FEV1 through both quality digits into the first of
// the six filler zeros (3 + 3 + 21 + 12 + 2 + 1), and 7 zeros follow.
const QByteArray EndOfMemory = Reply("VCVM"
                                     "BRV0001234" +
                                     QByteArray(42, '*') +
                                     "00000"
                                     "00");

TEST(Brevo1Frames, ByteForByte)
{
    struct TRow {
        QByteArray Frame;
        const char* Bytes;
    };
    // The last byte is the XOR of all the bytes before it, the 02 and 03 included: for
    // Brevo1Identify 02^43^56^44^49^03 = 19.
    const TRow rows[] = {
        {Brevo1Frame(Brevo1Identify), "02 43 56 44 49 03 19"},
        {Brevo1Frame(Brevo1ClockResetQuery), "02 43 56 52 4F 03 09"},
        {Brevo1Frame(Brevo1GetTime), "02 43 56 47 54 03 07"},
        {Brevo1Frame(Brevo1ViewMemory), "02 43 56 56 4D 03 0F"},
        {Brevo1Frame(Brevo1ClearMemory), "02 43 56 43 4D 03 1A"},
        {Brevo1Frame(Brevo1Close), "02 43 56 58 52 03 1E"},
        {Brevo1Frame(Brevo1UpdateRecordTime, Brevo1UpdateRecordTimeParameters),
         "02 43 56 55 54 30 30 31 30 30 30 30 30 30 30 30 30 30 30 30 03 24"},
        {Brevo1Frame(Brevo1SetTime, Brevo1SetTimeParameters(
                                        QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59), QTimeZone::utc()))),
         "02 43 56 53 54 32 34 30 31 33 31 32 33 35 39 35 39 03 17"},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(row.Frame.toHex(' '), Hex(row.Bytes).toHex(' '));

    // The computer's clock is turned into UTC: 10:30 summer time in London is 09:30 UTC.
    EXPECT_EQ(
        Brevo1SetTimeParameters(QDateTime(QDate(2024, 7, 15), QTime(10, 30, 5), QTimeZone("Europe/London"))),
        "240715093005");
    // Only two digits of the year are sent, so 2105 goes out as 05.
    EXPECT_EQ(Brevo1SetTimeParameters(QDateTime(QDate(2105, 3, 4), QTime(5, 6, 7), QTimeZone::utc())),
              "050304050607");
    // The literal is split because a hex escape swallows every hex digit that follows it, and the
    // C of CVVM is one.
    EXPECT_EQ(Brevo1CommandText(Brevo1ViewMemory), QByteArray("\x02"
                                                              "CVVM\x03"));
    // A reply swaps the first two letters of its command: CVDI is answered by VCDI.
    EXPECT_EQ(Brevo1ReplyStart(Brevo1Identify), QByteArray("\x02"
                                                           "VCDI"));
}

TEST(Brevo1Replies, Validity)
{
    const QByteArray good = MemoryRecord();
    ASSERT_EQ(good.size(), 66);
    ASSERT_EQ(good.back(), '\x45');
    // Equal bytes cancel out in pairs under XOR, so the 42 stars add nothing to this checksum.
    ASSERT_EQ(EndOfMemory.back(), '\x4D');

    QByteArray oneBitOff = good;
    oneBitOff[65] = char(oneBitOff[65] ^ 0x01);
    // The record without its checksum. Taking 62 characters from index 1, or all 63 and one more,
    // lets Reply build frames of 65 and 67 bytes whose checksums fit.
    QByteArray data = good.left(65);
    // The checksum is right in every row below; only the layout is wrong.
    const QByteArray short65 = Reply(data.mid(1, 62));
    const QByteArray long67 = Reply(data.mid(1, 63) + '0');
    // A 0 takes the place of the ETX at index 64, and the checksum is then worked out over the
    // changed bytes.
    QByteArray noEtx = good.left(64) + '0';
    noEtx += Xor(noEtx);

    struct TRow {
        const char* Name;
        QByteArray Reply;
        bool Valid;
    };
    // A memory reply must have exactly 66 bytes, while the clock reply is valid with 19, so the
    // length rule depends on the kind of reply. The clock reply's true checksum is 03, which is
    // why a zero there is wrong.
    const TRow rows[] = {
        {"good memory record", good, true},
        {"end of memory", EndOfMemory, true},
        {"checksum off by one bit", oneBitOff, false},
        {"65 bytes", short65, false},
        {"67 bytes", long67, false},
        {"no ETX at 65", noEtx, false},
        {"clock reply", Reply("VCGT240131235959"), true},
        {"clock reply, bad checksum", Reply("VCGT240131235959").chopped(1) + '\0', false},
        {"empty", QByteArray(), false},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(ReplyIsValid(row.Reply), row.Valid) << row.Name;

    EXPECT_TRUE(IsEndOfMemory(EndOfMemory));
    EXPECT_FALSE(IsEndOfMemory(good));
    // The end marker counts only when its checksum is right.
    EXPECT_FALSE(IsEndOfMemory(EndOfMemory.chopped(1) + char(EndOfMemory.back() ^ 0x01)));
    // Stars in the values and the time are not enough: the 21 characters between PEF and the time
    // are still zeros here.
    TFields almost;
    almost.Fev1 = "***";
    almost.Pef = "***";
    almost.Time = "************";
    EXPECT_FALSE(IsEndOfMemory(MemoryRecord(almost)));
}

TEST(Brevo1Replies, ClockResetAndMeterClock)
{
    // One digit for the reset flag, then two numbers of three digits: 1, 005, 012. A reply that
    // stops after the flag raises.
    const TBrevo1ClockReset reset = ReadClockReset(Reply("VCRO1005012"));
    EXPECT_TRUE(reset.Reset);
    EXPECT_EQ(reset.FirstAffected, 5);
    EXPECT_EQ(reset.LastAffected, 12);
    EXPECT_FALSE(ReadClockReset(Reply("VCRO0000000")).Reset);
    EXPECT_THROW(ReadClockReset(Reply("VCRO1")), EConvertError);

    EXPECT_EQ(DateTimeToText(ReadMeterTime(Reply("VCGT240131235959"))), "31/01/2024 23:59:59");
    EXPECT_THROW(ReadMeterTime(Reply("VCGT241331235959")), EConvertError);
    EXPECT_THROW(ReadMeterTime(Reply("VCGT2401")), EConvertError);
}

class Brevo1MemoryRecords : public ::testing::Test
{
protected:
    // The lambda keeps a pointer to this fixture, so the state must not outlive the test. All
    // states made here write to the same Results, so a test that reads twice clears it in between.
    TBrevo1ReadState NewRead(bool raise = false)
    {
        TBrevo1ReadState state;
        state.RaiseOnInvalidTime = raise;
        state.AddResult = [this](const QString& line) { Results << line; };
        return state;
    }
    TSpirometryRecord& Record() { return *FContainer.GetRecord(); }
    TSpirometryListReadOnly& Timeline() { return *FContainer.GetRecordReadOnly()->GetTimeline(); }

    TSpirometryRecordContainer FContainer;
    QStringList Results;
};

TEST_F(Brevo1MemoryRecords, OneRecordBecomesOneReading)
{
    TBrevo1ReadState state = NewRead();
    AddMemoryRecord(Record(), MemoryRecord(), state);

    ASSERT_EQ(Timeline().GetCount(), 1);
    const TSpirometryReadingReadOnly* reading = Timeline().GetReading(0);
    EXPECT_EQ(DateTimeToText(reading->GetDateTime()), "15/07/2024 09:30:00");
    EXPECT_FLOAT_EQ(reading->GetValue(rtPEF), 512);
    EXPECT_FLOAT_EQ(reading->GetValue(rtFEV1), 3.45f);
    EXPECT_EQ(reading->GetQuality(rtPEF), T3SYes);
    EXPECT_EQ(reading->GetQuality(rtFEV1), T3SNo);
    EXPECT_EQ(reading->GetNBlows(), 3);
    const TDemographicReadOnly* header = FContainer.GetRecordReadOnly()->GetDemographic();
    EXPECT_EQ(header->GetMeterSerialNumber(), "BRV0001234");
    EXPECT_EQ(header->GetMeterType(), mtBrevo1);
    EXPECT_EQ(header->GetMeterTypeText(), "Brevo1");
    // The number shown is RecordsRead + 1, taken before this record is counted.
    EXPECT_EQ(Results, QStringList{"Loaded Spirometry Reading: 1"});
    EXPECT_EQ(state.RecordsRead, 1);
    EXPECT_EQ(state.EarliestTime, reading->GetDateTime());
    EXPECT_TRUE(FContainer.GetRecordReadOnly()->GetNeedsSaving());
    // Every begin of an update on the record needs its end, or the count would stay above 0.
    EXPECT_EQ(FContainer.GetRecordReadOnly()->GetUpdateCount(), 0);

    // The same memory read again: nothing is added, yet the record still counts.
    Results.clear();
    // A new state counts from 0 again, hence "Reading 1" in the message, while the record still
    // holds the reading that makes this one a duplicate.
    TBrevo1ReadState again = NewRead();
    AddMemoryRecord(Record(), MemoryRecord(), again);
    EXPECT_EQ(Timeline().GetCount(), 1);
    EXPECT_EQ(Results,
              QStringList{"Reading 1 already exists at 15/07/2024 09:30:00, skipping this reading."});
    EXPECT_EQ(again.RecordsRead, 1);
    EXPECT_EQ(again.EarliestTime, reading->GetDateTime());
}

TEST_F(Brevo1MemoryRecords, FieldsAndTimes)
{
    struct TRow {
        const char* Name;
        TFields Fields;
        const char* Local;
        float Pef, Fev1;
        T3S PefQuality, Fev1Quality;
        int Blows;
    };
    // FEV1 comes before PEF here, as in the meter's record, but the expected values in TRow have
    // PEF first.
    auto fields = [](QByteArray time, QByteArray fev1, QByteArray pef, QByteArray pefQ, QByteArray fev1Q,
                     QByteArray blows) {
        TFields f;
        f.Time = time;
        f.Fev1 = fev1;
        f.Pef = pef;
        f.PefQuality = pefQ;
        f.Fev1Quality = fev1Q;
        f.Blows = blows;
        return f;
    };
    // Values of 0 still make a reading. On 31 March 2024 the clocks change at 01:00 UTC, so 01:30
    // UTC is 02:30 in London, while the January and December rows keep their hour.
    const TRow rows[] = {
        {"zeros", fields("240715083000", "000", "000", "0", "0", "00"), "15/07/2024 09:30:00", 0, 0, T3SYes,
         T3SYes, 0},
        {"winter time", fields("240115083000", "401", "620", "1", "0", "12"), "15/01/2024 08:30:00", 620,
         4.01f, T3SNo, T3SYes, 12},
        {"clocks go forward", fields("240331013000", "100", "300", "x", "*", "01"), "31/03/2024 02:30:00",
         300, 1.f, T3SNo, T3SNo, 1},
        {"new year in London", fields("231231235959", "999", "999", "0", "1", "99"), "31/12/2023 23:59:59",
         999, 9.99f, T3SYes, T3SNo, 99},
    };
    for (const TRow& row : rows) {
        // A fresh container for each row keeps the count at 1 whatever the other rows hold.
        TSpirometryRecordContainer container;
        TBrevo1ReadState state = NewRead();
        AddMemoryRecord(*container.GetRecord(), MemoryRecord(row.Fields), state);
        const TSpirometryListReadOnly& timeline = *container.GetRecordReadOnly()->GetTimeline();
        ASSERT_EQ(timeline.GetCount(), 1) << row.Name;
        const TSpirometryReadingReadOnly* r = timeline.GetReading(0);
        EXPECT_EQ(DateTimeToText(r->GetDateTime()), row.Local) << row.Name;
        EXPECT_FLOAT_EQ(r->GetValue(rtPEF), row.Pef) << row.Name;
        EXPECT_FLOAT_EQ(r->GetValue(rtFEV1), row.Fev1) << row.Name;
        EXPECT_EQ(r->GetQuality(rtPEF), row.PefQuality) << row.Name;
        EXPECT_EQ(r->GetQuality(rtFEV1), row.Fev1Quality) << row.Name;
        EXPECT_EQ(r->GetNBlows(), row.Blows) << row.Name;
    }
}

TEST_F(Brevo1MemoryRecords, CountAndEarliestTimeAcrossRecords)
{
    TFields later, earlier;
    // The days come in the order 16, 14, 16 July, so EarliestTime moves back once, and the third
    // record is a duplicate that is counted all the same.
    later.Time = "240716080000";
    earlier.Time = "240714080000";
    TBrevo1ReadState state = NewRead();
    AddMemoryRecord(Record(), MemoryRecord(later), state);
    AddMemoryRecord(Record(), MemoryRecord(earlier), state);
    AddMemoryRecord(Record(), MemoryRecord(later), state);
    EXPECT_EQ(Timeline().GetCount(), 2);
    EXPECT_EQ(state.RecordsRead, 3);
    EXPECT_EQ(DateTimeToText(state.EarliestTime), "14/07/2024 09:00:00");
    EXPECT_EQ(Results,
              (QStringList{"Loaded Spirometry Reading: 1", "Loaded Spirometry Reading: 2",
                           "Reading 3 already exists at 16/07/2024 09:00:00, skipping this reading."}));
}

TEST_F(Brevo1MemoryRecords, ImpossibleTimeIsListedOrRaised)
{
    TFields month13;
    month13.Serial = "BRV0009999";
    month13.Time = "241315083000";
    TFields hour24 = month13;
    hour24.Time = "240715240000";

    TBrevo1ReadState state = NewRead();
    // Starting at 4 makes the next record number 5. A skipped record is not counted, so the second
    // bad one is number 5 as well.
    state.RecordsRead = 4;
    AddMemoryRecord(Record(), MemoryRecord(month13), state);
    AddMemoryRecord(Record(), MemoryRecord(hour24), state);
    EXPECT_EQ(
        Results,
        (QStringList{"Invalid date / time for Reading 5 (24\\13\\15 08:30:00), skipping this reading.",
                     "Invalid date / time for Reading 5 (24\\07\\15 24:00:00), skipping this reading."}));
    EXPECT_EQ(state.RecordsRead, 4);
    EXPECT_EQ(state.EarliestTime, 0);
    EXPECT_EQ(Timeline().GetCount(), 0);
    // The meter is named also by a record that is skipped.
    EXPECT_EQ(FContainer.GetRecordReadOnly()->GetDemographic()->GetMeterSerialNumber(), "BRV0009999");
    EXPECT_EQ(FContainer.GetRecordReadOnly()->GetDemographic()->GetMeterType(), mtBrevo1);

    TBrevo1ReadState raising = NewRead(true);
    EXPECT_THROW(AddMemoryRecord(Record(), MemoryRecord(month13), raising), EConvertError);
    EXPECT_EQ(raising.RecordsRead, 0);
    // The update on the record is also ended when the call leaves by an exception.
    EXPECT_EQ(FContainer.GetRecordReadOnly()->GetUpdateCount(), 0);
}

TEST_F(Brevo1MemoryRecords, FieldThatIsNotANumberRaises)
{
    struct TRow {
        const char* Name;
        // A pointer to member, so that each row can replace a different field of TFields.
        QByteArray TFields::*Field;
        QByteArray Value;
    };
    // Each value is as wide as the field it replaces, so the length stays right and only the
    // conversion fails. FEV1 is read as whole hundredths, which is why a decimal point is refused.
    const TRow rows[] = {
        {"PEF", &TFields::Pef, "5x2"},
        {"FEV1", &TFields::Fev1, "3.4"},
        {"blows", &TFields::Blows, "**"},
        {"minute", &TFields::Time, "2407150830x0"},
    };
    for (const TRow& row : rows) {
        TSpirometryRecordContainer container;
        TFields f;
        f.Serial = "BRV0005555";
        f.*row.Field = row.Value;
        // RaiseOnInvalidTime is false here: it covers impossible times, while characters that are
        // no digits raise in either case.
        TBrevo1ReadState state = NewRead();
        EXPECT_THROW(AddMemoryRecord(*container.GetRecord(), MemoryRecord(f), state), EConvertError)
            << row.Name;
        EXPECT_EQ(container.GetRecordReadOnly()->GetTimeline()->GetCount(), 0) << row.Name;
        EXPECT_EQ(container.GetRecordReadOnly()->GetUpdateCount(), 0) << row.Name;
        // The serial number is stored before the other fields are converted, so it stays in the
        // header after the failure.
        EXPECT_EQ(container.GetRecordReadOnly()->GetDemographic()->GetMeterSerialNumber(), "BRV0005555");
        EXPECT_EQ(state.RecordsRead, 0);
    }
}

} // namespace
