#pragma once
// Reduces a series of points to the few that matter.

#include "sxmath.h"
#include "vorntypedlists.h"

class TLineSimplification
{
public:
    TLineSimplification() = default;
    virtual ~TLineSimplification() = default;
    TLineSimplification(const TLineSimplification&) = delete;
    TLineSimplification& operator=(const TLineSimplification&) = delete;

    virtual void Simplify(const TVornFloatPointListReadOnly& points) = 0;

    TVornFloatPointListReadOnly* GetPoints() const { return FPoints.GetReadOnly(); }

protected:
    TVornFloatPointListContainer FPoints;
};

// Keeps the troughs: every low point after which the series rises again by at least the threshold.
class TPeakTroughLineSimplification : public TLineSimplification
{
public:
    void Simplify(const TVornFloatPointListReadOnly& points) override;

    Single GetThreshold() const { return FThreshold; }
    void SetThreshold(Single value) { FThreshold = value; }

private:
    Single FThreshold = 0;
};
