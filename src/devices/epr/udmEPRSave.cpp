// Saving records into the EPR: the record's file and report pictures in its EPR folder, its main row,
// child rows and the problems found while saving.

#include "udmEPR.h"

#include "Demographic.h"
#include "FileIO.h"
#include "SXCom.h"
#include "SerixOpinion.h"
#include "WindowsAPI.h"
#include "eprpaths.h"
#include "sxmessagebox.h"
#include "sxmetafile.h"
#include "sxstrings.h"
#include "uCalculateSerix2bScore.h"
#include "uCombineAndSplit.h"
#include "uCreateSerixScreenReport.h"
#include "uYesNoCancelAll.h"
#include "uaveragepefbyhourbyshift.h"
#include "uspirometryrecord.h"
#include "vornreportengine.h"
#include "vornreportpages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <functional>
#include <limits>

// ---------------------------------------------------------------------------------------------------
// Texts

QString TEPRSaveTexts::AlreadyInDatabase()
{
    // AddRecord raises this when the header already carries the database mark. It ends the save,
    // unlike the texts that are only collected in FProblems and put to the user as a question.
    return QStringLiteral("This file is marked as already being in the database");
}
// Raised when tblMain already has a row with this file key, whatever patient that row belongs to.
QString TEPRSaveTexts::FileNameInDatabase()
{
    return QStringLiteral("A record with this filename is already in the database");
}
// Raised when FilesExist finds the record file or one of its pictures in the target folder
// although no row in tblMain claims the key. AddRecord stops there, so nothing in that folder is
// overwritten.
QString TEPRSaveTexts::FilesExist()
{
    return QStringLiteral(
        "Some or all of the files to be saved already exist on the destination. This should not "
        "happen and means that there is a problem. Please contact someone helpful who can deal "
        "with these things.");
}
// The counterpart of AlreadyInDatabase: UpdateRecord raises it for a record whose header lacks the
// mark.
QString TEPRSaveTexts::NotInDatabase()
{
    return QStringLiteral("This file is not marked as being in the database");
}
QString TEPRSaveTexts::NoSuchRecord(qint32 id)
{
    return QStringLiteral("This record (number ") + QString::number(id) +
           QStringLiteral(
               ") does not exist in the database. This is a serious problem. Please contact someone "
               "helpful.");
}
// key comes from the name of the open file and stored from tblMain. UpdateRecord stops on a
// difference, so one record's data cannot replace the row of another.
QString TEPRSaveTexts::FileNameMismatch(const QString& key, const QString& stored)
{
    return QStringLiteral("Filename (") + key + QStringLiteral(") does not match EPR (") + stored +
           QStringLiteral(").");
}
QString TEPRSaveTexts::CannotCreateFolder()
{
    return QStringLiteral(
        "Could not Create directory for this file. This is a major problem. Please contact someone helpful.");
}
QString TEPRSaveTexts::TooManyDigits(const QString& key)
{
    return QStringLiteral("The file name ") + key +
           QStringLiteral(" has too many digits to be saved in the EPR.");
}
// The two arg calls fill the lowest marker first, so parameter must stay ahead of size. For "@pid"
// and 20 the text reads "The value of @pid is longer than the 20 characters the EPR can hold."
QString TEPRSaveTexts::TooLong(const QString& parameter, int size)
{
    return QStringLiteral("The value of %1 is longer than the %2 characters the EPR can hold.")
        .arg(parameter)
        .arg(size);
}
// A collected problem, not an error: the user may go on, and the row is then written with
// @nonhospitalrecord set to 1 and without any combination of the patient's records.
QString TEPRSaveTexts::ResearchRecord(const QString& pid)
{
    return pid +
           QStringLiteral(": This is not a valid Patient ID and will be saved as a research record. These "
                          "cannot be seen via the epr but can still be opened by Serix.");
}
QString TEPRSaveTexts::NameMismatch(const QString& fullName, const QString& forename, const QString& surname)
{
    return QStringLiteral("Patient name (") + fullName +
           QStringLiteral(") for this PID does not match HISS (") + forename + u' ' + surname +
           QStringLiteral(").");
}
// By the time this text is shown, CheckRecordAgainstEPR has already pointed the record's file name
// at the folder.
QString TEPRSaveTexts::WrongLocation(const QString& folder)
{
    return QStringLiteral("This file is set to be saved in the wrong location. This has been updated to: ") +
           folder;
}
QString TEPRSaveTexts::RepairedPID(const QString& before, const QString& after)
{
    return QStringLiteral("Patient ID repaired from \"") + before + QStringLiteral("\" to \"") + after +
           QStringLiteral("\"");
}
QString TEPRSaveTexts::FalseOpinion(const QString& text)
{
    return QStringLiteral("False Opinion from old database removed: ") + text;
}
QString TEPRSaveTexts::UnknownSet(const QString& set)
{
    return QStringLiteral("Unknown set in historical record removed: ") + set;
}
QString TEPRSaveTexts::Salbutamol()
{
    return QStringLiteral(
        "Inhaled Salbutamol treatment in historical record changed to inhaled short acting b-agonist");
}
QString TEPRSaveTexts::UnknownTreatment(const QString& treatment)
{
    return QStringLiteral("Unknown treatment in historical record removed: ") + treatment;
}
// Collected by CombineWhenPIDValid when combining raises. The record itself can still be saved;
// only the combined picture is left out.
QString TEPRSaveTexts::CombineFailed(const QString& message)
{
    return QStringLiteral("Unable to combine all records for this patient. The combined graph will not be "
                          "updated. Error reported is: ") +
           message;
}
QString TEPRSaveTexts::Continue()
{
    return QStringLiteral("Do you wish to continue?");
}
// RemoveFalseOpinions compares opinions with this text character by character, so it serves as a
// search key and not only as a message. Changing even its spacing or capitals would leave such
// opinions in the record.
QString TEPRSaveTexts::OldDatabaseNotice()
{
    return QStringLiteral(
        "This file is currently stored in the Serix database and should not be viewed or "
        "modified elsewhere. If you wish to view this file please Extract it from the Serix "
        "Database.");
}

// ---------------------------------------------------------------------------------------------------
// The report pages

