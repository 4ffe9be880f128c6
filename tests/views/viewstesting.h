#pragma once
// A small record for the dialogs and windows: the day worker of the fixtures ("Test Dayworker",
// "T0001") with the comments and opinions a test gives it.

#include "ServiceRegistry.h"
#include "fixturerecords.h"
#include "services/ViewServices.h"
#include "ufEPRSelectValue.h"
#include "uspirometryrecord.h"

#include <QApplication>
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
    Services().Unregister<IfSerialPlot>();
    Services().Unregister<IMaxMinMeanGraph>();
    Services().Unregister<IFAverageWorkplace>();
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
