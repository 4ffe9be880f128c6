#pragma once
// The 252 step: every work period becomes five pseudo days and every rest period two, by copying days
// or merging several days into one.

#include "uPartialInterpretation.h"

#include <vector>

class TCalculateSerix2bScore;

class T252Interpretation : public TPartialInterpretation
{
public:
    QString ClassName() const override { return QStringLiteral("T252Interpretation"); }
    // Calculates a score over the input to find its periods; without a calculated score the days pass
    // through.
    void Manipulate() override;
    void SetMessageSink(IProcessUserMessage* sink) override { FSink = sink; }

private:
    IProcessUserMessage* FSink = nullptr; // not owned
};

class TFTManipulation
{
public:
    // Raises EInterpretationError when the score is not calculated. The output takes the input's
    // settings, with the 252 explanation flag added.
    void Run(const TPseudoDayListReadOnly& input, TPseudoDayList& output,
             const TCalculateSerix2bScore& score);

private:
    void AddCopy(int dayIndex, int periodLength);
    // Of the given days, in order.
    void AddMerge(const std::vector<int>& merged, int periodLength);
    void AddEmpty(TDayType type, int periodLength);

    const TPseudoDayListReadOnly* FInput = nullptr; // not owned
    TPseudoDayList* FOutput = nullptr;              // not owned
    const TCalculateSerix2bScore* FScore = nullptr; // not owned
};

// Where the readings of merged days are dated: 1 January 1900.
inline constexpr TDateTime MergedReadingsDateTime = 2.0;
