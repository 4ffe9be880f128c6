/*
 * Builds the window for adding standard events to a record and moves a TSetEventsOptions into its
 * controls and back. The constructor makes the tabs and sets starting values, which LoadOptions
 * overwrites. TSetEventOptionsDialog drives the window for a caller: LoadOptions, then Execute,
 * then SaveOptions when the result is mrOK. The same form has to serve all three calls, so it is
 * held in FForm from the first of them until SaveOptions, a result other than mrOK or the
 * destructor releases it.
 */
#include "ufSetEventOptions.h"

#include "HelpPages.h"
#include "IntegerEdit.h"
#include "personaldetailsfile.h"
#include "sxstrings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
QString Shown(const char* text)
{
    return ShownText(QString::fromUtf8(text));
}

// Takes the time of day alone, so a date in the value does not reach the picker.
QTime TimeOfDay(TDateTime value)
{
    int hour, minute, second, msec;
    DecodeTime(value, hour, minute, second, msec);
    return QTime(hour, minute, second, msec);
}

// The way back from TimeOfDay: only the four parts of the time are encoded, and the date the
// picker also holds is left behind.
TDateTime TimeOfPicker(const QDateTimeEdit* picker)
{
    const QTime time = picker->time();
    return EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

// Hands the same widget back, so that one expression can make it, name it and store it in its
// member with its own type.
template <class T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
} // namespace

// A pair of arrow buttons for a number box. It keeps no number of its own: the box holds the only
// copy, so the box must live as long as the buttons are used.
TUpDown::TUpDown(TNumericEdit* associate, QWidget* parent) : QWidget(parent), FAssociate(associate)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Up = new QToolButton(this);
    Up->setArrowType(Qt::UpArrow);
    Down = new QToolButton(this);
    Down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {Up, Down}) {
        // A button held down repeats its click, and each click is one step.
        button->setAutoRepeat(true);
        button->setFixedSize(16, 11);
        layout->addWidget(button);
    }
    connect(Up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(Down, &QToolButton::clicked, this, [this] { Step(-1); });
}

// Read from the box each time, so a step starts from what the user has typed there.
int TUpDown::GetPosition() const
{
    return FAssociate->GetIntegerValue();
}

void TUpDown::SetPosition(int value)
{
    // The limits are applied here for steps and loaded values alike: a step up from Max asks for
    // Max + 1 and leaves Max.
    FAssociate->SetIntegerValue(qBound(Min, value, Max));
}

void TUpDown::Step(int by)
{
    SetPosition(GetPosition() + by);
}

