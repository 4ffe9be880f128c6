/*
 * Shows a list of agents in a tree and lets the user add, edit and remove them. The list belongs
 * to the owner, and changes go straight into it, after which RefreshAgents rebuilds the rows. Each
 * row carries the index of its agent, which SelectedAgentIndex reads back for editing and removal.
 * Because those indexes go stale when the list changes, a refresh has to follow each change.
 */
#include "ufrAgents.h"

#include "SerixAgent.h"
#include "sxmessagebox.h"
#include "ufeditagent.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
// With a default action the button takes its text, enabled state and click from the action, so
// ActionsUpdate has to deal with the actions only.
QToolButton* ActionButton(QAction* action, QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setDefaultAction(action);
    button->setMinimumWidth(60);
    return button;
}

// An answer that is neither yes nor no leaves the cell blank.
QString IgEText(T3S answer)
{
    switch (answer) {
    case T3SYes:
        return QStringLiteral("+ve");
    case T3SNo:
        return QStringLiteral("-ve");
    default:
        return QString();
    }
}
} // namespace

// Members are built in the order the header declares them: the bottom frame and the actions come
// before the buttons there, and must stay so, because ActionButton uses both.
TfrAgents::TfrAgents(QWidget* parent)
    : QFrame(parent), lvagents(new QTreeWidget(this)), pagentsbottom(new QFrame(this)),
      actnAddNewAgent(new QAction(QStringLiteral("Add"), this)),
      actnRenameAgent(new QAction(QStringLiteral("Edit"), this)),
      actnDeleteAgent(new QAction(QStringLiteral("Remove"), this)),
      btnAddAgent(ActionButton(actnAddNewAgent, pagentsbottom, "btnAddAgent")),
      btnEditAgent(ActionButton(actnRenameAgent, pagentsbottom, "btnEditAgent")),
      btnDeleteAgent(ActionButton(actnDeleteAgent, pagentsbottom, "btnDeleteAgent"))
{
    setObjectName(QStringLiteral("frAgents"));
    lvagents->setObjectName(QStringLiteral("lvagents"));
    pagentsbottom->setObjectName(QStringLiteral("pagentsbottom"));
    actnAddNewAgent->setObjectName(QStringLiteral("actnAddNewAgent"));
    actnRenameAgent->setObjectName(QStringLiteral("actnRenameAgent"));
    actnDeleteAgent->setObjectName(QStringLiteral("actnDeleteAgent"));

    lvagents->setColumnCount(4);
    lvagents->setHeaderLabels({QStringLiteral("Agent"), QStringLiteral("Confirmed"), QStringLiteral("IgE"),
                               QStringLiteral("Challenge")});
    lvagents->setRootIsDecorated(false);
    lvagents->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvagents->setSelectionMode(QAbstractItemView::SingleSelection);
    lvagents->header()->setSectionsClickable(false);
    lvagents->header()->setStretchLastSection(false);
    const int widths[] = {60, 65, 35, 65};
    for (int c = 0; c < 4; ++c)
        lvagents->setColumnWidth(c, widths[c]);

    auto* bottom = new QHBoxLayout(pagentsbottom);
    bottom->setContentsMargins(0, 2, 0, 0);
    bottom->addWidget(btnAddAgent);
    bottom->addWidget(btnEditAgent);
    bottom->addWidget(btnDeleteAgent);
    bottom->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lvagents, 1);
    layout->addWidget(pagentsbottom);

    connect(actnAddNewAgent, &QAction::triggered, this, &TfrAgents::actnAddNewAgentExecute);
    connect(actnRenameAgent, &QAction::triggered, this, &TfrAgents::actnRenameAgentExecute);
    connect(actnDeleteAgent, &QAction::triggered, this, &TfrAgents::actnDeleteAgentExecute);
    connect(lvagents, &QTreeWidget::itemSelectionChanged, this, &TfrAgents::ActionsUpdate);
    connect(lvagents, &QTreeWidget::itemDoubleClicked, this, &TfrAgents::lvagentsDblClick);
    ActionsUpdate();
}

