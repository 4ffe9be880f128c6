/*
 * Collects a name, a comment and a date range, with a list of suggested ranges that works in both
 * directions. A click on a suggestion fills the four pickers, and a change in a picker looks for
 * the matching suggestion and highlights it; FFilling keeps the first from setting off the second.
 * The caller puts the suggestions in GetSuggestedRanges before each showing, because hiding the
 * dialog empties that list. OK goes through Validate and the shared ConfirmValidation.
 */
#include "uEnterCommentsDateRange.h"

#include "Strings.h"
#include "dates.h"
#include "sxmessagebox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// Moments as whole milliseconds.
bool SameDateTime(TDateTime a, TDateTime b)
{
    // A date is a floating-point count of days, so two routes to the same moment can differ in the
    // last digits. A day has 86400000 milliseconds: 0.5 becomes 43200000, and tiny differences
    // vanish in the rounding.
    return std::llround(a * 86400000.0) == std::llround(b * 86400000.0);
}

QDate ToQDate(TDateTime value)
{
    int y, m, d;
    // The whole part of the value is the day and the fraction is the time, so 2.75 is decoded as
    // day 2 here, and ToQTime reads 18:00 from it.
    DecodeDate(std::floor(value), y, m, d);
    return QDate(y, m, d);
}

QTime ToQTime(TDateTime value)
{
    int h, n, s, ms;
    DecodeTime(value, h, n, s, ms);
    return QTime(h, n, s, ms);
}

// Puts the two halves together again by adding them: the date gives whole days and the time a
// fraction, such as 0.75 for 18:00.
TDateTime Joined(const QDateEdit* date, const QTimeEdit* time)
{
    const QDate d = date->date();
    const QTime t = time->time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

QDateEdit* MakeDatePicker(QWidget* parent, const char* name)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    picker->setCalendarPopup(true);
    // Sets the earliest date the picker accepts.
    picker->setMinimumDate(QDate(1900, 1, 1));
    return picker;
}

QTimeEdit* MakeTimePicker(QWidget* parent, const char* name)
{
    auto* picker = new QTimeEdit(parent);
    picker->setObjectName(QLatin1String(name));
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}
} // namespace

