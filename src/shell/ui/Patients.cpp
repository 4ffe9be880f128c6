/*
 * Loads spirometry records from several file formats into the list of open records, closes them
 * again with a question about unsaved changes, and changes or exports many records in one run.
 * Loading goes from the file extension to a reader that appends containers to a working list, from
 * which each is admitted to the open records or deleted. Messages collect in a store, and a
 * remembered marker in it decides whether loading succeeded. Event adding and Corvane export are
 * handed out as callbacks that share the options and lists kept in the TPatients object.
 */
#include "Patients.h"

#include "Demographic.h"
#include "DoAll.h"
#include "FileIO.h"
#include "RecordFileSaving.h"
#include "SXCom.h"
#include "SerixConstants.h"
#include "VornProgressBar.h"
#include "interpretation.h"
#include "olderrecordfiles.h"
#include "overwriting.h"
#include "piko1file.h"
#include "processmessageinpopup.h"
#include "services/DeviceServices.h"
#include "services/ServiceRegistry.h"
#include "sxmessagebox.h"
#include "sxstringlist.h"
#include "sxstrings.h"
#include "uAutoFilenames.h"
#include "uCalculateSerix2bScore.h"
#include "uYesNoCancelAll.h"
#include "uiusermessageprocessor.h"
#include "umemo.h"
#include "uocfchoose.h"
#include "uspirometryrecord.h"
#include "uusermessageshowstoredintreeview.h"
#include "uusermessagestoreinmemory.h"
#include "workexposures.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace
{
// Marker remembered beside a message instead of being shown in it. Report adds it for errors, and
// the loading methods search the store for it afterwards, so both sides must use this one
// constant.
const QString ErrorText = QStringLiteral("error");

void Report(IProcessUserMessage& processor, const QString& text, bool error = false)
{
    processor.ProcessMessage(QString(), text, QString());
    if (error)
        processor.AddRememberedText(ErrorText);
}

// An Exception carries its text in Message(); others fall back to what(), read as UTF-8. The cast
// finds the real type only because the handlers catch by reference.
QString MessageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

// Moves a finished container into the working list. AddObject comes before release(), so if adding
// throws, the unique_ptr still frees the container. Afterwards the list entry holds a plain
// pointer, and admission or FreeRecordsFrom has to end that ownership.
void AppendRecord(TStringList& records, std::unique_ptr<TSpirometryRecordContainer> record)
{
    const QString title = record->GetRecordReadOnly()->GetTitleWithDates();
    records.AddObject(title, record.get());
    record.release();
}

// Frees the containers still held by a working list from a given entry on, and drops their entries.
void FreeRecordsFrom(TStringList& records, int first)
{
    // Runs from the end so that a deletion does not shift the entries still to be visited. An
    // entry already set to null is harmless here, since deleting null does nothing.
    for (int i = records.GetCount() - 1; i >= first; --i) {
        delete TPatients::GetRecordContainer(records, i);
        records.Delete(i);
    }
}

// Stricter than a search for errors: a plain message, such as the notice about an old format, can
// make this false although the record was opened.
bool NothingReported(const IStoreUserMessages& store)
{
    return !store.ContainsRecursive(ErrorText) && !store.HasMessages();
}
} // namespace

QString TPatientsTexts::ResultsOfLoading()
{
    return QStringLiteral("Results of Loading");
}
QString TPatientsTexts::FileMissing()
{
    return QStringLiteral("This file does not exist.");
}
QString TPatientsTexts::AlreadyOpen()
{
    return QStringLiteral("This record is already open");
}
QString TPatientsTexts::UnknownType()
{
    return QStringLiteral("This type of file cannot be opened by Serix");
}
QString TPatientsTexts::SXFFailed()
{
    return QStringLiteral("Unexpected error when loading from .sxf: ");
}
QString TPatientsTexts::OldFormat()
{
    return QStringLiteral(
        "This is an old format Serix file (.SDF, .SD1). It will be converted to the new Serix "
        "format (.SXF) when it is saved.");
}
QString TPatientsTexts::NoMainFileForDIF()
{
    return QStringLiteral("No corresponding SDF file for this DIF file.");
}
QString TPatientsTexts::NotCorvane()
{
    return QStringLiteral("File does not have the expected structure for a Corvane database");
}
QString TPatientsTexts::CorvaneFileNames()
{
    return QStringLiteral(
        "A corvane database may contain many patients records. To convert these into other "
        "formats it is neccesary to assign a filename to each patient. Please select options "
        "to generate these filenames.");
}
QString TPatientsTexts::NoExcel()
{
    return QStringLiteral(
        "Excel is required to open this type of file. Check that it is installed and that the "
        "correct version is specified in the options.");
}
QString TPatientsTexts::CannotConvert()
{
    return QStringLiteral("Serix can't convert this file");
}
QString TPatientsTexts::Piko1Failed()
{
    return QStringLiteral("Error when opening Piko 1 file: ");
}
QString TPatientsTexts::LoadingOptionsFailed()
{
    return QStringLiteral("Unable to apply loading options to the patient.");
}
QString TPatientsTexts::NothingConverted()
{
    return QStringLiteral("Nothing converted from this file.");
}
QString TPatientsTexts::SomeOpened(int admitted, int read)
{
    // The calls fill %1 first and %2 second, so 2 admitted of 3 read gives "Only 2 out of 3
    // patients opened from this file."
    return QStringLiteral("Only %1 out of %2 patients opened from this file.").arg(admitted).arg(read);
}
QString TPatientsTexts::Unexpected()
{
    return QStringLiteral("Unexpected Error: ");
}
QString TPatientsTexts::ChangedQuestion()
{
    // Appended directly to a file name or title, hence the leading blank.
    return QStringLiteral(" has changed\r\rDo you wish to save it?");
}
QString TPatientsTexts::CloseQuestionKey()
{
    return QStringLiteral("recordclosequerysave");
}

TPatients& Patients()
{
    static TPatients patients;
    return patients;
}

