/*
 * Drives the crash report dialog three ways: from a click handler that throws, from a dialog built
 * directly over an unusable temporary folder, and from the main window's own test command. Each
 * test points TMPDIR at a folder of its own first, so the report zip lands where it can be
 * inspected. The dialog is modal and holds up the click that raised it, so the steps inside it run
 * from a zero-delay timer started before that click. What the timer sees is copied into locals and
 * checked after the click returns.
 */
#include "MRUSettings.h"
#include "MainForm.h"
#include "SXCom.h"
#include "sxexceptions.h"
#include "sxprinting.h"
#include "uEurekaLogEmailHelper.h"
#include "ufCrashReport.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <zip.h>

namespace
{
// Points the temporary folder elsewhere for one test.
class TTempFolderGuard
{
public:
    // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
    // whether it was set is kept separately.
    TTempFolderGuard() : FHad(qEnvironmentVariableIsSet("TMPDIR")), FOld(qgetenv("TMPDIR")) {}
    ~TTempFolderGuard()
    {
        // A variable that was absent has to be removed again; writing back the empty old value
        // would leave it set.
        if (FHad)
            qputenv("TMPDIR", FOld);
        else
            qunsetenv("TMPDIR");
    }
    // May be called several times in one test, since the destructor puts back the value found at
    // construction and not the previous folder.
    void Set(const QString& folder) { qputenv("TMPDIR", folder.toUtf8()); }

private:
    bool FHad;
    QByteArray FOld;
};

// Reads one entry whole. A missing archive, a missing entry or one that cannot be opened all give
// an empty array, so the caller's text checks fail plainly.
QByteArray ZipEntry(const QString& path, const char* name)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return QByteArray();
    QByteArray content;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0) {
        if (zip_file_t* file = zip_fopen(archive, name, 0)) {
            // The size from zip_stat is the uncompressed length; the buffer must have it before
            // zip_fread writes through the raw pointer.
            content.resize(qsizetype(stat.size));
            zip_fread(file, content.data(), stat.size);
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return content;
}
} // namespace

