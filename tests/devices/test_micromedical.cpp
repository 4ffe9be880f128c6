// The Micro Medical export read through the spreadsheet client and our workbook server, from .WK1
// files of the test writer: blow groups, the header, the progress bar and the messages.

#include "Com.h"
#include "Demographic.h"
#include "SerixConstants.h"
#include "sxformat.h"
#include "sxstringlist.h"
#include "uMicroMedical.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "uusermessagestoreinmemory.h"
#include "wk1fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace
{

// One blow row of the export; no date and time writes neither cell.
struct TBlowRow {
    // An optional keeps a missing cell apart from a cell holding 0.
    std::optional<TDateTime> Date, Time;
    QJsonValue First, Second, Third; // numbers, texts or nothing
};

struct TReadingSeen {
    TDateTime Time;
    // The defaulted operator compares these exactly, so expected decimals are written as
    // Single(4.1) to be rounded the same way.
    Single PEF, FEV1, FVC;
    int Blows;
    bool operator==(const TReadingSeen&) const = default;
};

// gtest finds this by argument lookup, so it has to stay in the namespace of the struct; failures
// then show dates and values instead of raw bytes.
void PrintTo(const TReadingSeen& r, std::ostream* os)
{
    *os << DateTimeToStr(r.Time).toStdString() << " PEF " << r.PEF << " FEV1 " << r.FEV1 << " FVC " << r.FVC
        << " blows " << r.Blows;
}

QJsonObject ValueCell(int row, int column, const QJsonValue& value)
{
    if (value.isString())
        return Wk1Label(row, column, value.toString());
    // A null would become the number 0 here; Export leaves such cells out before calling.
    return Wk1Number(row, column, value.toDouble());
}

const TDateTime Day = EncodeDate(2024, 3, 5);
const TDateTime Morning = EncodeTime(8, 15, 0, 0);
const TDateTime Evening = EncodeTime(18, 40, 0, 0);

class MicroMedicalImport : public ::testing::Test
{
protected:
    ~MicroMedicalImport() override
    {
        // The list hands back plain object pointers; the cast gives the delete the container type
        // the tests read them as.
        for (int i = 0; i < records.GetCount(); ++i)
            delete static_cast<TSpirometryRecordContainer*>(records.GetObject(i));
    }

    QString Export(const std::vector<TBlowRow>& rows,
                   const QString& unitCell = QStringLiteral("Unit ID: P-0042"))
    {
        QJsonArray cells{Wk1Label(1, 1, unitCell), Wk1Label(3, 1, QStringLiteral("  Anne Marie Müller "))};
        int row = TMicroMedical::FirstBlowRow;
        for (const TBlowRow& blow : rows) {
            if (blow.Date)
                cells << Wk1Number(row, 1, *blow.Date, QStringLiteral("date"));
            if (blow.Time)
                cells << Wk1Number(row, 2, *blow.Time, QStringLiteral("time"));
            int column = 4;
            // The column moves on for an empty value too, or the values after it would slip one
            // place to the left.
            for (const QJsonValue& value : {blow.First, blow.Second, blow.Third}) {
                if (!value.isNull())
                    cells << ValueCell(row, column, value);
                ++column;
            }
            ++row;
        }
        // The running number gives every export its own file. A table of cases writes several
        // before the first is read, and a shared name would leave just the last.
        return WriteWk1File(dir, QStringLiteral("export%1.WK1").arg(++files), cells);
    }

    void Import(const QString& fileName)
    {
        // The client gets a workbook server made in this process, so no spreadsheet program is
        // started.
        TSXExcel97ComProgram client(
            [] { return std::make_unique<TWorkbookServer>([] { return QString(); }); });
        client.Start();
        client.SetVisible(false);
        TMicroMedical::TProgress hooks;
        hooks.Start = [this](int min, int max) {
            progress << QStringLiteral("Start %1 %2").arg(min).arg(max);
        };
        hooks.Step = [this] { progress << QStringLiteral("Step"); };
        hooks.Finish = [this] { progress << QStringLiteral("Finish"); };
        // Trouble in the file comes back as a message and not as an exception, so Quit is reached
        // and the tests can read the messages afterwards.
        TMicroMedical(hooks).Import(fileName, records, client, messages);
        client.Quit();
    }

    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& m : messages->GetMessages())
            texts << m->GetText();
        return texts;
    }

    const TSpirometryRecordReadOnly& Record() const
    {
        return *static_cast<TSpirometryRecordContainer*>(records.GetObject(0))->GetRecordReadOnly();
    }

    std::vector<TReadingSeen> Readings() const
    {
        std::vector<TReadingSeen> seen;
        const TSpirometryListReadOnly& timeline = *Record().GetTimeline();
        for (int i = 0; i < timeline.GetCount(); ++i) {
            const TSpirometryReadingReadOnly* r = timeline.GetReading(i);
            // Values 0, 1 and 4 are the reading's PEF, FEV1 and FVC, in the order of the struct.
            seen.push_back(
                {r->GetDateTime(), r->GetValue(0), r->GetValue(1), r->GetValue(4), r->GetNBlows()});
        }
        return seen;
    }

    QTemporaryDir dir;
    int files = 0;
    TStringList records;
    std::shared_ptr<TProcessUserMessagesStoreInMemory> messages =
        std::make_shared<TProcessUserMessagesStoreInMemory>(QString());
    QStringList progress;
};

} // namespace

