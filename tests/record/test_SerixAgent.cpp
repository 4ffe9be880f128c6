/*
 * Checks how an agent describes itself, goes to XML and back, is searched for and compared, and
 * announces edits. A helper builds each agent in a container of its own, which is then handed over
 * to a list container; changes go through the editable pointer and checks mostly through the
 * read-only one, both giving the same object. Reading a list takes an optional message receiver:
 * with one, a wrong child is reported and skipped, with null it raises. The tests share no
 * objects, so they can run in any order.
 */
#include "SerixAgent.h"

#include "uiusermessageprocessor.h"
#include "xmldocument.h"

#include <gtest/gtest.h>

namespace
{

// Stands in for the user interface when a list is read. It keeps the texts for comparison and
// fails the test if a title or link comes along, since reading is expected to pass a text alone.
struct Messages : TProcessUserMessage {
    QStringList texts;
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override
    {
        EXPECT_TRUE(title.isEmpty());
        EXPECT_TRUE(link.isEmpty());
        texts << text;
    }
};

// The defaults describe an agent about which nothing is known, so a test names just the fields it
// cares about. The caller owns the result until it moves it into a list.
std::unique_ptr<TSerixAgentContainer> Agent(const QString& name, bool confirmed = false, T3S ige = T3SNotSure,
                                            TChallengeResult challenge = crNotDone)
{
    auto agent = std::make_unique<TSerixAgentContainer>();
    agent->GetAgent()->SetName(name);
    agent->GetAgent()->SetConfirmed(confirmed);
    agent->GetAgent()->SetIgEResult(ige);
    agent->GetAgent()->SetChallengeResult(challenge);
    return agent;
}

std::unique_ptr<TXmlNode> Parse(const QString& xml)
{
    TXmlDocument doc;
    doc.LoadFromString(xml);
    // The root belongs to doc, which is destroyed on return, so the caller gets a copy of its own.
    return doc.GetRoot()->Clone();
}

} // namespace

TEST(SerixAgent, Description)
{
    // The confirmation is shown in each case, while crNotDone and T3SNotSure add no words. With
    // both other results set the challenge comes before the IgE: true, T3SYes, crLate gives
    // "Confirmed, Challenge Result: Late, Specific IgE +ve".
    const struct {
        bool confirmed;
        T3S ige;
        TChallengeResult challenge;
        const char* expected;
    } cases[] = {
        {true, T3SYes, crLate, "Flour (Confirmed, Challenge Result: Late, Specific IgE +ve)"},
        {false, T3SNotSure, crNotDone, "Flour (Unconfirmed)"},
        {false, T3SNo, crNotDone, "Flour (Unconfirmed, Specific IgE -ve)"},
        {true, T3SNotSure, crDual, "Flour (Confirmed, Challenge Result: Dual)"},
    };
    for (const auto& c : cases) {
        auto agent = Agent("Flour", c.confirmed, c.ige, c.challenge);
        EXPECT_EQ(agent->GetAgentReadOnly()->GetDescription(), c.expected);
    }

    TSerixAgentListContainer list;
    EXPECT_EQ(list.GetListReadOnly()->GetDescription(), "");
    list.GetList()->Add(Agent("Flour", true));
    list.GetList()->Add(Agent("Latex"));
    EXPECT_EQ(list.GetListReadOnly()->GetDescription(), "Flour (Confirmed), Latex (Unconfirmed)");
}

