/*
 * Saves many spirometry records in one run and reports success or failure for each. A service
 * object opens a cached run window modally; its StartRun collects the items and sets their total
 * before the inherited run begins, and each item then passes through DoItem, which guards the
 * window's own DoItemWork. That work loads or picks a record, saves it, counts it in
 * FNumberDoneWell and reports a line with the messages gathered for that item. FinishRun shows the
 * totals. Because the windows are reused, the lists have to be rebuilt at each start.
 */
#include "usaveall.h"

#include "BrowseFolder.h"
#include "Demographic.h"
#include "FileController.h"
#include "FileIO.h"
#include "ServiceRegistry.h"
#include "localbackups.h"
#include "olderrecordfiles.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxmessagebox.h"
#include "ucachedmodal.h"
#include "usaverecordbydestination.h"
#include "uspirometryrecord.h"
#include "uusermessagestoreinmemory.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace
{
constexpr int SavingProblemsHelpPage = 4461;
constexpr int OldFilesHelpPage = 4566;

// The window's busy bracket, ended also when the work raises.
class TBusyBracket
{
public:
    explicit TBusyBracket(TVornForm& form) : FForm(form) { FForm.BeginBusy(); }
    ~TBusyBracket() { FForm.EndBusy(); }
    // Not copyable, since a copy's destructor would call EndBusy a second time for one BeginBusy.
    TBusyBracket(const TBusyBracket&) = delete;
    TBusyBracket& operator=(const TBusyBracket&) = delete;

private:
    TVornForm& FForm;
};

// Takes the run window from the cache hidden, shows it modally over the owner and gives it back.
template <class T> int RunModally(QWidget* owner, const std::function<void(T&)>& prepare = {})
{
    T* form = Tfperformmultipleasyncmessages::GetInstance<T>();
    form->hide();
    return ExecuteAndRelease(*form, owner, [&] {
        // The default argument is an empty function, and calling that would raise
        // std::bad_function_call.
        if (prepare)
            prepare(*form);
    });
}

QLabel* WrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text keeps Qt from guessing that a text is rich text and reading parts of it as
    // markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

class TSaveAll : public Ifsaveall
{
public:
    int Execute(QWidget* owner) override { return RunModally<Tfsaveall>(owner); }
};

class TSaveLocalBackups : public Ifsavelocalbackups
{
public:
    int Execute(QWidget* owner) override
    {
        TProcessMessageInPopup processor;
        // Without a personal-details file that passes the check no run window is opened, and the
        // caller sees the same result as for a cancelled run.
        if (!CheckPersonalDetailsFile(PersonalDetailsFileName(), processor))
            return mrCancel;
        return RunModally<Tfsavelocalbackups>(owner);
    }
};

class TSaveSerix2FilesSetup : public Ifsaveserix2filessetup
{
public:
    // The folder goes both ways: a non-empty one fills the box first, while an empty one leaves
    // the text the cached dialog already has. The closing lambda ignores the modal result it
    // receives, so a caller should look at the returned value before using the folder.
    int Execute(QWidget* owner, QString& folder) override
    {
        auto* dialog = TVornForm::GetCachedInstance<Tfsaveserix2filessetup>();
        return ExecuteAndRelease(
            *dialog, owner,
            [&] {
                if (!folder.isEmpty())
                    dialog->edtfolder->setText(folder);
            },
            [&](int) { folder = dialog->edtfolder->text(); });
    }
};

class TSaveSerix2Files : public Ifsaveserix2files
{
public:
    void Execute(QWidget* owner, const QString& folder) override
    {
        // The folder is handed over in the preparation step because FindItems reads it as soon as
        // the run starts.
        RunModally<Tfsaveserix2files>(owner, [&](Tfsaveserix2files& form) { form.SetFolder(folder); });
    }
};
} // namespace

// ---- The shared item pattern ----

void TfSaveItemsRun::ShowItemProgress(int index)
{
    // The index counts from 0, so index 0 of 12 items shows "Saving 1 of 12".
    lprogresscount->setText(QStringLiteral("Saving %1 of %2").arg(index + 1).arg(GetTotal()));
}

// One failing item does not end the run: its exception becomes a failure line and the next item
// follows. The line is named through ItemName, which needs nothing that the interrupted work may
// have left half built.
void TfSaveItemsRun::DoItem(int index)
{
    try {
        DoItemWork(index);
    } catch (const std::exception& e) {
        QTreeWidgetItem* line = AddFailureLine(ItemName(index));
        AddTextLines(
            QStringLiteral("Unexpected error when saving this record: ") + QString::fromUtf8(e.what()), line);
        if (ErrorLineHasHelpLink())
            AddTextLines(HelpPageLink(SavingProblemsHelpPage), line);
    }
    // Reached after normal work and after a caught exception alike; if the failing path skipped
    // it, the run would not be told to go on.
    SetReadyForNext();
}

