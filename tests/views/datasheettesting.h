/*
 * Gives data sheet tests their records and two places to show them. RecordOf() builds a record
 * from a list of items timed with At(); a test then opens it as a sheet in the frame of the
 * DataSheet fixture, or hands it to TMainWindowWithRecord, which puts it under a file controller
 * and a main form. Cells and icons are found by object names worked out from row and column. Both
 * places undo their shared settings or services when they go.
 */
#pragma once
// The data sheet's tests: small records of readings and events in the week from Monday 1 January 2007,
// and a frame holding the sheets under test.

#include "Demographic.h"
#include "FileController.h"
#include "IntegerEdit.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "SerixConstants.h"
#include "ViewsRegistration.h"
#include "answering.h"
#include "services/ReportServices.h"
#include "uMDE.h"
#include "uVornMDIFrame.h"
#include "viewstesting.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline const TDateTime Monday = EncodeDate(2007, 1, 1);

// Days count from 0 at Monday: At(2, 7, 30) is Wednesday 3 January at 07:30.
inline TDateTime At(int day, int hour, int minute)
{
    return Monday + day + EncodeTime(hour, minute, 0, 0);
}

// Value and Status are used for readings only; RecordOf() ignores them for other kinds.
struct TFixtureItem {
    TDateTime Time;
    TEventType Kind;
    Single Value = 0;
    TReadingStatus Status = rsUnchecked;
};

// A record of the items (readings of PEF), with the fixtures' patient and one exposure, red.
inline std::unique_ptr<TSpirometryRecordContainer> RecordOf(const std::vector<TFixtureItem>& items)
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord* r = record->GetRecord();
    SetFixturePatient(*r, QStringLiteral("Test Sheet"), QStringLiteral("S0001"), 500,
                      QStringLiteral("Bakery"), 255);
    // Only a name, nothing is written here; TMainWindowWithRecord replaces it with a path in its
    // temporary folder.
    r->SetFileName(QStringLiteral("/records/sheet.SXF"));
    TSpirometryList* timeline = r->GetTimeline();
    for (const TFixtureItem& item : items) {
        if (item.Kind == etReading) {
            TSpirometryContainer* added = timeline->AddReading(item.Time, 1, {rtPEF}, {item.Value}, {T3SYes});
            // For rsUnchecked the reading keeps the status AddReading() gave it.
            if (item.Status != rsUnchecked)
                added->GetReading()->SetStatus(item.Status);
        } else if (item.Kind == etStartWork) {
            timeline->AddStartWork(0, item.Time);
        } else {
            timeline->AddEvent(item.Kind, item.Time);
        }
    }
    return record;
}

// A frame with a print dialog that prints into a PDF file.
class TSheetFrame : public TVornMDIFrame
{
public:
    // The dialog belongs to the frame, so a test can set it up through Dialog before printing, and
    // callers must not delete it.
    TPrintDialog* GetPrintDialog() override { return &Dialog; }
    TPrintDialog Dialog;
};

class DataSheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mode is kept in the program's options, outside the fixture, so a test that changes
        // it would otherwise affect the next one.
        kept = SerixOptions().GetUIMode();
        frame.resize(1400, 900);
        frame.show();
    }
    void TearDown() override
    {
        // subWindowList() returns a list of its own, so deleting windows does not disturb the
        // loop. The sheets go while the frame and the answering boxes still exist.
        for (QMdiSubWindow* window : frame.GetMdiArea()->subWindowList())
            delete window;
        SerixOptions().SetUIMode(kept);
    }

    // The sheet is made with the frame as its parent and is cleared away in TearDown(), so the
    // test does not delete it.
    TfMDE* Open(TSpirometryRecordContainer* record)
    {
        auto* sheet = new TfMDE(&frame, false, record);
        sheet->show();
        DeliverQueued();
        return sheet;
    }

    static TNumericEdit* Cell(TfMDE* sheet, int row, int column)
    {
        // The name is column * 100 + row: row 3 of column 2 is "203", which is unique for rows
        // below 100. A missing cell fails the test but does not end it, and null is returned.
        auto* cell = sheet->findChild<TNumericEdit*>(QString::number(column * 100 + row));
        EXPECT_NE(cell, nullptr) << row << " " << column;
        return cell;
    }
    static void Focus(QWidget* cell)
    {
        cell->setFocus();
        DeliverQueued();
    }
    // Null when the cell has no icon, with no failure reported, so a test can also check that
    // there is none.
    static TILImage* Icon(TfMDE* sheet, int row, int column)
    {
        return sheet->findChild<TILImage*>(QStringLiteral("Icon%1").arg(column * 100 + row));
    }

    TUserInterfaceMode kept = uimBasic;
    TSheetFrame frame;
    TAnsweringBoxes boxes{IDOK};
    TAnsweringMessageAndUrl shown;
};

// The main window over one record of a file controller, with the view services registered.
class TMainWindowWithRecord
{
public:
    explicit TMainWindowWithRecord(std::unique_ptr<TSpirometryRecordContainer> record)
    {
        RegisterViewServices();
        // Taken before the record is moved into the controller below.
        Record = record.get();
        record->GetRecord()->SetFileName(Dir.filePath("sheet.SXF"));
        Controller = std::make_unique<TFileController>();
        Form = std::make_unique<TMainForm>(std::make_shared<TMRUSettings>(Dir.filePath("mru.ini")));
        // The form listens before the record is added, so that it can hear of the addition.
        Controller->AddListener(Form.get());
        Controller->AddRecord(std::move(record), true);
        Controller->ListenToAllRecords();
        Controller->Changed();
        Form->show();
        Form->UpdateActions();
    }
    ~TMainWindowWithRecord()
    {
        // Undone in reverse: the form stops listening while both objects live, then goes before
        // the controller, and the view services are cleared after both.
        Controller->RemoveListener(Form.get());
        Form.reset();
        Controller.reset();
        ClearViewServices();
    }
    TMainWindowWithRecord(const TMainWindowWithRecord&) = delete;
    TMainWindowWithRecord& operator=(const TMainWindowWithRecord&) = delete;

    QAction* Command(const char* name) const { return Form->findChild<QAction*>(QString::fromLatin1(name)); }

    QTemporaryDir Dir;
    TAnsweringBoxes Boxes{IDYES};
    TAnsweringMessageAndUrl Shown;
    std::unique_ptr<TFileController> Controller;
    std::unique_ptr<TMainForm> Form;
    // Not owned: the controller holds the record, so this is valid as long as the controller keeps
    // it.
    TSpirometryRecordContainer* Record = nullptr;
};
