/*
 * Shows messages in a tree while work is running, under one node per processor. The tree may be
 * emptied between messages, so each use goes through GetNode, which checks that the node is still
 * there and makes a new one if not. A mark stored in the node and in the processor tells its own
 * node from another at a reused address.
 */
#include "uusermessageaddtotreeview.h"

#include "Strings.h"
#include "sxstrings.h"

#include <QTreeWidget>

namespace
{
// Each node a processor makes carries a mark of its own, so that a node that has gone is never taken
// for a newer one at the same address.
constexpr int NodeMarkRole = Qt::UserRole + 1;

// Counts from 1 across all trees. An item without a mark reads as 0, so it can never match a
// processor's node.
quint64 NextNodeMark()
{
    static quint64 mark = 0;
    return ++mark;
}
} // namespace

TProcessUserMessageInTreeview::TProcessUserMessageInTreeview(QTreeWidget* nodes, const QString& title,
                                                             QTreeWidgetItem* parent)
    : FNodes(nodes), FParentNode(parent), FTitle(title)
{
    AddNode();
}

TProcessUserMessageInTreeview::TProcessUserMessageInTreeview(TProcessUserMessageInTreeview& parent,
                                                             const QString& title)
    : FNodes(parent.FNodes), FParentNode(nullptr), FParent(&parent), FTitle(title)
{
    AddNode();
}

QTreeWidgetItem* TProcessUserMessageInTreeview::ParentNode()
{
    return FParent ? FParent->GetNode() : FParentNode;
}

void TProcessUserMessageInTreeview::AddNode()
{
    QTreeWidgetItem* parent = ParentNode();
    FNode = new QTreeWidgetItem(QStringList(ShownText(FTitle)));
    FNodeMark = NextNodeMark();
    FNode->setData(0, NodeMarkRole, FNodeMark);
    if (parent) {
        parent->addChild(FNode);
        parent->setExpanded(true);
    } else {
        FNodes->addTopLevelItem(FNode);
    }
}

// For a child processor, ParentNode calls the parent's GetNode first, so an emptied tree is
// rebuilt from the top down: root, child, then grandchild.
QTreeWidgetItem* TProcessUserMessageInTreeview::GetNode()
{
    QTreeWidgetItem* parent = ParentNode();
    // Only pointers are compared until the node is known to be in the tree.
    const int index = parent ? parent->indexOfChild(FNode) : FNodes->indexOfTopLevelItem(FNode);
    // A failed search ends the test before FNode is read, since the item may already be deleted.
    if (index < 0 || FNode->data(0, NodeMarkRole).toULongLong() != FNodeMark)
        AddNode();
    return FNode;
}

void TProcessUserMessageInTreeview::ProcessMessage(const QString& title, const QString& text,
                                                   const QString& link)
{
    QTreeWidgetItem* node = GetNode();
    node->addChild(
        new QTreeWidgetItem(QStringList(ShownText(AppendWithSeparator(title, text, QStringLiteral(": "))))));
    if (!link.isEmpty())
        node->addChild(
            new QTreeWidgetItem(QStringList(ShownText(QStringLiteral("(") + link + QStringLiteral(")")))));
    node->setExpanded(true);
}

IProcessUserMessageNestablePtr TProcessUserMessageInTreeview::CreateChild(const QString& title)
{
    GetNode();
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<TProcessUserMessageInTreeview> child(new TProcessUserMessageInTreeview(*this, title));
    AddChild(child);
    return child;
}
