/*
 * Checks how a details file is backed up to the server under a pass phrase and restored again,
 * along with the plain functions that judge pass phrases and suggest file names. The fixture
 * starts a server process, writes a small details file, logs a client on and then puts recording
 * doubles in place of the message windows. BackUp and Restore drive modal dialogs through handlers
 * armed beforehand, so that the blocking calls can finish unattended. Restore needs an earlier
 * BackUp, because its handler waits for a row in the list. The details file name is global state,
 * which TearDown clears.
 */
#include "answering.h"
#include "modalwindows.h"
#include "patientdetailsfixture.h"
#include "serverclientfixture.h"

#include "ServerClientServices.h"
#include "sxdatetime.h"
#include "sxinputquery.h"
#include "upersonaldetailsbackups.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{
// Each row after the first is built to break at most one rule, so its message can come from
// nowhere else. The empty pass phrase also lacks length, a capital and a number, and its message
// shows that the empty check comes first.
TEST(PassPhraseRules, EachFailureHasItsMessageInOrder)
{
    const QString tooSimilar = QStringLiteral(
        "The passphrase and the description are too similar, please provide a more cryptic passphrase.");
    // An empty expected text means that the pass phrase is accepted.
    struct TCase {
        const char* description;
        const char* passPhrase;
        const char* confirmation;
        QString expected;
    };
    // "weekly1X" and "Weekly1x" differ in letter case alone and still count as too similar.
    // "Ab1cd" has a capital and a number but five characters, one short of the minimum of 6. The
    // last row shows that an empty description does not trip the similarity rule.
    const TCase cases[] = {
        {"weekly", "", "", QStringLiteral("Please enter a passphrase")},
        {"weekly1X", "Weekly1x", "Weekly1x", tooSimilar},
        // One character apart in eight is still too close; nothing in common is not.
        {"Weekly1y", "Weekly1x", "Weekly1x", tooSimilar},
        {"aaaaaa", "Bcdef12", "Bcdef12", QString()},
        {"backup", "Ab1cd", "Ab1cd", QStringLiteral("The passphrase must be at least 6 characters long.")},
        {"backup", "abcdef1", "abcdef1",
         QStringLiteral("The passphrase must contain at least one capital letter.")},
        {"backup", "Abcdefg", "Abcdefg", QStringLiteral("The passphrase must contain at least one number.")},
        {"backup", "Abcdef1", "Abcdef2",
         QStringLiteral("The confirmation passphrase does not match, please check")},
        {"", "Abcdef1", "Abcdef1", QString()},
    };
    // The last three arguments are the minimum length, the need for a capital and the need for a
    // number. They match what the dialog test below reads from the real dialog.
    for (const TCase& c : cases)
        EXPECT_EQ(PassPhraseProblem(QString::fromUtf8(c.description), QString::fromUtf8(c.passPhrase),
                                    QString::fromUtf8(c.confirmation), 6, true, true),
                  c.expected)
            << c.description << " / " << c.passPhrase;
}

// The date arrives with slashes, which would split the name into folders, so they have to become
// dashes.
TEST(SuggestedBackupFileName, DateAndDescriptionNameAFileInTheFolder)
{
    EXPECT_EQ(SuggestedBackupFileName(QStringLiteral("21/03/2009"), QStringLiteral("weekly")),
              QStringLiteral("21-03-2009 - weekly.spd"));
    // A slash typed in the description is replaced in the same way, giving "a-b" and not a file
    // "b" in a folder "a".
    EXPECT_EQ(SuggestedBackupFileName(QStringLiteral("21/03/2009"), QStringLiteral("a/b")),
              QStringLiteral("21-03-2009 - a-b.spd"));
    // Both backslashes and the line break turn into one dash apiece, while the dots stay. Without
    // separators the ".." parts can't lead out of the folder.
    EXPECT_EQ(SuggestedBackupFileName(QStringLiteral("01/01/2020"), QStringLiteral("..\\..\\x\ny")),
              QStringLiteral("01-01-2020 - ..-..-x-y.spd"));
}

