#pragma once
// The Corvane 5370 database, version 2: EPFMPAT adds Altitude and Event1-Event6, EPFMTST adds Blows,
// and a test row is an event when its PEF and FEV1 are 0, its kind being Good (1 to 4).

#include "udmCorvaneDB.h"

class TdmCorvaneDBv2 : public TdmCorvaneDB, public IdmCorvaneDBv2
{
public:
    int GetVersion() const override { return 2; }
    void ReadTestRow(TSpirometryRecord& record, IProcessUserMessage& messages) override;
    QString TemplateFolder() const override;
    void AddEPFMPatRow(const TSpirometryRecordReadOnly& record) override;
    // Writes no row for an item version 2 cannot hold (kinds other than a reading and 1 to 4), which
    // its reader would refuse.
    void AddEventRow(const TSpirometryItemReadOnly& item, const TSpirometryRecordReadOnly& record,
                     int sequence) override;
    void FillTestRow(TRow& row, const TSpirometryItemReadOnly& item, const TSpirometryRecordReadOnly& record,
                     int sequence) override;

protected:
    bool CanWriteItem(const TSpirometryItemReadOnly& item) const override;
    void AddToTimeline(TSpirometryRecord& record, std::unique_ptr<TSpirometryContainer> item) override;
};
