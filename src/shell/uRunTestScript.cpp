/*
 * Runs a test script line by line and reports through the message processor the caller gives. Run
 * reads the script and an optional settings file beside it, then ExecuteLine and ExecuteCommand
 * pick a handler by the line's first word. Server calls work on member objects that outlive the
 * line, so later lines can use what earlier ones left there, and the audit test compares such data
 * with an XML file. A failing line makes the run return false, but the lines after it still run.
 */
#include "uRunTestScript.h"

#include "FileIO.h"
#include "SXCom.h"
#include "localbackups.h"
#include "personaldetailsfile.h"
#include "services/ServiceRegistry.h"
#include "sxcp1252.h"
#include "sxformat.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cmath>

namespace
{
const QString AuditCommand = QStringLiteral("TESTXMLSERIXAUDITCENTERREPORTDATA");
const QString LoginCall = QStringLiteral("TCallLogin");

QString Mismatch(const QString& lead, const QString& found, const QString& correct)
{
    return lead + QStringLiteral("Value found ") + found + QStringLiteral(", correct value ") + correct +
           QStringLiteral(".");
}

QString RealText(Extended value)
{
    return Format(QStringLiteral("%1.4f"), {value});
}

// True is shown as -1, as Delphi's BoolToStr does by default.
QString BooleanText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString T3SName(T3S value)
{
    return T3SToText(value, QStringLiteral("Not Sure"), QStringLiteral("Yes"), QStringLiteral("No"));
}

// The folder part of a file name, with its separator; empty for a bare name.
QString ExtractFilePath(const QString& name)
{
    return name.left(name.lastIndexOf(u'/') + 1);
}

// Every "data" element at any depth.
void CollectDataElements(TXmlNode* node, std::vector<TXmlNode*>& found)
{
    for (int i = 0; i < node->GetNodeCount(); ++i) {
        TXmlNode* child = node->GetNode(i);
        // A parent is added before its descendants, so the list keeps document order. The node
        // passed in is not itself tested.
        if (child->GetName() == QLatin1String("data"))
            found.push_back(child);
        CollectDataElements(child, found);
    }
}

// Text that is not an integer counts as 0, so "abc" and "0" compare as equal.
qint32 AttributeAsInteger(const TXmlNode& node, const QString& name)
{
    qint32 value = 0;
    return TryStrToInt(node.GetAttribute(name), value) ? value : 0;
}
} // namespace

// Returns the text between the first two double quotes and blanks those quotes, so that the next
// call finds the next pair. In X "ab" "c" the quotes at 2 and 5 become spaces, mid(3, 2) gives
// "ab", and a second call gives "c". With fewer than two quotes left it throws ERangeError and
// leaves the line unchanged.
QString TakeQuotedArgument(QString& line)
{
    const int first = line.indexOf(u'"');
    const int second = first < 0 ? -1 : line.indexOf(u'"', first + 1);
    if (second < 0)
        throw ERangeError(SxMessages::RangeError);
    line[first] = u' ';
    line[second] = u' ';
    return line.mid(first + 1, second - first - 1);
}

// On false, lines keeps what it held before. An empty file is a success with no lines: split gives
// one empty string, which is then removed.
bool LoadScriptLines(const QString& fileName, QStringList& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QString text;
    // Qt finds an encoding here by its byte order mark. Without one the bytes are read as code
    // page 1252, even if they are UTF-8.
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decode(*encoding);
        text = decode(bytes);
    } else
        text = Cp1252ToUnicode(bytes);
    // The pair has to be replaced first: a lone CR replaced before it would leave two line breaks
    // and so an extra empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    lines = text.split(u'\n');
    // A final line break ends the last line rather than starting another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

QString TTestScriptSettings::FileNameFor(const QString& scriptFileName)
{
    return ChangeExtension(scriptFileName, QStringLiteral(".ini"));
}

