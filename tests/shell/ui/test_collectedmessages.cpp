/*
 * Exercises the message processors that write to a string list, a live tree, a memo and an
 * in-memory store, then the window that shows stored results. Messages enter as title, text and
 * link, and the tests compare what arrives in the widget or list with literal lines. Trees are
 * first flattened to text, so that order, nesting and expansion are checked in one comparison. The
 * store is filled first and drawn into a tree afterwards, while the other processors write at
 * once.
 */
#include "FormCaching.h"
#include "sxstringlist.h"
#include "uIKnowsMDIChild.h"
#include "uTreeView.h"
#include "uusermessageaddtomemo.h"
#include "uusermessageaddtotreeview.h"
#include "uusermessageshowstoredintreeview.h"
#include "uusermessagestoreinmemory.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace
{
// The tree as lines, two blanks of indent per level, "+" before an expanded node that has children.
void Dump(const QTreeWidgetItem* item, int depth, QStringList& lines)
{
    // A collapsed node with children gets no "+", and neither does an expanded leaf, so a missing
    // mark alone doesn't tell the two apart; the deeper lines that follow do.
    const QString mark = item->childCount() > 0 && item->isExpanded() ? QStringLiteral("+") : QString();
    lines.append(QString(depth * 2, u' ') + mark + item->text(0));
    // Children of collapsed nodes are listed too, so content the user would have to unfold is
    // still compared.
    for (int i = 0; i < item->childCount(); ++i)
        Dump(item->child(i), depth + 1, lines);
}

QStringList Dump(const QTreeWidget& tree)
{
    QStringList lines;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        Dump(tree.topLevelItem(i), 0, lines);
    return lines;
}

QStringList Lines(const TStringList& list)
{
    QStringList lines;
    for (const auto& item : list.GetItems())
        lines.append(item.FString);
    return lines;
}

// One message with the output expected from both processors, which treat empty parts differently.
struct TMessageCase {
    const char* title;
    const char* text;
    const char* link;
    QStringList lines; // the string list's lines with prefix "> "
    QStringList nodes; // the tree's nodes under the processor's node
};

// The string list skips empty parts, whereas the tree joins title and text in one node and keeps
// the separator when the text is empty: "Loading" alone gives "> Loading" but "Loading: ". With
// all three parts empty the list stays empty, yet the tree still gets one node with empty text.
const TMessageCase MessageCases[] = {
    {"Loading",
     "File missing",
     "https://example.org/h",
     {"> Loading", "> File missing", "> https://example.org/h"},
     {"Loading: File missing", "(https://example.org/h)"}},
    {"", "File missing", "", {"> File missing"}, {"File missing"}},
    {"Loading", "", "", {"> Loading"}, {"Loading: "}},
    {"", "", "", {}, {""}},
};
} // namespace

TEST(CollectedMessages, StringsAndTreeviewWriteEachPartOfAMessage)
{
    for (const TMessageCase& c : MessageCases) {
        SCOPED_TRACE(std::string(c.title) + "|" + c.text + "|" + c.link);
        TStringList list;
        TProcessMessageInStrings strings(list, QStringLiteral("> "));
        strings.ProcessMessage(c.title, c.text, c.link);
        EXPECT_EQ(Lines(list), c.lines);

        QTreeWidget tree;
        TProcessUserMessageInTreeview processor(&tree, QStringLiteral("Open"), nullptr);
        processor.ProcessMessage(c.title, c.text, c.link);
        // Has to stop the test on failure, because the item fetched next is dereferenced.
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* own = tree.topLevelItem(0);
        EXPECT_EQ(own->text(0), "Open");
        EXPECT_TRUE(own->isExpanded());
        QStringList nodes;
        for (int i = 0; i < own->childCount(); ++i)
            nodes.append(own->child(i)->text(0));
        EXPECT_EQ(nodes, c.nodes);
    }
}

