/*
 * Moves patient and record details between the patient details file in use and other files,
 * through an import wizard and two export dialogs. Leaving the wizard's first step reads both
 * files and lists the entries that differ; leaving the third merges the import into a fresh read
 * of the file in use, guided by the ticks in those lists. The exports share a base class that gets
 * a list from the derived BuildExport, anonymises it if asked and writes it out. Each dialog sets
 * itself up in showEvent and drops its loaded details in hideEvent, so one instance can be shown
 * again and again.
 */
#include "uimportexportpatientdetails.h"

#include "Demographic.h"
#include "FileController.h"
#include "SerixFileDialogs.h"
#include "ServerClientServices.h"
#include "ServiceRegistry.h"
#include "VornPageControl.h"
#include "WizardStep.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "sxurl.h"
#include "ucachedmodal.h"
#include "ushowmessageandurl.h"
#include "uspirometryrecord.h"
#include "xmldocument.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
constexpr int ImportHelpPage = 4683;
constexpr int ExportHelpPage = 4569;
constexpr int ExportOpenHelpPage = 4682;
constexpr int SharingHelpPage = 4509;
constexpr int CannotOpenHelpPage = 4705;
constexpr int NewFileHelpPage = 4481;

const QString kShareBest =
    QStringLiteral("The best way to share records with co workers is to share your patient details file, "
                   "please see the link below for more information.");

QLabel* WrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Opens a help page when the label is clicked.
class TLinkClick : public QObject
{
public:
    // The filter is made a child of its label, so the label deletes it and the caller need not
    // keep the pointer.
    TLinkClick(QLabel* label, int page) : QObject(label), FPage(page) { label->installEventFilter(this); }

protected:
    // The event is passed on after the page is opened, so the label still gets its normal
    // handling.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            OpenWebUrl(HelpPageLink(FPage));
        return QObject::eventFilter(watched, event);
    }

private:
    int FPage;
};

QLabel* SharingLink(QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("Sharing your patient details file"), parent);
    StyleAsLink(*label);
    new TLinkClick(label, SharingHelpPage);
    return label;
}

// The imported value comes first and the current one in brackets, as the wizard's pages tell the
// user: "Ann" imported over "Anne" reads "Ann (Anne)".
QString Conflict(const QString& imported, const QString& existing)
{
    return imported + QStringLiteral(" (") + existing + QLatin1Char(')');
}

QString DateCell(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), value);
}

// Row -1, the answer of a lookup that found nothing, counts as not ticked. An item that was never
// given a check box has no valid check state and counts as not ticked too.
bool RowTicked(const TfrInternetListFrame& frame, int row)
{
    const QTreeWidgetItem* item = row >= 0 ? frame.List()->topLevelItem(row) : nullptr;
    return item && item->data(0, Qt::CheckStateRole).isValid() && item->checkState(0) == Qt::Checked;
}

// A list takes over the entries added to it, so an entry that belongs to another list has to be
// copied first.
std::unique_ptr<TInternetPersonalDetails> CopyOf(const TInternetPersonalDetails& details)
{
    auto copy = std::make_unique<TInternetPersonalDetails>();
    copy->Assign(details);
    return copy;
}

// Lets a plain function serve as the Execute of a registered interface. The function is a template
// argument, so the object holds no state of its own.
template <class I, int (*Show)(QWidget*)> class TModalSlot : public I
{
public:
    int Execute(QWidget* owner) override { return Show(owner); }
};

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}
} // namespace

// ---- Analysing and merging ----

void AddRecordConflicts(const TInternetPersonalDetailsList& imported,
                        const TInternetPersonalDetailsList& existing, TfrInternetRecordList& conflicts)
{
    // A row is made only when the same server record ID is in both lists and the record parts
    // differ. New and identical records get none, and Merge depends on that: a known ID without a
    // row counts as not ticked and is left alone.
    for (int i = 0; i < imported.GetCount(); ++i) {
        const TInternetPersonalDetails* import = imported.GetItem(i);
        const int index = existing.IndexOfInternetRecordID(import->GetInternetRecordID());
        if (index < 0 || existing.GetItem(index)->SameRecordPart(*import))
            continue;
        const TInternetPersonalDetails* own = existing.GetItem(index);
        // The row is filled from the current entry, then both date cells are overwritten to show
        // the two values, such as "01/02/2020 (03/02/2020)". Both entries have the same record ID,
        // so the merge can find the row by the imported one.
        QTreeWidgetItem* row = conflicts.AddRecord(*own);
        row->setText(3, Conflict(DateCell(import->GetStartDate()), DateCell(own->GetStartDate())));
        row->setText(4, Conflict(DateCell(import->GetEndDate()), DateCell(own->GetEndDate())));
    }
}