TfSetEventOptions::TfSetEventOptions(QWidget* parent) : TVornForm(parent)
{
    setWindowTitle(Shown("Add Standard Event Times"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);
    pcOptions = new QTabWidget(this);
    layout->addWidget(pcOptions);

    // General: how the events combine with those already there.
    auto* general = new QWidget(pcOptions);
    auto* generalLayout = new QVBoxLayout(general);
    rbaddalways = Named(new QRadioButton(Shown("Always add events"), general), "rbaddalways");
    rbaddwhennomatch = Named(
        new QRadioButton(Shown("Only add an event when the day does not already have an event of that kind"),
                         general),
        "rbaddwhennomatch");
    rbaddwhennoevents =
        Named(new QRadioButton(Shown("Only add events when the day has no other events"), general),
              "rbaddwhennoevents");
    // The group makes the three modes exclude one another. SaveOptions relies on this, as it tests
    // two of them and takes the third for granted.
    auto* addModes = new QButtonGroup(general);
    for (QRadioButton* button : {rbaddalways, rbaddwhennomatch, rbaddwhennoevents}) {
        addModes->addButton(button);
        generalLayout->addWidget(button);
    }
    generalLayout->addStretch();
    pcOptions->addTab(general, Shown("General"));

    // Work days: the days of the week, or a pattern of work days then rest days, and the exposure.
    auto* work = new QWidget(pcOptions);
    auto* workLayout = new QVBoxLayout(work);
    auto* explanation =
        new QLabel(Shown("Work events are added for a given number of conseuctive \"work\" days, "
                         "followed by a break of a given number of \"rest\" days"),
                   work);
    explanation->setWordWrap(true);
    workLayout->addWidget(explanation);
    rbdaysofweek =
        Named(new QRadioButton(Shown("Add work events to certain days of the week"), work), "rbdaysofweek");
    rbsequence = Named(new QRadioButton(Shown("Add work events in a pattern"), work), "rbsequence");
    auto* patterns = new QButtonGroup(work);
    patterns->addButton(rbdaysofweek);
    patterns->addButton(rbsequence);

    workLayout->addWidget(rbdaysofweek);
    auto* days = new QGroupBox(Shown("Which days of the week shall I add work events?"), work);
    auto* daysLayout = new QGridLayout(days);
    // Addresses of the members, so that the loop can store each new box in its own member. The
    // three arrays must keep the same order, since one index serves them all.
    QCheckBox** boxes[] = {&cbmonday, &cbtuesday,  &cbwednesday, &cbthursday,
                           &cbfriday, &cbsaturday, &cbsunday};
    const char* dayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    const char* boxNames[] = {"cbmonday", "cbtuesday",  "cbwednesday", "cbthursday",
                              "cbfriday", "cbsaturday", "cbsunday"};
    for (int i = 0; i < 7; ++i) {
        *boxes[i] = Named(new QCheckBox(Shown(dayNames[i]), days), boxNames[i]);
        // The grid fills downwards, four to a column: Monday (0) goes to row 0, column 0, Friday
        // (4) to row 0, column 1, and Sunday (6) to row 2, column 1.
        daysLayout->addWidget(*boxes[i], i % 4, i / 4);
    }
    workLayout->addWidget(days);

    workLayout->addWidget(rbsequence);
    auto* counts = new QGridLayout;
    // Makes one row of a number box, its arrows and its caption. The box and the arrows are passed
    // as references to the members, which are unset until this runs, and the box comes first
    // because the arrows are built on it.
    auto countRow = [&](int row, TNumericEdit*& edit, TUpDown*& upDown, const char* editName,
                        const char* upDownName, const char* caption) {
        edit = Named(new TNumericEdit(work), editName);
        edit->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
        upDown = Named(new TUpDown(edit, work), upDownName);
        auto* label = new QLabel(Shown(caption), work);
        label->setBuddy(edit);
        auto* box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(edit);
        box->addWidget(upDown);
        counts->addLayout(box, row, 0);
        counts->addWidget(label, row, 1);
    };
    countRow(0, nework, udwork, "nework", "udwork", "Consectutive \"Work\" days");
    countRow(1, nerest, udrest, "nerest", "udrest", "Consectutive \"Rest\" days");
    // The empty third column takes the spare width, which keeps the captions next to their boxes.
    counts->setColumnStretch(2, 1);
    workLayout->addLayout(counts);

    auto* exposure =
        new QGroupBox(Shown("Set the work exposure for work events (leave blank for the default)"), work);
    auto* exposureLayout = new QVBoxLayout(exposure);
    edtExposure = Named(new QLineEdit(exposure), "edtExposure");
    exposureLayout->addWidget(edtExposure);
    workLayout->addWidget(exposure);
    workLayout->addStretch();
    pcOptions->addTab(work, Shown("Work Days"));

    pcOptions->addTab(TimePage(dtpWake, cbWakeUp, QStringLiteral("Add wake events"), cbremovewake,
                               QStringLiteral("Remove Existing Wake events")),
                      Shown("Wake Up"));
    // This page is kept in a variable because it gets one more box than the other three time
    // pages.
    QWidget* startPage = TimePage(dtpStart, cbStartWork, QStringLiteral("Add Start Work Events"),
                                  cbremovestartwork, QStringLiteral("Remove Existing Start Work events"));
    cbstartafterwake =
        Named(new QCheckBox(Shown("Or after the wake event if it is later"), startPage), "cbstartafterwake");
    // TimePage gives its page a QVBoxLayout, which the cast depends on. Index 0 there is the row
    // with the time, so index 1 puts this box between the time and the add box.
    static_cast<QVBoxLayout*>(startPage->layout())->insertWidget(1, cbstartafterwake);
    pcOptions->addTab(startPage, Shown("Start Work"));
    pcOptions->addTab(TimePage(dtpEnd, cbEndWork, QStringLiteral("Add End Work Events"), cbremoveendwork,
                               QStringLiteral("Remove Existing End Work events")),
                      Shown("End Work"));
    pcOptions->addTab(TimePage(dtpBed, cbGoToBed, QStringLiteral("Add Go To Bed Events"), cbremovebed,
                               QStringLiteral("Remove Existing Go To Bed events")),
                      Shown("Go To Bed"));
    // TimePage does not name what it makes. The names can be set only after its four calls,
    // because the list copies the pointers as they are at this point.
    for (auto [box, name] : {std::pair{cbWakeUp, "cbWakeUp"},
                             {cbStartWork, "cbStartWork"},
                             {cbEndWork, "cbEndWork"},
                             {cbGoToBed, "cbGoToBed"},
                             {cbremovewake, "cbremovewake"},
                             {cbremovestartwork, "cbremovestartwork"},
                             {cbremoveendwork, "cbremoveendwork"},
                             {cbremovebed, "cbremovebed"}})
        box->setObjectName(QLatin1String(name));
    for (auto [picker, name] :
         {std::pair{dtpWake, "dtpWake"}, {dtpStart, "dtpStart"}, {dtpEnd, "dtpEnd"}, {dtpBed, "dtpBed"}})
        picker->setObjectName(QLatin1String(name));

    auto* buttons = new QHBoxLayout;
    bhelp = CreateHelpButton(this);
    buttons->addWidget(bhelp);
    buttons->addStretch();
    btnOK = new QPushButton(Shown("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Shown("Cancel"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Execute hands this result on, and anything but mrOK makes it release the form.
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    // The design values.
    rbaddalways->setChecked(true);
    // Saturday and Sunday stay unchecked, as do the remove boxes and the box for starting after
    // the wake event.
    for (QCheckBox* day : {cbmonday, cbtuesday, cbwednesday, cbthursday, cbfriday})
        day->setChecked(true);
    rbdaysofweek->setChecked(true);
    // The number lands in the box nework, which is where SaveOptions reads it.
    udwork->SetPosition(3);
    udrest->SetPosition(3);
    dtpWake->setTime(QTime(8, 0));
    dtpStart->setTime(QTime(9, 0));
    dtpEnd->setTime(QTime(17, 0));
    dtpBed->setTime(QTime(22, 0));
    for (QCheckBox* add : {cbWakeUp, cbStartWork, cbEndWork, cbGoToBed})
        add->setChecked(true);
}

// Builds a page with a time, an add box and a remove box, and stores the three controls through
// its reference parameters. The caller adds the page to the tabs. A change in the order of the
// layout also affects the constructor, which inserts a box into the start work page by index.
QWidget* TfSetEventOptions::TimePage(QDateTimeEdit*& picker, QCheckBox*& add, const QString& addCaption,
                                     QCheckBox*& remove, const QString& removeCaption)
{
    auto* page = new QWidget(pcOptions);
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(Shown("At this time:"), page);
    picker = new QDateTimeEdit(page);
    picker->setDisplayFormat(QStringLiteral("HH:mm"));
    label->setBuddy(picker);
    row->addWidget(label);
    row->addWidget(picker);
    row->addStretch();
    layout->addLayout(row);
    add = new QCheckBox(ShownText(addCaption), page);
    remove = new QCheckBox(ShownText(removeCaption), page);
    layout->addWidget(add);
    layout->addWidget(remove);
    layout->addStretch();
    return page;
}

void TfSetEventOptions::showEvent(QShowEvent* event)
{
    // Set at each showing, so a form that is shown again has the link to this page too.
    SetHelpUrl(HelpPageLink(HelpPages::EventOptions));
    TVornForm::showEvent(event);
}

// Sets every control that SaveOptions reads, so nothing is left over from the starting values or
// an earlier use. A new option needs its line in both methods. Values outside the known ones still
// select a button: an AddMode other than 1 or 2 means adding always, and a UsePattern other than 0
// means the pattern.
void TfSetEventOptions::LoadOptions(const TSetEventsOptions& options)
{
    dtpWake->setTime(TimeOfDay(options.WakeTime));
    dtpStart->setTime(TimeOfDay(options.StartWorkTime));
    dtpEnd->setTime(TimeOfDay(options.EndWorkTime));
    dtpBed->setTime(TimeOfDay(options.BedTime));
    cbstartafterwake->setChecked(options.StartAfterWake);
    cbWakeUp->setChecked(options.AddWake);
    cbStartWork->setChecked(options.AddStartWork);
    cbEndWork->setChecked(options.AddEndWork);
    cbGoToBed->setChecked(options.AddBed);
    cbremovewake->setChecked(options.RemoveWake);
    cbremovestartwork->setChecked(options.RemoveStartWork);
    cbremoveendwork->setChecked(options.RemoveEndWork);
    cbremovebed->setChecked(options.RemoveBed);
    cbmonday->setChecked(options.Monday);
    cbtuesday->setChecked(options.Tuesday);
    cbwednesday->setChecked(options.Wednesday);
    cbthursday->setChecked(options.Thursday);
    cbfriday->setChecked(options.Friday);
    cbsaturday->setChecked(options.Saturday);
    cbsunday->setChecked(options.Sunday);
    // Goes through the arrows and not straight to the box, so the loaded count is held between Min
    // and Max.
    udwork->SetPosition(options.WorkDays);
    udrest->SetPosition(options.RestDays);
    (options.UsePattern != 0 ? rbsequence : rbdaysofweek)->setChecked(true);
    edtExposure->setText(options.Exposure);
    (options.AddMode == 1   ? rbaddwhennomatch
     : options.AddMode == 2 ? rbaddwhennoevents
                            : rbaddalways)
        ->setChecked(true);
}

// Writes each option from its control, whether or not the option applies at present: the weekdays
// are saved even while the pattern is selected, so a switch back finds them again.
void TfSetEventOptions::SaveOptions(TSetEventsOptions& options) const
{
    options.WakeTime = TimeOfPicker(dtpWake);
    options.StartWorkTime = TimeOfPicker(dtpStart);
    options.EndWorkTime = TimeOfPicker(dtpEnd);
    options.BedTime = TimeOfPicker(dtpBed);
    options.StartAfterWake = cbstartafterwake->isChecked();
    options.AddWake = cbWakeUp->isChecked();
    options.AddStartWork = cbStartWork->isChecked();
    options.AddEndWork = cbEndWork->isChecked();
    options.AddBed = cbGoToBed->isChecked();
    options.RemoveWake = cbremovewake->isChecked();
    options.RemoveStartWork = cbremovestartwork->isChecked();
    options.RemoveEndWork = cbremoveendwork->isChecked();
    options.RemoveBed = cbremovebed->isChecked();
    options.Monday = cbmonday->isChecked();
    options.Tuesday = cbtuesday->isChecked();
    options.Wednesday = cbwednesday->isChecked();
    options.Thursday = cbthursday->isChecked();
    options.Friday = cbfriday->isChecked();
    options.Saturday = cbsaturday->isChecked();
    options.Sunday = cbsunday->isChecked();
    options.WorkDays = nework->GetIntegerValue();
    options.RestDays = nerest->GetIntegerValue();
    // The two buttons exclude each other, so testing one is enough. A UsePattern loaded as any
    // value but 0 comes back as 1.
    options.UsePattern = rbdaysofweek->isChecked() ? 0 : 1;
    options.Exposure = edtExposure->text();
    // The same numbers as in LoadOptions: 1 for no event of that kind, 2 for no events at all, and
    // 0 when neither button is checked.
    options.AddMode = rbaddwhennomatch->isChecked() ? 1 : rbaddwhennoevents->isChecked() ? 2 : 0;
}

TSetEventOptionsDialog::~TSetEventOptionsDialog()
{
    // Covers a caller that loads the options but never runs or saves them, and one that stops
    // after mrOK.
    Release();
}

// May be called repeatedly: the pointer is cleared, so a second call has nothing to release and
// the next Form() fetches a form again.
void TSetEventOptionsDialog::Release()
{
    if (FForm)
        ReleaseCachedForm(FForm);
    FForm = nullptr;
}

// Fetches the form at first need and then returns the same one until Release, which is how the
// loaded values are still there in Execute and the user's choices in SaveOptions.
TfSetEventOptions* TSetEventOptionsDialog::Form()
{
    if (!FForm)
        FForm = TfSetEventOptions::GetCachedForm();
    return FForm;
}

void TSetEventOptionsDialog::LoadOptions(const TSetEventsOptions& options)
{
    Form()->LoadOptions(options);
}

// Meant to follow an Execute that returned mrOK. After another result the form has been released,
// and Form() would fetch one anew instead of using the one the user worked in.
void TSetEventOptionsDialog::SaveOptions(TSetEventsOptions& options)
{
    Form()->SaveOptions(options);
    // Only after the copy, because the controls are read from this form. The options must be
    // loaded again before another run.
    Release();
}

int TSetEventOptionsDialog::Execute(QWidget* owner)
{
    TfSetEventOptions* form = Form();
    CentreOnOwner(*form, owner);
    const int result = form->exec();
    form->hide();
    // After mrOK the form is kept, hidden, for SaveOptions to read. With any other result there is
    // nothing to save, so it goes back at once.
    if (result != mrOK)
        Release();
    return result;
}
