// The serial port and its reply watches against the meter simulator on a pseudo-terminal pair.

#include "brevo1meter/brevo1meterfixture.h"
#include "brevo1protocol.h"
#include "brevo1testing.h"
#include "sxserialport.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace
{

using namespace Brevo1Testing;

// The simulator's identify reply: STX "VCDI" "BRV0001234" ETX and its checksum.
const QByteArray DIReply = Hex("02 56 43 44 49 42 52 56 30 30 30 31 32 33 34 03 6B");

// Returns whether the condition came true within ms milliseconds. Given a condition that is never
// true, it serves as a plain pause.
bool WaitFor(const std::function<bool()>& condition, int ms = 3000)
{
    return TBrevo1MeterSimulator::WaitFor(condition, ms);
}

// A port on the product's end of the pair with an identify watch.
struct TIdentifyWatch {
    // OnPacket captures this, so a watch must stay where it was built and not be copied.
    explicit TIdentifyWatch(const QString& portName, bool dtrRtsOn = false) : Packet(Port)
    {
        Port.SetPortName(portName);
        Port.SetDtrRtsOn(dtrRtsOn);
        Packet.SetStartString("\x02VCDI");
        // The true makes ? stand for any one byte: the packet ends with the checksum after ETX,
        // whatever its value, as in 03 6B at the end of DIReply.
        Packet.SetEndString("\x03?", true);
        Packet.OnPacket = [this](const QByteArray& p) { Packets << p; };
    }
    // Declared before Packet, which is built on it and must be destroyed first.
    TSerialMeterPort Port;
    TReplyPacket Packet;
    QList<QByteArray> Packets;
};

TEST(Brevo1MeterPair, SurvivesTheProductOpeningAndClosingItsEnd)
{
    TBrevo1MeterSimulator meter;
    ASSERT_TRUE(meter.IsStarted()) << meter.LogText().toStdString();
    TIdentifyWatch watch(meter.AppPort());
    // As many attempts as a search gives one port, each on a freshly opened port.
    for (int attempt = 0; attempt < 51; ++attempt) {
        ASSERT_NO_THROW(watch.Port.Open()) << attempt;
        ASSERT_TRUE(watch.Port.Write(DI));
        // Packets is not cleared between attempts, so attempt 0 waits for one packet and attempt
        // 50 for 51.
        ASSERT_TRUE(WaitFor([&] { return watch.Packets.size() == attempt + 1; })) << attempt;
        watch.Port.Close();
    }
    EXPECT_TRUE(meter.PairIsUp());
    // Exactly one command per attempt: nothing lost, repeated or left over from an earlier
    // opening.
    EXPECT_EQ(meter.Received(), DI.repeated(51));
    for (const QByteArray& p : watch.Packets)
        EXPECT_EQ(p, DIReply);
}

// What the windows' tests rely on: each command answered as a meter answers it, or not at all.
TEST(Brevo1MeterPair, AnswersEachCommandAsAMeter)
{
    // The faults leave the clock-setting command without its ACK and the first memory command
    // without a reply.
    TBrevo1MeterSimulator meter(R"({"clockreset": "1005012", "clock": "240131235959",
                                    "faults": [{"command": "ST", "noack": true},
                                               {"command": "VM", "reply": 1, "silent": true}]})");
    ASSERT_TRUE(meter.IsStarted());
    const QByteArray ack(1, '\x06');
    struct TRow {
        QByteArray Command;
        QByteArray Answer;
    };
    // The last byte of a frame is the XOR of those before it. For 02 43 56 44 49 03 that is 19, so
    // the frame ending in 18 gets no answer. DI comes last to show that the meter still listens
    // after the unanswered commands.
    const TRow rows[] = {
        {Hex("02 43 56 52 4F 03 09"), Reply("VCRO1005012")},
        {Hex("02 43 56 47 54 03 07"), Reply("VCGT240131235959")},
        {Hex("02 43 56 55 54 30 30 31 30 30 30 30 30 30 30 30 30 30 30 30 03 24"), ack},
        {CM, ack},
        {Hex("02 43 56 53 54 32 34 30 31 33 31 32 33 35 39 35 39 03 17"), {}},
        {Hex("02 43 56 58 52 03 1E"), {}},
        {VM, {}},
        // A frame with a wrong checksum is not a command.
        {Hex("02 43 56 44 49 03 18"), {}},
        {DI, DIReply},
    };
    TSerialMeterPort port;
    port.SetPortName(meter.AppPort());
    QByteArray received, expected, sent;
    port.OnReceived = [&](const QByteArray& bytes) { received += bytes; };
    port.Open();
    for (const TRow& row : rows) {
        port.Write(row.Command);
        sent += row.Command;
        expected += row.Answer;
        // The meter must have the whole command before the next one goes out, as an unanswered
        // command gives no other sign that it was taken.
        ASSERT_TRUE(meter.WaitForReceived(sent.size()));
        // Silence is not waited for. A stray answer to a silent command would land before the
        // final DI reply and break the exact comparison below.
        if (!row.Answer.isEmpty())
            ASSERT_TRUE(WaitFor([&] { return received.size() >= expected.size(); }))
                << row.Command.toHex(' ').data();
    }
    EXPECT_EQ(received.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(meter.Received(), sent);
}

TEST(SerialMeterPort, LineSettingsTraceAndRefusedModemLines)
{
    TBrevo1MeterSimulator meter;
    ASSERT_TRUE(meter.IsStarted());
    // Both settings are tried, since switching the lines off is refused just as switching them on
    // is.
    for (bool dtrRtsOn : {false, true}) {
        TIdentifyWatch watch(meter.AppPort(), dtrRtsOn);
        QStringList trace;
        QByteArray received;
        watch.Port.OnEvent = [&](TSerialPortEvent e, const QString&) { trace << SerialPortEventName(e); };
        watch.Port.OnReceived = [&](const QByteArray& bytes) { received += bytes; };

        // A pseudo-terminal refuses DTR and RTS; the port opens all the same.
        ASSERT_NO_THROW(watch.Port.Open()) << dtrRtsOn;
        EXPECT_TRUE(watch.Port.IsOpen());
        watch.Port.Write(DI);
        ASSERT_TRUE(WaitFor([&] { return watch.Packets.size() == 1; })) << dtrRtsOn;
        watch.Port.Close();
        EXPECT_FALSE(watch.Port.IsOpen());
        // OnReceived gets the raw bytes even though a watch collects the same ones as a packet.
        EXPECT_EQ(received, DIReply);

        EXPECT_EQ(trace.first(), "before open");
        EXPECT_EQ(trace.mid(trace.size() - 2), (QStringList{"before close", "after close"}));
        // The refusal is traced, and the port goes on.
        for (const char* e : {"after open", "error", "txempty", "rxchar"})
            EXPECT_TRUE(trace.contains(e)) << e << " " << trace.join(", ").toStdString();
        // The error belongs to the opening itself: it is traced after "before open" and before
        // "after open".
        EXPECT_LT(trace.indexOf("error"), trace.indexOf("after open"));
        EXPECT_LT(trace.indexOf("after open"), trace.indexOf("txempty"));
    }
    // The result is not checked here, because the comparison that follows fails anyway if bytes
    // are missing.
    meter.WaitForReceived(2 * DI.size());
    EXPECT_EQ(meter.Received(), DI + DI);
}

TEST(SerialMeterPort, MissingPortRaisesAndWritesToAClosedPortAreSwallowed)
{
    TSerialMeterPort port;
    QStringList trace;
    port.OnEvent = [&](TSerialPortEvent e, const QString&) { trace << SerialPortEventName(e); };
    port.SetPortName("/nonexistent/sxutil-no-such-port");
    EXPECT_THROW(port.Open(), ESerialPortError);
    EXPECT_FALSE(port.IsOpen());
    // Unlike Open, writing to a closed port reports failure by its result and does not throw;
    // closing a port that never opened is harmless as well.
    EXPECT_FALSE(port.Write(DI));
    port.Close();
    EXPECT_EQ(trace.first(), "before open");
    EXPECT_FALSE(trace.contains("after open"));
}

TEST(ReplyPacket, SplitReplyAfterNoiseIsCollectedOnce)
{
    // Noise with a stray STX and ETX first, then the reply in chunks.
    TBrevo1MeterSimulator meter(R"({"faults": [{"command": "DI", "noise": "55 02 56 43 03 aa 02 56",
                                                "split": [2, 3, 6, 1], "splitdelay": 0.08}]})");
    ASSERT_TRUE(meter.IsStarted());
    TIdentifyWatch watch(meter.AppPort());
    // A second watch on the same port sees the same bytes. Its start string shares 02 56 43 with
    // the reply and differs from the fourth byte on, so it must stay silent.
    TReplyPacket memory(watch.Port);
    memory.SetStartString("\x02VCVM");
    memory.SetEndString("\x03?", true);
    int memoryPackets = 0;
    memory.OnPacket = [&](const QByteArray&) { ++memoryPackets; };
    int chunks = 0;
    watch.Port.OnReceived = [&](const QByteArray&) { ++chunks; };

    watch.Port.Open();
    watch.Port.Write(DI);
    ASSERT_TRUE(WaitFor([&] { return watch.Packets.size() == 1; }));
    // Give a second packet the chance to appear, which it must not.
    WaitFor([] { return false; }, 200);
    // Makes sure the reply really came in pieces; in one chunk the test would prove little.
    EXPECT_GT(chunks, 1);
    ASSERT_EQ(watch.Packets.size(), 1);
    EXPECT_EQ(watch.Packets.first(), DIReply);
    EXPECT_EQ(memoryPackets, 0);
}

