/*
 * Checks the in-memory store of user messages and the processor that passes messages on to another
 * one. A store keeps two separate things: messages in order of arrival, and remembered texts as a
 * set that ignores case. Stores form a tree in which the parent keeps its children alive;
 * searching, merging and the question whether there are messages work on that tree to different
 * depths. The helpers flatten texts, trees and received messages into string lists, so a whole
 * state can be compared at once.
 */
#include "uiusermessageprocessor.h"
#include "uusermessagestoreinmemory.h"

#include "sxexceptions.h"

#include <gtest/gtest.h>

namespace
{
using Store = TProcessUserMessagesStoreInMemory;

QStringList Texts(const IProcessUserMessage& p)
{
    QStringList result;
    for (int i = 0; i < p.GetTextCount(); ++i)
        result << p.GetText(i);
    return result;
}

// The tree as the results window shows it: a title per store, its messages, then its children.
void Walk(const IStoreUserMessages& store, int depth, QStringList& out)
{
    // Messages get the same indent as the title of their store, so the brackets are what tells a
    // title from a message.
    const QString indent(depth * 2, ' ');
    out << indent + "[" + store.GetTitle() + "]";
    for (const auto& m : store.GetMessages())
        out << indent + m->GetTitle() + "|" + m->GetText() + "|" + m->GetLink();
    for (int i = 0; i < store.GetChildCount(); ++i)
        Walk(*store.GetStoreChild(i), depth + 1, out);
}

// Joins the three parts with bars, so a wholly empty message is still visible as "||".
struct Recorder : TProcessUserMessage {
    QStringList Got;
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override
    {
        Got << title + "|" + text + "|" + link;
    }
};

// Drops messages whose text starts with "skip", as filtering processors do.
struct SkipFilter : TProcessUserMessagePassThrough {
    using TProcessUserMessagePassThrough::TProcessUserMessagePassThrough;
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override
    {
        // The base call must stay qualified: a plain ProcessMessage would call this override again
        // without end.
        if (!text.startsWith("skip"))
            TProcessUserMessagePassThrough::ProcessMessage(title, text, link);
    }
};
} // namespace

TEST(UserMessages, RememberedTextsAreASortedCaseFoldedSet)
{
    // The first spelling added is the one kept: "error" came before "ERROR" and "Error", so eight
    // texts leave five entries.
    Store p("root");
    for (const char* t : {"zeta", "error", "ERROR", "beta", "_tag", "Alpha", "alpha", "Error"})
        p.AddRememberedText(t);
    // A-Z fold to upper case, so "_" sorts after the letters.
    EXPECT_EQ(Texts(p), QStringList({"Alpha", "beta", "error", "zeta", "_tag"}));
    for (const char* t : {"ErRoR", "error", "ALPHA", "_TAG"})
        EXPECT_TRUE(p.ContainsText(t)) << t;
    // Only a whole text matches, not its beginning or an extension of it.
    for (const char* t : {"err", "errors", ""})
        EXPECT_FALSE(p.ContainsText(t)) << t;
    p.ProcessMessage("t", "error", "");
    EXPECT_EQ(p.GetTextCount(), 5); // a message is not a tag
}

TEST(UserMessages, IndexErrors)
{
    auto root = std::make_shared<Store>("root");
    root->AddRememberedText("x");
    root->CreateChild("c");
    // The calls are wrapped in functions so that they run inside the try block below. The root has
    // one text and one child, which makes 1 the first invalid index.
    const std::pair<std::function<void()>, int> cases[] = {
        {[&] { root->GetText(1); }, 1},         {[&] { root->GetText(-1); }, -1},
        {[&] { root->GetChild(1); }, 1},        {[&] { root->GetStoreChild(5); }, 5},
        {[&] { root->GetStoreChild(-1); }, -1},
    };
    for (const auto& [f, index] : cases) {
        try {
            f();
            ADD_FAILURE() << "no error for " << index;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), SxMessages::ListIndexError(index));
        }
    }
}

