/*
 * Asks for a statement and a name, then marks a score's outlying readings as checked and files the
 * statement as a comment on the record. The caller hands over the score and the record before
 * showing the dialog; OKBtnClick validates the text, changes the readings and adds the comment in
 * one update bracket, then drops both pointers. The name is shared with the program options, read
 * at showing and written back on OK.
 */
#include "ufcheckalloutliers.h"

#include "SXCom.h"
#include "sxmessagebox.h"
#include "uCalculateSerix2bScore.h"
#include "uEnterComments.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// A TDateTime counts in days, and a day has 86400 seconds.
constexpr TDateTime OneSecond = 1.0 / 86400.0;
}

Tfcheckalloutliers::Tfcheckalloutliers(QWidget* parent) : TVornForm(parent)
{
    setObjectName(QStringLiteral("fcheckalloutliers"));
    setWindowTitle(QStringLiteral("Outlying readings"));
    resize(420, 260);
    auto* statementLabel =
        new QLabel(QStringLiteral("Please add a short statement about the outlying readings:"), this);
    mstatement = new QPlainTextEdit(QStringLiteral("All outlying readings checked."), this);
    mstatement->setObjectName(QStringLiteral("mstatement"));
    statementLabel->setBuddy(mstatement);
    auto* nameLabel = new QLabel(QStringLiteral("Your name"), this);
    edtname = new QLineEdit(this);
    edtname->setObjectName(QStringLiteral("edtname"));
    nameLabel->setBuddy(edtname);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &Tfcheckalloutliers::OKBtnClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statementLabel);
    layout->addWidget(mstatement, 1);
    layout->addWidget(nameLabel);
    layout->addWidget(edtname);
    layout->addLayout(buttons);
}

// The name is read again at each showing, so one typed and then cancelled does not linger in the
// box.
void Tfcheckalloutliers::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    edtname->setText(ProgramOptions().GetUserName());
}

void Tfcheckalloutliers::OKBtnClick()
{
    const QString statement = mstatement->toPlainText();
    // The statement becomes a record comment, so it must not name the patient either.
    QString message;
    // Runs before anything is changed: a refusal leaves the record as it was and the dialog open,
    // with the text still there to correct.
    if (ValidatePersonalDetails(FRecord, statement, message) == vrRefuse) {
        ShowMessage(message);
        return;
    }
    // With either pointer null no reading or comment is touched, yet the name is still stored and
    // the dialog closes with OK.
    if (FRecord && FScore) {
        const TSpirometryRecordReadOnly* record = FRecord->GetRecordReadOnly();
        TSpirometryRecord* editable = FRecord->GetRecord();
        const TSpirometryListReadOnly* timeline = record->GetTimeline();
        TSpirometryList* editableTimeline = editable->GetTimeline();
        const TSerixExtremeReadings& outliers = FScore->GetExtremeReadings();
        record->BeginUpdate();
        // The catch closes the bracket and rethrows, so a failing change does not leave the record
        // in its update state.
        try {
            for (int i = 0; i < outliers.GetCount(); ++i) {
                const TSpirometryReadingReadOnly* source = outliers.GetReading(i)->GetReading();
                if (!source)
                    continue;
                // The score only points at its readings, so the position is found by comparing
                // addresses in the read-only timeline; that position then picks the same reading
                // in the editable one. Both views must keep the same order.
                for (int j = 0; j < timeline->GetCount(); ++j)
                    if (timeline->GetItem(j) == source) {
                        editableTimeline->GetReading(j)->SetStatus(rsCheckedAndGood);
                        break;
                    }
            }
            // Widens the range to whole days: readings from 100.4 to 102.3 give a start of 100.0
            // and an end of 102 + 1 day - 1 second, which is 23:59:59 on day 102.
            editable->AddComment(edtname->text(), statement, false, std::trunc(FRecord->GetFirstDate()),
                                 std::trunc(FRecord->GetLastDate()) + 1 - OneSecond);
        } catch (...) {
            record->EndUpdate();
            throw;
        }
        record->EndUpdate();
    }
    ProgramOptions().SetUserName(edtname->text());
    // Neither object is owned, so the pointers are not kept past this use; the caller sets both
    // again before the next showing.
    FScore = nullptr;
    FRecord = nullptr;
    SetModalResult(mrOK);
}
