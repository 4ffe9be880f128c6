/*
 * Talks to the meter as a chain of events. An action picks a port and leaves its operation in
 * FOnOpen; the port's open event starts that operation, which sends a command, and the handler of
 * the reply sends the next one. SendCommand gives each command a numbered trigger that the reply
 * handlers forget, so silence ends the exchange or, during detection, leads on to the next port.
 * FBusy disables the actions and keeps the window open meanwhile. An exception in a handler ends
 * in Guarded, which stops the exchange and shows the message.
 */
#include "ufbrevo1.h"

#include "ComponentUtils.h"
#include "Strings.h"
#include "WindowsAPI.h"
#include "sxdatetime.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "sxstrings.h"
#include "ufbrevo1tcomport.h"
#include "uspirometryrecord.h"
#include "vornlists.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

const QString Tfbrevo1::CouldNotDetectMessage =
    QStringLiteral("Could not detect an Brevo-1 connected to this computer");
const QString Tfbrevo1::CorruptedDataMessage =
    QStringLiteral("Corrupted data returned from the Brevo-1. Please try again.");
const QString Tfbrevo1::ClockResetMessage =
    QStringLiteral("Date and time on Brevo-1 has been reset to default values. Attempting to compensate for "
                   "affected records.");

// One set of timings serves every instance of the window. It is returned by reference, so a
// changed value holds from the next time it is read.
TBrevo1MeterTimings& Tfbrevo1::Timings()
{
    static TBrevo1MeterTimings timings;
    return timings;
}

QString Tfbrevo1::TraceFileName()
{
    return GetAppDataFolder() + QStringLiteral("/Serix/apro.TRC");
}

QString Tfbrevo1::LogFileName()
{
    return GetAppDataFolder() + QStringLiteral("/Serix/apro.LOG");
}

Tfbrevo1::Tfbrevo1(QWidget* parent)
    : TBrevo1Form(parent), adpCheckComPort(comport), adpClockReset(comport), adpGetTime(comport),
      adpViewMemory(comport), adpupdaterecordtimeack(comport), adpclearmemoryack(comport),
      adpsettimeack(comport)
{
    setWindowTitle(ShownText(QStringLiteral("Corvane Brevo-1")));

    actnAutoDetect = new QAction(ShownText(QStringLiteral("Auto Detect COM Port")), this);
    actnImport = new QAction(ShownText(QStringLiteral("Import Readings From Brevo-1")), this);
    actnClearMemory = new QAction(ShownText(QStringLiteral("Clear Brevo-1 Memory")), this);

    auto* layout = new QVBoxLayout(this);
    auto* portRow = new QHBoxLayout;
    Label1 = new QLabel(ShownText(QStringLiteral("COM Port")), this);
    cbcomport = new QComboBox(this);
    cbcomport->setMinimumContentsLength(24);
    Label1->setBuddy(cbcomport);
    bautodetect = ActionButton(actnAutoDetect, this);
    portRow->addWidget(Label1);
    portRow->addWidget(cbcomport, 1);
    portRow->addWidget(bautodetect);
    layout->addLayout(portRow);
    auto* actionRow = new QHBoxLayout;
    bimport = ActionButton(actnImport, this);
    bclearmemory = ActionButton(actnClearMemory, this);
    actionRow->addWidget(bimport);
    actionRow->addWidget(bclearmemory);
    layout->addLayout(actionRow);
    // The results box is not created here: it comes from the base form and is only placed in this
    // layout.
    layout->addWidget(mresults, 1);

    // This window's clock is set to UTC by the window itself: times go to local time as the import
    // window's do, and an impossible one stops the read.
    FRead.RaiseOnInvalidTime = true;

    TDoSomething.setSingleShot(true);
    TDoSomething.setInterval(Timings().DeferredDelay);
    connect(&TDoSomething, &QTimer::timeout, this, [this] {
        Guarded([this] {
            // The slot is emptied before the operation runs, so an operation that defers another
            // one does not have it wiped afterwards.
            if (TOperation operation = std::exchange(FDeferred, nullptr))
                (this->*operation)();
        });
    });
    connect(&tcheckcommunicating, &QTimer::timeout, this,
            [this] { Guarded([this] { tcheckcommunicatingTimer(); }); });
    connect(actnAutoDetect, &QAction::triggered, this,
            [this] { Guarded([this] { actnAutoDetectExecute(); }); });
    connect(actnImport, &QAction::triggered, this, [this] { Guarded([this] { actnImportExecute(); }); });
    connect(actnClearMemory, &QAction::triggered, this,
            [this] { Guarded([this] { actnClearMemoryExecute(); }); });

    comport.SetDtrRtsOn(true);
    comport.OnEvent = [this](TSerialPortEvent event, const QString& text) { PortEvent(event, text); };
    comport.OnReceived = [this](const QByteArray& bytes) {
        Trace(QStringLiteral("From Brevo-1: ") + ToPrintableText(bytes));
    };
    // All three acknowledgements are the same single ACK byte, so the packets cannot be told apart
    // by content. They start disabled, and each is enabled just for its own step of clearing the
    // memory.
    for (TReplyPacket* ack : {&adpupdaterecordtimeack, &adpclearmemoryack, &adpsettimeack}) {
        ack->SetStartString(QByteArray(1, Brevo1ACK));
        ack->SetAutoEnable(false);
        Disarm(*ack);
    }
    adpCheckComPort.OnPacket = [this](const QByteArray&) { Guarded([this] { adpCheckComPortPacket(); }); };
    adpClockReset.OnPacket = [this](const QByteArray& r) { Guarded([&] { adpClockResetPacket(r); }); };
    adpGetTime.OnPacket = [this](const QByteArray& r) { Guarded([&] { adpGetTimePacket(r); }); };
    adpViewMemory.OnPacket = [this](const QByteArray& r) { Guarded([&] { adpViewMemoryPacket(r); }); };
    adpupdaterecordtimeack.OnPacket = [this](const QByteArray&) {
        Guarded([this] { adpupdaterecordtimeackPacket(); });
    };
    adpclearmemoryack.OnPacket = [this](const QByteArray&) {
        Guarded([this] { adpclearmemoryackPacket(); });
    };
    adpsettimeack.OnPacket = [this](const QByteArray&) { Guarded([this] { adpsettimeackPacket(); }); };
    SetBusy(false);
}