// The cast is unchecked, so it holds only for lists filled with record containers, as AppendRecord
// does. An entry whose object was set to null gives null.
TSpirometryRecordContainer* TPatients::GetRecordContainer(const TStringList& records, int index)
{
    return static_cast<TSpirometryRecordContainer*>(records.GetObject(index));
}

// ---------------------------------------------------------------------------------------------------
// Loading

bool TPatients::LoadFiles(const QStringList& fileNames, QTreeWidget* tree, const QList<qint32>* eprRecordIDs,
                          int loadingOptions, QListWidget& output)
{
    // IDs are matched to files by position. Without a list, or past its end, the ID is -1: with
    // three files and two IDs, the third file gets -1.
    auto idAt = [&](int i) { return eprRecordIDs && i < eprRecordIDs->size() ? eprRecordIDs->at(i) : -1; };
    if (fileNames.size() == 1)
        return LoadFile(fileNames.first(), tree, idAt(0), loadingOptions, output);

    // Several files share one store with a child for each file, which keeps their messages grouped
    // under the file name. A single file has already gone through LoadFile, without this extra
    // level and without a progress bar.
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(TPatientsTexts::ResultsOfLoading());
    TVornProgressBar* bar = FMainForm ? FMainForm->GetFreeProgressBar() : nullptr;
    if (bar)
        bar->Start(0, int(fileNames.size()), true, true, nullptr);
    RunThenClose(
        [&] {
            for (int i = 0; i < fileNames.size(); ++i) {
                // Cancelling is looked at between files, so a file in progress is finished and
                // those loaded earlier stay open.
                if (bar && bar->GetCancelled())
                    break;
                IProcessUserMessageNestablePtr child = store->CreateChild(fileNames[i]);
                LoadFileAndAdmit(fileNames[i], child, idAt(i), loadingOptions, output);
                if (bar)
                    bar->StepIt();
                // Keeps the bar and its Cancel link live.
                QCoreApplication::processEvents();
            }
        },
        [&] {
            if (bar)
                bar->Finish();
            if (TFileController* controller = FileController())
                controller->ListenToAllRecords();
        });
    return Finish(store, tree);
}

bool TPatients::LoadFile(const QString& fileName, QTreeWidget* tree, qint32 eprRecordID, int loadingOptions,
                         QListWidget& output)
{
    auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(fileName);
    LoadFileAndAdmit(fileName, store, eprRecordID, loadingOptions, output);
    return Finish(store, tree);
}

// Keeps the store as the latest results, which also keeps it alive after the caller's pointer is
// gone. The outcome is taken from the stored messages; what LoadFileAndAdmit returns is not used
// by the two loaders.
bool TPatients::Finish(const std::shared_ptr<IStoreUserMessages>& store, QTreeWidget* tree)
{
    FLastResults = store;
    if (tree) {
        tree->clear();
        ShowStoredMessagesInTree(tree, nullptr, store);
    }
    return NothingReported(*store);
}

// Works in two phases: a reader fills a local list, then each container is prepared and offered to
// the file controller. A std::exception in either phase becomes an error message, and records
// admitted before it stay open.
bool TPatients::LoadFileAndAdmit(const QString& fileName,
                                 const std::shared_ptr<IProcessUserMessageNestable>& processor,
                                 qint32 eprRecordID, int loadingOptions, QListWidget& output)
{
    TStringList records;
    bool result = true;
    IProcessUserMessage* handled = processor.get(); // the processor of the record being handled
    TFileController* controller = FileController();
    try {
        ReadFileByExtension(fileName, processor, loadingOptions, records);
        const int read = records.GetCount();
        int admitted = 0;
        for (int i = 0; i < read; ++i) {
            // Child i is taken to belong to record i, so a reader that creates children must do so
            // in the order in which it appends records. Without a matching child, messages go to
            // the file's processor. The plain pointer is still used after the loop, when own is
            // gone, which relies on the parent holding its children.
            IProcessUserMessageNestablePtr own =
                i < processor->GetChildCount() ? processor->GetChild(i) : IProcessUserMessageNestablePtr();
            handled = own ? static_cast<IProcessUserMessage*>(own.get()) : processor.get();
            TSpirometryRecordContainer* container = GetRecordContainer(records, i);
            // The record itself, not the editable view, which refuses read-only records.
            TSpirometryRecord* record = container->GetEditable();
            // Setting the ID and the options must not be refused by a read-only record, nor make a
            // freshly loaded one look changed. Both flags are saved here and put back before the
            // record is offered; otherwise closing it could ask about saving although the user
            // changed nothing.
            const bool readOnly = record->GetIsReadOnly();
            const bool needsSaving = container->GetRecordReadOnly()->GetData()->FNeedsSaving;
            record->SetReadOnly(false);
            record->GetDemographic()->SetEPRRecordID(eprRecordID);
            try {
                // A failure here gives a plain message, not an error, and the record is still
                // offered.
                record->SetLoadingOptions(loadingOptions);
            } catch (const std::exception&) {
                Report(*handled, TPatientsTexts::LoadingOptionsFailed());
            }
            record->SetReadOnly(readOnly);
            record->SetNeedsSaving(needsSaving);
            const bool admit = !controller || controller->CheckNewRecord(*container->GetRecordReadOnly(),
                                                                         *handled, loadingOptions);
            // The list gives up the container before it is passed on or deleted. If the pointer
            // stayed here, FreeRecordsFrom would free it a second time at the end.
            records.SetObject(i, nullptr);
            if (admit) {
                ++admitted;
                AddRecordEntry(output, container);
            } else {
                delete container;
                result = false;
            }
        }
        // Sums up files with several records. With 3 read, 0 admitted is an error, while 2
        // admitted gives a plain message. A single refused record just makes the result false.
        if (admitted != read && read > 1) {
            if (admitted == 0) {
                Report(*handled, TPatientsTexts::NothingConverted(), true);
                result = false;
            } else {
                Report(*handled, TPatientsTexts::SomeOpened(admitted, read));
            }
        }
    } catch (const std::exception& e) {
        Report(*handled, TPatientsTexts::Unexpected() + MessageOf(e), true);
        result = false;
    }
    // Reached after an exception too. If checking the second of four records throws, that one and
    // the last two are still in the list and are freed here.
    FreeRecordsFrom(records, 0);
    if (controller)
        controller->ListenToAllRecords();
    return result && !processor->ContainsRecursive(ErrorText);
}

