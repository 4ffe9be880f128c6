/*
 * Finds the meter by itself and then reads or clears its memory. Both actions go through
 * StartSearch, which remembers the operation, lists the candidate ports and sends each an identify
 * command; the port that answers stays open and the remembered operation runs on it. A single
 * timer, ttimeout, guards whatever was sent last, and FState tells its handler and the packet
 * handlers what that was. An open port means that the window is busy: the actions are then
 * disabled and the window does not close.
 */
#include "ufbrevo1tcomport.h"

#include "ComponentUtils.h"
#include "HelpPages.h"
#include "Strings.h"
#include "WindowsAPI.h"
#include "personaldetailsfile.h"
#include "sxcp1252.h"
#include "sxmessagebox.h"
#include "sxstrings.h"
#include "uspirometryrecord.h"
#include "vornlists.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

const QString Tfbrevo1tcomport::NoDevicesMessage = QStringLiteral(
    "No Brevo-1 devices in remote mode found connected to the computer. Please ensure that the "
    "Brevo-1 is plugged in and is in remote mode");
const QString Tfbrevo1tcomport::TimeoutMessage =
    QStringLiteral("Timeout when communicating with the Brevo-1");
const QString Tfbrevo1tcomport::UnexpectedErrorMessage =
    QStringLiteral("Unexpected Error when communicating with the Brevo-1. If this continues please restart "
                   "Serix. Error returned: ");

namespace
{
// The meter's USB serial adapter names it so.
const QString MeterDeviceText = QStringLiteral("corvane model 6100");
} // namespace

// Shared by all instances and changeable through the reference; the waits and timeouts are read at
// each use.
TBrevo1ImportTimings& Tfbrevo1tcomport::Timings()
{
    static TBrevo1ImportTimings timings;
    return timings;
}