namespace
{
// The order is shared with the array that BuildEPRReportPages returns and with the indexes 0 to 4
// in MainRowValues. Moving an entry here alone would store a page under the wrong name and in the
// wrong column. CheckSizes also relies on entry 4 being the longest name.
const std::array<QString, 5> PictureNames = {
    QStringLiteral("daily.emf"), QStringLiteral("hourly.emf"),      QStringLiteral("hourlyfw.emf"),
    QStringLiteral("shift.emf"), QStringLiteral("conclusions.emf"),
};
// This name follows the patient ID, while the five names above follow the file key. With key "A7"
// and patient "123" the files are "A7daily.emf" and "123dailyc.emf", so all records of a patient
// that share a folder share one combined picture.
const QString CombinedPictureName = QStringLiteral("dailyc.emf");
} // namespace

// Draws the report for one record and its score and returns the five pages in the order of
// PictureNames. It serves both the single record and the combined one. A page may come back null,
// and callers test for that before saving.
TEPRReportPages BuildEPRReportPages(TSpirometryRecordContainer& container,
                                    const TCalculateSerix2bScore& score)
{
    TProcessMessageSupress messages;
    // The screen's device, as the main window's canvas has it.
    TMetafileCanvas canvas(std::make_shared<TMetafile>(1, 1), ScreenReferenceDevice());
    TSerixScreenReportGenerator generator;
    // Drawing errors end in an empty sink, so a caller learns nothing of them from this function.
    generator.SetDrawErrorSink([](const QString&) {});
    // Building has to come before drawing, and both before the pages are fetched below. The option
    // to hide complex scores is read at this moment, so the stored pictures follow the setting in
    // force when the record is saved.
    generator.BuildForScreen(container, score, &messages, canvas, SerixOptions().GetHideComplexScores());
    generator.DrawForScreen();
    return {generator.GetGraphPageMetafile(), generator.GetHourlyPageMetafile(),
            generator.GetHourlyFromWakePageMetafile(), generator.GetNthDayPageMetafile(),
            generator.GetConclusionsPageMetafile()};
}

// ---------------------------------------------------------------------------------------------------
// The steps

namespace
{
// Runs the step in a transaction of the connection: committed when it answers true, rolled back when it
// answers false or raises.
bool InTransaction(QSqlDatabase db, const std::function<bool()>& step)
{
    // The handle is passed by value, but copies of a QSqlDatabase refer to the same connection, so
    // queries that the step runs on that connection belong to this transaction.
    if (!db.transaction())
        throw EDatabaseError(DatabaseErrorText(db.lastError()));
    bool result = false;
    try {
        // A step that answers false is an ordinary refusal, such as the user stopping a lookup:
        // its changes are undone and the caller gets false. An exception also undoes them but is
        // passed on unchanged.
        result = step();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!result) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        // The error text is read before the rollback, because the rollback can replace the
        // connection's last error.
        const QString text = DatabaseErrorText(db.lastError());
        db.rollback();
        throw EDatabaseError(text);
    }
    return true;
}

// For free text that may lose its end, such as opinions and summaries. Names and paths go through
// CheckSizes instead and are refused when too long. A text within the size comes back unchanged.
QString Cut(const QString& text, int size)
{
    return text.left(size);
}

// Gives the header of the open record itself, not of a copy, so changes made through it end up in
// the file that WriteRecordFile saves.
TDemographic& Header(TSpirometryRecordContainer& container)
{
    return *container.GetRecord()->GetDemographic();
}

const TDemographicReadOnly& HeaderReadOnly(const TSpirometryRecordContainer& container)
{
    return *container.GetRecordReadOnly()->GetDemographic();
}

// Keeps the trailing slash, so a file name can be appended directly: "C:/epr/12/a.SXF" gives
// "C:/epr/12/". Only forward slashes count, and a name without one gives an empty string.
QString FolderOf(const QString& fileName)
{
    const int slash = fileName.lastIndexOf(u'/');
    return slash < 0 ? QString() : fileName.left(slash + 1);
}
} // namespace

// The program option wins. The configuration value is read only when the option is blank and the
// configuration data is active; with neither, EPRLocalRoot receives the blank text.
QString TdmEPR::RootFolder()
{
    QString stored = ProgramOptions().GetEPRRootPath();
    if (stored.trimmed().isEmpty() && dsConfiguration.GetActive())
        stored = GetConfigurationValue(QStringLiteral("rootpath"));
    return EPRLocalRoot(stored);
}

// Takes the list by value so that callers can pass values in braces. Anything the procedure writes
// back into the list is lost here, which is why AddMainRow calls RunProcedure directly to obtain
// the new id.
void TdmEPR::RunStep(const QString& component, QVariantList values)
{
    RunProcedure(component, values);
}

// Clears what an earlier save left in the module, then derives the file key, the patient ID and
// the key's number. Both saves must call it first, since the later steps read these fields instead
// of taking arguments. The container is kept as a plain pointer and must outlive the save.
void TdmEPR::PrepareRecord(TSpirometryRecordContainer& container)
{
    FProblems.Clear();
    FContainer = &container;
    FScore.reset();
    FCombiner.reset();
    FRecordList.clear();
    FNoMessages = std::make_shared<TProcessMessageSupress>();
    // The id is reset here, so UpdateRecord can set it from the header only after this method has
    // run.
    FIDs.FEPRRecordID = 0;
    for (auto* list : {&FIDs.FAgentIDs, &FIDs.FTreatmentIDs, &FIDs.FDevelopmentSetIDs, &FIDs.FJobIDs,
                       &FIDs.FAgentConfirmedIDs, &FIDs.FJobExposedIDs})
        (*list)->GetEditable()->Clear();
    FIDs.FCompanyID = FIDs.FPositiveGoldStandardReasonID = FIDs.FNegativeGoldStandardReasonID = 0;
    FIDs.FMeterID = FIDs.FConfoundingFactorID = FIDs.FExposureLevelID = FIDs.FRaceID = 0;
    // Starts as false, so a combination that fails before it gets going is not taken for a
    // complete one.
    FCombinedOK = false;
    FPIDValid = false;
    FCombinationRan = false;
    FRelativeFolder.clear();
    FEPRFolder.clear();
    FPictureNames = {};
    FCombinedPictureName.clear();
    FWrittenFiles.clear();

    const TSpirometryRecordReadOnly* record = container.GetRecordReadOnly();
    FFileKey = FileNameWithoutExtension(ExtractFileName(record->GetFileName()));
    FPID = record->GetDemographic()->GetPatientID();
    // The digits are stored as a 32-bit number: a key with more is refused before anything is written.
    QString digits;
    for (QChar c : FFileKey)
        if (c >= u'0' && c <= u'9')
            digits += c;
    // Stays 0 for a key without digits. Otherwise the digits are joined in order, so "AB12-3"
    // gives 123.
    FKeyDigits = 0;
    if (!digits.isEmpty()) {
        bool ok = false;
        const qlonglong value = digits.toLongLong(&ok);
        // Length and value are both tested. "2147483647" is accepted and "2147483648" is above the
        // limit. Eleven digits are refused even when leading zeros make the value small, as in
        // "00000000012".
        if (!ok || digits.size() > 10 || value > std::numeric_limits<qint32>::max())
            throw EEPR(TEPRSaveTexts::TooManyDigits(FFileKey));
        FKeyDigits = qint32(value);
    }
}

