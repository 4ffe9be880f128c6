/*
 * Builds spirometry records from a short specification and supplies a listener and a closer that
 * write each call into a string list, so that tests can compare whole sequences of calls. A record
 * from MakeRecord is handed to the controller, which reports changes to TLoggingListener, while
 * list entries are removed through TRecordingCloser. EntryTexts and SelectedRows then read back
 * what the list shows. The listener refers to its log without owning it, so the log must outlive
 * the listener.
 */
#pragma once
// Records, listeners and a record closer for the tests of the file controller and the notifier.

#include "Demographic.h"
#include "FileController.h"
#include "VornListBox.h"
#include "sxdatetime.h"
#include "uspirometryrecord.h"

#include <QStringList>

#include <memory>

struct TRecordSpec {
    QString fileName;
    QString patientID;
    QString fullName;
    TDateTime first = EncodeDate(2024, 1, 1);
    TDateTime last = EncodeDate(2024, 1, 10);
    bool onServer = false;
    qint32 serverRecordID = -1;
    qint32 serverPatientID = -1;
};

inline std::unique_ptr<TSpirometryRecordContainer> MakeRecord(const TRecordSpec& spec)
{
    auto container = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord* record = container->GetRecord();
    TDemographic* header = record->GetDemographic();
    // With no name given the setter is not called at all, which leaves the header with the name it
    // was created with.
    if (!spec.fullName.isEmpty())
        header->SetFullName(spec.fullName);
    header->SetPatientID(spec.patientID);
    header->SetInInternetDatabase(spec.onServer);
    header->SetInternetRecordID(spec.serverRecordID);
    header->SetInternetPatientID(spec.serverPatientID);
    // These two events give the record its span. By default it runs from 1 January 2024 07:00 to
    // 10 January 22:00, ten calendar days.
    record->AddEvent(etWakeUp, spec.first + EncodeTime(7, 0, 0, 0));
    record->AddEvent(etGoToBed, spec.last + EncodeTime(22, 0, 0, 0));
    record->SetFileName(spec.fileName);
    // Comes after all the setters, so that a test finding the flag set knows its own steps caused
    // it.
    record->SetNeedsSaving(false);
    return container;
}

// Writes "<name>.RecordsChanged" and "<name>.RecordChanged <code>" into a log that several share.
class TLoggingListener : public IFileControllerListener
{
public:
    TLoggingListener(QString name, QStringList& log) : FName(std::move(name)), FLog(log) {}
    void RecordsChanged() override { FLog << FName + ".RecordsChanged"; }
    void RecordChanged(TSpirometryRecordContainer* record, TRecordChangeCode code) override
    {
        FLog << FName + QStringLiteral(".RecordChanged %1").arg(code);
        lastRecord = record;
    }
    // Not owned, and null until the first RecordChanged arrives.
    TSpirometryRecordContainer* lastRecord = nullptr;

private:
    QString FName;
    QStringList& FLog;
};

// Records each operation with the list's name; closes unless told to keep records.
class TRecordingCloser : public IRecordListCloser
{
public:
    QStringList calls;
    bool keep = false;

    bool CloseRecordAt(QListWidget& list, int index) override
    {
        calls << QStringLiteral("CloseRecordAt %1 %2").arg(list.objectName()).arg(index);
        return Close(list, index);
    }
    void CloseAll(QListWidget& list) override
    {
        calls << "CloseAll " + list.objectName();
        // Goes from the last row to the first, since dropping a row moves up those behind it. With
        // three entries the rows 2, 1, 0 all stay valid.
        for (int i = list.count() - 1; i >= 0; --i)
            Close(list, i);
    }
    void DropAll(QListWidget& list) override
    {
        calls << "DropAll " + list.objectName();
        // Drops the entries directly and not through Close, so keep has no effect here.
        for (int i = list.count() - 1; i >= 0; --i)
            DropRecordEntry(list, i);
    }
    void CloseSelected(QListWidget& list) override
    {
        calls << "CloseSelected " + list.objectName();
        for (int i = list.count() - 1; i >= 0; --i)
            if (list.item(i)->isSelected())
                Close(list, i);
    }

private:
    // With keep set the entry stays and the answer is false. The public methods log before they
    // come here, so a refused close is recorded too.
    bool Close(QListWidget& list, int index)
    {
        if (keep)
            return false;
        DropRecordEntry(list, index);
        return true;
    }
};

inline QStringList EntryTexts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

inline QList<int> SelectedRows(const QListWidget& list)
{
    QList<int> rows;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected())
            rows << i;
    return rows;
}