// Answers the masked input box with a text, or cancels it.
class TAnsweringMaskedInput
{
public:
    // The presenter is installed while FPrevious is initialised, which is before answer exists
    // because members are built in declaration order. That works as long as no prompt is shown
    // during construction. The lambda holds this, so the object has to stay in place while it is
    // installed.
    explicit TAnsweringMaskedInput(std::optional<QString> answer)
        : FPrevious(SetMaskedInputQueryPresenter(
              [this](const QString& caption, const QString& prompt, QString& value) {
                  asked << caption + QStringLiteral(" | ") + prompt;
                  // The explicit this-> picks the member and not the constructor parameter of the
                  // same name. No answer means the user cancelled, and value is then left as it
                  // was.
                  if (!this->answer)
                      return false;
                  value = *this->answer;
                  return true;
              })),
          answer(std::move(answer))
    {
    }
    // Puts the earlier presenter back, so nested use has to end in reverse order.
    ~TAnsweringMaskedInput() { SetMaskedInputQueryPresenter(std::move(FPrevious)); }

private:
    TInputQueryPresenter FPrevious;

public:
    // Read at the time of the prompt, so a test may change it between two prompts.
    std::optional<QString> answer;
    QStringList asked;
};

class PersonalDetailsBackups : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs. It therefore has to cope
    // with an empty FPopups and FClient, which reset() does.
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Error().isEmpty()) << FServer.Error().toStdString();
        FFile = FHome.filePath(QStringLiteral("details.spd"));
        // The same path goes to the program options and to the details file setting, so code
        // reading either one finds the temporary file.
        ProgramOptions().Setpersonaldetailsfilename(FFile);
        SetPersonalDetailsFileName(FFile);
        // An entry gives the patient number, the record number, the patient's own ID and the
        // names. The trailing true makes Bob's entry read only, so a restore is checked with both
        // values of that flag.
        WriteDetailsFile(FFile, {{1, 11, "A1", "Anne", "Adams"}, {2, 21, "B2", "Bob", "Brown", true}});
        FClient = std::make_unique<TClientFixture>(FServer);
        ASSERT_TRUE(FClient->LogOn(FServer));
        // After the client, which installs the real message window.
        FPopups.emplace();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the message doubles go while the client is still
        // there.
        FPopups.reset();
        FClient.reset();
        SetPersonalDetailsFileName(QString());
    }
    // Backs the details file up through the pass-phrase dialog's slot, as the main window does.
    void BackUp(const QString& description, const QString& passPhrase)
    {
        // The ASSERT macros return from this helper and not from the test that called it, and they
        // need a void function. That is why Restore below, which returns rows, uses EXPECT.
        Ifencryptdetails* slot = GetService<Ifencryptdetails>();
        ASSERT_NE(slot, nullptr);
        // Has to be armed before Execute, which blocks until the dialog closes. The handler refers
        // to this function's arguments, which stay alive for that whole time.
        WhenOpen<Tfencryptdetails>([&](Tfencryptdetails* dialog) {
            dialog->edtDescription->setText(description);
            dialog->edtPassphrase->setText(passPhrase);
            dialog->edtConfirmPassphrase->setText(passPhrase);
            dialog->bok->click();
        });
        QString shownDescription;
        QString shownPassPhrase;
        ASSERT_EQ(slot->Execute(nullptr, QStringLiteral("user"), shownDescription, shownPassPhrase), mrOK);
        ASSERT_EQ(shownPassPhrase, passPhrase);
        // The backup is made from the file as it is on disk now, with the description and pass
        // phrase that the dialog handed back and not the ones passed in.
        std::unique_ptr<TXmlDocument> document = OpenPersonalDetailsFile(FFile, *FStore);
        ASSERT_TRUE(document);
        const TSerixServerCallOutcome outcome = RunSerixServerCall(
            FStore,
            [&](ISerixServerCalls& calls) {
                return calls.CallBackupPersonalDetails(shownDescription, shownPassPhrase, *document);
            },
            nullptr);
        ASSERT_TRUE(outcome.Succeeded);
    }
    // Runs the restore dialog: the newest backup chosen with the pass phrase, the file named when the save
    // dialog asks. The rows the dialog listed.
    QList<QStringList> Restore(const QString& passPhrase, const QString& saveAs, int& result)
    {
        QList<QStringList> rows;
        // Lives until the function returns, so the prompt raised inside RestorePersonalDetails is
        // answered and the earlier presenter comes back afterwards.
        TAnsweringMaskedInput input(passPhrase);
        WhenNextOpen<Tfrestorepersonaldetails>(
            [&](Tfrestorepersonaldetails* dialog) {
                for (int i = 0; i < dialog->lvbackups->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem* row = dialog->lvbackups->topLevelItem(i);
                    rows << QStringList{row->text(0), row->text(1), row->text(2)};
                }
                EXPECT_TRUE(dialog->lvbackups->isColumnHidden(0));
                EXPECT_FALSE(dialog->actnRestore->isEnabled());
                dialog->lvbackups->topLevelItem(0)->setSelected(true);
                EXPECT_TRUE(dialog->actnRestore->isEnabled());
                // Armed before the click, because the click runs the rest of the restore,
                // including the save dialog, before it returns. An empty saveAs means that the
                // test expects no save dialog.
                if (!saveAs.isEmpty())
                    WhenNextOpen<QFileDialog>([&](QFileDialog* save) {
                        // The suggestion is kept before the next line overwrites it.
                        FOffered = save->selectedFiles().value(0);
                        // "fileNameEdit" is the object name inside Qt's own file dialog, so this
                        // finds nothing in a native one.
                        save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(saveAs);
                        // accept is protected in QFileDialog, so it is called by name through the
                        // meta object.
                        QMetaObject::invokeMethod(save, "accept");
                    });
                dialog->brestore->click();
                // A refused restore leaves the dialog open. It has to be cancelled here, or
                // RestorePersonalDetails below would not return.
                if (dialog->isVisible())
                    dialog->bcancel->click();
            },
            [](Tfrestorepersonaldetails* dialog) { return dialog->lvbackups->topLevelItemCount() > 0; });
        result = RestorePersonalDetails(nullptr);
        // One prompt per run, also when the pass phrase turns out to be wrong.
        EXPECT_EQ(input.asked,
                  QStringList{QStringLiteral("Please enter the passphrase for this backup | Passphrase")});
        return rows;
    }

    // Declared first and so destroyed last, after the client and the store that work with it.
    TSerixServerProcess FServer;
    QTemporaryDir FHome;
    QString FFile;
    QString FOffered;
    std::unique_ptr<TClientFixture> FClient;
    std::shared_ptr<TProcessUserMessagesStoreInMemory> FStore =
        std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("backups"));
    // Optional so that SetUp can build it after the client. As a plain member it would be
    // installed before SetUp runs.
    std::optional<TAnsweringMessageAndUrl> FPopups;
    TAnsweringBoxes FBoxes;
};