TfEnterCommentsForDateRange::TfEnterCommentsForDateRange(QWidget* parent) : TVornForm(parent)
{
    setObjectName(QStringLiteral("fEnterCommentsForDateRange"));
    setWindowTitle(QStringLiteral("Comments / Exclusion Ranges"));
    resize(620, 480);

    gbComments = new QGroupBox(QStringLiteral("Comments"), this);
    auto* nameLabel =
        new QLabel(QStringLiteral("Name: (Title, First Name, Middle Initials, Last Name)"), gbComments);
    edtName = new QLineEdit(gbComments);
    edtName->setObjectName(QStringLiteral("edtName"));
    nameLabel->setBuddy(edtName);
    mComments = new QPlainTextEdit(gbComments);
    mComments->setObjectName(QStringLiteral("mComments"));
    auto* commentsLayout = new QVBoxLayout(gbComments);
    commentsLayout->addWidget(nameLabel);
    commentsLayout->addWidget(edtName);
    commentsLayout->addWidget(mComments, 1);

    gbDateRange = new QGroupBox(QStringLiteral("Date range"), this);
    dtpFromDate = MakeDatePicker(gbDateRange, "dtpFromDate");
    dtpFromTime = MakeTimePicker(gbDateRange, "dtpFromTime");
    dtpToDate = MakeDatePicker(gbDateRange, "dtpToDate");
    dtpToTime = MakeTimePicker(gbDateRange, "dtpToTime");
    auto* rangeLayout = new QGridLayout(gbDateRange);
    rangeLayout->addWidget(new QLabel(QStringLiteral("From"), gbDateRange), 0, 0);
    rangeLayout->addWidget(dtpFromDate, 0, 1);
    rangeLayout->addWidget(dtpFromTime, 0, 2);
    rangeLayout->addWidget(new QLabel(QStringLiteral("To"), gbDateRange), 1, 0);
    rangeLayout->addWidget(dtpToDate, 1, 1);
    rangeLayout->addWidget(dtpToTime, 1, 2);

    gbSuggested = new QGroupBox(QStringLiteral("Suggested date ranges (click to select)"), this);
    lbSuggestedDates = new QListWidget(gbSuggested);
    lbSuggestedDates->setObjectName(QStringLiteral("lbSuggestedDates"));
    auto* suggestedLayout = new QVBoxLayout(gbSuggested);
    suggestedLayout->addWidget(lbSuggestedDates);

    auto* note1 = new QLabel(
        QStringLiteral("The dates are not automatically added to the comment, please use the "), this);
    auto* note2 = new QLabel(QStringLiteral("button below to add them at a suitable point."), this);
    sbAddDates = new QPushButton(QStringLiteral("Add &Dates to comment"), this);
    sbAddDates->setObjectName(QStringLiteral("sbAddDates"));
    // Push buttons in a dialog become the default button when they have the focus, and Enter would
    // then insert the dates; this leaves that role to Ok.
    sbAddDates->setAutoDefault(false);
    cbExclude = new QCheckBox(QStringLiteral("&Exclude the readings from this date range"), this);
    cbExclude->setObjectName(QStringLiteral("cbExclude"));

    auto* right = new QVBoxLayout;
    right->addWidget(gbDateRange);
    right->addWidget(gbSuggested, 1);
    right->addWidget(note1);
    right->addWidget(note2);
    right->addWidget(sbAddDates, 0, Qt::AlignLeft);
    auto* top = new QHBoxLayout;
    top->addWidget(gbComments, 1);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    // Added before the dialog buttons, whose row starts with a stretch, so the box stands at the
    // left and the buttons at the right.
    buttons->addWidget(cbExclude);
    const TDialogButtons made = AddDialogButtons(*this, *buttons);
    btnOk = made.Ok;
    btnCancel = made.Cancel;
    btnHelp = made.Help;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfEnterCommentsForDateRange::OKBtnClick);
    connect(sbAddDates, &QPushButton::clicked, this, &TfEnterCommentsForDateRange::sbAddDatesClick);
    // This signal comes from the user's click only. Highlighting a row from code does not fire it,
    // so PickersChanged can move the highlight without refilling the pickers.
    connect(lbSuggestedDates, &QListWidget::itemClicked, this,
            &TfEnterCommentsForDateRange::lbSuggestedDatesClick);
    // All four pickers share one slot, since a suggestion matches only when both its start and its
    // end agree.
    for (QDateEdit* picker : {dtpFromDate, dtpToDate})
        connect(picker, &QDateEdit::dateChanged, this, &TfEnterCommentsForDateRange::PickersChanged);
    for (QTimeEdit* picker : {dtpFromTime, dtpToTime})
        connect(picker, &QTimeEdit::timeChanged, this, &TfEnterCommentsForDateRange::PickersChanged);
}

TValidationResult TfEnterCommentsForDateRange::Validate(QString& message)
{
    const QString separator = QStringLiteral("\r\r");
    TValidationResult result = vrAccept;
    // Adds one complaint and turns the result to refusal; later checks still run, so the user gets
    // the whole list in one message.
    auto refuse = [&](const QString& text) {
        message = AppendWithSeparator(message, text, separator);
        result = vrRefuse;
    };
    // Equal moments are refused as well, so an accepted range has some length. Written as a
    // negated comparison, it refuses whatever is not clearly later.
    if (!(GetEndDate() > GetStartDate()))
        refuse(QStringLiteral("Please ensure the End Date is after the start date."));
    if (GetUserName().isEmpty())
        refuse(QStringLiteral("Please enter your name."));
    if (GetComment().isEmpty())
        refuse(QStringLiteral("Please enter a comment."));
    // Missing dates alone give a warning, which the user can override. For example, accept with
    // warn gives warn and leads to the question, while a refusal from above stays a refusal and
    // the hint is just added to its message.
    if (!DatesAdded) {
        message =
            AppendWithSeparator(message,
                                QStringLiteral("You have not added the dates to the text of the comment. "
                                               "This is not ") +
                                    QStringLiteral("compulsory, but is usually a good idea."),
                                separator);
        result = CombineValidation(result, vrWarn);
    }
    return result;
}

TDateTime TfEnterCommentsForDateRange::GetStartDate() const
{
    return Joined(dtpFromDate, dtpFromTime);
}

void TfEnterCommentsForDateRange::SetStartDate(TDateTime value)
{
    // Date and time are set one after the other, so each can send its own change signal, with a
    // mixed value in between.
    dtpFromDate->setDate(ToQDate(value));
    dtpFromTime->setTime(ToQTime(value));
}

TDateTime TfEnterCommentsForDateRange::GetEndDate() const
{
    return Joined(dtpToDate, dtpToTime);
}

