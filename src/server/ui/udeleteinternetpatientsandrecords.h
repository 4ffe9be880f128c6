#pragma once
// Removing patients and records from the patient-details file: the lists to tick them in and the
// confirmation.

#include "uinternetlistframes.h"
#include "uvornform.h"

#include <QList>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;
class TXmlDocument;

// The ticked rows' details of a record list copied into another.
void CopyCheckedRecordsTo(const TfrInternetRecordList& from, TfrInternetRecordList& to);
// The server ids of a list's ticked rows, in row order.
QList<qint32> CheckedServerPatientIDs(const TfrInternetListFrame& list);
QList<qint32> CheckedServerRecordIDs(const TfrInternetListFrame& list);

// Deletes from the document the first "patient" under "patients" whose "internetpatientid" is each id,
// and the first "record" under "records" whose "internetrecordid" is each record id; the numbers deleted.
void RemovePersonalDetailsEntries(TXmlDocument& document, const QList<qint32>& patientIDs,
                                  const QList<qint32>& recordIDs, int& patientsRemoved, int& recordsRemoved);

class Tfdeleteinternetpatientsandrecordsconfirm : public TVornForm
{
    Q_OBJECT
public:
    Tfdeleteinternetpatientsandrecordsconfirm();

    QLabel* lpatientcaption;
    QLabel* lrecordcaption;
    QLabel* lundone;
    TfrInternetPatientList* frPatients;
    TfrInternetRecordList* frRecords;
    QPushButton* bcancel;
    QPushButton* bremove;
    QPushButton* bhelp;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

class Tfdeleteinternetpatientsandrecords : public TVornForm
{
    Q_OBJECT
public:
    Tfdeleteinternetpatientsandrecords();

    // Fills both lists from the patient-details file.
    void LoadLists();
    void DeleteExecute();
    // Removes the ticked entries from the file; false, after telling the user, when nothing was changed.
    bool RemoveTicked();
    void UpdateActions();
    int GetPatientsRemoved() const { return FPatientsRemoved; }
    int GetRecordsRemoved() const { return FRecordsRemoved; }

    QTabWidget* pcDelete;
    QWidget* tsRecords;
    QLabel* lRecordsTick;
    QLabel* lRecordsRemoved;
    TfrInternetRecordList* frRecords;
    QWidget* tsPatients;
    QLabel* lPatientsTick;
    QLabel* lPatientsRemoved;
    TfrInternetPatientList* frPatients;
    QAction* actnDelete;
    QPushButton* bdelete;
    QPushButton* bcancel;
    QPushButton* bhelp;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void PatientChanged(QTreeWidgetItem* row);
    void RecordChanged(QTreeWidgetItem* row);

    bool FSuppress = false;
    int FPatientsRemoved = 0;
    int FRecordsRemoved = 0;
};

// Shows the removal dialog modally, from the form cache.
int RemovePatientsAndRecords(QWidget* owner);

void RegisterDeletePatientsAndRecordsWindow();
void UnregisterDeletePatientsAndRecordsWindow();