// Drops "bcc" in any case, then blanks, then the characters that Windows does not allow in file
// names. The result goes into folder and file names as well as the row. For example " BCC 12/34 "
// becomes "1234".
QString TdmEPR::RepairPatientID()
{
    const QString before = HeaderReadOnly(*FContainer).GetPatientID();
    QString pid = Trim(before);
    pid.remove(QStringLiteral("bcc"), Qt::CaseInsensitive);
    pid.remove(u' ');
    for (QChar c : {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        pid.remove(c);
    pid = Trim(pid);
    // The header is changed and a problem noted only when something was removed. FPID takes the
    // result in either case, and the later steps use FPID and not the header's value.
    if (pid.toLower() != before.toLower()) {
        FProblems.AddError(TEPRSaveTexts::RepairedPID(before, pid), false, false, false);
        Header(*FContainer).SetPatientID(pid);
    }
    FPID = pid;
    return pid;
}

// Looks up FPID, so RepairPatientID must have run. The outcome in FPIDValid decides whether the
// patient's records are combined and how the row is marked. Neither an unknown patient nor a
// differing name stops the save here; each only adds a problem.
void TdmEPR::CheckPatientID()
{
    QVariantList values{FPID};
    auto rows = RunProcedure(QStringLiteral("spGetPidCheck"), values);
    rows->First();
    if (rows->Eof()) {
        FProblems.AddError(TEPRSaveTexts::ResearchRecord(FPID), true, false, false);
        FPIDValid = false;
        return;
    }
    FPIDValid = true;
    const TDemographicReadOnly& header = HeaderReadOnly(*FContainer);
    const QString forename = rows->FieldByName(QStringLiteral("forename1")).AsString();
    const QString surname = rows->FieldByName(QStringLiteral("surname")).AsString();
    // Names are compared without regard to case, so "SMITH" matches "Smith". A difference in
    // either name gives one problem that shows both full names.
    if (header.GetFirstName().toLower() != forename.toLower() ||
        header.GetFamilyName().toLower() != surname.toLower())
        FProblems.AddError(TEPRSaveTexts::NameMismatch(header.GetFullName(), forename, surname), false, false,
                           false);
}

// Needs FEPRRecordID and raises when the row is missing or belongs to another file key. It also
// fills FRelativeFolder and FEPRFolder from the stored path, so an update keeps its folder even if
// the patient ID has changed. CheckSizes and the file writers depend on those two fields.
void TdmEPR::CheckRecordAgainstEPR()
{
    QVariantList values{FIDs.FEPRRecordID};
    auto rows = RunProcedure(QStringLiteral("spgetChecks"), values);
    rows->First();
    if (rows->Eof())
        throw EEPR(TEPRSaveTexts::NoSuchRecord(FIDs.FEPRRecordID));
    const QString fileName = rows->FieldByName(QStringLiteral("filename")).AsString();
    if (fileName != FFileKey)
        throw EEPR(TEPRSaveTexts::FileNameMismatch(FFileKey, fileName));
    const QString relative = rows->FieldByName(QStringLiteral("relativepath")).AsString();
    const QString folder = EPRFolderInsideRoot(RootFolder(), relative);
    TSpirometryRecord* record = FContainer->GetRecord();
    // Both sides go through cleanPath, so a trailing or doubled slash does not count as a wrong
    // location.
    if (QDir::cleanPath(folder) != QDir::cleanPath(FolderOf(record->GetFileName()))) {
        FProblems.AddError(TEPRSaveTexts::WrongLocation(folder), false, false, false);
        // Only the folder part changes. No file is moved here; WriteRecordFile later saves to the
        // new place.
        record->SetFileName(folder + ExtractFileName(record->GetFileName()));
    }
    FRelativeFolder = relative;
    FEPRFolder = folder;
}

// A COUNT query yields one row even when nothing matches, so the count decides and not the
// presence of a row.
bool TdmEPR::FileNameInEPR()
{
    QSqlQuery query = qTemp();
    ExecBound(query, QStringLiteral("SELECT COUNT(*) FROM tblMain WHERE filename = ?"), {FFileKey});
    return query.next() && query.value(0).toInt() > 0;
}

// Looks for eleven names: the record file plus five pictures, each as .gif and .emf. The combined
// picture is not among them, because it belongs to the patient and may rightly exist from another
// record. FEPRFolder must be set first.
bool TdmEPR::FilesExist()
{
    QStringList names{FFileKey + QStringLiteral(".SXF")};
    for (const char* suffix : {"daily", "hourly", "hourlyfw", "shift", "conclusions"})
        for (const char* extension : {".gif", ".emf"})
            names << FFileKey + QLatin1String(suffix) + QLatin1String(extension);
    for (const QString& name : names)
        if (!EPRFindFile(FEPRFolder, name).isEmpty())
            return true;
    return false;
}

void TdmEPR::RemoveFalseOpinions()
{
    TSpirometryRecord* record = FContainer->GetRecord();
    TSerixOpinionList* opinions = record->GetOpinions();
    // Walks from the end, because a deletion moves the later entries down. Going upwards, the
    // entry after a deleted one would be skipped.
    for (int i = opinions->GetCount() - 1; i >= 0; --i) {
        const TSerixOpinionReadOnly* opinion = opinions->GetOpinion(i);
        // Both conditions must hold, so an opinion with this text but with a score entered stays
        // in the record.
        if (opinion->GetScore() == esNoScoreEntered &&
            opinion->GetOpinion() == TEPRSaveTexts::OldDatabaseNotice()) {
            FProblems.AddError(TEPRSaveTexts::FalseOpinion(opinion->GetOpinion()), false, false, false);
            opinions->Delete(i);
        }
    }
    // Runs after the deletions so that the active opinions are rebuilt from the entries that
    // remain.
    record->RebuildActiveOpinions();
}

void TdmEPR::RemoveUnknownSets()
{
    TDemographic& header = Header(*FContainer);
    for (int i = header.GetDevSets()->GetCount() - 1; i >= 0; --i) {
        const QString set = header.GetDevSets()->GetString(i);
        // An exact comparison, case included; any other spelling stays and is later handled by
        // ResolveLookupValues.
        if (set == QLatin1String("Unknown - Unknown")) {
            FProblems.AddError(TEPRSaveTexts::UnknownSet(set), false, false, false);
            header.DeleteDevSet(i);
        }
    }
}

void TdmEPR::CleanTreatments()
{
    TDemographic& header = Header(*FContainer);
    for (int i = header.GetTreatments()->GetCount() - 1; i >= 0; --i) {
        // The first pass renames and compares without regard to case, so "INHALED Salbutamol" is
        // replaced too. The second pass deletes only the exact text "Unknown". Each change is
        // noted as its own problem.
        if (header.GetTreatments()->GetString(i).toLower() == QLatin1String("inhaled salbutamol")) {
            FProblems.AddError(TEPRSaveTexts::Salbutamol(), false, false, false);
            header.SetTreatment(i, QStringLiteral("Inhaled short acting b-agonist"));
        }
    }
    for (int i = header.GetTreatments()->GetCount() - 1; i >= 0; --i) {
        const QString treatment = header.GetTreatments()->GetString(i);
        if (treatment == QLatin1String("Unknown")) {
            FProblems.AddError(TEPRSaveTexts::UnknownTreatment(treatment), false, false, false);
            header.DeleteTreatment(i);
        }
    }
}

// The interpretation must be set before the calculation, which works on it. FScore is needed until
// the main row is written, since the pictures and MainRowValues both read it; the saves release it
// afterwards.
void TdmEPR::CalculateScore()
{
    const TSpirometryRecordReadOnly* record = FContainer->GetRecordReadOnly();
    FScore = std::make_unique<TCalculateSerix2bScore>();
    FScore->GetInterpreter().SetInterpretation(*record->GetDemographic()->GetInterpretation(), *record);
    FScore->CalculateForRecord(*record, FNoMessages.get());
}

// Collects the patient's plotted, undeleted records that do not overlap in time and combines them
// with the one being saved. FCombinedOK tells afterwards whether everything could be included. A
// combination can therefore succeed and give a picture while FCombinedOK is false.
void TdmEPR::CombinePatientRecords()
{
    FRecordList.clear();
    auto copy = std::make_unique<TSpirometryRecordContainer>();
    // The record being saved goes in first, as a copy taken from memory, because its current state
    // is not yet in the EPR. That is also why the query leaves out its own key.
    copy->GetRecord()->AssignRecord(*FContainer->GetRecordReadOnly(), true);
    FRecordList.push_back(std::move(copy));

    QSqlQuery query = qTemp();
    ExecBound(
        query,
        QStringLiteral("SELECT filename, relativepath FROM tblMain WHERE pid = ? AND plotted = 1 AND "
                       "(deleted = 0 OR deleted IS NULL) AND filename <> ? ORDER BY startdate, recordid"),
        {FPID, FFileKey});
    QList<QPair<QString, QString>> rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString()});
    // The rows are copied and the query finished before files are loaded, so no result set stays
    // open during that slower work.
    query.finish();
    FCombinedOK = true;

    const QString root = RootFolder();
    bool keepAdding = true;
    for (const auto& [fileName, relative] : rows) {
        if (fileName == FFileKey)
            continue;
        std::unique_ptr<TSpirometryRecordContainer> loaded;
        try {
            const QString folder = EPRFolderInsideRoot(root, relative);
            QString file = EPRFindFile(folder, fileName + QStringLiteral(".SXF"));
            // When the search finds nothing, the expected path is used and the load is still
            // attempted.
            if (file.isEmpty())
                file = folder + fileName + QStringLiteral(".SXF");
            loaded = std::make_unique<TSpirometryRecordContainer>();
            loaded->GetRecord()->SetFileName(file);
            loaded->GetRecord()->LoadFromFile(*FNoMessages);
        } catch (const Exception&) {
            // A record that cannot be loaded does not end the save. It is treated like an
            // overlapping one below, so it is left out and FCombinedOK turns false.
            loaded.reset();
        }
        bool overlaps = !loaded;
        if (loaded) {
            const TDateTime first = loaded->GetFirstDateTime();
            const TDateTime last = loaded->GetLastDateTime();
            for (const auto& listed : FRecordList)
                if (first <= listed->GetLastDateTime() && listed->GetFirstDateTime() <= last)
                    overlaps = true;
        }
        if (overlaps) {
            FCombinedOK = false;
            // From the first overlap or failed load on, no further record is added, even one that
            // would fit. Because the rows come in order of start date, the combination holds the
            // records up to that point plus the one being saved.
            keepAdding = false;
        }
        if (keepAdding && loaded)
            FRecordList.push_back(std::move(loaded));
    }

    FCombiner = std::make_unique<TCombineAndSplitRecords>(FNoMessages.get());
    FCombiner->SetAllowLinearWithNonLinear(true);
    for (const auto& record : FRecordList)
        FCombiner->AddRecord(*record->GetRecordReadOnly());
    try {
        FCombiner->Combine();
    } catch (...) {
        FCombinedOK = false;
        throw;
    }
    // Mixing linear and non-linear meters is allowed above so that a picture can still be made,
    // but the result then counts as not fully combined. A single record cannot raise this.
    if (FCombiner->GetMeterCombination() == mcLinearAndNonLinear && FRecordList.size() >= 2)
        FCombinedOK = false;
}

