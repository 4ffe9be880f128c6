/*
 * Measures how the server copes with many saves at once. startClick turns each record into a
 * payload on the main thread, then starts one thread per payload. Each thread sends over its own
 * channel and hands one line, a time or an error, back to the main thread for the memo. The
 * threads share only the client id and the memo, which they touch solely inside Synchronize.
 */
#include "uftestloadtest.h"

#include "FileController.h"
#include "MainForm.h"
#include "SXCom.h"
#include "SerixServerChannels.h"
#include "dates.h"
#include "serix_Async.h"
#include "uSerixServerMessages.h"
#include "uspirometryrecord.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Works on plain strings only, so both the main thread and the workers can call it. Title "A" with
// message "B" gives "Unknown Error while saving A: B".
QString FailureLine(const QString& title, const QString& message)
{
    return QStringLiteral("Unknown Error while saving ") + title + QStringLiteral(": ") + message;
}
} // namespace

TInternetDatabaseLoadTestThread::TInternetDatabaseLoadTestThread(QByteArray payload, QString title,
                                                                 QPlainTextEdit* memo, QUuid clientId)
    : FPayload(std::move(payload)), FTitle(std::move(title)), FMemo(memo), FClientId(clientId)
{
    SetFreeOnTerminate(true);
}

void TInternetDatabaseLoadTestThread::run()
{
    QString line;
    try {
        // The program options are read on the main thread. The address is used just below, so this
        // relies on Synchronize returning only when the lambda has run.
        Synchronize([this] { FServerAddress = ProgramOptions().Getwebserviceurl(); });
        // The channel, message and proxy are this thread's and go when the call has ended.
        TSerixServerHTTPChannel channel;
        TSerixServerMessage message(TSerixServerFormat::Binary);
        message.OnReadFromStream = SerixServerPreProcessMessage;
        channel.SetTargetUrl(FServerAddress);
        Tserviceserix_Proxy service(&message, &channel);
        service.ClientId = FClientId;
        QElapsedTimer timer;
        // Started after the set-up, so the time covers the call alone and not the wait for the
        // address or the building of the channel.
        timer.start();
        Tserviceserix_Proxy::TSays says;
        // The call fills in both ids, but the test reports only success and duration.
        qint32 recordID = -1;
        qint32 patientID = -1;
        const bool saved = service.saveserialspirometryrecord(FPayload, says, recordID, patientID);
        const qint64 elapsed = timer.elapsed();
        // The span is passed in days, so the milliseconds are divided by those in a day:
        // 43,200,000 ms becomes 0.5. On failure the server's text is used, or an empty one if it
        // sent none.
        if (saved)
            line = QStringLiteral("Saved in ") +
                   TimeSpanToWords(TDateTime(elapsed) / MSecsPerDay, false, false, false, true, true, true,
                                   false) +
                   FTitle;
        else
            line = FailureLine(FTitle, says ? says->text : QString());
    } catch (const std::exception& e) {
        line = FailureLine(FTitle, QString::fromUtf8(e.what()));
    }
    // The dialog may be closed while saves are still running, which sets FMemo to null. Testing it
    // on the main thread, where widgets are destroyed, means it cannot vanish between the test and
    // the append. The line is captured by reference, so it must live until Synchronize returns.
    Synchronize([this, &line] {
        if (FMemo)
            FMemo->appendPlainText(line);
    });
}

Tftestloadtest::Tftestloadtest()
    : Label1(new QLabel(
          QStringLiteral(
              "This form will attempt to save all opened records to the internet at the same time. Please "
              "open the number of records you wish to test before opening this form. Please make sure that "
              "all records are already on the internet database as this test does not update the personal "
              "details and suchlike"),
          this)),
      bstart(new QPushButton(QStringLiteral("start"), this)), Memo1(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Load Test"));
    Label1->setWordWrap(true);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    bstart->setFixedSize(75, 25);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Label1);
    layout->addWidget(bstart);
    layout->addWidget(Memo1, 1);
    resize(520, 380);
    connect(bstart, &QPushButton::clicked, this, [this] { startClick(); });
}

int Tftestloadtest::startClick()
{
    Memo1->clear();
    // Threads are collected first and started in a second loop, so the saves begin close together
    // instead of being spread out by the building of payloads.
    QList<TInternetDatabaseLoadTestThread*> threads;
    TFileController* controller = FileController();
    if (!controller)
        return 0;
    // Each payload is made here, before any thread runs: the threads never touch a record.
    for (int i = 0; i < controller->GetAllRecords()->GetCount(); ++i) {
        TSpirometryRecordContainer* container = controller->getAllRecord(i);
        const QString title = container->GetRecordReadOnly()->GetTitleWithDates();
        QByteArray payload;
        try {
            // Checked before the payload is built, so a record whose free texts contain
            // identifiers is listed as a failure and never sent.
            if (!container->GetRecordReadOnly()->FreeTextsHaveNoIdentifiers()) {
                Memo1->appendPlainText(FailureLine(title, SerixUploadTexts::IdentifiableNotes()));
                continue;
            }
            payload = BuildRecordUploadPayload(*container);
        } catch (const std::exception& e) {
            Memo1->appendPlainText(FailureLine(title, QString::fromUtf8(e.what())));
            continue;
        }
        threads << new TInternetDatabaseLoadTestThread(std::move(payload), title, Memo1,
                                                       SerixProgramClientId());
    }
    // A started thread deletes itself when done, so its pointer may not be used after start; only
    // the list's size is read below.
    for (TInternetDatabaseLoadTestThread* thread : threads)
        thread->start();
    // Counts threads started, not saves that succeeded: five records, one refused for its notes
    // and one whose payload throws, give 3.
    return int(threads.size());
}

int ShowLoadTest(QWidget* owner)
{
    // The form lives on the stack and is destroyed on return, even if threads are still sending;
    // their lines are then dropped.
    Tftestloadtest form;
    CentreOnOwner(form, owner ? owner : MainForm());
    return form.exec();
}
