#include "sxserialport.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <utility>

QString SerialPortEventName(TSerialPortEvent event)
{
    switch (event) {
    case TSerialPortEvent::BeforeOpen:
        return QStringLiteral("before open");
    case TSerialPortEvent::AfterOpen:
        return QStringLiteral("after open");
    case TSerialPortEvent::BeforeClose:
        return QStringLiteral("before close");
    case TSerialPortEvent::AfterClose:
        return QStringLiteral("after close");
    case TSerialPortEvent::Error:
        return QStringLiteral("error");
    case TSerialPortEvent::TxEmpty:
        return QStringLiteral("txempty");
    case TSerialPortEvent::RxChar:
        return QStringLiteral("rxchar");
    }
    return {};
}

namespace
{
TSerialPortEnumerator& PortEnumerator()
{
    static TSerialPortEnumerator enumerator;
    return enumerator;
}
} // namespace

std::vector<TSerialPortDescription> AvailableSerialPorts()
{
    if (PortEnumerator())
        return PortEnumerator()();
    std::vector<TSerialPortDescription> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back({info.systemLocation(), info.description(), info.manufacturer()});
    return ports;
}

TSerialPortEnumerator SetSerialPortEnumerator(TSerialPortEnumerator enumerator)
{
    return std::exchange(PortEnumerator(), std::move(enumerator));
}

// ---------------------------------------------------------------------------------------------------
// Port

TSerialMeterPort::TSerialMeterPort()
{
    QObject::connect(&FPort, &QSerialPort::readyRead, &FPort, [this] { ReadAvailable(); });
    QObject::connect(&FPort, &QSerialPort::errorOccurred, &FPort,
                     [this](QSerialPort::SerialPortError error) { PortError(error); });
    QObject::connect(&FPort, &QSerialPort::bytesWritten, &FPort, [this](qint64) {
        if (FPort.bytesToWrite() == 0)
            Notify(TSerialPortEvent::TxEmpty);
    });
}

TSerialMeterPort::~TSerialMeterPort()
{
    for (TReplyPacket* packet : FPackets)
        packet->FPortGone = true;
    OnEvent = nullptr;
    OnReceived = nullptr;
    if (FPort.isOpen())
        FPort.close();
}

void TSerialMeterPort::Notify(TSerialPortEvent event, const QString& text)
{
    if (OnEvent)
        OnEvent(event, text);
}

void TSerialMeterPort::Open()
{
    if (FPort.isOpen())
        Close();
    Notify(TSerialPortEvent::BeforeOpen);
    FPort.setPortName(FPortName);
    FPort.setBaudRate(QSerialPort::Baud19200);
    FPort.setDataBits(QSerialPort::Data8);
    FPort.setParity(QSerialPort::NoParity);
    FPort.setStopBits(QSerialPort::OneStop);
    FPort.setFlowControl(QSerialPort::NoFlowControl);
    if (!FPort.open(QIODevice::ReadWrite))
        throw ESerialPortError(QStringLiteral("Unable to open serial port ") + FPortName +
                               QStringLiteral(": ") + FPort.errorString());
    // A pseudo-terminal has no modem lines; the refusal is traced and the port used all the same.
    FPort.setDataTerminalReady(FDtrRtsOn);
    FPort.setRequestToSend(FDtrRtsOn);
    FPort.clearError();
    ResetPackets();
    Notify(TSerialPortEvent::AfterOpen);
}

void TSerialMeterPort::Close()
{
    if (!FPort.isOpen())
        return;
    Notify(TSerialPortEvent::BeforeClose);
    if (FPort.bytesToWrite() > 0)
        FPort.waitForBytesWritten(100);
    FPort.close();
    ResetPackets();
    Notify(TSerialPortEvent::AfterClose);
}

bool TSerialMeterPort::Write(const QByteArray& bytes)
{
    if (!FPort.isOpen())
        return false;
    if (FPort.write(bytes) != bytes.size())
        return false;
    // Out at once, so a command written right before a close still leaves.
    FPort.flush();
    return true;
}

void TSerialMeterPort::PortError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    Notify(TSerialPortEvent::Error, FPort.errorString());
    // The device went away (unplugged, the other end of a pseudo-terminal gone): the port is of no
    // more use.
    if (error == QSerialPort::ResourceError && FPort.isOpen())
        Close();
}

void TSerialMeterPort::ReadAvailable()
{
    const QByteArray bytes = FPort.readAll();
    if (bytes.isEmpty())
        return;
    Notify(TSerialPortEvent::RxChar);
    DeliverReceived(bytes);
}

void TSerialMeterPort::DeliverReceived(const QByteArray& bytes)
{
    const bool wasOpen = FPort.isOpen();
    if (OnReceived)
        OnReceived(bytes);
    for (char byte : bytes) {
        const quint64 number = ++FBytesDelivered;
        for (size_t i = 0; i < FPackets.size(); ++i) {
            FPackets[i]->Feed(byte, number);
            // A packet's handler closed the port: the rest of the chunk goes with it.
            if (wasOpen && !FPort.isOpen())
                return;
        }
    }
}

void TSerialMeterPort::Attach(TReplyPacket* packet)
{
    FPackets.push_back(packet);
}

void TSerialMeterPort::Detach(TReplyPacket* packet)
{
    FPackets.erase(std::remove(FPackets.begin(), FPackets.end(), packet), FPackets.end());
}

void TSerialMeterPort::ResetPackets()
{
    for (TReplyPacket* packet : FPackets)
        packet->Reset();
}

// ---------------------------------------------------------------------------------------------------
// Packets

TReplyPacket::TReplyPacket(TSerialMeterPort& port) : FPort(port)
{
    FPort.Attach(this);
}

TReplyPacket::~TReplyPacket()
{
    if (!FPortGone)
        FPort.Detach(this);
}

void TReplyPacket::SetStartString(const QByteArray& start)
{
    FStart = start;
    Reset();
}

void TReplyPacket::SetEndString(const QByteArray& end, bool lastByteIsWildcard)
{
    FEnd = end;
    FEndWildcard = lastByteIsWildcard && !end.isEmpty();
    Reset();
}

bool TReplyPacket::IsArmed() const
{
    return FEnabled && !FStart.isEmpty() && FStart != DisarmedStartString;
}

void TReplyPacket::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    Reset();
}

void TReplyPacket::Reset()
{
    if (!FPortGone)
        FWatchFrom = FPort.FBytesDelivered + 1;
    FStarted = false;
    FWindow.clear();
    FData.clear();
}

bool TReplyPacket::EndReached() const
{
    const qsizetype n = FEnd.size();
    if (FData.size() - FStart.size() < n)
        return false;
    const qsizetype from = FData.size() - n;
    const qsizetype compared = FEndWildcard ? n - 1 : n;
    for (qsizetype i = 0; i < compared; ++i)
        if (FData.at(from + i) != FEnd.at(i))
            return false;
    return true;
}

void TReplyPacket::Feed(char byte, quint64 number)
{
    if (!IsArmed() || number < FWatchFrom)
        return;
    if (!FStarted) {
        FWindow.append(byte);
        if (FWindow.size() > FStart.size())
            FWindow.remove(0, 1);
        if (FWindow != FStart)
            return;
        FStarted = true;
        FData = FStart;
        FWindow.clear();
    } else {
        FData.append(byte);
    }
    if (FEnd.isEmpty() || EndReached()) {
        const QByteArray packet = FData;
        Reset();
        if (!FAutoEnable)
            FEnabled = false;
        if (OnPacket)
            OnPacket(packet);
    } else if (FData.size() >= MaxLength) {
        Reset();
    }
}
