#pragma once
// The serial port the meter windows speak through: a QSerialPort with a meter's line settings, trace
// events, and reply watches (packets) that pick replies out of the bytes received. Events arrive on the
// thread that owns the port, from its event loop.

#include "sxexceptions.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <functional>
#include <vector>

SX_DECLARE_EXCEPTION(ESerialPortError, Exception)

enum class TSerialPortEvent { BeforeOpen, AfterOpen, BeforeClose, AfterClose, Error, TxEmpty, RxChar };

// "before open", "after open", "before close", "after close", "error", "txempty", "rxchar".
QString SerialPortEventName(TSerialPortEvent event);

// A serial port as the system describes it.
struct TSerialPortDescription {
    QString Path; // "/dev/ttyUSB0"
    QString Description;
    QString Manufacturer;
};
using TSerialPortEnumerator = std::function<std::vector<TSerialPortDescription>()>;

// The serial ports the system lists (QSerialPortInfo), or those of the enumerator set in their place.
std::vector<TSerialPortDescription> AvailableSerialPorts();
// Installs an enumerator (none: the system's again) and returns the previous one.
TSerialPortEnumerator SetSerialPortEnumerator(TSerialPortEnumerator enumerator);

class TReplyPacket;

class TSerialMeterPort
{
public:
    TSerialMeterPort();
    ~TSerialMeterPort();
    TSerialMeterPort(const TSerialMeterPort&) = delete;
    TSerialMeterPort& operator=(const TSerialMeterPort&) = delete;

    // A name ("ttyUSB0") or a path ("/dev/ttyUSB0", a pseudo-terminal's link).
    void SetPortName(const QString& nameOrPath) { FPortName = nameOrPath; }
    QString GetPortName() const { return FPortName; }
    // DTR and RTS on while open; off by default. A device that refuses them (a pseudo-terminal) is
    // used all the same.
    void SetDtrRtsOn(bool on) { FDtrRtsOn = on; }
    bool GetDtrRtsOn() const { return FDtrRtsOn; }

    // 19200 baud, 8 data bits, no parity, 1 stop bit, no flow control. Raises ESerialPortError when the
    // port cannot be opened. Every packet starts watching afresh.
    void Open();
    // Sends what is still waiting first. Nothing happens when the port is closed.
    void Close();
    bool IsOpen() const { return FPort.isOpen(); }
    // A failed write (closed port, device gone) is swallowed; returns whether the bytes went out.
    bool Write(const QByteArray& bytes);

    // Hands bytes to OnReceived and the packets as if the port had read them.
    void DeliverReceived(const QByteArray& bytes);

    // Trace events; the text is the error's, empty for the others.
    std::function<void(TSerialPortEvent event, const QString& text)> OnEvent;
    // Every chunk received, before the packets see it.
    std::function<void(const QByteArray& bytes)> OnReceived;

private:
    friend class TReplyPacket;
    void Attach(TReplyPacket* packet);
    void Detach(TReplyPacket* packet);
    void Notify(TSerialPortEvent event, const QString& text = {});
    void ReadAvailable();
    void PortError(QSerialPort::SerialPortError error);
    void ResetPackets();

    QSerialPort FPort;
    QString FPortName;
    bool FDtrRtsOn = false;
    std::vector<TReplyPacket*> FPackets;
    quint64 FBytesDelivered = 0; // the number of the byte being delivered, or of the last one
};

// One reply watch on a port's stream. A packet starts at its start string (bytes before it are
// dropped) and ends at its end string, whose last byte may be any byte; without an end string the start
// string alone is the packet. Several packets watch the same stream, each seeing every byte. A packet
// armed or reset while a byte is delivered (by a handler another packet ran) watches from the next byte.
class TReplyPacket
{
public:
    // A started packet that reaches this length without its end is dropped.
    static constexpr int MaxLength = 256;
    // The start string of a packet that watches for nothing.
    static inline const QByteArray DisarmedStartString = QByteArrayLiteral("donotmatch");

    explicit TReplyPacket(TSerialMeterPort& port);
    ~TReplyPacket();
    TReplyPacket(const TReplyPacket&) = delete;
    TReplyPacket& operator=(const TReplyPacket&) = delete;

    // An empty start string or DisarmedStartString disarms the packet.
    void SetStartString(const QByteArray& start);
    QByteArray GetStartString() const { return FStart; }
    void SetEndString(const QByteArray& end, bool lastByteIsWildcard);
    void Disarm() { SetStartString(DisarmedStartString); }
    bool IsArmed() const;

    // A disabled packet ignores the stream. With auto-enable (the default) a packet watches again at
    // once after a match; without, a match disables it until it is enabled again.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return FEnabled; }
    void SetAutoEnable(bool autoEnable) { FAutoEnable = autoEnable; }

    // The whole packet, start string through the last byte.
    std::function<void(const QByteArray& packet)> OnPacket;

private:
    friend class TSerialMeterPort;
    void Feed(char byte, quint64 number);
    void Reset();
    bool EndReached() const;

    TSerialMeterPort& FPort;
    QByteArray FStart;
    QByteArray FEnd;
    bool FEndWildcard = false;
    bool FEnabled = true;
    bool FAutoEnable = true;
    bool FStarted = false;
    bool FPortGone = false;
    QByteArray FWindow; // the last bytes seen while waiting for the start string
    QByteArray FData;
    quint64 FWatchFrom = 0; // the number of the first byte the packet sees
};