// Reads the name=value lines of the section that Section() names and skips the other sections. An
// unknown name or a bad number throws EConvertError, and fields set by earlier lines then keep
// their new values. When a setting is given twice, the last one holds.
void TTestScriptSettings::LoadFromFile(const QString& fileName)
{
    QStringList lines;
    if (!LoadScriptLines(fileName, lines))
        throw EInOutError(QStringLiteral("Cannot read file \"%1\"").arg(fileName));
    bool inSection = false;
    for (const QString& line : lines) {
        const QString text = Trim(line);
        if (text.isEmpty() || text.startsWith(u';') || text.startsWith(u'#'))
            continue;
        if (text.startsWith(u'[') && text.endsWith(u']')) {
            inSection = SameText(Trim(text.mid(1, text.size() - 2)), Section());
            continue;
        }
        if (!inSection)
            continue;
        // The first equals sign divides the line, so "PassPhrase=a=b" gives the value "a=b".
        // Blanks around the value are lost, and a name without an equals sign gets an empty value.
        const int equals = text.indexOf(u'=');
        const QString name = Trim(equals < 0 ? text : text.left(equals));
        const QString value = equals < 0 ? QString() : Trim(text.mid(equals + 1));
        const auto fail = [&](const QString& why) {
            throw EConvertError(
                QStringLiteral("Error in the settings file \"%1\", setting %2: %3").arg(fileName, name, why));
        };
        const auto integer = [&](qint32& field) {
            if (!TryStrToInt(value, field))
                fail(QStringLiteral("'%1' is not a valid integer value").arg(value));
        };
        // Clearing the list first makes a repeated setting replace the ids instead of adding to
        // them. "3, 5 8" gives 3, 5 and 8; an empty value gives an empty list.
        const auto integers = [&](QList<qint32>& field) {
            field.clear();
            for (const QString& item :
                 value.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
                qint32 id = 0;
                if (!TryStrToInt(item, id))
                    fail(QStringLiteral("'%1' is not a valid integer value").arg(item));
                field.append(id);
            }
        };
        if (SameText(name, QStringLiteral("RecordID")))
            integer(RecordID);
        else if (SameText(name, QStringLiteral("PatientID")))
            integer(PatientID);
        else if (SameText(name, QStringLiteral("UserID")))
            integer(UserID);
        else if (SameText(name, QStringLiteral("BackupID")))
            integer(BackupID);
        else if (SameText(name, QStringLiteral("AuditRecordIDs")))
            integers(AuditRecordIDs);
        else if (SameText(name, QStringLiteral("AuditPatientIDs")))
            integers(AuditPatientIDs);
        else if (SameText(name, QStringLiteral("PassPhrase")))
            PassPhrase = value;
        else
            fail(QStringLiteral("not a setting of test scripts"));
    }
}

// The server calls store patient details and delete local backups of the records they save: during a
// run they use a patient-details file and a backup folder of the run's own, so that a script leaves the
// user's alone.
class TRunTestScript::TScratch
{
public:
    TScratch()
    {
        // This check comes before the first setting is changed: when a constructor throws, its
        // destructor does not run, so nothing would be put back.
        if (!FFolder.isValid())
            throw EInOutError(QStringLiteral("Cannot create a temporary folder for the server calls: ") +
                              FFolder.errorString());
        const QString details = FFolder.filePath(QStringLiteral("serixpatientdetails.spd"));
        FOption = ProgramOptions().Getpersonaldetailsfilename();
        ProgramOptions().Setpersonaldetailsfilename(details);
        // The two setters return the name they replace, which the destructor hands back to them.
        FDetailsFile = SetPersonalDetailsFileName(details);
        FBackupFolder = SetLocalBackupFolder(FFolder.filePath(QStringLiteral("Serix")));
    }
    ~TScratch()
    {
        // The user's names are back in place before the folder goes: QTemporaryDir deletes it with
        // its content when the members are destroyed, after this body.
        SetLocalBackupFolder(FBackupFolder);
        SetPersonalDetailsFileName(FDetailsFile);
        ProgramOptions().Setpersonaldetailsfilename(FOption);
    }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;

private:
    QTemporaryDir FFolder;
    QString FOption;
    QString FDetailsFile;
    QString FBackupFolder;
};

TRunTestScript::TRunTestScript()
    : FPersonalDetails(std::make_unique<TInternetPersonalDetailsForTesting>(TTestScriptKey()))
{
}

// Defined after TScratch, because destroying FScratch needs the complete class.
TRunTestScript::~TRunTestScript() = default;

