/*
 * Tests the form that uploads all open records at once, against a server process of its own. The
 * fixture logs a client on and keeps a controller to which the tests add open records. A click on
 * start returns the number of uploads begun, and these report line by line in the memo as they
 * end, so the test has to wait for the lines. What the server stored is then read from its
 * database and through the service.
 */
#include "fixturerecords.h"
#include "serverclientfixture.h"

#include "Demographic.h"
#include "FileController.h"
#include "serix_Async.h"
#include "uftestloadtest.h"
#include "xmldocument.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
class LoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, but TearDown still runs. Resetting the
        // empty FClient there does no harm.
        ASSERT_TRUE(FServer.Error().isEmpty()) << FServer.Error().toStdString();
        FClient = std::make_unique<TClientFixture>(FServer);
        ASSERT_TRUE(FClient->LogOn(FServer));
        ProgramOptions().Setwebserviceurl(FServer.BinUrl());
    }
    void TearDown() override { FClient.reset(); }
    // An open record of its own patient.
    TSpirometryRecord* Open(const QString& name, const QString& id)
    {
        auto container = std::make_unique<TSpirometryRecordContainer>();
        MakeDayWorkerRecord(*container->GetRecord());
        TDemographic* header = container->GetRecord()->GetDemographic();
        header->SetFullName(name);
        header->SetPatientID(id);
        header->SetWorkplace(QStringLiteral("Bakery ") + name);
        // Taken before the container moves to the controller. The controller owns the record from
        // then on, so the returned pointer is good only while it keeps the container.
        TSpirometryRecord* record = container->GetRecord();
        FController.AddRecord(std::move(container));
        FController.ListenToAllRecords();
        return record;
    }
    static QStringList Lines(const Tftestloadtest& form)
    {
        const QString text = form.Memo1->toPlainText();
        // Splitting an empty text would give a list with one empty line, not an empty list.
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    // Declared first and therefore destroyed last, after the client and the controller.
    TSerixServerProcess FServer;
    std::unique_ptr<TClientFixture> FClient;
    TFileController FController;
};

TEST_F(LoadTest, EveryOpenRecordIsSavedAtOnceAnonymousAndEnciphered)
{
    QStringList titles;
    for (int i = 0; i < 5; ++i)
        titles << Open(QStringLiteral("Patient Number%1").arg(i), QStringLiteral("P%1").arg(i))
                      ->GetTitleWithDates();
    // Notes naming the patient keep that record here.
    TSpirometryRecord* named = Open(QStringLiteral("Nora Named"), QStringLiteral("N1"));
    // The family name is Named, so the note in capitals also shows that the search for names in
    // notes ignores case.
    named->AddComment(QStringLiteral("Dr"), QStringLiteral("seen by NAMED"), false, 0, 0);

    // A refusal of the server is no save either.
    TSpirometryRecord* unknown = Open(QStringLiteral("Una Known"), QStringLiteral("U1"));
    // The record claims to be on the server already, under an id the server does not have. The
    // upload is therefore begun and counted, and fails only with the server's answer.
    unknown->GetDemographic()->SetInInternetDatabase(true);
    unknown->GetDemographic()->SetInternetRecordID(999);

    Tftestloadtest form;
    EXPECT_TRUE(form.Label1->text().startsWith("This form will attempt to save all opened records"));
    EXPECT_EQ(form.bstart->text(), "start");
    form.Memo1->setPlainText(QStringLiteral("an earlier run"));
    // Five plain records and the unknown one are sent, which makes 6. The record with the name in
    // its notes is held back but still writes a line, so 7 lines are awaited below. That line
    // comes first, because it does not wait for a thread. The text of the earlier run must be
    // gone, or it would count as an eighth.
    EXPECT_EQ(form.startClick(), 6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(form).size() == 7; }, 30000))
        << Lines(form).join('\n').toStdString();
    const QStringList lines = Lines(form);
    EXPECT_EQ(lines[0], QStringLiteral("Unknown Error while saving ") + named->GetTitleWithDates() +
                            QStringLiteral(": ") + SerixUploadTexts::IdentifiableNotes());
    EXPECT_TRUE(lines.contains(QStringLiteral("Unknown Error while saving ") + unknown->GetTitleWithDates() +
                               QStringLiteral(": This record is not on the Serix Server.")))
        << lines.join('\n').toStdString();
    // The threads end in any order.
    for (const QString& title : titles)
        EXPECT_EQ(lines
                      .filter(QRegularExpression(QStringLiteral("^Saved in .*") +
                                                 QRegularExpression::escape(title) + QLatin1Char('$')))
                      .size(),
                  1)
            << title.toStdString() << "\n"
            << lines.join('\n').toStdString();

    // Each copy the server keeps reads back as an anonymous upload: the workplace's digest, no names.
    QList<qint32> stored;
    {
        // Database and query live in a block of their own, because Qt wants no open query or
        // database object left on a connection when removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ids"));
        db.setDatabaseName(FServer.DatabaseFile());
        ASSERT_TRUE(db.open());
        QSqlQuery query(QStringLiteral("SELECT id FROM records ORDER BY id"), db);
        while (query.next())
            stored << query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ids"));
    // Only the five plain records may be stored, neither the one held back nor the one refused.
    EXPECT_EQ(stored.size(), 5);
    Tserviceserix_Proxy service(&FClient->Message, &FClient->Channel);
    for (qint32 id : stored) {
        Tserviceserix_Proxy::TBinary sxf;
        Tserviceserix_Proxy::TSays says;
        ASSERT_TRUE(service.getspirometryrecord(id, sxf, says)) << id;
        ASSERT_TRUE(sxf.has_value());
        TXmlDocument document;
        document.LoadFromBytes(*sxf);
        const TXmlNode* record = document.GetRoot()->FindNode(QStringLiteral("serialspirometryrecord"));
        ASSERT_NE(record, nullptr);
        const TXmlNode* demographic = record->FindNode(QStringLiteral("demographic"));
        ASSERT_NE(demographic, nullptr);
        ASSERT_NE(demographic->FindNode(QStringLiteral("workplace")), nullptr);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$"))
                        .match(demographic->FindNode(QStringLiteral("workplace"))->GetValue())
                        .hasMatch());
        for (const char* name : {"patientid", "height", "firstname", "familyname", "middlenames", "dob"})
            EXPECT_EQ(demographic->FindNode(QString::fromLatin1(name)), nullptr) << name;
    }
    // The records themselves are as they were.
    EXPECT_EQ(named->GetDemographic()->GetWorkplace(), "Bakery Nora Named");
}

TEST_F(LoadTest, WithoutOpenRecordsTheMemoStaysEmpty)
{
    Tftestloadtest form;
    form.Memo1->setPlainText(QStringLiteral("an earlier run"));
    EXPECT_EQ(form.startClick(), 0);
    // Runs the event loop for a moment, so that a line sent late by a thread would still arrive
    // and fail the check.
    QTest::qWait(50);
    EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
}
} // namespace
