#pragma once
// All blows of one reading on common axes: flow against volume, or volume against time. These graphs
// are given their size in pixels and fit their plot into it.

#include "uSerixGraphs.h"

class TSpirometryBlowListReadOnly;
class TSpirometryGraphReadOnly;

class TGraphLungFunction : public TValueXValueYGraph
{
public:
    // Axes from 0 at the given size; the concrete classes then set their label steps.
    void PrepareMetrics() override;
    void Draw() override;

    virtual void DrawDecoration() {}
    virtual void DrawXTitle();
    virtual void DrawXTitleAt(int y) = 0;
    virtual void DrawXScale();
    virtual void DrawYTitle();
    virtual void DrawYTitleAt(int x) = 0;
    virtual void DrawYScale();
    virtual void DrawCurves() = 0;
    // A line through every point in order, x and y times the factors; nothing for a curve without points.
    virtual void DrawCurve(const TSpirometryGraphReadOnly& curve, Single xFactor, Single yFactor);

    int GetGivenWidth() const { return FGivenWidth; }
    int GetGivenHeight() const { return FGivenHeight; }
    Single GetXStep() const { return FXStep; }
    Single GetYStep() const { return FYStep; }

protected:
    int FGivenWidth = 0;
    int FGivenHeight = 0;
    Single FXStep = 1;
    Single FYStep = 1;
};

class TGraphFlowVolumeLoop : public TGraphLungFunction
{
public:
    void PrepareMetrics() override;
    void DrawXTitleAt(int y) override;
    void DrawYTitleAt(int x) override;
    void DrawCurves() override {}
};

// Litres along X, litres per minute up Y.
class TGraphFlowVolumeLoops : public TGraphFlowVolumeLoop
{
public:
    // Borrows the blows; X up to a whole litre, Y up to a multiple of 100 past the largest values.
    void SetBlows(const TSpirometryBlowListReadOnly* blows, int width, int height);
    void DrawCurves() override;
    const TSpirometryBlowListReadOnly* GetBlows() const { return FBlows; }

private:
    const TSpirometryBlowListReadOnly* FBlows = nullptr;
};

class TGraphVolumeTime : public TGraphLungFunction
{
public:
    void PrepareMetrics() override;
    void DrawXTitleAt(int y) override;
    void DrawYTitleAt(int x) override;
    void DrawCurves() override {}
};

// Curves store time in minutes; the axis reads seconds.
class TGraphVolumeTimes : public TGraphVolumeTime
{
public:
    // Borrows the blows; X up to a whole second, Y up to a whole litre past the largest values.
    void SetBlows(const TSpirometryBlowListReadOnly* blows, int width, int height);
    void DrawCurves() override;
    const TSpirometryBlowListReadOnly* GetBlows() const { return FBlows; }

private:
    const TSpirometryBlowListReadOnly* FBlows = nullptr;
};