Tfbrevo1tcomport::Tfbrevo1tcomport(QWidget* parent)
    : TBrevo1Form(parent), cdpcheckcomport(comport), cdpviewmemory(comport), cdpgettime(comport),
      cdpclockreset(comport), cdpclearmemoryack(comport), cdpsettimeack(comport),
      cdpupdaterecordtimeack(comport)
{
    setWindowTitle(ShownText(QStringLiteral("Corvane Brevo-1 Import")));

    actnImport = new QAction(ShownText(QStringLiteral("Import Readings from Brevo-1")), this);
    actnImport->setObjectName(QStringLiteral("actnImport"));
    actnClear = new QAction(ShownText(QStringLiteral("Clear Brevo-1 memory")), this);
    actnClear->setObjectName(QStringLiteral("actnClear"));
    // This action has no caption and no button, so the shortcut is the way to reach it. Qt heeds a
    // shortcut only if its action belongs to a widget, hence the addAction below.
    actndebug = new QAction(this);
    actndebug->setObjectName(QStringLiteral("actndebug"));
    actndebug->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
    actndebug->setShortcutContext(Qt::WindowShortcut);
    addAction(actndebug);

    auto* layout = new QVBoxLayout(this);
    auto* portRow = new QHBoxLayout;
    lcomport = new QLabel(ShownText(QStringLiteral("COM Port")), this);
    cbcomport = new QComboBox(this);
    cbcomport->setMinimumContentsLength(24);
    lcomport->setBuddy(cbcomport);
    portRow->addWidget(lcomport);
    portRow->addWidget(cbcomport, 1);
    layout->addLayout(portRow);

    auto* actionRow = new QHBoxLayout;
    bimport = ActionButton(actnImport, this);
    bclearmemory = ActionButton(actnClear, this);
    actionRow->addWidget(bimport);
    actionRow->addWidget(bclearmemory);
    layout->addLayout(actionRow);

    layout->addWidget(mresults, 1);
    mtrace = new QPlainTextEdit(this);
    mtrace->setReadOnly(true);
    mtrace->setMinimumHeight(fontMetrics().lineSpacing() * 8);
    layout->addWidget(mtrace, 1);

    auto* bottomRow = new QHBoxLayout;
    bhelp = new QToolButton(this);
    bhelp->setDefaultAction(GetHelpAction());
    bhelp->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bottomRow->addWidget(bhelp);
    bottomRow->addStretch();
    Button1 = new QPushButton(ShownText(QStringLiteral("Finished")), this);
    Button1->setDefault(true);
    bottomRow->addWidget(Button1);
    layout->addLayout(bottomRow);

    ttimeout.setSingleShot(true);
    connect(&ttimeout, &QTimer::timeout, this, [this] { Guarded([this] { ttimeoutTimer(); }); });
    connect(actnImport, &QAction::triggered, this, [this] { Guarded([this] { actnImportExecute(); }); });
    connect(actnClear, &QAction::triggered, this, [this] { Guarded([this] { actnClearExecute(); }); });
    connect(actndebug, &QAction::triggered, this, [this] { actndebugExecute(); });
    connect(Button1, &QPushButton::clicked, this, [this] { SetModalResult(mrOK); });

    comport.SetDtrRtsOn(false);
    comport.OnEvent = [this](TSerialPortEvent event, const QString&) {
        // Each chunk received is traced below with its bytes.
        if (event != TSerialPortEvent::RxChar)
            AddTrace(SerialPortEventName(event));
        // The actions depend on nothing but whether the port is open, so these two events are the
        // ones that can change them.
        if (event == TSerialPortEvent::AfterOpen || event == TSerialPortEvent::AfterClose)
            UpdateActions();
    };
    comport.OnReceived = [this](const QByteArray& bytes) {
        // Received bytes are shown twice, first as Windows-1252 text and then in printable form,
        // where control bytes can be seen too.
        AddTrace(Cp1252ToUnicode(bytes));
        AddTrace(ToPrintableText(bytes));
    };
    for (TReplyPacket* packet : {&cdpcheckcomport, &cdpviewmemory, &cdpgettime, &cdpclockreset})
        packet->SetEndString(QByteArray(1, Brevo1ETX) + '?', true);
    // Kept disarmed at rest; ClearMemory sets the start string of its packet just before it sends
    // the command.
    for (TReplyPacket* packet : {&cdpclearmemoryack, &cdpsettimeack, &cdpupdaterecordtimeack})
        packet->Disarm();
    cdpcheckcomport.OnPacket = [this](const QByteArray& reply) {
        Guarded([&] { cdpcheckcomportPacket(reply); });
    };
    cdpviewmemory.OnPacket = [this](const QByteArray& reply) {
        Guarded([&] { cdpviewmemoryPacket(reply); });
    };
    cdpclearmemoryack.OnPacket = [this](const QByteArray&) {
        Guarded([this] { cdpclearmemoryackPacket(); });
    };
    UpdateActions();
}

Tfbrevo1tcomport::~Tfbrevo1tcomport()
{
    ttimeout.stop();
    comport.OnEvent = nullptr;
    comport.OnReceived = nullptr;
}

// An exception is shown but does not end the exchange: the port and the timer stay as they were,
// and a timer still running closes the port when it fires.
void Tfbrevo1tcomport::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Exception& e) {
        ShowMessage(e.Message());
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()));
    }
}

TDateTime Tfbrevo1tcomport::Execute(QWidget* owner, TSpirometryRecord& record)
{
    return GetCachedInstance<Tfbrevo1tcomport>()->ExecuteOn(owner, record);
}

void Tfbrevo1tcomport::ClosePort()
{
    // Stopped first, so that no timeout is handled for a port closed on purpose.
    ttimeout.stop();
    comport.Close();
}

void Tfbrevo1tcomport::showEvent(QShowEvent* event)
{
    FormShow();
    TBrevo1Form::showEvent(event);
}

