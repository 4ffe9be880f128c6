/*
 * Runs a wizard that copies columns of a CSV file into the supplemental information of spirometry
 * records. The first CSV column names the record's file, and the other columns become name and
 * value entries. StepChanging drives the work: leaving the first step reads the header into the
 * column list, and entering the last step runs Import, which sends the rows one by one through
 * ImportLine and FindRecord. FindRecord tries the open records, then the EPR, then the chosen
 * folders. Progress goes to the memo, while the messages of file loading go to the tree through
 * FResults.
 */
#include "ufImportSuppInfo.h"

#include "BrowseFolder.h"
#include "Demographic.h"
#include "FileController.h"
#include "FileIO.h"
#include "Patients.h"
#include "SXCom.h"
#include "SerixFileDialogs.h"
#include "Strings.h"
#include "VornListBox.h"
#include "VornPageControl.h"
#include "WizardStep.h"
#include "eprpaths.h"
#include "sxcp1252.h"
#include "sxmessagebox.h"
#include "sxstrings.h"
#include "ufOpenEPR.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "uusermessageaddtotreeview.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

QString TImportSuppInfoTexts::Caption()
{
    return QStringLiteral("Import Supplemental Information");
}

QString TImportSuppInfoTexts::SelectFolder()
{
    return QStringLiteral("Please select a folder to remove.");
}

QString TImportSuppInfoTexts::CsvFilter()
{
    return QStringLiteral("Comma Separated Variables|*.CSV");
}

// Reduces a path to the bare name by which CSV rows and records are matched, so "C:\data\abc.sdf"
// and "abc.sxf" both give "abc". Backslashes are turned into slashes first so that Windows paths
// split into folders on other platforms too. The comparison made with the key is case-sensitive.
QString SuppInfoFileKey(const QString& fileName)
{
    QString name = fileName;
    return FileNameWithoutExtension(name.replace(u'\\', u'/'));
}