// Picks the reader by extension, folded to capitals so that .sxf and .SXF are alike. Missing and
// already open files are turned away before a reader runs. A reader with a bool result returns
// false when its service is not registered, which ends in the same message as an unlisted
// extension.
void TPatients::ReadFileByExtension(const QString& fileName,
                                    const std::shared_ptr<IProcessUserMessageNestable>& processor,
                                    int loadingOptions, TStringList& records)
{
    IProcessUserMessage& messages = *processor;
    if (!FileExistsCheck(fileName)) {
        Report(messages, TPatientsTexts::FileMissing(), true);
        return;
    }
    if (TFileController* controller = FileController(); controller && controller->IsFileOpen(fileName)) {
        Report(messages, TPatientsTexts::AlreadyOpen(), true);
        return;
    }
    const QString extension = UpperCase(ExtractExtension(fileName));
    bool known = true;
    if (extension == QLatin1String(".SXF")) {
        ReadSXF(fileName, messages, records);
    } else if (extension == QLatin1String(".SDF")) {
        ReadOlderFile(fileName, false, messages, records);
    } else if (extension == QLatin1String(".DIF")) {
        // A .DIF file leads to its main file, whose name the record then carries. An .SD1 is
        // looked for only when there is no .SDF.
        const QString sdf = FindCompanionFile(fileName, {QStringLiteral(".SDF")});
        const QString sd1 = sdf.isEmpty() ? FindCompanionFile(fileName, {QStringLiteral(".SD1")}) : QString();
        if (!sdf.isEmpty())
            ReadOlderFile(sdf, false, messages, records);
        else if (!sd1.isEmpty())
            ReadOlderFile(sd1, true, messages, records);
        else
            Report(messages, TPatientsTexts::NoMainFileForDIF(), true);
    } else if (extension == QLatin1String(".SD1")) {
        ReadOlderFile(fileName, true, messages, records);
    } else if (extension == QLatin1String(".DB")) {
        known = ReadCorvane(fileName, processor, records);
    } else if (extension == QLatin1String(".WK1")) {
        known = ReadMicroMedical(fileName, processor, records);
    } else if (extension == QLatin1String(".MDB")) {
        known = ReadAccess(fileName, processor, records);
    } else if (extension == QLatin1String(".PK1")) {
        ReadPiko1(fileName, messages, records);
    } else if (extension == QLatin1String(".CSV")) {
        known = ReadMiniWrightDigital(fileName, processor, records);
    } else {
        known = false;
    }
    // A build without the reader of a format cannot open its files at all.
    if (!known)
        Report(messages, TPatientsTexts::UnknownType(), true);
}

void TPatients::ReadSXF(const QString& fileName, IProcessUserMessage& processor, TStringList& records)
{
    try {
        auto container = std::make_unique<TSpirometryRecordContainer>();
        TSpirometryRecord* record = container->GetEditable();
        // LoadFromFile takes no name, so the record must be given it first. The container joins
        // the list only after loading succeeded; if loading throws, the unique_ptr frees the
        // partly filled record and the list stays as it was.
        record->SetFileName(fileName);
        record->LoadFromFile(processor);
        AppendRecord(records, std::move(container));
    } catch (const std::exception& e) {
        Report(processor, TPatientsTexts::SXFFailed() + MessageOf(e), true);
    }
}

// Exceptions are not caught here but reach LoadFileAndAdmit, which reports them as unexpected. The
// conversion notice comes before the file is opened, so it is also given for a file that then
// fails.
void TPatients::ReadOlderFile(const QString& fileName, bool isSD1, IProcessUserMessage& processor,
                              TStringList& records)
{
    Report(processor, TPatientsTexts::OldFormat());
    auto container = std::make_unique<TSpirometryRecordContainer>();
    TSpirometryRecord* record = container->GetEditable();
    {
        TTextFile file;
        OpenTextForReading(file, fileName);
        record->LoadSDF(file, processor, isSD1);
    }
    // The reader names the record ".SDF"; the record keeps the name of the file read, which is the one
    // that exists, so that it is found again (recently used files, the check for open files).
    if (record->GetFileName() != fileName) {
        // Renaming may set flags that should stand for a change by the user. The name is marked as
        // unchanged again, which CloseEntry needs to list the file among the recent ones, and the
        // saving flag returns to what the reader left.
        const bool needsSaving = container->GetRecordReadOnly()->GetData()->FNeedsSaving;
        record->SetFileName(fileName);
        record->SetFileNameChanged(false);
        record->SetNeedsSaving(needsSaving);
    }
    AppendRecord(records, std::move(container));
}

// Asks the version 2 module first, and the first module that recognises the file imports it. The
// result tells whether a reader for the format exists, not whether anything was read. A file that
// neither recognises is reported here and still gives true, so that no second message about an
// unknown type follows.
bool TPatients::ReadCorvane(const QString& fileName,
                            const std::shared_ptr<IProcessUserMessageNestable>& processor,
                            TStringList& records)
{
    IdmCorvaneDB* modules[] = {GetService<IdmCorvaneDBv2>(), GetService<IdmCorvaneDB>()};
    if (!modules[0] && !modules[1])
        return false;
    for (IdmCorvaneDB* module : modules) {
        if (!module || !module->CanOpenCorvaneDatabase(fileName))
            continue;
        TAutoFilenames* names = TVornForm::GetCachedInstance<TAutoFilenames>();
        RunThenClose(
            [&] {
                // Cancelling the dialog leaves just this function object: nothing is imported, no
                // message is written, and the method still returns true. The naming must be set
                // before Import, which is not given it as an argument.
                if (names->Execute(TPatientsTexts::CorvaneFileNames(), module->GetRecordFolder(),
                                   QStringLiteral(".SXF"), module->GetRecordPrefix()) != mrOK)
                    return;
                module->SetRecordNaming(names->GetDirectory(), names->GetPrefix(), names->GetFirstNumber());
                module->Import(fileName, records, processor);
            },
            [&] { names->HideAndRelease(); });
        return true;
    }
    Report(*processor, TPatientsTexts::NotCorvane(), true);
    return true;
}