TEST(ReplyPacket, OverlongPacketIsDroppedAndTheNextReplyCollected)
{
    // The first reply starts and then runs on for 300 bytes without an ETX.
    const QByteArray runaway = QByteArray("\x02VCDI") + QByteArray(295, 'A');
    TBrevo1MeterSimulator meter(R"({"faults": [{"command": "DI", "reply": 1, "raw": ")" + runaway.toHex() +
                                R"("}]})");
    ASSERT_TRUE(meter.IsStarted());
    TIdentifyWatch watch(meter.AppPort());
    qsizetype received = 0;
    watch.Port.OnReceived = [&](const QByteArray& bytes) { received += bytes.size(); };
    watch.Port.Open();
    watch.Port.Write(DI);
    // All 300 bytes must be in before the second command, or the tail of the first reply would mix
    // with the next one.
    ASSERT_TRUE(WaitFor([&] { return received == runaway.size(); }));
    EXPECT_TRUE(watch.Packets.isEmpty());
    watch.Port.Write(DI);
    ASSERT_TRUE(WaitFor([&] { return watch.Packets.size() == 1; }));
    // A watch still collecting the first reply would end at this reply's ETX and deliver both as
    // one packet, which the comparison rules out.
    EXPECT_EQ(watch.Packets.first(), DIReply);
}

