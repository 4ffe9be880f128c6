/*
 * Checks a list of recently used files that mirrors itself into a menu and keeps itself in a
 * settings file. Adding a file puts it at the top, drops what exceeds the store count and rebuilds
 * the menu entries, unless an update bracket holds the menu back. The settings are read when the
 * list is built and written when it is destroyed, so the tests use inner blocks to decide when
 * that happens. Choosing an entry opens one file, while the More action leads to a dialog for
 * several.
 */
#include "FormCaching.h"
#include "MRUFileList.h"
#include "MRUFileListMoreDialog.h"
#include "VornListBox.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{
// GoogleTest builds a new fixture for each test, so each has its own empty directory and menu.
// Being members, they also outlive the lists declared in a test body.
class MRUFileList : public ::testing::Test
{
protected:
    QString Ini() const { return dir.filePath(QStringLiteral("settings.ini")); }
    // Each call makes a new object on the same path, so a second list can read what the first one
    // wrote.
    std::shared_ptr<TMRUSettings> Settings() const { return std::make_shared<TMRUSettings>(Ini()); }
    static QStringList Captions(const TMRUFileList& list)
    {
        QStringList captions;
        for (QAction* a : list.GetEntries())
            captions.append(a->text());
        return captions;
    }
    // Added one after another, these end up in reverse, with the highest number at the top of the
    // list.
    static QStringList Numbered(int n)
    {
        QStringList files;
        for (int i = 0; i < n; ++i)
            files.append(QStringLiteral("/records/f%1.sxf").arg(i));
        return files;
    }
    void TearDown() override { FormCache().Clear(); }
    QTemporaryDir dir;
    QMenu menu;
};
} // namespace

TEST_F(MRUFileList, AnEmptyStoreShowsFourAndKeepsTen)
{
    TMRUFileList list(Settings());
    EXPECT_EQ(list.GetDisplayCount(), 4);
    EXPECT_EQ(list.GetStoreCount(), 10);
    list.SetMenuItem(&menu);
    // Twelve files go into ten places, so f0 and f1, the oldest, drop out. The menu shows four of
    // the rest and the More entry, 5 in all, with no separator because it was empty before.
    for (const QString& f : Numbered(12))
        list.AddFile(f);
    EXPECT_EQ(list.GetFiles().size(), 10);
    EXPECT_EQ(Captions(list), (QStringList{"&0 /records/f11.sxf", "&1 /records/f10.sxf", "&2 /records/f9.sxf",
                                           "&3 /records/f8.sxf", "&More ...."}));
    EXPECT_EQ(menu.actions().size(), 5);
}

