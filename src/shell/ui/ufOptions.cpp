/*
 * Builds the tabbed options dialog and moves values between its controls and three objects: the
 * program options, the analysis options and the recently used list. The constructor only creates
 * and connects controls. Each show runs FormShow, which loads the controls, and OKClick writes
 * them back, publishes the options, reconnects the EPR and runs the server hook. SetTargets can
 * replace the objects; without it the program's own two are used and there is no recent list. A
 * control added here needs a line in both FormShow and OKClick, or its value is not loaded or not
 * kept.
 */
#include "ufOptions.h"

#include "BrowseFolder.h"
#include "FileIO.h"
#include "HelpPages.h"
#include "MRUFileList.h"
#include "MainForm.h"
#include "SXCom.h"
#include "SerixConstants.h"
#include "SerixFileDialogs.h"
#include "personaldetailsfile.h"
#include "sxformat.h"
#include "sxstrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// Repoints the caller's form at the layout of the new page, so rows added after the call land on
// that page. The constructor reuses one form variable for all its pages, which makes the order of
// its statements matter.
QWidget* AddPage(QTabWidget* tabs, const QString& caption, QFormLayout*& form)
{
    auto* page = new QWidget(tabs);
    form = new QFormLayout(page);
    tabs->addTab(page, caption);
    return page;
}

// Adding the edit to the row's layout makes the row its parent in place of the page it was created
// with. The new button comes back through the reference, so the constructor can connect its click
// later.
QWidget* WithBrowse(QLineEdit* edit, QPushButton*& button)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    button = new QPushButton(QStringLiteral("..."), row);
    // Text width plus 16 pixels keeps the button narrow in whatever font is in use, and the edit
    // takes the rest through its stretch of 1.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    layout->addWidget(button);
    return row;
}

// Text that is not a whole number counts as 0 and is then raised to 1, so the result can be used
// as a divisor: "7" gives 7, while "", "abc" and "-3" all give 1.
int AtLeastOne(const QString& text)
{
    return std::max(1, StrToIntDef(Trim(text), 0));
}

} // namespace

