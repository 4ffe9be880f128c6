/*
 * Runs one operation per item, paced by two timers, while a window shows the progress and the
 * results. Showing a prepared window starts the first timer, which calls StartRun once and hands
 * over to the second; a tick of that one does at most one item through DoItem. FReadyForNext is
 * the gate between ticks: a tick clears it and the subclass sets it again when the item is done.
 * The hidden index box holds the number of the next item, and pause, cancel and the end of the
 * items are looked at only between items.
 */
#include "uperformmultipleasyncmessages.h"

#include "MainForm.h"
#include "sxurl.h"
#include "uusermessagestoreinmemory.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

Tfperformmultipleasyncmessages::Tfperformmultipleasyncmessages()
{
    // A title bar alone, without a close button, as the window has to stay until the run has
    // finished.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(335, 249);
    lprogress = new QLabel(QStringLiteral("Progress"), this);
    lprogress->setGeometry(8, 8, 100, 16);
    lprogresscount = new QLabel(this);
    lprogresscount->setTextFormat(Qt::PlainText);
    lprogresscount->setGeometry(8, 26, 319, 16);
    pProgress = new QProgressBar(this);
    pProgress->setGeometry(8, 44, 319, 17);
    pProgress->setTextVisible(false);
    lpaused = new QLabel(this);
    lpaused->setGeometry(240, 8, 87, 16);
    lmessages = new QLabel(QStringLiteral("Messages"), this);
    lmessages->setGeometry(8, 66, 100, 16);
    tvresults = new QTreeWidget(this);
    tvresults->setGeometry(8, 84, 319, 124);
    tvresults->setHeaderHidden(true);
    tvresults->setIndentation(19);
    tvresults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long lines scroll rather than end in an ellipsis.
    tvresults->header()->setStretchLastSection(false);
    tvresults->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    bok = new QPushButton(QStringLiteral("OK"), this);
    bok->setGeometry(252, 216, 75, 25);
    bok->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setGeometry(170, 216, 75, 25);
    Button1->hide();
    Button2 = new QPushButton(QStringLiteral("Pause"), this);
    Button2->setGeometry(8, 216, 75, 25);
    Button2->hide();
    Button3 = new QPushButton(QStringLiteral("Restart"), this);
    Button3->setGeometry(89, 216, 75, 25);
    Button3->hide();
    edtIndex = new QLineEdit(this);
    edtIndex->setGeometry(170, 190, 60, 21);
    edtIndex->hide();

    tstart.setInterval(1);
    tnext.setInterval(100);
    thavearest.setInterval(5000);
    connect(&tstart, &QTimer::timeout, this, &Tfperformmultipleasyncmessages::tstartTimer);
    connect(&tnext, &QTimer::timeout, this, &Tfperformmultipleasyncmessages::tnextTimer);
    connect(bok, &QPushButton::clicked, this, [this] { SetModalResult(mrOK); });
    connect(Button1, &QPushButton::clicked, this, [this] { FCancelRequested = true; });
    connect(Button2, &QPushButton::clicked, this, [this] { FPaused = true; });
    connect(Button3, &QPushButton::clicked, this, [this] { FPaused = false; });
    connect(tvresults, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { tvresultsDoubleClick(item); });
}

void Tfperformmultipleasyncmessages::PrepareInstance()
{
    // A window from the cache still has this set from its last run. Clearing it blocks closing
    // again, and OK stays disabled until tnextTimer ends the new run.
    FFinished = false;
    FReadyForNext = false;
    FStartPending = true;
    bok->setEnabled(false);
}

void Tfperformmultipleasyncmessages::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    CentreOnOwner(*this, MainForm());
    // Only the first showing after PrepareInstance starts a run; showing the window again later
    // leaves the run as it is.
    if (FStartPending) {
        FStartPending = false;
        tstart.start();
    }
}

void Tfperformmultipleasyncmessages::tstartTimer()
{
    // A QTimer repeats by default, so without this stop StartRun would keep resetting the run.
    tstart.stop();
    StartRun();
    tnext.start();
}

