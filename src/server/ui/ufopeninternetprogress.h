#pragma once
// "Opening Records": fetches each chosen record from the server and hands it to the file controller.

#include "uperformmultipleasyncmessages.h"

#include <memory>

class IProcessUserMessage;
class TInternetPersonalDetails;
class TInternetPersonalDetailsList;
class TSpirometryRecordContainer;

class Tfopeninternetprogress : public Tfperformmultipleasyncmessages
{
    Q_OBJECT
public:
    Tfopeninternetprogress();

    // The list is borrowed for the run.
    void SetRecords(const TInternetPersonalDetailsList* records, int loadingOptions);
    int GetNumberOpened() const { return FNumberDoneWell; }

    // The admission of an opened record: the file controller's check, the loading options, then the
    // records in use take it over. False, with the reason told to the processor, leaves it with the caller.
    static bool AdmitRecord(std::unique_ptr<TSpirometryRecordContainer>& container,
                            IProcessUserMessage& processor, int loadingOptions);

protected:
    void StartRun() override;
    void FinishRun() override;
    void ShowItemProgress(int index) override;
    void DoItem(int index) override;
    QString SuccessBranchTitle() const override;
    QString FailureBranchTitle() const override;

private:
    const TInternetPersonalDetailsList* FRecords = nullptr;
    int FLoadingOptions = 0;
};

// Fetches the details' record from the server into the container, its messages to the processor, waiting
// over the owner; true when it came. The title is then the record's own, else the details'.
bool FetchServerRecord(TInternetPersonalDetails& details, TSpirometryRecordContainer& container,
                       const std::shared_ptr<IProcessUserMessage>& processor, QWidget* owner, QString& title);

// Opens the records with the progress window; the number opened.
int OpenRecordsWithProgress(const TInternetPersonalDetailsList& records, int loadingOptions);
