#pragma once
// "Save into EPR": the new-record wizard over a record that is already loaded. It fills only what the
// record lacks and warns where the record and the request disagree.

#include "ufNewEPRRecord.h"

class TSpirometryRecordReadOnly;

struct TSaveAsNewEPRRecordTexts {
    static QString AlreadyInEPR();
};

class TfSaveAsNewEPRRecord : public TfNewEPRRecord
{
    Q_OBJECT
public:
    explicit TfSaveAsNewEPRRecord(QWidget* parent = nullptr);

    // Raises EEPR for a record held in the EPR before anything is shown.
    int EditRecord(TSpirometryRecordContainer& record) override;
    void FillFromNewRecordData() override;
    void BuildWarnings() override;

private:
    const TSpirometryRecordReadOnly* FRecord = nullptr;
};

class TSaveAsNewEPRRecordDialogs : public IfSaveAsNewEPRRecord
{
public:
    bool EditRecord(TSpirometryRecordContainer& record, TEPRRequest& request) override;
};