TEST(SerixAgent, WritesAllFourChildrenAndReadsThemBack)
{
    TSerixAgentListContainer list;
    TXmlNode parent("demographic");
    list.GetListReadOnly()->WriteToXML("agents", parent);
    EXPECT_EQ(parent.GetNodeCount(), 0) << "an empty list writes nothing";

    // An agent with default values still writes its four children, "Not Sure" and "Not done"
    // included. The second agent has other values in each field and an ampersand, which must come
    // out as &amp;.
    list.GetList()->Add(Agent("Flour"));
    list.GetList()->Add(Agent("Iso & cyanate", true, T3SNo, crPositive));
    list.GetListReadOnly()->WriteToXML("recordagents", parent);
    TXmlDocument doc;
    doc.SetRoot(parent.Clone());
    EXPECT_EQ(doc.WriteToString(TXmlLayout::Compact),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><demographic><recordagents>"
              "<agent><name>Flour</name><confirmed>false</confirmed><igeresult>Not Sure</igeresult>"
              "<challengeresult>Not done</challengeresult></agent>"
              "<agent><name>Iso &amp; cyanate</name><confirmed>true</confirmed><igeresult>No</igeresult>"
              "<challengeresult>Positive</challengeresult></agent></recordagents></demographic>");

    TSerixAgentListContainer read;
    // GetNode(0) is the recordagents element itself: the caller finds the list's element and hands
    // it over. Null as receiver makes a wrong child raise here instead of being passed over.
    read.GetList()->ReadFromXML(*parent.GetNode(0), nullptr);
    EXPECT_TRUE(read.GetListReadOnly()->SameAs(*list.GetListReadOnly()));
}

TEST(SerixAgent, ReadingAnAgent)
{
    // Names of children match in any case; absent children leave the fields as they are.
    auto agent = Agent("Old", true, T3SYes, crEarly);
    agent->GetAgent()->ReadFromXML(*Parse("<agent><NAME>Latex</NAME><IgEResult>No</IgEResult></agent>"));
    const TSerixAgentReadOnly* a = agent->GetAgentReadOnly();
    EXPECT_EQ(a->GetName(), "Latex");
    EXPECT_TRUE(a->GetConfirmed());
    EXPECT_EQ(a->GetIgEResult(), T3SNo);
    EXPECT_EQ(a->GetChallengeResult(), crEarly);

    // Names of children match in any case, but these values do not: lower-case "yes" and "late"
    // are refused. The name comes first in each text and is valid, so the error stems from the
    // second child.
    const struct {
        const char* xml;
        const char* message;
    } errors[] = {
        {"<agent><name>x</name><igeresult>yes</igeresult></agent>", "Error in T3S value"},
        {"<agent><name>x</name><confirmed>maybe</confirmed></agent>", "Cannot convert value to bool"},
        {"<agent><name>x</name><challengeresult>late</challengeresult></agent>",
         "Cannot convert to a Challenge Result: late"},
    };
    for (const auto& e : errors) {
        TSerixAgentContainer target;
        try {
            target.GetAgent()->ReadFromXML(*Parse(e.xml));
            // Reached when the read raises nothing; without this line such a case would pass
            // unnoticed.
            ADD_FAILURE() << e.xml;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), e.message);
        }
    }
}

TEST(SerixAgent, ReadingAListReportsOrRaisesOnWrongChildren)
{
    const auto xml =
        Parse("<agents><agent><name>A</name></agent><job/><agent><name>B</name></agent></agents>");

    TSerixAgentListContainer reported;
    Messages messages;
    // With a receiver, job is reported and left out and reading goes on, so B ends up at index 1.
    reported.GetList()->ReadFromXML(*xml, &messages);
    EXPECT_EQ(messages.texts, QStringList{"Invalid XML: Invalid node found under \"agents\": job"});
    ASSERT_EQ(reported.GetCount(), 2);
    EXPECT_EQ(reported.GetListReadOnly()->GetAgent(1)->GetName(), "B");

    TSerixAgentListContainer raised;
    try {
        raised.GetList()->ReadFromXML(*xml, nullptr);
        ADD_FAILURE();
    } catch (const Exception& error) {
        // The class name must be exactly the base class; the catch alone would let a derived
        // exception through.
        EXPECT_EQ(error.ClassName(), "Exception");
        EXPECT_EQ(error.Message(), "Invalid XML: Invalid node found under \"agents\": job");
    }
    EXPECT_EQ(raised.GetCount(), 1) << "reading ends at the wrong child";

    // An agent whose read fails stays in the list as far as it was read.
    TSerixAgentListContainer partial;
    // The agent is in the list before its children are read, and nothing is rolled back: name C is
    // stored, then "yes" raises. A caller that catches the exception must expect such a half-read
    // last agent.
    EXPECT_THROW(
        partial.GetList()->ReadFromXML(
            *Parse("<agents><agent><name>C</name><igeresult>yes</igeresult></agent></agents>"), nullptr),
        Exception);
    ASSERT_EQ(partial.GetCount(), 1);
    EXPECT_EQ(partial.GetListReadOnly()->GetAgent(0)->GetName(), "C");
}