TEST_F(MicroMedicalImport, EachBlowGroupIsOneReadingOfItsBestValues)
{
    const TDateTime at = Day + Morning;
    const TBlowRow a{Day, Morning, 3.0, 4.0, 8.0};
    const TBlowRow b{Day, Morning, 3.2, 4.1, 8.5};
    const TBlowRow c{Day, Morning, 2.9, 3.9, 7.9};
    const TReadingSeen best{at, 510, 192, Single(4.1), 3};
    struct Case {
        const char* name;
        std::vector<TBlowRow> rows;
        std::vector<TReadingSeen> readings;
    };
    // The best is taken column by column, not from one best blow: in the fourth case 9.0 * 60 =
    // 540 and 4.6 come from the added row. A timeout row is neither measured nor counted, so its
    // 99.0 is lost and three blows remain. Rows without date and time join the group before them;
    // ahead of the first group there is none to join. With text cells, 2.0 of the second row gives
    // 120, 1.5 of the first the FVC, and both rows count as blows. The same evening a day later is
    // a group of its own.
    const std::vector<Case> cases{
        {"three blows of one time", {a, b, c}, {best}},
        {"a timeout between them", {a, {Day, Morning, "Timeout", 9.0, 99.0}, b, c}, {best}},
        {"a timeout without a time", {a, b, {{}, {}, "Timeout", {}, {}}, c}, {best}},
        {"a next row without date and time joins",
         {a, b, c, {{}, {}, 3.1, 4.6, 9.0}},
         {{at, 540, 192, Single(4.6), 4}}},
        {"rows of time 0 before the first group join none", {{{}, {}, 9.0, 9.0, 99.0}, a, b, c}, {best}},
        {"a text or an empty cell among the values counts as 0",
         {{Day, Morning, "n/a", 1.5, {}}, {Day, Morning, {}, "x", 2.0}},
         {{at, 120, 0, Single(1.5), 2}}},
        {"a second time opens a second group, which gets its FVC too",
         {a, b, {Day, Evening, 2.5, 3.5, 6.0}, {Day + 1, Evening, 2.0, 3.0, 5.0}},
         {{at, 510, 192, Single(4.1), 2},
          {Day + Evening, 360, 150, Single(3.5), 1},
          {Day + 1 + Evening, 300, 120, Single(3.0), 1}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        records.Clear();
        Import(Export(test.rows));
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
        ASSERT_EQ(records.GetCount(), 1);
        EXPECT_EQ(Readings(), test.readings);
        // The pointer stays in the list after this delete. Clear at the start of the next round,
        // and once more after the last, drops it before the destructor could delete it a second
        // time.
        delete static_cast<TSpirometryRecordContainer*>(records.GetObject(0));
    }
    records.Clear();
}

TEST_F(MicroMedicalImport, TheHeaderNamesThePatientAndTheMeter)
{
    const QString file = Export({{Day, Morning, 3.0, 4.0, 8.0}, {Day, Evening, 3.0, 4.0, 8.0}});
    Import(file);
    ASSERT_EQ(records.GetCount(), 1);
    const TSpirometryRecordReadOnly& record = Record();
    EXPECT_EQ(records.GetString(0), record.GetTitleWithDates());
    const TDemographicReadOnly& patient = *record.GetDemographic();
    EXPECT_EQ(patient.GetPatientID(), "P-0042");
    EXPECT_EQ(patient.GetFirstName(), "Anne");
    EXPECT_EQ(patient.GetMiddleNames(), "Marie");
    EXPECT_EQ(patient.GetFamilyName(), QStringLiteral("Müller"));
    EXPECT_EQ(patient.GetMeterType(), mtOtherLinear);
    EXPECT_EQ(patient.GetMeterName(), "Micro Medical");
    // The record's own file takes the export's name with the last four characters, .WK1, replaced
    // by .SD1; the export itself is remembered as the source file.
    EXPECT_EQ(record.GetFileName(), file.left(file.size() - 4) + ".SD1");
    EXPECT_EQ(record.GetCorvaneHeader()->GetSourceFile(), file);
    EXPECT_TRUE(record.GetNeedsSaving());
    // Three steps for the header, one per reading.
    EXPECT_EQ(progress, (QStringList{"Start 0 24", "Step", "Step", "Step", "Step", "Step", "Finish"}));
}

TEST_F(MicroMedicalImport, WhatIsNoExportGivesAMessageAndNoRecord)
{
    // The content begins like a real header, yet it is refused because the file is no workbook;
    // the ending of the name does not decide.
    QFile text(dir.filePath(QStringLiteral("notes.WK1")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Unit ID: 12\r\nnot a spreadsheet\r\n");
    text.close();
    struct Case {
        const char* name;
        QString file;
        QString message; // the start of the one message
        QStringList progress;
    };
    const QStringList failedOnTheWay{"Start 0 24", "Step", "Step", "Step", "Finish"};
    // Refusals before the progress bar starts leave no steps. The two failures further on come
    // after the three header steps, and Finish still follows. In the last case the missing date
    // counts as 0, so 08:15 falls on day 0 of TDateTime, 30 December 1899.
    const Case cases[] = {
        {"A1 not a unit id",
         Export({{Day, Morning, 3.0, 4.0, 8.0}}, QStringLiteral("Patient: P-0042")),
         TMicroMedical::NotAnExport,
         {}},
        {"a text file named .WK1",
         text.fileName(),
         TMicroMedical::UnexpectedError + TWorkbookServer::NoWorkbook,
         {}},
        {"a text where a date stands",
         WriteWk1File(dir, QStringLiteral("header.WK1"),
                      {Wk1Label(1, 1, QStringLiteral("Unit ID: 7")), Wk1Label(6, 1, QStringLiteral("Date")),
                       Wk1Number(6, 4, 3)}),
         TMicroMedical::UnexpectedError + "Could not convert variant of type (String) into type (Date)",
         failedOnTheWay},
        // A reading before 1900 is refused by the record.
        {"a blow before 1900", Export({{{}, Morning, 3.0, 4.0, 8.0}}), TMicroMedical::UnexpectedError,
         failedOnTheWay},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each file gets a new store, since exactly one message is expected per import.
        messages = std::make_shared<TProcessUserMessagesStoreInMemory>(QString());
        progress.clear();
        Import(test.file);
        EXPECT_EQ(records.GetCount(), 0);
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages()[0].startsWith(test.message)) << Messages()[0].toStdString();
        EXPECT_TRUE(messages->ContainsText("error"));
        EXPECT_EQ(progress, test.progress);
    }
}
