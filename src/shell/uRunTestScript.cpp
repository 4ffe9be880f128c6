#include "uRunTestScript.h"

#include "FileIO.h"
#include "sxcp1252.h"
#include "sxformat.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"

#include <QFile>
#include <QStringDecoder>

#include <cmath>

namespace
{
const QString AuditCommand = QStringLiteral("TESTXMLSERIXAUDITCENTERREPORTDATA");

QString Mismatch(const QString& lead, const QString& found, const QString& correct)
{
    return lead + QStringLiteral("Value found ") + found + QStringLiteral(", correct value ") + correct +
           QStringLiteral(".");
}

QString RealText(Extended value)
{
    return Format(QStringLiteral("%1.4f"), {value});
}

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
        if (child->GetName() == QLatin1String("data"))
            found.push_back(child);
        CollectDataElements(child, found);
    }
}

qint32 AttributeAsInteger(const TXmlNode& node, const QString& name)
{
    qint32 value = 0;
    return TryStrToInt(node.GetAttribute(name), value) ? value : 0;
}
} // namespace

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

bool LoadScriptLines(const QString& fileName, QStringList& lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    QString text;
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decode(*encoding);
        text = decode(bytes);
    } else
        text = Cp1252ToUnicode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    lines = text.split(u'\n');
    // A final line break ends the last line rather than starting another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

TRunTestScript::TRunTestScript()
    : FPersonalDetails(std::make_unique<TInternetPersonalDetailsForTesting>(TTestScriptKey()))
{
}

TRunTestScript::~TRunTestScript() = default;

void TRunTestScript::Write(const QString& text)
{
    if (FProcessor)
        FProcessor->ProcessMessage(QString(), text, QString());
}

bool TRunTestScript::Run(const QString& scriptFileName, IProcessUserMessage& processor)
{
    FProcessor = &processor;
    FScriptFolder = ExtractFilePath(scriptFileName);
    QStringList lines;
    if (!LoadScriptLines(scriptFileName, lines)) {
        Write(QStringLiteral("Error loading required script."));
        return false;
    }
    bool result = true;
    for (const QString& line : lines) {
        QString message;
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
    const int blank = line.indexOf(u' ');
    const QString command = UpperCase(blank < 0 ? line : line.left(blank));
    if (command == QLatin1String("REM"))
        return true;
    if (command == QLatin1String("ECHO")) {
        Write(blank < 0 ? QStringLiteral(" ") : line.mid(blank + 1));
        return true;
    }
    if (command == QLatin1String("TESTSERIXSERVERCALL"))
        return TestServerCall(line);
    if (command.startsWith(QLatin1String("TESTXML")))
        return TestXML(command, line);
    return RunAnalysisTest(command, line);
}

bool TRunTestScript::TestServerCall(const QString& line)
{
    QString rest = line;
    TakeQuotedArgument(rest); // the service proxy
    TakeQuotedArgument(rest); // the message format
    const QString call = TakeQuotedArgument(rest);
    TakeQuotedArgument(rest); // the expected outcome
    if (call == QLatin1String("TCallLogin")) {
        Write(
            QStringLiteral("The test script does not log in automatically in released versions of Serix for "
                           "security reasons. Make sure you are logged in before running the script."));
        return true;
    }
    throw Exception(QStringLiteral("TESTSERIXSERVERCALL needs the records-server client, which this build "
                                   "does not have yet."));
}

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

bool TRunTestScript::CompareAuditData()
{
    std::vector<TXmlNode*> returned;
    if (FAuditData.GetRoot()) {
        if (FAuditData.GetRoot()->GetName() == QLatin1String("data"))
            returned.push_back(FAuditData.GetRoot());
        CollectDataElements(FAuditData.GetRoot(), returned);
    }
    bool result = true;
    TXmlNode* root = FExpectedAuditData.GetRoot();
    for (int i = 0; root && i < root->GetNodeCount(); ++i) {
        TXmlNode* datas = root->GetNode(i)->FindNode(QStringLiteral("datas"));
        for (int j = 0; datas && j < datas->GetNodeCount(); ++j) {
            const TXmlNode& expected = *datas->GetNode(j);
            const QString title = expected.GetAttribute(QStringLiteral("title"));
            const TXmlNode* found = nullptr;
            for (const TXmlNode* candidate : returned)
                if (::CompareText(candidate->GetAttribute(QStringLiteral("title")), title) == 0) {
                    found = candidate;
                    break;
                }
            if (!found) {
                Write(title + QStringLiteral(" not found in data returned from server"));
                result = false;
                continue;
            }
            const QString numerator = QStringLiteral("numerator"),
                          denominator = QStringLiteral("denominator");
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

bool TRunTestScript::CompareReal(Extended found, Extended correct, Extended tolerance, const QString& lead)
{
    // A value that is not a number never matches.
    if (std::fabs(found - correct) <= tolerance)
        return true;
    Write(Mismatch(lead, RealText(found), RealText(correct)));
    return false;
}

bool TRunTestScript::CompareDateTime(TDateTime found, TDateTime correct, TDateTime tolerance,
                                     const QString& lead)
{
    if (std::fabs(found - correct) <= tolerance)
        return true;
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

bool TRunTestScript::CompareT3S(T3S found, T3S correct, const QString& lead)
{
    if (found == correct)
        return true;
    Write(Mismatch(lead, T3SName(found), T3SName(correct)));
    return false;
}

bool TRunTestScript::CompareText(const QString& found, const QString& correct, const QString& lead)
{
    if (found == correct)
        return true;
    Write(Mismatch(lead, found, correct));
    return false;
}