void TfrAgents::RefreshAgents()
{
    // Clearing also loses the selection, so ActionsUpdate at the end turns Edit and Remove off
    // until a row is chosen again.
    lvagents->clear();
    if (FAgents) {
        for (int i = 0; i < FAgents->GetCount(); ++i) {
            const TSerixAgentReadOnly* agent = FAgents->GetAgent(i);
            const QString name = agent->GetName();
            bool shown = false;
            // The first agent of a name wins its row. For the names A, A, B the rows are A with
            // index 0 and B with index 2, so a row number must not be used as a list index.
            for (int row = 0; row < lvagents->topLevelItemCount() && !shown; ++row)
                shown = lvagents->topLevelItem(row)->text(0) == name;
            if (shown)
                continue;
            auto* row = new QTreeWidgetItem(lvagents);
            row->setText(0, name);
            row->setText(1, agent->GetConfirmed() ? QStringLiteral("yes") : QStringLiteral("no"));
            row->setText(2, IgEText(agent->GetIgEResult()));
            row->setText(3, ChallengeResultToString(agent->GetChallengeResult()));
            row->setData(0, Qt::UserRole, i);
        }
    }
    ActionsUpdate();
}

void TfrAgents::MergeAgents(const TSerixAgentListReadOnly& other)
{
    if (FAgents) {
        for (int i = 0; i < other.GetCount(); ++i) {
            const TSerixAgentReadOnly* agent = other.GetAgent(i);
            bool present = false;
            // Names are compared exactly, case included. The list being searched grows during the
            // merge, so a name that occurs twice in the other list is added once.
            for (int j = 0; j < FAgents->GetCount() && !present; ++j)
                present = FAgents->GetAgent(j)->GetName() == agent->GetName();
            if (present)
                continue;
            // The list takes over a container of its own, filled by Assign, so the other list
            // keeps its agents.
            auto copy = std::make_unique<TSerixAgentContainer>();
            copy->GetAgent()->Assign(*agent);
            FAgents->Add(std::move(copy));
        }
    }
    RefreshAgents();
}

int TfrAgents::SelectedAgentIndex() const
{
    const QList<QTreeWidgetItem*> selected = lvagents->selectedItems();
    if (selected.isEmpty())
        return -1;
    const int index = selected.front()->data(0, Qt::UserRole).toInt();
    // The stored index is checked against the list as it is now, which may have been replaced or
    // shortened since the last refresh.
    return FAgents && index >= 0 && index < FAgents->GetCount() ? index : -1;
}

void TfrAgents::ActionsUpdate()
{
    const bool chosen = lvagents->topLevelItemCount() > 0 && !lvagents->selectedItems().isEmpty();
    actnAddNewAgent->setEnabled(FAgents != nullptr);
    actnRenameAgent->setEnabled(chosen);
    actnDeleteAgent->setEnabled(chosen);
}

void TfrAgents::actnAddNewAgentExecute()
{
    if (!FAgents)
        return;
    // Freed here unless the list takes it, also when the dialog fails.
    auto agent = std::make_unique<TSerixAgentContainer>();
    auto* dialog = TVornForm::GetCachedInstance<Tfeditagent>();
    bool ok = false;
    // The dialog is shared through the cache, so giving it back is the closing step, whether the
    // user pressed OK or Cancel.
    RunThenClose([&] { ok = dialog->EditAgent(*agent); }, [dialog] { dialog->HideAndRelease(); });
    if (ok) {
        // The move hands the agent to the list; the local pointer is empty from here on.
        FAgents->Add(std::move(agent));
        RefreshAgents();
    }
}

void TfrAgents::actnRenameAgentExecute()
{
    const int index = SelectedAgentIndex();
    if (index < 0)
        return;
    auto* dialog = TVornForm::GetCachedInstance<Tfeditagent>();
    bool ok = false;
    // The list's own container is edited in place, so OK needs no copying back, just a refresh of
    // the rows. After Cancel the rows and the selection stay as they are.
    RunThenClose([&] { ok = dialog->EditAgent(*FAgents->GetContainer(index)); },
                 [dialog] { dialog->HideAndRelease(); });
    if (ok)
        RefreshAgents();
}

void TfrAgents::actnDeleteAgentExecute()
{
    const int index = SelectedAgentIndex();
    if (index < 0) {
        ShowMessage(QStringLiteral("Please choose an agent to delete"));
        return;
    }
    // Later agents move down by one, which makes the indexes in the rows wrong until the refresh.
    // If another agent has the deleted name, it now gets the row.
    FAgents->Delete(index);
    RefreshAgents();
}

void TfrAgents::lvagentsDblClick()
{
    // The actions are brought up to date first, so a double click does no more than the Edit
    // button would allow.
    ActionsUpdate();
    if (actnRenameAgent->isEnabled())
        actnRenameAgentExecute();
}
