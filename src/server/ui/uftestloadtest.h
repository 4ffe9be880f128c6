#pragma once
// The server load test: every record the file controller holds is sent to the server at the same time,
// one worker thread each, and how long each save took is listed.

#include "ServerClientServices.h"
#include "VornThread.h"
#include "uvornform.h"

#include <QByteArray>
#include <QPointer>
#include <QUuid>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Sends one record's payload, made beforehand on the main thread, over a channel of its own carrying the
// given client id (so it shares the user's session), and adds its line to the memo through the
// hand-over. Frees itself when done.
class TInternetDatabaseLoadTestThread : public TVornThread
{
    Q_OBJECT
public:
    TInternetDatabaseLoadTestThread(QByteArray payload, QString title, QPlainTextEdit* memo, QUuid clientId);

protected:
    void run() override;

private:
    QByteArray FPayload;
    QString FTitle;
    QPointer<QPlainTextEdit> FMemo;
    QUuid FClientId;
    QString FServerAddress;
};

class Tftestloadtest : public TVornForm
{
    Q_OBJECT
public:
    Tftestloadtest();

    // Starts one thread per record; records that may not leave get their line and no thread. The number
    // of threads started.
    int startClick();

    QLabel* Label1;
    QPushButton* bstart;
    QPlainTextEdit* Memo1;
};

// Shows the load test modally and frees it afterwards.
int ShowLoadTest(QWidget* owner);

class TTestLoadTest : public Iftestloadtest
{
public:
    int Execute(QWidget* owner) override { return ShowLoadTest(owner); }
};