TEST(SerixAgent, SearchesAndComparisons)
{
    TSerixAgentListContainer list;
    list.GetList()->Add(Agent("Flour", true));
    list.GetList()->Add(Agent("Latex"));
    list.GetList()->Add(Agent("Flour"));
    const TSerixAgentListReadOnly* view = list.GetListReadOnly();

    EXPECT_EQ(view->IndexOfName("Flour"), 0);
    // The second argument is the index where the search starts, so a start of 1 passes the first
    // Flour and finds the one at 2.
    EXPECT_EQ(view->IndexOfName("Flour", 1), 2);
    EXPECT_EQ(view->IndexOfName("flour"), -1) << "names compare with case";
    // A search leaves its compare mode behind in the list, even when made through the read-only
    // view: by name here, by all fields after IndexOf below.
    EXPECT_EQ(list.GetReadOnlyBase()->GetCompareMode(), AgentCompareName);

    auto probe = Agent("Flour");
    // The probe is an unconfirmed Flour. Index 0 has the same name but is confirmed, so the first
    // full match is index 2.
    EXPECT_EQ(view->IndexOf(probe->GetAgentReadOnly()), 2) << "every field counts";
    EXPECT_EQ(list.GetReadOnlyBase()->GetCompareMode(), AgentCompareAll);

    const struct {
        const char* name;
        bool confirmed;
        bool equalAll;
    } pairs[] = {{"Flour", true, true}, {"Flour", false, false}, {"flour", true, false}};
    for (const auto& p : pairs) {
        auto other = Agent(p.name, p.confirmed);
        EXPECT_EQ(view->GetAgent(0)->EqualTo(*other->GetAgentReadOnly(), AgentCompareAll), p.equalAll)
            << p.name;
        EXPECT_EQ(view->GetAgent(0)->EqualTo(*other->GetAgentReadOnly(), AgentCompareName),
                  QString(p.name) == "Flour");
    }

    // The same agents in another order are not the same list.
    TSerixAgentListContainer reordered;
    reordered.GetList()->Add(Agent("Latex"));
    reordered.GetList()->Add(Agent("Flour", true));
    reordered.GetList()->Add(Agent("Flour"));
    EXPECT_FALSE(view->SameAs(*reordered.GetListReadOnly()));
    // Assign replaces what the list held; view was fetched before it and still shows the list's
    // new contents.
    list.GetList()->Assign(*reordered.GetListReadOnly());
    EXPECT_TRUE(view->SameAs(*reordered.GetListReadOnly()));
}

TEST(SerixAgent, SettersBracketOnlyChanges)
{
    int edits = 0; // outlives the list, which announces its destruction
    TSerixAgentListContainer list;
    list.GetList()->Add(Agent("Flour"));
    // The list announces other kinds of change as well, so the handler counts lcEdited alone.
    list.GetList()->RegisterClient(TListChangeEvent(&edits, [&edits](TListChange change) {
        if (change == lcEdited)
            ++edits;
    }));
    TSerixAgent* agent = list.GetList()->GetAgent(0);
    // These four calls repeat the values the agent already has, so none of them may announce an
    // edit.
    agent->SetName("Flour");
    agent->SetConfirmed(false);
    agent->SetIgEResult(T3SNotSure);
    agent->SetChallengeResult(crNotDone);
    EXPECT_EQ(edits, 0);
    agent->SetChallengeResult(crLate);
    auto other = Agent("Latex", true);
    // Name, confirmation and challenge result all change here, yet the copy announces one edit:
    // with the setter before it that makes 2.
    agent->AssignWithEdit(*other->GetAgentReadOnly());
    EXPECT_EQ(edits, 2);
    EXPECT_TRUE(agent->EqualTo(*other->GetAgentReadOnly(), AgentCompareAll));
}
