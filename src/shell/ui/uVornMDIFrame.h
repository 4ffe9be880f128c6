#pragma once
// The base of the main window: a multiple-document frame whose child windows are visited in the order
// the frame first saw them, with a busy bracket and help for the active child.

#include "uIKnowsForm.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class TPrintDialog;
class TVornMDIChild;

class TVornMDIFrame : public TfIKnowsForm
{
    Q_OBJECT
public:
    explicit TVornMDIFrame(QWidget* parent = nullptr);
    ~TVornMDIFrame() override;

    // The frame child windows go into when none is named: the first frame made that still exists.
    static TVornMDIFrame* GetApplicationFrame();

    QMdiArea* GetMdiArea() const { return FMdiArea; }
    // Puts the child into a sub window of its own, which frees itself (and the child) when it closes.
    QMdiSubWindow* AddChildWindow(TVornMDIChild* child);
    // The child of the active sub window, or none.
    TVornMDIChild* GetActiveChild() const;
    // The open child windows in the frame's own order (the topmost first); closing ones are left out.
    QList<TVornMDIChild*> GetOpenChildren() const;

    QString GetHelpUrl() const { return FHelpUrl; }
    void SetHelpUrl(const QString& url) { FHelpUrl = url; }
    int GetUsableClientHeight() const { return UsableClientHeight(); }

    // Nothing without child windows. With no active child, next is the first and previous the last.
    void NextWindow();
    void PreviousWindow();
    // The child windows in the order first seen, brought up to date: windows that have gone are dropped,
    // new ones appended in the frame's own order.
    QList<QMdiSubWindow*> GetChildWindowOrder();

    // As a dialog's: not nested, a second BeginBusy only keeps the hourglass.
    void BeginBusy();
    void EndBusy();
    bool IsBusy() const { return FBusy; }

    virtual void HelpClick();
    // The main window offers the active child's help first.
    virtual void ShowContextHelp();
    // Opens HelpUrl when there is one.
    virtual void ShowOwnHelp();

    // The main window's shared print dialog, or none when printing is not available (the base has none).
    virtual TPrintDialog* GetPrintDialog();

    // Run before every command: tells every open child window, so that a half-made edit is committed.
    void BeforeCommand(QAction* action);

protected:
    // The client height in the base; the main window takes off its bars.
    virtual int UsableClientHeight() const;

private:
    void ShowChildAt(int step);

    QMdiArea* FMdiArea;
    QString FHelpUrl;
    bool FBusy = false;
    std::vector<QPointer<QMdiSubWindow>> FChildOrder;
};
