#pragma once
// The Corvane 5370 database, version 1: a patient table chosen by the user (".DB") and a folder of the
// same path without the extension holding EPFMPAT, EPFMSEQ and EPFMTST. Reads every patient into a
// record and writes records into a new database made from the version's template. Main thread only.

#include "DeviceServices.h"
#include "sxparadox.h"
#include "uiusermessageprocessor.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class IProcessUserMessage;
class TSpirometryContainer;
class TSpirometryItemReadOnly;
class TSpirometryRecord;
class TSpirometryRecordContainer;

enum TCorvaneTable { ctPatient, ctEPFMPat, ctEPFMSeq, ctEPFMTst };

// The columns of a table of the version, in order.
std::vector<TParadoxColumn> CorvaneColumns(int version, TCorvaneTable table);
// Writes "default.db" and "default/EPFMPat.db", "EPFMSeq.db", "EPFMTst.db" of the version into the
// folder (made when missing), without rows or keys, in code page 1252.
void WriteCorvaneTemplate(const QString& folder, int version);
// The templates of both versions under the program folder: "Templates/Corvanev1/", ".../Corvanev2/".
void WriteCorvaneTemplates(const QString& programFolder);

// The progress bar of a read; none by default.
struct TCorvaneProgress {
    std::function<void(int min, int max)> Start;
    std::function<void()> Step;
    std::function<void()> Finish;
};

class TdmCorvaneDB : public virtual IdmCorvaneDB
{
public:
    static const QString NotCorvaneTables;
    static const QString UnexpectedError;
    static const QString WhileReadingPEF;
    static const QString InvalidPEFDate;

    TdmCorvaneDB();
    ~TdmCorvaneDB() override;
    TdmCorvaneDB(const TdmCorvaneDB&) = delete;
    TdmCorvaneDB& operator=(const TdmCorvaneDB&) = delete;

    void SetProgress(TCorvaneProgress progress) { FProgress = std::move(progress); }

    void SetRecordNaming(const QString& folder, const QString& prefix, int firstNumber) override;
    QString GetRecordFolder() const override { return FOutputFolder; }
    QString GetRecordPrefix() const override { return FFilePrefix; }
    int GetFirstFileNumber() const { return FFirstFileNumber; }
    void CreateDatabase(const QString& fileName) override;
    bool CanOpenCorvaneDatabase(const QString& fileName) override;
    void FinishExport() override;
    bool ExportRecord(const TSpirometryRecordReadOnly& record, TStringList& sameId,
                      TStringList& converted) override;
    void Import(const QString& fileName, TStringList& records,
                const std::shared_ptr<IProcessUserMessageNestable>& messages) override;

    virtual int GetVersion() const { return 1; }

    // Reading.
    virtual void ReadPatients(IProcessUserMessageNestable& messages);
    virtual void ReadPatientRow(int row);
    virtual void ReadTests(IProcessUserMessageNestable& messages);
    virtual void ReadTestRow(TSpirometryRecord& record, IProcessUserMessage& messages);
    // Opens the four tables; raises when one is missing, cannot be read or lacks a column of the version.
    virtual void Open(const QString& fileName);
    virtual void Close();
    virtual void HandOutRecords(TStringList& records);
    virtual TSpirometryRecord* GetRecord(int index) const;
    virtual int IndexOfPatientID(const QString& patientID) const;

    // Writing.
    virtual QString TemplateFolder() const;
    virtual void CopyTemplate(const QString& fileName);
    // True when a patient row holds the record's patient id and its name.
    virtual bool FindPatient(const TSpirometryRecordReadOnly& record);
    virtual void AddPatientRow(const TSpirometryRecordReadOnly& record);
    virtual void AddEPFMPatRow(const TSpirometryRecordReadOnly& record);
    virtual void AddSequenceRow(const TSpirometryRecordReadOnly& record, int sequence);
    virtual void AddTests(const TSpirometryRecordReadOnly& record, int sequence);
    virtual void AddReadingRow(const TSpirometryItemReadOnly& item, const TSpirometryRecordReadOnly& record,
                               int sequence);
    virtual void AddEventRow(const TSpirometryItemReadOnly& item, const TSpirometryRecordReadOnly& record,
                             int sequence);
    using TRow = std::vector<std::pair<QString, QVariant>>;
    virtual void FillTestRow(TRow& row, const TSpirometryItemReadOnly& item,
                             const TSpirometryRecordReadOnly& record, int sequence);
    virtual int NextSequenceRef(const QString& patientID);

protected:
    // Whether the version has a row for the item.
    virtual bool CanWriteItem(const TSpirometryItemReadOnly& item) const;
    // Adds the item to the record's timeline.
    virtual void AddToTimeline(TSpirometryRecord& record, std::unique_ptr<TSpirometryContainer> item);
    TParadoxTable& Table(TCorvaneTable table) const;
    static std::unique_ptr<TSpirometryContainer> ReadingOfRow(TDataSet& row, double pef, double fev1);
    static double FEV1OfRow(TDataSet& row);
    void ReadPatientFields(TSpirometryRecord& record, int row);
    // The text as the table's column keeps it: in its code page and cut to its width.
    QString StoredText(TCorvaneTable table, const QString& column, const QString& text) const;
    // The test row's time: "Date" plus the "Time" text; 0 and a message when either cannot be read.
    TDateTime ReadTestTime(TDataSet& row, IProcessUserMessage& messages) const;

private:
    std::unique_ptr<TParadoxTable> FTables[4];
    // The records read until they are handed out, each with its patient row's message group.
    std::vector<std::unique_ptr<TSpirometryRecordContainer>> FRecords;
    std::vector<IProcessUserMessageNestablePtr> FGroups;
    IProcessUserMessageNestable* FMessages = nullptr;
    bool FWriting = false;
    QString FOutputFolder;
    QString FFilePrefix;
    int FFirstFileNumber = 0;
    TCorvaneProgress FProgress;
};
