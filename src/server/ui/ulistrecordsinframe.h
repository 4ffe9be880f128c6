#pragma once
// Shows the records a server search found in a record list, with the local patient details where the
// patient-details file knows the record and "no data" where it does not.

#include "uSerixServerMessages.h"

class TfrInternetRecordList;

class TListRecordsInFrame : public ITransferTSerixOpenFiles
{
public:
    explicit TListRecordsInFrame(TfrInternetRecordList& frame) : FFrame(frame) {}
    void TransferTSerixOpenFiles(const tserixopenfiles& records, IProcessUserMessage& processor) override;

private:
    TfrInternetRecordList& FFrame;
};
