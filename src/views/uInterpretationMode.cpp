/*
 * Builds a tabbed dialog that edits a working copy of interpretation settings. The constructor
 * makes the pages and registers the tick boxes that come with a number in a table of accessors, so
 * that filling and reading those pairs are plain loops over the table. A caller runs ShowSettings,
 * which copies the given settings and fills the controls, lets the user work, and then runs
 * StoreSettings, which reads the controls into the same copy and hands the whole copy back. Below
 * research mode showEvent hides the research pages and panels, yet their controls keep the loaded
 * values and are still read.
 */
#include "uInterpretationMode.h"

#include "HelpPages.h"
#include "SerixConstants.h"
#include "personaldetailsfile.h"
#include "uEnterComments.h"
#include "workexposures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// Makes a table entry from the stem of a setting's name. SX_SWITCH(CurbRestDays) binds
// GetCurbRestDays, GetCurbRestDaysAt, SetCurbRestDays and SetCurbRestDaysAt, so a setting can be
// used here only if it has accessors of this pattern. The two control pointers start null and are
// filled by AddSwitch.
#define SX_SWITCH(Name)                                                                                      \
    TSwitch                                                                                                  \
    {                                                                                                        \
        nullptr, nullptr, [](const TInterpretationReadOnly& s) { return s.Get##Name(); },                    \
            [](const TInterpretationReadOnly& s) { return s.Get##Name##At(); },                              \
            [](TInterpretation& s, bool v) { s.Set##Name(v); },                                              \
            [](TInterpretation& s, qint32 v) { s.Set##Name##At(v); }                                         \
    }

namespace
{
QCheckBox* MakeBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QSpinBox* MakeNumber(QWidget* parent, const char* name)
{
    auto* number = new QSpinBox(parent);
    number->setObjectName(QLatin1String(name));
    // A QSpinBox stops at 99 by default and setValue clamps silently, so without the wider range a
    // stored limit of 150 would show as 99 and be written back as 99 by StoreSettings.
    number->setRange(0, 100000);
    return number;
}

QDoubleSpinBox* MakeDecimal(QWidget* parent, const char* name)
{
    auto* number = new QDoubleSpinBox(parent);
    number->setObjectName(QLatin1String(name));
    // The range must reach below zero and above the default 99.99, because the lower end of the
    // random error may be negative and setValue clamps to the range.
    number->setRange(-100000, 100000);
    return number;
}

QGridLayout* PageGrid(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    // The stretch below the grid takes up the spare height, so the rows stay together at the top
    // of the page.
    outer->addLayout(grid);
    outer->addStretch();
    return grid;
}

// Refills the list with unticked rows in the order of the texts. The callers use the row number as
// the index of the exposure or the reading type, so the order of the texts must match that index
// and the rows must not be sorted.
void FillChecks(QListWidget* list, const QStringList& texts)
{
    list->clear();
    for (const QString& text : texts) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // An item has no tick box until a check state is set, so the unticked state has to be
        // stored as well.
        item->setCheckState(Qt::Unchecked);
    }
}
} // namespace

TfInterpretationMode::TfInterpretationMode(QWidget* parent) : TVornForm(parent)
{
    setObjectName(QStringLiteral("fInterpretationMode"));
    setWindowTitle(QStringLiteral("Please select the desired \"Interpretation\" Mode"));
    resize(520, 500);

    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    tsInterpretation = new QWidget;
    tsResearch = new QWidget;
    tsResearch2 = new QWidget;
    tsMeasures = new QWidget;
    pcPages->addTab(tsInterpretation, QStringLiteral("\"Interpretation\""));
    pcPages->addTab(tsResearch, QStringLiteral("Research"));
    pcPages->addTab(tsResearch2, QStringLiteral("Research 2"));
    pcPages->addTab(tsMeasures, QStringLiteral("Measures"));

    // First page: its panels, stacked in order.
    padvancedmode = new QWidget(tsInterpretation);
    padvancedmode->setObjectName(QStringLiteral("padvancedmode"));
    cbReadingTypes = new QComboBox(padvancedmode);
    cbReadingTypes->setObjectName(QStringLiteral("cbReadingTypes"));
    QStringList types;
    // The index in this box is cast to and from TReadingType, so the texts have to come in the
    // order of that type's values.
    ReadingTypesToStrings(types);
    cbReadingTypes->addItems(types);
    cbReadingTypes->setMaxVisibleItems(10);
    cbLinear = MakeBox(padvancedmode, "cbLinear", QStringLiteral("Linear"));
    // The third, partial state stands for T3SNotSure; ShowSettings and StoreSettings map the three
    // states one to one.
    cbLinear->setTristate(true);
    cbExcludeReadings =
        MakeBox(padvancedmode, "cbExcludeReadings", QStringLiteral("Exclude bad quality readings"));
    auto* advanced = new QFormLayout(padvancedmode);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->addRow(QStringLiteral("Reading Type"), cbReadingTypes);
    advanced->addRow(cbLinear);
    advanced->addRow(cbExcludeReadings);

    pbasicmode = new QWidget(tsInterpretation);
    pbasicmode->setObjectName(QStringLiteral("pbasicmode"));
    cbDay = MakeBox(pbasicmode, "cbDay", QStringLiteral("Pseudo Day Interpret"));
    cbExcludeRanges = MakeBox(pbasicmode, "cbExcludeRanges", QStringLiteral("Exclude marked ranges"));
    auto* basic = new QVBoxLayout(pbasicmode);
    basic->setContentsMargins(0, 0, 0, 0);
    basic->addWidget(cbDay);
    basic->addWidget(cbExcludeRanges);

    pbasicmode2 = new QWidget(tsInterpretation);
    pbasicmode2->setObjectName(QStringLiteral("pbasicmode2"));
    clbWorkExposures = new QListWidget(pbasicmode2);
    clbWorkExposures->setObjectName(QStringLiteral("clbWorkExposures"));
    auto* basic2 = new QVBoxLayout(pbasicmode2);
    basic2->setContentsMargins(0, 0, 0, 0);
    basic2->addWidget(clbWorkExposures);

    padvancedmode2 = new QWidget(tsInterpretation);
    padvancedmode2->setObjectName(QStringLiteral("padvancedmode2"));
    cb252 = MakeBox(padvancedmode2, "cb252", QStringLiteral("Convert into 2 rest days 5 work days format"));
    auto* advanced2 = new QVBoxLayout(padvancedmode2);
    advanced2->setContentsMargins(0, 0, 0, 0);
    advanced2->addWidget(cb252);

    auto* first = new QVBoxLayout(tsInterpretation);
    first->addSpacing(4);
    first->addWidget(padvancedmode);
    first->addWidget(pbasicmode);
    // The list of exposures has the only stretch factor on the page, so it takes the extra height
    // when the dialog grows.
    first->addWidget(pbasicmode2, 1);
    first->addWidget(padvancedmode2);

    // Research.
    QGridLayout* research = PageGrid(tsResearch);
    // Adds one switch as a row of the grid: the box in column 0, a caption in column 1 unless it
    // is empty, and the number in column 2. The box is fetched from the entry AddSwitch has just
    // appended, so nothing else may be added to FSwitches in between.
    auto row = [this](QGridLayout* grid, QWidget* page, const char* boxName, const QString& caption,
                      const char* numberName, const QString& numberCaption, TSwitch entry) {
        QSpinBox* number = AddSwitch(page, boxName, caption, numberName, numberCaption, std::move(entry));
        // Read once before adding, since rowCount grows with the first widget placed in a new row.
        // Asking again for the caption or the number would put it one row further down.
        const int r = grid->rowCount();
        grid->addWidget(FSwitches.last().Box, r, 0);
        if (!numberCaption.isEmpty())
            grid->addWidget(new QLabel(numberCaption, page), r, 1);
        grid->addWidget(number, r, 2);
    };
    row(research, tsResearch, "cbCurbLongRest", QStringLiteral("Limit long rest periods"), "neCurbLongRestAt",
        QStringLiteral("Limit at"), SX_SWITCH(CurbLongRest));
    row(research, tsResearch, "cbcurblongwork", QStringLiteral("Limit long work periods"), "neCurbLongWorkAt",
        QStringLiteral("Limit at"), SX_SWITCH(CurbLongWork));
    row(research, tsResearch, "cbcurbreadings", QStringLiteral("Limit readings per day"), "necurbreadings",
        QStringLiteral("# readings"), SX_SWITCH(CurbReadings));
    row(research, tsResearch, "cbcurbrestdays", QStringLiteral("Limit rest days"), "necurbrestdaysat",
        QStringLiteral("Limit at"), SX_SWITCH(CurbRestDays));
    row(research, tsResearch, "cbcurbworkdays", QStringLiteral("Limit work days"), "necurbworkdaysat",
        QStringLiteral("Limit at"), SX_SWITCH(CurbWorkDays));
    cbWakeBed = MakeBox(tsResearch, "cbWakeBed", QStringLiteral("Start days on Wake and end on Bed"));
    research->addWidget(cbWakeBed, research->rowCount(), 0, 1, 3);
    research->addWidget(
        new QLabel(QStringLiteral("\"Days\" are Midnight to Midnight or Wake to Bed if ticked"), tsResearch),
        research->rowCount(), 0, 1, 3);
    row(research, tsResearch, "cbreadingsperday", QStringLiteral("Exclude days with few readings"),
        "neReadingsPerDay", QString(), SX_SWITCH(ExcludeDaysWithFewReadings));
    row(research, tsResearch, "cblefttrimlongoffs", QStringLiteral("Left Trim Long Offs"),
        "neLeftTrimLongOffsAt", QStringLiteral("Trim at"), SX_SWITCH(LeftTrimLongOffs));
    neLongOffLength = MakeNumber(tsResearch, "neLongOffLength");
    {
        // Kept in a variable for the same reason as in the row helper: the caption and the number
        // must share a row.
        const int r = research->rowCount();
        research->addWidget(new QLabel(QStringLiteral("Long off length"), tsResearch), r, 1);
        research->addWidget(neLongOffLength, r, 2);
    }

    // Research 2.
    QGridLayout* research2 = PageGrid(tsResearch2);
    row(research2, tsResearch2, "cbleftcurblongrest", QStringLiteral("Left limit long rest periods"),
        "neLeftCurbLongRestAt", QString(), SX_SWITCH(LeftCurbLongRest));
    row(research2, tsResearch2, "cbleftcurblongwork", QStringLiteral("Left limit long work periods"),
        "neLeftCurbLongWorkAt", QString(), SX_SWITCH(LeftCurbLongWork));
    auto* note =
        new QLabel(QStringLiteral("These happen after the Limiting long periods. Used in conjunction  these "
                                  "can be used to pick out a middle section of work / rest periods"),
                   tsResearch2);
    note->setWordWrap(true);
    research2->addWidget(note, research2->rowCount(), 0, 1, 3);
    row(research2, tsResearch2, "cbcurblongdayshift", QStringLiteral("Limit conseuctive day shifts"),
        "necurblongdayshiftat", QString(), SX_SWITCH(CurbLongDayShifts));
    row(research2, tsResearch2, "cbcurblongafternoonshift",
        QStringLiteral("Limit consecutive afternoon shifts"), "necurblongafternoonshiftat", QString(),
        SX_SWITCH(CurbLongAfternoonShifts));
    row(research2, tsResearch2, "cbcurblongnightshift", QStringLiteral("Limit conseuctive night shifts"),
        "necurblongnightshiftat", QString(), SX_SWITCH(CurbLongNightShifts));
    cbrandomerrorabsolute = MakeBox(tsResearch2, "cbrandomerrorabsolute",
                                    QStringLiteral("Add a random absolute value to all readings"));
    nerandomerrorabsolutelowerrange = MakeDecimal(tsResearch2, "nerandomerrorabsolutelowerrange");
    nerandomerrorabsoluteupperrange = MakeDecimal(tsResearch2, "nerandomerrorabsoluteupperrange");
    nerandomerrorabsolutesteps = MakeDecimal(tsResearch2, "nerandomerrorabsolutesteps");
    {
        int r = research2->rowCount();
        research2->addWidget(cbrandomerrorabsolute, r++, 0, 1, 3);
        const QList<QPair<QString, QDoubleSpinBox*>> boxes = {
            {QStringLiteral("From -ve:"), nerandomerrorabsolutelowerrange},
            {QStringLiteral("to +ve:"), nerandomerrorabsoluteupperrange},
            {QStringLiteral("in steps of:"), nerandomerrorabsolutesteps}};
        // Each limit takes its own row under the tick box; r moves on after the number is placed,
        // so caption and number stay side by side.
        for (const auto& [caption, box] : boxes) {
            research2->addWidget(new QLabel(caption, tsResearch2), r, 1);
            research2->addWidget(box, r++, 2);
        }
    }

    // Measures.
    auto* measures = new QVBoxLayout(tsMeasures);
    auto* measuresLabel = new QLabel(
        QStringLiteral("Exclude readings that do not have all of the following spirometry measures"),
        tsMeasures);
    measuresLabel->setWordWrap(true);
    clbMeasures = new QListWidget(tsMeasures);
    clbMeasures->setObjectName(QStringLiteral("clbMeasures"));
    measures->addWidget(measuresLabel);
    measures->addWidget(clbMeasures, 1);

    auto* buttons = new QHBoxLayout;
    const TDialogButtons made = AddDialogButtons(*this, *buttons);
    btnOk = made.Ok;
    btnCancel = made.Cancel;
    btnHelp = made.Help;
    // OK just closes the dialog as accepted. Nothing is written to the caller's settings until the
    // caller runs StoreSettings.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPages, 1);
    layout->addLayout(buttons);
}

// Completes the entry with its two controls and stores it in FSwitches, which ShowSettings and
// StoreSettings walk. The entry is moved into the list, so the number to return is taken from the
// stored copy and not from the emptied argument.
QSpinBox* TfInterpretationMode::AddSwitch(QWidget* page, const char* boxName, const QString& caption,
                                          const char* numberName, const QString&, TSwitch entry)
{
    entry.Box = MakeBox(page, boxName, caption);
    entry.Number = MakeNumber(page, numberName);
    FSwitches.append(std::move(entry));
    return FSwitches.last().Number;
}

void TfInterpretationMode::showEvent(QShowEvent* event)
{
    // Asked at each showing and not in the constructor, because the form can be a cached one that
    // outlives a change of the user interface mode.
    const bool research = SerixOptions().IsUserInterfaceModeAtLeast(uimResearch);
    // Starts at 1, so the first page stays available in every mode; it is also the page selected
    // below.
    for (int page = 1; page < pcPages->count(); ++page)
        pcPages->setTabVisible(page, research);
    padvancedmode->setVisible(research);
    padvancedmode2->setVisible(research);
    SetHelpUrl(HelpPageLink(HelpPages::InterpretationOptions));
    pcPages->setCurrentIndex(0);
    TVornForm::showEvent(event);
    btnOk->setFocus();
}

// Loads the settings into FWorking and then fills the controls from that copy. Taking a full copy
// matters: whatever has no control on this form is carried through unchanged when StoreSettings
// assigns the copy back.
void TfInterpretationMode::ShowSettings(const TInterpretationReadOnly& settings)
{
    TInterpretation* working = FWorking.GetInterpretation();
    working->Assign(settings);
    const TInterpretationReadOnly& s = *FWorking.GetReadOnly();

    cbReadingTypes->setCurrentIndex(s.GetReadingType());
    cbLinear->setCheckState(s.GetLinear() == T3SYes  ? Qt::Checked
                            : s.GetLinear() == T3SNo ? Qt::Unchecked
                                                     : Qt::PartiallyChecked);
    cbDay->setChecked(s.GetDayInterpretation());
    cbExcludeRanges->setChecked(s.GetExcludeMarkedRanges());
    cbExcludeReadings->setChecked(s.GetExcludeMarkedReadings());
    cb252->setChecked(s.GetTwoFiveTwo());
    cbWakeBed->setChecked(s.GetWakeBed());
    for (const TSwitch& entry : FSwitches) {
        entry.Box->setChecked(entry.Get(s));
        entry.Number->setValue(entry.GetAt(s));
    }
    neLongOffLength->setValue(s.GetLongOffLength());
    cbrandomerrorabsolute->setChecked(s.GetRandomErrorAbsolute());
    // The decimals are set before the values, because QDoubleSpinBox rounds a value to its present
    // decimals. On a form last used for rtPEF, with 0 decimals, a step of 0.25 would be rounded to
    // 0 before the two decimals came back.
    const int decimals = s.GetReadingType() == rtPEF ? 0 : 2;
    for (QDoubleSpinBox* box :
         {nerandomerrorabsolutelowerrange, nerandomerrorabsoluteupperrange, nerandomerrorabsolutesteps})
        box->setDecimals(decimals);
    nerandomerrorabsolutelowerrange->setValue(s.GetRandomErrorAbsoluteLowerRange());
    nerandomerrorabsoluteupperrange->setValue(s.GetRandomErrorAbsoluteUpperRange());
    nerandomerrorabsolutesteps->setValue(s.GetRandomErrorAbsoluteSteps());

    const TWorkExposureListReadOnly* exposures = s.GetWorkExposures();
    QStringList names;
    for (int i = 0; i < exposures->GetCount(); ++i)
        names << exposures->GetItem(i)->GetName();
    // Row i stands for exposure i from here on; StoreSettings relies on it when it reads the ticks
    // back.
    FillChecks(clbWorkExposures, names);
    for (int i = 0; i < exposures->GetCount(); ++i)
        clbWorkExposures->item(i)->setCheckState(exposures->GetItem(i)->GetIncluded() ? Qt::Checked
                                                                                      : Qt::Unchecked);

    QStringList measures;
    ReadingTypesToStrings(measures);
    FillChecks(clbMeasures, measures);
    // FillChecks left the rows unticked, so only the required measures need setting. The row
    // number is taken as the reading type.
    for (int n = 0; n < clbMeasures->count(); ++n)
        if (s.GetMustHaveMeasures().Contains(static_cast<TReadingType>(n)))
            clbMeasures->item(n)->setCheckState(Qt::Checked);
}

// Needs an earlier ShowSettings, which gave the working copy its exposures and the lists their
// rows. Controls on hidden pages are read as well and return what was loaded into them.
void TfInterpretationMode::StoreSettings(TInterpretation& settings)
{
    TInterpretation& w = *FWorking.GetInterpretation();
    // Below research mode the box is hidden, so the type is fixed to rtPEF whatever the box holds.
    // The lower bound of 0 covers an index of -1, which the box reports when nothing is selected.
    w.SetReadingType(SerixOptions().IsUserInterfaceModeAtLeast(uimResearch)
                         ? static_cast<TReadingType>(std::max(0, cbReadingTypes->currentIndex()))
                         : rtPEF);
    switch (cbLinear->checkState()) {
    case Qt::Checked:
        w.SetLinear(T3SYes);
        break;
    case Qt::Unchecked:
        w.SetLinear(T3SNo);
        break;
    default:
        w.SetLinear(T3SNotSure);
        break;
    }
    w.SetDayInterpretation(cbDay->isChecked());
    w.SetExcludeMarkedRanges(cbExcludeRanges->isChecked());
    w.SetExcludeMarkedReadings(cbExcludeReadings->isChecked());
    w.SetTwoFiveTwo(cb252->isChecked());
    w.SetWakeBed(cbWakeBed->isChecked());
    for (const TSwitch& entry : FSwitches) {
        entry.Set(w, entry.Box->isChecked());
        entry.SetAt(w, entry.Number->value());
    }
    w.SetLongOffLength(neLongOffLength->value());
    w.SetRandomErrorAbsolute(cbrandomerrorabsolute->isChecked());
    w.SetRandomErrorAbsoluteLowerRange(float(nerandomerrorabsolutelowerrange->value()));
    w.SetRandomErrorAbsoluteUpperRange(float(nerandomerrorabsoluteupperrange->value()));
    w.SetRandomErrorAbsoluteSteps(float(nerandomerrorabsolutesteps->value()));

    TWorkExposureList* exposures = w.GetWorkExposures();
    // Stops at the shorter of the two lists, since item() returns null for a row that does not
    // exist.
    for (int i = 0; i < exposures->GetCount() && i < clbWorkExposures->count(); ++i)
        exposures->GetItem(i)->SetIncluded(clbWorkExposures->item(i)->checkState() == Qt::Checked);

    // Built from an empty set, so that a measure whose tick was removed drops out of the settings.
    TReadingTypes measures;
    for (int n = 0; n < clbMeasures->count(); ++n)
        if (clbMeasures->item(n)->checkState() == Qt::Checked)
            measures.Include(static_cast<TReadingType>(n));
    w.SetMustHaveMeasures(measures);

    // Comes last, so the caller's settings change in one step, after the controls have been read.
    settings.Assign(*FWorking.GetReadOnly());
}
