#include "FileController.h"
#include "MRUFileList.h"
#include "MainForm.h"
#include "SXutilStart.h"
#include "services/DeviceServices.h"
#include "services/ReportServices.h"
#include "services/ServerClientServices.h"
#include "services/ServiceRegistry.h"
#include "services/ViewServices.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
// Runs SXutil's own start routine against a settings file of its own; once the main window shows, a
// record is opened from the recently used files and the window is closed through its close query.
TEST(SXutil, StartsOpensARecentRecordAndClosesThroughItsCloseQuery)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString settings = dir.filePath("SXutil.ini");
    const QString record = dir.filePath("dayworker.sxf");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SX_FIXTURES_DIR "/scripts/dayworker.sxf"), record));

    QString caption;
    QString hint;
    bool listening = false;
    bool eprRegistered = false;
    bool closed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TMainForm* form = MainForm();
        if (closed || !form || !form->isVisible())
            return;
        caption = form->windowTitle();
        listening = FileController() != nullptr;
        eprRegistered = Services().Has<IdmEPR>() && Services().Has<Ifrecordlist>() &&
                        Services().Has<IfCRPreview>() && Services().Has<Ifmwd>() &&
                        Services().Has<IfMiniWrightDigital>() && Services().Has<IfSetEventOptions>() &&
                        Services().Has<IfSerixServerConnectionChecker>() &&
                        Services().Has<Iftestopenandsavemessages>() &&
                        Services().Has<Iftestgetandsetanonymousdata>() && Services().Has<Iftestloadtest>();
        form->OpenRecentFile(record);
        hint = form->pHint->text();
        closed = form->close();
    });
    watch.start(10);
    const int result = RunSXutil({settings});
    watch.stop();

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(closed);
    EXPECT_EQ(caption, QStringLiteral("Serix Brevo-1 version"));
    EXPECT_TRUE(listening);
    // The modules linked in fill their slots for the run and leave them with it.
    EXPECT_TRUE(eprRegistered);
    EXPECT_FALSE(Services().Has<IdmEPR>());
    EXPECT_EQ(hint, QStringLiteral("1 record loaded."));
    EXPECT_EQ(MainForm(), nullptr);
    EXPECT_EQ(FileController(), nullptr);
    // The record closed with the program went to the recently used files, written at exit.
    ASSERT_TRUE(QFile::exists(settings));
    const QString text = [&] {
        QFile file(settings);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();
    EXPECT_TRUE(text.contains(QStringLiteral("dayworker.sxf"))) << text.toStdString();
}
} // namespace
