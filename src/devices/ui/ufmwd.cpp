/*
 * Both buttons start a child program through StartMeterProgram, each with its own poll timer, and
 * that timer decides how the exchange file is read afterwards: texe takes it as readings for
 * FRecord, tdelete as messages. Each poll tick goes through StillRunning, which lets go of the
 * child and the busy state before the file is touched. The timeout and ClosePort are the other
 * ways out, and they too stop the timers and end the busy state. FProcess and the exchange file
 * are shared by both operations, so one runs at a time.
 */
#include "ufmwd.h"

#include "FileIO.h"
#include "HelpPages.h"
#include "WindowsAPI.h"
#include "personaldetailsfile.h"
#include "sxmessagebox.h"
#include "sxstrings.h"
#include "uspirometryrecord.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

const QString Tfmwd::LaunchFailure =
    QStringLiteral("Unable to launch program to communicate with the Mini Wright Digital.");
const QString Tfmwd::TimeoutMessage =
    QStringLiteral("Timeout when communicating with the Mini-Wright Digital");

// The static local is shared by the whole process and handed out by reference, so a changed value
// holds for every later start until it is set back.
TMwdTimings& Tfmwd::Timings()
{
    static TMwdTimings timings;
    return timings;
}

QString& Tfmwd::MeterProgram()
{
    static QString program;
    return program;
}

QString Tfmwd::MeterProgramPath()
{
    // No separator is added here, so GetProgramFolder() has to end with one; ExchangeFileName()
    // brings its own slash.
    return MeterProgram().isEmpty() ? GetProgramFolder() + QStringLiteral("Serixmwd") : MeterProgram();
}

QString Tfmwd::ExchangeFileName()
{
    return GetAppDataFolder() + QStringLiteral("/Serix/mwd.xml");
}