std::shared_ptr<TProcessUserMessagesStoreInMemory> TfSaveItemsRun::NewItemProcessor()
{
    return std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Results of loading"));
}

bool TfSaveItemsRun::UploadRecord(TSpirometryRecordContainer& container,
                                  const std::shared_ptr<TProcessUserMessagesStoreInMemory>& processor)
{
    // Destroyed only after the return value has been computed, so the window stays busy for the
    // whole server call.
    TBusyBracket busy(*this);
    return RunSerixServerCall(
               processor, [&](ISerixServerCalls& calls) { return calls.CallSaveSpirometryRecord(container); },
               this)
        .Succeeded;
}

// The order matters: the old items go first because the window is reused, and the total has to be
// known before the inherited StartRun begins the work.
void TfUploadItemsRun::StartRun()
{
    FItems.clear();
    FindItems();
    SetTotal(int(FItems.size()));
    TfSaveItemsRun::StartRun();
}

// ---- Save All ----

Tfsaveall::Tfsaveall()
{
    setWindowTitle(QStringLiteral("Save All"));
}

// Keeps plain pointers to containers it does not own, so the records must stay open until
// FinishRun drops them. With no file controller the list stays empty and the total is 0.
void Tfsaveall::StartRun()
{
    FRecords.clear();
    FNumberModified = 0;
    // The records as they stand when the run starts: a save may sort the controller's list anew.
    if (TFileController* controller = FileController())
        for (int i = 0; i < controller->GetAllRecords()->GetCount(); ++i)
            FRecords.push_back(controller->getAllRecord(i));
    SetTotal(int(FRecords.size()));
    TfSaveItemsRun::StartRun();
}

void Tfsaveall::FinishRun()
{
    FRecords.clear();
    // Unchanged records are left out of both numbers: with five open, three modified and two of
    // those saved, the text says 2 out of 3.
    ShowMessage(QStringLiteral("%1 records saved out of %2 modified records")
                    .arg(FNumberDoneWell)
                    .arg(FNumberModified));
}

QString Tfsaveall::ItemName(int index) const
{
    return FRecords[size_t(index)]->GetRecordReadOnly()->GetTitleWithDates();
}

QString Tfsaveall::SuccessBranchTitle() const
{
    return QStringLiteral("Records saved successfully");
}

QString Tfsaveall::FailureBranchTitle() const
{
    return QStringLiteral("Records that could not be saved");
}

void Tfsaveall::DoItemWork(int index)
{
    TSpirometryRecordContainer& container = *FRecords[size_t(index)];
    const TSpirometryRecordReadOnly* record = container.GetRecordReadOnly();
    // An unchanged record gets a line in the success branch but raises neither counter, and no
    // server call is made for it.
    if (!record->GetNeedsSaving()) {
        AddTextLines(QStringLiteral("No changes made since last save"),
                     AddSuccessLine(record->GetTitleWithDates()));
        return;
    }
    // Counted before the save, so that a record whose save raises still appears among the modified
    // ones in the final message.
    ++FNumberModified;
    const auto processor = NewItemProcessor();
    {
        // The inner block ends the busy state before the result is reported.
        TBusyBracket busy(*this);
        ServerClient::SaveRecord(container, *processor, false);
    }
    // Success is read from the record itself: a save that leaves it still needing one counts as
    // failed, whatever messages were collected.
    const bool saved = !record->GetNeedsSaving();
    if (saved)
        ++FNumberDoneWell;
    ReportResult(saved, record->GetTitleWithDates(), *processor);
}

// ---- Local backups ----

Tfsavelocalbackups::Tfsavelocalbackups()
{
    setWindowTitle(QStringLiteral("Save Local Backups"));
}

void Tfsavelocalbackups::FindItems()
{
    FItems = LocalBackupFiles();
}

void Tfsavelocalbackups::FinishRun()
{
    ShowMessage(QStringLiteral("%1 local backups saved to the Serix server out of %2")
                    .arg(FNumberDoneWell)
                    .arg(GetTotal()));
}

QString Tfsavelocalbackups::ItemName(int index) const
{
    // Only the last extension is removed, so "a.b.seb" is named "a.b".
    return QFileInfo(FItems[index]).completeBaseName();
}

