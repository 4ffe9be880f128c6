#pragma once
// The report engine's errors. The drawer turns any of them into one message to the user.

#include "sxexceptions.h"

SX_DECLARE_EXCEPTION(EVornReportException, Exception)
SX_DECLARE_EXCEPTION(EUnknownType, EVornReportException)
SX_DECLARE_EXCEPTION(EPageCacheError, EVornReportException)
SX_DECLARE_EXCEPTION(EPageNotActive, EVornReportException)
SX_DECLARE_EXCEPTION(EBadlyFormedTable, EVornReportException)
SX_DECLARE_EXCEPTION(EBadMeasurementType, EVornReportException)
SX_DECLARE_EXCEPTION(EHeaderFooterError, EVornReportException)
SX_DECLARE_EXCEPTION(EInvalidPageMargins, EVornReportException)
SX_DECLARE_EXCEPTION(ELocaleInformation, EVornReportException)
SX_DECLARE_EXCEPTION(EBeforeFirstPage, EVornReportException)

// The engine's out-of-memory error; its class name is the platform's, as the engine's own family
// member of that name.
class EVornReportOutOfMemory : public EVornReportException
{
public:
    using EVornReportException::EVornReportException;
    QString ClassName() const override { return QStringLiteral("EOutOfMemory"); }
};
