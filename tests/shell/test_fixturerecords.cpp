// The record files of the script fixtures are the ones the record writer makes from fixturerecords.h;
// SX_WRITE_FIXTURES=1 writes them again.

#include "fixturerecords.h"
#include "scriptsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ScriptFixtures, RecordFilesAreTheWritersOwn)
{
    const struct {
        const char* file;
        void (*make)(TSpirometryRecord&);
    } records[] = {{"dayworker.sxf", MakeDayWorkerRecord}, {"nightworker.sxf", MakeNightWorkerRecord}};
    QTemporaryDir dir;
    for (const auto& r : records) {
        SCOPED_TRACE(r.file);
        const QString fixture = QStringLiteral(SX_FIXTURES_DIR "/scripts/") + r.file;
        const QString made = dir.path() + "/" + r.file;
        WriteRecordFile(made, r.make);
        if (qEnvironmentVariableIntValue("SX_WRITE_FIXTURES") == 1)
            WriteRecordFile(fixture, r.make);
        EXPECT_EQ(ReadAll(made), ReadAll(fixture));
    }
}

} // namespace