bool TPatients::ReadMicroMedical(const QString& fileName,
                                 const std::shared_ptr<IProcessUserMessageNestable>& processor,
                                 TStringList& records)
{
    IMicroMedical* reader = GetService<IMicroMedical>();
    if (!reader)
        return false;
    std::unique_ptr<TSpecificComObject> spreadsheet = ProgramOptions().GetExcelProgram();
    RunThenClose(
        [&] {
            // The exception from Start is caught inside this step, so the closing step with Quit
            // still follows. The method then returns true, because a reader exists and the message
            // has been given.
            try {
                spreadsheet->Start();
            } catch (const std::exception&) {
                Report(*processor, TPatientsTexts::NoExcel(), true);
                return;
            }
            spreadsheet->SetVisible(false);
            reader->Import(fileName, records, *spreadsheet, processor);
        },
        [&] { spreadsheet->Quit(); });
    return true;
}

// Two kinds of database share this extension, and they are told apart by trying. An import that
// returns counts as success; spida5 has its turn when niosh is absent or threw. If both fail, one
// message stands for both exceptions.
bool TPatients::ReadAccess(const QString& fileName,
                           const std::shared_ptr<IProcessUserMessageNestable>& processor,
                           TStringList& records)
{
    IdmNIOSH* niosh = GetService<IdmNIOSH>();
    IdmSpida5* spida5 = GetService<IdmSpida5>();
    if (!niosh && !spida5)
        return false;
    // A reader that gives up takes back what it appended, so the next one starts from the same list.
    auto tryReader = [&](auto* reader) {
        if (!reader)
            return false;
        // Marks where this reader's own records begin. With 0 entries before and 5 appended when
        // it throws, entries 4 down to 0 are freed.
        const int before = records.GetCount();
        try {
            reader->Import(fileName, processor, records);
            return true;
        } catch (...) {
            FreeRecordsFrom(records, before);
            return false;
        }
    };
    if (!tryReader(niosh) && !tryReader(spida5))
        Report(*processor, TPatientsTexts::CannotConvert(), true);
    return true;
}

// The data comes as a pair of files, and either one may be opened. The other name is derived from
// it: "xSessions.csv" gives "xDemographic.csv" and the reverse. A .csv file with another ending is
// reported, yet gives true because a reader for the format exists.
bool TPatients::ReadMiniWrightDigital(const QString& fileName,
                                      const std::shared_ptr<IProcessUserMessageNestable>& processor,
                                      TStringList& records)
{
    IfMiniWrightDigital* reader = GetService<IfMiniWrightDigital>();
    if (!reader)
        return false;
    const QString sessionsName = QStringLiteral("Sessions.csv");
    const QString demographicName = QStringLiteral("Demographic.csv");
    QString sessions, demographic;
    if (fileName.endsWith(sessionsName, Qt::CaseInsensitive)) {
        sessions = fileName;
        demographic = QString(fileName).replace(sessionsName, demographicName, Qt::CaseInsensitive);
    } else if (fileName.endsWith(demographicName, Qt::CaseInsensitive)) {
        demographic = fileName;
        sessions = QString(fileName).replace(demographicName, sessionsName, Qt::CaseInsensitive);
    } else {
        Report(*processor, TPatientsTexts::CannotConvert(), true);
        return true;
    }
    reader->Import(demographic, sessions, records, processor);
    return true;
}

// Follows the pattern of ReadSXF: the record is appended once reading has finished, and a
// std::exception becomes an error message while the list stays unchanged.
void TPatients::ReadPiko1(const QString& fileName, IProcessUserMessage& processor, TStringList& records)
{
    try {
        auto container = std::make_unique<TSpirometryRecordContainer>();
        {
            TTextFile file;
            OpenTextForReading(file, fileName);
            ReadPiko1File(file, *container->GetEditable(), processor);
        }
        AppendRecord(records, std::move(container));
    } catch (const std::exception& e) {
        Report(processor, TPatientsTexts::Piko1Failed() + MessageOf(e), true);
    }
}

// ---------------------------------------------------------------------------------------------------
// Closing

bool TPatients::QuerySaveRecord(TSpirometryRecordContainer& record)
{
    // The result tells whether the record may be closed. Unchanged and read-only records may,
    // without a question. No gives true and leaves the changes unsaved, yes saves, and any other
    // answer gives false, which keeps the record open.
    const TSpirometryRecordReadOnly* view = record.GetRecordReadOnly();
    if (!view->GetNeedsSaving() || view->GetIsReadOnly())
        return true;
    const QString name = view->GetFileName().isEmpty() ? view->GetTitleWithDates() : view->GetFileName();
    const int answer = AskYesNoCancelAll(name + TPatientsTexts::ChangedQuestion(), ycaYes,
                                         TPatientsTexts::CloseQuestionKey(), QString(), true, true);
    if (answer == ycaNo)
        return true;
    if (answer != ycaYes)
        return false;
    if (FMainForm)
        FMainForm->BeginBusy();
    RunThenClose(
        [&] {
            TProcessMessageInPopup messages;
            SaveRecord(record, messages, false);
        },
        [&] {
            if (FMainForm)
                FMainForm->EndBusy();
        });
    // The flag is read again after saving. If it is still set, the changes did not reach a file,
    // and false keeps the record open.
    return !view->GetNeedsSaving();
}

// Asks nothing, so unsaved changes must have been dealt with by the caller. The names for the
// recent files are read before the entry is dropped, as the container need not exist afterwards.
void TPatients::CloseEntry(QListWidget& list, int index)
{
    TSpirometryRecordContainer* container = RecordOfEntry(list, index);
    if (container && FMainForm) {
        const TSpirometryRecordReadOnly* record = container->GetRecordReadOnly();
        if (record->GetAddToRecentFiles()) {
            // A changed name is left out, since there may be no file under it yet. The database a
            // record came from is added independently of that test.
            if (!record->GetFileNameChanged())
                FMainForm->AddRecentFile(record->GetFileName());
            const QString source = record->GetCorvaneHeader()->GetSourceFile();
            if (!source.isEmpty())
                FMainForm->AddRecentFile(source);
        }
    }
    // Also takes the file controller off the record's listeners.
    DropRecordEntry(list, index);
}