void Tfbrevo1tcomport::FormShow()
{
    // The port list and the trace are shown from the start only under a debugger. Hidden, the list
    // still does its work: the search walks through its items by FPortIndex.
    const bool debugging = IsDebuggerPresent();
    cbcomport->setVisible(debugging);
    lcomport->setVisible(debugging);
    mtrace->setVisible(debugging);
    cdpgettime.SetStartString(Brevo1ReplyStart(Brevo1GetTime));
    cdpviewmemory.SetStartString(Brevo1ReplyStart(Brevo1ViewMemory));
    cdpcheckcomport.SetStartString(Brevo1ReplyStart(Brevo1Identify));
    cdpclockreset.SetStartString(Brevo1ReplyStart(Brevo1ClockResetQuery));
    SetHelpUrl(HelpPageLink(HelpPages::Brevo1Import));
    FRead.EarliestTime = 0;
    UpdateActions();
}

void Tfbrevo1tcomport::done(int result)
{
    // The window stays while it speaks to a meter.
    if (comport.IsOpen())
        return;
    TBrevo1Form::done(result);
}

void Tfbrevo1tcomport::UpdateActions()
{
    actnImport->setEnabled(!comport.IsOpen());
    actnClear->setEnabled(!comport.IsOpen());
}

void Tfbrevo1tcomport::actndebugExecute()
{
    // isHidden gives the widget's own setting even while its window is not on screen, which
    // isVisible would not. The label and the trace follow the list, so the three stay in step.
    const bool shown = cbcomport->isHidden();
    cbcomport->setVisible(shown);
    lcomport->setVisible(shown);
    mtrace->setVisible(shown);
}

void Tfbrevo1tcomport::AddTrace(const QString& line)
{
    mtrace->appendPlainText(line);
}

// ---------------------------------------------------------------------------------------------------
// Finding the meter

void Tfbrevo1tcomport::ListMeterPortsByWmi(QStringList& list)
{
    // Despite the name, the ports come from AvailableSerialPorts, and those whose description or
    // manufacturer contains the meter's text are kept. Both are lowered first because that text is
    // in lower case.
    const std::vector<TSerialPortDescription> ports = AvailableSerialPorts();
    const bool described = std::any_of(ports.begin(), ports.end(), [](const TSerialPortDescription& p) {
        return !p.Description.isEmpty() || !p.Manufacturer.isEmpty();
    });
    // Having no descriptions at all is different from having no match. If one port is described
    // but is not a meter, the list stays empty and no meter is reported; if none is described, the
    // exception makes the caller try every port.
    if (!described)
        throw ESerialPortError(QStringLiteral("The system describes none of its serial ports"));
    for (const TSerialPortDescription& port : ports)
        if (port.Description.toLower().contains(MeterDeviceText) ||
            port.Manufacturer.toLower().contains(MeterDeviceText))
            list << port.Path;
}

void Tfbrevo1tcomport::ListMeterPorts()
{
    cbcomport->clear();
    QStringList ports;
    // Without descriptions every port is a candidate, and the identify command has to tell which
    // one holds the meter.
    try {
        ListMeterPortsByWmi(ports);
    } catch (const Exception&) {
        ports.clear();
        for (const TSerialPortDescription& port : AvailableSerialPorts())
            ports << port.Path;
    }
    ports.sort(Qt::CaseInsensitive);
    cbcomport->addItems(ports);
    if (ports.isEmpty())
        ShowMessage(NoDevicesMessage);
}

// The port being tried goes by FPortIndex, not by the selection in the list, which is moved once
// the meter has answered.
QString Tfbrevo1tcomport::PortName() const
{
    return cbcomport->itemText(FPortIndex);
}

void Tfbrevo1tcomport::actnImportExecute()
{
    StartSearch(&Tfbrevo1tcomport::ReadMemory);
}

void Tfbrevo1tcomport::actnClearExecute()
{
    StartSearch(&Tfbrevo1tcomport::ClearMemory);
}