void AddPatientConflicts(const TInternetPersonalDetailsList& imported,
                         const TInternetPersonalDetailsList& existing, TfrInternetPatientList& conflicts)
{
    // Works as for records, but matches on the server patient ID and compares the patient parts.
    // The two checks are independent, so one import can cause a conflict in either list, in both
    // or in neither.
    for (int i = 0; i < imported.GetCount(); ++i) {
        const TInternetPersonalDetails* import = imported.GetItem(i);
        const int index = existing.IndexOfInternetPatientID(import->GetInternetPatientID());
        if (index < 0 || existing.GetItem(index)->SamePatientPart(*import))
            continue;
        const TInternetPersonalDetails* own = existing.GetItem(index);
        QTreeWidgetItem* row = conflicts.AddPatient(*own);
        // All four cells show both values even where they agree. If only the date of birth
        // differs, the first name still reads "Ann (Ann)".
        row->setText(0, Conflict(import->GetPatientID(), own->GetPatientID()));
        row->setText(1, Conflict(import->GetFirstName(), own->GetFirstName()));
        row->setText(2, Conflict(import->GetFamilyName(), own->GetFamilyName()));
        row->setText(3, Conflict(DateCell(import->GetDOB()), DateCell(own->GetDOB())));
    }
}

namespace
{
// The parts of an entry a merge goes by: patients or records.
template <class TFrame> struct TMergeKind {
    // ID, IndexOf and RowOf must all go by the same kind of ID. If one took patient IDs and
    // another record IDs, an entry would be matched with the wrong one or decided by the tick of
    // an unrelated row.
    qint32 (TInternetPersonalDetails::*ID)() const;
    int (TInternetPersonalDetailsList::*IndexOf)(qint32) const;
    int (TfrInternetListFrame::*RowOf)(qint32) const;
    bool (TInternetPersonalDetails::*ReadOnly)() const;
    void (TInternetPersonalDetails::*SetReadOnly)(bool);
    QTreeWidgetItem* (TFrame::*Show)(const TInternetPersonalDetails&);
};

// Takes over each imported entry that is new, and each known one whose conflict row is ticked; the
// rest of the existing list stays as it is. With imported IDs 7, 8 and 9, existing IDs 8 and 9 and
// only 8 ticked, 7 and 8 are added and shown in the results while 9 is skipped. The imported list
// is not changed, so the merge can be tried again after a failed write.
template <class TFrame>
void Merge(const TMergeKind<TFrame>& kind, const TInternetPersonalDetailsList& imported,
           TInternetPersonalDetailsList& existing, const TFrame& conflicts, TFrame& results)
{
    for (int i = 0; i < imported.GetCount(); ++i) {
        const TInternetPersonalDetails* import = imported.GetItem(i);
        const qint32 id = (import->*kind.ID)();
        auto taken = CopyOf(*import);
        const int index = (existing.*kind.IndexOf)(id);
        if (index >= 0) {
            // An ID with no conflict row gives row -1 here and is skipped, which covers entries
            // that are the same in both files. A ticked entry stays read only just when both
            // copies are: a read only import over a writable entry gives true and false, so it
            // stays writable. A new entry skips this block and keeps the flag it came with.
            if (!RowTicked(conflicts, (conflicts.*kind.RowOf)(id)))
                continue;
            (taken.get()->*kind.SetReadOnly)((import->*kind.ReadOnly)() &&
                                             (existing.GetItem(index)->*kind.ReadOnly)());
        }
        (results.*kind.Show)(*taken);
        // The entry is shown in the results before this line because the move leaves the pointer
        // empty.
        existing.Add(std::move(taken));
    }
}
} // namespace

void MergePatients(const TInternetPersonalDetailsList& imported, TInternetPersonalDetailsList& existing,
                   const TfrInternetPatientList& conflicts, TfrInternetPatientList& results)
{
    // The patient merge looks at the read only flag of the patient alone; the record merge below
    // uses the flag of the record.
    const TMergeKind<TfrInternetPatientList> patients{&TInternetPersonalDetails::GetInternetPatientID,
                                                      &TInternetPersonalDetailsList::IndexOfInternetPatientID,
                                                      &TfrInternetListFrame::IndexOfServerPatientID,
                                                      &TInternetPersonalDetails::GetReadOnlyPatient,
                                                      &TInternetPersonalDetails::SetReadOnlyPatient,
                                                      &TfrInternetPatientList::AddPatient};
    Merge(patients, imported, existing, conflicts, results);
}

void MergeRecords(const TInternetPersonalDetailsList& imported, TInternetPersonalDetailsList& existing,
                  const TfrInternetRecordList& conflicts, TfrInternetRecordList& results)
{
    const TMergeKind<TfrInternetRecordList> records{&TInternetPersonalDetails::GetInternetRecordID,
                                                    &TInternetPersonalDetailsList::IndexOfInternetRecordID,
                                                    &TfrInternetListFrame::IndexOfServerRecordID,
                                                    &TInternetPersonalDetails::GetReadOnlyRecord,
                                                    &TInternetPersonalDetails::SetReadOnlyRecord,
                                                    &TfrInternetRecordList::AddRecord};
    Merge(records, imported, existing, conflicts, results);
}