// An index without a record, a cancelled question and an unsuccessful save all give false and
// leave the entry in the list.
bool TPatients::CloseRecordAt(QListWidget& list, int index)
{
    TSpirometryRecordContainer* record = RecordOfEntry(list, index);
    if (!record || !QuerySaveRecord(*record))
        return false;
    // Saving may have moved the entry: its title can change and the list re-sorts.
    for (int i = 0; i < list.count(); ++i)
        if (RecordOfEntry(list, i) == record) {
            CloseEntry(list, i);
            return true;
        }
    return false;
}

// Skips the save question, so unsaved changes are lost. Recent files are still updated through
// CloseEntry.
bool TPatients::DropRecordAt(QListWidget& list, int index)
{
    CloseEntry(list, index);
    return true;
}

// Collects the records before closing the first one, because closing and saving change the list
// that is being walked.
void TPatients::CloseAll(QListWidget& list)
{
    std::vector<TSpirometryRecordContainer*> records;
    for (int i = list.count() - 1; i >= 0; --i)
        records.push_back(RecordOfEntry(list, i));
    CloseRecords(list, records);
}

void TPatients::DropAll(QListWidget& list)
{
    // Counting down keeps the lower indices valid while entries disappear.
    for (int i = list.count() - 1; i >= 0; --i)
        DropRecordAt(list, i);
}

void TPatients::CloseSelected(QListWidget& list)
{
    std::vector<TSpirometryRecordContainer*> records;
    for (int i = list.count() - 1; i >= 0; --i)
        if (list.item(i)->isSelected())
            records.push_back(RecordOfEntry(list, i));
    CloseRecords(list, records);
}

void TPatients::CloseRecords(QListWidget& list, const std::vector<TSpirometryRecordContainer*>& records)
{
    // An answer given to all covers the whole run. Saving a record may re-sort the entries, so each is
    // looked up again.
    TAllChoicesHolder choices;
    // The result of CloseRecordAt is not used: a record the user keeps open stays in the list and
    // the run goes on with the next. A pointer that is no longer in the list is passed over, as it
    // is compared and not followed.
    for (TSpirometryRecordContainer* record : records)
        for (int i = 0; i < list.count(); ++i)
            if (RecordOfEntry(list, i) == record) {
                CloseRecordAt(list, i);
                break;
            }
}

// ---------------------------------------------------------------------------------------------------
// Operations over many records

QString TOperationsTexts::EventsFinished()
{
    return QStringLiteral("Finished adding events");
}
QString TOperationsTexts::ExportOperation()
{
    return QStringLiteral("You have chosen to convert the selected files to a new Corvane Database");
}
QString TOperationsTexts::ExportFileDescription()
{
    return QStringLiteral(
        "The files will be converted into the new Corvane database specified by the file beneath");
}
QString TOperationsTexts::ExportFilter()
{
    return QStringLiteral("Corvane Database Files | *.db");
}
QString TOperationsTexts::ExportOverwriteKey()
{
    return QStringLiteral("exportcorvaneoverwrite");
}
QString TOperationsTexts::ExportInitialisingFailed()
{
    return QStringLiteral("Error Initalising Corvane Transfer:");
}

namespace
{
// TDateTime counts in days, so a minute is 1/1440 and a second 1/86400.
constexpr TDateTime OneMinute = 1.0 / 1440;
constexpr TDateTime TwoMinutes = 2.0 / 1440;
constexpr TDateTime OneSecond = 1.0 / 86400;

// Rounds to whole milliseconds, so that times differing only by floating-point error compare as
// equal. A span of 0.25 days gives 21600000.
qint64 SpanMSecs(TDateTime span)
{
    return std::llround(span * MSecsPerDay);
}

// The score's messages go to a message window made in the main thread.
class TProcessMessageThroughHandOver : public TProcessUserMessage
{
public:
    // Keeps a reference, so the hand-over object must outlive this one.
    explicit TProcessMessageThroughHandOver(const THandOver& handOver) : FHandOver(handOver) {}
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override
    {
        // The texts are captured by reference, so the hand-over has to run the function before it
        // returns.
        FHandOver([&] {
            TProcessMessageInPopup popup;
            popup.ProcessMessage(title, text, link);
        });
    }

private:
    const THandOver& FHandOver;
};

// Edits must be applied in the planned order, because a deletion covers a range in which later
// edits may add events. The exposure index matters for start-of-work events alone.
void ApplyStandardEvent(TSpirometryList& timeline, const TStandardEventEdit& edit, qint32 exposureIndex)
{
    switch (edit.Kind) {
    case TStandardEventEdit::seDelete:
        timeline.DeleteKindsInRange(edit.Kinds, edit.From, edit.To);
        break;
    case TStandardEventEdit::seAddEvent:
        timeline.AddEvent(edit.EventKind, edit.Time);
        break;
    case TStandardEventEdit::seAddStartWork:
        timeline.AddStartWork(exposureIndex, edit.Time);
        break;
    }
}

QString ModuleMissingText(qint32 version)
{
    return QStringLiteral("This build has no module for version %1 of the Corvane database.").arg(version);
}
} // namespace

// Days run in cycles of workDays followed by restDays, starting with a working day at n = 0. With
// 4 and 2, n = 9 gives 1.5; the fraction 0.5 times 6 is 3, and 4 > 3 makes it a working day. For n
// = 10 the result is 4, a rest day. A cycle shorter than one day has no working days, which also
// avoids dividing by zero.
bool IsPatternWorkDay(int n, qint32 workDays, qint32 restDays)
{
    const Extended length = Extended(workDays) + Extended(restDays);
    if (length < 1)
        return false;
    const Extended part = Extended(n) / length;
    // The detour through a fraction can leave a tiny error, which rounding to single precision
    // removes. Otherwise a value just under 4 would turn a rest day into a working day in the 4
    // and 2 pattern.
    const Single x = Single((part - std::trunc(part)) * length);
    return Extended(workDays) > x;
}

