#pragma once
// "Add to &Database" and "Update in &Database": a worker hands the saved record file to the
// records-database program (SerixDBComServer.h), so that the window does not freeze while it works; a
// record the database took is closed. The window stays disabled while the worker talks to the peer.

#include "VornThread.h"

#include <QPointer>
#include <QString>

class QWidget;
class TSerixDBComServer;
class TSpirometryRecordContainer;

class TDatabaseThread : public TVornThread
{
    Q_OBJECT
public:
    static QString UnsavedText()
    {
        return QStringLiteral("You must save this file before you can add it to the database.");
    }
    static QString NotRegisteredText()
    {
        return QStringLiteral("Database is not registered, unable to update database");
    }
    static QString ErrorLead() { return QStringLiteral("Database error: "); }

    // Made in the main thread: the record's unsaved flag and full file name are taken here. The record
    // stays the file controller's; the window is the one disabled during the call.
    TDatabaseThread(TSpirometryRecordContainer* record, QWidget* window);
    ~TDatabaseThread() override;
    // Threads made and not yet freed.
    static int GetLiveCount();

    // Made, set to free itself and started, as the commands do; nothing waits for it.
    template <class T> static T* Start(TSpirometryRecordContainer* record, QWidget* window)
    {
        T* thread = new T(record, window);
        thread->SetFreeOnTerminate(true);
        thread->start();
        return thread;
    }

    const QString& GetFileName() const { return FFileName; }
    bool GetUnsaved() const { return FUnsaved; }

protected:
    void run() override;
    // The call of the subclass: true when the database took the record. Nothing in the base.
    virtual bool DatabaseCall(TSerixDBComServer& server) { return false; }

private:
    QString FFileName;
    bool FUnsaved;
    TSpirometryRecordContainer* FRecord;
    QPointer<QWidget> FWindow;
};

class TAddDatabaseThread : public TDatabaseThread
{
    Q_OBJECT
public:
    using TDatabaseThread::TDatabaseThread;

protected:
    bool DatabaseCall(TSerixDBComServer& server) override;
};

class TUpdateDatabaseThread : public TDatabaseThread
{
    Q_OBJECT
public:
    using TDatabaseThread::TDatabaseThread;

protected:
    bool DatabaseCall(TSerixDBComServer& server) override;
};