TEST_F(PersonalDetailsBackups, ThePassPhraseDialogRefusesUntilTheRulesHoldAndForgetsThePassPhrase)
{
    Tfencryptdetails* dialog = GetEncryptDetailsDialog();
    EXPECT_EQ(dialog->GetMinimumLength(), 6);
    EXPECT_TRUE(dialog->GetCapitalRequired());
    EXPECT_TRUE(dialog->GetNumberRequired());
    EXPECT_EQ(dialog->edtPassphrase->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->edtConfirmPassphrase->echoMode(), QLineEdit::Password);
    // Given back before the slot below shows the dialog itself.
    dialog->HideAndRelease();

    Ifencryptdetails* slot = GetService<Ifencryptdetails>();
    ASSERT_NE(slot, nullptr);
    WhenOpen<Tfencryptdetails>([](Tfencryptdetails* d) {
        d->edtDescription->setText(QStringLiteral("weekly"));
        d->edtPassphrase->setText(QStringLiteral("Ab1cd"));
        d->edtConfirmPassphrase->setText(QStringLiteral("Ab1cd"));
        d->bok->click();
        // The first click was refused with five characters, so the dialog is still open for a
        // second try with seven.
        EXPECT_TRUE(d->isVisible());
        d->edtPassphrase->setText(QStringLiteral("Abcdef1"));
        d->edtConfirmPassphrase->setText(QStringLiteral("Abcdef1"));
        d->bok->click();
    });
    QString description;
    QString passPhrase;
    EXPECT_EQ(slot->Execute(nullptr, QStringLiteral("user"), description, passPhrase), mrOK);
    EXPECT_EQ(description, QStringLiteral("weekly"));
    EXPECT_EQ(passPhrase, QStringLiteral("Abcdef1"));
    // Exactly one message: the refused click gave it and the accepted one added none.
    EXPECT_EQ(FBoxes.texts,
              QStringList{QStringLiteral("The passphrase must be at least 6 characters long.")});

    // Shown again: the description stays, both pass phrases are gone.
    WhenOpen<Tfencryptdetails>([](Tfencryptdetails* d) {
        EXPECT_EQ(d->edtDescription->text(), QStringLiteral("weekly"));
        EXPECT_TRUE(d->edtPassphrase->text().isEmpty());
        EXPECT_TRUE(d->edtConfirmPassphrase->text().isEmpty());
        d->bcancel->click();
    });
    EXPECT_EQ(slot->Execute(nullptr, QStringLiteral("user"), description, passPhrase), mrCancel);
}

