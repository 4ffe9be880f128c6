#pragma once
// A record window with interpretation settings of its own: taken from each record it is given, and
// adapted to the record whenever the interpreter had to change them.

#include "interpretation.h"
#include "uCurrentPatientMDI.h"

class TfCurrentSerialSpirometryRecordKeepsInterpretationMDI : public TfCurrentSerialSpirometryRecordMDI
{
    Q_OBJECT
public:
    explicit TfCurrentSerialSpirometryRecordKeepsInterpretationMDI(TVornMDIFrame* frame = nullptr);

    // A hook, empty in the base.
    virtual void InterpretationChanged(TInterpretationContainer& interpretation);
    // Copies the window's settings into the given ones, unless the window is closing.
    virtual void GetOwnInterpretation(TInterpretation& interpretation) const;
    // Unless closing: takes the settings, calls InterpretationChanged and refreshes.
    virtual void SetOwnInterpretation(const TInterpretationReadOnly& interpretation);
    virtual bool CanChooseInterpretation() const;
    virtual bool KeepsOwnInterpretation() const;

    // Also takes the record's settings as the window's own.
    void MarkStale() override;
    // Then adopts the interpreter's settings when it changed them.
    void Recalculate() override;
    const TInterpretationReadOnly* GetInterpretation() const override;

protected:
    // The window's own settings, for windows that change them without a refresh.
    TInterpretation* GetOwnInterpretationEditable() const { return FInterpretation.GetInterpretation(); }

private:
    TInterpretationContainer FInterpretation;
};