void TRunTestScript::Write(const QString& text)
{
    if (FProcessor)
        FProcessor->ProcessMessage(QString(), text, QString());
}

// Returns true when no line failed, which includes a script without lines. An unreadable script or
// settings file returns false before a line is run, while a missing settings file is no error and
// leaves the default settings.
bool TRunTestScript::Run(const QString& scriptFileName, IProcessUserMessage& processor)
{
    FProcessor = &processor;
    FScriptFolder = ExtractFilePath(scriptFileName);
    // The guard works on each way out of the function, early returns included, so the user's file
    // names come back even when the run stops before its last line.
    const auto endOfRun = qScopeGuard([this] { FScratch.reset(); });
    QStringList lines;
    if (!LoadScriptLines(scriptFileName, lines)) {
        Write(QStringLiteral("Error loading required script."));
        return false;
    }
    // Wrong ids would test other data: a script whose settings do not read runs no line.
    FSettings = TTestScriptSettings();
    const QString settingsFile = TTestScriptSettings::FileNameFor(scriptFileName);
    if (FileExistsCheck(settingsFile)) {
        try {
            FSettings.LoadFromFile(settingsFile);
        } catch (const Exception& e) {
            Write(e.Message());
            return false;
        }
    }
    bool result = true;
    for (const QString& line : lines) {
        QString message;
        // ExecuteLine already deals with Exception. What arrives here is anything else a command
        // throws, such as std::bad_alloc, and it costs this line only, not the rest of the script.
        try {
            if (!ExecuteLine(line))
                result = false;
            continue;
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
            message = QStringLiteral("Unknown error");
        }
        Write(QStringLiteral("Error performing command:"));
        Write(QStringLiteral(" ") + line);
        Write(QStringLiteral("Error returned:"));
        Write(QStringLiteral(" ") + message);
        Write(QStringLiteral(" "));
        result = false;
    }
    return result;
}

// Turns an Exception into a message and a failed line, so handlers can simply throw on bad
// arguments, as TakeQuotedArgument does for a missing quote.
bool TRunTestScript::ExecuteLine(const QString& line)
{
    try {
        return ExecuteCommand(line);
    } catch (const Exception& e) {
        Write(QStringLiteral("Error performing test \"") + line + QStringLiteral("\": ") + e.Message());
        return false;
    }
}

bool TRunTestScript::ExecuteCommand(const QString& line)
{
    // A blank line is no command at all.
    if (Trim(line).isEmpty())
        return true;
    // The command is the text before the first space, in any case: "echo hi" writes "hi". A line
    // that begins with a space has an empty command and ends up in RunAnalysisTest, as other
    // unknown words do.
    const int blank = line.indexOf(u' ');
    const QString command = UpperCase(blank < 0 ? line : line.left(blank));
    if (command == QLatin1String("REM"))
        return true;
    if (command == QLatin1String("ECHO")) {
        // A bare ECHO writes one space. Otherwise just the separating space is dropped, so further
        // indentation is kept.
        Write(blank < 0 ? QStringLiteral(" ") : line.mid(blank + 1));
        return true;
    }
    if (command == QLatin1String("TESTSERIXSERVERCALL"))
        return TestServerCall(line);
    // The prefix is enough to get to TestXML, which itself rejects the names it does not know.
    if (command.startsWith(QLatin1String("TESTXML")))
        return TestXML(command, line);
    return RunAnalysisTest(command, line);
}

// Takes four quoted arguments in this order: proxy, format, call and expected result. With "False"
// as the last one, a call that does not succeed passes the test, since false == false. An
// exception is not such an expected failure: it leaves for ExecuteLine and fails the line whatever
// was expected.
bool TRunTestScript::TestServerCall(const QString& line)
{
    QString rest = line;
    const QString proxyName = TakeQuotedArgument(rest);
    const QString format = TakeQuotedArgument(rest);
    const QString callName = TakeQuotedArgument(rest);
    const bool expected = StrToBool(TakeQuotedArgument(rest));
    // A login line passes without contacting the server, but its four arguments are parsed first
    // and have to be there.
    if (callName == LoginCall) {
        Write(
            QStringLiteral("The test script does not log in automatically in released versions of Serix for "
                           "security reasons. Make sure you are logged in before running the script."));
        return true;
    }
    const bool result = RunServerCall(proxyName, format, callName) == expected;
    Write(result ? QStringLiteral("Test successful") : QStringLiteral("Test failed"));
    return result;
}