// ---- The import wizard ----

Tfimportpatientdetails::Tfimportpatientdetails()
{
    setWindowTitle(QStringLiteral("Import Patient Details"));
    SetHelpUrl(HelpPageLink(ImportHelpPage));
    wizard = new TWizardStep(this);
    wizard->SetSteps({QStringLiteral("Choose File"), QStringLiteral("Record Conflicts"),
                      QStringLiteral("Patient Conflicts"), QStringLiteral("Results")});
    wizard->setFixedWidth(160);
    pages = new QTabWidget(this);
    // With the tab bar hidden the user cannot click past the steps at which the files are read and
    // merged.
    pages->tabBar()->hide();

    tsChooseFile = new QWidget(pages);
    lSharing = SharingLink(tsChooseFile);
    lExistingPatientDetailsFilename = WrappedLabel(QString(), tsChooseFile);
    lExistingPatientDetailsFilename->setObjectName(QStringLiteral("lExistingPatientDetailsFilename"));
    edtpersonalfile = new QLineEdit(tsChooseFile);
    edtpersonalfile->setObjectName(QStringLiteral("edtpersonalfile"));
    bbrowse = new QToolButton(tsChooseFile);
    bbrowse->setText(QStringLiteral("..."));
    {
        auto* layout = new QVBoxLayout(tsChooseFile);
        layout->addWidget(WrappedLabel(kShareBest, tsChooseFile));
        layout->addWidget(lSharing);
        layout->addWidget(WrappedLabel(
            QStringLiteral("If sharing patient details is not an option, or if you already have two patient "
                           "details files that you want to combine then you can import a patient details "
                           "file. This will combine with the file that you currently use (defined in the "
                           "options window (\"Edit - Options\") from the main menu and shown below)."),
            tsChooseFile));
        layout->addWidget(lExistingPatientDetailsFilename);
        layout->addWidget(WrappedLabel(
            QStringLiteral("Please select the file to import the patient details from"), tsChooseFile));
        auto* file = new QHBoxLayout;
        file->addWidget(edtpersonalfile);
        file->addWidget(bbrowse);
        layout->addLayout(file);
        layout->addStretch();
    }

    const QString replaced =
        QStringLiteral("The values in brackets are your current details that will be replaced.");
    tsRecordConflicts = new QWidget(pages);
    frRecordConflicts = new TfrInternetRecordList(tsRecordConflicts);
    frRecordConflicts->SetCheckBoxes(true);
    {
        auto* layout = new QVBoxLayout(tsRecordConflicts);
        layout->addWidget(WrappedLabel(
            QStringLiteral(
                "These records are in both patient details files and are different. Please tick the "
                "ones that you wish to replace from the imported file. "),
            tsRecordConflicts));
        layout->addWidget(WrappedLabel(replaced, tsRecordConflicts));
        layout->addWidget(frRecordConflicts, 1);
    }
    tspatientconflicts = new QWidget(pages);
    frPatientConflicts = new TfrInternetPatientList(tspatientconflicts);
    frPatientConflicts->SetCheckBoxes(true);
    {
        auto* layout = new QVBoxLayout(tspatientconflicts);
        layout->addWidget(WrappedLabel(
            QStringLiteral("These patients are in both patient details files and are different. Please tick "
                           "the ones that you wish to replace from the imported file. "),
            tspatientconflicts));
        layout->addWidget(WrappedLabel(replaced, tspatientconflicts));
        layout->addWidget(frPatientConflicts, 1);
        layout->addWidget(
            WrappedLabel(QStringLiteral("Please click \"Next\" to import the details."), tspatientconflicts));
    }
    tsResults = new QWidget(pages);
    frPatientsImported = new TfrInternetPatientList(tsResults);
    frPatientsImported->SetIncrementalSearch(false);
    frRecordsImported = new TfrInternetRecordList(tsResults);
    frRecordsImported->SetIncrementalSearch(false);
    {
        auto* layout = new QVBoxLayout(tsResults);
        layout->addWidget(new QLabel(QStringLiteral("Patients imported"), tsResults));
        layout->addWidget(frPatientsImported, 1);
        layout->addWidget(new QLabel(QStringLiteral("Records imported"), tsResults));
        layout->addWidget(frRecordsImported, 1);
    }
    // The tabs must stand in the order of the step names given to the wizard. StepChanged and
    // PreviousClick go by the numbers: 0 is the file choice, 1 the record conflicts, 2 the patient
    // conflicts and 3 the results. A step put in or moved needs all of these changed together.
    pages->addTab(tsChooseFile, QStringLiteral("Choose File"));
    pages->addTab(tsRecordConflicts, QStringLiteral("Record Conflicts"));
    pages->addTab(tspatientconflicts, QStringLiteral("Patient Conflicts"));
    pages->addTab(tsResults, QStringLiteral("Results"));
    wizard->SetWinPageControl(pages);

    bprevious = new QPushButton(QStringLiteral("Previous"), this);
    bnext = new QPushButton(QStringLiteral("Next"), this);
    bfinish = new QPushButton(QStringLiteral("Finish"), this);
    bfinish->setEnabled(false);
    bcancel = new QPushButton(QStringLiteral("Cancel"), this);
    bhelp = CreateHelpButton(this);
    wizard->SetNext(bnext);
    wizard->SetFinish(bfinish);
    // StepChanged does the work that belongs to a move and returns false when that work failed.
    wizard->OnStepChanged = [this](TWizardStep*) { return StepChanged(); };
    connect(bnext, &QPushButton::clicked, this, &Tfimportpatientdetails::UpdateButtons);
    connect(bprevious, &QPushButton::clicked, this, &Tfimportpatientdetails::PreviousClick);
    connect(bfinish, &QPushButton::clicked, this, [this] { SetModalResult(mrOK); });
    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(bbrowse, &QToolButton::clicked, this, &Tfimportpatientdetails::BrowseClick);
    connect(edtpersonalfile, &QLineEdit::textChanged, this, &Tfimportpatientdetails::UpdateButtons);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    body->addWidget(wizard);
    body->addWidget(pages, 1);
    layout->addLayout(body, 1);
    layout->addLayout(ButtonRow({bprevious, bnext, bfinish, bcancel, bhelp}));
    resize(600, 440);
    // No text change has been signalled yet, so the buttons need this first call to match the
    // empty file name.
    UpdateButtons();
}