// Turns the options into a list of edits without touching the record, so that planning and
// changing can happen in different threads. Within a day the deletion comes before the additions;
// the other way round, the new events would be deleted again.
std::vector<TStandardEventEdit> PlanStandardEvents(const TSetEventsOptions& options,
                                                   const TCalculateSerix2bScore& score)
{
    TEventTypes removal;
    if (options.RemoveWake)
        removal.Include(etWakeUp);
    if (options.RemoveStartWork)
        removal.Include(etStartWork);
    if (options.RemoveEndWork)
        removal.Include(etEndWork);
    if (options.RemoveBed)
        removal.Include(etGoToBed);
    const bool workWeekdays[7] = {options.Monday, options.Tuesday,  options.Wednesday, options.Thursday,
                                  options.Friday, options.Saturday, options.Sunday};

    std::vector<TStandardEventEdit> edits;
    auto addEvent = [&](int kind, TDateTime time) {
        TStandardEventEdit edit;
        edit.Kind = TStandardEventEdit::seAddEvent;
        edit.EventKind = kind;
        edit.Time = time;
        edits.push_back(edit);
    };
    const TPseudoDayListReadOnly* days = score.GetPseudoDays();
    // Going from the last day to the first matters for times carried past midnight. An end of work
    // at 06:00 on the following date can lie in the next day's range, whose deletion is then
    // already earlier in the list.
    for (int n = score.GetDaySummaries()->GetCount() - 1; n >= 0; --n) {
        const TPseudoDayReadOnly* day = days->GetPseudoDay(n);
        // The day as it was before this run: its items, not the edits below.
        const TSpirometryListReadOnly* items = day->GetItems();
        const int firstWake = items->FindNext({etWakeUp}, -1);
        const bool hasWake = firstWake >= 0;
        const bool hasStart = items->FindNext({etStartWork}, -1) >= 0;
        const bool hasEnd = items->FindNext({etEndWork}, -1) >= 0;
        const bool hasBed = items->FindNext({etGoToBed}, -1) >= 0;
        const bool hasAny = items->FindNext({etWakeUp, etStartWork, etEndWork, etGoToBed}, -1) >= 0;
        const TDateTime wakeTimeOfDay =
            hasWake ? TimeOf(items->GetTimelineItem(firstWake)->GetDateTime()) : 0;

        if (!removal.IsEmpty()) {
            TStandardEventEdit edit;
            edit.Kind = TStandardEventEdit::seDelete;
            edit.Kinds = removal;
            edit.From = day->GetStartTime();
            edit.To = day->GetEndTime();
            edits.push_back(edit);
        }
        // Midnight of the date on which the day starts. Option times are added to it, so a value
        // above 1 lands on the next date.
        const TDateTime d = std::trunc(day->GetStartTime());
        // DayOfWeek gives 1 for Sunday and 2 for Monday, so Monday becomes (2 + 5) % 7 = 0 and
        // Sunday (1 + 5) % 7 = 6, matching the table that starts with Monday. The pattern goes by
        // the day's index instead of its date.
        const bool workDay = options.UsePattern == 0
                                 ? workWeekdays[(DayOfWeek(d + OneSecond) + 5) % 7]
                                 : IsPatternWorkDay(n, options.WorkDays, options.RestDays);
        // Mode 0 adds regardless, mode 1 when the day had no event of this kind, and mode 2 when
        // it had none of the four kinds. Events that this run removes still count as present.
        auto mayAdd = [&](bool dayHasKind) {
            return options.AddMode == 0 || (options.AddMode == 1 && !dayHasKind) ||
                   (options.AddMode == 2 && !hasAny);
        };
        // Wake and bed events are added on rest days too. The offsets keep events in order when
        // times coincide: wake and start of work both at 07:00 give 06:58 and 06:59, and end of
        // work and bed both at 22:00 give 22:01 and 22:02.
        if (options.AddWake && mayAdd(hasWake))
            addEvent(etWakeUp, d + options.WakeTime - TwoMinutes);
        if (options.AddBed && mayAdd(hasBed))
            addEvent(etGoToBed, d + options.BedTime + TwoMinutes);
        if (!workDay)
            continue;
        if (options.AddStartWork && mayAdd(hasStart)) {
            TDateTime timeOfDay = options.StartWorkTime - OneMinute;
            // A wake event that the day already had may be later than the planned start; work then
            // begins one minute after it. A wake at 08:30 with a start at 08:00 gives 08:31
            // instead of 07:59.
            if (hasWake && SpanMSecs(wakeTimeOfDay) > SpanMSecs(timeOfDay))
                timeOfDay = wakeTimeOfDay + OneMinute;
            TStandardEventEdit edit;
            edit.Kind = TStandardEventEdit::seAddStartWork;
            edit.Time = d + timeOfDay;
            edits.push_back(edit);
        }
        if (options.AddEndWork && mayAdd(hasEnd))
            addEvent(etEndWork, d + options.EndWorkTime + OneMinute);
    }
    return edits;
}

void TPatients::Anonymise(const TSpirometryRecordListReadOnly& records)
{
    // Full names (A-Z folded) and their aliases; a name may hold any character, "=" too.
    std::vector<std::pair<QString, QString>> aliases;
    // Records with the same full name share an alias, so they can still be recognised as belonging
    // together. The first name becomes Anom001 and the next new one Anom002; from 1000 on the
    // number has four digits. The full name must be read before the setters below replace it.
    int counter = 1;
    for (int i = 0; i < records.GetCount(); ++i) {
        TSpirometryRecord* record = records.GetRecordReadOnly(i)->GetContainer()->GetRecord();
        TDemographic* header = record->GetDemographic();
        const QString fullName = header->GetFullName();
        auto known = std::find_if(aliases.begin(), aliases.end(),
                                  [&](const auto& entry) { return CompareText(entry.first, fullName) == 0; });
        QString alias;
        if (known == aliases.end()) {
            alias = QStringLiteral("Anom%1").arg(counter++, 3, 10, QLatin1Char('0'));
            aliases.emplace_back(fullName, alias);
        } else {
            alias = known->second;
        }
        record->BeginUpdate();
        RunThenClose(
            [&] {
                header->SetFirstName(alias);
                header->SetMiddleNames(QString());
                header->SetFamilyName(QString());
                header->SetPatientID(QStringLiteral("Anom"));
                header->SetWorkplace(QStringLiteral("Anom"));
            },
            [&] { record->EndUpdate(); });
    }
}

