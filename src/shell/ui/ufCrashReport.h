#pragma once
// What stands in for the crash reporter: an exception that escapes a command is caught where Qt hands
// out events, a running print job is dropped, and a dialog shows the error; the program goes on. "Send"
// writes the report (uEurekaLogEmailHelper.h) and shows where it is and to whom to mail it.

#include "uEurekaLogEmailHelper.h"

#include <QApplication>
#include <QDialog>

#include <exception>

class QLabel;
class QPushButton;

class TfCrashReport : public QDialog
{
    Q_OBJECT
public:
    static QString LeadText()
    {
        return QStringLiteral(
            "An error occurred. The program goes on, but what you were doing was not finished.");
    }

    explicit TfCrashReport(TBugReport report, QWidget* parent = nullptr);

    void SendClick();
    // The path of the report once written, empty before.
    const QString& GetReportPath() const { return FReportPath; }

    QLabel* LblLead;
    QLabel* LblError;
    QLabel* LblSent;
    QPushButton* BtnSend;
    QPushButton* BtnClose;

private:
    TBugReport FReport;
    QString FReportPath;
};

// Drops running print jobs and shows the dialog for the exception (null: one of no known type). While
// one dialog is open, and in threads other than the main one, an error goes to standard error only.
void ReportEscapedException(const std::exception* error);

// The program's application object: events are handed out under the crash reporter.
class TSerixApplication : public QApplication
{
    Q_OBJECT
public:
    TSerixApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
