/*
 * Compares, copies, describes, stores and searches agents, singly and as a list. The list has one
 * equality test, IsEqual, steered by a comparison mode kept in its read-only base: each search
 * sets that mode first and then runs the inherited search, which leaves the mode changed for
 * whatever compares next. Copying goes through Assign, wrapped in an edit bracket where the target
 * is an editable agent. XML is written from the getters and read back through the setters, so a
 * loaded agent passes through the same edit brackets as one changed by hand.
 */
#include "SerixAgent.h"

#include "Strings.h"
#include "uiusermessageprocessor.h"
#include "xmldocument.h"
#include "xmlvalues.h"

bool TSerixAgentReadOnly::EqualTo(const TSerixAgentReadOnly& other, quint8 mode) const
{
    if (GetName() != other.GetName())
        return false;
    // Any mode other than AgentCompareAll stops at the name, so a confirmed and an unconfirmed
    // "Flour" are equal here.
    if (mode != AgentCompareAll)
        return true;
    return GetConfirmed() == other.GetConfirmed() && GetIgEResult() == other.GetIgEResult() &&
           GetChallengeResult() == other.GetChallengeResult();
}

void TSerixAgentReadOnly::Assign(const TVornAccessListObject& source)
{
    // Stores straight into the fields without opening a bracket; callers that need one use
    // AssignWithEdit.
    const auto& from = VornCast<TSerixAgentReadOnly>(&source);
    FData->FName = from.GetName();
    FData->FConfirmed = from.GetConfirmed();
    FData->FIgEResult = from.GetIgEResult();
    FData->FChallengeResult = from.GetChallengeResult();
}

QString TSerixAgentReadOnly::GetDescription() const
{
    QStringList parts;
    parts << (GetConfirmed() ? QStringLiteral("Confirmed") : QStringLiteral("Unconfirmed"));
    // A challenge not done and an IgE result that is neither yes nor no add no part. The
    // confirmation part is always there, so a new agent named Flour gives "Flour (Unconfirmed)".
    if (GetChallengeResult() != crNotDone)
        parts << QStringLiteral("Challenge Result: ") + ChallengeResultToString(GetChallengeResult());
    if (GetIgEResult() == T3SYes)
        parts << QStringLiteral("Specific IgE +ve");
    else if (GetIgEResult() == T3SNo)
        parts << QStringLiteral("Specific IgE -ve");
    return GetName() + JoinAsSentence(QStringLiteral(" ("), QStringLiteral(")"), QStringLiteral(", "), parts);
}

void TSerixAgentReadOnly::WriteToXML(TXmlNode& parent) const
{
    TXmlNode* node = parent.NodeNew(QStringLiteral("agent"));
    node->WriteString(QStringLiteral("name"), GetName());
    node->WriteBool(QStringLiteral("confirmed"), GetConfirmed());
    node->WriteT3S(QStringLiteral("igeresult"), GetIgEResult());
    node->WriteString(QStringLiteral("challengeresult"), ChallengeResultToString(GetChallengeResult()));
}

void TSerixAgent::AssignWithEdit(const TSerixAgentReadOnly& source)
{
    InEditBracket([&] { Assign(source); });
}

void TSerixAgent::ReadFromXML(const TXmlNode& node)
{
    // A missing name element empties the name, whereas the other fields keep their current value
    // when their element is missing.
    const TXmlNode* name = node.FindNode(QStringLiteral("name"));
    SetName(name ? name->GetValue() : QString());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("confirmed")))
        SetConfirmed(n->GetValueAsBool());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("igeresult")))
        SetIgEResult(n->GetValueAsT3S());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("challengeresult")))
        SetChallengeResult(StringToChallengeResult(n->GetValue()));
}

bool TSerixAgentListBaseReadOnly::IsEqual(const TVornAccessListObject* a,
                                          const TVornAccessListObject* b) const
{
    return VornCast<TSerixAgentReadOnly>(a).EqualTo(VornCast<TSerixAgentReadOnly>(b), FCompareMode);
}

