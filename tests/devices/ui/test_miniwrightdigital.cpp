// The chooser of the Mini Wright Digital export files, offscreen, alone and through the record loader.

#include "Demographic.h"
#include "FileController.h"
#include "Patients.h"
#include "VornListBox.h"
#include "modalwindows.h"
#include "services/ServiceRegistry.h"
#include "uMiniWrightDigital.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "uusermessagestoreinmemory.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// Writes a small pair of patient and session files and imports them, first by calling the chooser
// directly and then through the record loader. WhenOpen arranges the clicks beforehand, because
// the import does not return until the modal window closes. The checks cover which patients are
// offered, the order in which records come out and where the message for an unreadable session
// line ends up. WritePair has to run before either import, since it sets both paths.
class MiniWrightDigitalChooser : public ::testing::Test
{
protected:
    ~MiniWrightDigitalChooser() override
    {
        // The string list carries the records as plain object pointers, so the fixture deletes
        // them itself.
        for (int i = 0; i < records.GetCount(); ++i)
            delete static_cast<TSpirometryRecordContainer*>(records.GetObject(i));
    }
    // Replaces an existing file of that name, ends the last line with a newline too, and returns
    // the full path.
    QString Write(const char* name, const QStringList& lines)
    {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join(QStringLiteral("\n")).toLatin1() + "\n");
        return file.fileName();
    }
    void WritePair()
    {
        // P2 has two session lines, one of them with the impossible time 09:65. That patient
        // therefore yields one reading and one message, while P1 and P3 import without messages.
        demographic =
            Write("Demographic.csv", {"id,last,first,dob,sex,height", "P1,Smith,Anne,02/03/1960,1,165",
                                      "P2,Jones,Bob,31/12/1955,0,180", "P3,Brown,Cy,01/01/1970,0,170"});
        sessions = Write("Sessions.csv", {"id,date,time,fev1,pef", "P1,01/02/2024,08:30,2.75,410",
                                          "P2,01/02/2024,09:05,3.5,520", "P2,01/02/2024,09:65,3.5,520",
                                          "P3,01/02/2024,10:00,3,500"});
    }

    QTemporaryDir dir;
    QString demographic, sessions;
    TStringList records;
};

TEST_F(MiniWrightDigitalChooser, OffersEveryPatientCheckedAndKeepsTheChecked)
{
    WritePair();
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("load"));
    QStringList shown;
    WhenOpen<TfMiniWrightDigital>([&](TfMiniWrightDigital* form) {
        EXPECT_EQ(form->windowTitle(), "Convert from Mini Wright Digital");
        EXPECT_EQ(form->lblTitle->text(), "Please choose the patients to open from this File");
        EXPECT_EQ(form->btnOK->text(), "OK");
        EXPECT_TRUE(form->btnOK->isDefault());
        EXPECT_EQ(form->btnCancel->text(), "Cancel");
        for (int i = 0; i < form->clbPatientNames->count(); ++i) {
            shown << form->clbPatientNames->item(i)->text();
            EXPECT_EQ(form->clbPatientNames->item(i)->checkState(), Qt::Checked);
        }
        // Unticks Bob Jones, so Anne Smith and Cy Brown remain.
        form->clbPatientNames->item(1)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    TfMiniWrightDigital form;
    form.Import(demographic, sessions, records, store);
    EXPECT_EQ(shown, (QStringList{"Anne Smith", "Bob Jones", "Cy Brown"}));
    ASSERT_EQ(records.GetCount(), 2);
    // Records come out in reverse file order: the third patient line is entry 0 and the first is
    // entry 1.
    EXPECT_TRUE(records.GetString(0).startsWith(QStringLiteral("Cy Brown")));
    EXPECT_TRUE(records.GetString(1).startsWith(QStringLiteral("Anne Smith")));
    // The line with 09:65 belongs to the unticked patient, so it is not reported.
    EXPECT_FALSE(store->HasMessages());

    WhenOpen<TfMiniWrightDigital>(
        [](TfMiniWrightDigital* form) { QTest::mouseClick(form->btnCancel, Qt::LeftButton); });
    // The same list is passed again. Cancelling neither empties it nor adds to it, so the count
    // stays 2.
    form.Import(demographic, sessions, records, store);
    EXPECT_EQ(records.GetCount(), 2);
    ASSERT_EQ(store->GetMessages().size(), 1u);
    EXPECT_EQ(store->GetMessages().front()->GetText(), "Cancelled by user");
}

// The loader opens the pair from either file; each record's problems stand under its own title.
TEST_F(MiniWrightDigitalChooser, TheLoaderOpensThePairFromTheSessionsFile)
{
    WritePair();
    // Registers the import for the length of this test, which is how the loader gets to the
    // chooser.
    TScopedService<IfMiniWrightDigital> slot(std::make_shared<TMiniWrightDigitalImport>());
    QListWidget output;
    WhenOpen<TfMiniWrightDigital>(
        [](TfMiniWrightDigital* form) { QTest::mouseClick(form->btnOK, Qt::LeftButton); });
    Patients().LoadFile(sessions, nullptr, -1, 0, output);
    ASSERT_EQ(output.count(), 3);
    const auto store = Patients().GetLastResults();
    ASSERT_EQ(store->GetChildCount(), 3);
    // Made in the order the records were handed out: the last patient line first.
    QStringList titles;
    for (int i = 0; i < 3; ++i)
        titles << store->GetStoreChild(i)->GetTitle();
    EXPECT_EQ(titles, (QStringList{"Cy Brown", "Bob Jones", "Anne Smith"}));
    QStringList opened;
    for (int i = 0; i < output.count(); ++i) {
        const TSpirometryRecordReadOnly& record = *RecordOfEntry(output, i)->GetRecordReadOnly();
        opened << record.GetDemographic()->GetFullName();
        EXPECT_EQ(record.GetTimeline()->GetCount(), 1);
    }
    // Sorted first, so the check does not depend on the order of entries in the output list.
    opened.sort();
    EXPECT_EQ(opened, (QStringList{"Anne Smith", "Bob Jones", "Cy Brown"}));
    EXPECT_TRUE(store->GetStoreChild(0)->GetMessages().empty());
    // Child 1 is Bob Jones. His faulty line is quoted in full, while his good reading still counts
    // in the timeline above.
    ASSERT_EQ(store->GetStoreChild(1)->GetMessages().size(), 1u);
    EXPECT_EQ(store->GetStoreChild(1)->GetMessages().front()->GetText(),
              "Invalid reading found: P2,01/02/2024,09:65,3.5,520");
    EXPECT_TRUE(store->GetStoreChild(2)->GetMessages().empty());
    // These records hang on the output entries and not on the fixture's list, so the destructor
    // would not free them.
    for (int i = 0; i < output.count(); ++i)
        delete RecordOfEntry(output, i);
}

} // namespace
