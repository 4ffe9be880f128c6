#pragma once
// The frame listing a record's agents with their challenge and IgE results, with Add, Edit and Remove.
// Each row keeps the index of its agent in the list, since a repeated name shows as one row.

#include <QFrame>

class QAction;
class QToolButton;
class QTreeWidget;
class TSerixAgentList;
class TSerixAgentListReadOnly;

class TfrAgents : public QFrame
{
    Q_OBJECT
public:
    explicit TfrAgents(QWidget* parent = nullptr);

    // The owner's agent list, set before a refresh; not owned.
    TSerixAgentList* GetAgents() const { return FAgents; }
    void SetAgents(TSerixAgentList* agents) { FAgents = agents; }

    void RefreshAgents();
    // Adds a copy of every agent of the other list whose name the list lacks, then refreshes.
    void MergeAgents(const TSerixAgentListReadOnly& other);
    // The index in the list of the selected row's agent, -1 when no row is selected.
    int SelectedAgentIndex() const;

    void actnAddNewAgentExecute();
    void actnRenameAgentExecute();
    void actnDeleteAgentExecute();
    void ActionsUpdate();
    void lvagentsDblClick();

    QTreeWidget* lvagents;
    QFrame* pagentsbottom;
    QAction* actnAddNewAgent;
    QAction* actnRenameAgent;
    QAction* actnDeleteAgent;
    QToolButton* btnAddAgent;
    QToolButton* btnEditAgent;
    QToolButton* btnDeleteAgent;

private:
    TSerixAgentList* FAgents = nullptr;
};
