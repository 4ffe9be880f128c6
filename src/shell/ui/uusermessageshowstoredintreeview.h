#pragma once
// Shows a tree of stored messages in a tree view once the operation is over.

#include "uusermessagestoreinmemory.h"

class QTreeWidget;
class QTreeWidgetItem;

// One step of the display: a store, the node under which it goes, and the node made for it.
class TMessageProcessorFormatinTreeView
{
public:
    TMessageProcessorFormatinTreeView(IStoreUserMessagesPtr store, QTreeWidgetItem* parentNode)
        : Store(std::move(store)), ParentNode(parentNode)
    {
    }
    // Adds the store's node with its summary of the children's remembered texts and its messages.
    void Show(QTreeWidget* nodes);

    IStoreUserMessagesPtr Store;
    QTreeWidgetItem* ParentNode;
    QTreeWidgetItem* Node = nullptr;
};

// Adds the whole tree of the store under the parent node (top level when there is none), breadth first:
// a store's summary lines and messages come before its children, and all children of a store before any
// grandchild.
void ShowStoredMessagesInTree(QTreeWidget* nodes, QTreeWidgetItem* parentNode,
                              const IStoreUserMessagesPtr& store);
