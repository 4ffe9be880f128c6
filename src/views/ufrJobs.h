#pragma once
// The frame with a record's jobs as a check list (ticked = exposed), with Add, Rename, Remove and, in
// EPR mode, Add from the EPR's list of jobs.

#include <QFrame>

class QAction;
class QLabel;
class QListWidgetItem;
class QToolButton;
class TVornCheckListBox;
class TVornStringList;
class TVornStringListReadOnly;

class TfrJobs : public QFrame
{
    Q_OBJECT
public:
    explicit TfrJobs(QWidget* parent = nullptr);

    // The owner's jobs (each string a job, its object the exposed flag), set before a refresh; not owned.
    TVornStringList* GetJobs() const { return FJobs; }
    void SetJobs(TVornStringList* jobs) { FJobs = jobs; }

    // Offers the EPR "Add" or the plain one, and rebuilds the list from the jobs.
    virtual void LoadJobs();
    // Adds every job whose name is not yet a line (ignoring case), ticked when it is exposed.
    virtual void AddJobs(const TVornStringListReadOnly& jobs);

    // The jobs become the lines with their ticks; jobs that already hold them are left as they are.
    void SaveJobs();
    // A name not yet a line (ignoring case) is added ticked; another is refused with a message.
    void AddJob(const QString& name);
    // The line holding the name, ignoring case; -1 when none.
    int IndexOfJob(const QString& name) const;

    void actnAddJobExecute();
    void actnAddJobEPRExecute();
    void actnRenameJobExecute();
    void actnDeleteJobExecute();
    void ActionsUpdate();
    void clbJobsDblClick();

    static QString AlreadyEnteredText(const QString& name);

    QLabel* lblJobs;
    QLabel* lblTick;
    TVornCheckListBox* clbJobs;
    QFrame* pjobsright;
    QAction* actnAddJob;
    QAction* actnAddJobEPR;
    QAction* actnRenameJob;
    QAction* actnDeleteJob;
    QToolButton* btnAddJob;
    QToolButton* btnAddJobEPR;
    QToolButton* btnRenameJob;
    QToolButton* btnDeleteJob;

private:
    TVornStringList* FJobs = nullptr;
};