Tfbrevo1::~Tfbrevo1()
{
    // The trace and log files are declared after the port and so are destroyed before it. With the
    // callbacks cleared, nothing the port reports while it is destroyed can reach them.
    comport.OnEvent = nullptr;
    comport.OnReceived = nullptr;
}

// The exchange is stopped before the message is shown, so the port is closed and the actions are
// enabled again by the time the user reads it.
void Tfbrevo1::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
        return;
    } catch (const Exception& e) {
        StopExchange();
        ShowMessage(e.Message());
    } catch (const std::exception& e) {
        StopExchange();
        ShowMessage(QString::fromUtf8(e.what()));
    }
}

TDateTime Tfbrevo1::Execute(QWidget* owner, TSpirometryRecord& record)
{
    return GetCachedInstance<Tfbrevo1>()->ExecuteOn(owner, record);
}

void Tfbrevo1::ClosePort()
{
    // Closing reports AfterClose, which would start an operation still waiting in FOnClose.
    FOnClose = nullptr;
    comport.Close();
}

// ---------------------------------------------------------------------------------------------------
// Showing and hiding

void Tfbrevo1::showEvent(QShowEvent* event)
{
    FormShow();
    TBrevo1Form::showEvent(event);
}

void Tfbrevo1::hideEvent(QHideEvent* event)
{
    FormHide();
    TBrevo1Form::hideEvent(event);
}