QString Tfsavelocalbackups::SuccessBranchTitle() const
{
    return QStringLiteral("Local backups saved successfully");
}

QString Tfsavelocalbackups::FailureBranchTitle() const
{
    return QStringLiteral("Local backups that could not be saved");
}

// The backup is deciphered into a memory buffer, loaded into a new container and uploaded. Loading
// and upload share one processor, so the report holds the messages of both; an exception in any of
// the steps ends in DoItem as a failure line.
void Tfsavelocalbackups::DoItemWork(int index)
{
    const auto processor = NewItemProcessor();
    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    ReadLocalBackup(FItems[index], plain);
    // Back to the start, since the buffer's position is behind the bytes just written and loading
    // would find nothing there.
    plain.seek(0);
    auto container = std::make_unique<TSpirometryRecordContainer>();
    container->GetRecord()->LoadFromStream(plain, *processor, false);
    const bool sent = UploadRecord(*container, processor);
    if (sent)
        ++FNumberDoneWell;
    ReportResult(sent, container->GetRecordReadOnly()->GetTitleWithDates(), *processor);
}

// ---- Old record files ----

QStringList OldRecordFileItems(const QString& folder)
{
    // A pair of files makes one item: a.sdf, b.sdf, b.sd1 and c.sd1 give a, b and c.
    QStringList sdf;
    QStringList sd1;
    ListFilesWithExtension(sdf, folder, QStringLiteral(".sdf"));
    ListFilesWithExtension(sd1, folder, QStringLiteral(".sd1"));
    QStringList items;
    QSet<QString> known;
    for (const QString& path : sdf) {
        const QString base = QFileInfo(path).completeBaseName();
        items << base;
        known.insert(base);
    }
    for (const QString& path : sd1) {
        const QString base = QFileInfo(path).completeBaseName();
        if (!known.contains(base)) {
            items << base;
            // Remembered as well, so that b.sd1 and b.SD1 in one folder do not give the item b
            // twice.
            known.insert(base);
        }
    }
    return items;
}

Tfsaveserix2filessetup::Tfsaveserix2filessetup() : FBrowseFolder(std::make_unique<TBrowseFolder>())
{
    setWindowTitle(QStringLiteral("Save files from Serix 2 Beta version"));
    SetHelpUrl(HelpPageLink(OldFilesHelpPage));
    // Set on this browser object only; one passed to SetBrowseFolder later has to bring its own
    // flags.
    FBrowseFolder->Flags = bfFileSysDirsOnly | bfStatusText;
    lfolder = new QLabel(QStringLiteral("Folder containing Serix 2 Beta files"), this);
    edtfolder = new QLineEdit(this);
    edtfolder->setObjectName(QStringLiteral("edtfolder"));
    sbbrowse = new QToolButton(this);
    sbbrowse->setText(QStringLiteral("..."));
    lrename = WrappedLabel(
        QStringLiteral("All Serix 2 Beta files in this directory will be saved in the new internet database. "
                       "After saving the files will be renamed with a \".old\" extension. If you wish to "
                       "continue using the files with the Serix 2 Beta version then remove this extension."),
        this);
    lmeter = WrappedLabel(
        QStringLiteral("Any files that have been linearised will be marked as using Mini-Wright non linear "
                       "meter. Other files will be marked as using an unknown meter, which will mean that "
                       "Serix will not be able to \"pseudo day interpret\" the files as it likes to. This is "
                       "not a problem but if you wish to correct the problem simply set the meter type in "
                       "each record."),
        this);
    bok = new QPushButton(QStringLiteral("&Ok"), this);
    bok->setDefault(true);
    bcancel = new QPushButton(QStringLiteral("Cancel"), this);
    bhelp = CreateHelpButton(this);
    connect(sbbrowse, &QToolButton::clicked, this, &Tfsaveserix2filessetup::sbbrowseClick);
    connect(bok, &QPushButton::clicked, this, &Tfsaveserix2filessetup::bokClick);
    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lfolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtfolder, 1);
    folderRow->addWidget(sbbrowse);
    layout->addLayout(folderRow);
    layout->addSpacing(6);
    layout->addWidget(lrename);
    layout->addWidget(lmeter);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bok);
    buttons->addWidget(bcancel);
    buttons->addWidget(bhelp);
    layout->addLayout(buttons);
    resize(430, 250);
}

// Defined here because the header only declares TBrowseFolder, and deleting it through the
// unique_ptr needs the complete type.
Tfsaveserix2filessetup::~Tfsaveserix2filessetup() = default;

