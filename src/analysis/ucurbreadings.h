#pragma once
// Which readings of a day stay when a day may keep only a limited number of them.

#include "sxdatetime.h"

#include <QPoint>
#include <QtGlobal>
#include <vector>

// A reading's place on the clock face of its day: offsetMSecs after the first reading of a day whose
// readings span spanMSecs (not 0), on a circle of radius 1000, each coordinate truncated toward zero.
QPoint CurbCirclePoint(qint64 offsetMSecs, qint64 spanMSecs);

// The positions (ascending) of the readings that stay, given the times of a day's readings in item order
// and the number of readings a day keeps. Raises EInterpretationError for a limit below 1, and when
// readings that all share one time would have to be curbed.
std::vector<qint32> CurbReadingPositions(const std::vector<TDateTime>& times, qint32 limit);
