/*
 * Edits the demographic header of a spirometry record on a working copy, so Cancel leaves the
 * caller's record as it was. EditHeaderData takes a cached dialog, EditRecord makes the copy and
 * runs the dialog, FormShow fills the controls from the copy, and OK writes the controls into it;
 * the copy then goes back to the source if it needs saving. Names, treatments and development sets
 * wait in the controls until OK, while work exposures and calculated predicted values go into the
 * copy at once. FWorkingRecord exists only while EditRecord runs, so the handlers test it for
 * null.
 */
#include "uHeaderDataEntry.h"

#include "Demographic.h"
#include "HelpPages.h"
#include "IntegerEdit.h"
#include "MultiLineComboBox.h"
#include "VornListBox.h"
#include "interpretation.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxdataset.h"
#include "sxformat.h"
#include "sxinputquery.h"
#include "sxmessagebox.h"
#include "uAddWorkExposure.h"
#include "uCalculateSerix2bScore.h"
#include "ufEPRSelectValue.h"
#include "ufrAgents.h"
#include "ufrJobs.h"
#include "uspirometryrecord.h"
#include "workexposures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace
{
const QString TreatmentPrompt = QStringLiteral("Treatment:");
const QString DevelopmentSetPrompt = QStringLiteral("Development Set:");
// The kinds open the message about a duplicate, which then reads for instance "Treatment: Oral
// Steroids, has already been entered".
const QString TreatmentKind = QStringLiteral("Treatment: ");
const QString DevelopmentSetKind = QStringLiteral("Set: ");
const QString PredictedsMessage =
    QStringLiteral("The age, sex and height must be entered to calculate the predicted values.");
// Item data under this role carries an exposure's colour as an int from ShowWorkExposures to the
// delegate's paint. Qt leaves the roles from Qt::UserRole up to the application.
constexpr int ColourRole = Qt::UserRole + 1;

QLabel* NewLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Returns the widget in its own type, so creating, naming and assigning it fit in one expression
// without a cast.
template <class W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QAction* NewAction(const QString& text, QObject* parent, const char* name)
{
    auto* action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

// The button takes its caption and enabled state from the action and triggers it on a click, so
// the Update methods need to switch the action alone.
QToolButton* ActionButton(QAction* action, QWidget* parent, const char* name)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setDefaultAction(action);
    button->setMinimumWidth(64);
    return button;
}

// Gives the texts in row order, in the same form as StringsOf gives a stored list, so
// ReplaceStrings can compare the two.
QStringList Lines(const QListWidget& list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

// Replaces the strings with the lines when they differ, so that an untouched list changes nothing.
void ReplaceStrings(TVornStringList& strings, const QStringList& lines)
{
    // The comparison covers count, order and case, so a line renamed from "oral steroids" to "Oral
    // Steroids" is a difference and the list is rewritten.
    if (StringsOf(strings) == lines)
        return;
    strings.Clear();
    for (const QString& line : lines)
        strings.Add(line);
}

// Gives the first row whose text matches in any letter case, or -1. AddToList treats a row found
// here as a duplicate.
int FindIgnoringCase(const QListWidget& list, const QString& text)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A work exposure's line: a black-edged square of its colour as high as the row less 2, 1 pixel in from
// the left and the top, and the name 4 pixels right of it.
class TWorkExposureDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view hands the same painter to one row after another, so the pen and brush set here
        // must not leak into the next row.
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        // The base class's paint is not called, so the selected or plain background has to be
        // filled here.
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        const QRect r = option.rect;
        // For a row at x 0, 20 high and 200 wide, the side is 18, the square covers pixels 1 to 18
        // and the text starts at 23. The text is 200 - 18 - 6 = 176 wide, so it ends at pixel 198
        // and leaves one pixel free on the right.
        const int side = r.height() - 2;
        const QRect square(r.left() + 1, r.top() + 1, side, side);
        painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter->setBrush(ColorToQColor(index.data(ColourRole).toInt()));
        // drawRect with a pen 1 pixel wide paints one pixel more than the rectangle's width and
        // height. Taking 1 off each keeps a square of 18 within its 18 pixels.
        painter->drawRect(square.adjusted(0, 0, -1, -1));
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        const QRect text(square.right() + 1 + 4, r.top(), r.width() - side - 6, r.height());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    // paint derives the square from the row height, so the row needs a lower limit. A font 16 high
    // gives a row of at least 20, and with it a square of 18.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 4));
        return size;
    }
};
} // namespace

// Copies the strings out, so the result does not follow later changes of the list.
QStringList StringsOf(const TVornStringListReadOnly& list)
{
    QStringList strings;
    for (int i = 0; i < list.GetCount(); ++i)
        strings << list.GetString(i);
    return strings;
}

// Each caption is both the menu entry and the text that goes into the treatment list and, on OK,
// into the record. Rewording one changes what is stored, and the duplicate check then no longer
// matches records that hold the earlier wording.
const QStringList TfHeaderDataEntry::TreatmentCaptions = {
    QStringLiteral("No Treatment"),
    QStringLiteral("Inhaled short acting b-agonist"),
    QStringLiteral("Inhaled long acting b-agonist"),
    QStringLiteral("Inhaled Steroids"),
    QStringLiteral("Oral Steroids"),
    QStringLiteral("Nasal Steroids"),
    QStringLiteral("Inhaled Anti-Cholinergic Bronchodialtor"),
    QStringLiteral("Oral Anti-Cholinergic Bronchodilator"),
    QStringLiteral("Inhaled Cromoglycate Therapy"),
    QStringLiteral("Oral Leukotriene Antagonists"),
    QStringLiteral("Beta Blockers"),
};

