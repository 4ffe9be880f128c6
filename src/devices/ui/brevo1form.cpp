/*
 * Runs a meter window modally on a record and shows the lines of the read as they come. ExecuteOn
 * binds the record and opens its update bracket, and the closing steps undo both whatever happens.
 */
#include "brevo1form.h"

#include "sxstrings.h"
#include "uspirometryrecord.h"
#include "vornlists.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThread>

TBrevo1Form::TBrevo1Form(QWidget* parent) : TVornForm(parent), mresults(new QPlainTextEdit(this))
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(false);
    mresults->setReadOnly(true);
    mresults->setMinimumSize(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 70,
                             fontMetrics().lineSpacing() * 12);
    FRead.AddResult = [this](const QString& line) { AddResult(line); };
}

TDateTime TBrevo1Form::ExecuteOn(QWidget* owner, TSpirometryRecord& record)
{
    SetRecord(&record);
    TDateTime result = 0;
    record.BeginUpdate();
    RunThenClose(
        [&] {
            adjustSize();
            CentreOnOwner(*this, owner);
            exec();
            result = GetEarliestTime();
        },
        [&] {
            // The port closes while the record is still bound, and the window is released last
            // because the steps before it use its members.
            ClosePort();
            record.EndUpdate();
            SetRecord(nullptr);
            HideAndRelease();
        });
    return result;
}

void TBrevo1Form::AddResult(const QString& line)
{
    mresults->appendPlainText(ShownText(line));
    mresults->verticalScrollBar()->setValue(mresults->verticalScrollBar()->maximum());
}

void TBrevo1Form::Wait(int ms)
{
    // A negative pause turned into ulong would become an enormous one.
    if (ms > 0)
        QThread::msleep(ulong(ms));
}