// Replaces the header's texts by the ones ResolveValue settles on and collects their ids for the
// rows. It answers false as soon as goOn turns false. Both saves run it in a transaction, so
// lookup changes made on that connection are then rolled back; changes already made to the header
// are not part of that.
bool TdmEPR::ResolveLookupValues()
{
    bool goOn = true;
    TDemographic& header = Header(*FContainer);
    const QString name = QStringLiteral("name");

    auto* agentIDs = FIDs.FAgentIDs->GetEditable();
    auto* confirmedIDs = FIDs.FAgentConfirmedIDs->GetEditable();
    agentIDs->Clear();
    confirmedIDs->Clear();
    // Running from the end makes deletion harmless to the entries still to come. It also means the
    // ids are collected in reverse: agents A, B, C give the ids of C, B, A.
    for (int i = header.GetAgents()->GetCount() - 1; i >= 0; --i) {
        TSerixAgent* agent = header.GetAgents()->GetAgent(i);
        QString text;
        qint32 id = 0;
        ResolveValue(agent->GetName(), name, text, true, goOn, id, dsAgentsConstrain,
                     dsAgentsConstrain.GetKind());
        if (!goOn)
            return false;
        // An empty answer means that the value is dropped: the entry leaves the header and no id
        // is added.
        if (text.isEmpty()) {
            header.DeleteAgent(i);
            continue;
        }
        agentIDs->Add(id);
        // The flag is added together with its id and never without it, because AddIdRows pairs the
        // two lists by position.
        confirmedIDs->Add(agent->GetConfirmed() ? 1 : 0);
        agent->SetName(text);
    }

    auto* jobIDs = FIDs.FJobIDs->GetEditable();
    auto* exposedIDs = FIDs.FJobExposedIDs->GetEditable();
    jobIDs->Clear();
    exposedIDs->Clear();
    for (int i = header.GetJobs()->GetCount() - 1; i >= 0; --i) {
        // The flag is read before the lookup, so that it can be stored with the id and put back
        // after the job's text is replaced.
        const bool exposed = header.GetJobs()->GetBoolean(i);
        QString text;
        qint32 id = 0;
        ResolveValue(header.GetJobs()->GetString(i), name, text, true, goOn, id, dsJobsConstrain,
                     dsJobsConstrain.GetKind());
        if (!goOn)
            return false;
        if (text.isEmpty()) {
            header.DeleteJob(i);
            continue;
        }
        jobIDs->Add(id);
        exposedIDs->Add(exposed ? 1 : 0);
        if (text != header.GetJobs()->GetString(i)) {
            header.SetJob(i, text);
            header.GetJobs()->SetBoolean(i, exposed);
        }
    }

    // The common form for lists without flags. The two callbacks change the header through its own
    // methods, while list is only read here. The answer false means that the whole resolution must
    // stop.
    auto names = [&](TVornStringList* list, auto* ids, TEPRSnapshot& dataSet, auto rename, auto remove) {
        ids->Clear();
        for (int i = list->GetCount() - 1; i >= 0; --i) {
            QString text;
            qint32 id = 0;
            ResolveValue(list->GetString(i), name, text, true, goOn, id, dataSet, dataSet.GetKind());
            if (!goOn)
                return false;
            if (text.isEmpty()) {
                remove(i);
                continue;
            }
            ids->Add(id);
            if (text != list->GetString(i))
                rename(i, text);
        }
        return true;
    };
    if (!names(
            header.GetTreatments(), FIDs.FTreatmentIDs->GetEditable(), dsTreatmentsConstrain,
            [&](int i, const QString& t) { header.SetTreatment(i, t); },
            [&](int i) { header.DeleteTreatment(i); }))
        return false;
    if (!names(
            header.GetDevSets(), FIDs.FDevelopmentSetIDs->GetEditable(), dsDevSetsConstrain,
            [&](int i, const QString& t) { header.SetDevSet(i, t); }, [&](int i) { header.DeleteDevSet(i); }))
        return false;

    // The single values; a value left empty has no row to refer to.
    struct TSingle {
        QString Value;
        TEPRSnapshot* DataSet;
        qint32* Id;
        std::function<void(const QString&)> Store;
    };
    const std::vector<TSingle> singles = {
        {header.GetRaceText(), &dsRace, &FIDs.FRaceID, [&](const QString& t) { header.SetRaceText(t); }},
        {header.GetWorkplace(), &dsCompany, &FIDs.FCompanyID,
         [&](const QString& t) { header.SetWorkplace(t); }},
        {header.GetConfoundingFactorsText(), &dsConfound, &FIDs.FConfoundingFactorID,
         [&](const QString& t) { header.SetConfoundingFactorsText(t); }},
        {header.GetPosGSText(), &dsPosGS, &FIDs.FPositiveGoldStandardReasonID,
         [&](const QString& t) { header.SetPosGSText(t); }},
        {header.GetNegGSText(), &dsNegGS, &FIDs.FNegativeGoldStandardReasonID,
         [&](const QString& t) { header.SetNegGSText(t); }},
        {header.GetMeterTypeText(), &dsMeter, &FIDs.FMeterID,
         [&](const QString& t) { header.SetMeterTypeText(t); }},
        {header.GetExposure(), &dsExposure, &FIDs.FExposureLevelID,
         [&](const QString& t) { header.SetExposure(t); }},
    };
    for (const TSingle& single : singles) {
        *single.Id = 0;
        if (Trim(single.Value).isEmpty())
            continue;
        QString text;
        ResolveValue(single.Value, name, text, false, goOn, *single.Id, *single.DataSet,
                     single.DataSet->GetKind());
        if (!goOn)
            return false;
        // The header is written only when the settled text differs from the one read when the
        // table was built.
        if (text != single.Value)
            single.Store(text);
    }
    return true;
}

