/*
 * Checks how the program logs on to its server: the command that shows the login dialog and then
 * offers to upload local backups, the steps that run once after a window first shows, and the main
 * window that joins both with its channels. Fake dialogs and a recording locator are registered as
 * services for the length of a scope, and message boxes are answered by presenters. Backups are
 * found through XDG_DATA_HOME, which TBackupFolder points at a temporary folder, so it must exist
 * before the code that looks for them runs.
 */
#include "answering.h"
#include "filecontrollertestsupport.h"
#include "recordinglocator.h"

#include "MRUSettings.h"
#include "MainForm.h"
#include "MainWindowHandOuts.h"
#include "SXCom.h"
#include "SerixServerChannels.h"
#include "ufOptions.h"

#include "SerixServerStartUp.h"
#include "localbackups.h"
#include "services/ServerClientServices.h"
#include "services/ServiceRegistry.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{
// The "Login" dialog of the server client: answers as told and keeps what it was given.
struct TFakeLogin : Ifinternetdatabaselogin {
    // 1 is the answer that counts as logged on; the cancelled case uses 2.
    int answer = 1;
    int shown = 0;
    int Execute(QWidget*, QString& email, QString& password) override
    {
        ++shown;
        // Filled in before the answer is given, so the caller receives both values even from a
        // cancelled dialog.
        email = QStringLiteral("clinician@centre-a.example");
        password = QStringLiteral("typed");
        return answer;
    }
};

struct TFakeUpload : Ifsavelocalbackups {
    int shown = 0;
    int Execute(QWidget*) override
    {
        ++shown;
        return 1;
    }
};

// The user's data folder in a temporary folder, with the backup files the test names.
class TBackupFolder
{
public:
    // Whether the variable was set is kept apart from its value, because an unset and an empty
    // variable read the same. Both are taken before the body changes it.
    explicit TBackupFolder(const QStringList& names)
        : FHad(qEnvironmentVariableIsSet("XDG_DATA_HOME")), FOld(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", FDir.path().toUtf8());
        // LocalBackupFolder() depends on the variable, so the folder is made only after that is
        // set.
        QDir().mkpath(LocalBackupFolder());
        for (const QString& name : names) {
            QFile file(LocalBackupFolder() + QLatin1Char('/') + name);
            if (file.open(QIODevice::WriteOnly))
                file.write("enciphered");
        }
    }
    // The body runs before the temporary folder is deleted, so the variable never names a folder
    // that is gone.
    ~TBackupFolder()
    {
        if (FHad)
            qputenv("XDG_DATA_HOME", FOld);
        else
            qunsetenv("XDG_DATA_HOME");
    }

private:
    QTemporaryDir FDir;
    bool FHad;
    QByteArray FOld;
};
} // namespace

