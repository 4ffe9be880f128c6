#pragma once
// The base of every interpretation step: it reads a list of pseudo days and hands on either its own
// changed copy of them or references to the input's days.

#include "uPseudoDays.h"

#include <QString>
#include <vector>

class IProcessUserMessage;

class TPartialInterpretation
{
public:
    TPartialInterpretation() = default;
    virtual ~TPartialInterpretation();
    TPartialInterpretation(const TPartialInterpretation&) = delete;
    TPartialInterpretation& operator=(const TPartialInterpretation&) = delete;

    virtual QString ClassName() const = 0;

    // Mode 0: both outputs emptied, the input's days referenced and its settings copied.
    virtual void PassThrough();
    // Mode 1: both outputs emptied, copies of the input's days and its settings in the owned output.
    virtual void CopyInput();
    virtual void Manipulate() = 0;
    // Both outputs emptied (mode kept), for when the days they referred to are gone.
    void ClearOutputs();
    // A step that ran without an error but did not interpret the days (the day interpretation when a
    // waking reading could not be created) says so here.
    virtual bool GetDidNotInterpret() const { return false; }
    // The sink of the interpretation's messages, set before each run; a step that reports through it
    // (the 252 step's score calculation) keeps it. Not owned.
    virtual void SetMessageSink(IProcessUserMessage* sink) { Q_UNUSED(sink); }

    // Not owned; set before the step runs.
    void SetInput(TPseudoDayListReadOnly* input) { FInput = input; }
    TPseudoDayListReadOnly* GetInput() const { return FInput; }
    quint8 GetMode() const { return FMode; }
    // The owned output in mode 1, the reference output in mode 0.
    TPseudoDayListReadOnly* GetOutput() const;

protected:
    // The input, or EInterpretationError when none was set.
    TPseudoDayListReadOnly& Input() const;
    TPseudoDayList* OwnedDays() const { return FOwnedOutput.GetEditable(); }
    // Deletes the items at the given indices of a day (any order) and moves the day's wakings'
    // indices along; a waking whose reading went keeps its time and value but no index.
    static void DeleteItems(TPseudoDay& day, std::vector<int> indices);

    quint8 FMode = 1;
    TPseudoDayListReadOnly* FInput = nullptr;
    TPseudoDayListContainer FOwnedOutput;
    TPseudoDayReadOnlyObjectListContainer FReferenceOutput;
};

// A step whose own work is still to come: switched on or off, it hands its input on unchanged.
class TPendingInterpretation : public TPartialInterpretation
{
public:
    explicit TPendingInterpretation(QString className) : FClassName(std::move(className)) {}
    QString ClassName() const override { return FClassName; }
    void Manipulate() override { PassThrough(); }

private:
    QString FClassName;
};
