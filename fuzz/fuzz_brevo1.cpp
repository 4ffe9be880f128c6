// Bytes from a Brevo-1 meter: the first byte chooses whether an impossible time raises; the rest is the
// stream the port received, handed to the reply watches in chunks. Memory records that pass
// ReplyIsValid go into a record through AddMemoryRecord, which may refuse a record only with the
// conversion error, closing its update bracket. The record then saves, reads back and saves the same
// file again.

#include "brevo1protocol.h"
#include "fuzzsupport.h"
#include "sxserialport.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QFile>
#include <QTemporaryDir>

using namespace SxFuzz;

namespace
{

QString TempFile(const char* name)
{
    // The folder is made on the first call and kept for the life of the process, so every input
    // writes over the files of the one before.
    static QTemporaryDir dir;
    return dir.filePath(QLatin1String(name));
}

QByteArray FileBytes(const QString& name)
{
    QFile file(name);
    Check(file.open(QIODevice::ReadOnly), "a saved record file cannot be read");
    return file.readAll();
}

void CheckPacket(const QByteArray& packet, const QByteArray& start, bool framed)
{
    Check(packet.startsWith(start), "a packet does not begin with its start string");
    if (!framed)
        return;
    // The size test comes first: it keeps at(size - 2) inside the packet and stops an ETX within
    // the start string from counting as the end. After a start string of 3 bytes the shortest
    // packet accepted has 5. The last byte may have any value.
    Check(packet.size() >= start.size() + 2 && packet.at(packet.size() - 2) == Brevo1ETX,
          "a packet does not end with ETX and one byte");
    Check(packet.size() <= TReplyPacket::MaxLength, "a packet grew past its limit");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no data[0] to take the choice from, and size - 1 would wrap round to a
    // huge length.
    if (size == 0)
        return 0;
    const QByteArray stream = Bytes(data + 1, size - 1);

    TSpirometryRecordContainer container;
    TSpirometryRecord& record = *container.GetRecord();
    TBrevo1ReadState state;
    state.RaiseOnInvalidTime = (data[0] & 1) != 0;
    state.AddResult = [](const QString& line) { Trace(line); };

    TSerialMeterPort port;
    // Declared after the port they are built on, the watches are destroyed before it.
    TReplyPacket memory(port), identify(port), ack(port);
    const QByteArray memoryStart = Brevo1ReplyStart(Brevo1ViewMemory);
    const QByteArray identifyStart = Brevo1ReplyStart(Brevo1Identify);
    memory.SetStartString(memoryStart);
    memory.SetEndString(QByteArray(1, Brevo1ETX) + '?', true);
    identify.SetStartString(identifyStart);
    identify.SetEndString(QByteArray(1, Brevo1ETX) + '?', true);
    ack.SetStartString(QByteArray(1, Brevo1ACK));
    // This watch is one-shot: its handler checks that the match has already switched it off, and
    // the memory handler switches it on again after each record.
    ack.SetAutoEnable(false);

    bool ended = false;
    memory.OnPacket = [&](const QByteArray& reply) {
        CheckPacket(reply, memoryStart, true);
        // The framing is checked even for replies dropped here, which are the invalid ones and
        // everything that follows the end of memory.
        if (ended || !ReplyIsValid(reply))
            return;
        if (IsEndOfMemory(reply)) {
            ended = true;
            return;
        }
        // RecordsRead runs on over the whole stream, so the count is taken before each call to see
        // what this one reply added: 0 or 1.
        const int before = state.RecordsRead;
        Refuses(
            {"EConvertError"}, [&] { AddMemoryRecord(record, reply, state); }, "AddMemoryRecord");
        Check(state.RecordsRead - before <= 1, "one memory record counted more than once");
        // This holds after a refused record too, since Refuses returns normally for an
        // EConvertError.
        Check(record.GetUpdateCount() == 0, "AddMemoryRecord left its update bracket open");
        ack.SetEnabled(true);
    };
    identify.OnPacket = [&](const QByteArray& reply) { CheckPacket(reply, identifyStart, true); };
    ack.OnPacket = [&](const QByteArray& reply) {
        Check(reply == QByteArray(1, Brevo1ACK), "the acknowledgement packet is not one ACK");
        Check(!ack.GetEnabled(), "a one-shot packet stayed enabled after its match");
    };

    // Chunks of rising size, as a port hands them over.
    for (qsizetype at = 0, chunk = 1; at < stream.size(); at += chunk, ++chunk)
        port.DeliverReceived(stream.mid(at, chunk));

    // A counted record need not leave a reading, so fewer readings than records are accepted but
    // never more.
    const int readings = container.GetRecordReadOnly()->GetTimeline()->GetCount();
    Check(readings <= state.RecordsRead, "more readings than memory records counted");

    TCheckMessages messages;
    const QString saved = TempFile("brevo1.sxf");
    record.SetFileName(saved);
    Refuses(
        {}, [&] { container.GetSaveable()->SaveToFile(&messages); }, "saving the record");
    TSpirometryRecordContainer reread;
    // LoadFromFile takes no name, so the record must be given the first file's name before it
    // reads.
    reread.GetRecord()->SetFileName(saved);
    Refuses(
        {}, [&] { reread.GetRecord()->LoadFromFile(messages); }, "reading the saved record");
    Check(reread.GetRecordReadOnly()->GetTimeline()->GetCount() == readings, "readings lost in a save");
    // The second save goes to a name of its own; under the old name it would replace the file it
    // is to be compared with.
    const QString again = TempFile("brevo1again.sxf");
    reread.GetRecord()->SetFileName(again);
    Refuses(
        {}, [&] { reread.GetSaveable()->SaveToFile(&messages); }, "saving the record read back");
    CheckSame(FileBytes(saved), FileBytes(again), "a saved record did not read back to the same file");
    return 0;
}