TfHeaderDataEntry::TfHeaderDataEntry(QWidget* parent) : TVornForm(parent)
{
    setObjectName(QStringLiteral("fHeaderDataEntry"));
    setWindowTitle(QStringLiteral("Patient Demographics"));
    SetHelpUrl(HelpPageLink(HelpPages::RecordHeader));

    // The actions come before the pages because the page builders pass them to ActionButton and to
    // the treatment menu. Built the other way round, the pages would get pointers that are not yet
    // set.
    actnSave = NewAction(QStringLiteral("&OK"), this, "actnSave");
    actnAddWE = NewAction(QStringLiteral("Add"), this, "actnAddWE");
    actnRenameWE = NewAction(QStringLiteral("Edit"), this, "actnRenameWE");
    actnRemoveWE = NewAction(QStringLiteral("Remove"), this, "actnRemoveWE");
    actnAddT = NewAction(QStringLiteral("Other (please specify)"), this, "actnAddT");
    actnRenameT = NewAction(QStringLiteral("Rename"), this, "actnRenameT");
    actnRemoveT = NewAction(QStringLiteral("Remove"), this, "actnRemoveT");
    actnDropDownTreatment = NewAction(QStringLiteral("Add"), this, "actnDropDownTreatment");
    actnAddTreatmentEPR = NewAction(QStringLiteral("Add"), this, "actnAddTreatmentEPR");
    actnDropDownDS = NewAction(QStringLiteral("Add"), this, "actnDropDownDS");
    actnAddDevSetEPR = NewAction(QStringLiteral("Add"), this, "actnAddDevSetEPR");
    actnRenameDS = NewAction(QStringLiteral("Rename"), this, "actnRenameDS");
    actnDeleteDS = NewAction(QStringLiteral("Remove"), this, "actnDeleteDS");
    actnChooseWorkplaceEPR = NewAction(QStringLiteral("Choose"), this, "actnChooseWorkplaceEPR");

    pcMain = Named(new QTabWidget(this), "pcMain");
    // addTab appends, so the order of these calls is the order of the tabs.
    BuildPatientPage();
    BuildRecordPage();
    BuildWorkplacePage();
    BuildReadingsPage();
    BuildFurtherUsePage();

    // A plain push button has no default action. It copies the action's text once here, and the
    // connections below pass its clicks to the action and the action's enabled state back to it.
    OKBtn = Named(new QPushButton(actnSave->text(), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelBtn");
    CancelBtn->setToolTip(QStringLiteral("Discard changes for current patient and close window"));
    bhelp = Named(CreateHelpButton(this), "bhelp");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bhelp);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcMain, 1);
    layout->addLayout(buttons);
    resize(560, 470);

    // The boxes exist only after the builders have run, and their entries must be in place before
    // a record is shown, because RecordToControls selects them by text or by index.
    FillPickLists();
    ShowEPRActions();
    // Long entries (the gold-standard reasons) wrap in their lists instead of widening the dialog.
    for (QComboBox* box : findChildren<QComboBox*>()) {
        // The search goes down the whole widget tree, so it takes in the combo boxes inside the
        // agent and job frames too. A box created after this point would miss the setting.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(16);
    }

    connect(OKBtn, &QPushButton::clicked, actnSave, &QAction::trigger);
    connect(actnSave, &QAction::triggered, this, [this] { actnSaveExecute(); });
    connect(actnSave, &QAction::changed, this, [this] { OKBtn->setEnabled(actnSave->isEnabled()); });
    connect(CancelBtn, &QPushButton::clicked, this, &TfHeaderDataEntry::CancelBtnClick);
    // editingFinished comes when the field is left or Enter is pressed, not at each keystroke, so
    // a half-typed date does not yet recalculate the age.
    connect(dtpDOB, &QDateEdit::editingFinished, this, &TfHeaderDataEntry::dtpDOBChange);
    connect(btnCalculate, &QPushButton::clicked, this, &TfHeaderDataEntry::btnCalculateClick);
    connect(btnCalculate2, &QPushButton::clicked, this, &TfHeaderDataEntry::btnCalculateClick);
    // activated reports a choice by the user and not a call of setCurrentIndex, so filling the
    // controls runs none of the combo box handlers. RecordToControls therefore calls
    // cbMeterTypeClick itself.
    connect(cbMeterType, &QComboBox::activated, this, &TfHeaderDataEntry::cbMeterTypeClick);
    connect(cbInstruction, &QComboBox::activated, this, &TfHeaderDataEntry::cbMeterTypeClick);
    connect(cbReadingTypes, &QComboBox::activated, this, &TfHeaderDataEntry::cbReadingTypesSelect);
    connect(actnAddWE, &QAction::triggered, this, &TfHeaderDataEntry::actnAddWEExecute);
    connect(actnRenameWE, &QAction::triggered, this, &TfHeaderDataEntry::actnRenameWEExecute);
    connect(actnRemoveWE, &QAction::triggered, this, &TfHeaderDataEntry::actnRemoveWEExecute);
    connect(actnAddT, &QAction::triggered, this, &TfHeaderDataEntry::actnAddTExecute);
    connect(actnRenameT, &QAction::triggered, this, &TfHeaderDataEntry::actnRenameTExecute);
    connect(actnRemoveT, &QAction::triggered, this, &TfHeaderDataEntry::actnRemoveTExecute);
    connect(actnDropDownTreatment, &QAction::triggered, this,
            &TfHeaderDataEntry::actnDropDownTreatmentExecute);
    connect(actnAddTreatmentEPR, &QAction::triggered, this, &TfHeaderDataEntry::actnAddTreatmentEPRExecute);
    connect(actnDropDownDS, &QAction::triggered, this, &TfHeaderDataEntry::sbAddDSClick);
    connect(actnAddDevSetEPR, &QAction::triggered, this, &TfHeaderDataEntry::actnAddDevSetEPRExecute);
    connect(actnRenameDS, &QAction::triggered, this, &TfHeaderDataEntry::sbEditDSClick);
    connect(actnDeleteDS, &QAction::triggered, this, &TfHeaderDataEntry::sbDeleteDSClick);
    connect(actnChooseWorkplaceEPR, &QAction::triggered, this,
            &TfHeaderDataEntry::actnChooseWorkplaceEPRExecute);
    // Edit, Rename and Remove work on a row, so their enabled state follows the selection in each
    // of the three lists.
    for (QListWidget* list : {static_cast<QListWidget*>(clbTreatments), static_cast<QListWidget*>(clbDevSets),
                              static_cast<QListWidget*>(clbWorkExposures)})
        connect(list, &QListWidget::itemSelectionChanged, this, &TfHeaderDataEntry::UpdateActions);
    // A double click does not pass through the button, so the action's state is worked out anew
    // and respected here.
    connect(clbWorkExposures, &QListWidget::itemDoubleClicked, this, [this] {
        actnRenameWEUpdate();
        if (actnRenameWE->isEnabled())
            actnRenameWEExecute();
    });
}

// As a member, FWorkingRecord would be destroyed before the child frames, which Qt deletes in the
// base class's destructor. Releasing it here makes the frames drop their pointers into it first.
TfHeaderDataEntry::~TfHeaderDataEntry()
{
    ReleaseWorkingRecord();
}

