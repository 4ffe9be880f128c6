#pragma once
// Writes each message into a tree view as it arrives: one node per processor, its messages below it, and
// one child processor per unit of work below that.

#include "uiusermessageprocessor.h"

class QTreeWidget;
class QTreeWidgetItem;

class TProcessUserMessageInTreeview : public TProcessUserMessageNestable
{
public:
    // Adds its own node, captioned with the title, as the last child of the parent node (a top-level node
    // when there is none) and expands the parent. The tree and the parent node stay the caller's and
    // must outlive the processor.
    TProcessUserMessageInTreeview(QTreeWidget* nodes, const QString& title, QTreeWidgetItem* parent);

    // Under its own node: the title and the text joined by ": " (the text alone without a title), then
    // "(" + link + ")" when there is a link.
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override;
    IProcessUserMessageNestablePtr CreateChild(const QString& title) override;

    // Its own node, added again under the parent when it has gone (the tree was emptied).
    QTreeWidgetItem* GetNode();

private:
    TProcessUserMessageInTreeview(TProcessUserMessageInTreeview& parent, const QString& title);
    QTreeWidgetItem* ParentNode();
    void AddNode();

    QTreeWidget* FNodes;
    QTreeWidgetItem* FParentNode;
    // A child's parent node is its parent processor's node, which may have been added again.
    TProcessUserMessageInTreeview* FParent = nullptr;
    QTreeWidgetItem* FNode = nullptr;
    quint64 FNodeMark = 0;
    QString FTitle;
};