Tfimportpatientdetails::~Tfimportpatientdetails() = default;

void Tfimportpatientdetails::showEvent(QShowEvent* event)
{
    // Hiding the wizard dropped its lists, so each showing has to begin at the file choice, where
    // they are read again. The name of the file in use is also fetched anew. The import file name
    // typed earlier is left in its field, and UpdateButtons then enables Next if there is one.
    wizard->SetActiveStep(0);
    pages->setCurrentIndex(0);
    lExistingPatientDetailsFilename->setText(PersonalDetailsFileName());
    UpdateButtons();
    TVornForm::showEvent(event);
}

void Tfimportpatientdetails::hideEvent(QHideEvent* event)
{
    // The two result lists are not cleared here; Import empties them before it fills them.
    FreeLists();
    frRecordConflicts->ClearRows();
    frPatientConflicts->ClearRows();
    TVornForm::hideEvent(event);
}

// The four lists belong to one analysis and are dropped together. Import takes an empty import
// pointer to mean that there is no analysis to work from.
void Tfimportpatientdetails::FreeLists()
{
    FImportPatients.reset();
    FImportRecords.reset();
    FExistingPatients.reset();
    FExistingRecords.reset();
}

void Tfimportpatientdetails::UpdateButtons()
{
    // DoIdle runs first so that the rule for the first step has the last word on Next: without a
    // file name it is disabled. On the later steps Next stays as the wizard leaves it.
    wizard->DoIdle();
    bprevious->setEnabled(wizard->GetActiveStep() > 0);
    if (wizard->GetActiveStep() == 0)
        bnext->setEnabled(!edtpersonalfile->text().isEmpty());
}

void Tfimportpatientdetails::PreviousClick()
{
    // Step 3 goes back to 0, 2 to 1 and 1 to 0. The button is disabled on step 0, so -1 is not
    // reached by a click. Going from 2 to 1 and forward again keeps the ticks, but going back to 0
    // loses them, as the next move forward analyses the files again.
    const int step = wizard->GetActiveStep();
    // Back from the results the conflicts are gone: the import starts again.
    wizard->SetActiveStep(step == 3 ? 0 : step - 1);
    UpdateButtons();
}

void Tfimportpatientdetails::BrowseClick()
{
    QFileDialog& dialog = PatientDetailsOpenDialog();
    // The dialog opens on the name now in the field. Cancelling leaves that name alone, and a new
    // choice updates the buttons through the field's textChanged signal.
    dialog.selectFile(edtpersonalfile->text());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtpersonalfile->setText(dialog.selectedFiles().first());
}

bool Tfimportpatientdetails::StepChanged()
{
    // Only two moves carry work: 0 to 1 reads and compares the files, and 2 to 3 writes the merged
    // one. Moves backwards and from 1 to 2 have nothing to do and succeed.
    const int from = wizard->GetLastStep();
    const int to = wizard->GetActiveStep();
    if (from == 0 && to == 1)
        return Analyse();
    if (from == 2 && to == 3)
        return Import();
    return true;
}

