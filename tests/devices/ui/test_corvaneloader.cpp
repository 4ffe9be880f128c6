#include "answering.h"
#include "corvanefixtures.h"
#include "modalwindows.h"

#include "FileController.h"
#include "FormCaching.h"
#include "IntegerEdit.h"
#include "Patients.h"
#include "VornListBox.h"
#include "services/ServiceRegistry.h"
#include "uAutoFilenames.h"
#include "udmCorvaneDBv2.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace CorvaneFixtures;

namespace
{
class TNoBarsMainForm : public IPatientsMainForm
{
public:
    TVornProgressBar* GetFreeProgressBar() override { return nullptr; }
    void AddRecentFile(const QString&) override {}
    void BeginBusy() override {}
    void EndBusy() override {}
    void BeginRecordsHeld() override {}
    void EndRecordsHeld() override {}
};
} // namespace

// The record loader tries version 2, then version 1, and names the records by the options chosen.
TEST(CorvaneLoader, ADatabaseOfThreePatientsOpensAfterTheFileNameOptions)
{
    TAnsweringBoxes boxes{IDYES};
    TNoBarsMainForm mainForm;
    Patients().SetMainForm(&mainForm);
    TScopedService<IdmCorvaneDBv2> slot2(std::make_shared<TdmCorvaneDBv2>());
    TScopedService<IdmCorvaneDB> slot1(std::make_shared<TdmCorvaneDB>());
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        TCorvaneDatabase db(version);
        for (const char* id : {"A1", "B2", "C3"}) {
            db.AddPatient(id, "Pat", id);
            db.AddTest(id, "08:00", {{"Good", 1}, {"PEF", 420.0}});
        }
        const QString out = db.Folder() + QStringLiteral("/records/");
        WhenOpen<TAutoFilenames>([&](TAutoFilenames* form) {
            form->EdtDirectory->setText(out);
            form->EdtPrefix->setText(QStringLiteral("Corv"));
            form->EdtFirstNumber->SetIntegerValue(5);
            form->accept();
        });
        TFileController controller;
        Patients().LoadFiles({db.GetFileName()}, nullptr, nullptr, 0, *controller.DstList);
        ASSERT_EQ(controller.DstList->count(), 3);
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            const TSpirometryRecordReadOnly* record =
                RecordOfEntry(*controller.DstList, i)->GetRecordReadOnly();
            names << record->GetFileName();
            EXPECT_EQ(record->GetTimeline()->GetReadingCount(), 1);
        }
        names.sort();
        EXPECT_EQ(names, (QStringList{out + "Corv5.sxf", out + "Corv6.sxf", out + "Corv7.sxf"}));
        controller.CloseAll();
    }
    Patients().SetMainForm(nullptr);
    FormCache().Clear();
}
