#pragma once
// Services of the device and database importers and exporters, the EPR database module and the
// spreadsheet client, as the record loader, the program options, the main window and the bulk
// operations call them. Each slot is an interface named I + the module's class without its "T"; the
// module's own class implements it and src/app registers it (ServiceRegistry.h).

#include "sxdatetime.h"
#include "sxexceptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class IProcessUserMessage;
class IProcessUserMessageNestable;
class QWidget;
class TDataSet;
class TSpirometryRecord;
class TSpirometryRecordContainer;
class TSpirometryRecordReadOnly;
class TStringList;

// The settings of the standard event times: the record loader keeps them for the whole run of the
// program (never stored); the dialog edits a copy. Times are fractions of a day.
struct TSetEventsOptions {
    TDateTime WakeTime = 8.0 / 24;
    TDateTime StartWorkTime = 9.0 / 24;
    TDateTime EndWorkTime = 17.0 / 24;
    TDateTime BedTime = 22.0 / 24;
    // Shown and kept; start-work events move after a later wake-up whatever it says.
    bool StartAfterWake = false;
    bool AddWake = false;
    bool AddStartWork = false;
    bool AddEndWork = false;
    bool AddBed = false;
    bool RemoveWake = false;
    bool RemoveStartWork = false;
    bool RemoveEndWork = false;
    bool RemoveBed = false;
    bool Monday = true;
    bool Tuesday = true;
    bool Wednesday = true;
    bool Thursday = true;
    bool Friday = true;
    bool Saturday = false;
    bool Sunday = false;
    qint32 WorkDays = 0;
    qint32 RestDays = 0;
    // 0: work days by the day of the week; 1: by the repeating pattern of work days then rest days.
    quint8 UsePattern = 0;
    // The work exposure of the added start-work events; empty for exposure index 0.
    QString Exposure;
    // 0 always add; 1 only when the day has no event of that kind; 2 only when it has none of the four.
    quint8 AddMode = 0;
};

// The importers append one entry per record read: the record's title with dates, and its
// TSpirometryRecordContainer* as the entry's object, which belongs to the list's owner from then on.

// The Corvane 5370 database, version 1; the slot IdmCorvaneDBv2 holds version 2. Each module is made
// on first use and kept.
class IdmCorvaneDB
{
public:
    virtual ~IdmCorvaneDB() = default;
    // Names of the records it reads: folder, file-name prefix, first number.
    virtual void SetRecordNaming(const QString& folder, const QString& prefix, int firstNumber) = 0;
    // The folder and prefix the module names its records by now, offered to the user before a read.
    virtual QString GetRecordFolder() const = 0;
    virtual QString GetRecordPrefix() const = 0;
    // Closes the tables, creates the database file from the version's template and opens it; raises when
    // that fails.
    virtual void CreateDatabase(const QString& fileName) = 0;
    // True when the file's tables open as a database of this version; closed again both ways; never
    // raises.
    virtual bool CanOpenCorvaneDatabase(const QString& fileName) = 0;
    virtual void FinishExport() = 0;
    // A record whose patient id is empty or held under another full name goes to sameId, any other is
    // written and goes to converted (titles with dates); true.
    virtual bool ExportRecord(const TSpirometryRecordReadOnly& record, TStringList& sameId,
                              TStringList& converted) = 0;
    // Every patient as a record marked as needing saving. Tables that do not open: reports "Database
    // tables are not the format expected for a Corvane database", remembers "error", appends nothing.
    virtual void Import(const QString& fileName, TStringList& records,
                        const std::shared_ptr<IProcessUserMessageNestable>& messages) = 0;
};

// Virtual, so that a module of version 2 derived from the one of version 1 is one IdmCorvaneDB.
class IdmCorvaneDBv2 : public virtual IdmCorvaneDB
{
};

// The EPR data module: the EPR connection, the demographic connection and the EPR datasets. Made on first
// use and kept, with its connections as they are.
class IdmEPR
{
public:
    virtual ~IdmEPR() = default;
    // The module's designed strings until set; setting one closes that connection first.
    virtual QString GetEPRConnectionString() const = 0;
    virtual void SetEPRConnectionString(const QString& text) = 0;
    virtual QString GetDemographicConnectionString() const = 0;
    virtual void SetDemographicConnectionString(const QString& text) = 0;
    // Add the deployment's login to the connection string and open it (the EPR one also opens its
    // tables and queries); raise the data-access error on failure.
    virtual void ConnectEPRDatabase() = 0;
    virtual void ConnectDemographicDatabase() = 0;
    // Column "varvalue" of the settings row whose "varname" is the name.
    virtual QString GetSetting(const QString& name) = 0;
    // A record not yet in the EPR stored as a new EPR record; a record held in the EPR stored over its
    // row and files. False when the user stopped the save; failed checks raise. A module that cannot
    // save raises.
    virtual bool AddRecord(TSpirometryRecordContainer&)
    {
        throw Exception(QStringLiteral("This EPR module cannot save records"));
    }
    virtual bool UpdateRecord(TSpirometryRecordContainer&)
    {
        throw Exception(QStringLiteral("This EPR module cannot save records"));
    }
};