// mkpath creates missing parent folders and also succeeds when the folder already exists, so each
// writer can call this without testing first.
void TdmEPR::EnsureEPRFolder()
{
    if (!QDir().mkpath(FEPRFolder))
        throw EEPR(TEPRSaveTexts::CannotCreateFolder());
}

// Call it only after CombinePatientRecords has succeeded, as it uses FCombiner. Without a combined
// score or a first page it writes nothing and leaves FCombinedPictureName empty, and
// SetCombinedPictureRow then stores an empty path.
void TdmEPR::WriteCombinedPicture()
{
    EnsureEPRFolder();
    TCalculateSerix2bScore* score = FCombiner->GetCombinedScore();
    if (!score)
        return;
    const TEPRReportPages pages = BuildEPRReportPages(*FCombiner->GetCombinedRecordContainer(), *score);
    // Only the first page, the daily graph, is kept from the combined report.
    if (pages[0]) {
        const QString file = FEPRFolder + FPID + CombinedPictureName;
        pages[0]->SaveToFile(file);
        FWrittenFiles << file;
        FCombinedPictureName = CombinedPictureName;
    }
}

// Needs FScore. A name enters FPictureNames only after its page has been saved, so the main row
// refers only to pictures that were written. The list FWrittenFiles lets AddRecord remove them
// when a later step fails.
void TdmEPR::WritePictures()
{
    EnsureEPRFolder();
    const TEPRReportPages pages = BuildEPRReportPages(*FContainer, *FScore);
    for (int i = 0; i < 5; ++i) {
        if (!pages[i])
            continue;
        const QString file = FEPRFolder + FFileKey + PictureNames[i];
        pages[i]->SaveToFile(file);
        FWrittenFiles << file;
        FPictureNames[i] = PictureNames[i];
    }
}