void TfHeaderDataEntry::BuildPatientPage()
{
    // Created without a parent: addTab makes the page a child of the tab widget, which then owns
    // it. The other page builders do the same.
    tsPatient = Named(new QWidget, "tsPatient");
    pcMain->addTab(tsPatient, QStringLiteral("Patient Info"));
    QWidget* p = tsPatient;
    lblFirstName = NewLabel(QStringLiteral("First &Name"), p, "lblFirstName");
    edtFirstName = Named(new QLineEdit(p), "edtFirstName");
    lblMiddleNames = NewLabel(QStringLiteral("Middle Names"), p, "lblMiddleNames");
    edtMiddleNames = Named(new QLineEdit(p), "edtMiddleNames");
    lblFamilyName = NewLabel(QStringLiteral("Family Name"), p, "lblFamilyName");
    edtFamilyName = Named(new QLineEdit(p), "edtFamilyName");
    lblPatientID = NewLabel(QStringLiteral("Patient &ID"), p, "lblPatientID");
    PatientID = Named(new QLineEdit(p), "PatientID");
    // Qt applies this limit to text set by code as well as to typed text.
    PatientID->setMaxLength(14);
    PatientID->setToolTip(QStringLiteral("The patient ID (maximum of 14 characters)"));
    lblDOB = NewLabel(QStringLiteral("Date of Birth"), p, "lblDOB");
    dtpDOB = Named(new QDateEdit(p), "dtpDOB");
    dtpDOB->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpDOB->setCalendarPopup(true);
    // 30/12/1899 is day 0 of the TDateTime count, so the lowest date the field accepts is the
    // value that DateOfBirthChanged treats as no date of birth.
    dtpDOB->setDateRange(QDate(1899, 12, 30), QDate(3000, 1, 1));
    lblAge = NewLabel(QStringLiteral("Age"), p, "lblAge");
    neAge = Named(new TNumericEdit(p), "neAge");
    neAge->SetMode(neetInteger);
    lblHeight = NewLabel(QStringLiteral("Height (m)"), p, "lblHeight");
    neHeight = Named(new TNumericEdit(p), "neHeight");
    neHeight->SetMode(neetFloat);
    neHeight->SetFloatFormat(QStringLiteral("%1.2f"));
    lblRace = NewLabel(QStringLiteral("Race"), p, "lblRace");
    cbRace = Named(new QComboBox(p), "cbRace");
    lblSex = NewLabel(QStringLiteral("Sex"), p, "lblSex");
    cbSex = Named(new QComboBox(p), "cbSex");
    btnCalculate2 = Named(new QPushButton(QStringLiteral("Calculate Predicteds"), p), "btnCalculate2");
    lblPatientNote = NewLabel(
        QStringLiteral("No personally identifiable details are ever sent to or stored on the Serix Server."),
        p, "lblPatientNote");
    lblPatientNote->setWordWrap(true);
    // The buddy gets the focus when the label's mnemonic is pressed, such as Alt+N for First
    // &Name.
    for (auto [label, buddy] : {std::pair<QLabel*, QWidget*>{lblFirstName, edtFirstName},
                                {lblMiddleNames, edtMiddleNames},
                                {lblFamilyName, edtFamilyName},
                                {lblPatientID, PatientID},
                                {lblDOB, dtpDOB},
                                {lblAge, neAge},
                                {lblHeight, neHeight},
                                {lblRace, cbRace},
                                {lblSex, cbSex}})
        label->setBuddy(buddy);

    auto* grid = new QGridLayout(p);
    int row = 0;
    for (auto [label, field] : {std::pair<QLabel*, QWidget*>{lblFirstName, edtFirstName},
                                {lblMiddleNames, edtMiddleNames},
                                {lblFamilyName, edtFamilyName},
                                {lblPatientID, PatientID},
                                {lblDOB, dtpDOB},
                                {lblAge, neAge},
                                {lblHeight, neHeight},
                                {lblRace, cbRace},
                                {lblSex, cbSex}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->addWidget(btnCalculate2, row++, 1, Qt::AlignLeft);
    grid->addWidget(lblPatientNote, row++, 0, 1, 2);
    // The nine fields take rows 0 to 8, the button row 9 and the note row 10. Row 11 is empty and
    // takes the spare height, which keeps the fields together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
}

void TfHeaderDataEntry::BuildRecordPage()
{
    tsrecord = Named(new QWidget, "tsrecord");
    pcMain->addTab(tsrecord, QStringLiteral("Record Info"));
    QWidget* p = tsrecord;
    lblTreatments = NewLabel(QStringLiteral("Treatments"), p, "lblTreatments");
    clbTreatments = Named(new TVornCheckListBox(p), "clbTreatments");
    lblTreatments->setBuddy(clbTreatments);
    pmTreatments = Named(new QMenu(p), "pmTreatments");
    // Each entry adds its own caption, which the lambda holds by value and so does not depend on
    // the loop variable when it runs.
    for (const QString& caption : TreatmentCaptions)
        pmTreatments->addAction(caption, this, [this, caption] { addTreatmentByCaption(caption); });
    // The last entry asks for a text of the user's own, for a treatment that has no caption.
    pmTreatments->addAction(actnAddT);
    tbAddTreatment = ActionButton(actnDropDownTreatment, p, "tbAddTreatment");
    tbAddTreatment->setMenu(pmTreatments);
    // The arrow part opens the menu by itself, and the main part triggers actnDropDownTreatment,
    // whose handler opens the same menu, so a click on either part does the same.
    tbAddTreatment->setPopupMode(QToolButton::MenuButtonPopup);
    sbaddtreatmentepr = ActionButton(actnAddTreatmentEPR, p, "sbaddtreatmentepr");
    sbRenameT = ActionButton(actnRenameT, p, "sbRenameT");
    sbDeleteT = ActionButton(actnRemoveT, p, "sbDeleteT");
    lblMeterType = NewLabel(QStringLiteral("Meter &Type"), p, "lblMeterType");
    cbMeterType = Named(new QComboBox(p), "cbMeterType");
    lblMeterName = NewLabel(QStringLiteral("&Meter Name (if Other)"), p, "lblMeterName");
    edtMeterName = Named(new QLineEdit(p), "edtMeterName");
    lblInstruction = NewLabel(QStringLiteral("Patient Instruction"), p, "lblInstruction");
    cbInstruction = Named(new QComboBox(p), "cbInstruction");
    cbHalfScale = Named(new QCheckBox(QStringLiteral("Show graphs at half normal scale"), p), "cbHalfScale");
    cbHalfScale->setTristate(true);
    lblConfound = NewLabel(QStringLiteral("Confounding factors"), p, "lblConfound");
    cbConfound = Named(new QComboBox(p), "cbConfound");
    lblExposures = NewLabel(QStringLiteral("Level of Exposure"), p, "lblExposures");
    // The level is free text offered a list, so a record's own text survives the dialog.
    cbExposures = Named(new QComboBox(p), "cbExposures");
    cbExposures->setEditable(true);
    cbExposures->setInsertPolicy(QComboBox::NoInsert);
    lblMeterType->setBuddy(cbMeterType);
    lblMeterName->setBuddy(edtMeterName);
    lblInstruction->setBuddy(cbInstruction);
    lblConfound->setBuddy(cbConfound);
    lblExposures->setBuddy(cbExposures);

    auto* treatmentButtons = new QVBoxLayout;
    for (QToolButton* b : {tbAddTreatment, sbaddtreatmentepr, sbRenameT, sbDeleteT})
        treatmentButtons->addWidget(b);
    treatmentButtons->addStretch(1);
    auto* grid = new QGridLayout(p);
    grid->addWidget(lblTreatments, 0, 0, 1, 2);
    grid->addWidget(clbTreatments, 1, 0, 1, 2);
    grid->addLayout(treatmentButtons, 1, 2);
    int row = 2;
    for (auto [label, field] : {std::pair<QLabel*, QWidget*>{lblMeterType, cbMeterType},
                                {lblMeterName, edtMeterName},
                                {lblInstruction, cbInstruction}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->addWidget(cbHalfScale, row++, 0, 1, 2);
    grid->addWidget(lblConfound, row, 0);
    grid->addWidget(cbConfound, row++, 1);
    grid->addWidget(lblExposures, row, 0);
    grid->addWidget(cbExposures, row++, 1);
    // Row 1 holds the treatments list, which takes the extra height when the dialog grows.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
}

void TfHeaderDataEntry::BuildWorkplacePage()
{
    tsWorkplace = Named(new QWidget, "tsWorkplace");
    pcMain->addTab(tsWorkplace, QStringLiteral("Workplace"));
    QWidget* p = tsWorkplace;
    lblWorkplace = NewLabel(QStringLiteral("Workplace"), p, "lblWorkplace");
    edtWorkplace = Named(new QLineEdit(p), "edtWorkplace");
    lblWorkplace->setBuddy(edtWorkplace);
    sbchooseworkplace = ActionButton(actnChooseWorkplaceEPR, p, "sbchooseworkplace");
    lblWorkExposures = NewLabel(QStringLiteral("Work Exposures"), p, "lblWorkExposures");
    clbWorkExposures = Named(new TVornCheckListBox(p), "clbWorkExposures");
    clbWorkExposures->setToolTip(QStringLiteral(
        "A list of the differeing types / levels of exposure that the patient can encounter at work"));
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    clbWorkExposures->setItemDelegate(new TWorkExposureDelegate(clbWorkExposures));
    lblWorkExposures->setBuddy(clbWorkExposures);
    btnAdd = ActionButton(actnAddWE, p, "btnAdd");
    btnRename = ActionButton(actnRenameWE, p, "btnRename");
    btnremove = ActionButton(actnRemoveWE, p, "btnremove");
    lblAgents = NewLabel(QStringLiteral("Agents"), p, "lblAgents");
    // The frames get their lists later, from ShowAgents and ShowJobs, since no working record
    // exists yet.
    frAgents = new TfrAgents(p);
    frJobs = new TfrJobs(p);
    lblWorkplaceNote =
        NewLabel(QStringLiteral("These details are stored on the Serix Server. Please leave out "
                                "any information that would identify an individual."),
                 p, "lblWorkplaceNote");
    lblWorkplaceNote->setWordWrap(true);

    auto* exposureButtons = new QVBoxLayout;
    for (QToolButton* b : {btnAdd, btnRename, btnremove})
        exposureButtons->addWidget(b);
    exposureButtons->addStretch(1);
    auto* left = new QGridLayout;
    left->addWidget(lblWorkExposures, 0, 0, 1, 2);
    left->addWidget(clbWorkExposures, 1, 0);
    left->addLayout(exposureButtons, 1, 1);
    left->addWidget(lblAgents, 2, 0, 1, 2);
    left->addWidget(frAgents, 3, 0, 1, 2);
    auto* workplace = new QHBoxLayout;
    workplace->addWidget(lblWorkplace);
    workplace->addWidget(edtWorkplace, 1);
    workplace->addWidget(sbchooseworkplace);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addWidget(frJobs, 2);
    auto* layout = new QVBoxLayout(p);
    layout->addLayout(workplace);
    layout->addLayout(columns, 1);
    layout->addWidget(lblWorkplaceNote);
}

// Each group sits in a frame of its own so that FormShow can hide it whole. Outside research mode
// the two advanced frames are hidden, the reading type stays at its first entry, and the predicted
// value shown is the one for that type.
void TfHeaderDataEntry::BuildReadingsPage()
{
    tsReadings = Named(new QWidget, "tsReadings");
    pcMain->addTab(tsReadings, QStringLiteral("Readings"));
    QWidget* p = tsReadings;
    pbasicmode = Named(new QFrame(p), "pbasicmode");
    lblPredicted = NewLabel(QStringLiteral("Predicted Value"), pbasicmode, "lblPredicted");
    nePredicted = Named(new TNumericEdit(pbasicmode), "nePredicted");
    lblPredicted->setBuddy(nePredicted);
    btnCalculate = Named(new QPushButton(QStringLiteral("Calculate Predicteds"), pbasicmode), "btnCalculate");
    auto* basic = new QHBoxLayout(pbasicmode);
    basic->addWidget(lblPredicted);
    basic->addWidget(nePredicted);
    basic->addWidget(btnCalculate);
    basic->addStretch(1);

    padvancedmode = Named(new QFrame(p), "padvancedmode");
    lblReadingTypes = NewLabel(QStringLiteral("Reading Type"), padvancedmode, "lblReadingTypes");
    cbReadingTypes = Named(new QComboBox(padvancedmode), "cbReadingTypes");
    lblReadingTypes->setBuddy(cbReadingTypes);
    auto* advanced = new QHBoxLayout(padvancedmode);
    advanced->addWidget(lblReadingTypes);
    advanced->addWidget(cbReadingTypes);
    advanced->addStretch(1);

    padvancedmode2 = Named(new QFrame(p), "padvancedmode2");
    lblRange = NewLabel(QStringLiteral("Acceptable Range"), padvancedmode2, "lblRange");
    neLowerRange = Named(new TNumericEdit(padvancedmode2), "neLowerRange");
    lblRangeTo = NewLabel(QStringLiteral("to"), padvancedmode2, "lblRangeTo");
    neUpperRange = Named(new TNumericEdit(padvancedmode2), "neUpperRange");
    lbl95 = NewLabel(QStringLiteral("Or leave blank to use the 95% Confidence Interval"), padvancedmode2,
                     "lbl95");
    // ShowConfidenceInterval fills the two 95% fields. They are for display: ReadingValuesToRecord
    // stores the predicted value and the acceptable range and does not read these.
    neLower95 = Named(new TNumericEdit(padvancedmode2), "neLower95");
    lbl95To = NewLabel(QStringLiteral("to"), padvancedmode2, "lbl95To");
    neUpper95 = Named(new TNumericEdit(padvancedmode2), "neUpper95");
    lblRange->setBuddy(neLowerRange);
    auto* ranges = new QGridLayout(padvancedmode2);
    ranges->addWidget(lblRange, 0, 0, 1, 3);
    ranges->addWidget(neLowerRange, 1, 0);
    ranges->addWidget(lblRangeTo, 1, 1);
    ranges->addWidget(neUpperRange, 1, 2);
    ranges->addWidget(lbl95, 2, 0, 1, 3);
    ranges->addWidget(neLower95, 3, 0);
    ranges->addWidget(lbl95To, 3, 1);
    ranges->addWidget(neUpper95, 3, 2);
    ranges->setColumnStretch(3, 1);

    // The panels stack at the top: basic, advanced, advanced-2.
    auto* layout = new QVBoxLayout(p);
    layout->addWidget(pbasicmode);
    layout->addWidget(padvancedmode);
    layout->addWidget(padvancedmode2);
    layout->addStretch(1);
}

void TfHeaderDataEntry::BuildFurtherUsePage()
{
    tsFurtherUse = Named(new QWidget, "tsFurtherUse");
    pcMain->addTab(tsFurtherUse, QStringLiteral("Further Use"));
    QWidget* p = tsFurtherUse;
    lblPosGS = NewLabel(QStringLiteral("Positive Gold Standard"), p, "lblPosGS");
    cbPosGS = Named(new TMultiLineComboBox(p), "cbPosGS");
    lblNegGS = NewLabel(QStringLiteral("Negative Gold Standard"), p, "lblNegGS");
    cbNegGS = Named(new TMultiLineComboBox(p), "cbNegGS");
    lblDevSets = NewLabel(QStringLiteral("Development Sets"), p, "lblDevSets");
    clbDevSets = Named(new TVornCheckListBox(p), "clbDevSets");
    lblPosGS->setBuddy(cbPosGS);
    lblNegGS->setBuddy(cbNegGS);
    lblDevSets->setBuddy(clbDevSets);
    sbAddDS = ActionButton(actnDropDownDS, p, "sbAddDS");
    sbadddsepr = ActionButton(actnAddDevSetEPR, p, "sbadddsepr");
    sbEditDS = ActionButton(actnRenameDS, p, "sbEditDS");
    sbDeleteDS = ActionButton(actnDeleteDS, p, "sbDeleteDS");

    auto* buttons = new QVBoxLayout;
    for (QToolButton* b : {sbAddDS, sbadddsepr, sbEditDS, sbDeleteDS})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* grid = new QGridLayout(p);
    grid->addWidget(lblPosGS, 0, 0, 1, 2);
    grid->addWidget(cbPosGS, 1, 0, 1, 2);
    grid->addWidget(lblNegGS, 2, 0, 1, 2);
    grid->addWidget(cbNegGS, 3, 0, 1, 2);
    grid->addWidget(lblDevSets, 4, 0, 1, 2);
    grid->addWidget(clbDevSets, 5, 0);
    grid->addLayout(buttons, 5, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(0, 1);
}

// Meter type, reading type, instruction, confounding factor and both gold standards are read back
// by casting the row number to an enumeration. Their entries must therefore keep the order of the
// enumeration's values, starting at 0 and without gaps. Sex and race are read back by text.
void TfHeaderDataEntry::FillPickLists()
{
    auto fill = [](QComboBox* box, const QStringList& entries) {
        box->clear();
        box->addItems(entries);
        box->setCurrentIndex(0);
    };
    QStringList entries;
    MeterTypesToStrings(entries, false);
    fill(cbMeterType, entries);
    ReadingTypesToStrings(entries);
    fill(cbReadingTypes, entries);
    RacesToStrings(entries, false);
    fill(cbRace, entries);
    InstructionTypesToStrings(entries, false);
    fill(cbInstruction, entries);
    // The list is emptied for this call because the race and instruction names would otherwise be
    // liable to end up among the sexes. The helpers around it are handed the list with the
    // previous entries still in it and are relied on to replace them.
    entries.clear();
    AddSexNames(entries, false);
    fill(cbSex, entries);
    ConfoundingFactorsToStrings(entries, false);
    fill(cbConfound, entries);
    PositiveGoldStandardReasonsToStrings(entries, false);
    fill(cbPosGS, entries);
    NegativeGoldStandardReasonsToStrings(entries, false);
    fill(cbNegGS, entries);
    // No enumeration stands behind these entries. The text itself is stored, so their order is
    // free.
    fill(cbExposures,
         {QStringLiteral("Unknown"), QStringLiteral("None"), QStringLiteral("Original"),
          QStringLiteral("Increased"), QStringLiteral("Decreased"), QStringLiteral("Unchanged")});
}

// The dialog comes from a cache and may still hold another patient's values, so its controls mean
// nothing until FormShow has filled them. The result stays mrCancel unless EditRecord returns
// another one.
int TfHeaderDataEntry::EditHeaderData(TSpirometryRecordContainer& record, const QString& userName)
{
    auto* dialog = GetCachedInstance<TfHeaderDataEntry>();
    dialog->SetUserName(userName);
    int result = mrCancel;
    RunThenClose([&] { result = dialog->EditRecord(record); }, [dialog] { dialog->HideAndRelease(); });
    return result;
}

// ---------------------------------------------------------------------------------------------------
// The virtual operations

void TfHeaderDataEntry::actnSaveExecute()
{
    // The controls must be in the copy before the modal result ends exec, because EditRecord looks
    // at the copy's NeedsSaving flag as soon as exec returns.
    ControlsToRecord(FWorkingRecord.get());
    SetModalResult(mrOK);
}

bool TfHeaderDataEntry::CanSave() const
{
    // Asks the source and not the copy, as the source is what OK would change. Between two edits
    // FSourceRecord is null and the answer is false.
    return FSourceRecord && !FSourceRecord->GetRecordReadOnly()->GetIsReadOnly();
}

// Most fields go to the record passed in, but date of birth, age, height, sex, race and the
// reading values go through helpers that write to FWorkingRecord. actnSaveExecute passes the
// working record, so there both are the same. A null record is ignored.
void TfHeaderDataEntry::ControlsToRecord(TSpirometryRecordContainer* record)
{
    if (!record)
        return;
    TDemographic* header = record->GetRecord()->GetDemographic();
    header->SetFirstName(edtFirstName->text());
    header->SetMiddleNames(edtMiddleNames->text());
    header->SetFamilyName(edtFamilyName->text());
    header->SetPatientID(PatientID->text());
    // An index of -1 means that the stored value had no entry in the list. Skipping it leaves that
    // value as it is, here and for the other boxes cast to an enumeration.
    if (cbMeterType->currentIndex() >= 0)
        header->SetMeterType(static_cast<TMeterType>(cbMeterType->currentIndex()));
    header->SetMeterName(edtMeterName->text());
    header->SetWorkplace(edtWorkplace->text());
    if (cbInstruction->currentIndex() >= 0)
        header->SetInstruction(static_cast<TInstructionType>(cbInstruction->currentIndex()));
    switch (cbHalfScale->checkState()) {
    case Qt::Unchecked:
        header->SetHalfScale(T3SNo);
        break;
    case Qt::Checked:
        header->SetHalfScale(T3SYes);
        break;
    default:
        header->SetHalfScale(T3SNotSure);
        break;
    }
    if (cbConfound->currentIndex() >= 0)
        header->SetConfoundingFactors(static_cast<TConfoundingFactor>(cbConfound->currentIndex()));
    if (cbPosGS->currentIndex() >= 0)
        header->SetPosGS(static_cast<TPositiveGoldStandardReason>(cbPosGS->currentIndex()));
    if (cbNegGS->currentIndex() >= 0)
        header->SetNegGS(static_cast<TNegativeGoldStandardReason>(cbNegGS->currentIndex()));
    header->SetExposure(cbExposures->currentText());
    // Puts the age that follows from the date of birth into neAge, from where PersonToRecord reads
    // it further down.
    DateOfBirthChanged();
    // The frame works on the job list that ShowJobs gave it, which belongs to the working record.
    // A different target record needs that list copied over afterwards.
    frJobs->SaveJobs();
    if (record != FWorkingRecord.get() && FWorkingRecord)
        header->GetJobs()->Assign(*FWorkingRecord->GetRecordReadOnly()->GetDemographic()->GetJobs());
    ReplaceStrings(*header->GetTreatments(), Lines(*clbTreatments));
    ReplaceStrings(*header->GetDevSets(), Lines(*clbDevSets));
    PersonToRecord();
    ReadingValuesToRecord();
}

// Stores the fields under FShownReadingType and not under the type chosen in the box: when a
// choice is reported, the box already holds the new type while the fields still hold the values of
// the old one.
void TfHeaderDataEntry::ReadingValuesToRecord()
{
    if (!FWorkingRecord)
        return;
    TDemographic* header = FWorkingRecord->GetRecord()->GetDemographic();
    // A number the user left alone is not written, so its rounded display does not replace the
    // stored value.
    if (Edited(nePredicted))
        header->SetPredicted(FShownReadingType, nePredicted->GetValue());
    if (Edited(neLowerRange))
        header->SetLowerRange(FShownReadingType, neLowerRange->GetValue());
    if (Edited(neUpperRange))
        header->SetUpperRange(FShownReadingType, neUpperRange->GetValue());
}

// Takes over the inputs of the prediction that have no handler of their own. It runs on OK and
// before a calculation.
void TfHeaderDataEntry::PersonToRecord()
{
    if (!FWorkingRecord)
        return;
    TDemographic* header = FWorkingRecord->GetRecord()->GetDemographic();
    header->SetAge(neAge->GetIntegerValue());
    if (Edited(neHeight))
        header->SetHeight(neHeight->GetFloatValue());
    // Sex and race are converted from the text shown, so the order of their lists does not matter.
    // A box without a selection leaves the stored value as it is.
    if (cbSex->currentIndex() >= 0)
        header->SetSex(TextToSex(cbSex->currentText()));
    if (cbRace->currentIndex() >= 0)
        header->SetRace(StringToRace(cbRace->currentText()));
}

void TfHeaderDataEntry::RecordToControls()
{
    if (!FWorkingRecord)
        return;
    const TDemographicReadOnly* header = FWorkingRecord->GetRecordReadOnly()->GetDemographic();
    edtFirstName->setText(header->GetFirstName());
    edtMiddleNames->setText(header->GetMiddleNames());
    edtFamilyName->setText(header->GetFamilyName());
    PatientID->setText(header->GetPatientID());
    // A text that is not in the list gives -1, which empties the box and makes ControlsToRecord
    // skip it.
    cbMeterType->setCurrentIndex(cbMeterType->findText(header->GetMeterTypeText()));
    // A record with a definite answer gets a box that toggles between yes and no. For the other
    // records the third state is switched on and shown, and ControlsToRecord turns it back into
    // T3SNotSure.
    if (header->GetHalfScale() == T3SYes || header->GetHalfScale() == T3SNo) {
        cbHalfScale->setTristate(false);
        cbHalfScale->setChecked(header->GetHalfScale() == T3SYes);
    } else {
        cbHalfScale->setTristate(true);
        cbHalfScale->setCheckState(Qt::PartiallyChecked);
    }
    edtMeterName->setText(header->GetMeterName());
    // Needs the meter type and the name to be set already: it clears the name unless the type is
    // one of the two "other" kinds, and it enables the field to match.
    cbMeterTypeClick();
    // A value beyond the list selects nothing: with 3 entries a stored 5 gives -1, and
    // ControlsToRecord then leaves the 5 alone.
    cbInstruction->setCurrentIndex(
        int(header->GetInstruction()) < cbInstruction->count() ? int(header->GetInstruction()) : -1);
    neAge->setText(Format(neAge->GetIntegerFormat(), {header->GetAge()}));
    const TDateTime dob = header->GetDOB();
    dtpDOB->setDate(DateTimeToQDate(dob));
    neAge->setEnabled(!(dob < Now()));
    ShowNumber(neHeight, Format(neHeight->GetFloatFormat(), {header->GetHeight()}));
    cbRace->setCurrentIndex(cbRace->findText(header->GetRaceText()));
    cbSex->setCurrentIndex(cbSex->findText(header->GetSexText()));
    edtWorkplace->setText(header->GetWorkplace());
    const int level = cbExposures->findText(header->GetExposure());
    cbExposures->setCurrentIndex(level);
    // Selecting an index overwrites the text of an editable box, and -1 empties it. The record's
    // own text therefore has to be set after the index.
    cbExposures->setEditText(header->GetExposure());
    cbConfound->setCurrentIndex(cbConfound->findText(header->GetConfoundingFactorsText()));
    cbPosGS->setCurrentIndex(int(header->GetPosGS()) < cbPosGS->count() ? int(header->GetPosGS()) : -1);
    cbNegGS->setCurrentIndex(int(header->GetNegGS()) < cbNegGS->count() ? int(header->GetNegGS()) : -1);
    ShowTreatments();
    ShowAgents();
    ShowWorkExposures();
    ShowDevelopmentSets();
    ShowJobs();
    ShowReadingTypeValues();
    UpdateActions();
}

// Derives the age from the date of birth and stores both in the working record. It runs when the
// date field is left, before a calculation and on OK.
void TfHeaderDataEntry::DateOfBirthChanged()
{
    if (!FWorkingRecord)
        return;
    const TDateTime picked = PickedDate();
    // With no date or a future one nothing is stored, and the age can be typed by hand. Today's
    // date passes, since it stands for midnight and is not later than now.
    if (picked == 0 || picked > Now()) {
        neAge->setEnabled(true);
        return;
    }
    TSpirometryRecord* record = FWorkingRecord->GetRecord();
    TDemographic* header = record->GetDemographic();
    header->SetDOB(picked);
    const TSpirometryListReadOnly* timeline = FWorkingRecord->GetRecordReadOnly()->GetTimeline();
    // The age is the one at the first reading and not today's, since the record describes the
    // patient at that time. The first timeline item is taken as the earliest; without readings
    // today's date stands in.
    const TDateTime first =
        timeline->GetCount() > 0 ? DateOf(timeline->GetTimelineItem(0)->GetDateTime()) : Date();
    // Whole years of 365.25 days, cut off and not rounded. From 15/06/1980 to 14/06/2020 there are
    // 14609 days, which is 39.997 years and gives 39; one day later 14610 / 365.25 is 40.
    const int age = int(std::trunc(std::fabs(double(first - picked)) / 365.25));
    header->SetAge(age);
    neAge->setText(Format(neAge->GetIntegerFormat(), {age}));
    // The age now follows from the date, so typing another one is blocked.
    neAge->setEnabled(false);
}

// Row i stands for exposure i of the record, and the edit and remove handlers pass the row on as
// that index. The list must therefore stay unsorted and be rebuilt after each change.
void TfHeaderDataEntry::ShowWorkExposures()
{
    clbWorkExposures->clear();
    if (FWorkingRecord) {
        const TWorkExposureListReadOnly* exposures =
            FWorkingRecord->GetRecordReadOnly()->GetDemographic()->GetInterpretation()->GetWorkExposures();
        for (int i = 0; i < exposures->GetCount(); ++i) {
            // Giving the list as parent inserts the item at its end.
            auto* item = new QListWidgetItem(exposures->GetItem(i)->GetName(), clbWorkExposures);
            item->setData(ColourRole, int(exposures->GetItem(i)->GetColour()));
        }
    }
    UpdateActions();
}

void TfHeaderDataEntry::ShowTreatments()
{
    RefillList(clbTreatments,
               FWorkingRecord
                   ? StringsOf(*FWorkingRecord->GetRecordReadOnly()->GetDemographic()->GetTreatments())
                   : QStringList());
}

// The frame gets the working record's own agent list and not a copy, so the pointer has to be
// withdrawn before that record is released.
void TfHeaderDataEntry::ShowAgents()
{
    frAgents->SetAgents(FWorkingRecord ? FWorkingRecord->GetRecord()->GetDemographic()->GetAgents()
                                       : nullptr);
    frAgents->RefreshAgents();
}

void TfHeaderDataEntry::ShowDevelopmentSets()
{
    RefillList(clbDevSets,
               FWorkingRecord
                   ? StringsOf(*FWorkingRecord->GetRecordReadOnly()->GetDemographic()->GetDevSets())
                   : QStringList());
}

void TfHeaderDataEntry::ShowJobs()
{
    frJobs->SetJobs(FWorkingRecord ? FWorkingRecord->GetRecord()->GetDemographic()->GetJobs() : nullptr);
    frJobs->LoadJobs();
}

// Shows the numbers of the chosen reading type. A box without a selection counts as the first
// type.
void TfHeaderDataEntry::ShowReadingTypeValues()
{
    const auto type = static_cast<TReadingType>(std::max(0, cbReadingTypes->currentIndex()));
    const TNumericEditType mode = type == rtPEF ? neetInteger : neetFloat;
    // The mode comes before the texts because it depends on the type: rtPEF is edited in whole
    // numbers, the other types with decimals.
    for (TNumericEdit* edit : {nePredicted, neLowerRange, neUpperRange, neLower95, neUpper95})
        edit->SetMode(mode);
    if (FWorkingRecord) {
        const TDemographicReadOnly* header = FWorkingRecord->GetRecordReadOnly()->GetDemographic();
        ShowNumber(nePredicted, FormatReadingTypeValue(type, header->GetPredicted(type)));
        ShowNumber(neLowerRange, FormatReadingTypeValue(type, header->GetLowerRange(type)));
        ShowNumber(neUpperRange, FormatReadingTypeValue(type, header->GetUpperRange(type)));
    }
    // Set last, and also without a record. From here on ReadingValuesToRecord stores the fields
    // under this type, so edits of the previous type must have been stored before this method is
    // called.
    FShownReadingType = type;
}

void TfHeaderDataEntry::ShowConfidenceInterval()
{
    if (!FWorkingRecord)
        return;
    const auto type = static_cast<TReadingType>(std::max(0, cbReadingTypes->currentIndex()));
    const TSpirometryRecordReadOnly* record = FWorkingRecord->GetRecordReadOnly();
    // The record's own settings stay as they are: the calculation runs on a copy set to the type.
    TInterpretationContainer settings;
    settings.GetInterpretation()->Assign(*record->GetDemographic()->GetNoInterpretation());
    // Makes the limits belong to the reading type chosen in the box, whatever type the record is
    // set to.
    settings.GetInterpretation()->SetReadingType(type);
    TProcessMessageInPopup popup;
    TCalculateSerix2bScore score;
    // The interpreter needs its settings before the calculation, whose XY analysis then supplies
    // the lower and upper limit.
    score.GetInterpreter().SetInterpretation(*settings.GetReadOnly(), *record);
    score.CalculateForRecord(*record, &popup);
    const TXYAnalysisReadOnly* analysis = score.GetXYAnalysis();
    // A plain setText is enough, as these two fields are not checked with Edited.
    neLower95->setText(FormatReadingTypeValue(type, analysis->GetLowerLimitY()));
    neUpper95->setText(FormatReadingTypeValue(type, analysis->GetUpperLimitY()));
}

// Holds the whole life of the working copy. FSourceRecord is set first because CanSave reads it
// when the dialog is shown and enables or disables OK.
int TfHeaderDataEntry::EditRecord(TSpirometryRecordContainer& record)
{
    FSourceRecord = &record;
    // The constructor ran this once, but the dialog is cached, so the choice is made again for
    // each edit.
    ShowEPRActions();
    FWorkingRecord = std::make_unique<TSpirometryRecordContainer>();
    int result = mrCancel;
    RunThenClose(
        [&] {
            TSpirometryRecord* working = FWorkingRecord->GetRecord();
            working->AssignRecord(*record.GetRecordReadOnly(), true);
            // Clears the flag after the copying, so that from here on it tells whether the dialog
            // changed anything.
            working->SetNeedsSaving(false);
            result = exec();
            // OK without a change leaves the source untouched, and so does Cancel even when the
            // copy was changed.
            if (result == mrOK && FWorkingRecord->GetRecordReadOnly()->GetNeedsSaving()) {
                TSpirometryRecord* source = record.GetRecord();
                // The source keeps its own read-only state, whatever the assignment does to it.
                const bool readOnly = source->GetIsReadOnly();
                source->AssignRecord(*FWorkingRecord->GetRecordReadOnly(), false);
                source->SetReadOnly(readOnly);
            }
        },
        [this] {
            // The frames must drop their pointers and the copy must go before the dialog is handed
            // to another record.
            ReleaseWorkingRecord();
            FSourceRecord = nullptr;
        });
    return result;
}

// ---------------------------------------------------------------------------------------------------
// Handlers

void TfHeaderDataEntry::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Filling the controls then would overwrite what the user has typed but not yet
    // confirmed.
    if (!event->spontaneous())
        FormShow();
}

void TfHeaderDataEntry::FormShow()
{
    const bool research = SerixOptions().IsUserInterfaceModeAtLeast(uimResearch);
    // Hidden controls are still filled by RecordToControls and written back on OK, so their values
    // survive an edit outside research mode.
    pcMain->setTabVisible(pcMain->indexOf(tsFurtherUse), research);
    lblInstruction->setVisible(research);
    cbInstruction->setVisible(research);
    padvancedmode->setVisible(research);
    padvancedmode2->setVisible(research);
    // Comes before RecordToControls, which reads the type to show from this box. A cached dialog
    // would otherwise open with the type chosen last time.
    cbReadingTypes->setCurrentIndex(0);
    RecordToControls();
    // Brings a cached dialog back to its first page, where the field that gets the focus is.
    pcMain->setCurrentWidget(tsPatient);
    edtFirstName->setFocus();
}

void TfHeaderDataEntry::CancelBtnClick()
{
    // Nothing has to be undone here: changes made so far are in the controls or in the working
    // copy, which EditRecord releases.
    SetModalResult(mrCancel);
}

void TfHeaderDataEntry::dtpDOBChange()
{
    DateOfBirthChanged();
}

// Serves the buttons on both the patient page and the readings page.
void TfHeaderDataEntry::btnCalculateClick()
{
    if (!FWorkingRecord)
        return;
    // The calculation reads the record and not the controls, so these are stored first. The date
    // of birth comes second so that the age derived from it replaces a typed one.
    PersonToRecord();
    DateOfBirthChanged();
    try {
        FWorkingRecord->GetRecord()->GetDemographic()->CalculatePredicteds();
    } catch (const Exception&) {
        // An Exception from the calculation becomes this message, and the dialog stays open for
        // the user to fill in what is needed.
        ShowMessage(PredictedsMessage);
    }
    // Runs after a failure too, so the fields show what the record holds.
    ShowReadingTypeValues();
}

// Also connected to the instruction box, though it looks at the meter type alone; choosing an
// instruction just repeats the same settings.
void TfHeaderDataEntry::cbMeterTypeClick()
{
    const int type = cbMeterType->currentIndex();
    // Compares the row with enumeration values, which holds as long as the list keeps the
    // enumeration's order. No selection, -1, counts as not "other".
    const bool other = type == mtOtherNonLinear || type == mtOtherLinear;
    if (!other)
        edtMeterName->clear();
    edtMeterName->setEnabled(other);
    QPalette palette = edtMeterName->palette();
    // The colour comes from the dialog's palette because the edit's own Base may have been
    // replaced by an earlier call and could not be restored from there.
    palette.setColor(QPalette::Base, QWidget::palette().color(other ? QPalette::Base : QPalette::Button));
    edtMeterName->setPalette(palette);
}

// The order matters. If 450 was typed as the predicted value for rtPEF and another type is then
// chosen, the first call stores 450 under rtPEF, and the second loads the new type's values over
// the fields.
void TfHeaderDataEntry::cbReadingTypesSelect()
{
    ReadingValuesToRecord();
    ShowReadingTypeValues();
}

// Nothing polls these states, so code that changes a list or its selection has to call this.
void TfHeaderDataEntry::UpdateActions()
{
    actnSaveUpdate();
    actnRenameWEUpdate();
    actnRemoveWEUpdate();
    actnRenameTUpdate();
    actnRemoveTUpdate();
    actnRenameDSUpdate();
    actnDeleteDSUpdate();
}

void TfHeaderDataEntry::actnSaveUpdate()
{
    actnSave->setEnabled(CanSave());
}

void TfHeaderDataEntry::actnAddWEExecute()
{
    if (!FWorkingRecord)
        return;
    TDemographic* header = FWorkingRecord->GetRecord()->GetDemographic();
    auto* dialog = GetCachedInstance<TfNewWorkExposure>();
    // The suggested colour depends on the number of exposures so far: with 3 present it is
    // WorkExposureColourFor(3).
    dialog->SetWorkExposure(
        QString(), WorkExposureColourFor(header->GetInterpretation()->GetWorkExposures()->GetCount()));
    bool ok = false;
    RunThenClose([&] { ok = dialog->exec() == mrOK; }, [dialog] { dialog->HideAndRelease(); });
    // The name and colour are read after HideAndRelease, so the cached dialog has to keep its
    // fields once hidden.
    if (ok)
        header->AddWorkExposure(dialog->GetWorkExposureName(), true, dialog->GetWorkExposureColour());
    ShowWorkExposures();
}

void TfHeaderDataEntry::actnRenameWEExecute()
{
    // The row is also the exposure's index in the record. It is fetched before the dialog runs and
    // used again after it.
    const int index = clbWorkExposures->currentRow();
    if (!FWorkingRecord || index < 0)
        return;
    TDemographic* header = FWorkingRecord->GetRecord()->GetDemographic();
    const TWorkExposure* exposure = header->GetInterpretation()->GetWorkExposures()->GetItem(index);
    auto* dialog = GetCachedInstance<TfNewWorkExposure>();
    dialog->SetWorkExposure(exposure->GetName(), exposure->GetColour());
    bool ok = false;
    RunThenClose([&] { ok = dialog->exec() == mrOK; }, [dialog] { dialog->HideAndRelease(); });
    if (ok)
        header->EditWorkExposure(index, dialog->GetWorkExposureName(), dialog->GetWorkExposureColour());
    // The list is rebuilt after Cancel as well, which drops the selection and disables Edit and
    // Remove.
    ShowWorkExposures();
}

void TfHeaderDataEntry::actnRenameWEUpdate()
{
    actnRenameWE->setEnabled(!clbWorkExposures->selectedItems().isEmpty());
}

void TfHeaderDataEntry::actnRemoveWEExecute()
{
    const int index = clbWorkExposures->currentRow();
    if (!FWorkingRecord || index < 0)
        return;
    FWorkingRecord->GetRecord()->DeleteWorkExposure(index);
    ShowWorkExposures();
}

void TfHeaderDataEntry::actnRemoveWEUpdate()
{
    // The last exposure cannot be removed, so a record that has exposures keeps at least one.
    // actnRemoveWEExecute does not count again and relies on this state.
    actnRemoveWE->setEnabled(!clbWorkExposures->selectedItems().isEmpty() && clbWorkExposures->count() > 1);
}

// Changes the list on screen alone; the record gets the line on OK through ReplaceStrings. A
// duplicate is reported and leaves the list as it is.
void TfHeaderDataEntry::AddToList(TVornCheckListBox* list, const QString& text, const QString& kind)
{
    if (FindIgnoringCase(*list, text) >= 0) {
        ShowMessage(kind + text + QStringLiteral(", has already been entered"));
        return;
    }
    list->addItem(text);
    UpdateActions();
}

// InputQuery offers the present text and puts the answer in its place. Like an added line, the new
// text reaches the record on OK.
void TfHeaderDataEntry::RenameInList(TVornCheckListBox* list, const QString& prompt, const QString& kind)
{
    const int row = list->currentRow();
    if (row < 0)
        return;
    QString text = list->item(row)->text();
    if (!InputQuery(ApplicationTitle(), prompt, text))
        return;
    // The row's own text is left out of the comparison, so confirming the name unchanged is not
    // reported as a duplicate.
    for (int i = 0; i < list->count(); ++i)
        if (i != row && list->item(i)->text() == text) {
            ShowMessage(kind + text + QStringLiteral(", has already been entered"));
            return;
        }
    // The row stays selected and the count stays the same, so no action changes its state.
    list->item(row)->setText(text);
}

void TfHeaderDataEntry::RemoveSelectedLine(TVornCheckListBox* list)
{
    const int row = list->currentRow();
    // takeItem takes the item out of the list and passes its ownership to the caller, who has to
    // delete it.
    if (row >= 0)
        delete list->takeItem(row);
    UpdateActions();
}

// Clearing leaves no row selected, so the Rename and Remove actions are brought up to date
// afterwards.
void TfHeaderDataEntry::RefillList(TVornCheckListBox* list, const QStringList& lines)
{
    list->clear();
    list->addItems(lines);
    UpdateActions();
}

// Menu captions, typed texts and values from the picker all come through here, so the same
// duplicate check applies to them.
void TfHeaderDataEntry::AddTreatment(const QString& text)
{
    AddToList(clbTreatments, text, TreatmentKind);
}

void TfHeaderDataEntry::AddDevelopmentSet(const QString& text)
{
    AddToList(clbDevSets, text, DevelopmentSetKind);
}

void TfHeaderDataEntry::actnAddTExecute()
{
    QString text;
    if (InputQuery(ApplicationTitle(), TreatmentPrompt, text))
        AddTreatment(text);
}

void TfHeaderDataEntry::actnRenameTExecute()
{
    RenameInList(clbTreatments, TreatmentPrompt, TreatmentKind);
}

void TfHeaderDataEntry::actnRenameTUpdate()
{
    actnRenameT->setEnabled(!clbTreatments->selectedItems().isEmpty());
}

void TfHeaderDataEntry::actnRemoveTExecute()
{
    RemoveSelectedLine(clbTreatments);
}

void TfHeaderDataEntry::actnRemoveTUpdate()
{
    actnRemoveT->setEnabled(!clbTreatments->selectedItems().isEmpty());
}

void TfHeaderDataEntry::addTreatmentByCaption(const QString& caption)
{
    AddTreatment(caption);
}

void TfHeaderDataEntry::actnDropDownTreatmentExecute()
{
    // showMenu returns when the menu is closed; by then the handler of a chosen entry does the
    // adding.
    tbAddTreatment->showMenu();
}

void TfHeaderDataEntry::sbAddDSClick()
{
    QString text;
    if (InputQuery(ApplicationTitle(), DevelopmentSetPrompt, text))
        AddDevelopmentSet(text);
}

void TfHeaderDataEntry::sbEditDSClick()
{
    RenameInList(clbDevSets, DevelopmentSetPrompt, DevelopmentSetKind);
}

void TfHeaderDataEntry::actnRenameDSUpdate()
{
    actnRenameDS->setEnabled(!clbDevSets->selectedItems().isEmpty());
}

void TfHeaderDataEntry::sbDeleteDSClick()
{
    RemoveSelectedLine(clbDevSets);
}

void TfHeaderDataEntry::actnDeleteDSUpdate()
{
    actnDeleteDS->setEnabled(!clbDevSets->selectedItems().isEmpty());
}

void TfHeaderDataEntry::actnAddDevSetEPRExecute()
{
    QString chosen;
    // The member function pointer tells the shared picker which list to offer. The treatment and
    // workplace handlers differ from this one in that pointer, the title and the place the choice
    // goes to.
    if (Tfeprselectvalue::ChooseEPRValue(&IEPRValueLists::GetDevelopmentSets,
                                         QStringLiteral("Development Set"), chosen))
        AddDevelopmentSet(chosen);
}

void TfHeaderDataEntry::actnAddTreatmentEPRExecute()
{
    QString chosen;
    if (Tfeprselectvalue::ChooseEPRValue(&IEPRValueLists::GetTreatments, QStringLiteral("Treatment"), chosen))
        AddTreatment(chosen);
}

void TfHeaderDataEntry::actnChooseWorkplaceEPRExecute()
{
    QString chosen;
    // The choice replaces the text in the field, as a record has one workplace.
    if (Tfeprselectvalue::ChooseEPRValue(&IEPRValueLists::GetCompanies, QStringLiteral("Workplace"), chosen))
        edtWorkplace->setText(chosen);
}

// ---------------------------------------------------------------------------------------------------
// Helpers

void TfHeaderDataEntry::ShowEPRActions()
{
    // For treatments and development sets either the picker or the manual Add is offered, not
    // both. The workplace picker has no such counterpart because its field can be typed in anyway.
    const bool epr = EPRPickersOffered();
    OfferAction(actnAddDevSetEPR, epr);
    OfferAction(actnAddTreatmentEPR, epr);
    OfferAction(actnChooseWorkplaceEPR, epr);
    OfferAction(actnDropDownDS, !epr);
    OfferAction(actnDropDownTreatment, !epr);
}

TDateTime TfHeaderDataEntry::PickedDate() const
{
    // The result has no time of day, so it stands for midnight of the picked date.
    return QDateToDateTime(dtpDOB->date());
}

// Compares the text with the one ShowNumber last put there. A height of 1.756 is shown as 1.76;
// while that text stands the field counts as untouched and 1.756 is kept, and typing 1.80 makes it
// edited. Typing the shown text again counts as untouched.
bool TfHeaderDataEntry::Edited(const TNumericEdit* edit)
{
    return edit->text() != edit->property("shown").toString();
}

// A number that is later checked with Edited must be shown through here. After a plain setText the
// remembered text would be out of date and the field would look edited.
void TfHeaderDataEntry::ShowNumber(TNumericEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setProperty("shown", text);
}

// Runs at the end of each edit and again in the destructor; without a working record it just
// clears the frames once more.
void TfHeaderDataEntry::ReleaseWorkingRecord()
{
    // The frames point into the working record: they let go of it before it goes.
    frAgents->SetAgents(nullptr);
    frAgents->RefreshAgents();
    frJobs->SetJobs(nullptr);
    frJobs->LoadJobs();
    FWorkingRecord.reset();
}
