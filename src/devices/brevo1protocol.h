#pragma once
// The Brevo-1 peak-flow meter's serial protocol: command frames, replies, the memory record and how one
// memory record becomes a reading of a serial record. Positions in replies count from 1, the STX being
// position 1.

#include "sxdatetime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

class TSpirometryRecord;

inline constexpr char Brevo1STX = 0x02;
inline constexpr char Brevo1ETX = 0x03;
// The single bytes: the computer acknowledges a memory record with ACK and rejects a corrupt one with
// 0x0F (not the ASCII NAK); the meter acknowledges UT, CM and ST with ACK. Never framed.
inline constexpr char Brevo1ACK = 0x06;
inline constexpr char Brevo1Reject = 0x0F;

// The command codes.
inline const QByteArray Brevo1Identify = QByteArrayLiteral("DI");
inline const QByteArray Brevo1ClockResetQuery = QByteArrayLiteral("RO");
inline const QByteArray Brevo1GetTime = QByteArrayLiteral("GT");
inline const QByteArray Brevo1ViewMemory = QByteArrayLiteral("VM");
inline const QByteArray Brevo1UpdateRecordTime = QByteArrayLiteral("UT");
inline const QByteArray Brevo1ClearMemory = QByteArrayLiteral("CM");
inline const QByteArray Brevo1SetTime = QByteArrayLiteral("ST");
inline const QByteArray Brevo1Close = QByteArrayLiteral("XR");

// The parameters UT always carries.
inline const QByteArray Brevo1UpdateRecordTimeParameters = QByteArrayLiteral("001000000000000");

// A memory record is this long: STX, 63 characters, ETX at position 65, the checksum.
inline constexpr int Brevo1MemoryRecordLength = 66;

// The XOR of every byte.
char Checksum(const QByteArray& bytes);

// STX "CV" code parameters ETX: what a window hands to its SendCommand.
QByteArray Brevo1CommandText(const QByteArray& code, const QByteArray& parameters = {});
// The text with its checksum appended: the bytes on the wire.
QByteArray Brevo1AppendChecksum(const QByteArray& commandText);
QByteArray Brevo1Frame(const QByteArray& code, const QByteArray& parameters = {});
// YYMMDDhhmmss of the time in UTC, year modulo 100.
QByteArray Brevo1SetTimeParameters(const QDateTime& time);

// STX "VC" code: where a reply starts.
QByteArray Brevo1ReplyStart(const QByteArray& code);

// The XOR of all bytes but the last equals the last. A memory record (code VM) must also be
// Brevo1MemoryRecordLength bytes long with ETX at position 65, so its fields always lie inside it.
// Identification replies are never checked.
bool ReplyIsValid(const QByteArray& reply);

// A valid memory record whose positions 16 to 57 are all "*".
bool IsEndOfMemory(const QByteArray& reply);

// The RO reply: position 6 not "0" when the meter's clock was reset; 7-9 and 10-12 the first and last
// memory records it affected. A field that is not a number raises EConvertError.
struct TBrevo1ClockReset {
    bool Reset = false;
    int FirstAffected = -1;
    int LastAffected = -1;
};
TBrevo1ClockReset ReadClockReset(const QByteArray& reply);
// The GT reply: positions 6-17, YYMMDDhhmmss, year 2000 + YY, as the meter's clock shows it. Raises
// EConvertError on a field that is not a number or an impossible date or time.
TDateTime ReadMeterTime(const QByteArray& reply);

// What a meter window keeps across the memory records of one read.
struct TBrevo1ReadState {
    // Memory records with a usable time, loaded or already present.
    int RecordsRead = 0;
    // The earliest of their times; 0 when none.
    TDateTime EarliestTime = 0;
    // An impossible date or time raises EConvertError instead of being listed and skipped.
    bool RaiseOnInvalidTime = false;
    // Adds one line to the window's results list.
    std::function<void(const QString&)> AddResult;
};

// Adds at most one reading from a memory record (the meter's time is UTC and becomes local time),
// inside its own update bracket on the record. The meter's identification and type are stored for
// every record, also one that is skipped. A field that is not a number raises EConvertError.
void AddMemoryRecord(TSpirometryRecord& record, const QByteArray& memoryRecord, TBrevo1ReadState& state);