TEST(UserMessages, RecursiveSearchAndMerge)
{
    auto root = std::make_shared<Store>("root");
    auto a = root->CreateChild("a"), b = root->CreateChild("b"), c = root->CreateChild("c");
    a->AddRememberedText("error");
    b->AddRememberedText("ERROR");
    c->AddRememberedText("other");
    a->CreateChild("grandchild")->AddRememberedText("deep");
    root->AddRememberedText("own");

    // The recursive search goes down to the grandchild and ignores case as well, while
    // ContainsText looks at the store itself only.
    EXPECT_TRUE(root->ContainsRecursive("DEEP"));
    EXPECT_FALSE(root->ContainsText("deep"));
    EXPECT_FALSE(root->ContainsRecursive("missing"));

    TTextCountList merged;
    root->MergeChildTexts(merged);
    ASSERT_EQ(merged.size(), 2u); // neither the root's own tag nor the grandchild's
    EXPECT_EQ(merged[0].Text, "error");
    EXPECT_EQ(merged[0].Count, 2);
    EXPECT_EQ(merged[1].Text, "other");
    EXPECT_EQ(merged[1].Count, 1);
    // Merging again adds to the counts already in the list, 2 + 2 and 1 + 1. Start with an empty
    // list to get plain totals.
    root->MergeChildTexts(merged);
    EXPECT_EQ(merged[0].Count, 4);
    EXPECT_EQ(merged[1].Count, 2);
}

TEST(UserMessages, StoreKeepsTheTreeInOrder)
{
    auto root = std::make_shared<Store>("Import");
    EXPECT_FALSE(root->HasMessages());
    auto file1 = root->CreateChild("file1.sxf");
    auto file2 = root->CreateChild("file2.sxf");
    file2->CreateChild("record 1");
    EXPECT_FALSE(root->HasMessages()); // children but no messages

    // A message two levels down is enough for the root to report messages, but it does not affect
    // the sibling branch.
    root->GetStoreChild(1)->GetStoreChild(0)->ProcessMessage("r1", "second", "");
    EXPECT_TRUE(root->HasMessages());
    EXPECT_FALSE(root->GetStoreChild(0)->HasMessages());
    file1->ProcessMessage("f1", "b", "http://x/1");
    // An empty message is stored like the others and keeps its place between them.
    file1->ProcessMessage("", "", "");
    file1->ProcessMessage("f1", "a", "");
    root->ProcessMessage("Import", "done", "");

    QStringList tree;
    Walk(*root, 0, tree);
    // The root's message came last but is listed near the top, because Walk prints a store's own
    // messages before its children. Within file1.sxf the order is that of arrival, not of the
    // alphabet.
    EXPECT_EQ(tree, QStringList({"[Import]", "Import|done|", "  [file1.sxf]", "  f1|b|http://x/1", "  ||",
                                 "  f1|a|", "  [file2.sxf]", "    [record 1]", "    r1|second|"}));
    // Both getters must give the same object; the cast only brings the two pointer types together
    // for the comparison.
    EXPECT_EQ(root->GetChild(1),
              std::static_pointer_cast<IProcessUserMessageNestable>(root->GetStoreChild(1)));
}

TEST(UserMessages, ChildrenLiveWithTheirParentAndTheTreeIsFreed)
{
    // Weak pointers watch the objects without keeping them alive.
    std::weak_ptr<IProcessUserMessageNestable> child;
    std::weak_ptr<IStoreUserMessages> root;
    {
        auto r = std::make_shared<Store>("r");
        root = r;
        child = r->CreateChild("c");
        EXPECT_FALSE(child.expired()); // held by the parent, not only by the caller
    }
    // A child that held its parent by a shared pointer would form a cycle, and neither pointer
    // would expire here.
    EXPECT_TRUE(root.expired());
    EXPECT_TRUE(child.expired());
}

TEST(UserMessages, PassThroughForwardsAndFilters)
{
    auto sink = std::make_shared<Recorder>();
    TProcessUserMessagePassThrough plain(sink);
    plain.ProcessMessage("t", "skip me", "http://h");
    plain.ProcessMessage("", "", "");
    plain.AddRememberedText("error");
    EXPECT_EQ(sink->Got, QStringList({"t|skip me|http://h", "||"}));
    EXPECT_EQ(sink->GetTextCount(), 0); // tags stay with the pass-through

    // A filter reached through the interface reference its caller holds.
    IProcessUserMessagePtr filter = std::make_shared<SkipFilter>(sink);
    filter->ProcessMessage("a", "skip this", "");
    filter->ProcessMessage("b", "keep", "l");
    EXPECT_EQ(sink->Got.last(), "b|keep|l");
    // Two messages came through the plain pass-through and one through the filter; the skipped one
    // never reached the sink.
    EXPECT_EQ(sink->Got.size(), 3);

    // A missing target is refused on construction, not at the first message.
    EXPECT_THROW(TProcessUserMessagePassThrough(nullptr), Exception);
}