// Saves under the file name the record has now, so its folder must have been set beforehand. The
// header goes into the file as it stands at this moment, which is why AddRecord sets the database
// mark before calling this.
void TdmEPR::WriteRecordFile()
{
    EnsureEPRFolder();
    TSpirometryRecord* record = FContainer->GetRecord();
    record->SetAddToRecentFiles(false);
    // A file opened with another extension is stored as .SXF, the name that FilesExist and
    // CombinePatientRecords look for.
    record->SetFileName(ChangeExtension(record->GetFileName(), QStringLiteral(".SXF")));
    FContainer->GetSaveable()->SaveToFile(FNoMessages.get());
    FWrittenFiles << record->GetFileName();
}

// Gathers the values for both the add and the update procedure, keyed by parameter name. The
// callers pick what their contract lists, so the order here has no meaning. It must run after the
// lookups and pictures, whose ids and names it reads, and before FScore is released.
QVariantMap TdmEPR::MainRowValues(bool add, int copyInNotes, int stored) const
{
    const TSpirometryRecordReadOnly* record = FContainer->GetRecordReadOnly();
    const TDemographicReadOnly& header = *record->GetDemographic();
    // A page that was not written gives an empty name. Otherwise key "A7" and "daily.emf" give
    // "A7daily.emf".
    auto picture = [&](int i) {
        return FPictureNames[i].isEmpty() ? QString() : FFileKey + FPictureNames[i];
    };
    QVariantMap v;
    v["@pid"] = FPID;
    v["@firstname"] = header.GetFirstName();
    v["@surname"] = header.GetFamilyName();
    v["@race"] = FIDs.FRaceID;
    v["@height"] = double(header.GetHeight());
    // An update passes null here, while a new record passes 1.
    v["@visittype"] = add ? QVariant(1) : QVariant();
    v["@relativepath"] = FRelativeFolder;
    v["@filename"] = FFileKey;
    v["@ifilename"] = FKeyDigits;
    v["@usernamemodified"] = GetCurrentUserAndDomain();
    v["@plotted"] = 1;
    v["@plotdate"] = Now();
    v["@copyinnotes"] = copyInNotes;
    v["@stored"] = stored;
    // The score is tested before it is used, so a missing one gives 0 here and 0.0 in the figures
    // below.
    v["@quality"] = FScore && FScore->GetQuality().GetScoreQualityOptimal() ? 1 : 0;
    v["@company"] = FIDs.FCompanyID;
    v["@posgs"] = FIDs.FPositiveGoldStandardReasonID;
    v["@neggs"] = FIDs.FNegativeGoldStandardReasonID;
    v["@meter"] = FIDs.FMeterID;
    v["@confound"] = FIDs.FConfoundingFactorID;
    v["@exposure"] = FIDs.FExposureLevelID;
    v["@startdate"] = FContainer->GetFirstDate();
    v["@enddate"] = FContainer->GetLastDate();
    v["@serix2b"] = FScore ? double(FScore->GetAllComplexesScore()) : 0.0;
    v["@serix2bdesc"] = QStringLiteral("Serix 2b score, all complexes");
    v["@orrinabs"] = FScore ? double(FScore->GetRestMinusWork()) : 0.0;
    v["@orrinpcnt"] = FScore ? double(FScore->GetRestMinusWorkPercentPredicted()) : 0.0;
    v["@orrindesc"] = QStringLiteral("Orrin score on interpreted data");
    v["@hourly"] =
        FScore ? double(FScore->GetAveragePefByHourByShift()->GetWorkAreaDifferences().GetTotal()) : 0.0;
    v["@hourlydesc"] =
        QStringLiteral("Area difference (L/Min) between average work and rest graphs by time of day");
    v["@hasopinion"] = record->GetOpinionsReadOnlyObjectList()->GetCount() > 0 ? 1 : 0;
    v["@interpretation"] = Cut(header.GetInterpretation()->GetSummaryText(), 250);
    v["@dailypic"] = picture(0);
    v["@hourlypic"] = picture(1);
    v["@hourlyfwpic"] = picture(2);
    v["@shifttrendspic"] = picture(3);
    v["@conclusionspic"] = picture(4);
    v["@datasheetpic"] = QString();
    // A new record has no id yet; AddMainRow reads it from this same parameter after the call.
    v["@recordid"] = add ? 0 : FIDs.FEPRRecordID;
    v["@nonhospitalrecord"] = FPIDValid ? 0 : 1;
    return v;
}

// Needs FPID, FRelativeFolder and FFileKey, so it runs after they are set and before the first
// file is written.
void TdmEPR::CheckSizes()
{
    // SQL Server would cut these without a word: a name that does not fit is refused before anything is
    // written. The longest picture name stands for all of them.
    const TDemographicReadOnly& header = HeaderReadOnly(*FContainer);
    const QList<QPair<QString, QString>> checked = {
        {QStringLiteral("@pid"), FPID},
        {QStringLiteral("@firstname"), header.GetFirstName()},
        {QStringLiteral("@surname"), header.GetFamilyName()},
        {QStringLiteral("@relativepath"), FRelativeFolder},
        {QStringLiteral("@filename"), FFileKey},
        {QStringLiteral("@usernamemodified"), GetCurrentUserAndDomain()},
        {QStringLiteral("@conclusionspic"), FFileKey + PictureNames[4]},
    };
    for (const auto& [name, value] : checked) {
        for (const TMainRowParameter& p : MainRowParameters()) {
            // The limits come from the parameter table, so they follow a change made there. A
            // length equal to the limit is accepted.
            if (p.Parameter.Name == name && value.size() > p.Parameter.Size)
                throw EEPR(TEPRSaveTexts::TooLong(name, p.Parameter.Size));
        }
    }
}