bool Tfimportpatientdetails::Analyse()
{
    TProcessMessageInPopup processor;
    // What an earlier analysis left is dropped before anything is read, so conflicts from two
    // different import files cannot mix in the lists.
    FreeLists();
    frRecordConflicts->ClearRows();
    frPatientConflicts->ClearRows();
    {
        // The imported document lives only inside this block. The lists taken from it outlive it,
        // and it is freed before the file in use is read.
        const std::unique_ptr<TXmlDocument> document =
            OpenPersonalDetailsFile(edtpersonalfile->text(), processor);
        if (document) {
            // Patients and records are two readings of the same document. The second is made only
            // if the first worked, so a file that fails at the patients is not read for records as
            // well.
            FImportPatients = ReadPersonalDetailsPatients(*document, processor);
            if (FImportPatients)
                FImportRecords = ReadPersonalDetailsRecords(*document, processor);
        }
        // If one of the two lists is missing the other is dropped too, so a half-read import
        // cannot be merged.
        if (!FImportPatients || !FImportRecords) {
            FreeLists();
            return false;
        }
    }
    const QString fileName = PersonalDetailsFileName();
    if (!PersonalDetailsFileExists(fileName, processor))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        processor.ProcessMessage(QStringLiteral("Cannot open patient details file"),
                                 QStringLiteral("Cannot open patient details file, message returned: ") +
                                     file.errorString(),
                                 HelpPageLink(CannotOpenHelpPage));
        return false;
    }
    // The file in use goes through the same two readings as the import, which gives lists that can
    // be compared entry by entry.
    const std::unique_ptr<TXmlDocument> own = ReadPersonalDetailsDocument(file, processor, fileName);
    if (!own)
        return false;
    FExistingPatients = ReadPersonalDetailsPatients(*own, processor);
    if (FExistingPatients)
        FExistingRecords = ReadPersonalDetailsRecords(*own, processor);
    if (!FExistingPatients || !FExistingRecords)
        return false;
    // The imported list is the one walked in both calls, so an entry found only in the file in use
    // is never reported as a conflict.
    AddRecordConflicts(*FImportRecords, *FExistingRecords, *frRecordConflicts);
    AddPatientConflicts(*FImportPatients, *FExistingPatients, *frPatientConflicts);
    // The columns are sized after the rows are in, because the cells with two values are wider
    // than plain ones.
    frRecordConflicts->AutoSizeColumns();
    frPatientConflicts->AutoSizeColumns();
    return true;
}

bool Tfimportpatientdetails::Import()
{
    TProcessMessageInPopup processor;
    const QString fileName = PersonalDetailsFileName();
    // The import lists are there only between a successful analysis and a successful import, so
    // this also stops the same analysis from being imported twice.
    if (!FImportPatients || !FImportRecords || !PersonalDetailsFileExists(fileName, processor))
        return false;
    // The merge adds a row for each entry as it takes it, so rows from an earlier import have to
    // go first.
    frPatientsImported->ClearRows();
    frRecordsImported->ClearRows();
    const bool written = UpdatePersonalDetailsFile(
        fileName, processor, QStringLiteral("Cannot import patient details"),
        QStringLiteral("Failed to import patient details as the patient details file could not be opened, "
                       "message returned: "),
        [&](TXmlDocument& document, QIODevice& output) {
            // The file as it is now, not as it was when analysed.
            const std::unique_ptr<TInternetPersonalDetailsList> patients =
                ReadPersonalDetailsPatients(document, processor);
            // Records are read only when the patients could be, so a list in merged means that
            // both are there and the one check below covers them.
            const std::unique_ptr<TInternetPersonalDetailsList> merged =
                patients ? ReadPersonalDetailsRecords(document, processor) : nullptr;
            if (!merged)
                return false;
            // The ticks come from the analysis but are applied to the file as just read. An entry
            // that another program or window added to the file since then has no conflict row, so
            // it is kept and the imported one is skipped.
            MergePatients(*FImportPatients, *patients, *frPatientConflicts, *frPatientsImported);
            MergeRecords(*FImportRecords, *merged, *frRecordConflicts, *frRecordsImported);
            // Patients go last, so that a patient's own entry is the one kept over a record's copy of it.
            merged->AddList(*patients);
            return WritePersonalDetailsList(*merged, output, processor, true, QString(), QString());
        });
    // The rows were added during the merge, before the outcome of the write was known. They are
    // taken out again so that the results do not show entries that never reached the file. The
    // import lists and the ticks are kept, so the same step can be tried again.
    if (!written) {
        frPatientsImported->ClearRows();
        frRecordsImported->ClearRows();
        return false;
    }
    FreeLists();
    frRecordConflicts->ClearRows();
    frPatientConflicts->ClearRows();
    // Both lists stay empty when each imported entry was already known and not ticked. That still
    // counts as a successful import, and the message explains the empty results page.
    if (frPatientsImported->List()->topLevelItemCount() == 0 &&
        frRecordsImported->List()->topLevelItemCount() == 0)
        ShowMessage(QStringLiteral("Nothing found to import from this patient details file"));
    return true;
}

// ---- The exports ----