Tfmwd::Tfmwd(QWidget* parent) : TBrevo1Form(parent)
{
    setWindowTitle(ShownText(QStringLiteral("Clement Clarke Mini Wright Digital Import")));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Shown once it is given a picture of the meter.
    Image1->hide();
    top->addWidget(Image1);
    auto* buttons = new QVBoxLayout;
    Button1 = new QPushButton(ShownText(QStringLiteral("Import Readings from Mini Wright Digital")), this);
    Button2 = new QPushButton(ShownText(QStringLiteral("Clear Mini Wright Digital memory")), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    top->addLayout(buttons, 1);
    layout->addLayout(top);
    // mresults is not created in this constructor, so the base class must have it ready by now.
    layout->addWidget(mresults, 1);

    auto* bottom = new QHBoxLayout;
    bhelp = new QToolButton(this);
    bhelp->setDefaultAction(GetHelpAction());
    bhelp->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bottom->addWidget(bhelp);
    bottom->addStretch();
    Button3 = new QPushButton(ShownText(QStringLiteral("Finished")), this);
    // Enter then finishes the window instead of starting an import or an erase.
    Button3->setDefault(true);
    bottom->addWidget(Button3);
    layout->addLayout(bottom);

    // The timers repeat, so a poll keeps ticking until a handler stops it: with the default 50 ms
    // that is up to about 400 looks at the child within the 20000 ms timeout.
    for (QTimer* timer : {&ttimeout, &texe, &tdelete})
        timer->setSingleShot(false);
    connect(&ttimeout, &QTimer::timeout, this, [this] { ttimeoutTimer(); });
    connect(&texe, &QTimer::timeout, this, [this] { texeTimer(); });
    connect(&tdelete, &QTimer::timeout, this, [this] { tdeleteTimer(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { SetModalResult(mrOK); });
}

Tfmwd::~Tfmwd()
{
    // In a destructor the call reaches this class's ClosePort; the base destructor could no longer
    // do so, and the child would not be ended through it.
    ClosePort();
}

TDateTime Tfmwd::Execute(QWidget* owner, TSpirometryRecord& record)
{
    // The window is cached and used again, which is why FormShow has to clear the results and the
    // earliest time at each showing.
    return GetCachedInstance<Tfmwd>()->ExecuteOn(owner, record);
}

void Tfmwd::showEvent(QShowEvent* event)
{
    FormShow();
    TBrevo1Form::showEvent(event);
}

void Tfmwd::FormShow()
{
    FRead.EarliestTime = 0;
    mresults->clear();
    SetHelpUrl(HelpPageLink(HelpPages::MiniWrightDigitalImport));
}

void Tfmwd::done(int result)
{
    // The window stays while the meter program runs.
    if (MeterProgramRunning())
        return;
    TBrevo1Form::done(result);
}

bool Tfmwd::MeterProgramRunning() const
{
    // A process that is still starting counts as running too; without a process object the answer
    // is false.
    return FProcess && FProcess->state() != QProcess::NotRunning;
}

void Tfmwd::Button1Click()
{
    // The second text closes the bracket opened in the deletion message, giving "Unable to delete
    // existing file (<path>) ready for Mini Wright data".
    StartMeterProgram(QStringLiteral("memorydownload"), QStringLiteral(") ready for Mini Wright data"), texe);
}

void Tfmwd::Button2Click()
{
    StartMeterProgram(QStringLiteral("memoryerase"), QStringLiteral(") ready for Mini Wright messages"),
                      tdelete);
}

void Tfmwd::StartMeterProgram(const QString& operation, const QString& deleteFailureEnd, QTimer& poll)
{
    // Replacing FProcess during a run would destroy the process object of the child still at work.
    if (MeterProgramRunning())
        return;
    mresults->clear();
    const QString fileName = ExchangeFileName();
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // The old file must go before the start, otherwise an answer left by an earlier run could be
    // read as the new one. When it cannot be deleted nothing has been started, so there is no
    // timer or busy state to undo.
    if (QFileInfo::exists(fileName) && !ForceDeleteFile(fileName)) {
        ShowMessage(QStringLiteral("Unable to delete existing file (") + fileName + deleteFailureEnd);
        return;
    }
    // The arguments go to the program as they are: no shell reads them.
    FProcess = std::make_unique<QProcess>();
    FProcess->setProgram(MeterProgramPath());
    FProcess->setArguments({operation, fileName});
    // The child gets no input and its output is dropped; the exchange file is the one channel its
    // answer is read from.
    FProcess->setStandardInputFile(QProcess::nullDevice());
    FProcess->setStandardOutputFile(QProcess::nullDevice());
    FProcess->setStandardErrorFile(QProcess::nullDevice());
    FProcess->start();
    if (!FProcess->waitForStarted()) {
        FProcess.reset();
        ShowMessage(LaunchFailure);
        return;
    }
    // The timeout is armed after this wait, so with the defaults the child has about 21 s from its
    // start. A child that ends during the wait is noticed at the first poll.
    Wait(Timings().StartWait);
    ttimeout.start(Timings().Timeout);
    poll.start(Timings().Poll);
    FRead.EarliestTime = 0;
    BeginBusy();
}

bool Tfmwd::StillRunning(QTimer& poll)
{
    if (MeterProgramRunning())
        return true;
    // Everything is stopped before the caller reads the file, so a message shown while reading
    // cannot be interrupted by another tick or by the timeout.
    poll.stop();
    ttimeout.stop();
    FProcess.reset();
    EndBusy();
    return false;
}

TMwdReadState Tfmwd::ReadState()
{
    // The reader works on this copy. A caller that wants the earliest time it found must store it
    // back, as texeTimer does and tdeleteTimer does not.
    TMwdReadState state;
    state.EarliestTime = FRead.EarliestTime;
    state.AddResult = [this](const QString& line) { AddResult(line); };
    state.ShowMessage = [](const QString& text) { ShowMessage(text); };
    return state;
}

void Tfmwd::texeTimer()
{
    // StillRunning has to be asked first: it also cleans up after the child, which must happen
    // even when there is no record to read into.
    if (StillRunning(texe) || !FRecord)
        return;
    TMwdReadState state = ReadState();
    try {
        ReadMeterProgramReadings(ExchangeFileName(), *FRecord, state);
    } catch (const Exception& e) {
        ShowMessage(e.Message());
    }
    // This also runs after an exception, so whatever time the reader had set before failing is
    // kept.
    FRead.EarliestTime = state.EarliestTime;
}

void Tfmwd::tdeleteTimer()
{
    if (StillRunning(tdelete))
        return;
    TMwdReadState state = ReadState();
    ReadMeterProgramMessages(ExchangeFileName(), state);
}

void Tfmwd::ttimeoutTimer()
{
    // Either operation may have timed out, so both polls are stopped; stopping an idle timer does
    // nothing.
    texe.stop();
    tdelete.stop();
    ttimeout.stop();
    EndBusy();
    ShowMessage(TimeoutMessage);
    EndMeterProgram();
}

void Tfmwd::EndMeterProgram()
{
    if (FProcess && FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        // The wait lets the killed child end before its process object is destroyed, but holds the
        // window for 3 s at most.
        FProcess->waitForFinished(3000);
    }
    FProcess.reset();
}

void Tfmwd::ClosePort()
{
    texe.stop();
    tdelete.stop();
    ttimeout.stop();
    EndMeterProgram();
    // ClosePort also runs when nothing was started, so the busy state is ended only if one was
    // begun.
    if (IsBusy())
        EndBusy();
}