void Tfsaveserix2filessetup::SetBrowseFolder(std::unique_ptr<TBrowseFolder> browser)
{
    FBrowseFolder = std::move(browser);
}

void Tfsaveserix2filessetup::sbbrowseClick()
{
    FBrowseFolder->SetOwnerWindow(this);
    FBrowseFolder->Directory = edtfolder->text();
    // A cancelled browser leaves the typed text as it was.
    if (FBrowseFolder->Execute())
        edtfolder->setText(FBrowseFolder->Directory);
}

void Tfsaveserix2filessetup::bokClick()
{
    const QString folder = edtfolder->text();
    // A relative path is tested against the current directory, and a link to a folder passes too.
    // On failure the dialog stays open for another try.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        SetModalResult(mrOK);
    else
        ShowMessage(QStringLiteral("Please choose a valid directory."));
}

Tfsaveserix2files::Tfsaveserix2files()
{
    setWindowTitle(QStringLiteral("Save files from Serix-2 beta Version"));
    SetHelpUrl(HelpPageLink(OldFilesHelpPage));
}

void Tfsaveserix2files::FindItems()
{
    FItems = OldRecordFileItems(FFolder);
}

void Tfsaveserix2files::FinishRun()
{
    ShowMessage(
        QStringLiteral("%1 files saved to the Serix server out of %2").arg(FNumberDoneWell).arg(GetTotal()));
}

QString Tfsaveserix2files::ItemName(int index) const
{
    return FItems[index];
}

QString Tfsaveserix2files::SuccessBranchTitle() const
{
    return QStringLiteral("Files saved successfully");
}

QString Tfsaveserix2files::FailureBranchTitle() const
{
    return QStringLiteral("Files that could not be saved");
}

void Tfsaveserix2files::DoItemWork(int index)
{
    // The real names on disk, whatever the case of their extensions; the reader renames the record
    // ".SDF", so they are found first.
    const QString stem = IncludeTrailingBackslashTrimmed(FFolder) + FItems[index];
    const QString sd1 = FindCompanionFile(stem + QStringLiteral(".sd1"), {QStringLiteral(".sd1")});
    const QString sdf = FindCompanionFile(stem + QStringLiteral(".sdf"), {QStringLiteral(".sdf")});
    const auto processor = NewItemProcessor();
    auto container = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord* record = container->GetRecord();
    // The ".sd1" file wins when both exist; with neither found, the record still gets a name
    // ending in ".sdf" and the reader deals with it.
    record->SetFileName(!sd1.isEmpty() ? sd1 : !sdf.isEmpty() ? sdf : stem + QStringLiteral(".sdf"));
    record->ReadSDFFile(*processor);
    // Set after reading, so that these values stand over what the file supplied, and before the
    // upload, so that they travel with the record. A lone x.sdf gets the unknown meter; with x.sd1
    // beside it, the non-linear Mini-Wright.
    record->GetDemographic()->SetMeterType(!sd1.isEmpty() ? mtMiniWrightNonLinear : mtUnknown);
    record->GetDemographic()->SetInInternetDatabase(true);
    const bool sent = UploadRecord(*container, processor);
    // Files are renamed only after a successful upload, so a failed record is found again by the
    // next run, while "a.sd1.old" no longer matches either extension.
    if (sent) {
        ++FNumberDoneWell;
        // A file that cannot be renamed is simply left.
        for (const QString& path : {sd1, sdf})
            if (!path.isEmpty())
                QFile::rename(path, path + QStringLiteral(".old"));
    }
    ReportResult(sent, record->GetTitleWithDates(), *processor);
}

// ---- Registration ----

void RegisterSaveAllWindows()
{
    // The registered objects hold no state of their own; each Execute fetches its window from the
    // cache, so one shared object per slot is enough.
    Services().Register<Ifsaveall>(std::make_shared<TSaveAll>());
    Services().Register<Ifsavelocalbackups>(std::make_shared<TSaveLocalBackups>());
    Services().Register<Ifsaveserix2filessetup>(std::make_shared<TSaveSerix2FilesSetup>());
    Services().Register<Ifsaveserix2files>(std::make_shared<TSaveSerix2Files>());
}

void UnregisterSaveAllWindows()
{
    Services().Unregister<Ifsaveserix2files>();
    Services().Unregister<Ifsaveserix2filessetup>();
    Services().Unregister<Ifsavelocalbackups>();
    Services().Unregister<Ifsaveall>();
}