void Tfperformmultipleasyncmessages::StartRun()
{
    pProgress->setMaximum(FTotal);
    edtIndex->setText(QStringLiteral("0"));
    pProgress->setValue(0);
    tvresults->clear();
    FNumberDoneWell = 0;
    FSuccessLines = 0;
    FFailureLines = 0;
    // Clearing the tree has deleted the branch items, so the old pointers must not be used again;
    // AddBranchLine makes new branches when they are needed.
    FSuccessNode = nullptr;
    FFailureNode = nullptr;
    FCancelRequested = false;
    FFinished = false;
    FPaused = false;
    FReadyForNext = true;
}

void Tfperformmultipleasyncmessages::tnextTimer()
{
    lpaused->setText(FPaused ? QStringLiteral("Paused") : QString());
    if (!FReadyForNext || FPaused || FFinished)
        return;
    // Cleared before the work starts: processEvents below can deliver another tick of this timer,
    // which must not begin a second item.
    FReadyForNext = false;
    bool ok = false;
    FIndex = edtIndex->text().toInt(&ok);
    if (!ok || FIndex < 0)
        FIndex = 0;
    pProgress->setValue(std::min(FIndex, pProgress->maximum()));
    // With a total of 3, items 0 to 2 are done and the tick that reads 3 ends the run; with a
    // total of 0 the first tick does. A cancel also ends it here, after the current item, but has
    // no effect while the run is paused.
    if (FIndex >= FTotal || FCancelRequested) {
        FFinished = true;
        tnext.stop();
        bok->setEnabled(true);
        FinishRun();
        return;
    }
    ShowItemProgress(FIndex);
    QApplication::processEvents();
    FSkipNext = false;
    DoItem(FIndex);
    // After item 4 the box gets 5, or 6 if DoItem called SkipNextItem. That call has to come
    // before DoItem returns, because the flag is read and reset here.
    edtIndex->setText(QString::number(FIndex + (FSkipNext ? 2 : 1)));
    FSkipNext = false;
}

QTreeWidgetItem* Tfperformmultipleasyncmessages::AddBranchLine(QTreeWidgetItem*& branch, const QString& title,
                                                               const QString& text, int& count)
{
    // The branch is made with its first line, so a run without failures shows no failure branch.
    // The pointer is passed by reference to keep the new branch for later lines; the tree owns the
    // items.
    if (!branch) {
        branch = new QTreeWidgetItem(tvresults, QStringList{title});
    }
    auto* line = new QTreeWidgetItem(branch, QStringList{text});
    branch->setExpanded(true);
    ++count;
    return line;
}

QTreeWidgetItem* Tfperformmultipleasyncmessages::AddSuccessLine(const QString& text)
{
    return AddBranchLine(FSuccessNode, SuccessBranchTitle(), text, FSuccessLines);
}

QTreeWidgetItem* Tfperformmultipleasyncmessages::AddFailureLine(const QString& text)
{
    return AddBranchLine(FFailureNode, FailureBranchTitle(), text, FFailureLines);
}

void Tfperformmultipleasyncmessages::AddTextLines(const QString& text, QTreeWidgetItem* node)
{
    for (const QString& piece : text.split(QStringLiteral("\r\n")))
        new QTreeWidgetItem(node, QStringList{piece});
    node->setExpanded(true);
}

QTreeWidgetItem* Tfperformmultipleasyncmessages::ReportResult(bool success, const QString& title,
                                                              const IStoreUserMessages& processor)
{
    QTreeWidgetItem* line = success ? AddSuccessLine(title) : AddFailureLine(title);
    for (const auto& message : processor.GetMessages()) {
        // A message without text is passed over together with its link. A link gets a line of its
        // own, because tvresultsDoubleClick opens a line only when its text begins with "http".
        if (message->GetText().isEmpty())
            continue;
        AddTextLines(message->GetText(), line);
        if (!message->GetLink().isEmpty())
            AddTextLines(message->GetLink(), line);
    }
    return line;
}

void Tfperformmultipleasyncmessages::tvresultsDoubleClick(QTreeWidgetItem* item)
{
    const QString text = item->text(0);
    if (text.startsWith(QStringLiteral("http"), Qt::CaseInsensitive))
        OpenWebUrl(text);
}

// No way out until the run has finished.
void Tfperformmultipleasyncmessages::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !FFinished) {
        event->accept();
        return;
    }
    TVornForm::keyPressEvent(event);
}

void Tfperformmultipleasyncmessages::closeEvent(QCloseEvent* event)
{
    if (!FFinished) {
        event->ignore();
        return;
    }
    TVornForm::closeEvent(event);
}
