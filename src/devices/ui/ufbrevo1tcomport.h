#pragma once
// "Corvane Brevo-1 Import": finds a Brevo-1 in remote mode on the serial ports, then reads its memory
// into the record or clears it. One timer guards every command; what its expiry means depends on the
// state the last command was sent with.

#include "DeviceServices.h"
#include "brevo1form.h"
#include "brevo1protocol.h"
#include "sxserialport.h"

#include <QByteArray>
#include <QStringList>
#include <QTimer>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TSpirometryRecord;

// Every wait and timeout of the window, in milliseconds; tests shorten them.
struct TBrevo1ImportTimings {
    int IdentifyTimeout = 100;
    int IdentifyAttempts = 51; // per port, each on the port opened afresh
    int FoundWait = 2000;
    int NextPortWait = 1000;
    int ReplyTimeout = 1000; // VM and CM
    int CloseTimeout = 100;  // XR
    int CloseWait = 100;
};

class Tfbrevo1tcomport : public TBrevo1Form
{
    Q_OBJECT
public:
    // What the armed timeout guards.
    enum : quint8 { stClearMemory = 0, stIdentify = 1, stViewMemory = 2, stClosing = 3 };

    static const QString NoDevicesMessage;
    static const QString TimeoutMessage;
    static const QString UnexpectedErrorMessage;

    explicit Tfbrevo1tcomport(QWidget* parent = nullptr);
    ~Tfbrevo1tcomport() override;

    static TBrevo1ImportTimings& Timings();

    // Runs the window modally on the record inside one update bracket; the earliest time of the
    // readings read, 0 when none.
    static TDateTime Execute(QWidget* owner, TSpirometryRecord& record);

    bool PortIsOpen() const { return comport.IsOpen(); }

    void FormShow();
    void actnImportExecute();
    void actnClearExecute();
    void actndebugExecute();
    // Fills cbcomport with the meters' ports; shows NoDevicesMessage when there are none.
    void ListMeterPorts();
    // Adds the ports of connected meters, found by their description or manufacturer. Raises when the
    // system describes no port at all.
    static void ListMeterPortsByWmi(QStringList& list);

    QLabel* lcomport;
    QComboBox* cbcomport;
    QPushButton* bimport;
    QPushButton* bclearmemory;
    QPlainTextEdit* mtrace;
    QPushButton* Button1;
    QToolButton* bhelp;
    QAction* actnImport;
    QAction* actnClear;
    QAction* actndebug;

    TSerialMeterPort comport;
    TReplyPacket cdpcheckcomport;
    TReplyPacket cdpviewmemory;
    TReplyPacket cdpgettime;
    TReplyPacket cdpclockreset;
    TReplyPacket cdpclearmemoryack;
    TReplyPacket cdpsettimeack;
    TReplyPacket cdpupdaterecordtimeack;
    QTimer ttimeout;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void ClosePort() override;

private:
    void UpdateActions();
    void AddTrace(const QString& line);
    void StartSearch(void (Tfbrevo1tcomport::*operation)());
    void TryPort();
    void MoveToNextPort();
    QString PortName() const;
    void ReadMemory();
    void ClearMemory();
    bool EndExchange(bool sendClose);
    void SendCommand(const QByteArray& commandText, quint8 state, int interval);
    void SendByte(char byte);
    void Write(const QByteArray& bytes);

    void cdpcheckcomportPacket(const QByteArray& reply);
    void cdpviewmemoryPacket(const QByteArray& reply);
    void cdpclearmemoryackPacket();
    void ttimeoutTimer();
    // Runs an event handler; an exception leaving it is shown, as the application shows it.
    void Guarded(const std::function<void()>& handler);

    void (Tfbrevo1tcomport::*FPendingOperation)() = nullptr;
    quint8 FState = stIdentify;
    int FPortIndex = 0;
    int FTries = 0;
};

// The data sheet's meter import, as src/app registers it.
class TBrevo1TComPortImport : public Ifbrevo1tcomport
{
public:
    TDateTime Execute(QWidget* owner, TSpirometryRecord& record) override
    {
        return Tfbrevo1tcomport::Execute(owner, record);
    }
};