bool TPatients::CanAskEventOptions()
{
    return Services().Has<IfSetEventOptions>();
}

// Must agree with ExportModule: a version offered here without a module there could not be
// exported.
bool TPatients::CanExportCorvane(qint32 version)
{
    return (version == 1 && Services().Has<IdmCorvaneDB>()) ||
           (version == 2 && Services().Has<IdmCorvaneDBv2>());
}

// The dialog is loaded from a copy, so cancelling leaves the stored options as they were. TimeOf
// removes the whole day that PrepareEventTimes may have added in an earlier run: 1.25 is shown as
// 0.25, which is 06:00.
bool TPatients::AskEventOptions()
{
    IfSetEventOptions* dialog = GetService<IfSetEventOptions>();
    if (!dialog)
        return false;
    TSetEventsOptions shown = FEventOptions;
    for (TDateTime* time : {&shown.WakeTime, &shown.StartWorkTime, &shown.EndWorkTime, &shown.BedTime})
        *time = TimeOf(*time);
    dialog->LoadOptions(shown);
    if (dialog->Execute(dynamic_cast<QWidget*>(FMainForm)) != mrOK)
        return false;
    dialog->SaveOptions(FEventOptions);
    return true;
}

// An end before its start is taken to be on the next day: for work from 22:00 to 06:00 the end
// moves from 0.25 to 1.25. Equal times stay on the same day, and a second call adds nothing,
// because the end is then the later one.
void TPatients::PrepareEventTimes()
{
    if (SpanMSecs(FEventOptions.EndWorkTime) < SpanMSecs(FEventOptions.StartWorkTime))
        FEventOptions.EndWorkTime += 1;
    if (SpanMSecs(FEventOptions.BedTime) < SpanMSecs(FEventOptions.WakeTime))
        FEventOptions.BedTime += 1;
}

bool TPatients::AddStandardEvents(TSpirometryRecordContainer& record, const THandOver& handOver,
                                  TVornThread& /*thread*/)
{
    const TSpirometryRecordReadOnly* view = record.GetRecordReadOnly();
    std::vector<TStandardEventEdit> edits;
    {
        // The score exists in this scope alone, so it is gone before the timeline it was
        // calculated from is changed.
        auto score = std::make_unique<TCalculateSerix2bScore>();
        score->GetInterpreter().SetInterpretation(*view->GetDemographic()->GetNoInterpretation(), *view);
        TProcessMessageThroughHandOver messages(handOver);
        score->CalculateForRecord(*view, &messages);
        edits = PlanStandardEvents(FEventOptions, *score);
    }
    const QString exposure = FEventOptions.Exposure;
    // Works on local variables by reference, which relies on the hand-over having run the function
    // when it returns. The edits lie between BeginUpdate and EndUpdate, so they count as one
    // update.
    handOver([&] {
        TSpirometryRecord* editable = record.GetRecord();
        editable->BeginUpdate();
        RunThenClose(
            [&] {
                TDemographic* header = editable->GetDemographic();
                // Index 0 is used when no exposure is named. A name not found is added, and the
                // count taken before adding serves as its index: with 2 exposures present, the new
                // one gets 2.
                qint32 exposureIndex = 0;
                if (!exposure.isEmpty()) {
                    const TWorkExposureList* exposures = header->GetInterpretation()->GetWorkExposures();
                    exposureIndex = exposures->IndexOfName(exposure, 0);
                    if (exposureIndex < 0) {
                        exposureIndex = exposures->GetCount();
                        header->AddWorkExposure(exposure, true, WorkExposureColourFor(exposureIndex));
                    }
                }
                TSpirometryList* timeline = editable->GetTimeline();
                for (const TStandardEventEdit& edit : edits)
                    ApplyStandardEvent(*timeline, edit, exposureIndex);
            },
            [&] { editable->EndUpdate(); });
    });
    return true;
}

void TPatients::ShowEventsFinished()
{
    ShowMessage(TOperationsTexts::EventsFinished());
}

// Null for a version other than 1 or 2 and when the service is not registered, so callers have to
// test the result.
IdmCorvaneDB* TPatients::ExportModule() const
{
    if (FExportInfo.Version == 1)
        return GetService<IdmCorvaneDB>();
    if (FExportInfo.Version == 2)
        return GetService<IdmCorvaneDBv2>();
    return nullptr;
}

// Asks for the file, then about overwriting, and creates the lists after both, so backing out
// leaves earlier lists alone. The chosen name is kept even if overwriting is refused and is
// offered the next time.
bool TPatients::AskExport()
{
    TOCFileChoose* dialog = TVornForm::GetCachedInstance<TOCFileChoose>();
    bool confirmed = false;
    RunThenClose(
        [&] {
            const int count = FileController() ? FileController()->GetDestCount() : 0;
            confirmed = dialog->Execute(count, true, TOperationsTexts::ExportOperation(),
                                        TOperationsTexts::ExportFileDescription(), FExportInfo.FileName,
                                        TOperationsTexts::ExportFilter(), QStringLiteral("db")) == mrOK;
            if (confirmed)
                FExportInfo.FileName = dialog->GetFilename();
        },
        [&] { dialog->HideAndRelease(); });
    if (!confirmed)
        return false;
    if (OverwriteCheck().Check(omAsk, FExportInfo.FileName, true, TOperationsTexts::ExportOverwriteKey()) !=
        0)
        return false;
    FExportInfo.Messages = std::make_unique<TStringList>();
    FExportInfo.Converted = std::make_unique<TStringList>();
    FExportInfo.Failed = std::make_unique<TStringList>();
    FExportInfo.SameId = std::make_unique<TStringList>();
    // A missing module or a failed creation is kept as a message for ShowExportResults and does
    // not make this method return false.
    try {
        IdmCorvaneDB* module = ExportModule();
        if (!module)
            throw Exception(ModuleMissingText(FExportInfo.Version));
        module->CreateDatabase(FExportInfo.FileName);
    } catch (const std::exception& e) {
        // The run goes on: every record is still offered and lands in the list its answer gives.
        FExportInfo.Messages->Add(TOperationsTexts::ExportInitialisingFailed());
        FExportInfo.Messages->Add(QStringLiteral(" ") + MessageOf(e));
    }
    return true;
}