void Tfbrevo1::FormShow()
{
    const QByteArray end = QByteArray(1, Brevo1ETX) + '?';
    adpCheckComPort.SetStartString(Brevo1ReplyStart(Brevo1Identify));
    adpClockReset.SetStartString(Brevo1ReplyStart(Brevo1ClockResetQuery));
    adpGetTime.SetStartString(Brevo1ReplyStart(Brevo1GetTime));
    adpViewMemory.SetStartString(Brevo1ReplyStart(Brevo1ViewMemory));
    for (TReplyPacket* packet : {&adpCheckComPort, &adpClockReset, &adpGetTime, &adpViewMemory})
        packet->SetEndString(end, true);

    // Opening a QFile does not create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(TraceFileName()).path());
    FTraceFile.close();
    FTraceFile.setFileName(TraceFileName());
    // The trace is emptied at each showing and covers that one alone; the log below is appended to
    // and grows from one showing to the next.
    FTraceFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    FLogFile.close();
    FLogFile.setFileName(LogFileName());
    FLogFile.open(QIODevice::WriteOnly | QIODevice::Append);

    ListPorts();
    SetBusy(false);
    mresults->clear();
    FRead.EarliestTime = 0;
    // Read again here because the timings may have changed since the constructor ran; a cached
    // window would otherwise keep the old delay.
    TDoSomething.setInterval(Timings().DeferredDelay);
    tcheckcommunicating.start(Timings().LinkWatchInterval);
}

// Order matters: the waiting operations and the trigger number are cleared before the port closes,
// so the close event starts nothing and a trigger still on its way is ignored. The files are
// closed last, so the closing of the port is still logged.
void Tfbrevo1::FormHide()
{
    tcheckcommunicating.stop();
    TDoSomething.stop();
    FDeferred = nullptr;
    FOnOpen = FOnClose = nullptr;
    FTriggerHandle = -1;
    comport.Close();
    SetBusy(false);
    FTraceFile.close();
    FLogFile.close();
}

void Tfbrevo1::done(int result)
{
    // The request to close is dropped, not postponed: once the exchange is over, the user has to
    // close the window again.
    if (FBusy)
        return;
    TBrevo1Form::done(result);
}

void Tfbrevo1::SetBusy(bool busy)
{
    FBusy = busy;
    for (QAction* action : {actnAutoDetect, actnImport, actnClearMemory})
        action->setEnabled(!busy);
}

void Tfbrevo1::Trace(const QString& line)
{
    if (FTraceFile.isOpen()) {
        FTraceFile.write(line.toUtf8() + '\n');
        // Flushed line by line, so the file can be read while the exchange is still running.
        FTraceFile.flush();
    }
}

void Tfbrevo1::Log(const QString& line)
{
    if (FLogFile.isOpen()) {
        FLogFile.write(
            (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line).toUtf8() +
            '\n');
        FLogFile.flush();
    }
}

// Continues an operation that had to wait for the port. To import over a port already open,
// FOnClose holds OpenChosenPort and FOnOpen holds ImportStart: the close event opens the chosen
// port, and the open event then sends the first command. Each slot is emptied before its operation
// runs, because that operation may fill it again.
void Tfbrevo1::PortEvent(TSerialPortEvent event, const QString& text)
{
    Log(comport.GetPortName() + QLatin1Char(' ') + SerialPortEventName(event) +
        (text.isEmpty() ? QString() : QStringLiteral(": ") + text));
    if (event == TSerialPortEvent::AfterOpen) {
        if (TOperation operation = std::exchange(FOnOpen, nullptr))
            (this->*operation)();
    } else if (event == TSerialPortEvent::AfterClose) {
        if (TOperation operation = std::exchange(FOnClose, nullptr))
            (this->*operation)();
    }
}

// ---------------------------------------------------------------------------------------------------
// Ports

bool Tfbrevo1::IsPortAvailable(const QString& port)
{
    // A port counts as available when its device path exists and the system also lists it; the
    // cheap file check comes first.
    if (port.isEmpty() || !QFileInfo::exists(port))
        return false;
    const std::vector<TSerialPortDescription> ports = AvailableSerialPorts();
    return std::any_of(ports.begin(), ports.end(),
                       [&](const TSerialPortDescription& p) { return p.Path == port; });
}

void Tfbrevo1::ListPorts()
{
    cbcomport->clear();
    QStringList ports;
    for (const TSerialPortDescription& port : AvailableSerialPorts())
        if (QFileInfo::exists(port.Path))
            ports << port.Path;
    ports.sort(Qt::CaseInsensitive);
    for (const QString& port : ports)
        cbcomport->addItem(port, port);
    if (!ports.isEmpty())
        cbcomport->setCurrentIndex(0);
}