TfExportPatientDetailsBase::TfExportPatientDetailsBase(const QString& caption, int helpPage)
    : FSaveDialog(new QFileDialog(this))
{
    setWindowTitle(caption);
    SetHelpUrl(HelpPageLink(helpPage));
    ApplyFileDialogSetup(*FSaveDialog, {QStringLiteral("Serix Personal Details File|*.SPD"),
                                        QStringLiteral("SPD"), QString(), true});
    // The question about overwriting is asked in WriteExport, where it also covers a name typed
    // straight into the field. Leaving it on here would ask twice after browsing.
    FSaveDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    lIntro = WrappedLabel(kShareBest, this);
    lSharing = SharingLink(this);
    lIfNot = WrappedLabel(
        QStringLiteral(
            "If this is not possible then you can create a new patient details file which you can "
            "then email to a co worker. You can choose to anonymise the details for confidentiality "
            "and to make the records read only to ensure that the other party cannot corrupt your "
            "data."),
        this);
    lTarget = WrappedLabel(QStringLiteral("Please select the file to export the patient details to"), this);
    edtpersonalfile = new QLineEdit(this);
    edtpersonalfile->setObjectName(QStringLiteral("edtpersonalfile"));
    bbrowse = new QToolButton(this);
    bbrowse->setText(QStringLiteral("..."));
    cbanonymous = new QCheckBox(QStringLiteral("Anonymous"), this);
    // Both boxes start ticked, so an export is anonymous and read only unless the user chooses
    // otherwise. Showing the dialog again does not set them back.
    cbanonymous->setChecked(true);
    lAnonymous = WrappedLabel(
        QStringLiteral("Please tick the box if you would like the exported details to be anonymised"), this);
    cbreadonly = new QCheckBox(QStringLiteral("Read Only"), this);
    cbreadonly->setChecked(true);
    lReadOnly = WrappedLabel(
        QStringLiteral("Please tick the box if you wish to allow only read only access to your records"),
        this);
    actnExport = new QAction(QStringLiteral("Ok"), this);
    actnExport->setObjectName(QStringLiteral("actnExport"));
    bok = new QPushButton(actnExport->text(), this);
    bok->setDefault(true);
    bcancel = new QPushButton(QStringLiteral("Cancel"), this);
    bhelp = CreateHelpButton(this);
    connect(bok, &QPushButton::clicked, actnExport, &QAction::trigger);
    // The button follows the action's enabled state through this connection. It has to be made
    // before the UpdateActions call at the end, which disables the action for the empty file name
    // and so the button too.
    connect(actnExport, &QAction::changed, bok, [this] { bok->setEnabled(actnExport->isEnabled()); });
    connect(actnExport, &QAction::triggered, this, &TfExportPatientDetailsBase::ExportExecute);
    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(bbrowse, &QToolButton::clicked, this, &TfExportPatientDetailsBase::BrowseClick);
    connect(edtpersonalfile, &QLineEdit::textChanged, this, &TfExportPatientDetailsBase::UpdateActions);
    UpdateActions();
}

void TfExportPatientDetailsBase::SetListPart(QWidget* part)
{
    // The layout is made here and not in the constructor, because the upper part exists only once
    // the derived constructor has built it. Each derived constructor must call this exactly once:
    // without it the controls are not laid out, and a widget does not accept a second layout.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(part, 1);
    auto* choices = new QGridLayout;
    choices->addWidget(cbanonymous, 0, 0);
    choices->addWidget(lAnonymous, 0, 1);
    choices->addWidget(cbreadonly, 1, 0);
    choices->addWidget(lReadOnly, 1, 1);
    choices->setColumnStretch(1, 1);
    layout->addLayout(choices);
    layout->addWidget(lIntro);
    layout->addWidget(lSharing);
    layout->addWidget(lIfNot);
    layout->addWidget(lTarget);
    auto* file = new QHBoxLayout;
    file->addWidget(edtpersonalfile);
    file->addWidget(bbrowse);
    layout->addLayout(file);
    layout->addLayout(ButtonRow({bok, bcancel, bhelp}));
}

void TfExportPatientDetailsBase::UpdateActions()
{
    actnExport->setEnabled(!edtpersonalfile->text().isEmpty());
}

void TfExportPatientDetailsBase::BrowseClick()
{
    FSaveDialog->selectFile(edtpersonalfile->text());
    if (FSaveDialog->exec() == QDialog::Accepted && !FSaveDialog->selectedFiles().isEmpty())
        edtpersonalfile->setText(FSaveDialog->selectedFiles().first());
}

void TfExportPatientDetailsBase::ExportExecute()
{
    // The list from BuildExport must be one that may be changed, since anonymising works on it in
    // place. If there is no list, or the write fails or is declined, the dialog stays open with
    // its choices so the user can try again.
    std::unique_ptr<TInternetPersonalDetailsList> list = BuildExport();
    if (!list)
        return;
    if (cbanonymous->isChecked())
        list->MakeAllAnonymous();
    if (WriteExport(*list))
        SetModalResult(mrOK);
}

