#pragma once
// The server test windows: two steps per item, a fetch and, after a rest, sending it back. A failure
// passes over the item's second step and pauses the run. Child windows of the main window, made anew
// each time and freed when closed.

#include "ServerClientServices.h"
#include "uperformmultipleasyncmessages.h"

#include <memory>

class QTreeWidgetItem;
class TInternetPersonalDetailsList;
class TSpirometryRecordContainer;

class TfServerTestRun : public Tfperformmultipleasyncmessages
{
    Q_OBJECT
public:
    // Owned by the main window when there is one; freed once closed with OK.
    TfServerTestRun();

protected:
    // The items of a run, from the patient-details file; their number.
    virtual int LoadItems() = 0;
    virtual void FreeItems() = 0;
    // Item k's fetch and its return; true when it went well. Each reports its own line.
    virtual bool FetchItem(int item) = 0;
    virtual bool ReturnItem(int item) = 0;

    void StartRun() override;
    void FinishRun() override;
    void ShowItemProgress(int index) override;
    void DoItem(int index) override;
    QString SuccessBranchTitle() const override;

    // A failure line with the text's lines under it.
    void ReportException(const QString& title, const QString& text);

private:
    void thavearestTimer();

    int FRestingItem = -1;
};

// "Test Open And Save Serix Server Records": each record of the patient-details file is opened from the
// server and, after the rest, saved back; then its local backup is written, whatever the outcome.
class Tftestopenandsavemessages : public TfServerTestRun
{
    Q_OBJECT
public:
    Tftestopenandsavemessages();
    ~Tftestopenandsavemessages() override;

protected:
    int LoadItems() override;
    void FreeItems() override;
    bool FetchItem(int item) override;
    bool ReturnItem(int item) override;
    QString FailureBranchTitle() const override;

private:
    std::unique_ptr<TInternetPersonalDetailsList> FRecords;
    std::unique_ptr<TSpirometryRecordContainer> FRecord;
};

class TTestOpenAndSaveMessages : public Iftestopenandsavemessages
{
public:
    QWidget* Create() override;
};
