/*
 * Renders a short spec of days, agents and gold standard reasons as the XML of one record,
 * enciphers that into the bytes an upload carries, and gives tests accounts already logged on to a
 * server process. Data runs one way: the spec becomes a header and a timeline, these are joined
 * into a UTF-8 document, and the raw client's cipher takes it from there. The fixture owns its
 * server, adds the accounts and then logs them on, so a test body begins with live sessions.
 */
#pragma once
// Record documents as a client uploads them (no identifying header elements), built from a few facts,
// and accounts logged on to a real server.

#include "SerixConstants.h"
#include "serixrawclient.h"
#include "serixserverprocess.h"
#include "sxdatetime.h"
#include "sxformat.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// The defaults alone describe five days from 10 January 2024, three of them worked, with twenty
// readings, so a test sets just the facts it is about.
struct TServerRecordSpec {
    qint32 RecordId = 0; // 0: none in the header (a new record)
    qint32 PatientId = 0;
    TPositiveGoldStandardReason Positive = pgsNotPositive;
    TNegativeGoldStandardReason Negative = ngsNotNegative;
    QStringList Agents;
    TDateTime FirstDay = EncodeDate(2024, 1, 10);
    // One letter a day: W a work day, R a rest day.
    QString Days = QStringLiteral("WWRRW");
    // Readings a day (at most 4), at 7:15, 12:15, 17:15 and 21:15.
    int ReadingsPerDay = 4;
    // Added as it stands to the header.
    QString ExtraHeader;
    // Goes into the header unescaped, so it must hold no markup characters.
    QString Workplace = QStringLiteral("5D41402ABC4B2A76B9719D911017C592");
};

// T and Z are quoted in the format to come out as plain letters, and nn stands for minutes because
// mm is the month. No time zone is converted: 7:15 on the default first day gives
// 2024-01-10T07:15:00.000Z.
inline QString ServerRecordTime(TDateTime day, int hour, int minute = 0)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\""),
                          day + EncodeTime(hour, minute, 0, 0));
}

inline QByteArray ServerRecordDocument(const TServerRecordSpec& spec)
{
    QString header = QStringLiteral("<metertype>Mini-Wright Linear</metertype><workplace>") + spec.Workplace +
                     QStringLiteral("</workplace>");
    // The flag and the id are written together or not at all.
    if (spec.RecordId != 0)
        header += QStringLiteral(
                      "<ininternetdatabase>true</ininternetdatabase><internetrecordid>%1</internetrecordid>")
                      .arg(spec.RecordId);
    if (spec.PatientId != 0)
        header += QStringLiteral("<internetpatientid>%1</internetpatientid>").arg(spec.PatientId);
    if (spec.Positive != pgsNotPositive)
        header += "<posgs>" + PositiveGoldStandardReasonToString(spec.Positive) + "</posgs>";
    if (spec.Negative != ngsNotNegative)
        header += "<neggs>" + NegativeGoldStandardReasonToString(spec.Negative) + "</neggs>";
    // An empty list leaves the whole element out. Names are escaped, since an ampersand in one
    // would break the XML.
    if (!spec.Agents.isEmpty()) {
        header += "<agents>";
        for (const QString& agent : spec.Agents)
            header += "<agent><name>" + agent.toHtmlEscaped() + "</name><confirmed>true</confirmed></agent>";
        header += "</agents>";
    }
    // Must be well-formed XML, as nothing escapes it here.
    header += spec.ExtraHeader;
    // Bakery is also the exposure that each startwork entry below names, so the two must change
    // together.
    header += "<predicteds><pef>500</pef></"
              "predicteds><interpretation><workexposures><workexposure><name>Bakery</name>"
              "<included>true</included><colour>255</colour></workexposure></workexposures></interpretation>";

    auto reading = [](TDateTime day, int hour, int value) {
        return "<reading><datetime>" + ServerRecordTime(day, hour, 15) +
               "</datetime><nblows>1</nblows><qualitycriteria><pef>Yes</pef></qualitycriteria><values><pef>" +
               QString::number(value) + "</pef></values></reading>";
    };
    QString timeline;
    // Entries are appended in time order, from waking at 7:00 to bed at 22:30. Adding i to the
    // date moves it by whole days: with WWRRW, index 2 is 12 January and gets no work entries. An
    // empty string gives an empty timeline.
    for (int i = 0; i < spec.Days.size(); ++i) {
        const TDateTime day = spec.FirstDay + i;
        timeline += "<wakeup><datetime>" + ServerRecordTime(day, 7) + "</datetime></wakeup>";
        if (spec.ReadingsPerDay > 0)
            timeline += reading(day, 7, 400);
        if (spec.Days[i] == 'W')
            timeline += "<startwork><datetime>" + ServerRecordTime(day, 8) +
                        "</datetime><exposure>Bakery</exposure></startwork>";
        // Each threshold adds one more reading: a count of 2 stops after 12:15, and a count above
        // 4 adds nothing further.
        if (spec.ReadingsPerDay > 1)
            timeline += reading(day, 12, 420);
        if (spec.Days[i] == 'W')
            timeline += "<endwork><datetime>" + ServerRecordTime(day, 16) + "</datetime></endwork>";
        if (spec.ReadingsPerDay > 2)
            timeline += reading(day, 17, 440);
        if (spec.ReadingsPerDay > 3)
            timeline += reading(day, 21, 430);
        timeline += "<gotobed><datetime>" + ServerRecordTime(day, 22, 30) + "</datetime></gotobed>";
    }
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<serialspirometryrecords><serialspirometryrecord>"
            "<version>2</version><demographic>" +
            header + "</demographic><timeline>" + timeline +
            "</timeline></serialspirometryrecord></serialspirometryrecords>\n")
        .toUtf8();
}