TfOptions::TfOptions(QWidget* parent) : TVornForm(parent)
{
    setWindowTitle(QStringLiteral("Please select options ..."));
    // Wide enough for a whole server address.
    setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 75);
    SetHelpUrl(HelpPageLink(HelpPages::Options));
    // Default hook, which a caller may replace before OK. The main form is looked up when the hook
    // runs, not here, so the dialog also works when there is no main window.
    OnServerAddressChanged = [] {
        if (TMainForm* form = MainForm())
            form->ConfigureServerChannels();
    };

    auto* layout = new QVBoxLayout(this);
    pcOptions = new QTabWidget(this);
    layout->addWidget(pcOptions);
    QFormLayout* form = nullptr;

    tsGeneral = AddPage(pcOptions, QStringLiteral("General"), form);
    cbUIMode = new QComboBox(tsGeneral);
    QStringList modes;
    // The items follow the enumeration from 0, so each list position equals its mode value.
    for (int m = 0; m < UserInterfaceModeCount; ++m)
        modes << UserInterfaceModeToString(TUserInterfaceMode(m));
    cbUIMode->addItems(modes);
    // In an editable box setCurrentText shows any text, even one not in the list. OKClick
    // therefore reads the text and not the index, and must cope with text that names no mode.
    cbUIMode->setEditable(true);
    form->addRow(QStringLiteral("Mode"), cbUIMode);
    seMRUShown = new QSpinBox(tsGeneral);
    // The spin box holds both typed and loaded values within 0 to 100.
    seMRUShown->setRange(0, 100);
    form->addRow(QStringLiteral("Recent files shown"), seMRUShown);
    seMRUStored = new QSpinBox(tsGeneral);
    seMRUStored->setRange(0, 100);
    form->addRow(QStringLiteral("Recent files stored"), seMRUStored);
    cbExcelVersion = new QComboBox(tsGeneral);
    cbExcelVersion->addItems({QStringLiteral("None"), QStringLiteral("Excel 97")});
    form->addRow(QStringLiteral("Excel version"), cbExcelVersion);

    tsFiles = AddPage(pcOptions, QStringLiteral("Files"), form);
    eDefaultDirectory = new QLineEdit(tsFiles);
    form->addRow(QStringLiteral("Default directory"), WithBrowse(eDefaultDirectory, bDefaultDirectory));
    eFilePrefix = new QLineEdit(tsFiles);
    form->addRow(QStringLiteral("File prefix"), eFilePrefix);

    tsEPR = AddPage(pcOptions, QStringLiteral("EPR"), form);
    cbUseEPR = new QCheckBox(QStringLiteral("Use EPR"), tsEPR);
    form->addRow(cbUseEPR);
    eEPRConnectionString = new QLineEdit(tsEPR);
    form->addRow(QStringLiteral("EPR connection"), eEPRConnectionString);
    eDemographicConnectionString = new QLineEdit(tsEPR);
    form->addRow(QStringLiteral("Demographic connection"), eDemographicConnectionString);

    tsInternet = AddPage(pcOptions, QStringLiteral("Internet"), form);
    ePersonalDetailsFile = new QLineEdit(tsInternet);
    form->addRow(QStringLiteral("Patient details file"),
                 WithBrowse(ePersonalDetailsFile, bPersonalDetailsFile));
    eServerAddress = new QLineEdit(tsInternet);
    form->addRow(QStringLiteral("Serix Server"), eServerAddress);

    tsPrinting = AddPage(pcOptions, QStringLiteral("Printing"), form);
    cbReversePrinting = new QCheckBox(QStringLiteral("Reverse printing"), tsPrinting);
    form->addRow(cbReversePrinting);
    cbPrintCompatibility = new QCheckBox(QStringLiteral("High compatibility printing"), tsPrinting);
    form->addRow(cbPrintCompatibility);

    tsAnalysis = AddPage(pcOptions, QStringLiteral("Analysis"), form);
    cbHideComplexScores = new QCheckBox(QStringLiteral("Hide complex scores"), tsAnalysis);
    form->addRow(cbHideComplexScores);
    cbHideHourlyErrorBars = new QCheckBox(QStringLiteral("Hide hourly error bars"), tsAnalysis);
    form->addRow(cbHideHourlyErrorBars);

    tsSerialPlot = AddPage(pcOptions, QStringLiteral("Serial Plot"), form);
    eCentimetresPerDay = new QLineEdit(tsSerialPlot);
    form->addRow(QStringLiteral("Centimetres per day"), eCentimetresPerDay);
    eCentimetresPerReadingInterval = new QLineEdit(tsSerialPlot);
    form->addRow(QStringLiteral("Centimetres per reading interval"), eCentimetresPerReadingInterval);
    eDaysPerGraph = new QLineEdit(tsSerialPlot);
    form->addRow(QStringLiteral("Days per graph"), eDaysPerGraph);
    eDaysPerPageWidth = new QLineEdit(tsSerialPlot);
    form->addRow(QStringLiteral("Days per page width"), eDaysPerPageWidth);
    eGraphsPerPageHeight = new QLineEdit(tsSerialPlot);
    form->addRow(QStringLiteral("Graphs per page height"), eGraphsPerPageHeight);
    cbUsePageScaling = new QCheckBox(QStringLiteral("Use page scaling"), tsSerialPlot);
    form->addRow(cbUsePageScaling);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);

    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    // Nothing needs undoing here: the edits live in the controls alone until OKClick copies them.
    connect(bCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // The clicked signal comes from the user and not from setChecked, so loading the box in
    // FormShow does not fill in default connection strings. With toggled it would.
    connect(cbUseEPR, &QCheckBox::clicked, this, [this] { CheckUseEPRClick(); });
    connect(bPersonalDetailsFile, &QPushButton::clicked, this, [this] { PatientDetailsBrowseClick(); });
    connect(bDefaultDirectory, &QPushButton::clicked, this, [this] { DefaultDirectoryBrowseClick(); });
}

// The pointers are kept, not copied, so the objects must outlive the dialog's use of them. Set
// them before the dialog shows, because FormShow reads them then. Null restores the program's own
// options, or no recent list.
void TfOptions::SetTargets(TProgramOptions* options, TSerixOptions* analysis, TMRUFileList* recentFiles)
{
    FOptions = options;
    FAnalysis = analysis;
    FRecentFiles = recentFiles;
}