TEST(ReplyPacket, AcknowledgementMatchesOnlyWhileArmed)
{
    TBrevo1MeterSimulator meter;
    ASSERT_TRUE(meter.IsStarted());
    TSerialMeterPort port;
    port.SetPortName(meter.AppPort());
    TReplyPacket ack(port);
    ack.Disarm();
    int acks = 0;
    ack.OnPacket = [&](const QByteArray& p) {
        EXPECT_EQ(p, QByteArray(1, Brevo1ACK));
        ++acks;
    };
    qsizetype received = 0;
    port.OnReceived = [&](const QByteArray& bytes) { received += bytes.size(); };
    // Waits for the raw byte and not for the watch, so it works the same whether the watch is
    // armed or not. The meter answers CM with a single ACK, hence before + 1.
    auto clearMemory = [&] {
        const qsizetype before = received;
        port.Write(CM);
        return WaitFor([&] { return received == before + 1; });
    };
    port.Open();

    EXPECT_FALSE(ack.IsArmed());
    ASSERT_TRUE(clearMemory());
    EXPECT_EQ(acks, 0);

    // Setting a start string arms the watch again. No end string is set, so the packet is complete
    // with the start string itself.
    ack.SetStartString(QByteArray(1, Brevo1ACK));
    EXPECT_TRUE(ack.IsArmed());
    ASSERT_TRUE(clearMemory());
    ASSERT_TRUE(clearMemory());
    // By default the watch stays enabled after a match, so both answers count.
    EXPECT_EQ(acks, 2);

    ack.Disarm();
    ASSERT_TRUE(clearMemory());
    EXPECT_EQ(acks, 2);

    // Armed for one match only: the match disables it until it is enabled again.
    ack.SetStartString(QByteArray(1, Brevo1ACK));
    ack.SetAutoEnable(false);
    ASSERT_TRUE(clearMemory());
    ASSERT_TRUE(clearMemory());
    // Only the first of the two answers is counted: 2 + 1 = 3.
    EXPECT_EQ(acks, 3);
    EXPECT_FALSE(ack.GetEnabled());
    ack.SetEnabled(true);
    ASSERT_TRUE(clearMemory());
    EXPECT_EQ(acks, 4);
}

// A window arms the watch for the next ACK from the handler of the last one: the byte that ended the
// last one is not the next ACK.
TEST(ReplyPacket, AWatchArmedByAHandlerStartsAtTheNextByte)
{
    // No port is opened and no meter runs; DeliverReceived feeds the bytes to the watches
    // directly.
    TSerialMeterPort port;
    TReplyPacket first(port), second(port);
    const QByteArray ack(1, Brevo1ACK);
    int firsts = 0, seconds = 0;
    for (TReplyPacket* p : {&first, &second}) {
        p->SetStartString(ack);
        p->SetAutoEnable(false);
    }
    // Off until the first watch's handler turns it on in the middle of a delivery.
    second.SetEnabled(false);
    first.OnPacket = [&](const QByteArray&) {
        ++firsts;
        second.SetEnabled(true);
    };
    second.OnPacket = [&](const QByteArray&) { ++seconds; };

    port.DeliverReceived(ack);
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(seconds, 0);
    // The first watch switched itself off with its match, so this byte reaches only the second.
    port.DeliverReceived(ack);
    EXPECT_EQ(seconds, 1);

    // Both bytes in one chunk.
    first.SetEnabled(true);
    // The first byte goes to the first watch, whose handler enables the second in time for the
    // second byte. This needs the chunk to be offered byte by byte to all watches; giving it whole
    // to one watch after the other would break the order.
    port.DeliverReceived(ack + ack);
    EXPECT_EQ(firsts, 2);
    EXPECT_EQ(seconds, 2);
}