std::unique_ptr<TVornContainerListObject>
TSerixAgentListBase::CreateCopy(const TVornAccessListObject* item) const
{
    auto copy = std::make_unique<TSerixAgentContainer>();
    copy->GetAgent()->AssignWithEdit(VornCast<TSerixAgentReadOnly>(item));
    return copy;
}

TSerixAgentListBaseReadOnly* TSerixAgentListReadOnly::AgentBase() const
{
    // The cast is unchecked: it relies on the list being built on a TSerixAgentListBaseReadOnly,
    // as TSerixAgentListContainer does.
    return static_cast<TSerixAgentListBaseReadOnly*>(FReadOnlyBase);
}

TSerixAgentReadOnly* TSerixAgentListReadOnly::GetAgent(int index) const
{
    return const_cast<TSerixAgentReadOnly*>(&VornCast<TSerixAgentReadOnly>(GetItem(index)));
}

int TSerixAgentListReadOnly::IndexOf(const TSerixAgentReadOnly* agent, int start) const
{
    // An earlier IndexOfName leaves the name mode behind; without this reset, agents differing
    // only in their results would match.
    AgentBase()->SetCompareMode(AgentCompareAll);
    return TVornSupportsReadOnlyObjectListReadOnly::IndexOf(agent, start);
}

int TSerixAgentListReadOnly::IndexOfName(const QString& name, int start) const
{
    TSerixAgentContainer probe;
    // The probe's name is written directly into its data, as a temporary search key needs no edit
    // bracket.
    probe.GetData()->FName = name;
    AgentBase()->SetCompareMode(AgentCompareName);
    return TVornSupportsReadOnlyObjectListReadOnly::IndexOf(probe.GetAgentReadOnly(), start);
}

bool TSerixAgentListReadOnly::SameAs(const TSerixAgentListReadOnly& other) const
{
    AgentBase()->SetCompareMode(AgentCompareAll);
    return SameItems(other);
}

QString TSerixAgentListReadOnly::GetDescription() const
{
    QStringList descriptions;
    for (int i = 0; i < GetCount(); ++i)
        descriptions << GetAgent(i)->GetDescription();
    return descriptions.join(QStringLiteral(", "));
}

void TSerixAgentListReadOnly::WriteToXML(const QString& elementName, TXmlNode& parent) const
{
    if (GetCount() == 0)
        return;
    TXmlNode* node = parent.NodeNew(elementName);
    for (int i = 0; i < GetCount(); ++i)
        GetAgent(i)->WriteToXML(*node);
}

TSerixAgentContainer* TSerixAgentList::GetContainer(int index) const
{
    return CheckedCast<TSerixAgentContainer>(TVornList::GetContainer(index));
}

void TSerixAgentList::ReadFromXML(const TXmlNode& node, IProcessUserMessage* processor)
{
    for (int i = 0; i < node.GetNodeCount(); ++i) {
        const TXmlNode* child = node.GetNode(i);
        if (child->GetName() != QLatin1String("agent")) {
            const QString message =
                QStringLiteral("Invalid XML: Invalid node found under \"agents\": ") + child->GetName();
            // Agents read before the wrong child stay in the list.
            if (!processor)
                throw Exception(message);
            processor->ProcessMessage(QString(), message, QString());
            continue;
        }
        auto agent = std::make_unique<TSerixAgentContainer>();
        // The agent is added while still blank, so the duplicate rule sees default values and not
        // the name read below. Until the list is known to hold it, the unique_ptr keeps ownership
        // and frees a refused agent.
        TVornList::Add(agent.get());
        if (IndexOfContainer(agent.get()) < 0)
            continue; // refused by the list's duplicate rule, so there is nothing to read into
        // Ownership is given up before reading, so if a converter raises, the partly read agent
        // remains in the list.
        agent.release()->GetAgent()->ReadFromXML(*child);
    }
}

void TSerixAgentList::Sort()
{
    SortWith([](TVornContainerListObject* a, TVornContainerListObject* b) {
        // Compares with case and without locale rules, so "Zinc" sorts before "flour".
        return QString::compare(static_cast<TSerixAgentReadOnly*>(a->GetReadOnly())->GetName(),
                                static_cast<TSerixAgentReadOnly*>(b->GetReadOnly())->GetName());
    });
}