// The port is kept in FChosenPort because the opening may happen later, from the close event, and
// an operation takes no arguments. FOnOpen has to be set before the port is closed or opened,
// since those events look for it.
void Tfbrevo1::RunOnChosenPort(TOperation operation)
{
    FChosenPort = cbcomport->currentData().toString();
    if (FChosenPort.isEmpty()) {
        ShowMessage(CouldNotDetectMessage);
        return;
    }
    FOnOpen = operation;
    if (comport.IsOpen()) {
        FOnClose = &Tfbrevo1::OpenChosenPort;
        comport.Close();
    } else {
        OpenChosenPort();
    }
}

void Tfbrevo1::OpenChosenPort()
{
    // The list may be older than the click, so the port is checked again. The waiting operation is
    // dropped on failure; otherwise it would run at the next opening, whatever that was for.
    if (!IsPortAvailable(FChosenPort)) {
        FOnOpen = nullptr;
        ShowMessage(FChosenPort + QStringLiteral(" is no longer available, please try another port."));
        return;
    }
    comport.SetPortName(FChosenPort);
    AddResult(QStringLiteral("Using ") + FChosenPort);
    comport.Open();
}

// ---------------------------------------------------------------------------------------------------
// Auto detection

void Tfbrevo1::actnAutoDetectExecute()
{
    mresults->clear();
    ListPorts();
    FOnOpen = FOnClose = nullptr;
    comport.Close();
    // One before the first item, since NextPort begins at FPortIndex + 1.
    FPortIndex = -1;
    NextPort();
}

// Moves detection on to the next available port. With three ports listed and the first one gone,
// FPortIndex goes from -1 to 1, and after a silent port from 1 to 2; when next reaches 3 the
// search ends with the message. A port that fails to open leads to a nested call, but FPortIndex
// has advanced by then, so the nesting is no deeper than the list is long.
void Tfbrevo1::NextPort()
{
    int next = FPortIndex + 1;
    while (next < cbcomport->count() && !IsPortAvailable(cbcomport->itemData(next).toString()))
        ++next;
    if (next >= cbcomport->count()) {
        StopExchange();
        ShowMessage(CouldNotDetectMessage);
        return;
    }
    FPortIndex = next;
    FOnClose = nullptr;
    comport.Close();
    comport.SetPortName(cbcomport->itemData(next).toString());
    FOnOpen = &Tfbrevo1::IdentifyOpenPort;
    try {
        comport.Open();
    } catch (const ESerialPortError& e) {
        // A port that does not open holds no meter we could speak to.
        FOnOpen = nullptr;
        Log(e.Message());
        NextPort();
    }
}

void Tfbrevo1::IdentifyOpenPort()
{
    AddResult(QStringLiteral("Analysing ") + comport.GetPortName());
    // With the default timings this waits 10 ticks of 1000 / 18.2 ms, rounded to 549 ms, before
    // the next port gets its turn.
    SendCommand(Brevo1CommandText(Brevo1Identify), stIdentify, Timings().IdentifyTicks);
}

// An answer ends the search, as forgetting the trigger keeps NextPort from being called. The port
// stays open; RunOnChosenPort closes it before the next operation.
void Tfbrevo1::adpCheckComPortPacket()
{
    FTriggerHandle = -1;
    if (FState != stIdentify)
        return;
    const int item = cbcomport->findData(comport.GetPortName());
    if (item >= 0)
        cbcomport->setCurrentIndex(item);
    SetBusy(false);
    AddResult(QStringLiteral("Found ") + comport.GetPortName());
}

// ---------------------------------------------------------------------------------------------------
// Import

void Tfbrevo1::actnImportExecute()
{
    mresults->clear();
    // Forgets what an earlier import learned, so an import that fails early does not show the old
    // answer.
    FClockReset = TBrevo1ClockReset();
    RunOnChosenPort(&Tfbrevo1::ImportStart);
}