// A read of the meter's memory as the windows run it: each memory record acknowledged, a corrupt one
// rejected; the meter's log shows what the product sent.
TEST(Brevo1MemoryRead, OverThePair)
{
    const QByteArray memory = R"("memory": [{"time": "240715083000"}, {"time": "240716083000", "pef": "498"},
                                            {"time": "240717083000"}])";
    struct TRow {
        const char* Name;
        QByteArray Faults;
        QByteArray Sent; // after the VM command
        int Readings;
        const char* Outcome;
    };
    const QByteArray ack(1, Brevo1ACK), reject(1, Brevo1Reject);
    // Three records and the end of memory make four ACKs. A rejected reply ends the read, so with
    // the second one corrupt the meter sees one ACK and one reject, and one reading is kept.
    // Replies of the wrong length are still collected up to ETX and its checksum; it is
    // ReplyIsValid that turns them down.
    const TRow rows[] = {
        {"whole memory", "[]", ack.repeated(4), 3, "3 readings loaded from the Brevo-1"},
        {"bad checksum", R"([{"command": "VM", "reply": 2, "corrupt": true}])", ack + reject, 1,
         "Invalid data returned by Brevo-1. First 1 records read successfully"},
        {"short record", R"([{"command": "VM", "reply": 3, "lengthdelta": -1}])", ack + ack + reject, 2,
         "Invalid data returned by Brevo-1. First 2 records read successfully"},
        {"long record in pieces", R"([{"command": "VM", "reply": 1, "lengthdelta": 1, "split": [30, 30]}])",
         reject, 0, "Invalid data returned by Brevo-1. First 0 records read successfully"},
        {"noise and pieces", R"([{"command": "VM", "noise": "00 02 03", "split": [1, 40]}])", ack.repeated(4),
         3, "3 readings loaded from the Brevo-1"},
    };
    for (const TRow& row : rows) {
        TBrevo1MeterSimulator meter("{" + memory + R"(, "faults": )" + row.Faults + "}");
        ASSERT_TRUE(meter.IsStarted()) << row.Name;
        TSpirometryRecordContainer container;
        // Fresh for each row, so RecordsRead counts from zero and can serve as the number in the
        // outcome.
        TBrevo1ReadState state;
        TSerialMeterPort port;
        port.SetPortName(meter.AppPort());
        TReplyPacket records(port);
        records.SetStartString(Brevo1ReplyStart(Brevo1ViewMemory));
        records.SetEndString(QByteArray(1, Brevo1ETX) + '?', true);
        QString outcome;
        records.OnPacket = [&](const QByteArray& reply) {
            // Validity comes first: a damaged reply must be neither taken for the end of memory
            // nor stored.
            if (!ReplyIsValid(reply)) {
                port.Write(QByteArray(1, Brevo1Reject));
                outcome = "Invalid data returned by Brevo-1. First " + QString::number(state.RecordsRead) +
                          " records read successfully";
            } else if (IsEndOfMemory(reply)) {
                port.Write(QByteArray(1, Brevo1ACK));
                outcome = QString::number(state.RecordsRead) + " readings loaded from the Brevo-1";
            } else {
                // The record is added before the ACK goes out, since the ACK brings the next reply
                // and the count has to be right by then.
                AddMemoryRecord(*container.GetRecord(), reply, state);
                port.Write(QByteArray(1, Brevo1ACK));
            }
        };
        port.Open();
        port.Write(Brevo1Frame(Brevo1ViewMemory));
        ASSERT_TRUE(WaitFor([&] { return !outcome.isEmpty(); })) << row.Name;
        EXPECT_EQ(outcome, row.Outcome) << row.Name;
        // The outcome is set on the port's side as soon as the last byte is written, so the meter
        // may not have logged it yet; comparing without this wait could fail by chance.
        EXPECT_TRUE(meter.WaitForReceived(VM.size() + row.Sent.size())) << row.Name;
        EXPECT_EQ(meter.Received().toHex(' '), (VM + row.Sent).toHex(' ')) << row.Name;
        EXPECT_EQ(container.GetRecordReadOnly()->GetTimeline()->GetCount(), row.Readings) << row.Name;
    }
}

} // namespace
