#pragma once
// Test scripts: text files of commands, one a line, that write texts, run calls of the records server or
// check the analysis of a record against files of correct values. Every line the runner writes goes to
// the processor it is given. The server calls need a log-on made before; the runner never logs on.

#include "AnonymousPatientDetails.h"
#include "internetpersonaldetails.h"
#include "services/ServerClientServices.h"
#include "sxdatetime.h"
#include "sxmath.h"
#include "uspirometryrecord.h"
#include "vorntypes.h"
#include "xmldocument.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class IProcessUserMessage;

// The server data the server-call tests name: these values unless the script's settings file, named as
// the script with the extension ".ini", sets others in its section "[TestScript]" ("RecordID=1", lists
// as "AuditRecordIDs=1, 2, 3"; names in any case).
struct TTestScriptSettings {
    static QString Section() { return QStringLiteral("TestScript"); }
    // The settings file of a script.
    static QString FileNameFor(const QString& scriptFileName);

    // The record opened, the patient whose latest record and anonymous details are opened, the user
    // whose records are listed and the backup restored.
    qint32 RecordID = 498;
    qint32 PatientID = 318;
    qint32 UserID = 2121;
    qint32 BackupID = 19;
    QList<qint32> AuditRecordIDs{1320, 1321, 1322, 1323, 1324, 1325};
    QList<qint32> AuditPatientIDs{906, 907, 908, 909};
    // The pass phrase of the test backups; never written out.
    QString PassPhrase;

    // Raises EConvertError naming the file and the setting for a value that is not one, or for a name
    // that is none of the above.
    void LoadFromFile(const QString& fileName);
};

class TRunTestScript
{
public:
    TRunTestScript();
    ~TRunTestScript();
    TRunTestScript(const TRunTestScript&) = delete;
    TRunTestScript& operator=(const TRunTestScript&) = delete;

    // True when every line of the script succeeded.
    bool Run(const QString& scriptFileName, IProcessUserMessage& processor);

    // One line of a script; an error it raises is written and fails the line.
    bool ExecuteLine(const QString& line);
    bool RunAnalysisTest(const QString& command, const QString& line);

    // Comparisons: true when the values match; otherwise the lead is written followed by
    // "Value found " + found + ", correct value " + correct + ".".
    bool CompareInteger(qint64 found, qint64 correct, const QString& lead);
    bool CompareReal(Extended found, Extended correct, Extended tolerance, const QString& lead);
    bool CompareDateTime(TDateTime found, TDateTime correct, TDateTime tolerance, const QString& lead);
    bool CompareBoolean(bool found, bool correct, const QString& lead);
    bool CompareT3S(T3S found, T3S correct, const QString& lead);
    bool CompareText(const QString& found, const QString& correct, const QString& lead);

    void Write(const QString& text);
    IProcessUserMessage& GetProcessor() const { return *FProcessor; }
    const QString& GetScriptFolder() const { return FScriptFolder; }
    // The audit data a server call fills and the audit-data command compares.
    TXmlDocument& GetAuditData() { return FAuditData; }
    const TTestScriptSettings& GetSettings() const { return FSettings; }

private:
    class TScratch;

    bool ExecuteCommand(const QString& line);
    bool TestServerCall(const QString& line);
    // Runs the call through the server client's slots; whether it succeeded.
    bool RunServerCall(const QString& proxyName, const QString& format, const QString& callName);
    ISerixServerProcessMessagePtr MakeServerCall(const QString& callName, ISerixServerCalls& calls,
                                                 ISerixServerProxies& proxies);
    bool TestXML(const QString& command, const QString& line);
    bool CompareAuditData();

    IProcessUserMessage* FProcessor = nullptr;
    QString FScriptFolder;
    TSpirometryRecordContainer FRecord;
    TSpirometryRecordContainer FLatestRecord;
    TAnonymousPatientDetailsContainer FAnonymousDetails;
    std::unique_ptr<TInternetPersonalDetailsForTesting> FPersonalDetails;
    TInternetPersonalDetailsList FPersonalDetailsList;
    QList<qint32> FAuditPatientIds;
    QList<qint32> FAuditRecordIds;
    TXmlDocument FBackupDocument;
    TXmlDocument FAuditData;
    TXmlDocument FExpectedAuditData;
    TTestScriptSettings FSettings;
    // While a run calls the server: its own patient-details file and backup folder.
    std::unique_ptr<TScratch> FScratch;
};

// The text between the next two double quotation marks of the line, whose marks are blanked out;
// raises ERangeError when the line holds fewer than two.
QString TakeQuotedArgument(QString& line);
// The script's lines: the text is decoded by its byte-order mark, or as Windows-1252 without one.
// False when the file cannot be read.
bool LoadScriptLines(const QString& fileName, QStringList& lines);