// Builds the values in the order of the procedure's contract and returns the id that the procedure
// puts in place of @recordid.
qint32 TdmEPR::AddMainRow(int copyInNotes, int stored)
{
    const QVariantMap v = MainRowValues(true, copyInNotes, stored);
    const TProcedureContract& contract = ProcedureContract(QStringLiteral("spAddPeakFlowRecord"));
    QVariantList values;
    int recordIndex = -1;
    for (const TProcedureParameter& p : contract.Parameters) {
        // The position is noted just before the value is appended, so it is the index of @recordid
        // in the finished list. If the contract had no such parameter, it would stay -1 and the
        // method would return 0.
        if (p.Name == QLatin1String("@recordid"))
            recordIndex = values.size();
        values << v.value(p.Name);
    }
    RunProcedure(contract.Component, values);
    return values.value(recordIndex).toInt();
}

// The same assembly as in AddMainRow, but the row is named by the existing FEPRRecordID and no
// value is read back.
void TdmEPR::UpdateMainRow()
{
    const QVariantMap v = MainRowValues(false, 0, 0);
    const TProcedureContract& contract = ProcedureContract(QStringLiteral("spUpdatePeakFlowRecord"));
    QVariantList values;
    for (const TProcedureParameter& p : contract.Parameters)
        values << v.value(p.Name);
    RunProcedure(contract.Component, values);
}

// Tells the EPR how the combination went. A complete one gives flag 0 and the picture's path. A
// partial one gives flag 1 and still a path if a picture was written. For a research record the
// flag is 0 and the path is empty.
void TdmEPR::SetCombinedPictureRow()
{
    const bool picture = FPIDValid && !FCombinedPictureName.isEmpty();
    RunStep(QStringLiteral("spSetCombinedPic"),
            {FPID, FPIDValid && !FCombinedOK ? 1 : 0,
             picture ? FRelativeFolder + FPID + FCombinedPictureName : QString()});
}

namespace
{
// One row per collected id, with the flag at the same place when there are flags.
template <class TList>
void AddIdRows(TdmEPR& module, const char* component, qint32 recordId, const TList* ids, const TList* flags)
{
    // ids and flags must have equal length, as ResolveLookupValues leaves them. An empty list adds
    // no rows.
    for (int i = 0; i < ids->GetCount(); ++i) {
        QVariantList values{recordId, ids->GetValue(i)};
        if (flags)
            values << flags->GetValue(i);
        module.RunProcedure(QLatin1String(component), values);
    }
}
} // namespace

void TdmEPR::AddTreatmentRows()
{
    // The null pointer is cast to the list's type, because the template cannot deduce TList from a
    // bare nullptr.
    AddIdRows(*this, "spAddTreatment", FIDs.FEPRRecordID, FIDs.FTreatmentIDs->GetEditable(),
              decltype(FIDs.FTreatmentIDs->GetEditable())(nullptr));
}

void TdmEPR::AddAgentRows()
{
    AddIdRows(*this, "spAddAgent", FIDs.FEPRRecordID, FIDs.FAgentIDs->GetEditable(),
              FIDs.FAgentConfirmedIDs->GetEditable());
}

void TdmEPR::AddSetRows()
{
    AddIdRows(*this, "spAddDevSet", FIDs.FEPRRecordID, FIDs.FDevelopmentSetIDs->GetEditable(),
              decltype(FIDs.FDevelopmentSetIDs->GetEditable())(nullptr));
}

void TdmEPR::AddJobRows()
{
    AddIdRows(*this, "spAddJob", FIDs.FEPRRecordID, FIDs.FJobIDs->GetEditable(),
              FIDs.FJobExposedIDs->GetEditable());
}

// Works on the opinions still in the record, so for a new record those taken out by
// RemoveFalseOpinions leave no row. Long texts are cut here and not refused.
void TdmEPR::AddOpinionRows()
{
    const auto* opinions = FContainer->GetRecordReadOnly()->GetOpinionsReadOnlyObjectList();
    for (int i = 0; i < opinions->GetCount(); ++i) {
        const TSerixOpinionReadOnly* o = opinions->GetItem(i);
        RunStep(QStringLiteral("spAddOpinion"),
                {FIDs.FEPRRecordID, Cut(o->GetOpinion(), 1000), Cut(o->GetScoreText(), 250),
                 Cut(o->GetUsername(), 50), o->GetDate()});
    }
}

void TdmEPR::AddErrorRows()
{
    // The time is taken once, so all problems of one save carry the same moment.
    const TDateTime now = Now();
    for (int i = 0; i < FProblems.GetCount(); ++i) {
        const TDatabaseError* e = FProblems.GetError(i);
        RunStep(QStringLiteral("spAddError"), {FIDs.FEPRRecordID, Cut(e->GetText(), 250), now,
                                               e->GetFirst() ? 1 : 0, e->GetSecond() ? 1 : 0});
    }
}

// The order matters: AddMainRow supplies the id that every child row refers to. It is meant to run
// in a transaction, so a failing child row also takes back the main row.
void TdmEPR::WriteNewRows(int copyInNotes, int stored)
{
    SetCombinedPictureRow();
    FIDs.FEPRRecordID = AddMainRow(copyInNotes, stored);
    AddChildRows();
}

// Adds the child rows anew without looking for old ones, so DeleteRecordChildren must have run
// first or they would be doubled.
void TdmEPR::WriteUpdatedRows()
{
    SetCombinedPictureRow();
    UpdateMainRow();
    AddChildRows();
}

void TdmEPR::AddChildRows()
{
    AddTreatmentRows();
    AddAgentRows();
    AddSetRows();
    AddJobRows();
    AddOpinionRows();
    AddErrorRows();
}

// Leaves FCombinationRan false for a research record or a failed combination, and the saves then
// skip the combined picture. It runs before the question to the user, so a failure appears among
// the problems listed there.
void TdmEPR::CombineWhenPIDValid()
{
    if (!FPIDValid)
        return;
    try {
        CombinePatientRecords();
        FCombinationRan = true;
    } catch (const Exception& e) {
        FProblems.AddError(TEPRSaveTexts::CombineFailed(e.Message()), true, true, false);
    }
}