namespace
{
// Gives the file's lines decoded from code page 1252, or an empty list if the file can't be
// opened. Blank lines in the middle are kept, so that an index plus one is still the line number
// in the file.
QStringList CsvLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = Cp1252ToUnicode(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // A final line break leaves an empty piece behind the split: "a\nb\n" gives a, b and an empty
    // text, and only the first two are lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Adds a page with a bold heading and hands its layout back through the reference. The caller's
// layout variable is repointed by each call, so a page's widgets must be added before the next
// page is made.
QWidget* Panel(QTabWidget* pages, const QString& caption, QVBoxLayout*& layout)
{
    auto* panel = new QWidget(pages);
    layout = new QVBoxLayout(panel);
    auto* label = new QLabel(caption, panel);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    pages->addTab(panel, caption);
    return panel;
}
} // namespace

TfImportSuppInfo::TfImportSuppInfo(QWidget* parent) : TCachedForm(parent)
{
    setObjectName(QStringLiteral("fImportSuppInfo"));
    setWindowTitle(TImportSuppInfoTexts::Caption());
    resize(640, 440);

    WizardStep1 = new TWizardStep(this);
    WizardStep1->setObjectName(QStringLiteral("WizardStep1"));
    WizardStep1->setMinimumWidth(200);
    WizardStep1->SetSteps({QStringLiteral("Choose Input File"), QStringLiteral("Choose Columns"),
                           QStringLiteral("Choose Input Folders"), QStringLiteral("Options"),
                           QStringLiteral("Results")});
    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pcPanels"));
    // With the tab bar hidden the user can't jump between pages, so the moves go through the
    // wizard and its step checks.
    pages->tabBar()->hide();
    pages->setDocumentMode(true);
    pcPanels = pages;

    QVBoxLayout* l = nullptr;
    QWidget* p = Panel(pages, QStringLiteral("Choose CSV file  to import"), l);
    edtcsv = new QLineEdit(p);
    edtcsv->setObjectName(QStringLiteral("edtcsv"));
    btnBrowse = Button(p, "btnBrowse", QStringLiteral("..."));
    auto* row = new QHBoxLayout;
    row->addWidget(edtcsv, 1);
    row->addWidget(btnBrowse);
    l->addLayout(row);
    l->addStretch();

    // A list with two buttons below it.
    auto listPanel = [&](const QString& caption, const char* list, QListWidget*& listWidget,
                         const char* first, const QString& firstCaption, QPushButton*& firstButton,
                         const char* second, const QString& secondCaption, QPushButton*& secondButton) {
        // Repoints the l captured from the constructor, so the widgets added below land on this
        // page.
        QWidget* panel = Panel(pages, caption, l);
        listWidget = new QListWidget(panel);
        listWidget->setObjectName(QLatin1String(list));
        firstButton = Button(panel, first, firstCaption);
        secondButton = Button(panel, second, secondCaption);
        l->addWidget(listWidget, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(firstButton);
        buttons->addWidget(secondButton);
        buttons->addStretch();
        l->addLayout(buttons);
    };
    listPanel(QStringLiteral("Choose columns to import"), "clbColumns", clbColumns, "btnCheckAll",
              QStringLiteral("Check All"), btnCheckAll, "btnUncheckAll", QStringLiteral("Uncheck All"),
              btnUncheckAll);
    listPanel(QStringLiteral("Specify the folders where the Serix files can be found"), "clbFolders",
              clbFolders, "btnAddFolder", QStringLiteral("Add"), btnAddFolder, "btnDeleteFolder",
              QStringLiteral("Delete"), btnDeleteFolder);

    p = Panel(pages, QStringLiteral("Options"), l);
    cbOverwrite = new QCheckBox(QStringLiteral("Overwrite existing data in Serix files"), p);
    cbOverwrite->setObjectName(QStringLiteral("cbOverwrite"));
    l->addWidget(cbOverwrite);
    l->addWidget(new QLabel(QStringLiteral("Click 'Next' to import the supplemetal information."), p));
    l->addStretch();

    p = Panel(pages, QStringLiteral("Results"), l);
    mresults = new QPlainTextEdit(p);
    mresults->setObjectName(QStringLiteral("mresults"));
    mresults->setReadOnly(true);
    tvresults = new QTreeWidget(p);
    tvresults->setObjectName(QStringLiteral("tvresults"));
    tvresults->setHeaderHidden(true);
    l->addWidget(mresults, 1);
    l->addWidget(tvresults, 1);

    btnPrevious = Button(this, "btnPrevious", QStringLiteral("Previous"));
    btnNext = Button(this, "btnNext", QStringLiteral("Next"));
    btnFinish = Button(this, "btnFinish", QStringLiteral("Finish"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("Cancel"));

    WizardStep1->SetWinPageControl(pages);
    WizardStep1->SetPrevious(btnPrevious);
    WizardStep1->SetNext(btnNext);
    WizardStep1->SetFinish(btnFinish);
    WizardStep1->OnStepChanged = [this](TWizardStep* step) {
        return StepChanging(step->GetLastStep(), step->GetActiveStep());
    };
    // Only the first step has a condition of its own here; on the other steps this handler leaves
    // btnNext as it is.
    WizardStep1->OnValidate = [this](TWizardStep* step) {
        if (step->GetActiveStep() == 0)
            btnNext->setEnabled(CanGoNext());
    };

    auto* top = new QHBoxLayout;
    top->addWidget(WizardStep1);
    top->addWidget(pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnPrevious, btnNext, btnFinish, btnCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    auto idle = [this] { WizardStep1->DoIdle(); };
    connect(edtcsv, &QLineEdit::textChanged, this, idle);
    connect(btnPrevious, &QPushButton::clicked, this, idle);
    connect(btnNext, &QPushButton::clicked, this, idle);
    connect(btnFinish, &QPushButton::clicked, this, [this] { SetModalResult(mrOK); });
    connect(btnCancel, &QPushButton::clicked, this, &TfImportSuppInfo::reject);
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QString(), QFileInfo(edtcsv->text()).path());
        dialog.setNameFilters(QtNameFilters(TImportSuppInfoTexts::CsvFilter()));
        dialog.setDefaultSuffix(QStringLiteral("CSV"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            edtcsv->setText(dialog.selectedFiles().first());
    });
    auto checkAll = [this](bool on) {
        for (int i = 0; i < clbColumns->count(); ++i)
            clbColumns->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    connect(btnCheckAll, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(btnUncheckAll, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    connect(btnAddFolder, &QPushButton::clicked, this, [this] {
        TBrowseFolder browser(this);
        browser.Flags = bfFileSysDirsOnly;
        browser.SetOwnerWindow(this);
        if (browser.Execute())
            AddFolder(browser.Directory);
    });
    connect(btnDeleteFolder, &QPushButton::clicked, this, &TfImportSuppInfo::DeleteFolder);
}

void TfImportSuppInfo::showEvent(QShowEvent* event)
{
    // The form is cached and shown again for later imports, so the wizard is put back to its start
    // on showing, not in the constructor.
    TCachedForm::showEvent(event);
    FormShow();
}

void TfImportSuppInfo::FormShow()
{
    // The handler is taken off while the step is reset, so that StepChanging is not asked about a
    // move the user did not make, and is put back straight after.
    WizardStep1->OnStepChanged = nullptr;
    WizardStep1->SetActiveStep(0);
    WizardStep1->OnStepChanged = [this](TWizardStep* step) {
        return StepChanging(step->GetLastStep(), step->GetActiveStep());
    };
    mresults->clear();
    tvresults->clear();
    // The folder list is not cleared, so folders from an earlier run remain; AddFolder keeps the
    // current folder from being entered twice.
    AddFolder(QDir::currentPath());
    WizardStep1->DoIdle();
}

// Asks only whether the path names an existing file. Whether it can be read or parsed shows later,
// when ReadColumns may end up with no columns.
bool TfImportSuppInfo::CanGoNext() const
{
    return QFileInfo(edtcsv->text()).isFile();
}

void TfImportSuppInfo::AddFolder(const QString& folder)
{
    // Duplicates are found by exact text, so "C:/data" and "C:/data/" count as two folders.
    if (folder.isEmpty() || !clbFolders->findItems(folder, Qt::MatchExactly).isEmpty())
        return;
    clbFolders->addItem(folder);
}

void TfImportSuppInfo::DeleteFolder()
{
    // A list can have a current row that isn't selected, so both are checked before an entry is
    // removed.
    if (clbFolders->currentRow() < 0 || !clbFolders->currentItem()->isSelected()) {
        ShowMessage(TImportSuppInfoTexts::SelectFolder());
        return;
    }
    // takeItem hands ownership to the caller, so the item must be deleted here.
    delete clbFolders->takeItem(clbFolders->currentRow());
}

// Steps count from 0. Going from 0 to 1 is refused without a file, and going from 3 to 4 imports
// before the move is allowed. Other moves pass without work, but stepping back from the results
// and forward again runs the import a second time.
bool TfImportSuppInfo::StepChanging(int from, int to)
{
    if (from == 0 && to == 1) {
        if (!CanGoNext())
            return false;
        ReadColumns();
    } else if (from == 3 && to == 4) {
        Import();
    }
    return true;
}

// Rebuilds the column list from the CSV header and keeps the ticks by column name. The ticks must
// be collected before the list is cleared, since Import calls this too and would otherwise lose
// the user's choice.
void TfImportSuppInfo::ReadColumns()
{
    QStringList ticked;
    for (int i = 0; i < clbColumns->count(); ++i)
        if (clbColumns->item(i)->checkState() == Qt::Checked)
            ticked << clbColumns->item(i)->text();
    const QStringList lines = CsvLines(edtcsv->text());
    QStringList fields;
    if (!lines.isEmpty())
        ParseCSVLine(lines.first(), fields);
    clbColumns->clear();
    // Field 0 holds the file name and is no column to import. A header "File,Height,Room"
    // therefore puts Height in list row 0 and Room in row 1, an offset of one that ImportLine
    // relies on.
    for (int i = 1; i < fields.size(); ++i) {
        auto* item = new QListWidgetItem(fields[i], clbColumns);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(fields[i]) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfImportSuppInfo::Memo(const QString& line)
{
    mresults->appendPlainText(line);
}

void TfImportSuppInfo::Import()
{
    // The header is read again so that the column positions fit the file as it is now. A column
    // that has appeared since then comes in unticked.
    ReadColumns();
    mresults->clear();
    tvresults->clear();
    // OpenFile hangs a child on this node for each file it loads, so it must exist before the
    // first row is handled, and it is made after the tree is cleared.
    FResults = std::make_shared<TProcessUserMessageInTreeview>(tvresults,
                                                               QStringLiteral("Results of loading"), nullptr);
    const QStringList lines = CsvLines(edtcsv->text());
    for (int i = 1; i < lines.size(); ++i) {
        const int number = i + 1;
        try {
            ImportLine(number, lines[i]);
        } catch (const Exception& e) {
            Memo(QString::number(number) + QStringLiteral(" - ") + e.Message());
        }
    }
    tvresults->expandAll();
}

// Imports one row: finds its record, then goes through the ticked columns. Rows with no field
// beyond the file name are reported and skipped before a search is made, which spares opening a
// file for nothing.
void TfImportSuppInfo::ImportLine(int number, const QString& line)
{
    const QString n = QString::number(number);
    QStringList fields;
    ParseCSVLine(line, fields);
    if (fields.size() < 2) {
        Memo(n + QStringLiteral("- No data for row"));
        return;
    }
    TSpirometryRecordContainer* container = FindRecord(number, SuppInfoFileKey(fields.first()));
    if (!container) {
        Memo(n + QStringLiteral(" - Can't find file: ") + fields.first());
        return;
    }
    // This is the record's own list, so the changes below act on the open record directly. Nothing
    // here writes the record to disk.
    TVornStringList* entries = container->GetRecord()->GetDemographic()->GetSupplementalInformations();
    for (int c = 0; c < clbColumns->count(); ++c) {
        if (clbColumns->item(c)->checkState() != Qt::Checked)
            continue;
        const QString name = clbColumns->item(c)->text();
        // List row c belongs to CSV field c + 1: row 0, Height, reads fields[1]. A row shorter
        // than the header gives an empty value for the columns it lacks.
        const QString value = c + 1 < fields.size() ? fields[c + 1] : QString();
        const int index = entries->IndexOfName(name);
        if (index < 0) {
            // A blank value creates no entry and leaves no note in the memo. Once the name exists,
            // a blank is treated like other values: it is passed on if overwriting is ticked and
            // reported as not overwritten if not.
            if (!Trim(value).isEmpty()) {
                entries->AddNameValue(name, value);
                Memo(n + QStringLiteral(" - Added: ") + name + QStringLiteral(" - ") + value);
            }
        } else if (cbOverwrite->isChecked()) {
            entries->SetValueFromIndex(index, value);
            Memo(n + QStringLiteral(" - Overwrote: ") + name + QStringLiteral(" - ") + value);
        } else {
            Memo(n + QStringLiteral(" - Didn't overwrite: ") + name + QStringLiteral(" - ") + value);
        }
    }
}

// Searches DstList before SrcList and returns the first record whose file name gives the same key,
// or null if there is none or no file controller. The casts bring both lists to one pointer type,
// which the braced list needs.
TSpirometryRecordContainer* TfImportSuppInfo::OpenRecordWithKey(const QString& key) const
{
    TFileController* controller = FileController();
    if (!controller)
        return nullptr;
    for (QListWidget* list :
         {static_cast<QListWidget*>(controller->DstList), static_cast<QListWidget*>(controller->SrcList)})
        for (int i = 0; i < list->count(); ++i)
            if (TSpirometryRecordContainer* record = RecordOfEntry(*list, i);
                record && SuppInfoFileKey(record->GetRecordReadOnly()->GetFileName()) == key)
                return record;
    return nullptr;
}

// Loads a file into DstList and returns the record it added, or null if the list gained none. The
// result is found by comparing the list before and after, so the set must be filled before the
// load. If a load adds several records, the last new one in list order is returned.
TSpirometryRecordContainer* TfImportSuppInfo::OpenFile(const QString& file, const QString& title,
                                                       qint32 recordID, int loadingOptions)
{
    TFileController* controller = FileController();
    if (!controller)
        return nullptr;
    // The list keeps its own order: the record added is the one that was not there before.
    std::set<TSpirometryRecordContainer*> before;
    for (int i = 0; i < controller->DstList->count(); ++i)
        before.insert(RecordOfEntry(*controller->DstList, i));
    Patients().LoadFileAndAdmit(file, FResults->CreateChild(title), recordID, loadingOptions,
                                *controller->DstList);
    TSpirometryRecordContainer* added = nullptr;
    for (int i = 0; i < controller->DstList->count(); ++i)
        if (TSpirometryRecordContainer* record = RecordOfEntry(*controller->DstList, i);
            !before.count(record))
            added = record;
    return added;
}

// Looks for the record in a fixed order: already open, EPR, folders. Checking the open ones first
// keeps a file named on two CSV rows from being loaded twice. Null means that all three failed.
TSpirometryRecordContainer* TfImportSuppInfo::FindRecord(int number, const QString& key)
{
    const QString n = QString::number(number);
    if (TSpirometryRecordContainer* open = OpenRecordWithKey(key)) {
        Memo(n + QStringLiteral(" - ") + key + QStringLiteral(" - this file already open"));
        return open;
    }
    if (ProgramOptions().GetEPRMode()) {
        auto* search = GetCachedForm<TfOpenEPRRecord>();
        search->SearchByFileName(key);
        // The results are copied out before the form goes back to the cache, where another user
        // could change them.
        const QStringList files = search->GetSelectedFiles();
        const QList<qint32> ids = search->GetSelectedRecordIDs();
        ReleaseCachedForm(search);
        // Only a single hit counts; with none or several the search moves on to the folders, as it
        // does when the load adds nothing. The record is then looked up by key again, which
        // confirms that the opened file bears the wanted name.
        if (files.size() == 1 &&
            OpenFile(files.first(), QStringLiteral("EPR: ") + key, ids.first(), loNotInRecentFiles)) {
            if (TSpirometryRecordContainer* opened = OpenRecordWithKey(key)) {
                Memo(n + QStringLiteral(" - ") + key + QStringLiteral(" - this file opened from epr"));
                return opened;
            }
        }
    }
    for (int f = 0; f < clbFolders->count(); ++f) {
        const QString folder = clbFolders->item(f)->text();
        // Adds the missing slash, so "C:/data" becomes "C:/data/" while "D:/" stays as it is.
        const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
        // Folder order outranks the extension: abc.sxf in the first folder is taken before abc.sdf
        // in the second. Within one folder .sdf is tried first.
        for (const QString& extension : {QStringLiteral(".sdf"), QStringLiteral(".sxf")}) {
            const QString file = EPRFindFile(base, key + extension);
            TSpirometryRecordContainer* opened = file.isEmpty() ? nullptr : OpenFile(file, file, 0, 0);
            // Covers both a file that wasn't found and one whose load added no record, so the next
            // extension or folder still gets its turn.
            if (!opened)
                continue;
            Memo(n + QStringLiteral(" - ") + key + extension + QStringLiteral(" - this file opened from ") +
                 folder);
            return opened;
        }
    }
    return nullptr;
}

// Runs the wizard modally and returns its result code, which is mrOK from Finish. The records were
// changed on entering the results step, so a cancel there does not undo the import.
int TImportSuppInfoDialogs::Execute(QWidget* /*owner*/)
{
    auto* dialog = GetCachedForm<TfImportSuppInfo>();
    const int result = dialog->exec();
    ReleaseCachedForm(dialog);
    return result;
}
