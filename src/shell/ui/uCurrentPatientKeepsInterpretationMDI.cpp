/*
 * Holds one set of interpretation settings in the window and has the base class calculate with it
 * by overriding GetInterpretation. MarkStale fills the set from the record's header when a record
 * arrives, and Recalculate stores what the interpreter made of it. RefreshRecord in the base does
 * not call MarkStale, so settings given to SetOwnInterpretation outlive later refreshes of the
 * same record.
 */
#include "uCurrentPatientKeepsInterpretationMDI.h"

#include "Demographic.h"
#include "uCalculateSerix2bScore.h"

TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::TfCurrentSerialSpirometryRecordKeepsInterpretationMDI(
    TVornMDIFrame* frame)
    : TfCurrentSerialSpirometryRecordMDI(frame)
{
}

void TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::InterpretationChanged(TInterpretationContainer&)
{
}

void TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::GetOwnInterpretation(
    TInterpretation& interpretation) const
{
    if (!IsClosing())
        interpretation.Assign(*FInterpretation.GetReadOnly());
}

void TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::SetOwnInterpretation(
    const TInterpretationReadOnly& interpretation)
{
    if (IsClosing())
        return;
    FInterpretation.GetInterpretation()->Assign(interpretation);
    // Called between the copy and the refresh, so that an override sees the new settings and can
    // still adjust them before they are calculated with.
    InterpretationChanged(FInterpretation);
    RefreshRecord();
}

bool TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::CanChooseInterpretation() const
{
    return true;
}

bool TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::KeepsOwnInterpretation() const
{
    return true;
}

void TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::MarkStale()
{
    TfCurrentSerialSpirometryRecordMDI::MarkStale();
    if (const TSpirometryRecordReadOnly* record = GetRecord())
        FInterpretation.GetInterpretation()->Assign(*record->GetDemographic()->GetInterpretation());
}

void TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::Recalculate()
{
    TfCurrentSerialSpirometryRecordMDI::Recalculate();
    // The base sets this flag to false only when the interpreter's settings differ from those
    // passed in, so the next calculation starts from the adapted ones. If the interpreter raised
    // before the comparison, the flag is still true and the window's settings stay.
    if (GetRecord() && !GetInterpretationUnchanged())
        FInterpretation.GetInterpretation()->Assign(
            *GetScore()->GetInterpreter().GetInterpretationReadOnly());
}

const TInterpretationReadOnly*
TfCurrentSerialSpirometryRecordKeepsInterpretationMDI::GetInterpretation() const
{
    return FInterpretation.GetReadOnly();
}
