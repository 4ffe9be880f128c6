/*
 * Builds the date dialog and the two dialogs that ask what a paste inserts or a cut removes. The
 * shared constructor of TfSnippetSpace lays out two groups of radio buttons, and each derived
 * class supplies the texts, the direction and the starting choice. The derived classes own the
 * pointers to the movement buttons, while the base keeps FMoving so that GetChoice needs no
 * knowledge of the direction. The caller reads the result through GetChoice or GetDate after the
 * dialog has been accepted.
 */
#include "ufSnippetSpace.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

QRadioButton* Radio(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The row has no parent of its own; it gets one when the caller adds it to the form's layout. The
// stretch in front pushes both buttons to the right.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace

TfChooseDate::TfChooseDate(QWidget* parent) : TVornForm(parent)
{
    setObjectName(QStringLiteral("fChooseDate"));
    setWindowTitle(QStringLiteral("Please select date ..."));
    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    pages->addTab(page, QStringLiteral("General"));
    auto* label = new QLabel(QStringLiteral("Please choose date:"), page);
    dtpDate = new QDateEdit(page);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    // The long format follows the user's locale, so the order of day and month is not fixed here.
    dtpDate->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    label->setBuddy(dtpDate);
    auto* inner = new QVBoxLayout(page);
    inner->addWidget(label);
    inner->addWidget(dtpDate);
    inner->addStretch(1);
    btnOk = Button(this, "btnOk", QStringLiteral("&Ok"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("&Cancel"));
    btnOk->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(ButtonRow(btnOk, btnCancel));
    connect(btnOk, &QPushButton::clicked, this, &TfChooseDate::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfChooseDate::reject);
}

void TfChooseDate::SetDate(TDateTime date)
{
    int year = 0, month = 0, day = 0;
    // Only the calendar day goes into the box. A value of 5 March 14:30 comes back from GetDate as
    // 5 March with no time of day.
    DecodeDate(date, year, month, day);
    dtpDate->setDate(QDate(year, month, day));
}

TDateTime TfChooseDate::GetDate() const
{
    const QDate date = dtpDate->date();
    return EncodeDate(date.year(), date.month(), date.day());
}

// The references moving and still are bound to pointer members of the derived class, which are
// filled here before that class's own members are initialised. Those members must therefore have
// no default initialiser: one such as "= nullptr" would run after this constructor and wipe the
// button out.
TfSnippetSpace::TfSnippetSpace(QWidget* parent, const QString& caption, const QString& spaceGroup,
                               const QString& kindGroup, QRadioButton*& moving, const QString& movingText,
                               QRadioButton*& still, bool movingFirst)
    : TVornForm(parent)
{
    setWindowTitle(caption);
    auto* space = new QGroupBox(spaceGroup, this);
    // Radio buttons exclude each other among those with the same parent, so the separate group
    // boxes keep the movement choice independent of the kinds.
    moving = Radio(space, movingFirst ? "rbForward" : "rbBackward", movingText);
    still = Radio(space, "rbNoMove", QStringLiteral("Do not move Cells"));
    FMoving = moving;
    auto* spaceLayout = new QVBoxLayout(space);
    // The choice that the derived dialog starts with is placed on top: moving for an insert, not
    // moving for a removal.
    spaceLayout->addWidget(movingFirst ? moving : still);
    spaceLayout->addWidget(movingFirst ? still : moving);
    auto* kinds = new QGroupBox(kindGroup, this);
    rbeventsandreadings = Radio(kinds, "rbeventsandreadings", QStringLiteral("Events and Readings"));
    rbreadings = Radio(kinds, "rbreadings", QStringLiteral("Readings Only"));
    rbevents = Radio(kinds, "rbevents", QStringLiteral("Events Only (W, S, E, B)"));
    auto* kindLayout = new QVBoxLayout(kinds);
    kindLayout->addWidget(rbeventsandreadings);
    kindLayout->addWidget(rbreadings);
    kindLayout->addWidget(rbevents);
    btnOK = Button(this, "btnOK", QStringLiteral("OK"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("Cancel"));
    btnOK->setDefault(true);
    auto* groups = new QHBoxLayout;
    groups->addWidget(space);
    groups->addWidget(kinds);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(ButtonRow(btnOK, btnCancel));
    // Only the kind is preset here; each derived constructor checks its own movement button
    // afterwards.
    rbeventsandreadings->setChecked(true);
    connect(btnOK, &QPushButton::clicked, this, &TfSnippetSpace::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfSnippetSpace::reject);
}

TSnippetChoice TfSnippetSpace::GetChoice() const
{
    TSnippetChoice choice;
    // "Readings Only" gives Events false and Readings true, while "Events and Readings" gives true
    // for both. As one kind is checked from the start and a click can only move the check, at
    // least one of the two flags is true.
    choice.MoveSpace = FMoving->isChecked();
    choice.Events = rbevents->isChecked() || rbeventsandreadings->isChecked();
    choice.Readings = rbreadings->isChecked() || rbeventsandreadings->isChecked();
    return choice;
}

TfInsertPasteSpace::TfInsertPasteSpace(QWidget* parent)
    : TfSnippetSpace(parent, QStringLiteral("Insert"), QStringLiteral("Insert"), QStringLiteral("Paste"),
                     rbForward, QStringLiteral("Move cells forward"), rbNoMove, true)
{
    setObjectName(QStringLiteral("fInsertPasteSpace"));
    // Set once, at construction. There is no reset on showing, so a reused dialog opens with the
    // last choices.
    rbForward->setChecked(true);
}

TfCutRemoveSpace::TfCutRemoveSpace(QWidget* parent)
    : TfSnippetSpace(parent, QStringLiteral("Remove"), QStringLiteral("Remove"), QStringLiteral("Delete"),
                     rbBackward, QStringLiteral("Move cells backward"), rbNoMove, false)
{
    setObjectName(QStringLiteral("fCutRemoveSpace"));
    rbNoMove->setChecked(true);
}

void TfCutRemoveSpace::showEvent(QShowEvent* event)
{
    // Reset on showing and not just at construction, because the same dialog may be shown again. A
    // removal that moves cells then has to be chosen anew each time. Both checks are made before
    // the inherited handler runs.
    rbNoMove->setChecked(true);
    rbeventsandreadings->setChecked(true);
    TfSnippetSpace::showEvent(event);
}