TEST_F(MRUFileList, UnreadableCountsTakeTheirDefaults)
{
    {
        // The inner block destroys this object, which writes the values to the file before the
        // list reads them.
        QSettings raw(Ini(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("SOFTWARE/SERIX/MRU/Number of files to display"), QStringLiteral("many"));
        raw.setValue(QStringLiteral("SOFTWARE/SERIX/MRU/Number of files to store"), 3);
        raw.setValue(QStringLiteral("SOFTWARE/SERIX/MRU/Files/0"), QStringLiteral("/a.sxf"));
        raw.setValue(QStringLiteral("SOFTWARE/SERIX/MRU/Files/1"), QStringLiteral("/b.sxf"));
        // Number 2 is missing, so reading stops after two files and this one is not taken.
        raw.setValue(QStringLiteral("SOFTWARE/SERIX/MRU/Files/3"), QStringLiteral("/after-a-gap.sxf"));
    }
    TMRUFileList list(Settings());
    EXPECT_EQ(list.GetDisplayCount(), 4);
    EXPECT_EQ(list.GetStoreCount(), 3);
    EXPECT_EQ(list.GetFiles(), (QStringList{"/a.sxf", "/b.sxf"}));
}

TEST_F(MRUFileList, TheListIsWrittenAtDestructionAndReadBack)
{
    {
        TMRUFileList list(Settings());
        list.AddFile(QStringLiteral("/old.sxf"));
        list.SetDisplayCount(6);
        for (const QString& f : Numbered(3))
            list.AddFile(f);
        EXPECT_FALSE(QFile::exists(Ini())) << "written only at destruction";
    }
    {
        TMRUFileList list(Settings());
        EXPECT_EQ(list.GetDisplayCount(), 6);
        EXPECT_EQ(list.GetFiles(),
                  (QStringList{"/records/f2.sxf", "/records/f1.sxf", "/records/f0.sxf", "/old.sxf"}));
        // Takes effect in the file when the block ends. The keys of the dropped files must be
        // removed as well, or they would be read back as entries.
        list.SetStoreCount(1);
    }
    QSettings raw(Ini(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("SOFTWARE/SERIX/MRU/Files/0")).toString(),
              QStringLiteral("/records/f2.sxf"));
    EXPECT_FALSE(raw.contains(QStringLiteral("SOFTWARE/SERIX/MRU/Files/1")));
    EXPECT_EQ(raw.value(QStringLiteral("SOFTWARE/SERIX/MRU/Number of files to store")).toInt(), 1);
    // The list tells which records were opened, so neither the group nor others may read the file.
    EXPECT_EQ(QFile::permissions(Ini()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(MRUFileList, AddingAKnownFileMovesItToTheTop)
{
    QFile real(dir.filePath(QStringLiteral("x.sxf")));
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    real.close();
    QFile other(dir.filePath(QStringLiteral("X.SXF")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    // Without settings the list starts empty and lives in memory alone.
    TMRUFileList list(nullptr);
    list.AddFile(QStringLiteral("/gone/x.sxf"));
    list.AddFile(QStringLiteral("/y.sxf"));
    list.AddFile(QString());
    // Neither spelling exists on disk, so they are compared without case and count as one file.
    // The newer spelling replaces the older one, and the empty name before it adds nothing.
    list.AddFile(QStringLiteral("/gone/X.SXF"));
    EXPECT_EQ(list.GetFiles(), (QStringList{"/gone/X.SXF", "/y.sxf"}));
    // Two files that differ only in case stay two entries.
    list.AddFile(dir.filePath(QStringLiteral("x.sxf")));
    list.AddFile(dir.filePath(QStringLiteral("X.SXF")));
    // Another way to write x.sxf, which exists, so it moves that entry to the top in the new
    // spelling and adds no third one.
    list.AddFile(dir.filePath(QStringLiteral("./x.sxf")));
    EXPECT_EQ(list.GetFiles(), (QStringList{dir.filePath(QStringLiteral("./x.sxf")),
                                            dir.filePath(QStringLiteral("X.SXF")), "/gone/X.SXF", "/y.sxf"}));
}

TEST_F(MRUFileList, LoweringTheStoreCountLowersTheDisplayCount)
{
    TMRUFileList list(nullptr);
    list.SetMenuItem(&menu);
    for (const QString& f : Numbered(6))
        list.AddFile(f);
    list.SetStoreCount(3);
    EXPECT_EQ(list.GetFiles().size(), 3);
    // The display count was 4 and cannot exceed what is stored. All three files are now visible,
    // so there is no More entry either.
    EXPECT_EQ(list.GetDisplayCount(), 3);
    EXPECT_EQ(Captions(list).size(), 3);
}

TEST_F(MRUFileList, UpdatesHoldTheMenuBackUntilTheLastEnd)
{
    TMRUFileList list(nullptr);
    list.SetMenuItem(&menu);
    list.AddFile(QStringLiteral("/a.sxf"));
    list.BeginUpdate();
    list.BeginUpdate();
    list.AddFile(QStringLiteral("/b.sxf"));
    // Closes only the inner of two brackets, so the menu still shows the old state although the
    // file is already in the list.
    list.EndUpdate();
    EXPECT_EQ(Captions(list), QStringList{"&0 /a.sxf"});
    list.EndUpdate();
    EXPECT_EQ(Captions(list), (QStringList{"&0 /b.sxf", "&1 /a.sxf"}));
}

TEST_F(MRUFileList, EntriesFollowTheMenuEscapeAmpersandsAndOpenTheirFile)
{
    menu.addAction(QStringLiteral("Open"));
    TMRUFileList list(nullptr);
    list.SetDisplayCount(12);
    list.SetStoreCount(12);
    for (const QString& f : Numbered(10))
        list.AddFile(f);
    list.AddFile(QStringLiteral("/R&D/a.sxf"));
    list.SetMenuItem(&menu);
    // Setting the same menu a second time must not add the entries or the separator again.
    list.SetMenuItem(&menu);
    const QStringList captions = Captions(list);
    ASSERT_EQ(captions.size(), 11);
    // In a menu text a single ampersand marks the shortcut key, so one that belongs to the path is
    // doubled to be shown.
    EXPECT_EQ(captions[0], QStringLiteral("&0 /R&&D/a.sxf"));
    EXPECT_EQ(captions[9], QStringLiteral("&9 /records/f1.sxf"));
    // The digits 0 to 9 serve the first ten entries; the eleventh goes without a key.
    EXPECT_EQ(captions[10], QStringLiteral("/records/f0.sxf"));
    // "Open", one separator, the entries.
    EXPECT_EQ(menu.actions().size(), 13);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    list.AddFile(QStringLiteral("/b.sxf"));
    EXPECT_EQ(menu.actions().size(), 14) << "rebuilding adds no second separator";

    QString opened;
    list.OnOpenFile = [&](const QString& f) { opened = f; };
    // The new file took place 0, so this entry has moved to 1. The handler gets the real path,
    // with one ampersand and no number.
    list.GetEntries()[1]->trigger();
    EXPECT_EQ(opened, QStringLiteral("/R&D/a.sxf"));
    list.OnOpenFiles = nullptr;
    list.GetMoreAction()->trigger(); // nothing to open the chosen files with: no dialog

    QMenu other;
    list.SetMenuItem(&other);
    // The old menu loses the entries and their separator and keeps its own "Open". The new one was
    // empty, so it gets the 12 entries alone.
    EXPECT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(other.actions().size(), 12);
}

TEST_F(MRUFileList, MoreOpensTheSelectedFilesInListOrder)
{
    TMRUFileList list(nullptr);
    list.SetMenuItem(&menu);
    for (const QString& f : Numbered(6))
        list.AddFile(f);
    QStringList chosen;
    list.OnOpenFiles = [&](const QStringList& files) { chosen = files; };
    TCachedForm* used = nullptr;
    // Queued first, because the trigger below does not return until the dialog is closed.
    QTimer::singleShot(0, [&used] {
        auto* dialog = qobject_cast<TfMRUFileListMoreDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Please select the files you wish to open ..."));
        EXPECT_EQ(dialog->LbFiles->count(), 6);
        EXPECT_TRUE(dialog->LbFiles->item(0)->isSelected());
        used = dialog;
        // Row 0 is selected already, so this makes two. The rows run from f5 down to f0, which
        // makes row 4 f1.
        dialog->LbFiles->item(4)->setSelected(true);
        dialog->accept();
    });
    list.GetMoreAction()->trigger();
    EXPECT_EQ(chosen, (QStringList{"/records/f5.sxf", "/records/f1.sxf"}));
    ASSERT_NE(used, nullptr);
    // The pointer is still good here, as the dialog went back to the cache and was not destroyed.
    EXPECT_FALSE(FormCache().IsInUse(used));
}
