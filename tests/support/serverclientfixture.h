#pragma once
// The server client registered as the program registers it, its channels aimed at a test server, the
// main window's hint and the opening of web addresses caught; all withdrawn when the fixture goes.

#include "serixserverprocess.h"

#include "FormCaching.h"
#include "MainWindowHandOuts.h"
#include "SXCom.h"
#include "SerixServerChannels.h"
#include "SerixServerClient.h"
#include "ServiceRegistry.h"
#include "personaldetailsfile.h"
#include "sxurl.h"
#include "uSerixServerMessages.h"
#include "userixservercallasync.h"
#include "uusermessagestoreinmemory.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// A home of the client's own: its data folder (and so its backups) and its patient-details file in a
// temporary folder; the old ones back when it goes.
struct TClientHome {
    QTemporaryDir Dir;
    QByteArray OldDataHome = qgetenv("XDG_DATA_HOME");

    TClientHome()
    {
        qputenv("XDG_DATA_HOME", Dir.path().toLocal8Bit());
        const QString details = Dir.filePath(QStringLiteral("details.spd"));
        ProgramOptions().Setpersonaldetailsfilename(details);
        SetPersonalDetailsFileName(details);
    }
    ~TClientHome()
    {
        SetPersonalDetailsFileName(QString());
        qputenv("XDG_DATA_HOME", OldDataHome);
    }
    TClientHome(const TClientHome&) = delete;
    TClientHome& operator=(const TClientHome&) = delete;
    QString FilePath(const QString& name) const { return Dir.filePath(name); }
};

struct TClientFixture {
    TSerixServerHTTPChannel Channel;
    TSerixServerMessage Message{TSerixServerFormat::Binary};
    TSerixServerHTTPChannel SoapChannel;
    TSerixServerMessage SoapMessage{TSerixServerFormat::SOAP};
    QStringList Hints;
    QStringList Opened;
    TUrlOpener PreviousOpener;

    explicit TClientFixture(const TSerixServerProcess& server)
    {
        Channel.SetTargetUrl(server.BinUrl());
        SoapChannel.SetTargetUrl(server.SoapUrl());
        Message.OnReadFromStream = SerixServerPreProcessMessage;
        SoapMessage.OnReadFromStream = SerixServerPreProcessMessage;
        RegisterSerixServerClient();
        GetService<ISerixServerServiceLocator>()->SetServices(&Channel, &Message, &SoapMessage, &SoapChannel);
        SetMainWindowHandOuts([this](const QString& text) { Hints << text; }, nullptr);
        PreviousOpener = SetUrlOpener([this](const QUrl& url) {
            Opened << url.toString();
            return true;
        });
        ProgramOptions().SetUserEmail(QString());
    }
    ~TClientFixture()
    {
        SetUrlOpener(PreviousOpener);
        SetMainWindowHandOuts(nullptr, nullptr);
        UnregisterSerixServerClient();
        FormCache().Clear();
    }
    TClientFixture(const TClientFixture&) = delete;
    TClientFixture& operator=(const TClientFixture&) = delete;

    // Logs the server's test account on; false when the server refused.
    bool LogOn(const TSerixServerProcess& server)
    {
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("log on"));
        TSerixServerAsyncCall run(
            store, &Message, &Channel,
            std::make_shared<TCallLogin>(server.Options().Email, server.Options().Password, 2),
            std::make_shared<TServiceAuthenticationProxy>());
        run.Execute(nullptr);
        return run.GetSucceeded();
    }
};