TEST(CollectedMessages, TreeviewChildrenGoUnderTheirParentAndComeBackAfterTheTreeIsEmptied)
{
    QTreeWidget tree;
    auto root = std::make_shared<TProcessUserMessageInTreeview>(&tree, QStringLiteral("Import"), nullptr);
    IProcessUserMessageNestablePtr first = root->CreateChild(QStringLiteral("a.sxf"));
    IProcessUserMessageNestablePtr second = root->CreateChild(QStringLiteral("b.sxf"));
    first->ProcessMessage(QStringLiteral("Reading"), QStringLiteral("bad date"), QString());
    root->ProcessMessage(QString(), QStringLiteral("two files"), QString());
    // Remembered text adds no node: b.sxf stays a leaf without "+" in the dump below. It also
    // stands before "two files" although no message was sent to it.
    second->AddRememberedText(QStringLiteral("error"));
    EXPECT_EQ(Dump(tree),
              QStringList({"+Import", "  +a.sxf", "    Reading: bad date", "  b.sxf", "  two files"}));
    EXPECT_EQ(root->GetChildCount(), 2);
    // The word was remembered by the second child in lower case, so this covers both the descent
    // into children and the case-insensitive match.
    EXPECT_TRUE(root->ContainsRecursive(QStringLiteral("ERROR")));

    // The nodes went with the tree's contents: each processor adds its node again before writing.
    tree.clear();
    // Only processors that write again reappear, along with their parent: a.sxf and the earlier
    // "two files" are not replayed.
    second->ProcessMessage(QStringLiteral("Reading"), QStringLiteral("no readings"), QString());
    root->CreateChild(QStringLiteral("c.sxf"))->ProcessMessage(QString(), QStringLiteral("ok"), QString());
    EXPECT_EQ(Dump(tree),
              QStringList({"+Import", "  +b.sxf", "    Reading: no readings", "  +c.sxf", "    ok"}));
}

TEST(CollectedMessages, StoredTreeShowsSummariesAndMessagesBreadthFirst)
{
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Open files"));
    IProcessUserMessageNestablePtr a = store->CreateChild(QStringLiteral("a.sxf"));
    IProcessUserMessageNestablePtr b = store->CreateChild(QStringLiteral("b.sxf"));
    // Both children remember "error", in different case, and the root's summary must merge them
    // into "error: 2" while listing the words alphabetically rather than in the order added.
    a->AddRememberedText(QStringLiteral("error"));
    a->AddRememberedText(QStringLiteral("beta"));
    b->AddRememberedText(QStringLiteral("Error"));
    b->AddRememberedText(QStringLiteral("Alpha"));
    store->ProcessMessage(QStringLiteral("Summary"), QStringLiteral("2 files"),
                          QStringLiteral("https://x.org/1"));
    store->ProcessMessage(QString(), QStringLiteral("done"), QString());
    a->ProcessMessage(QStringLiteral("Header"), QString(), QString());
    IProcessUserMessageNestablePtr deep = a->CreateChild(QStringLiteral("a.sxf day 3"));
    deep->ProcessMessage(QString(), QStringLiteral("gap"), QString());
    b->ProcessMessage(QString(), QStringLiteral("read only"), QString());

    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(QStringList(QStringLiteral("Results")));
    tree.addTopLevelItem(top);
    ShowStoredMessagesInTree(&tree, top, store);
    // Under a stored node come the summaries, then its messages, then its children. The summaries
    // appear on the root only, and the link is a node of its own without the parentheses the live
    // tree uses. "Results" must end up expanded even though the test never expands it.
    EXPECT_EQ(Dump(tree), QStringList({"+Results", "  +Open files", "    Alpha: 1", "    beta: 1",
                                       "    error: 2", "    Summary: 2 files", "    https://x.org/1",
                                       "    done", "    +a.sxf", "      Header: ", "      +a.sxf day 3",
                                       "        gap", "    +b.sxf", "      read only"}));

    // Breadth first: the nodes of both children are made before the grandchild's.
    QTreeWidget second;
    QStringList made;
    // The finished tree looks the same whatever order it was built in, so insertions are recorded
    // as they happen. The text is read during the signal and only for the first inserted row, so
    // nodes must be added singly with their text already set.
    QObject::connect(second.model(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex& parent, int first, int) {
                         made.append(second.model()->index(first, 0, parent).data().toString());
                     });
    ShowStoredMessagesInTree(&second, nullptr, store);
    // Leaves only the nodes of the children and the grandchild; summaries, messages and the root
    // "Open files" drop out.
    made.removeIf([](const QString& text) {
        return !text.endsWith(QStringLiteral(".sxf")) && !text.endsWith(QStringLiteral("day 3"));
    });
    EXPECT_EQ(made, QStringList({"a.sxf", "b.sxf", "a.sxf day 3"}));
}

