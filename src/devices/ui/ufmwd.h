#pragma once
// "Clement Clarke Mini Wright Digital Import": the meter program "Serixmwd" beside this program talks to
// the meter and writes its answer into the exchange file; the window starts it, waits until the child it
// started ends (20 s at most) and reads the file into the record or shows its message.

#include "DeviceServices.h"
#include "brevo1form.h"
#include "mwdexchange.h"

#include <QTimer>

#include <memory>

class QLabel;
class QProcess;
class QPushButton;
class QToolButton;
class TSpirometryRecord;

// The waits of the window, in milliseconds; tests shorten them.
struct TMwdTimings {
    int Timeout = 20000;
    int Poll = 50;
    int StartWait = 1000;
};

class Tfmwd : public TBrevo1Form
{
    Q_OBJECT
public:
    static const QString LaunchFailure;
    static const QString TimeoutMessage;

    explicit Tfmwd(QWidget* parent = nullptr);
    ~Tfmwd() override;

    static TMwdTimings& Timings();
    // The meter program; empty for "Serixmwd" in the program's folder.
    static QString& MeterProgram();
    static QString MeterProgramPath();
    // "mwd.xml" in the folder "Serix" of the user's application-data folder.
    static QString ExchangeFileName();

    // Runs the window modally on the record inside one update bracket; the earliest time of the
    // readings found, 0 when none.
    static TDateTime Execute(QWidget* owner, TSpirometryRecord& record);

    // While the meter program this window started runs.
    bool MeterProgramRunning() const;

    void FormShow();
    void Button1Click();
    void Button2Click();

    QLabel* Image1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QToolButton* bhelp;
    QTimer ttimeout;
    QTimer texe;
    QTimer tdelete;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Stops the timers and ends a meter program still running.
    void ClosePort() override;

private:
    void StartMeterProgram(const QString& operation, const QString& deleteFailureEnd, QTimer& poll);
    // True while the child runs; otherwise stops the polls and the timeout and ends the busy state.
    bool StillRunning(QTimer& poll);
    void texeTimer();
    void tdeleteTimer();
    void ttimeoutTimer();
    void EndMeterProgram();
    TMwdReadState ReadState();

    std::unique_ptr<QProcess> FProcess;
};

// The data sheet's meter import, as src/app registers it.
class TMwdImport : public Ifmwd
{
public:
    TDateTime Execute(QWidget* owner, TSpirometryRecord& record) override
    {
        return Tfmwd::Execute(owner, record);
    }
};