// The confirm dialog of a value that a lookup table of the EPR lacks, for one resolving pass. It shows
// the field's texts of the dataset's rows; the result is the value (new, or nothing chosen), the chosen
// existing spelling, or empty when the value is to be removed (offered only when allowed). Closing it
// without confirming is a cancel.
class IfConfirmNewValue
{
public:
    virtual ~IfConfirmNewValue() = default;
    virtual void Ask(const QString& value, const QString& field, QString& result, bool& removed,
                     bool allowRemoval, bool& cancelled, TDataSet& dataSet, const QString& kind) = 0;
};

// The EasyOne NIOSH Access database: the user chooses patients in its dialog; raises when the file is no
// such database.
class IdmNIOSH
{
public:
    virtual ~IdmNIOSH() = default;
    virtual void Import(const QString& fileName, const std::shared_ptr<IProcessUserMessage>& messages,
                        TStringList& records) = 0;
};

// The Spida 5 Access database, as IdmNIOSH.
class IdmSpida5
{
public:
    virtual ~IdmSpida5() = default;
    virtual void Import(const QString& fileName, const std::shared_ptr<IProcessUserMessage>& messages,
                        TStringList& records) = 0;
};

// The Mini Wright Digital pair of export files; the user chooses patients. Each record appended has a
// child processor of its own at its position among the processor's children.
class IfMiniWrightDigital
{
public:
    virtual ~IfMiniWrightDigital() = default;
    virtual void Import(const QString& demographicFileName, const QString& sessionsFileName,
                        TStringList& records,
                        const std::shared_ptr<IProcessUserMessageNestable>& messages) = 0;
};

class TSpecificComObject;

// The Micro Medical export, opened in the running spreadsheet program; problems go to the processor.
class IMicroMedical
{
public:
    virtual ~IMicroMedical() = default;
    virtual void Import(const QString& fileName, TStringList& records, TSpecificComObject& spreadsheet,
                        const std::shared_ptr<IProcessUserMessage>& messages) = 0;
};

// The modal dialogs; each answers its modal result (1 OK, 2 Cancel).
class IfImportSuppInfo
{
public:
    virtual ~IfImportSuppInfo() = default;
    virtual int Execute(QWidget* owner) = 0;
};

// "Open Record from EPR": the chosen records' files and their EPR record ids; false on Cancel.
class IfOpenEPRRecord
{
public:
    virtual ~IfOpenEPRRecord() = default;
    virtual bool Execute(QWidget* owner, QStringList& files, QList<qint32>& recordIDs) = 0;
};

class IfUserValues
{
public:
    virtual ~IfUserValues() = default;
    virtual int Execute(QWidget* owner, TSpirometryRecord& record) = 0;
};

// "Add Standard Event Times".
class IfSetEventOptions
{
public:
    virtual ~IfSetEventOptions() = default;
    virtual void LoadOptions(const TSetEventsOptions& options) = 0;
    // The reverse of LoadOptions: times of day, counts 0 when not a number.
    virtual void SaveOptions(TSetEventsOptions& options) = 0;
    virtual int Execute(QWidget* owner) = 0;
};

// The meter imports of the data sheet: they read into the editable record and answer the time of the
// earliest reading imported, 0 when none.
class Ifbrevo1tcomport
{
public:
    virtual ~Ifbrevo1tcomport() = default;
    virtual TDateTime Execute(QWidget* owner, TSpirometryRecord& record) = 0;
};

class Ifmwd
{
public:
    virtual ~Ifmwd() = default;
    virtual TDateTime Execute(QWidget* owner, TSpirometryRecord& record) = 0;
};

SX_DECLARE_EXCEPTION(EVornComException, Exception)
SX_DECLARE_EXCEPTION(EVornComInvalidProgram, EVornComException)

// The spreadsheet client, the base of TComProgram: what the callers use of a started spreadsheet program.
// Rows and columns count from 1. Owned and freed by whoever asked for it.
class TSpecificComObject
{
public:
    static const QString StartFailure;

    virtual ~TSpecificComObject() = default;
    // Connects to or starts the program; raises EVornComInvalidProgram with StartFailure.
    virtual void Start() = 0;
    // When started: alerts off, then quit; otherwise nothing.
    virtual void Quit() = 0;
    virtual bool GetVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool OpenWorkbook(const QString& fileName) = 0;
    virtual void NewWorkbookWithSheets(const QStringList& sheetNames) = 0;
    virtual QVariant RunMacro(const QString& name, const QStringList& arguments, int count) = 0;
    virtual void SetCellString(int row, int column, const QString& text) = 0;
    virtual void SetCellDate(int row, int column, TDateTime value) = 0;
    virtual void SetCellFloat(int row, int column, double value) = 0;
    virtual QString GetCellString(int row, int column) = 0;
    virtual TDateTime GetCellDate(int row, int column) = 0;
    virtual double GetCellFloat(int row, int column) = 0;
    virtual bool OpenReportTemplate() = 0;
    virtual bool OpenMainDataTemplate() = 0;
    virtual bool OpenMainDataIndexTemplate() = 0;
};

// Makes the spreadsheet clients (TSXExcel97ComProgram for Excel version 1).
class ISpreadsheetPrograms
{
public:
    virtual ~ISpreadsheetPrograms() = default;
    virtual std::unique_ptr<TSpecificComObject> CreateSXExcel97ComProgram() = 0;
};