void Tfbrevo1::ImportStart()
{
    SendCommand(Brevo1CommandText(Brevo1ClockResetQuery), stAwaitingReply, Timings().ReplyTicks);
}

void Tfbrevo1::adpClockResetPacket(const QByteArray& reply)
{
    FTriggerHandle = -1;
    if (!ReplyIsValid(reply)) {
        StopExchange();
        ShowMessage(CorruptedDataMessage);
        return;
    }
    // The reply is kept for GetClockReset. A reset is reported in the results but does not stop
    // the import.
    FClockReset = ReadClockReset(reply);
    if (FClockReset.Reset)
        AddResult(ClockResetMessage);
    SendCommand(Brevo1CommandText(Brevo1GetTime), stAwaitingReply, Timings().ReplyTicks);
}

void Tfbrevo1::adpGetTimePacket(const QByteArray& reply)
{
    // Forgotten before the wait below: by default the trigger runs 2747 ms and the wait 5000 ms,
    // so a trigger firing during the wait would end the exchange as a timeout.
    FTriggerHandle = -1;
    if (!ReplyIsValid(reply)) {
        StopExchange();
        ShowMessage(CorruptedDataMessage);
        return;
    }
    FMeterTime = ReadMeterTime(reply);
    // Taken right after the meter's time is read and before the wait, so the two times belong to
    // the same moment.
    FComputerTime = Now();
    Wait(Timings().ClockWait);
    FRead.RecordsRead = 0;
    SendCommand(Brevo1CommandText(Brevo1ViewMemory), stAwaitingReply, Timings().ReplyTicks);
}

// Called once for each memory record and once for the end mark. Acknowledging a record asks for
// the next one, so this handler and SendCommand form the reading loop, and each record gets a time
// limit of its own. A corrupt reply is rejected and ends the import, but the records added before
// it stay.
void Tfbrevo1::adpViewMemoryPacket(const QByteArray& reply)
{
    FTriggerHandle = -1;
    if (!ReplyIsValid(reply)) {
        Write(QByteArray(1, Brevo1Reject));
        ShowMessage(QStringLiteral("Invalid data returned by Brevo-1. First ") + IntToStr(FRead.RecordsRead) +
                    QStringLiteral(" records read successfully"));
        SetBusy(false);
        return;
    }
    if (IsEndOfMemory(reply)) {
        Write(QByteArray(1, Brevo1ACK));
        ShowMessage(IntToStr(FRead.RecordsRead) + QStringLiteral(" readings loaded from the Brevo-1"));
        SetBusy(false);
        return;
    }
    // The meter gets its ACK also when the record does not convert; the exception then stops the
    // exchange.
    RunThenClose(
        [&] {
            // With no record to fill, the replies are still acknowledged and the meter's memory is
            // run through without storing anything.
            if (FRecord)
                AddMemoryRecord(*FRecord, reply, FRead);
        },
        [&] { SendCommand(QByteArray(1, Brevo1ACK), stAwaitingReply, Timings().ReplyTicks); });
}

// ---------------------------------------------------------------------------------------------------
// Clearing the memory and setting the clock

void Tfbrevo1::actnClearMemoryExecute()
{
    RunOnChosenPort(&Tfbrevo1::ClearStart);
}

void Tfbrevo1::ClearStart()
{
    mresults->clear();
    // Enabled before the command is sent, so that even an immediate ACK finds its packet
    // listening.
    Arm(adpupdaterecordtimeack);
    SendCommand(Brevo1CommandText(Brevo1UpdateRecordTime, Brevo1UpdateRecordTimeParameters),
                stUpdateRecordTime, Timings().ReplyTicks);
}

// Second of three steps: the record time, the memory and then the clock, each started by the ACK
// of the one before.
void Tfbrevo1::adpupdaterecordtimeackPacket()
{
    FTriggerHandle = -1;
    // Left enabled, this packet would also take the ACK meant for the next command.
    Disarm(adpupdaterecordtimeack);
    SendCommand(Brevo1CommandText(Brevo1ClearMemory), stAwaitingAck, Timings().ReplyTicks);
    Arm(adpclearmemoryack);
}

