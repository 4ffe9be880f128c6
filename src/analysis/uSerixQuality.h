#pragma once
// Whether a record's data are good enough for the Serix 2 analysis, the ABC score and the timepoint
// analysis, with the sentences that say why not; the record's slope and signs of rounded readings.

#include "sxdatetime.h"
#include "sxmath.h"

#include <QList>
#include <QString>
#include <QStringList>

class TCalculateSerix2bScore;

class TSerixQuality
{
public:
    // Computes every verdict from a calculated score; marks the score's quality periods and complexes.
    void CheckQuality(TCalculateSerix2bScore& score);

    // Each raises EQualityNotCalculated before the first check.
    QString GetScoreQualityText() const;
    QString GetTimepointVerdict() const;
    QString GetTimepointQualityText() const;
    QString GetABCQualityText() const;
    QString GetSlopeText() const;
    QString GetRoundingText() const;
    bool GetScoreQualityOptimal() const;
    bool GetABCQualityOptimal() const;
    bool GetTimepointQualityOptimal() const;
    const QStringList& GetDaysWithFewReadings() const;
    const QStringList& GetShortWorkPeriods() const;
    const QStringList& GetNonQualityComplexes() const;

    Extended GetSlope() const { return FSlope; }
    bool GetRoundedTo50() const { return FRoundedTo50; }
    bool GetRoundedTo25() const { return FRoundedTo25; }
    bool GetQualityCalculated() const { return FQualityCalculated; }
    // Indices of the days with fewer than 4 readings.
    const QList<qint32>& GetDayIndicesWithFewReadings() const { return FDayIndicesWithFewReadings; }

private:
    void Require() const;
    void AppendReason(const QString& reason);
    bool CheckDays();
    void CheckPeriods();
    bool CheckComplexes();
    void CheckRounding();
    void CheckABCQuality();
    void CheckTimepointQuality();

    TCalculateSerix2bScore* FScore = nullptr; // not owned
    bool FScoreQualityOptimal = false;
    bool FABCQualityOptimal = false;
    bool FTimepointQualityOptimal = false;
    Extended FSlope = 0;
    bool FRoundedTo50 = false;
    bool FRoundedTo25 = false;
    bool FQualityCalculated = false;
    QList<qint32> FDayIndicesWithFewReadings;
    QStringList FDaysWithFewReadings;
    QStringList FShortWorkPeriods;
    QStringList FNonQualityComplexes;
    QString FScoreQualityText;
    QString FSlopeText;
    QString FRoundingText;
    QString FABCQualityText;
    QString FTimepointVerdict;
    QString FTimepointQualityText;
};

// "dd/mm/yyyy - dd/mm/yyyy"
QString QualityDateRangeText(TDateTime start, TDateTime end);
