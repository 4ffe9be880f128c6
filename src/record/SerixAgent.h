#pragma once
// Agents: substances at work that may cause the patient's asthma, each with whether it is confirmed
// as a cause and the results of a specific IgE test and a specific challenge with it.

#include "SerixConstants.h"
#include "vornlists.h"
#include "vorntypes.h"

#include <QString>

class IProcessUserMessage;
class TXmlNode;

class TSerixAgentBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TSerixAgentBase)
public:
    QString FName;
    bool FConfirmed = false;
    T3S FIgEResult = T3SNotSure;
    TChallengeResult FChallengeResult = crNotDone;
};

// Comparison modes of EqualTo and of the agent list.
enum : quint8 { AgentCompareAll = 0, AgentCompareName = 1 };

class TSerixAgentReadOnly : public TVornAccessListObjectOf<TSerixAgentBase>
{
    SX_VORN_CLASS(TSerixAgentReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    QString GetName() const { return FData->FName; }
    bool GetConfirmed() const { return FData->FConfirmed; }
    T3S GetIgEResult() const { return FData->FIgEResult; }
    TChallengeResult GetChallengeResult() const { return FData->FChallengeResult; }

    // Mode 0: every field equal; any other mode: names equal (exact, with case).
    bool EqualTo(const TSerixAgentReadOnly& other, quint8 mode) const;
    void Assign(const TVornAccessListObject& source) override;
    // "Flour (Confirmed, Challenge Result: Late, Specific IgE +ve)".
    QString GetDescription() const;
    void WriteToXML(TXmlNode& parent) const;
};

class TSerixAgent : public TSerixAgentReadOnly
{
    SX_VORN_CLASS(TSerixAgent)
public:
    using TSerixAgentReadOnly::TSerixAgentReadOnly;

    void SetName(const QString& value) { SetInEdit(FData->FName, value); }
    void SetConfirmed(bool value) { SetInEdit(FData->FConfirmed, value); }
    void SetIgEResult(T3S value) { SetInEdit(FData->FIgEResult, value); }
    void SetChallengeResult(TChallengeResult value) { SetInEdit(FData->FChallengeResult, value); }

    // Assign inside one edit bracket, closed also when the copy raises.
    void AssignWithEdit(const TSerixAgentReadOnly& source);
    void ReadFromXML(const TXmlNode& node);
};

class TSerixAgentContainer
    : public TVornContainerListObjectOf<TSerixAgentBase, TSerixAgentReadOnly, TSerixAgent>
{
    SX_VORN_CLASS(TSerixAgentContainer)
public:
    TSerixAgentContainer() : TVornContainerListObjectOf(std::make_unique<TSerixAgentBase>()) {}

    TSerixAgent* GetAgent() const { return GetEditable(); }
    TSerixAgentReadOnly* GetAgentReadOnly() const { return GetReadOnly(); }
};

class TSerixAgentListBaseReadOnly : public TVornListBaseReadOnly
{
    SX_VORN_CLASS(TSerixAgentListBaseReadOnly)
public:
    using TVornListBaseReadOnly::TVornListBaseReadOnly;

    bool IsEqual(const TVornAccessListObject* a, const TVornAccessListObject* b) const override;
    quint8 GetCompareMode() const { return FCompareMode; }
    void SetCompareMode(quint8 mode) { FCompareMode = mode; }

private:
    quint8 FCompareMode = AgentCompareAll;
};

class TSerixAgentListBase : public TVornListBase
{
    SX_VORN_CLASS(TSerixAgentListBase)
public:
    using TVornListBase::TVornListBase;

    std::unique_ptr<TVornContainerListObject> CreateCopy(const TVornAccessListObject* item) const override;
};

class TSerixAgentListReadOnly : public TVornSupportsReadOnlyObjectListReadOnly
{
    SX_VORN_CLASS(TSerixAgentListReadOnly)
public:
    using TVornSupportsReadOnlyObjectListReadOnly::TVornSupportsReadOnlyObjectListReadOnly;

    TSerixAgentReadOnly* GetAgent(int index) const;
    // Every search sets the comparison mode it needs, and the mode stays so afterwards.
    int IndexOf(const TSerixAgentReadOnly* agent, int start = 0) const;
    int IndexOfAgent(const TSerixAgentReadOnly* agent, int start = 0) const { return IndexOf(agent, start); }
    // Only the name counts, exactly and with case.
    int IndexOfName(const QString& name, int start = 0) const;
    bool SameAs(const TSerixAgentListReadOnly& other) const;
    // The agents' descriptions joined with ", ".
    QString GetDescription() const;
    // An element of the given name with one "agent" per agent; nothing when the list is empty.
    void WriteToXML(const QString& elementName, TXmlNode& parent) const;

private:
    TSerixAgentListBaseReadOnly* AgentBase() const;
};

class TSerixAgentList : public TVornList
{
    SX_VORN_CLASS(TSerixAgentList)
public:
    using TVornList::TVornList;

    TSerixAgentContainer* GetContainer(int index) const;
    TSerixAgent* GetAgent(int index) const { return GetContainer(index)->GetAgent(); }
    // The list takes ownership.
    void Add(std::unique_ptr<TSerixAgentContainer> container) { TVornList::Add(std::move(container)); }
    using TVornList::Add;
    // The framework's assignment: copies of the other list's agents replace this list's.
    void AssignFrom(const TSerixAgentListReadOnly& source) { Assign(source); }
    // Without a processor a wrongly named child raises and ends the reading.
    void ReadFromXML(const TXmlNode& node, IProcessUserMessage* processor);
    // By name.
    void Sort() override;
};

class TSerixAgentListContainer : public TVornListContainerOf<TSerixAgentListBaseReadOnly, TSerixAgentListBase,
                                                             TSerixAgentListReadOnly, TSerixAgentList>
{
    SX_VORN_CLASS(TSerixAgentListContainer)
public:
    TSerixAgentList* GetList() const { return GetEditable(); }
    TSerixAgentListReadOnly* GetListReadOnly() const { return GetReadOnly(); }
};