// Gathers the proxy, message, channel and call for one server call, executes it and returns
// whether it succeeded. An unknown proxy or call name throws rather than returning false, so it
// cannot pass for an expected failure.
bool TRunTestScript::RunServerCall(const QString& proxyName, const QString& format, const QString& callName)
{
    ISerixServerCalls* calls = GetService<ISerixServerCalls>();
    ISerixServerProxies* proxies = GetService<ISerixServerProxies>();
    ISerixServerAsyncCalls* runs = GetService<ISerixServerAsyncCalls>();
    ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>();
    if (!calls || !proxies || !runs || !locator) {
        FProcessor->ProcessMessage(TNoServerClient::Title(), TNoServerClient::Text(), QString());
        return false;
    }
    ISerixServerMessage* message = locator->GetMessageForFormat(format);
    ISerixServerChannel* channel = locator->GetChannelForFormat(format);
    ISerixServerCreateProxyPtr proxy;
    if (proxyName == QLatin1String("TServiceAuthenticationProxy"))
        proxy = proxies->CreateServiceAuthenticationProxy();
    else if (proxyName == QLatin1String("TServiceSerixProxy"))
        proxy = proxies->CreateServiceSerixProxy();
    else
        throw Exception(
            QStringLiteral("\"") + proxyName + QStringLiteral("\" is not a valid value for the ") +
            QStringLiteral("serviceproxy, use TServiceSerixProxy or TServiceAuthenticationProxy"));
    // Made at the first server call and kept until the run ends, so that later calls work with the
    // same details file and backup folder. It has to exist before the call executes, or the call
    // would use the user's own files.
    if (!FScratch)
        FScratch = std::make_unique<TScratch>();
    ISerixServerProcessMessagePtr call = MakeServerCall(callName, *calls, *proxies);
    if (!call) {
        FProcessor->ProcessMessage(TNoServerClient::Title(), TNoServerClient::Text(), QString());
        return false;
    }
    // The processor stays the caller's.
    const std::shared_ptr<IProcessUserMessage> processor(std::shared_ptr<void>(), FProcessor);
    // The shared pointer above has an empty owner, so letting go of its last copy deletes nothing;
    // the caller's processor has to outlive the run object. The proxy and the call are moved and
    // must not be used after this.
    const std::unique_ptr<ISerixServerAsyncCall> run =
        runs->Create(processor, std::move(proxy), std::move(call), channel, message);
    run->Execute(nullptr);
    return run->GetSucceeded();
}