TEST(ServerStartUp, TheLogOnCommandAsksOnceAboutLocalBackups)
{
    struct TCase {
        const char* name;
        int loginAnswer;
        QStringList files;
        int questionAnswer;
        int questions;
        int uploads;
    };
    // The extension counts in either case, and notes.txt is no backup. Two backups still lead to
    // one question.
    const QStringList two = {QStringLiteral("17.seb"), QStringLiteral("18.SEB"), QStringLiteral("notes.txt")};
    const TCase cases[] = {
        {"cancelled", 2, two, IDYES, 0, 0},
        {"no backups", 1, {QStringLiteral("notes.txt")}, IDYES, 0, 0},
        {"two backups, No", 1, two, IDNO, 1, 0},
        {"two backups, Yes", 1, two, IDYES, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBackupFolder folder(c.files);
        auto login = std::make_shared<TFakeLogin>();
        login->answer = c.loginAnswer;
        auto upload = std::make_shared<TFakeUpload>();
        // Each slot holds its fake only for this pass of the loop, so the counters start at zero
        // in every case.
        TScopedService<Ifinternetdatabaselogin> loginSlot(login);
        TScopedService<Ifsavelocalbackups> uploadSlot(upload);
        TAnsweringBoxes boxes(c.questionAnswer);

        QString email, password;
        EXPECT_EQ(RunServerLogOnCommand(nullptr, email, password), c.loginAnswer == 1);
        EXPECT_EQ(login->shown, 1);
        // Kept whatever the dialog answered.
        EXPECT_EQ(email, QStringLiteral("clinician@centre-a.example"));
        EXPECT_EQ(password, QStringLiteral("typed"));
        // A cancelled login asks nothing although the backups are there.
        EXPECT_EQ(boxes.texts.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(
                boxes.texts.first(),
                QStringLiteral("You have local backups that have not been saved on the internet. Do you "
                               "want to save these now?"));
            EXPECT_EQ(boxes.captions.first(), ApplicationTitle());
            // The mask keeps only the bits for the buttons, so the icon is left open here.
            EXPECT_EQ(boxes.flags.first() & MB_TYPEMASK, unsigned(MB_YESNO));
        }
        EXPECT_EQ(upload->shown, c.uploads);
    }
}

TEST(ServerStartUp, WithoutTheServerClientTheLogOnIsACancelledOne)
{
    // A backup is present and Yes is ready as the answer, so the absence of a question shows that
    // the failed log-on ends the command first.
    TBackupFolder folder({QStringLiteral("17.seb")});
    TAnsweringBoxes boxes(IDYES);
    QString email, password;
    EXPECT_FALSE(RunServerLogOnCommand(nullptr, email, password));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST(ServerStartUp, AfterTheFirstShowTheStepsRunOnceInOrder)
{
    QWidget window;
    QStringList steps;
    // The steps capture the local list by reference and append to it in the order given.
    auto* afterShow = new TAfterShow(&window, {[&] { steps << "idle update"; }, [&] { steps << "configure"; },
                                               [&] { steps << "log on"; }});
    EXPECT_EQ(afterShow->taftershow()->interval(), 50);
    EXPECT_TRUE(afterShow->taftershow()->isSingleShot());
    // Twice the 50 ms interval with the window still hidden: the timer does not start at
    // construction.
    QTest::qWait(100);
    EXPECT_TRUE(steps.isEmpty());

    window.show();
    // Showing only starts the timer; the steps need the event loop, which the next line runs until
    // they appear or the wait times out.
    EXPECT_TRUE(steps.isEmpty());
    QTRY_COMPARE(steps, QStringList({"idle update", "configure", "log on"}));
    window.hide();
    window.show();
    // Three times the interval after the second show, and the count stays at three.
    QTest::qWait(150);
    EXPECT_EQ(steps.size(), 3);
}

TEST(ServerStartUp, TheMainWindowConfiguresItsChannelsAndLogsOnOnceItShows)
{
    QTemporaryDir dir;
    TBackupFolder folder({});
    // The options outlive this test, so the address is kept here and put back at the end.
    const QString kept = ProgramOptions().Getwebserviceurl();
    const QString address = QStringLiteral("https://records.example/cgi-bin/serixserver.exe/BIN");
    ProgramOptions().Setwebserviceurl(address);
    auto locator = std::make_shared<TRecordingLocator>();
    auto login = std::make_shared<TFakeLogin>();
    TScopedService<ISerixServerServiceLocator> locatorSlot(locator);
    TScopedService<Ifinternetdatabaselogin> loginSlot(login);
    // Catches the message about a refused address, which would otherwise wait for a user.
    TAnsweringMessageAndUrl invalid;
    {
        // Declared before the form, so the form is destroyed first.
        TFileController controller;
        TMainForm form(std::make_shared<TMRUSettings>(dir.filePath("mru.ini")));
        form.show();
        // The log-on is the last step after the show, so once the login has appeared the channels
        // are already configured and can be checked without waiting.
        QTRY_COMPARE(login->shown, 1);
        EXPECT_EQ(locator->set, 1);
        EXPECT_EQ(locator->channel, &form.GetServerChannels().ROChannel);
        EXPECT_EQ(form.GetServerChannels().ROChannel.GetTargetUrl(), address);
        // Derived from the one configured address: the final BIN becomes SOAP and the rest stays.
        EXPECT_EQ(form.GetServerChannels().ROSOAPChannel.GetTargetUrl(),
                  QStringLiteral("https://records.example/cgi-bin/serixserver.exe/SOAP"));
        EXPECT_EQ(form.GetLogOnEmail(), QStringLiteral("clinician@centre-a.example"));
        EXPECT_TRUE(invalid.texts.isEmpty());

        // The options dialog's OK sets the targets again; an address that is refused leaves them.
        TfOptions options;
        options.show();
        options.eServerAddress->setText(QStringLiteral("https://other.example/serixserver.exe/BIN"));
        QTest::mouseClick(options.bOK, Qt::LeftButton);
        EXPECT_EQ(form.GetServerChannels().ROChannel.GetTargetUrl(),
                  QStringLiteral("https://other.example/serixserver.exe/BIN"));
        // Counts how often the locator was given a channel: once at start and once for this OK.
        // The refused address below leaves it at 2.
        EXPECT_EQ(locator->set, 2);
        options.show();
        options.eServerAddress->setText(QStringLiteral("http://records.example/BIN"));
        QTest::mouseClick(options.bOK, Qt::LeftButton);
        EXPECT_EQ(invalid.texts.size(), 1);
        EXPECT_EQ(form.GetServerChannels().ROChannel.GetTargetUrl(),
                  QStringLiteral("https://other.example/serixserver.exe/BIN"));
        EXPECT_EQ(locator->set, 2);

        // The hand-outs reach this window while it is there.
        SetMainHint(QStringLiteral("Exporting"));
        EXPECT_EQ(form.pHint->text(), QStringLiteral("Exporting"));
        EXPECT_EQ(GetMainProgressBar(), form.pbPrimary);
    }
    // The server client does not keep the channels of a window that went.
    EXPECT_EQ(locator->channel, nullptr);
    // The window takes its hand-outs back when it goes, so nobody receives a pointer to its
    // destroyed progress bar.
    EXPECT_EQ(GetMainProgressBar(), nullptr);
    ProgramOptions().Setwebserviceurl(kept);
}
