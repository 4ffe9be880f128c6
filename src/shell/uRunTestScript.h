#pragma once
// Test scripts: text files of commands, one a line, that write texts or check the analysis of a record
// against files of correct values. Every line the runner writes goes to the processor it is given.

#include "AnonymousPatientDetails.h"
#include "internetpersonaldetails.h"
#include "sxdatetime.h"
#include "sxmath.h"
#include "uspirometryrecord.h"
#include "vorntypes.h"
#include "xmldocument.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class IProcessUserMessage;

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

private:
    bool ExecuteCommand(const QString& line);
    bool TestServerCall(const QString& line);
    bool TestXML(const QString& command, const QString& line);
    bool CompareAuditData();

    IProcessUserMessage* FProcessor = nullptr;
    QString FScriptFolder;
    TSpirometryRecordContainer FRecord;
    TSpirometryRecordContainer FLatestRecord;
    TAnonymousPatientDetailsContainer FAnonymousDetails;
    std::unique_ptr<TInternetPersonalDetailsForTesting> FPersonalDetails;
    TInternetPersonalDetailsList FPersonalDetailsList;
    std::vector<qint32> FAuditPatientIds;
    std::vector<qint32> FAuditRecordIds;
    TXmlDocument FBackupDocument;
    TXmlDocument FAuditData;
    TXmlDocument FExpectedAuditData;
};

// The text between the next two double quotation marks of the line, whose marks are blanked out;
// raises ERangeError when the line holds fewer than two.
QString TakeQuotedArgument(QString& line);
// The script's lines: the text is decoded by its byte-order mark, or as Windows-1252 without one.
// False when the file cannot be read.
bool LoadScriptLines(const QString& fileName, QStringList& lines);
