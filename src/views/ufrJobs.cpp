/*
 * Keeps a check list of jobs in which a tick means exposed. LoadJobs copies the owner's list into
 * the lines, the user's actions change the lines alone, and SaveJobs writes them back, so edits
 * reach the owner only when it is called. AddJobs, AddJob and the rename action use IndexOfJob to
 * keep names unique without regard to case.
 */
#include "ufrJobs.h"

#include "VornListBox.h"
#include "sxdataset.h"
#include "sxinputquery.h"
#include "sxmessagebox.h"
#include "ufEPRSelectValue.h"
#include "vornlists.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The button follows its action for text, enabled state and click, so the code elsewhere handles
// the action and not the button.
QToolButton* ActionButton(QAction* action, QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setDefaultAction(action);
    button->setMinimumWidth(70);
    return button;
}

const QString JobPrompt = QStringLiteral("Job:");
} // namespace

TfrJobs::TfrJobs(QWidget* parent)
    : QFrame(parent), lblJobs(new QLabel(QStringLiteral("Jobs"), this)),
      lblTick(new QLabel(QStringLiteral("(tick if exposed)"), this)), clbJobs(new TVornCheckListBox(this)),
      pjobsright(new QFrame(this)), actnAddJob(new QAction(QStringLiteral("Add"), this)),
      actnAddJobEPR(new QAction(QStringLiteral("Add"), this)),
      actnRenameJob(new QAction(QStringLiteral("Rename"), this)),
      actnDeleteJob(new QAction(QStringLiteral("Remove"), this)),
      btnAddJob(ActionButton(actnAddJob, pjobsright, "btnAddJob")),
      btnAddJobEPR(ActionButton(actnAddJobEPR, pjobsright, "btnAddJobEPR")),
      btnRenameJob(ActionButton(actnRenameJob, pjobsright, "btnRenameJob")),
      btnDeleteJob(ActionButton(actnDeleteJob, pjobsright, "btnDeleteJob"))
{
    setObjectName(QStringLiteral("frJobs"));
    clbJobs->setObjectName(QStringLiteral("clbJobs"));
    pjobsright->setObjectName(QStringLiteral("pjobsright"));
    actnAddJob->setObjectName(QStringLiteral("actnAddJob"));
    actnAddJobEPR->setObjectName(QStringLiteral("actnAddJobEPR"));
    actnRenameJob->setObjectName(QStringLiteral("actnRenameJob"));
    actnDeleteJob->setObjectName(QStringLiteral("actnDeleteJob"));
    lblJobs->setBuddy(clbJobs);
    // Both add actions read "Add". The plain one is offered from the start, and LoadJobs later
    // chooses between them.
    OfferAction(actnAddJobEPR, false);

    auto* right = new QVBoxLayout(pjobsright);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(btnAddJob);
    right->addWidget(btnAddJobEPR);
    right->addWidget(btnRenameJob);
    right->addWidget(btnDeleteJob);
    right->addStretch(1);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(lblJobs, 0, 0);
    grid->addWidget(lblTick, 0, 1, Qt::AlignRight);
    grid->addWidget(clbJobs, 1, 0, 1, 2);
    grid->addWidget(pjobsright, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);

    connect(actnAddJob, &QAction::triggered, this, &TfrJobs::actnAddJobExecute);
    connect(actnAddJobEPR, &QAction::triggered, this, &TfrJobs::actnAddJobEPRExecute);
    connect(actnRenameJob, &QAction::triggered, this, &TfrJobs::actnRenameJobExecute);
    connect(actnDeleteJob, &QAction::triggered, this, &TfrJobs::actnDeleteJobExecute);
    connect(clbJobs, &QListWidget::itemSelectionChanged, this, &TfrJobs::ActionsUpdate);
    connect(clbJobs, &QListWidget::itemDoubleClicked, this, &TfrJobs::clbJobsDblClick);
    ActionsUpdate();
}

QString TfrJobs::AlreadyEnteredText(const QString& name)
{
    return QStringLiteral("Job \"") + name + QStringLiteral("\" has already been entered.");
}