void Tfbrevo1tcomport::StartSearch(void (Tfbrevo1tcomport::*operation)())
{
    mresults->clear();
    mtrace->clear();
    // Run by cdpcheckcomportPacket once a port has answered; until then reading and clearing take
    // the same path.
    FPendingOperation = operation;
    ListMeterPorts();
    // ListMeterPorts has already told the user that there is no meter.
    if (cbcomport->count() == 0)
        return;
    FPortIndex = 0;
    FTries = 0;
    AddResult(QStringLiteral("Analysing ") + PortName());
    TryPort();
}

// The loop repeats just for ports that do not open. Once a port is open the identify command is
// sent and the method returns; from there the reply or the timeout carries on, and the timeout may
// call this method again for the same port or a later one. Running past the last port ends the
// search.
void Tfbrevo1tcomport::TryPort()
{
    while (FPortIndex < cbcomport->count()) {
        comport.SetPortName(PortName());
        try {
            comport.Open();
        } catch (const Exception& e) {
            // Not retried: the next port is tried at once.
            AddTrace(e.Message());
            MoveToNextPort();
            continue;
        }
        SendCommand(Brevo1CommandText(Brevo1Identify), stIdentify, Timings().IdentifyTimeout);
        return;
    }
    AddResult(NoDevicesMessage);
    ShowMessage(NoDevicesMessage);
}

// Only moves the index; opening the port is left to the caller. The tries are counted per port and
// so start again at 0. After the last port there is nothing to wait for.
void Tfbrevo1tcomport::MoveToNextPort()
{
    ++FPortIndex;
    FTries = 0;
    if (FPortIndex < cbcomport->count()) {
        AddResult(QStringLiteral("Analysing ") + PortName());
        Wait(Timings().NextPortWait);
    }
}

void Tfbrevo1tcomport::cdpcheckcomportPacket(const QByteArray&)
{
    // A late answer, arriving when the port is closed or another command has been sent, must not
    // start the operation.
    if (FState != stIdentify || !comport.IsOpen())
        return;
    // Stopped before the wait, or the identify timeout could fire during it and close the port
    // that was just found.
    ttimeout.stop();
    cbcomport->setCurrentIndex(FPortIndex);
    AddResult(QStringLiteral("Found ") + PortName());
    Wait(Timings().FoundWait);
    if (FPendingOperation)
        (this->*FPendingOperation)();
}

// ---------------------------------------------------------------------------------------------------
// The operations

void Tfbrevo1tcomport::ReadMemory()
{
    // Asks for the first record; the later ones are requested by the ACK in cdpviewmemoryPacket.
    FRead.RecordsRead = 0;
    SendCommand(Brevo1CommandText(Brevo1ViewMemory), stViewMemory, Timings().ReplyTimeout);
}

// Handles one reply of the reading loop. A corrupt reply is rejected and ends the reading, the end
// mark is acknowledged and ends it too, and anything else is added to the record and acknowledged,
// which brings the next reply.
void Tfbrevo1tcomport::cdpviewmemoryPacket(const QByteArray& reply)
{
    if (FState != stViewMemory || !comport.IsOpen())
        return;
    if (!ReplyIsValid(reply)) {
        SendByte(Brevo1Reject);
        // The timer is stopped before the message appears, so that a timeout does not report a
        // second failure while the user is reading.
        ttimeout.stop();
        ShowMessage(QStringLiteral("Invalid data returned by Brevo-1. First ") + IntToStr(FRead.RecordsRead) +
                    QStringLiteral(" records read successfully"));
        EndExchange(true);
        return;
    }
    if (IsEndOfMemory(reply)) {
        SendByte(Brevo1ACK);
        ttimeout.stop();
        ShowMessage(IntToStr(FRead.RecordsRead) + QStringLiteral(" readings loaded from the Brevo-1"));
        EndExchange(true);
        return;
    }
    try {
        if (FRecord)
            AddMemoryRecord(*FRecord, reply, FRead);
    } catch (const Exception& e) {
        // The record is passed over; the meter goes on to the next one.
        AddResult(e.Message());
    }
    // SendByte leaves the state and the timer alone, so both are set by hand here. Restarting
    // before the ACK gives the next record the full time, however long this one took to add.
    ttimeout.stop();
    FState = stViewMemory;
    ttimeout.setInterval(Timings().ReplyTimeout);
    ttimeout.start();
    SendByte(Brevo1ACK);
}