void Tfbrevo1::adpclearmemoryackPacket()
{
    FTriggerHandle = -1;
    Disarm(adpclearmemoryack);
    Wait(Timings().ClockWait);
    Arm(adpsettimeack);
    AddResult(QStringLiteral("Sending current time to Brevo-1"));
    // The time is read after the wait, as the command is built, so the meter is not set to a time
    // that is already seconds old.
    SendCommand(Brevo1CommandText(Brevo1SetTime, Brevo1SetTimeParameters(QDateTime::currentDateTimeUtc())),
                stAwaitingAck, Timings().ReplyTicks);
}

void Tfbrevo1::adpsettimeackPacket()
{
    FTriggerHandle = -1;
    Disarm(adpsettimeack);
    SetBusy(false);
    // Reported after the clock's ACK, so it stands for the whole sequence and not for the clearing
    // alone.
    AddResult(QStringLiteral("Memory Cleared."));
}

// ---------------------------------------------------------------------------------------------------
// Sending, triggers and the end of an exchange

void Tfbrevo1::SendCommand(const QByteArray& commandText, quint8 state, int ticks)
{
    // A single byte (the ACK of a memory record) goes as it is.
    const QByteArray bytes = commandText.size() == 1 ? commandText : Brevo1AppendChecksum(commandText);
    FState = state;
    // Numbers are not reused while the window lives. The trigger carries its own number, and
    // FTriggerHandle holds the one that still counts, so forgetting a trigger needs no timer to be
    // stopped.
    const int handle = ++FLastHandle;
    FTriggerHandle = handle;
    QTimer::singleShot(qRound(ticks * Timings().TickMs), this,
                       [this, handle] { Guarded([this, handle] { comportTriggerTimer(handle); }); });
    // The trigger is in place before the bytes go out, so a reply always has a current number to
    // forget.
    Write(bytes);
    SetBusy(true);
}

void Tfbrevo1::Write(const QByteArray& bytes)
{
    Trace(QStringLiteral("To Brevo-1: ") + ToPrintableText(bytes));
    comport.Write(bytes);
}

void Tfbrevo1::Arm(TReplyPacket& ack)
{
    ack.SetEnabled(true);
}

void Tfbrevo1::Disarm(TReplyPacket& ack)
{
    ack.SetEnabled(false);
}

// Say command 7 is answered and command 8 goes out: trigger 7 still fires but finds 8 in
// FTriggerHandle and returns. Only the trigger of the latest unanswered command gets past this
// test.
void Tfbrevo1::comportTriggerTimer(int handle)
{
    if (handle != FTriggerHandle)
        return;
    FTriggerHandle = -1;
    if (FState == stIdentify) {
        // Silence here just means that no meter is on this port, so the search goes on, after a
        // short delay and outside the trigger's own handler.
        Defer(&Tfbrevo1::NextPort);
        return;
    }
    // Also while UT awaits its ACK: the exchange ends, so the window can close.
    StopExchange();
    ShowMessage(Tfbrevo1tcomport::TimeoutMessage);
}

// There is room for one deferred operation: a second call before the timer fires replaces the
// first and starts the delay again.
void Tfbrevo1::Defer(TOperation operation)
{
    FDeferred = operation;
    TDoSomething.start();
}

// Brings the window back to rest from any point of an exchange. The waiting operations are cleared
// before the port closes, because closing reports AfterClose and would start one of them.
void Tfbrevo1::StopExchange()
{
    FTriggerHandle = -1;
    FOnOpen = FOnClose = nullptr;
    FDeferred = nullptr;
    TDoSomething.stop();
    for (TReplyPacket* ack : {&adpupdaterecordtimeack, &adpclearmemoryack, &adpsettimeack})
        Disarm(*ack);
    comport.Close();
    SetBusy(false);
}

void Tfbrevo1::tcheckcommunicatingTimer()
{
    // Catches an adapter pulled out during an exchange without waiting for the trigger. The list
    // is rebuilt so that the lost port is no longer offered.
    if (FBusy && (!comport.IsOpen() || !IsPortAvailable(comport.GetPortName()))) {
        StopExchange();
        ListPorts();
    }
}
