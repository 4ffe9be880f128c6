#pragma once
// A small record for the dialogs and windows: the day worker of the fixtures ("Test Dayworker",
// "T0001") with the comments and opinions a test gives it.

#include "FileController.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "ServiceRegistry.h"
#include "fixturerecords.h"
#include "services/ViewServices.h"
#include "ufEPRSelectValue.h"
#include "uspirometryrecord.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

inline std::unique_ptr<TSpirometryRecordContainer> DayWorker()
{
    auto record = std::make_unique<TSpirometryRecordContainer>();
    MakeDayWorkerRecord(*record->GetRecord());
    return record;
}

inline void DeliverQueued()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Empties the slots that RegisterViewServices fills.
inline void ClearViewServices()
{
    Services().Unregister<IfViewComments>();
    Services().Unregister<IfViewOpinions>();
    Services().Unregister<IfSerixReport>();
    Services().Unregister<IfSerixReportCombined>();
    Services().Unregister<IfMDE>();
    Services().Unregister<IfEnterCommentsForDateRange>();
    Services().Unregister<IfenterSerixComment>();
    Services().Unregister<IfEnterOpinion>();
    Services().Unregister<IfEditOpinion>();
    Services().Unregister<IfInterpretationMode>();
    Services().Unregister<Ifcheckalloutliers>();
    Services().Unregister<IfHeaderDataEntry>();
    Services().Unregister<IfAllPatientHeaderDataEntry>();
    Services().Unregister<IEPRValueLists>();
}

// The main window, shown, over a file controller with the day worker open (saved in the folder) as the
// current record and the commands brought up to date.
struct TMainWindowWithDayWorker {
    explicit TMainWindowWithDayWorker(const QTemporaryDir& dir)
        : controller(std::make_unique<TFileController>()),
          form(std::make_unique<TMainForm>(std::make_shared<TMRUSettings>(dir.filePath("mru.ini"))))
    {
        controller->AddListener(form.get());
        auto owned = DayWorker();
        owned->GetRecord()->SetFileName(dir.filePath("dayworker.SXF"));
        record = owned.get();
        controller->AddRecord(std::move(owned), true);
        controller->ListenToAllRecords();
        controller->Changed();
        form->show();
        form->UpdateActions();
    }
    ~TMainWindowWithDayWorker()
    {
        controller->RemoveListener(form.get());
        form.reset();
    }

    std::unique_ptr<TFileController> controller;
    std::unique_ptr<TMainForm> form;
    TSpirometryRecordContainer* record = nullptr;
};
