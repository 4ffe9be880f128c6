/*
 * Turns an exception that escaped an event handler into a dialog, so that the event loop can go
 * on. The application object's notify catches it and passes it to ReportEscapedException, which
 * drops print jobs, fills a report with class, message and stack trace, and then either opens the
 * dialog or writes one line to standard error. A static flag shared by these calls keeps a second
 * dialog from opening over the first.
 */
#include "ufCrashReport.h"

#include "sxexceptions.h"
#include "sxmessagebox.h"
#include "sxprinting.h"
#include "sxstrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <typeinfo>

TfCrashReport::TfCrashReport(TBugReport report, QWidget* parent) : QDialog(parent), FReport(std::move(report))
{
    setWindowTitle(ApplicationTitle());
    LblLead = new QLabel(LeadText(), this);
    LblLead->setTextFormat(Qt::PlainText);
    // Plain text keeps markup inside an error message from being rendered.
    LblLead->setWordWrap(true);
    LblError = new QLabel(ShownText(FReport.Message), this);
    LblError->setTextFormat(Qt::PlainText);
    LblError->setWordWrap(true);
    LblError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LblSent = new QLabel(this);
    LblSent->setTextFormat(Qt::PlainText);
    LblSent->setWordWrap(true);
    LblSent->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LblSent->hide();
    BtnSend = new QPushButton(QStringLiteral("Send"), this);
    BtnClose = new QPushButton(QStringLiteral("Close"), this);
    // Enter closes the dialog; sending takes a deliberate click.
    BtnClose->setDefault(true);
    connect(BtnSend, &QPushButton::clicked, this, &TfCrashReport::SendClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnSend);
    buttons->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblLead);
    layout->addWidget(LblError);
    layout->addWidget(LblSent);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

void TfCrashReport::SendClick()
{
    // An empty path means no report was written: the button then stays enabled for another try.
    // After a success it is disabled, so the same error is not saved twice.
    FReportPath = WriteBugReportZip(FReport);
    if (FReportPath.isEmpty())
        return;
    BtnSend->setEnabled(false);
    LblSent->setText(QStringLiteral("The report is saved as %1. Please send it by e-mail to %2.")
                         .arg(FReportPath, GetBugReportAddress()));
    LblSent->show();
}

namespace
{
bool& Reporting()
{
    static bool reporting = false;
    return reporting;
}
} // namespace

void ReportEscapedException(const std::exception* error)
{
    // Done before the branches below, so print jobs are dropped even when the error only goes to
    // standard error.
    AbortRunningPrintJobs();
    TBugReport report;
    // A dynamic_cast of a null pointer gives null, so a null error falls through to the last
    // branch.
    if (const auto* own = dynamic_cast<const Exception*>(error)) {
        report.ExceptionClass = own->ClassName();
        report.Message = own->Message();
    } else if (error) {
        report.ExceptionClass = QString::fromLatin1(typeid(*error).name());
        report.Message = QString::fromUtf8(error->what());
    } else {
        report.ExceptionClass = QStringLiteral("unknown");
        report.Message = QStringLiteral("An error of unknown type");
    }
    report.StackTrace = CaptureStackTrace();
    // Windows belong to the main thread; an error in another thread's events is written only.
    if (Reporting() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        std::fprintf(stderr, "%s: %s\n", report.ExceptionClass.toLocal8Bit().constData(),
                     report.Message.toLocal8Bit().constData());
        return;
    }
    // exec runs an event loop whose events pass through notify again, so an error raised while the
    // dialog is open comes back into this function and must find the flag set.
    Reporting() = true;
    try {
        TfCrashReport dialog(std::move(report));
        dialog.exec();
    } catch (...) {
        std::fprintf(stderr, "The error report could not be shown\n");
    }
    Reporting() = false;
}

TSerixApplication::TSerixApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TSerixApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportEscapedException(&error);
    } catch (...) {
        ReportEscapedException(nullptr);
    }
    // Reached only after an exception; false tells the sender that the event was not handled.
    return false;
}