// Maps a call name, matched with case, to the call and its arguments, which come from the
// settings, from fixed values or from members shared between script lines. An unknown name throws;
// a null call goes back to RunServerCall, which reports it.
ISerixServerProcessMessagePtr TRunTestScript::MakeServerCall(const QString& name, ISerixServerCalls& calls,
                                                             ISerixServerProxies& proxies)
{
    // The searches' results are not looked at.
    const auto ignored = [&] { return proxies.CreateTransferTSerixOpenFilesDoNothing(); };
    if (name == QLatin1String("TCallCheckServerOnline"))
        return calls.CallCheckServerOnline();
    if (name == QLatin1String("TCallListPersonalDetailsBackups"))
        return calls.CallListPersonalDetailsBackups();
    if (name == QLatin1String("TListRecordsByCurrentUser"))
        return calls.CallListRecordsByCurrentUser(ignored());
    if (name == QLatin1String("TListRecordsByUser"))
        return calls.CallListRecordsByUser(ignored(), FSettings.UserID);
    if (name == QLatin1String("TListRecordsByPositiveGoldStandard"))
        return calls.CallListRecordsByPositiveGoldStandard(ignored());
    if (name == QLatin1String("TListRecordsByNegativeGoldStandard"))
        return calls.CallListRecordsByNegativeGoldStandard(ignored(), 14);
    if (name == QLatin1String("TListRecordsByAgent"))
        return calls.CallListRecordsByAgent(ignored(), QStringLiteral("isocyanates"));
    if (name == QLatin1String("TCallRestorePersonalDetails"))
        return calls.CallRestorePersonalDetails(FSettings.BackupID, FSettings.PassPhrase);
    if (name == QLatin1String("TCallBackupPersonalDetails")) {
        // The document is written anew from the list at this point, so the backup is based on the
        // list as the earlier lines left it.
        FPersonalDetailsList.WriteToDocument(FBackupDocument);
        return calls.CallBackupPersonalDetails(QStringLiteral("Backup produced by test script"),
                                               FSettings.PassPhrase, FBackupDocument);
    }
    if (name == QLatin1String("TCallOpenSpirometryRecord")) {
        // The call has no parameter for the record id, so the id has to be in FPersonalDetails
        // beforehand. FRecord is also what TCallSaveSpirometryRecord passes on, which makes the
        // order of the two script lines matter.
        FPersonalDetails->SetInternetRecordID(FSettings.RecordID);
        return calls.CallOpenSpirometryRecord(*FPersonalDetails, FRecord);
    }
    // This one has a record of its own, FLatestRecord, so a later TCallSaveSpirometryRecord still
    // works with FRecord.
    if (name == QLatin1String("TCallOpenPatientsLatestSpirometryRecord"))
        return calls.CallOpenPatientsLatestSpirometryRecord(FSettings.PatientID, FLatestRecord);
    if (name == QLatin1String("TCallSaveSpirometryRecord"))
        return calls.CallSaveSpirometryRecord(FRecord);
    if (name == QLatin1String("TCallOpenPatientAnonymousDetails")) {
        // The patient id is set before the call for the same reason.
        // TCallSavePatientAnonymousDetails later uses the same FAnonymousDetails and
        // FPersonalDetails.
        FPersonalDetails->SetInternetPatientID(FSettings.PatientID);
        return calls.CallOpenPatientAnonymousDetails(FAnonymousDetails, FPersonalDetailsList,
                                                     *FPersonalDetails);
    }
    if (name == QLatin1String("TCallSavePatientAnonymousDetails"))
        return calls.CallSavePatientAnonymousDetails(FAnonymousDetails, *FPersonalDetails);
    if (name == QLatin1String("TCallGetAuditDetails")) {
        // The ids from the settings join those already in the lists. CompareAuditData reads
        // FAuditData, so this call belongs before the audit test in a script.
        FAuditRecordIds += FSettings.AuditRecordIDs;
        FAuditPatientIds += FSettings.AuditPatientIDs;
        return calls.CallGetAuditDetails(FAuditRecordIds, FAuditData, FAuditPatientIds);
    }
    throw Exception(QStringLiteral("\"") + name + QStringLiteral("\" is not a valid value for the ") +
                    QStringLiteral("servercall."));
}

// Loads the quoted file into FExpectedAuditData and runs the comparison that the command names.
// The file is looked for in the script's folder; for a script given by a bare name that folder is
// empty and the path is relative to the working directory. Loading comes first, so a missing file
// is reported even for an unknown command.
bool TRunTestScript::TestXML(const QString& command, const QString& line)
{
    QString rest = line;
    const QString name = TakeQuotedArgument(rest);
    const QString path = FScriptFolder + name;
    if (!FileExistsCheck(path)) {
        Write(QStringLiteral("Could not find file: ") + FScriptFolder + name +
              QStringLiteral("for command: ") + line);
        return false;
    }
    try {
        FExpectedAuditData.LoadFromFile(path);
    } catch (const Exception& e) {
        Write(QStringLiteral("Error opening: ") + name + QStringLiteral(", for command: ") + line +
              QStringLiteral(", error returned: ") + e.Message());
        return false;
    }
    bool result;
    if (command == AuditCommand)
        result = CompareAuditData();
    else {
        Write(QStringLiteral("Error - unknown command"));
        Write(QStringLiteral(" Command found: ") + command);
        result = false;
    }
    Write(result ? QStringLiteral("Test successful") : QStringLiteral("Test failed"));
    return result;
}

