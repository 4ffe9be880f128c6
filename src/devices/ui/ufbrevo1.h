#pragma once
// "Corvane Brevo-1": the meter window that detects the meter's port or uses the one chosen, imports
// the meter's memory after asking for its clock, and clears the memory and then sets the meter's clock.
// Each command arms a trigger of its own; a reply forgets it, so a trigger that fires later is ignored.

#include "brevo1form.h"
#include "brevo1protocol.h"
#include "sxserialport.h"

#include <QByteArray>
#include <QFile>
#include <QTimer>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TSpirometryRecord;

// The waits and triggers of the window; tests shorten them.
struct TBrevo1MeterTimings {
    double TickMs = 1000.0 / 18.2; // the triggers count in these
    int IdentifyTicks = 10;
    int ReplyTicks = 50;
    int DeferredDelay = 100;      // TDoSomething
    int LinkWatchInterval = 1000; // tcheckcommunicating
    int ClockWait = 5000;         // after the clock query and after the memory is cleared
};

class Tfbrevo1 : public TBrevo1Form
{
    Q_OBJECT
public:
    // What the armed trigger guards.
    enum : quint8 { stAwaitingAck = 0, stIdentify = 1, stAwaitingReply = 3, stUpdateRecordTime = 4 };

    static const QString CouldNotDetectMessage;
    static const QString CorruptedDataMessage;
    static const QString ClockResetMessage;

    explicit Tfbrevo1(QWidget* parent = nullptr);
    ~Tfbrevo1() override;

    static TBrevo1MeterTimings& Timings();
    // As the import window's: modal on the record inside one update bracket; the port is closed after.
    static TDateTime Execute(QWidget* owner, TSpirometryRecord& record);

    bool IsExchanging() const { return FBusy; }
    bool PortIsOpen() const { return comport.IsOpen(); }
    const TBrevo1ClockReset& GetClockReset() const { return FClockReset; }
    TDateTime GetMeterTime() const { return FMeterTime; }
    TDateTime GetComputerTime() const { return FComputerTime; }
    // The trace and log files of the port, in the application data folder.
    static QString TraceFileName();
    static QString LogFileName();

    void FormShow();
    void FormHide();
    // The system's serial ports, sorted; each item holds its port; the first is selected.
    void ListPorts();
    void actnAutoDetectExecute();
    void actnImportExecute();
    void actnClearMemoryExecute();

    QLabel* Label1;
    QComboBox* cbcomport;
    QPushButton* bautodetect;
    QPushButton* bimport;
    QPushButton* bclearmemory;
    QAction* actnAutoDetect;
    QAction* actnImport;
    QAction* actnClearMemory;

    TSerialMeterPort comport;
    TReplyPacket adpCheckComPort;
    TReplyPacket adpClockReset;
    TReplyPacket adpGetTime;
    TReplyPacket adpViewMemory;
    TReplyPacket adpupdaterecordtimeack;
    TReplyPacket adpclearmemoryack;
    TReplyPacket adpsettimeack;
    QTimer TDoSomething;
    QTimer tcheckcommunicating;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void ClosePort() override;

private:
    using TOperation = void (Tfbrevo1::*)();

    static bool IsPortAvailable(const QString& port);
    void SetBusy(bool busy);
    void Trace(const QString& line);
    void Log(const QString& line);
    void PortEvent(TSerialPortEvent event, const QString& text);
    void RunOnChosenPort(TOperation operation);
    void OpenChosenPort();
    void NextPort();
    void IdentifyOpenPort();
    void ImportStart();
    void ClearStart();
    void SendCommand(const QByteArray& commandText, quint8 state, int ticks);
    void Write(const QByteArray& bytes);
    static void Arm(TReplyPacket& ack);
    static void Disarm(TReplyPacket& ack);
    void StopExchange();
    void Defer(TOperation operation);

    void adpCheckComPortPacket();
    void adpClockResetPacket(const QByteArray& reply);
    void adpGetTimePacket(const QByteArray& reply);
    void adpViewMemoryPacket(const QByteArray& reply);
    void adpupdaterecordtimeackPacket();
    void adpclearmemoryackPacket();
    void adpsettimeackPacket();
    void comportTriggerTimer(int handle);
    void tcheckcommunicatingTimer();
    // Runs an event handler; an exception leaving it stops the exchange and is shown.
    void Guarded(const std::function<void()>& handler);

    bool FBusy = false;
    quint8 FState = stIdentify;
    int FTriggerHandle = -1;
    int FLastHandle = 0;
    int FPortIndex = -1;
    QString FChosenPort;
    TOperation FOnOpen = nullptr;
    TOperation FOnClose = nullptr;
    TOperation FDeferred = nullptr;
    TBrevo1ClockReset FClockReset;
    TDateTime FMeterTime = 0;
    TDateTime FComputerTime = 0;
    QFile FTraceFile;
    QFile FLogFile;
};