// Resolved at each call, so loading and OK use whichever target is set at that moment.
TProgramOptions* TfOptions::Options() const
{
    return FOptions ? FOptions : &ProgramOptions();
}

TSerixOptions* TfOptions::Analysis() const
{
    return FAnalysis ? FAnalysis : &SerixOptions();
}

// Refills on every show, so values typed before a cancel are replaced by those of the objects.
void TfOptions::showEvent(QShowEvent* event)
{
    FormShow();
    TVornForm::showEvent(event);
}

void TfOptions::FormShow()
{
    const TProgramOptions& o = *Options();
    const TSerixOptions& a = *Analysis();
    pcOptions->setCurrentIndex(pcOptions->indexOf(tsInternet));
    // Hiding a tab keeps the page and its controls. They are still loaded below and written by
    // OKClick, so their options pass through OK unchanged; skipping the load for a hidden page
    // would make OK overwrite them with blanks.
    for (QWidget* hidden : {tsGeneral, tsFiles, tsEPR})
        pcOptions->setTabVisible(pcOptions->indexOf(hidden), false);
    cbExcelVersion->setVisible(a.IsUserInterfaceModeAtLeast(uimResearch));

    // Version 1 selects "Excel 97" and any other value "None". OKClick maps back the same way, so
    // it stores only 0 or 1.
    cbExcelVersion->setCurrentIndex(o.GetExcelVersion() == 1 ? 1 : 0);
    // Without a list the two spin boxes are left alone here and ignored by OKClick.
    if (FRecentFiles) {
        seMRUShown->setValue(FRecentFiles->GetDisplayCount());
        seMRUStored->setValue(FRecentFiles->GetStoreCount());
    }
    eDefaultDirectory->setText(o.GetDefaultDirectory());
    eFilePrefix->setText(o.GetFilePrefix());
    cbReversePrinting->setChecked(o.GetReversePrinting());
    cbPrintCompatibility->setChecked(o.GetPrintCompatibility());
    cbHideComplexScores->setChecked(a.GetHideComplexScores());
    cbHideHourlyErrorBars->setChecked(a.GetHideHourlyErrorBars());
    // OK parses this text back, so the value passes through two decimals: 1.256 shows as 1.26 and
    // is stored as 1.26.
    eCentimetresPerDay->setText(FormatFloat(QStringLiteral("0.00"), a.GetSerialPlotCentimetresPerDay()));
    eCentimetresPerReadingInterval->setText(
        FormatFloat(QStringLiteral("0.00"), a.GetSerialPlotCentimetresPerReadingInterval()));
    // The box and option names differ: days per graph is the option's days per screen, and days
    // per page width its days per page. OKClick uses the same pairs.
    eDaysPerGraph->setText(QString::number(a.GetSerialPlotDaysPerScreen()));
    eDaysPerPageWidth->setText(QString::number(a.GetSerialPlotDaysPerPage()));
    eGraphsPerPageHeight->setText(QString::number(a.GetSerialPlotGraphsPerPage()));
    cbUsePageScaling->setChecked(a.GetSerialPlotUsePageScaling());
    cbUIMode->setCurrentText(UserInterfaceModeToString(a.GetUIMode()));
    ePersonalDetailsFile->setText(o.Getpersonaldetailsfilename());
    eServerAddress->setText(o.Getwebserviceurl());
    // OKClick tests the same switch, so these boxes are written only when they were also loaded.
    if (EPRSwitch()) {
        eEPRConnectionString->setText(o.GetEPRConnectionString());
        eDemographicConnectionString->setText(o.GetDemographicConnectionString());
        cbUseEPR->setChecked(o.GetUse());
    }
}

void TfOptions::CheckUseEPRClick()
{
    // Clearing the tick leaves both connection strings as they are, so ticking again brings no
    // surprise.
    if (!cbUseEPR->isChecked())
        return;
    BeginBusy();
    // The form takes no input while the defaults are worked out. Both this and the busy state must
    // be ended before the method returns, or the dialog stays unusable.
    setEnabled(false);
    const TProgramOptions& o = *Options();
    // Only an empty box gets a default, so a string the user typed survives. The server name comes
    // from the options, as the dialog has no box for it.
    if (eEPRConnectionString->text().isEmpty())
        eEPRConnectionString->setText(DefaultEPRConnectionString(o.GetEPRServerName()));
    if (eDemographicConnectionString->text().isEmpty())
        eDemographicConnectionString->setText(
            DefaultDemographicConnectionString(o.GetDemographicServerName()));
    setEnabled(true);
    EndBusy();
}

