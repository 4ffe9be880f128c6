/*
 * Gives interpretation steps their input check, their choice between two outputs and a way to
 * delete items from a day. PassThrough and CopyInput fetch the input first, so a missing one
 * throws before the mode or the outputs change; then they set FMode, empty both outputs and fill
 * one. GetOutput reads FMode to pick the list that is handed on.
 */
#include "uPartialInterpretation.h"

#include "sdfexceptions.h"

#include <algorithm>

TPartialInterpretation::~TPartialInterpretation() = default;

TPseudoDayListReadOnly& TPartialInterpretation::Input() const
{
    if (!FInput)
        throw EInterpretationError(ClassName() + QStringLiteral(": no input days"));
    return *FInput;
}

void TPartialInterpretation::PassThrough()
{
    TPseudoDayListReadOnly& input = Input();
    FMode = 0;
    ClearOutputs();
    FReferenceOutput.GetEditable()->AssignWithSettings(input);
}

void TPartialInterpretation::CopyInput()
{
    TPseudoDayListReadOnly& input = Input();
    FMode = 1;
    ClearOutputs();
    OwnedDays()->AssignWithSettings(input);
}

void TPartialInterpretation::ClearOutputs()
{
    OwnedDays()->Clear();
    FReferenceOutput.GetEditable()->Clear();
    FOwnedOutput.GetReadOnly()->ForgetCollectedItems();
    FReferenceOutput.GetReadOnly()->ForgetCollectedItems();
}

TPseudoDayListReadOnly* TPartialInterpretation::GetOutput() const
{
    if (FMode == 1)
        return FOwnedOutput.GetReadOnly();
    return FReferenceOutput.GetReadOnly();
}

void TPartialInterpretation::DeleteItems(TPseudoDay& day, std::vector<int> indices)
{
    if (indices.empty())
        return;
    std::sort(indices.begin(), indices.end());
    // A repeated index would delete a second item and count twice in the shift below.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    // Where an index lands once the doomed items are gone; -1 for a doomed one.
    auto moved = [&](int index) {
        if (index < 0)
            return index;
        const auto at = std::lower_bound(indices.begin(), indices.end(), index);
        if (at != indices.end() && *at == index)
            return -1;
        // With 2 and 5 doomed, index 7 has two smaller ones before it and becomes 5, while 5
        // itself gives -1.
        return index - static_cast<int>(at - indices.begin());
    };
    day.StartEdit();
    try {
        TSpirometryList* items = day.GetItems();
        items->BeginUpdates();
        // From the highest index down, so that a deletion does not shift the indices still to be
        // deleted.
        for (auto it = indices.rbegin(); it != indices.rend(); ++it)
            items->Delete(*it);
        items->EndUpdates();
        TWakingList& wakings = day.GetEditableWakings();
        for (int w = 0; w < wakings.GetCount(); ++w) {
            TWaking* waking = wakings.GetWaking(w);
            waking->SetWakeUpIndex(moved(waking->GetWakeUpIndex()));
            waking->SetReadingIndex(moved(waking->GetReadingIndex()));
        }
    } catch (...) {
        day.EndEdit();
        throw;
    }
    day.EndEdit();
}
