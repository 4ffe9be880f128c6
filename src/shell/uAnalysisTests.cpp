// The analysis tests: a record is loaded, interpreted with its settings without interpretation and
// analysed, and one group of results is compared with a file of correct values.

#include "uRunTestScript.h"

#include "Demographic.h"
#include "FileIO.h"
#include "interpretation.h"
#include "uTestResultsFile.h"

namespace
{
const QString EndedEarly =
    QStringLiteral("Error: The file of correct values ended before every value was read.");
} // namespace

bool TRunTestScript::RunAnalysisTest(const QString& command, const QString& line)
{
    QString rest = line;
    const QString recordName = TakeQuotedArgument(rest);
    const QString resultsName = TakeQuotedArgument(rest);
    for (const QString& name : {recordName, resultsName})
        if (!FileExistsCheck(FScriptFolder + name)) {
            Write(QStringLiteral("Could not find file: ") + FScriptFolder + name +
                  QStringLiteral(", for command: ") + line);
            return false;
        }

    TTestResultsFile results(FScriptFolder + resultsName);
    TSpirometryRecordContainer record;
    record.GetRecord()->SetFileName(FScriptFolder + recordName);
    record.GetRecord()->LoadFromFile(*FProcessor);
    TInterpretationContainer settings;
    settings.GetInterpretation()->Assign(
        *record.GetRecordReadOnly()->GetDemographic()->GetNoInterpretation());

    bool result;
    {
        Write(QStringLiteral("Error - unknown command"));
        Write(QStringLiteral(" Command found: ") + command);
        result = false;
    }
    if (results.GetEndedEarly()) {
        Write(EndedEarly);
        result = false;
    }
    Write(result ? QStringLiteral("Test successful") : QStringLiteral("Test failed"));
    return result;
}