// Opens at the file now in the box. A cancel, or an accept with no file selected, leaves the text
// alone; with several files the first is taken.
void TfOptions::PatientDetailsBrowseClick()
{
    QFileDialog& dialog = PatientDetailsOpenDialog();
    dialog.selectFile(ePersonalDetailsFile->text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ePersonalDetailsFile->setText(dialog.selectedFiles().first());
}

// The path loses its trailing backslash for the browser and gets it back on accept, which is also
// the form OKClick stores. A cancel leaves the box as it was.
void TfOptions::DefaultDirectoryBrowseClick()
{
    TBrowseFolder browse(this);
    browse.SetOwnerWindow(this);
    browse.Directory = ExcludeTrailingBackslashTrimmed(eDefaultDirectory->text());
    if (browse.Execute())
        eDefaultDirectory->setText(IncludeTrailingBackslashTrimmed(browse.Directory));
}

// Writes every control back, then runs the steps that depend on the new values. Bad input never
// stops OK: each kind of box has its own fallback.
void TfOptions::OKClick()
{
    TProgramOptions& o = *Options();
    TSerixOptions& a = *Analysis();
    o.SetExcelVersion(cbExcelVersion->currentIndex() == 1 ? 1 : 0);
    if (FRecentFiles) {
        FRecentFiles->SetDisplayCount(seMRUShown->value());
        FRecentFiles->SetStoreCount(seMRUStored->value());
    }
    o.SetDefaultDirectory(IncludeTrailingBackslashTrimmed(eDefaultDirectory->text()));
    o.SetFilePrefix(eFilePrefix->text());
    o.SetReversePrinting(cbReversePrinting->isChecked());
    o.SetPrintCompatibility(cbPrintCompatibility->isChecked());
    a.SetHideComplexScores(cbHideComplexScores->isChecked());
    a.SetHideHourlyErrorBars(cbHideHourlyErrorBars->isChecked());
    // Text that is no number leaves the stored centimetres as they were, unlike the day and graph
    // boxes below, where it stores 1. The shared variable is read only after a successful parse.
    long double cm = 0;
    if (TryStrToFloat(Trim(eCentimetresPerDay->text()), cm))
        a.SetSerialPlotCentimetresPerDay(Single(cm));
    if (TryStrToFloat(Trim(eCentimetresPerReadingInterval->text()), cm))
        a.SetSerialPlotCentimetresPerReadingInterval(Single(cm));
    a.SetSerialPlotDaysPerScreen(AtLeastOne(eDaysPerGraph->text()));
    a.SetSerialPlotDaysPerPage(AtLeastOne(eDaysPerPageWidth->text()));
    a.SetSerialPlotGraphsPerPage(AtLeastOne(eGraphsPerPageHeight->text()));
    a.SetSerialPlotUsePageScaling(cbUsePageScaling->isChecked());
    // The EPR boxes are filled only while the EPR switch is on; otherwise they would blank the options.
    if (EPRSwitch()) {
        o.SetEPRConnectionString(eEPRConnectionString->text());
        o.SetDemographicConnectionString(eDemographicConnectionString->text());
        o.SetUse(cbUseEPR->isChecked());
    }
    // If the conversion throws, the assignment does not happen and the mode stays uimBasic, so a
    // mistyped mode falls back to the basic one and OK still completes.
    TUserInterfaceMode mode = uimBasic;
    try {
        mode = StringToUserInterfaceMode(cbUIMode->currentText());
    } catch (const Exception&) {
    }
    a.SetUIMode(mode);
    o.Setpersonaldetailsfilename(ePersonalDetailsFile->text());
    o.Setwebserviceurl(Trim(eServerAddress->text()));
    // Publish follows the last setter, and ConnectEPR follows Publish, so both work with the
    // values just entered. The server hook comes after them.
    o.Publish();

    o.ConnectEPR();
    // An empty std::function throws when called, so a caller may clear the hook to have nothing
    // run.
    if (OnServerAddressChanged)
        OnServerAddressChanged();
    SetModalResult(mrOK);
}