// The Binary of an upload.
inline QByteArray ServerRecordUpload(const TServerRecordSpec& spec)
{
    return TSerixRawClient::Encipher(ServerRecordDocument(spec), RecordsPassPhrase());
}

// One logged-on account.
struct TAccount {
    TSerixRawClient Client;
    qint32 Id = 0;
};

// A refused log-on is recorded as a non-fatal failure, because ASSERT cannot be used in a function
// that returns a value. The account still comes back, with Id 0 if the reply held no user id.
inline TAccount LogOn(const TSerixServerProcess& server, const QString& email, const QString& password)
{
    TAccount account{TSerixRawClient(server.Port(), server.BasePath()), 0};
    const auto [result, info] = account.Client.Login(email, password);
    EXPECT_TRUE(result) << email.toStdString();
    account.Id = info.userid.toInt();
    return account;
}

// Result, document and text of an operation that gives a stored document by id.
struct TDownload {
    bool Result = false;
    // Optional, so that an absent document can be told from an empty one.
    std::optional<QByteArray> Document;
    QString Text;
};

// Outputs are read by position. The cast of the third is unchecked, so the operation must be one
// that returns a tserixsays there.
inline TDownload Download(const TSerixRawClient& client, const char* operation, qint32 id)
{
    const TSerixValues outs = client.Serix(operation, {TSerixValue::Integer(id)});
    return {outs.at(0).AsBoolean(), outs.at(1).AsBinary(),
            static_cast<const tserixsays*>(outs.at(2).AsObject())->text};
}

// A real server with three logged-on accounts: two of Centre A, one of Centre B.
class TThreeAccounts : public ::testing::Test
{
protected:
    // The accounts must exist before they log on. A fatal failure here makes the framework skip
    // the test body, so the pointers are set whenever a test runs.
    void SetUp() override
    {
        ASSERT_TRUE(Server.Error().isEmpty()) << Server.Error().toStdString();
        ASSERT_EQ(Server.AddUser("second@centre-a.example", "Second 2", "Centre A"), 0);
        ASSERT_EQ(Server.AddUser("first@centre-b.example", "Other 3", "Centre B"), 0);
        A1 = std::make_unique<TAccount>(LogOn(Server, Server.Options().Email, Server.Options().Password));
        A2 = std::make_unique<TAccount>(LogOn(Server, "second@centre-a.example", "Second 2"));
        B1 = std::make_unique<TAccount>(LogOn(Server, "first@centre-b.example", "Other 3"));
    }

    // Declared before the accounts, so it is destroyed after them.
    TSerixServerProcess Server;
    std::unique_ptr<TAccount> A1, A2, B1;
};
