/*
 * Gives each test a live server, a private data folder and a completed login. SetUp points the
 * data-home variable and the details file into FHome, aims FChannel at FServer and then logs in
 * through Run, the path the tests take for their own calls. Each Run shares FMessage and replaces
 * FStore. Stored reads the server's database directly, without going through a call.
 */
#pragma once
// A client logged on to a real records server, with its own patient-details file and backup folder; the
// calls run through the runner and their messages land in FStore.

#include "serixserverprocess.h"

#include "SXCom.h"
#include "SerixServerChannels.h"
#include "personaldetailsfile.h"
#include "uSerixServerMessages.h"
#include "userixservercallasync.h"
#include "uusermessagestoreinmemory.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

class TLoggedOnClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Error().isEmpty()) << FServer.Error().toStdString();
        // Saved before the next line overwrites it, because TearDown puts this value back for
        // later tests in the same process.
        FOldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", FHome.path().toLocal8Bit());
        FDetails = FHome.filePath(QStringLiteral("details.spd"));
        ProgramOptions().Setpersonaldetailsfilename(FDetails);
        SetPersonalDetailsFileName(FDetails);
        FChannel.SetTargetUrl(FServer.BinUrl());
        FChannel.SetTimeOut(5000);
        FMessage.OnReadFromStream = SerixServerPreProcessMessage;
        auto login = std::make_shared<TCallLogin>(FServer.Options().Email, FServer.Options().Password, 2);
        // Login brings its own proxy factory; a call without one gets TServiceSerixProxy in Run.
        ASSERT_TRUE(Run(login, std::make_shared<TServiceAuthenticationProxy>()));
    }
    void TearDown() override
    {
        SetCurrentLoginInfo(nullptr);
        SetPersonalDetailsFileName(QString());
        qputenv("XDG_DATA_HOME", FOldDataHome);
    }
    bool Run(ISerixServerProcessMessagePtr call, ISerixServerCreateProxyPtr factory = nullptr)
    {
        return Run(std::move(call), FChannel, std::move(factory));
    }
    bool Run(ISerixServerProcessMessagePtr call, ISerixServerChannel& channel,
             ISerixServerCreateProxyPtr factory = nullptr)
    {
        // A new store for each call, so FStore holds only the messages of the latest Run.
        FStore = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("t"));
        TSerixServerAsyncCall run(FStore, &FMessage, &channel, std::move(call),
                                  factory ? factory : std::make_shared<TServiceSerixProxy>());
        run.Execute(nullptr);
        return run.GetSucceeded();
    }
    // The first two columns of what a query of the server's database gives, by the first.
    std::map<qint32, QByteArray> Stored(const QString& sql)
    {
        std::map<qint32, QByteArray> rows;
        {
            // The inner block destroys db and query before removeDatabase, as Qt warns about a
            // connection still in use. Of rows with the same first column the map keeps the last.
            QSqlDatabase db = FServer.OpenDatabase(QStringLiteral("peek"));
            EXPECT_TRUE(db.isOpen());
            QSqlQuery query(sql, db);
            while (query.next())
                rows[query.value(0).toInt()] = query.value(1).toByteArray();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return rows;
    }
    // The documents the server keeps, by record id.
    std::map<qint32, QByteArray> StoredDocuments()
    {
        return Stored(QStringLiteral("SELECT id, document FROM records"));
    }
    static QString DeadUrl()
    {
        // Port 0 lets the system pick a free port; closed stops listening on return, so nothing of
        // ours answers at that address.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        return QStringLiteral("http://127.0.0.1:%1/BIN").arg(closed.serverPort());
    }

    TSerixServerProcess FServer;
    QTemporaryDir FHome;
    QByteArray FOldDataHome;
    QString FDetails;
    TSerixServerHTTPChannel FChannel;
    TSerixServerMessage FMessage{TSerixServerFormat::Binary};
    std::shared_ptr<TProcessUserMessagesStoreInMemory> FStore;
};