void Tfbrevo1tcomport::ClearMemory()
{
    // Set before the command goes out, so that the packet is listening when the ACK comes.
    cdpclearmemoryack.SetStartString(QByteArray(1, Brevo1ACK));
    SendCommand(Brevo1CommandText(Brevo1ClearMemory), stClearMemory, Timings().ReplyTimeout);
}

void Tfbrevo1tcomport::cdpclearmemoryackPacket()
{
    // Disarmed even when the ACK is then ignored, so that a later ACK is not taken for the end of
    // a clearing.
    cdpclearmemoryack.Disarm();
    if (FState != stClearMemory || !comport.IsOpen())
        return;
    AddResult(QStringLiteral("Memory Cleared"));
    ttimeout.stop();
    EndExchange(true);
}

// Closes the port, first sending the close command if asked, and returns false if an exception got
// in the way. No packet handler acts in stClosing: the meter gets a fixed wait, and a timer that
// still fires afterwards ends in the default case of ttimeoutTimer.
bool Tfbrevo1tcomport::EndExchange(bool sendClose)
{
    try {
        if (sendClose) {
            SendCommand(Brevo1CommandText(Brevo1Close), stClosing, Timings().CloseTimeout);
            Wait(Timings().CloseWait);
        }
        comport.Close();
        return true;
    } catch (const Exception& e) {
        ShowMessage(UnexpectedErrorMessage + e.Message());
    } catch (const std::exception& e) {
        ShowMessage(UnexpectedErrorMessage + QString::fromUtf8(e.what()));
    }
    return false;
}

// Closes the port before deciding what to do next, so a retry opens it afresh. The close command
// is left out because the meter is not answering, and because sending it would set FState to
// stClosing and lose what had timed out. If closing fails, nothing is retried.
void Tfbrevo1tcomport::ttimeoutTimer()
{
    ttimeout.stop();
    if (!EndExchange(false))
        return;
    switch (FState) {
    case stIdentify:
        // With IdentifyAttempts at 3, the first two timeouts leave FTries at 1 and 2 and the same
        // port is tried again; the third makes it 3, so the search moves on and the count returns
        // to 0.
        if (++FTries >= Timings().IdentifyAttempts)
            MoveToNextPort();
        TryPort();
        break;
    case stClearMemory:
        // Clearing has to withdraw its ACK packet as well; after that it reports the timeout just
        // as reading does.
        cdpclearmemoryack.Disarm();
        [[fallthrough]];
    case stViewMemory:
        AddResult(TimeoutMessage);
        ShowMessage(TimeoutMessage);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Sending

void Tfbrevo1tcomport::SendCommand(const QByteArray& commandText, quint8 state, int interval)
{
    // The timer of the previous command is stopped before FState changes, so an old timeout is not
    // judged by the new state. The new one starts before the write: if writing throws, the timer
    // still runs out and closes the port.
    const QByteArray frame = Brevo1AppendChecksum(commandText);
    ttimeout.stop();
    FState = state;
    ttimeout.setInterval(interval);
    ttimeout.start();
    Write(frame);
}

// For the single-byte answers ACK and reject, which go out without a checksum.
void Tfbrevo1tcomport::SendByte(char byte)
{
    Write(QByteArray(1, byte));
}

void Tfbrevo1tcomport::Write(const QByteArray& bytes)
{
    // Traced before it is written, so bytes whose sending fails still appear in the trace.
    AddTrace(QStringLiteral("To Brevo-1: ") + ToPrintableText(bytes));
    comport.Write(bytes);
}