bool TfExportPatientDetailsBase::WriteExport(TInternetPersonalDetailsList& list)
{
    TProcessMessageInPopup processor;
    const QString fileName = edtpersonalfile->text();
    const QString title = QStringLiteral("Cannot export the patient details");
    const QString text = QStringLiteral(
        "Cannot export the patient details as the patient details file you chose could not be opened");
    // Writing over the file in use would lose every entry not exported.
    if (IsPersonalDetailsFileInUse(fileName)) {
        processor.ProcessMessage(
            title, text + QStringLiteral(". Message returned: it is the patient details file in use"),
            HelpPageLink(CannotOpenHelpPage));
        return false;
    }
    // Noted before the save, because afterwards the file exists in either case. It decides both
    // whether to ask about overwriting and which message has to be given at the end.
    const bool existed = QFileInfo::exists(fileName);
    if (existed &&
        MessageBoxWithAppTitle(QLatin1Char('"') + fileName +
                                   QStringLiteral("\" already exists, do you want to overwrite it?"),
                               MB_OKCANCEL) != IDOK)
        return false;
    const QString done = QStringLiteral("Patient details exported successfully");
    if (!SavePersonalDetailsList(list, fileName, processor, text, title, done, HelpPageLink(NewFileHelpPage)))
        return false;
    // The save tells of a new file only; one written over gets the same word.
    if (existed)
        processor.ProcessMessage(QStringLiteral("New patient details file created"), done,
                                 HelpPageLink(NewFileHelpPage));
    return true;
}

Tfexportpatientdetails::Tfexportpatientdetails()
    : TfExportPatientDetailsBase(QStringLiteral("Export Patient Details"), ExportHelpPage)
{
    // The list and its caption are put into one widget, since SetListPart takes a single part to
    // place above the shared controls.
    auto* part = new QWidget(this);
    lChoose = WrappedLabel(QStringLiteral("Please choose the records to export from the list below"), part);
    frRecords = new TfrInternetRecordList(part);
    frRecords->SetCheckBoxes(true);
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lChoose);
    layout->addWidget(frRecords, 1);
    SetListPart(part);
    resize(520, 560);
}

void Tfexportpatientdetails::showEvent(QShowEvent* event)
{
    frRecords->ClearRows();
    // Records marked read only are left out, so one received for reading only cannot be chosen and
    // passed on from here. The rows are loaded at each showing and come without the ticks of the
    // last one.
    frRecords->LoadRecords(
        [](const TInternetPersonalDetails& details) { return !details.GetReadOnlyRecord(); });
    frRecords->AutoSizeColumns();
    UpdateActions();
    TfExportPatientDetailsBase::showEvent(event);
}

void Tfexportpatientdetails::hideEvent(QHideEvent* event)
{
    frRecords->ClearRows();
    TfExportPatientDetailsBase::hideEvent(event);
}

void Tfexportpatientdetails::keyPressEvent(QKeyEvent* event)
{
    // Escape is tested first because its key event can carry text and would otherwise be sent to
    // the list. While the file name field has the focus the keys are left to the base class.
    if (event->key() == Qt::Key_Escape) {
        SetModalResult(mrCancel);
        return;
    }
    if (!edtpersonalfile->hasFocus() && (!event->text().isEmpty() || event->key() == Qt::Key_Backspace)) {
        QCoreApplication::sendEvent(frRecords->List(), event);
        return;
    }
    TfExportPatientDetailsBase::keyPressEvent(event);
}

std::unique_ptr<TInternetPersonalDetailsList> Tfexportpatientdetails::BuildExport()
{
    TProcessMessageInPopup processor;
    if (!PersonalDetailsFileExists(PersonalDetailsFileName(), processor))
        return nullptr;
    // The rows on show only say which records are wanted. The details that go into the export come
    // from this new reading of the file.
    const std::unique_ptr<TInternetPersonalDetailsList> fresh = LoadPersonalDetailsRecords(processor);
    if (!fresh)
        return nullptr;
    auto list = std::make_unique<TInternetPersonalDetailsList>();
    QTreeWidget* rows = frRecords->List();
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        // A row without details, or one that is not ticked, adds nothing to the export.
        const TInternetPersonalDetails* shown = frRecords->DetailsAt(i);
        if (!shown || !RowTicked(*frRecords, i))
            continue;
        // The file may have changed since the list was shown.
        const int index = fresh->IndexOfInternetRecordID(shown->GetInternetRecordID());
        // A record taken out of the file since the list was shown is passed over. With 4 rows
        // ticked and one of them gone, 3 are exported.
        if (index < 0)
            continue;
        // The export list owns the copy, and Add gives back a pointer to it, so the flags below
        // are set on the exported entry and not on the one just read. With the box unticked the
        // copy keeps the flags it has in the file.
        TInternetPersonalDetails* entry = list->Add(CopyOf(*fresh->GetItem(index)));
        if (cbreadonly->isChecked()) {
            entry->SetReadOnlyRecord(true);
            entry->SetReadOnlyPatient(true);
        }
    }
    return list;
}