bool TPatients::ExportRecord(TSpirometryRecordContainer& record, const THandOver& handOver,
                             TVornThread& /*thread*/)
{
    FExportInfo.Record = record.GetRecord();
    handOver([this] {
        // Stands outside the try because the handler below writes to the Failed list. Without the
        // lists there is nowhere to note a failure, so this exception leaves the function, whereas
        // one raised by the export itself ends as an entry in Failed.
        if (!FExportInfo.Failed || !FExportInfo.SameId || !FExportInfo.Converted)
            throw Exception(QStringLiteral("The export was not started."));
        try {
            IdmCorvaneDB* module = ExportModule();
            if (!module)
                throw Exception(ModuleMissingText(FExportInfo.Version));
            module->ExportRecord(*FExportInfo.Record, *FExportInfo.SameId, *FExportInfo.Converted);
        } catch (const std::exception&) {
            FExportInfo.Failed->Add(FExportInfo.Record->GetTitleWithDates());
        }
    });
    return true;
}

// Goes over the same three lists twice, first for the counts and then for the entries, and leaves
// out lists that are empty or were not created. With two entries in Converted alone, there is one
// count line, then one heading with two lines below it.
QStringList TPatients::ExportSummary() const
{
    struct TPart {
        const TStringList* List;
        QString Count;
        QString Heading;
    };
    const TPart parts[] = {
        {FExportInfo.Failed.get(), QStringLiteral("file(s) caused an unknown error while converting"),
         QStringLiteral("Files that caused an unknown error while converting")},
        {FExportInfo.SameId.get(),
         QStringLiteral("file(s) that had the same Patient ID as a previous file but a different name and "
                        "hence were not converted"),
         QStringLiteral("Files that had the same Patient ID as a previous file but a different name and "
                        "hence were not converted")},
        {FExportInfo.Converted.get(), QStringLiteral("file(s) converted successfully"),
         QStringLiteral("Files that have been converted successfully")},
    };
    auto filled = [](const TPart& part) { return part.List && part.List->GetCount() > 0; };
    QStringList lines{QStringLiteral("Summary of files converted"), QString()};
    for (const TPart& part : parts)
        if (filled(part))
            lines << QStringLiteral(" %1\t").arg(part.List->GetCount()) + part.Count;
    lines << QString() << QStringLiteral("List of files converted") << QString();
    for (const TPart& part : parts) {
        if (!filled(part))
            continue;
        lines << QStringLiteral(" ") + part.Heading;
        for (int i = 0; i < part.List->GetCount(); ++i)
            lines << QStringLiteral("   ") + part.List->GetString(i);
        lines << QString();
    }
    return lines;
}

void TPatients::ShowExportResults()
{
    QStringList lines = ExportSummary();
    // Errors from preparing the export go above the summary, separated by an empty line.
    if (FExportInfo.Messages && FExportInfo.Messages->GetCount() > 0) {
        QStringList messages;
        for (int i = 0; i < FExportInfo.Messages->GetCount(); ++i)
            messages << FExportInfo.Messages->GetString(i);
        lines = messages + QStringList{QString()} + lines;
    }
    TFrmMemo* memo = TFrmMemo::GetResultsForm();
    RunThenClose(
        [&] {
            memo->SetLines(lines);
            memo->ShowResults();
        },
        [&] { memo->HideAndRelease(); });
    // Comes after the results have been shown, and is skipped when there is no module to finish.
    if (IdmCorvaneDB* module = ExportModule())
        module->FinishExport();
}

// Has to run after ShowExportResults, which reads these lists. From then on ExportRecord throws
// until AskExport has created new ones.
void TPatients::FreeExportLists()
{
    FExportInfo.Messages.reset();
    FExportInfo.Converted.reset();
    FExportInfo.Failed.reset();
    FExportInfo.SameId.reset();
    FExportInfo.Record = nullptr;
}

// The steps build on each other: the question fills FEventOptions, Started moves times to the next
// day where needed, and the work on each record reads the options without changing them, so the
// same times apply throughout the run.
TDoAllCallbacks TPatients::StandardEventsCallbacks()
{
    TDoAllCallbacks callbacks;
    callbacks.AskedFirstForRecord = [this](TSpirometryRecordContainer&) { return AskEventOptions(); };
    callbacks.AskedFirstForChosenRecords = [this] { return AskEventOptions(); };
    callbacks.Started = [this] { PrepareEventTimes(); };
    callbacks.PerRecord = [this](TSpirometryRecordContainer& record, const THandOver& handOver,
                                 TVornThread& thread) { return AddStandardEvents(record, handOver, thread); };
    callbacks.Finished = [this] { ShowEventsFinished(); };
    return callbacks;
}

// Has no Started step, because AskExport already creates the database and the lists. One record
// and a chosen set lead to the same question.
TDoAllCallbacks TPatients::ExportCallbacks()
{
    TDoAllCallbacks callbacks;
    callbacks.AskedFirstForRecord = [this](TSpirometryRecordContainer&) { return AskExport(); };
    callbacks.AskedFirstForChosenRecords = [this] { return AskExport(); };
    callbacks.PerRecord = [this](TSpirometryRecordContainer& record, const THandOver& handOver,
                                 TVornThread& thread) { return ExportRecord(record, handOver, thread); };
    callbacks.Finished = [this] { ShowExportResults(); };
    callbacks.Ended = [this] { FreeExportLists(); };
    return callbacks;
}
