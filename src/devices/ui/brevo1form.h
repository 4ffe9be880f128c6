#pragma once
// What both Brevo-1 meter windows share: the record they read into, the count and earliest time of a
// memory read, the results list and the modal run on a record.

#include "brevo1protocol.h"
#include "uvornform.h"

class QPlainTextEdit;
class TSpirometryRecord;

class TBrevo1Form : public TVornForm
{
    Q_OBJECT
public:
    explicit TBrevo1Form(QWidget* parent = nullptr);

    void SetRecord(TSpirometryRecord* record) { FRecord = record; }
    TDateTime GetEarliestTime() const { return FRead.EarliestTime; }
    int GetRecordsRead() const { return FRead.RecordsRead; }

    // The results list: read only, made here and placed by the window.
    QPlainTextEdit* mresults;

protected:
    // Modal on the record inside one update bracket, centred on the owner; then the port is closed and
    // the window given back to the cache, also when an exception passes. The earliest time read.
    TDateTime ExecuteOn(QWidget* owner, TSpirometryRecord& record);
    virtual void ClosePort() = 0;
    // Adds a line to the results list and shows its end.
    void AddResult(const QString& line);
    // The windows' pauses hold them: no user input and no reply is handled meanwhile.
    static void Wait(int ms);

    TSpirometryRecord* FRecord = nullptr;
    TBrevo1ReadState FRead;
};