TEST_F(PersonalDetailsBackups, ARestoreWithTheRightPassPhraseWritesTheEntriesIntoANewFile)
{
    BackUp(QStringLiteral("weekly"), QStringLiteral("Weekly1x"));
    const QString target = FHome.filePath(QStringLiteral("restored.spd"));
    int result = 0;
    const QList<QStringList> rows = Restore(QStringLiteral("Weekly1x"), target, result);
    EXPECT_EQ(result, mrOK);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][1], FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date()));
    EXPECT_EQ(rows[0][2], QStringLiteral("weekly"));
    // The save dialog starts in the details file's folder with the suggested name.
    EXPECT_EQ(FOffered,
              QDir(FHome.path()).filePath(SuggestedBackupFileName(rows[0][1], QStringLiteral("weekly"))));
    EXPECT_TRUE(FPopups->captions.isEmpty()) << FPopups->texts.join(" | ").toStdString();

    const TReadBack original = ReadBack(FFile);
    const TReadBack restored = ReadBack(target);
    ASSERT_TRUE(restored.Patients && restored.Records);
    ASSERT_EQ(restored.Patients->GetCount(), original.Patients->GetCount());
    ASSERT_EQ(restored.Records->GetCount(), original.Records->GetCount());
    // Records are matched by their number and not by position, so the order in the restored file
    // doesn't matter.
    for (int i = 0; i < original.Records->GetCount(); ++i) {
        const TInternetPersonalDetails* own = original.Records->GetItem(i);
        const TInternetPersonalDetails* back = restored.Record(own->GetInternetRecordID());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->SameRecordPart(*own));
        EXPECT_TRUE(back->SamePatientPart(*own));
        EXPECT_EQ(back->GetReadOnlyRecord(), own->GetReadOnlyRecord());
    }
}

TEST_F(PersonalDetailsBackups, AWrongPassPhraseOrTheFileInUseWritesNothing)
{
    BackUp(QStringLiteral("weekly"), QStringLiteral("Weekly1x"));
    // Taken after the backup, so any later difference comes from a restore.
    const QByteArray own = Bytes(FFile);
    int result = 0;
    // Differs from the right pass phrase in the case of its first letter. No file name is passed,
    // because the failure has to come before the save dialog.
    Restore(QStringLiteral("weekly1x"), QString(), result);
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(FPopups->texts, QStringList{QStringLiteral("Could not decrypt the file with this passphrase.")});
    // The folder holds the details file alone, so the failed restore left no partial file behind.
    EXPECT_EQ(QDir(FHome.path()).entryList(QDir::Files), QStringList{QStringLiteral("details.spd")});

    // The doubles collect messages over the whole test, so the first failure is cleared before the
    // second run.
    FPopups->texts.clear();
    FPopups->captions.clear();
    // The pass phrase is right this time, so the refusal comes from choosing the file in use as
    // the target.
    Restore(QStringLiteral("Weekly1x"), FFile, result);
    EXPECT_EQ(FPopups->captions, QStringList{QStringLiteral("Cannot restore the patient details")});
    EXPECT_EQ(Bytes(FFile), own);
}
} // namespace
