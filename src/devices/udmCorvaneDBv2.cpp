/*
 * Reads and writes test rows in the version 2 layout, leaving the shared work to TdmCorvaneDB.
 * Reading takes a row's time, makes either a reading or an event from it and puts that on the
 * record's timeline. Writing turns an event into a row with zero measurements, the mark by which
 * ReadTestRow knows it again.
 */
#include "udmCorvaneDBv2.h"

#include "FileIO.h"
#include "uspirometryrecord.h"

namespace
{
bool IsV2EventKind(int kind)
{
    // This range test needs the event kinds from etWakeUp to etGoToBed to stay consecutive.
    return kind >= etWakeUp && kind <= etGoToBed;
}
} // namespace

void TdmCorvaneDBv2::ReadTestRow(TSpirometryRecord& record, IProcessUserMessage& messages)
{
    TDataSet& row = Table(ctEPFMTst);
    const TDateTime time = ReadTestTime(row, messages);
    const double pef = row.FieldByName(QStringLiteral("PEF")).AsFloat();
    const double fev1 = FEV1OfRow(row);
    std::unique_ptr<TSpirometryContainer> item;
    // One value other than zero is enough for a reading: PEF 450 with FEV1 0 is a reading, and
    // only 0 with 0 makes ReadTestRow take the kind from Good.
    if (pef != 0 || fev1 != 0) {
        item = ReadingOfRow(row, pef, fev1);
    } else {
        item = TSpirometryContainer::FactoryCreate(
            V2PFRToSerixPFR(row.FieldByName(QStringLiteral("Good")).AsInteger()));
    }
    item->SetDateTime(time);
    AddToTimeline(record, std::move(item));
}

void TdmCorvaneDBv2::AddToTimeline(TSpirometryRecord& record, std::unique_ptr<TSpirometryContainer> item)
{
    record.AddItem(std::move(item));
}

QString TdmCorvaneDBv2::TemplateFolder() const
{
    return GetProgramFolder() + QStringLiteral("Templates/Corvanev2/");
}

void TdmCorvaneDBv2::AddEPFMPatRow(const TSpirometryRecordReadOnly& record)
{
    // Altitude and Event1-Event6 stay empty.
    TdmCorvaneDB::AddEPFMPatRow(record);
}

bool TdmCorvaneDBv2::CanWriteItem(const TSpirometryItemReadOnly& item) const
{
    return item.GetKind() == etReading || IsV2EventKind(item.GetKind());
}

void TdmCorvaneDBv2::AddEventRow(const TSpirometryItemReadOnly& item, const TSpirometryRecordReadOnly& record,
                                 int sequence)
{
    if (!CanWriteItem(item))
        return;
    TRow row;
    // The call is virtual, so event rows get the Blows column as well.
    FillTestRow(row, item, record, sequence);
    row.emplace_back(QStringLiteral("PEF"), 0.0);
    row.emplace_back(QStringLiteral("FEV1"), 0.0);
    row.emplace_back(QStringLiteral("Repro"), 0);
    row.emplace_back(QStringLiteral("Good"), int(item.GetKind()));
    Table(ctEPFMTst).Insert(row);
}

void TdmCorvaneDBv2::FillTestRow(TRow& row, const TSpirometryItemReadOnly& item,
                                 const TSpirometryRecordReadOnly& record, int sequence)
{
    TdmCorvaneDB::FillTestRow(row, item, record, sequence);
    row.emplace_back(QStringLiteral("Blows"), QStringLiteral("0"));
}