TfExportPatientDetailsOpenRecords::TfExportPatientDetailsOpenRecords()
    : TfExportPatientDetailsBase(QStringLiteral("Export Patient Details for open records"),
                                 ExportOpenHelpPage),
      FExportList(std::make_unique<TInternetPersonalDetailsList>())
{
    auto* part = new QWidget(this);
    lOpen = WrappedLabel(
        QStringLiteral(
            "Any records you have open at the moment will be exported. If you want to export records "
            "without having to open them please close this form and click on \"Tools - Export "
            "Patient Details\" from the main menu."),
        part);
    lNumberToExport = WrappedLabel(QString(), part);
    lNumberToExport->setObjectName(QStringLiteral("lNumberToExport"));
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lOpen);
    layout->addWidget(lNumberToExport);
    SetListPart(part);
    resize(520, 400);
}

TfExportPatientDetailsOpenRecords::~TfExportPatientDetailsOpenRecords() = default;

void TfExportPatientDetailsOpenRecords::showEvent(QShowEvent* event)
{
    // The list is built from the records open at this moment, so one opened or closed since the
    // last showing is taken into account.
    FExportList->Clear();
    const TSpirometryRecordListReadOnly* open =
        FileController() ? FileController()->GetAllRecords() : nullptr;
    // Without a file controller, or without a list from it, the loop does not run and the export
    // list stays empty, which leads to the message below.
    for (int i = 0; open && i < open->GetCount(); ++i) {
        const TSpirometryRecordReadOnly* record = open->GetRecord(i);
        // A record whose server ID is zero or less is not on the server and is left out of the
        // export. With IDs 12, 0 and 31 open, two entries are added.
        if (record->GetDemographic()->GetInternetRecordID() <= 0)
            continue;
        auto details = std::make_unique<TInternetPersonalDetails>();
        details->AssignFromRecord(*record);
        FExportList->Add(std::move(details));
    }
    UpdateActions();
    TfExportPatientDetailsBase::showEvent(event);
    if (FExportList->GetCount() == 0) {
        ShowMessage(QStringLiteral(
            "There are no open records that are on the Serix Server so there is nothing to export"));
        // The dialog is still in the middle of being shown here, so the cancel is queued and takes
        // effect once control is back in the event loop.
        QMetaObject::invokeMethod(
            this, [this] { SetModalResult(mrCancel); }, Qt::QueuedConnection);
        return;
    }
    lNumberToExport->setText(QStringLiteral("You have ") + QString::number(FExportList->GetCount()) +
                             QStringLiteral(" open records which will be exported."));
}

void TfExportPatientDetailsOpenRecords::hideEvent(QHideEvent* event)
{
    // Only the entries go; the list object itself is made in the constructor and kept, as
    // showEvent and BuildExport use it without a check.
    FExportList->Clear();
    TfExportPatientDetailsBase::hideEvent(event);
}

std::unique_ptr<TInternetPersonalDetailsList> TfExportPatientDetailsOpenRecords::BuildExport()
{
    // A copy, so that a cancelled export leaves the choices free for another try.
    auto list = std::make_unique<TInternetPersonalDetailsList>();
    list->AddList(*FExportList);
    // The flags are set on the copy alone. If the write fails, the user can untick the box and the
    // next try starts from the unchanged entries.
    if (cbreadonly->isChecked())
        list->SetAllReadOnly();
    return list;
}

// The three functions below share one signature, which is what lets each be given to TModalSlot as
// its template argument.
int ImportPatientDetails(QWidget* owner)
{
    return ExecuteCachedModal<Tfimportpatientdetails>(owner);
}

int ExportPatientDetails(QWidget* owner)
{
    return ExecuteCachedModal<Tfexportpatientdetails>(owner);
}

int ExportOpenRecordsPatientDetails(QWidget* owner)
{
    return ExecuteCachedModal<TfExportPatientDetailsOpenRecords>(owner);
}

void RegisterImportExportPatientDetailsWindows()
{
    // Each dialog is registered under its interface, so other code can open it through the
    // registry without knowing its class. A new dialog needs an entry here and a matching one in
    // the function below.
    Services().Register<Ifimportpatientdetails>(
        std::make_shared<TModalSlot<Ifimportpatientdetails, ImportPatientDetails>>());
    Services().Register<Ifexportpatientdetails>(
        std::make_shared<TModalSlot<Ifexportpatientdetails, ExportPatientDetails>>());
    Services().Register<IfExportPatientDetailsOpenRecords>(
        std::make_shared<TModalSlot<IfExportPatientDetailsOpenRecords, ExportOpenRecordsPatientDetails>>());
}

void UnregisterImportExportPatientDetailsWindows()
{
    // Removed in the reverse of the order in which they were registered.
    Services().Unregister<IfExportPatientDetailsOpenRecords>();
    Services().Unregister<Ifexportpatientdetails>();
    Services().Unregister<Ifimportpatientdetails>();
}