void TfEnterCommentsForDateRange::SetEndDate(TDateTime value)
{
    dtpToDate->setDate(ToQDate(value));
    dtpToTime->setTime(ToQTime(value));
}

QString TfEnterCommentsForDateRange::GetComment() const
{
    return mComments->toPlainText();
}

void TfEnterCommentsForDateRange::SetComment(const QString& text)
{
    mComments->setPlainText(text);
}

QString TfEnterCommentsForDateRange::GetUserName() const
{
    return edtName->text();
}

void TfEnterCommentsForDateRange::SetUserName(const QString& name)
{
    edtName->setText(name);
}

bool TfEnterCommentsForDateRange::GetExclude() const
{
    return cbExclude->isChecked();
}

void TfEnterCommentsForDateRange::SetExclude(bool value)
{
    cbExclude->setChecked(value);
}

void TfEnterCommentsForDateRange::OKBtnClick()
{
    QString message;
    const TValidationResult result = Validate(message);
    // The separator is the one Validate puts between its messages, so the question follows in the
    // same spacing.
    ConfirmValidation(*this, result, message, QStringLiteral("\r\r"),
                      QStringLiteral("Do you wish to save the comment anyway?"));
}

void TfEnterCommentsForDateRange::sbAddDatesClick()
{
    // Remembered until the dialog is hidden; it silences the hint in Validate.
    DatesAdded = true;
    // The text goes in at the cursor, replacing a selection if there is one, and the focus then
    // returns so that typing can go on behind it.
    mComments->insertPlainText(DateRangeToWords(GetStartDate(), GetEndDate(), true, false,
                                                QStringLiteral("mmmm"), QStringLiteral("yyyy")));
    mComments->setFocus();
}

void TfEnterCommentsForDateRange::lbSuggestedDatesClick()
{
    const int row = lbSuggestedDates->currentRow();
    TVornDateRangeList* ranges = GetSuggestedRanges();
    // Row -1 means that nothing is highlighted. The upper check matters because the widget keeps
    // its rows after hideEvent has emptied the ranges.
    if (row < 0 || row >= ranges->GetCount())
        return;
    const TVornDateRangeReadOnly* range = ranges->GetDateRange(row);
    // Without the flag, PickersChanged would search with a half-changed range after each step and
    // drop the highlight. With two equal suggestions it would also end on the first one, even if
    // the second was clicked.
    FFilling = true;
    SetStartDate(range->GetStartDate());
    SetEndDate(range->GetEndDate());
    FFilling = false;
}

void TfEnterCommentsForDateRange::PickersChanged()
{
    if (FFilling)
        return;
    const TDateTime start = GetStartDate();
    const TDateTime end = GetEndDate();
    TVornDateRangeList* ranges = GetSuggestedRanges();
    int found = -1;
    // Stops at the first match, so of equal suggestions the upper one is highlighted.
    for (int i = 0; i < ranges->GetCount() && found < 0; ++i) {
        const TVornDateRangeReadOnly* range = ranges->GetDateRange(i);
        if (SameDateTime(range->GetStartDate(), start) && SameDateTime(range->GetEndDate(), end))
            found = i;
    }
    // Without a match the row is -1, which clears the highlight: the pickers then hold a range of
    // the user's own.
    lbSuggestedDates->setCurrentRow(found);
}

void TfEnterCommentsForDateRange::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    // The rows are rebuilt at each showing and in the order of the ranges, because a row number is
    // used directly as the index of its range.
    lbSuggestedDates->clear();
    TVornDateRangeList* ranges = GetSuggestedRanges();
    for (int i = 0; i < ranges->GetCount(); ++i)
        lbSuggestedDates->addItem(ranges->GetDateRange(i)->GetText());
    if (ranges->GetCount() > 0) {
        lbSuggestedDates->setCurrentRow(0);
        // Called by hand, as setting the row does not count as a click. The first suggestion thus
        // replaces dates set before showing; these remain only when there are no suggestions.
        lbSuggestedDatesClick();
    }
    mComments->setFocus();
}

void TfEnterCommentsForDateRange::hideEvent(QHideEvent* event)
{
    // Clears what belongs to one use of the dialog, so the next one does not start with old
    // suggestions or with the dates counted as added. The name, comment and check box are kept.
    GetSuggestedRanges()->Clear();
    DatesAdded = false;
    TVornForm::hideEvent(event);
}
