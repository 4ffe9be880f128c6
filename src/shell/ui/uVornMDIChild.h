#pragma once
// The base of every child window of the main window: its help page, whether the print commands apply,
// printing, print preview and page setup of its report, and the hooks through which the main window's
// commands reach it.

#include "services/ReportServices.h"
#include "uIKnowsForm.h"

#include <QPointer>
#include <QString>

#include <functional>

class QAbstractScrollArea;
class QAction;
class QMdiSubWindow;
class TVornMDIFrame;

class TVornMDIChild : public TfIKnowsForm
{
    Q_OBJECT
public:
    // Goes into the frame (the application's frame when none is given) as a sub window that frees it
    // when it closes; without any frame it is a window of its own that frees itself when it closes.
    // It is shown by its maker, and freed by closing it or by deleting its sub window.
    explicit TVornMDIChild(TVornMDIFrame* frame = nullptr);
    ~TVornMDIChild() override;

    TVornMDIFrame* GetFrame() const;
    QMdiSubWindow* GetSubWindow() const;
    // Whether this is the frame's active child (or, without a frame, the active window).
    bool IsActiveChild() const;

    QString GetHelpUrl() const { return FHelpUrl; }
    void SetHelpUrl(const QString& url);
    QAction* GetHelpAction() const { return actnHelp; }
    bool GetCanPrint() const { return FCanPrint; }
    void SetCanPrint(bool value) { FCanPrint = value; }
    bool IsClosing() const { return FClosing; }
    TPrinterOrientation GetPageOrientation() const { return FPageOrientation; }
    void SetPageOrientation(TPrinterOrientation value) { FPageOrientation = value; }
    bool GetOrientationApplied() const { return FOrientationApplied; }

    // Raised with the window as sender after it scrolled, only when the position changed.
    std::function<void(QObject* sender)> OnHScroll;
    std::function<void(QObject* sender)> OnVScroll;
    // The window's scrolling is that of the area (the window's content).
    void WatchScrolling(QAbstractScrollArea* area);

    // A4 with 25 mm margins, in hundredths of a millimetre; the dialog offers margins.
    TPageSetup dPageSetup;

    // Opens HelpUrl when there is one.
    virtual void HelpClick();
    // Lets the window build its printed report again for the page setup just chosen; each of the three
    // may be pointed elsewhere. Empty in the base.
    virtual void BuildPrinterReport(TPageSetup& pageSetup, TVornReportDocument*& document,
                                    IVornReportPrinterDrawer*& drawer, TVornReportStyle*& style);
    // Called on every child window after the options dialog closed with OK. Empty in the base.
    virtual void OptionsChanged();
    // Apply the page orientation; windows that print override them and print or preview their report.
    virtual void Print();
    virtual void PrintPreview();
    // Sets the bounds again, so that the frame lays the window out anew.
    virtual void SetFullScreen();

    // The main window's Cut, Copy, Paste and Delete ask the active child first: true when it handles
    // the action (Update also sets the action's enabled state). False in the base.
    virtual bool UpdateAction(QAction* action);
    virtual bool ExecuteAction(QAction* action);
    // Run before every command of the main window. Empty in the base.
    virtual void BeforeCommand(QAction* action);

    // The shared print dialog of the frame, none when printing is not available.
    TPrintDialog* GetPrintDialog() const;
    // The first time it runs for the window, gives the window's orientation to the printer.
    void ApplyPageOrientation();
    // Applies the orientation, then runs the window's page-setup dialog.
    void PrintSetup();
    // Print and preview a report; the two flags, unless given, come from the program options.
    void PrintReport(IVornReportPrinterDrawer* drawer, TVornReportDocument* document, TVornReportStyle* style,
                     bool reverseOrder, bool highCompatibility);
    void PrintReport(IVornReportPrinterDrawer* drawer, TVornReportDocument* document,
                     TVornReportStyle* style);
    void PreviewReport(IVornReportPrinterDrawer* drawer, TVornReportDocument* document,
                       TVornReportStyle* style, bool reverseOrder, bool highCompatibility);
    void PreviewReport(IVornReportPrinterDrawer* drawer, TVornReportDocument* document,
                       TVornReportStyle* style);

    // Closes the window without asking CloseQuery.
    void CloseWithoutQuery();

protected:
    // Asked before the window closes; false keeps it open. True in the base.
    virtual bool CloseQuery();
    // The window became the active one.
    virtual void Activated();
    // Another window of the frame became the active one; not while this one closes, nor when the whole
    // program loses the focus (a dialog, another program). Empty in the base.
    virtual void Deactivated();

    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

    QAction* actnHelp = nullptr;

private:
    // Applies the orientation and lays the report out for the printer; the print dialog, or none when
    // there is nothing to print with or nothing to print.
    TPrintDialog* PrepareReport(IVornReportPrinterDrawer* drawer, TVornReportDocument* document,
                                TVornReportStyle* style);
    void QueueActivated();

    QPointer<TVornMDIFrame> FFrame;
    QPointer<QMdiSubWindow> FSubWindow;
    QString FHelpUrl;
    bool FCanPrint = false;
    bool FClosing = false;
    bool FShowing = false;
    bool FWasActive = false;
    TPrinterOrientation FPageOrientation = TPrinterOrientation::poPortrait;
    bool FOrientationApplied = false;
};