// Clears what AddChildRows is about to write again. It has to run before the new rows are added,
// since it would delete some of those as well.
void TdmEPR::DeleteRecordChildren()
{
    const qint32 id = FIDs.FEPRRecordID;
    QSqlQuery query = qTemp();
    // A table name cannot be bound as a parameter, so it is put in from this fixed list, while the
    // id is bound.
    for (const char* table : {"tblAgents", "tblTreatments", "tblSets", "tblJobs", "tblOpinions"})
        ExecBound(query, QStringLiteral("DELETE FROM %1 WHERE recordid = ?").arg(QLatin1String(table)), {id});
    // Problems not marked deleteonsave stay as a lasting history of the record.
    ExecBound(query, QStringLiteral("DELETE FROM tblErrors WHERE recordid = ? AND deleteonsave = 1"), {id});
    // Problems about the combination concern the patient, so they are removed from all of the
    // patient's records and not just from this one.
    ExecBound(query,
              QStringLiteral("DELETE FROM tblErrors WHERE deleteonsave = 1 AND combined = 1 AND recordid IN "
                             "(SELECT recordid FROM tblMain WHERE pid = ?)"),
              {FPID});
}

// ---------------------------------------------------------------------------------------------------
// The saves

namespace
{
// Problems, one a line, and the question.
QString ProblemsQuestion(const TDatabaseErrorList& problems)
{
    return problems.GetText() + QStringLiteral("\r\n") + TEPRSaveTexts::Continue();
}
} // namespace

// Saves a record that is not yet in the EPR. Checks come first, then the question, the lookups,
// the files and last the rows. It returns false when the user declines or a lookup is stopped, and
// raises when a check or a write fails. Up to the lookups no file or row has been written by this
// method's own steps.
bool TdmEPR::AddRecord(TSpirometryRecordContainer& container)
{
    PrepareRecord(container);
    RepairPatientID();
    // The folder is derived from the repaired patient ID, so this cannot move above the repair.
    FRelativeFolder = EPRRelativeFolder(FPID, FFileKey);

    if (HeaderReadOnly(container).GetInEPRDatabase())
        throw EEPR(TEPRSaveTexts::AlreadyInDatabase());
    if (FileNameInEPR())
        throw EEPR(TEPRSaveTexts::FileNameInDatabase());
    FEPRFolder = EPRFolderInsideRoot(RootFolder(), FRelativeFolder);
    CheckSizes();
    if (FilesExist())
        throw EEPR(TEPRSaveTexts::FilesExist());

    CheckPatientID();
    RemoveFalseOpinions();
    RemoveUnknownSets();
    CleanTreatments();
    CalculateScore();
    CombineWhenPIDValid();
    if (FProblems.GetCount() > 0 &&
        MessageBoxWithAppTitle(ProblemsQuestion(FProblems), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;

    // The question above can stay open for any length of time, so the connection is renewed after
    // it and before the first transaction.
    Reconnect();
    if (!InTransaction(cEPR(), [this] { return ResolveLookupValues(); }))
        return false;

    TSpirometryRecord* record = container.GetRecord();
    // The name and its changed mark are remembered before anything is altered; the catch block
    // needs both to restore the record.
    const QString loadedFrom = record->GetFileName();
    const bool wasChanged = record->GetFileNameChanged();
    try {
        // The mark and the new folder have to be set before the files are written: the mark is
        // saved inside the record file, and the folder decides where that file goes.
        record->GetDemographic()->SetInEPRDatabase(true);
        record->SetFileName(FEPRFolder + ExtractFileName(loadedFrom));
        if (FCombinationRan)
            WriteCombinedPicture();
        WritePictures();
        WriteRecordFile();
        // The rows come last, so they are committed only when all files have been written, and a
        // failure in either part leads to the same undoing below.
        InTransaction(cEPR(), [this] {
            WriteNewRows(1, 1);
            return true;
        });
    } catch (...) {
        // No row holds the record: it goes back to where it was, so that a retry can work.
        for (const QString& file : FWrittenFiles)
            QFile::remove(file);
        FWrittenFiles.clear();
        record->GetDemographic()->SetInEPRDatabase(false);
        record->SetFileName(loadedFrom);
        record->SetFileNameChanged(wasChanged);
        record->SetAddToRecentFiles(true);
        FScore.reset();
        throw;
    }
    record->GetDemographic()->SetEPRRecordID(FIDs.FEPRRecordID);
    FScore.reset();
    // The original is deleted only after the rows are committed and only when it lies elsewhere.
    // If both paths are the same, deleting it would remove the file just saved. Absolute paths are
    // compared so that a relative spelling does not look like another file.
    if (QFileInfo(loadedFrom).absoluteFilePath() != QFileInfo(record->GetFileName()).absoluteFilePath())
        ForceDeleteFile(loadedFrom);
    return true;
}

// Saves a record again under its existing id. It returns false when the user does not answer yes
// or stops a lookup, and puts the earlier patient ID back in both cases.
bool TdmEPR::UpdateRecord(TSpirometryRecordContainer& container)
{
    PrepareRecord(container);
    FIDs.FEPRRecordID = HeaderReadOnly(container).GetEPRRecordID();
    if (!HeaderReadOnly(container).GetInEPRDatabase())
        throw EEPR(TEPRSaveTexts::NotInDatabase());

    // The PID is repaired before it is looked up, so a stray blank does not make a research record.
    const QString before = HeaderReadOnly(container).GetPatientID();
    RepairPatientID();
    CheckPatientID();
    CheckRecordAgainstEPR();
    CheckSizes();

    CalculateScore();
    CombineWhenPIDValid();
    // Only an explicit yes goes on; every other answer ends the update before a file or row is
    // touched.
    if (FProblems.GetCount() > 0 &&
        AskYesNoCancelAll(ProblemsQuestion(FProblems), ycaYes, QStringLiteral("eprsavefeedback"), QString(),
                          false, true) != ycaYes) {
        if (before != FPID)
            Header(container).SetPatientID(before);
        return false;
    }

    if (!InTransaction(cEPR(), [this] { return ResolveLookupValues(); })) {
        if (before != FPID)
            Header(container).SetPatientID(before);
        return false;
    }
    Header(container).SetPatientID(FPID);

    if (FCombinationRan)
        WriteCombinedPicture();
    WriteRecordFile();
    WritePictures();
    // Deleting the old child rows and writing the new ones share one transaction. If an insert
    // fails, the rollback brings the old rows back and the record does not lose its agents, jobs
    // or opinions.
    InTransaction(cEPR(), [this] {
        DeleteRecordChildren();
        WriteUpdatedRows();
        return true;
    });
    // Released only now, because the pictures and the main row were built from it.
    FScore.reset();
    return true;
}