TEST(CollectedMessages, MemoGetsTheLinesAndKeepsTheLastInView)
{
    QPlainTextEdit memo;
    // Kept low so that the 60 lines written below overflow it and the scroll bar gets a range.
    memo.resize(300, 60);
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    TProcessMessageInMemo processor(&memo, QStringLiteral("  "));
    for (int i = 0; i < 20; ++i)
        processor.ProcessMessage(QStringLiteral("Test %1").arg(i), QStringLiteral("passed\rwell"), QString());
    const QStringList lines = memo.toPlainText().split(u'\n');
    // 20 messages give three lines each, because the "\r" splits the text and the empty link adds
    // nothing. A trailing line break would make it 61.
    ASSERT_EQ(lines.size(), 60);
    // The prefix is put before each part, not each line, so "well" after the break has none.
    EXPECT_EQ(lines.mid(57), QStringList({"  Test 19", "  passed", "well"}));
    EXPECT_TRUE(memo.textCursor().atEnd());
    EXPECT_FALSE(memo.textCursor().hasSelection());
    EXPECT_EQ(memo.verticalScrollBar()->value(), memo.verticalScrollBar()->maximum());
    // Without a range, value and maximum would both be 0 and the check above would pass without
    // any scrolling.
    EXPECT_GT(memo.verticalScrollBar()->maximum(), 0);
}

TEST(ResultsWindow, ShowsTheTreeAndIsEmptyAfterHidingAndShowingAgain)
{
    TFrmTreeView* form = TFrmTreeView::GetCachedInstance();
    EXPECT_EQ(form->windowTitle(), "Results of Operation ...");
    EXPECT_EQ(form->BtnOK->text(), "&Ok");
    EXPECT_TRUE(form->BtnOK->isDefault());
    // The form isn't shown yet, so isVisible() would be false for any button; isVisibleTo() tells
    // whether it would appear with the form.
    EXPECT_FALSE(form->BtnHelp->isVisibleTo(form));
    form->SetHelpUrl(QStringLiteral("https://example.org/help/1"));
    EXPECT_TRUE(form->BtnHelp->isVisibleTo(form));
    form->SetHelpUrl(QString());
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Open files"));
    store->ProcessMessage(QString(), QStringLiteral("done"), QString());
    ShowStoredMessagesInTree(form->GetNodes(), nullptr, store);

    int result = -1;
    // Queued before ShowResults, which runs the event loop that fires it; the click at the end is
    // what lets that call return.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(form->size(), QSize(688, 411));
        const QRect tree = form->TreeView->geometry();
        EXPECT_EQ(tree.left(), 8);
        EXPECT_EQ(tree.top(), 10);
        // QRect::right() is left + width - 1, hence the extra 1: at width 688 a right edge of 679
        // leaves a gap of 8. The same holds for bottom() below.
        EXPECT_EQ(form->width() - tree.right() - 1, 8);
        EXPECT_EQ(form->BtnOK->geometry().top() - tree.bottom() - 1, 10);
        EXPECT_EQ(Dump(*form->TreeView), QStringList({"+Open files", "  done"}));
        QTest::mouseClick(form->BtnOK, Qt::LeftButton);
    });
    result = form->ShowResults();
    EXPECT_EQ(result, mrOK);
    form->HideAndRelease();

    TFrmTreeView* again = TFrmTreeView::GetCachedInstance();
    // Getting the same object back is what makes the empty tree below meaningful, as a new form
    // would be empty anyway.
    EXPECT_EQ(again, form);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(again->TreeView->topLevelItemCount(), 0);
        QTest::keyClick(again, Qt::Key_Escape);
    });
    EXPECT_EQ(again->ShowResults(), mrCancel);
    again->HideAndRelease();
}