TEST(CrashReport, RaisingCommandShowsTheDialogAndTheProgramGoesOn)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    TTempFolderGuard guard;
    guard.Set(temp.path());
    const QString zipPath = temp.filePath(QStringLiteral("BugReport.zip"));
    // Shows that the path follows TMPDIR at the time of the call. Without this the checks for the
    // zip below could look in the wrong folder.
    ASSERT_EQ(GetBugReportZipPath(), zipPath);

    QWidget window;
    auto* raise = new QPushButton(QStringLiteral("Raise"), &window);
    auto* edit = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(raise);
    layout->addWidget(edit);
    QObject::connect(raise, &QPushButton::clicked, [] {
        throw Exception(
            QStringLiteral("This is a test exception to make sure that EurekaLog is working properly"));
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The job is opened before the error is raised, so that the checks further down can tell that
    // reporting the error aborted it.
    TRecordingPrintTarget printer;
    printer.BeginDoc();
    ASSERT_TRUE(printer.IsPrinting());

    QString shownError, sentText;
    // Both start at the opposite of what is expected, so the checks fail if the timer's code never
    // gets to them.
    bool zipBeforeSend = true, zipAfterSend = false;
    // Fires inside the dialog's own event loop. Started after the click it would come too late,
    // because the click does not return until the dialog is closed.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfCrashReport*>(QApplication::activeModalWidget());
        // Inside the lambda this leaves just the lambda; the test itself carries on to the checks
        // after the click.
        ASSERT_NE(dialog, nullptr);
        shownError = dialog->LblError->text();
        zipBeforeSend = QFile::exists(zipPath);
        QTest::mouseClick(dialog->BtnSend, Qt::LeftButton);
        // Read between the two clicks: the zip must appear through Send, and the label has to be
        // read while the dialog is still open.
        zipAfterSend = QFile::exists(zipPath);
        sentText = dialog->LblSent->text();
        QTest::mouseClick(dialog->BtnClose, Qt::LeftButton);
    });
    QTest::mouseClick(raise, Qt::LeftButton);

    EXPECT_EQ(shownError,
              QStringLiteral("This is a test exception to make sure that EurekaLog is working properly"));
    EXPECT_FALSE(zipBeforeSend);
    EXPECT_TRUE(zipAfterSend);
    EXPECT_TRUE(sentText.contains(zipPath)) << sentText.toStdString();
    EXPECT_TRUE(sentText.contains(GetBugReportAddress())) << sentText.toStdString();
    // The mask leaves the read bits of group and others, so the report must be readable by
    // neither, whatever the owner may do.
    EXPECT_EQ(QFile::permissions(zipPath) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    const QByteArray report = ZipEntry(zipPath, "BugReport.txt");
    EXPECT_TRUE(report.contains("Exception: Exception\nMessage: This is a test exception"))
        << report.constData();
    EXPECT_TRUE(report.contains("FileVersion: ")) << report.constData();
    EXPECT_TRUE(report.contains("Stack:")) << report.constData();

    // The print job that ran was dropped.
    EXPECT_FALSE(printer.IsPrinting());
    EXPECT_TRUE(printer.GetLog().contains(QStringLiteral("Abort")))
        << printer.GetLog().join(',').toStdString();

    // The window still answers, and a second error is reported the same way.
    QTest::keyClicks(edit, QStringLiteral("still here"));
    EXPECT_EQ(edit->text(), QStringLiteral("still here"));
    bool secondShown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfCrashReport*>(QApplication::activeModalWidget());
        secondShown = dialog != nullptr;
        if (dialog)
            QTest::mouseClick(dialog->BtnClose, Qt::LeftButton);
    });
    QTest::mouseClick(raise, Qt::LeftButton);
    EXPECT_TRUE(secondShown);
}

TEST(CrashReport, ZipThatCannotBeWrittenGoesToStandardErrorOnly)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    TTempFolderGuard guard;
    // A file where the folder should be, and no folder at all.
    QFile notAFolder(temp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    for (const QString& folder : {notAFolder.fileName(), temp.filePath(QStringLiteral("missing"))}) {
        guard.Set(folder);
        TfCrashReport dialog({QStringLiteral("Exception"), QStringLiteral("boom"), QString()});
        dialog.SendClick();
        EXPECT_TRUE(dialog.GetReportPath().isEmpty()) << dialog.GetReportPath().toStdString();
        EXPECT_TRUE(dialog.BtnSend->isEnabled());
        // The dialog is never shown here, so isVisible would be false for any of its children;
        // isHidden asks about the label itself.
        EXPECT_TRUE(dialog.LblSent->isHidden());
    }
}

TEST(CrashReport, TheMainWindowsTestCommandShowsTheDialogAndTheWindowGoesOn)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    TTempFolderGuard guard;
    guard.Set(temp.path());
    TMainForm form(std::make_shared<TMRUSettings>(temp.filePath(QStringLiteral("mru.ini"))));
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The shortcut of a disabled action does nothing, so the action states are brought up to date
    // before the key is sent.
    form.UpdateActions();

    QString shownError;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfCrashReport*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownError = dialog->LblError->text();
        QTest::mouseClick(dialog->BtnClose, Qt::LeftButton);
    });
    QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(shownError.contains(
        QStringLiteral("This is a test exception to make sure that EurekaLog is working properly")))
        << shownError.toStdString();
    // The window still takes its commands.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The switch is shared by the whole program and returned by reference. The shortcut flips it,
    // and the last line puts it back for later tests.
    const bool before = EPRSwitch();
    QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(EPRSwitch(), !before);
    EPRSwitch() = before;
}

int main(int argc, char** argv)
{
    // Has to be set before the application object exists, because Qt picks its platform plugin
    // while constructing it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TSerixApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