// Looks up each expected element by title among the returned ones and compares numerator and
// denominator. The check goes one way: returned elements that the file does not mention are
// ignored, and a file without expected elements passes.
bool TRunTestScript::CompareAuditData()
{
    std::vector<TXmlNode*> returned;
    if (FAuditData.GetRoot()) {
        // CollectDataElements starts at the children, so a root that is itself a "data" element is
        // added here.
        if (FAuditData.GetRoot()->GetName() == QLatin1String("data"))
            returned.push_back(FAuditData.GetRoot());
        CollectDataElements(FAuditData.GetRoot(), returned);
    }
    bool result = true;
    TXmlNode* root = FExpectedAuditData.GetRoot();
    for (int i = 0; root && i < root->GetNodeCount(); ++i) {
        // A child of the root without a "datas" element gives null and is skipped by the loop
        // condition.
        TXmlNode* datas = root->GetNode(i)->FindNode(QStringLiteral("datas"));
        for (int j = 0; datas && j < datas->GetNodeCount(); ++j) {
            const TXmlNode& expected = *datas->GetNode(j);
            const QString title = expected.GetAttribute(QStringLiteral("title"));
            const TXmlNode* found = nullptr;
            // Titles are matched without regard to case, and the first match in document order is
            // taken when several share a title. The :: is needed because the member CompareText
            // hides the global function.
            for (const TXmlNode* candidate : returned)
                if (::CompareText(candidate->GetAttribute(QStringLiteral("title")), title) == 0) {
                    found = candidate;
                    break;
                }
            if (!found) {
                Write(title + QStringLiteral(" not found in data returned from server"));
                result = false;
                // Without a returned element there are no numbers to compare, but the remaining
                // titles are still checked.
                continue;
            }
            const QString numerator = QStringLiteral("numerator"),
                          denominator = QStringLiteral("denominator");
            // Both numbers are compared even if the first differs, so one title can give two
            // messages.
            if (!CompareInteger(AttributeAsInteger(*found, numerator),
                                AttributeAsInteger(expected, numerator),
                                QStringLiteral("Incorrect numerator for ") + title))
                result = false;
            if (!CompareInteger(AttributeAsInteger(*found, denominator),
                                AttributeAsInteger(expected, denominator),
                                QStringLiteral("Incorrect denominator for ") + title))
                result = false;
        }
    }
    return result;
}

bool TRunTestScript::CompareInteger(qint64 found, qint64 correct, const QString& lead)
{
    if (found == correct)
        return true;
    Write(Mismatch(lead, IntToStr(found), IntToStr(correct)));
    return false;
}

// The tolerance is inclusive: 2.5 against 2.0 with a tolerance of 0.5 passes. The message rounds
// to four decimals, so two values that differ by less can look the same in it.
bool TRunTestScript::CompareReal(Extended found, Extended correct, Extended tolerance, const QString& lead)
{
    // A value that is not a number never matches.
    if (std::fabs(found - correct) <= tolerance)
        return true;
    Write(Mismatch(lead, RealText(found), RealText(correct)));
    return false;
}

// A TDateTime counts days, so the tolerance is in days too: one minute is 1/1440.
bool TRunTestScript::CompareDateTime(TDateTime found, TDateTime correct, TDateTime tolerance,
                                     const QString& lead)
{
    if (std::fabs(found - correct) <= tolerance)
        return true;
    // In this format mm is the month and nn the minutes. Seconds are not shown, so times that
    // differ within a minute can print alike.
    const QString format = QStringLiteral("dd/mm/yyyy hh:nn");
    Write(Mismatch(lead, FormatDateTime(format, found), FormatDateTime(format, correct)));
    return false;
}

bool TRunTestScript::CompareBoolean(bool found, bool correct, const QString& lead)
{
    if (found == correct)
        return true;
    Write(Mismatch(lead, BooleanText(found), BooleanText(correct)));
    return false;
}

// The three states are compared as they are: "Not Sure" matches only itself, not "No".
bool TRunTestScript::CompareT3S(T3S found, T3S correct, const QString& lead)
{
    if (found == correct)
        return true;
    Write(Mismatch(lead, T3SName(found), T3SName(correct)));
    return false;
}

// Unlike the title lookup in CompareAuditData, this comparison is exact, so "Yes" and "yes"
// differ.
bool TRunTestScript::CompareText(const QString& found, const QString& correct, const QString& lead)
{
    if (found == correct)
        return true;
    Write(Mismatch(lead, found, correct));
    return false;
}