// Lines changed since the last SaveJobs are lost here, as the list is cleared and filled again
// from the owner's jobs.
void TfrJobs::LoadJobs()
{
    const bool epr = EPRPickersOffered();
    OfferAction(actnAddJobEPR, epr);
    OfferAction(actnAddJob, !epr);
    clbJobs->clear();
    if (FJobs)
        AddJobs(*FJobs);
    ActionsUpdate();
}

void TfrJobs::AddJobs(const TVornStringListReadOnly& jobs)
{
    for (int i = 0; i < jobs.GetCount(); ++i)
        if (IndexOfJob(jobs.GetString(i)) < 0)
            clbJobs->AddItem(jobs.GetString(i), jobs.GetBoolean(i) ? Qt::Checked : Qt::Unchecked);
}

void TfrJobs::SaveJobs()
{
    if (!FJobs)
        return;
    const int count = clbJobs->count();
    // The counts are compared first, which keeps every index in the loop valid for both lists.
    // Text is compared exactly and by position, so a rename from "welder" to "Welder" is saved.
    bool same = FJobs->GetCount() == count;
    for (int i = 0; same && i < count; ++i)
        same = FJobs->GetString(i) == clbJobs->item(i)->text() &&
               FJobs->GetBoolean(i) == (clbJobs->item(i)->checkState() == Qt::Checked);
    // An unchanged list is not rewritten, so saving without an edit does not touch the owner's
    // jobs.
    if (same)
        return;
    FJobs->Clear();
    for (int i = 0; i < count; ++i) {
        const int index = FJobs->Add(clbJobs->item(i)->text());
        // The flag goes to the index that Add returned, so it stays with its job wherever the list
        // put it.
        FJobs->SetBoolean(index, clbJobs->item(i)->checkState() == Qt::Checked);
    }
}

int TfrJobs::IndexOfJob(const QString& name) const
{
    for (int i = 0; i < clbJobs->count(); ++i)
        if (clbJobs->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TfrJobs::AddJob(const QString& name)
{
    if (IndexOfJob(name) >= 0) {
        ShowMessage(AlreadyEnteredText(name));
        return;
    }
    // A job entered by hand starts as exposed; the user can take the tick away.
    clbJobs->AddItem(name, Qt::Checked);
    ActionsUpdate();
}

void TfrJobs::ActionsUpdate()
{
    // Both tests are needed, since a Qt list can have a current row that is not selected.
    const bool chosen = clbJobs->currentRow() >= 0 && !clbJobs->selectedItems().isEmpty();
    actnRenameJob->setEnabled(chosen);
    actnDeleteJob->setEnabled(chosen);
}

void TfrJobs::actnAddJobExecute()
{
    QString name;
    // Cancelling the query adds nothing; a confirmed name goes through the duplicate check in
    // AddJob.
    if (InputQuery(ApplicationTitle(), JobPrompt, name))
        AddJob(name);
}

void TfrJobs::actnAddJobEPRExecute()
{
    QString chosen;
    if (Tfeprselectvalue::ChooseEPRValue(&IEPRValueLists::GetJobs, QStringLiteral("Job"), chosen))
        AddJob(chosen);
}

void TfrJobs::actnRenameJobExecute()
{
    const int row = clbJobs->currentRow();
    if (row < 0)
        return;
    QString name = clbJobs->item(row)->text();
    if (!InputQuery(ApplicationTitle(), JobPrompt, name))
        return;
    const int found = IndexOfJob(name);
    // Finding the row itself is allowed, so a change of case alone works: renaming "welder" in row
    // 2 to "Welder" finds row 2. The same name in row 0 would be refused.
    if (found >= 0 && found != row) {
        ShowMessage(AlreadyEnteredText(name));
        return;
    }
    // Only the text changes, so the line keeps its place and its tick.
    clbJobs->item(row)->setText(name);
}

void TfrJobs::actnDeleteJobExecute()
{
    const int row = clbJobs->currentRow();
    if (row >= 0)
        delete clbJobs->takeItem(row);
    ActionsUpdate();
}

void TfrJobs::clbJobsDblClick()
{
    // Brings the enabled state up to date before it is used to decide whether the double click may
    // rename.
    ActionsUpdate();
    if (actnRenameJob->isEnabled())
        actnRenameJobExecute();
}
