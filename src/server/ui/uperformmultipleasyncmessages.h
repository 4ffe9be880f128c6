#pragma once
// The modal window of commands that run one server operation per item: a progress bar, a count line and a
// results tree with a success and a failure branch. Subclasses say how many items there are, what to do
// with item i and the texts.

#include "uvornform.h"

#include <QTimer>

class IStoreUserMessages;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class Tfperformmultipleasyncmessages : public TVornForm
{
    Q_OBJECT
public:
    Tfperformmultipleasyncmessages();

    // Takes the window from the form cache, ready for a run once it is shown.
    template <class T> static T* GetInstance()
    {
        T* form = GetCachedInstance<T>();
        form->PrepareInstance();
        return form;
    }

    QTreeWidgetItem* AddSuccessLine(const QString& text);
    QTreeWidgetItem* AddFailureLine(const QString& text);
    void AddTextLines(const QString& text, QTreeWidgetItem* node);
    // The line added.
    QTreeWidgetItem* ReportResult(bool success, const QString& title, const IStoreUserMessages& processor);

    // One timer step; the timers call it.
    void tnextTimer();
    // Readies a window made anew (not from the cache) for a run once it is shown.
    void PrepareInstance();

    QLabel* lprogress;
    QLabel* lmessages;
    QLabel* lprogresscount;
    QLabel* lpaused;
    QProgressBar* pProgress;
    QPushButton* bok;
    QPushButton* Button1; // Cancel
    QTreeWidget* tvresults;
    QPushButton* Button2; // Pause
    QPushButton* Button3; // Restart
    QLineEdit* edtIndex;
    QTimer tstart;
    QTimer tnext;
    QTimer thavearest;

    int GetIndex() const { return FIndex; }
    int GetTotal() const { return FTotal; }
    bool IsFinished() const { return FFinished; }
    bool IsPaused() const { return FPaused; }
    int GetSuccessLineCount() const { return FSuccessLines; }
    int GetFailureLineCount() const { return FFailureLines; }

protected:
    // Sets up the items and the total, then calls this base.
    virtual void StartRun();
    virtual void FinishRun() = 0;
    virtual void ShowItemProgress(int index) = 0;
    // Must set ready-for-next when done, also after a failure.
    virtual void DoItem(int index) = 0;
    virtual QString SuccessBranchTitle() const = 0;
    virtual QString FailureBranchTitle() const = 0;

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    void SetReadyForNext() { FReadyForNext = true; }
    void Pause() { FPaused = true; }
    // The item after the one being done is passed over.
    void SkipNextItem() { FSkipNext = true; }
    void SetTotal(int total) { FTotal = total; }
    bool IsCancelRequested() const { return FCancelRequested; }

    int FNumberDoneWell = 0;

private:
    void tstartTimer();
    QTreeWidgetItem* AddBranchLine(QTreeWidgetItem*& branch, const QString& title, const QString& text,
                                   int& count);
    void tvresultsDoubleClick(QTreeWidgetItem* item);

    int FIndex = 0;
    int FTotal = 0;
    int FSuccessLines = 0;
    int FFailureLines = 0;
    QTreeWidgetItem* FSuccessNode = nullptr;
    QTreeWidgetItem* FFailureNode = nullptr;
    bool FCancelRequested = false;
    bool FFinished = false;
    bool FReadyForNext = false;
    bool FPaused = false;
    bool FSkipNext = false;
    bool FStartPending = false;
};
