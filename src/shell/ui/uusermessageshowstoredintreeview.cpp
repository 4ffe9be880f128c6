/*
 * Turns stored messages into tree nodes. ShowStoredMessagesInTree keeps a queue of steps, each a
 * store with its parent node; Show makes the store's node, and the children are queued under it.
 */
#include "uusermessageshowstoredintreeview.h"

#include "Strings.h"
#include "sxstrings.h"

#include <QTreeWidget>

#include <algorithm>
#include <deque>

namespace
{
QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& text)
{
    auto* node = new QTreeWidgetItem(QStringList(ShownText(text)));
    parent->addChild(node);
    return node;
}
} // namespace

void TMessageProcessorFormatinTreeView::Show(QTreeWidget* nodes)
{
    Node = new QTreeWidgetItem(QStringList(ShownText(Store->GetTitle())));
    if (ParentNode)
        ParentNode->addChild(Node);
    else
        nodes->addTopLevelItem(Node);

    TTextCountList texts;
    Store->MergeChildTexts(texts);
    // Sorts the summary by text; the stable sort keeps texts that compare equal in their merged
    // order.
    std::stable_sort(texts.begin(), texts.end(), [](const TTextCount& a, const TTextCount& b) {
        return CompareText(a.Text, b.Text) < 0;
    });
    for (const TTextCount& entry : texts)
        AddNode(Node, entry.Text + QStringLiteral(": ") + QString::number(entry.Count));

    for (const auto& message : Store->GetMessages()) {
        AddNode(Node, AppendWithSeparator(message->GetTitle(), message->GetText(), QStringLiteral(": ")));
        if (!message->GetLink().isEmpty())
            AddNode(Node, message->GetLink());
    }

    // Expanding works only on an item already in a tree, so it comes after the insertion.
    if (ParentNode)
        ParentNode->setExpanded(true);
    Node->setExpanded(true);
}

void ShowStoredMessagesInTree(QTreeWidget* nodes, QTreeWidgetItem* parentNode,
                              const IStoreUserMessagesPtr& store)
{
    std::deque<TMessageProcessorFormatinTreeView> queue;
    queue.emplace_back(store, parentNode);
    while (!queue.empty()) {
        // Moved out before pop_front destroys the element, as the step is still needed below.
        TMessageProcessorFormatinTreeView step = std::move(queue.front());
        queue.pop_front();
        step.Show(nodes);
        // Show must have run by now, because it sets the node that the children go under.
        for (int i = 0; i < step.Store->GetChildCount(); ++i)
            queue.emplace_back(step.Store->GetStoreChild(i), step.Node);
    }
}
