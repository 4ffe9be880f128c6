/*
 * Opens, verifies and saves the XML patient details file, sending each problem it detects to an
 * IProcessUserMessage. Loading runs from the file through parsing, a version check and a hash
 * check to a TXmlDocument, from which lists or a single entry are then read. The file-name saves
 * take a lock beside the file, write into a TSafeFileReplace and commit last, so an early return
 * or a raise leaves the existing file in place. A null or false result from a lower step has
 * already been reported, so callers pass it on without a second message. The lock wait, the site
 * address and the chosen file name are process-wide settings kept in function-local statics.
 */
#include "personaldetailsfile.h"

#include "Strings.h"
#include "WindowsAPI.h"
#include "internetpersonaldetails.h"
#include "messageandurl.h"
#include "serixsecrets.h"
#include "sxbusycursor.h"
#include "sxexceptions.h"
#include "sxsafefile.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "xmldocument.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <utility>

namespace
{
const QString kNotFoundNotice = QStringLiteral(
    "Cannot find the patient details file. If this message is a surprise please set the \"Patient Details "
    "File\" from the options window (Edit - Options from the main menu). Otherwise Serix will create a new "
    "one next time it needs to save any patient details.");
const QString kCreateQuestion = QStringLiteral("Would you like Serix to create a new patient details file?");
const QString kNewFileNotice = QStringLiteral("Serix has now created a new patient details file.");
const QString kNewFileTitle = QStringLiteral("New patient details file created");
const QString kCouldNotSave = QStringLiteral("Could not save the patient details");
const QString kProblemReading =
    QStringLiteral("Problem reading from the patient details file. Message returned: ");
// Puts an empty line between a notice and the file name that follows it.
const QString kLineBreaks = QStringLiteral("\r\n\r\n");

constexpr int kPageNewFile = 4481;
constexpr int kPageCannotOpen = 4705;
// Also the help page for parse failures, for files of a newer version and for a failed hash check,
// not just for a bad "version" element.
constexpr int kPageCorrupted = 4573;
constexpr int kPageCouldNotSave = 4687;

// The reference lets SetPersonalDetailsLockWait assign through it. Being local to the function,
// the value is initialised on first use and does not depend on the order in which other files'
// statics are built.
int& LockWait()
{
    static int ms = 10000;
    return ms;
}

QString& SiteAddress()
{
    static QString address;
    return address;
}

QString& FileNameOption()
{
    static QString fileName;
    return fileName;
}

void Report(IProcessUserMessage& processor, const QString& title, const QString& text, int page)
{
    processor.ProcessMessage(title, text, HelpPageLink(page));
}

// The text of what() is taken as UTF-8, so exceptions raised for this code should carry UTF-8 or
// non-ASCII letters come out wrong in the message.
QString MessageOf(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Runs read over an opened document; a failure is reported under title as a problem reading the file.
template <class F> bool ReadReportingProblem(IProcessUserMessage& processor, const QString& title, F&& read)
{
    try {
        read();
    } catch (const std::exception& e) {
        // Only exceptions derived from std::exception become a message; others pass through to the
        // caller. Whatever read had filled in before raising stays as it is.
        Report(processor, title, kProblemReading + MessageOf(e), kPageCorrupted);
        return false;
    }
    return true;
}

// Reads a list out of an opened document with one of the list's readers.
std::unique_ptr<TInternetPersonalDetailsList> ReadList(TXmlDocument& document, IProcessUserMessage& processor,
                                                       const QString& title,
                                                       void (TInternetPersonalDetailsList::*read)(TXmlNode*))
{
    // The list is handed over only after a complete read. A failure destroys the partly filled
    // list and gives null, so null means "reported failure" and never "no entries".
    auto list = std::make_unique<TInternetPersonalDetailsList>();
    if (!ReadReportingProblem(processor, title, [&] { (list.get()->*read)(document.GetRoot()); }))
        return nullptr;
    return list;
}

void ReportListSaveFailure(IProcessUserMessage& processor, const std::exception& e, const QString& fileName)
{
    Report(processor, kCouldNotSave,
           QStringLiteral("Unexpected Error: ") + MessageOf(e) + QStringLiteral("when saving \"") + fileName +
               QLatin1Char('"'),
           kPageCouldNotSave);
}

QByteArray SevenBit(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (char32_t c : text.toUcs4())
        bytes.append(c < 0x80 ? char(c) : '?');
    return bytes;
}

// Keeps other saves of the same file out for the whole read-modify-write.
class TSaveLock
{
public:
    // The lock sits on a separate file, name plus ".lock", because the details file itself is
    // replaced by a rename during the save. The folder is made absolute here, so a later change of
    // the current directory does not affect it.
    explicit TSaveLock(const QString& fileName)
        : FFolder(QFileInfo(fileName).absolutePath()), FLock(fileName + QStringLiteral(".lock"))
    {
    }
    // The reason when the lock could not be had. A save may be the file's first, into a folder (say a
    // fresh home's Documents) that does not exist yet: it is made.
    QString Acquire()
    {
        // The result of mkpath is not looked at: without the folder the lock file cannot be
        // created, so tryLock fails and its error gives the reason. The folder must come first for
        // a first save to work at all.
        QDir().mkpath(FFolder);
        // An empty string means the lock is held, and it stays held until this object is
        // destroyed. Callers therefore keep the object as a local for the whole save.
        if (FLock.tryLock(LockWait()))
            return QString();
        switch (FLock.error()) {
        case QLockFile::LockFailedError:
            return QStringLiteral("The file is being saved by another program");
        case QLockFile::PermissionError:
            return QStringLiteral("Permission denied");
        default:
            return QStringLiteral("The file cannot be locked");
        }
    }

private:
    QString FFolder;
    QLockFile FLock;
};

// The text is given without a final full stop, as one is added here: "Cannot open patient details
// file" with "Permission denied" reads "Cannot open patient details file. Message returned:
// Permission denied".
void ReportOpenFailure(IProcessUserMessage& processor, const QString& title, const QString& text,
                       const QString& reason)
{
    Report(processor, title, text + QStringLiteral(". Message returned: ") + reason, kPageCannotOpen);
}

// The replacement that a save writes into; a failure to start it is reported as an open failure.
std::unique_ptr<TSafeFileReplace> OpenReplacement(const QString& fileName, IProcessUserMessage& processor,
                                                  const QString& title, const QString& text)
{
    // Only the start of the replacement is guarded here. Errors while writing or committing belong
    // to the caller, which reports them as a save failure instead.
    try {
        return std::make_unique<TSafeFileReplace>(fileName);
    } catch (const std::exception& e) {
        ReportOpenFailure(processor, title, text, MessageOf(e));
        return nullptr;
    }
}

// Builds a new document from the list alone; nothing from an existing file is merged in. Going
// through WritePersonalDetailsDocument is what gives the result the hash that a later open checks.
void WriteList(TInternetPersonalDetailsList& list, QIODevice& stream)
{
    TXmlDocument document;
    list.WriteToDocument(document);
    WritePersonalDetailsDocument(stream, document);
}

QString FileNameOf(QIODevice& stream)
{
    // A stream that is not a file, such as a QBuffer, has no name, and the message then shows an
    // empty one.
    auto* file = qobject_cast<QFileDevice*>(&stream);
    return file ? file->fileName() : QString();
}
} // namespace

QString HelpPageLink(int pageID)
{
    // The path brings its own leading slash, so the site address is to be set without a trailing
    // one. Page 4481 gives the address followed by "/occupational_asthma_pageview.aspx?id=4481".
    return SiteAddress() + QStringLiteral("/occupational_asthma_pageview.aspx?id=") + QString::number(pageID);
}

void SetHelpSiteAddress(const QString& address)
{
    SiteAddress() = address;
}

QString GetHelpSiteAddress()
{
    return SiteAddress();
}

QString PersonalDetailsFileName()
{
    if (FileNameOption().isEmpty())
        return GetMyDocumentsFolder() + QStringLiteral("/serixpatientdetails.spd");
    return FileNameOption();
}

QString SetPersonalDetailsFileName(const QString& fileName)
{
    // Gives back the raw setting and not the default path. Passing the result back in later
    // restores the earlier state exactly, including the empty one that selects the documents
    // folder.
    return std::exchange(FileNameOption(), fileName);
}

bool IsPersonalDetailsFileInUse(const QString& fileName)
{
    const QFileInfo chosen(fileName);
    const QFileInfo inUse(PersonalDetailsFileName());
    // The canonical path resolves links and "..", but Qt gives an empty one for a file that does
    // not exist. Then only the absolute paths can be compared, which still matches a chosen file
    // that has yet to be created.
    const QString canonical = chosen.canonicalFilePath();
    return canonical.isEmpty() ? chosen.absoluteFilePath() == inUse.absoluteFilePath()
                               : canonical == inUse.canonicalFilePath();
}

QString PersonalDetailsHash(const QString& text)
{
    return BytesToHexWithDashes(QCryptographicHash::hash(SevenBit(text), QCryptographicHash::Md5), -1, 0);
}

QString PersonalDetailsEntryHash(qint32 id)
{
    // The hashed text is the literal, the id and the constant run together, so id 12 gives
    // "TXmlNode12" followed by the constant's digits. The literal is part of the format: changing
    // it, even along with the class name, would stop stored entry hashes from matching.
    return PersonalDetailsHash(QStringLiteral("TXmlNode") + QString::number(id) +
                               QString::number(SerixSecrets().PersonalDetailsEntryConstant));
}

QString PersonalDetailsDocumentHash(TXmlDocument& document)
{
    TXmlNode* root = document.GetRoot();
    std::unique_ptr<TXmlNode> hash;
    if (root) {
        // The hash cannot cover itself, so its element is taken out while the text is made. With
        // children version, hash, records the text covers version and records, and the tree ends
        // as version, records, hash. The document is thus changed by being hashed, though only in
        // the position of that element.
        if (TXmlNode* node = root->FindNode(QStringLiteral("hash")))
            hash = root->NodeExtract(root->IndexOf(node));
    }
    QString text;
    try {
        // The hash is over the tree written out again, not over the bytes of the file. Reading and
        // saving both come through here, so a change to this layout or to what WriteToString gives
        // for the same tree would make existing files fail their check.
        text = document.WriteToString(TXmlLayout::Readable);
    } catch (...) {
        // The element goes back before the exception leaves, otherwise the caller's document would
        // lose its hash.
        if (hash)
            root->NodeAdd(std::move(hash));
        throw;
    }
    if (hash)
        root->NodeAdd(std::move(hash));
    return PersonalDetailsHash(QString::number(SerixSecrets().PersonalDetailsDocumentConstant) + text);
}

bool CheckPersonalDetailsFile(const QString& fileName, IProcessUserMessage& processor)
{
    // A missing file passes, since a save can create it. An existing one goes through the complete
    // open with its version and hash checks, and the document is then dropped.
    if (!QFileInfo::exists(fileName))
        return true;
    return OpenPersonalDetailsFile(fileName, processor) != nullptr;
}

bool PersonalDetailsFileExists(const QString& fileName, IProcessUserMessage& processor)
{
    if (QFileInfo::exists(fileName))
        return true;
    Report(processor, QStringLiteral("Cannot find the patient details file"),
           kNotFoundNotice + kLineBreaks + fileName + QLatin1Char('.'), kPageNewFile);
    return false;
}

bool ConfirmPersonalDetailsFile(const QString& fileName)
{
    // Asks the user directly instead of going through a processor, because it needs an answer
    // back. It creates nothing itself; the file comes into being with the next save.
    if (QFileInfo::exists(fileName))
        return true;
    return ShowMessageAndUrl(QStringLiteral("Create a new patient details file?"),
                             kCreateQuestion + kLineBreaks + fileName + QLatin1Char('.'),
                             HelpPageLink(kPageNewFile), true) == 1;
}

std::unique_ptr<TXmlDocument> OpenPersonalDetailsFile(const QString& fileName, IProcessUserMessage& processor)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Report(processor, QStringLiteral("Cannot open patient details file"),
               QStringLiteral("Cannot open patient details file, message returned: ") + file.errorString(),
               kPageCannotOpen);
        return nullptr;
    }
    // The document is loaded completely before the return, when the file closes. No handle stays
    // open that could block a later replacement on Windows.
    return ReadPersonalDetailsDocument(file, processor, fileName);
}

bool IsCorruptedPersonalDetailsDocument(const TXmlDocument& document, IProcessUserMessage& processor)
{
    const TXmlNode* root = document.GetRoot();
    const TXmlNode* versionNode = root ? root->FindNode(QStringLiteral("version")) : nullptr;
    bool corrupted = versionNode == nullptr;
    if (versionNode) {
        try {
            // Called only to see whether it raises; the value is read again by
            // ReadPersonalDetailsDocument. A conversion error counts as corruption, any other
            // exception goes on to the caller.
            versionNode->GetValueAsInteger();
        } catch (const EConvertError&) {
            corrupted = true;
        }
    }
    if (corrupted)
        Report(
            processor, QStringLiteral("Corrupted patient details file"),
            QStringLiteral("The patient details file you are opening has been been corrupted and cannot be "
                           "opened."),
            kPageCorrupted);
    return corrupted;
}

std::unique_ptr<TXmlDocument> ReadPersonalDetailsDocument(QIODevice& stream, IProcessUserMessage& processor,
                                                          const QString& fileName)
{
    auto document = std::make_unique<TXmlDocument>();
    try {
        // The cursor object lives only for the parse. On a raise it is destroyed before the
        // handler runs, so the message does not appear under a busy cursor.
        TBusyCursor busy;
        document->LoadFromDevice(stream);
    } catch (const std::exception& e) {
        Report(processor, QStringLiteral("Could not open the patient details"),
               QStringLiteral("Error opening patient details file: ") + fileName +
                   QStringLiteral(". Message returned: ") + MessageOf(e),
               kPageCorrupted);
        return nullptr;
    }

    // Must come before the version is read: it guarantees a root with a "version" child holding a
    // whole number, and the next lines use both without checking.
    if (IsCorruptedPersonalDetailsDocument(*document, processor))
        return nullptr;
    TXmlNode* root = document->GetRoot();
    const qint32 version = root->FindNode(QStringLiteral("version"))->GetValueAsInteger();
    // Tested before the hash, so a file from a newer version gets the advice to upgrade even if
    // its hash is made in another way.
    if (version >= 3) {
        Report(
            processor, QStringLiteral("Please upgrade Serix"),
            QStringLiteral("The patient details file you are opening has been created with a newer version "
                           "of Serix than this one. Please upgrade your version of Serix. Sorry for the "
                           "inconvenience."),
            kPageCorrupted);
        return nullptr;
    }
    const TXmlNode* hash = root->FindNode(QStringLiteral("hash"));
    // The starting value decides only when there is no hash: version 1 without one is accepted,
    // version 2 without one is refused. When a hash is present it decides alone, so version 1 with
    // a wrong hash is refused too.
    bool verified = version <= 1;
    if (hash) {
        try {
            // An exact comparison of strings, so the stored hash must have the same upper-case
            // pairs and dashes that PersonalDetailsHash gives. Computing it also moves the "hash"
            // element to the end of the root.
            verified = hash->GetValue() == PersonalDetailsDocumentHash(*document);
        } catch (const std::exception&) {
            // If the text for the hash cannot be made, the file counts as not verified and is
            // refused below.
            verified = false;
        }
    }
    if (!verified) {
        Report(processor, QStringLiteral("Patient details file corrupted"),
               QStringLiteral(
                   "The patient details file you are trying to open has been tampered with. Serix will "
                   "not open the file for security reasons."),
               kPageCorrupted);
        return nullptr;
    }
    return document;
}

std::unique_ptr<TXmlDocument> NewPersonalDetailsDocument()
{
    auto document = std::make_unique<TXmlDocument>(QStringLiteral("personaldetails"));
    TXmlNode* root = document->GetRoot();
    root->NodeNew(QStringLiteral("records"));
    root->NodeNew(QStringLiteral("patients"));
    // Version 2 is the highest that ReadPersonalDetailsDocument accepts, and one that must carry a
    // hash. The hash is not set here but by WritePersonalDetailsDocument, so the document has to
    // be saved through that.
    root->WriteInteger(QStringLiteral("version"), 2);
    return document;
}

void WritePersonalDetailsDocument(QIODevice& stream, TXmlDocument& document)
{
    TXmlNode* root = document.GetRoot();
    if (!root)
        throw EXmlError(QStringLiteral("The XML document has no root element"));
    // Must come before the hash is computed, which has to cover exactly the elements that reach
    // the file. A "patients" element still empty from NewPersonalDetailsDocument is therefore not
    // written.
    root->DeleteEmptyNodes();
    // Only one document hash: once the hash goes last, a second "hash" would be the one found first and
    // the file would not verify again.
    const std::vector<TXmlNode*> hashes = root->FindNodes(QStringLiteral("hash"));
    for (size_t i = 1; i < hashes.size(); ++i)
        root->NodeDelete(root->IndexOf(hashes[i]));
    const QString hash = PersonalDetailsDocumentHash(document);
    // Looked up only now, since computing the hash took the element out and put it back last.
    // Setting its value does not upset the hash just computed, which leaves this element out.
    TXmlNode* node = root->FindNode(QStringLiteral("hash"));
    if (!node)
        node = root->NodeNew(QStringLiteral("hash"));
    node->SetValue(hash);
    document.SaveToDevice(stream, TXmlLayout::Readable);
}

std::unique_ptr<TInternetPersonalDetailsList> LoadPersonalDetailsRecords(IProcessUserMessage& processor)
{
    // The document is a local that lives until the list has been read from it. If the open fails,
    // the message has already been given and null is passed on.
    auto document = OpenPersonalDetailsFile(PersonalDetailsFileName(), processor);
    return document ? ReadPersonalDetailsRecords(*document, processor) : nullptr;
}

std::unique_ptr<TInternetPersonalDetailsList> ReadPersonalDetailsRecords(TXmlDocument& document,
                                                                         IProcessUserMessage& processor)
{
    return ReadList(document, processor, QStringLiteral("Could not open the patient details"),
                    &TInternetPersonalDetailsList::ReadRecords);
}

std::unique_ptr<TInternetPersonalDetailsList> LoadPersonalDetailsPatients(IProcessUserMessage& processor)
{
    auto document = OpenPersonalDetailsFile(PersonalDetailsFileName(), processor);
    return document ? ReadPersonalDetailsPatients(*document, processor) : nullptr;
}

std::unique_ptr<TInternetPersonalDetailsList> ReadPersonalDetailsPatients(TXmlDocument& document,
                                                                          IProcessUserMessage& processor)
{
    return ReadList(document, processor, QStringLiteral("Could not load the patient details"),
                    &TInternetPersonalDetailsList::ReadPatients);
}

bool LoadPersonalDetailsEntry(TInternetPersonalDetails& details, IProcessUserMessage& processor)
{
    auto document = OpenPersonalDetailsFile(PersonalDetailsFileName(), processor);
    return document && ReadPersonalDetailsEntry(*document, details, processor);
}

bool ReadPersonalDetailsEntry(TXmlDocument& document, TInternetPersonalDetails& details,
                              IProcessUserMessage& processor)
{
    // Reads straight into the caller's object, so after false it may be partly filled and should
    // not be used.
    return ReadReportingProblem(processor, QStringLiteral("Could not open the patien details"),
                                [&] { details.ReadFromDocument(document.GetRoot()); });
}

bool SaveRecordPersonalDetails(const TSpirometryRecordReadOnly& record, const QString& fileName,
                               IProcessUserMessage& processor)
{
    TInternetPersonalDetails details;
    details.AssignFromRecord(record);
    const QString text = QStringLiteral("Cannot open patient details file");
    return SavePersonalDetailsEntry(details, fileName, processor, text, text);
}

bool SavePersonalDetailsEntry(TInternetPersonalDetails& details, const QString& fileName,
                              IProcessUserMessage& processor, const QString& openFailureTitle,
                              const QString& openFailureText)
{
    // Declared first, so it is destroyed last: the lock is released only after the replacement has
    // been committed or dropped.
    TSaveLock lock(fileName);
    const QString lockFailure = lock.Acquire();
    if (!lockFailure.isEmpty()) {
        ReportOpenFailure(processor, openFailureTitle, openFailureText, lockFailure);
        return false;
    }
    // Determined under the lock, so a file that another program created during the wait is seen
    // and read instead of being overwritten by a new one. The answer also decides on the notice at
    // the end.
    const bool existed = QFileInfo::exists(fileName);
    std::unique_ptr<TXmlDocument> document;
    if (existed) {
        // The file is replaced whole, so its present content must be loaded first for the other
        // entries to survive. The handle closes with this block, before the commit, because
        // Windows generally refuses to rename over an open file.
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            ReportOpenFailure(processor, openFailureTitle, openFailureText, file.errorString());
            return false;
        }
        document = ReadPersonalDetailsDocument(file, processor, fileName);
        // The reader has already told the user why, and a file that fails its checks is left
        // untouched rather than replaced.
        if (!document)
            return false;
    } else {
        document = NewPersonalDetailsDocument();
    }

    const std::unique_ptr<TSafeFileReplace> output =
        OpenReplacement(fileName, processor, openFailureTitle, openFailureText);
    if (!output)
        return false;
    try {
        // The order matters: the entry goes into the tree first, so that the hash computed during
        // the write covers it, and the commit comes last, once everything is written. A raise in
        // any of the three skips the rest and drops the replacement.
        details.SaveToDocument(document->GetRoot());
        WritePersonalDetailsDocument(output->Device(), *document);
        output->Commit();
    } catch (const std::exception& e) {
        Report(processor, kCouldNotSave, QStringLiteral("Unexpected Error: ") + MessageOf(e),
               kPageCouldNotSave);
        return false;
    }
    if (!existed)
        Report(processor, kNewFileTitle, kNewFileNotice + kLineBreaks + fileName + QLatin1Char('.'),
               kPageNewFile);
    return true;
}

bool SavePersonalDetailsList(TInternetPersonalDetailsList& list, const QString& fileName,
                             IProcessUserMessage& processor, const QString& openFailureText,
                             const QString& openFailureTitle, const QString& newFileText,
                             const QString& newFileLink)
{
    TSaveLock lock(fileName);
    const QString lockFailure = lock.Acquire();
    if (!lockFailure.isEmpty()) {
        ReportOpenFailure(processor, openFailureTitle, openFailureText, lockFailure);
        return false;
    }
    // Needed only for the notice at the end. Unlike SavePersonalDetailsEntry this never reads the
    // old file: the list becomes the entire content, so it must already hold every entry that is
    // to be kept.
    const bool existed = QFileInfo::exists(fileName);
    const std::unique_ptr<TSafeFileReplace> output =
        OpenReplacement(fileName, processor, openFailureTitle, openFailureText);
    if (!output)
        return false;
    try {
        WriteList(list, output->Device());
        output->Commit();
    } catch (const std::exception& e) {
        ReportListSaveFailure(processor, e, fileName);
        return false;
    }
    // Text and link are shown just as passed, without the file name being added, so a caller that
    // wants the name shown puts it into the text.
    if (!existed)
        processor.ProcessMessage(kNewFileTitle, newFileText, newFileLink);
    return true;
}

bool WritePersonalDetailsList(TInternetPersonalDetailsList& list, QIODevice& stream,
                              IProcessUserMessage& processor, bool fileExisted, const QString& newFileLink,
                              const QString& newFileText)
{
    // Takes no lock and commits nothing; both are up to whoever owns the stream. After false the
    // stream may hold part of a document and should not be kept.
    try {
        WriteList(list, stream);
    } catch (const std::exception& e) {
        ReportListSaveFailure(processor, e, FileNameOf(stream));
        return false;
    }
    // The caller has to find out whether the file existed before opening the stream, as opening
    // for writing can create it. Link comes before text in this signature but after it in
    // SavePersonalDetailsList, and with both being QString the compiler will not notice a swap.
    if (!fileExisted)
        processor.ProcessMessage(kNewFileTitle, newFileText, newFileLink);
    return true;
}

bool WritePersonalDetailsListWithNotice(TInternetPersonalDetailsList& list, QIODevice& stream,
                                        IProcessUserMessage& processor, bool fileExisted)
{
    return WritePersonalDetailsList(list, stream, processor, fileExisted, HelpPageLink(kPageNewFile),
                                    kNewFileNotice);
}

bool RefuseUnverifiedPatientDetails(const TInternetPersonalDetails& details, const QString& title,
                                    const QString& link, IProcessUserMessage& processor)
{
    // True means refused, so callers stop on true. Details pass only when the patient entry was
    // found and its hash matched.
    if (details.GetPatientFound() && details.GetPatientValid())
        return false;
    processor.ProcessMessage(
        title,
        QStringLiteral("The patient details file has been tampered with. Serix will not open "
                       "the record for security reasons"),
        link);
    return true;
}

bool UpdatePersonalDetailsFile(const QString& fileName, IProcessUserMessage& processor,
                               const QString& openFailureTitle, const QString& openFailureText,
                               const std::function<bool(TXmlDocument& document, QIODevice& output)>& change)
{
    // Held from before the read until after the commit, so no other save that takes this lock can
    // come between and have its changes overwritten.
    TSaveLock lock(fileName);
    const QString lockFailure = lock.Acquire();
    if (!lockFailure.isEmpty()) {
        // Unlike ReportOpenFailure, nothing is put between text and reason, so the text passed in
        // must bring its own ending, such as ", message returned: ".
        Report(processor, openFailureTitle, openFailureText + lockFailure, kPageCannotOpen);
        return false;
    }
    std::unique_ptr<TXmlDocument> document;
    {
        // A missing file fails here and is reported, whereas the other saves would create it. The
        // inner block closes the file before the replacement is committed.
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            Report(processor, openFailureTitle, openFailureText + file.errorString(), kPageCannotOpen);
            return false;
        }
        document = ReadPersonalDetailsDocument(file, processor, fileName);
    }
    if (!document)
        return false;
    std::unique_ptr<TSafeFileReplace> output;
    try {
        output = std::make_unique<TSafeFileReplace>(fileName);
    } catch (const std::exception& e) {
        Report(processor, openFailureTitle, openFailureText + MessageOf(e), kPageCannotOpen);
        return false;
    }
    try {
        // Nothing is written after change returns, so it must write the complete file itself, hash
        // included, for example through WritePersonalDetailsDocument. On false the replacement is
        // dropped without a message, and on a raise the handler below reports it.
        if (!change(*document, output->Device()))
            return false;
        output->Commit();
    } catch (const std::exception& e) {
        ReportListSaveFailure(processor, e, fileName);
        return false;
    }
    return true;
}

void SetPersonalDetailsLockWait(int milliseconds)
{
    // Applies to each later save in this process. With QLockFile, 0 tries just once and a negative
    // value waits without limit.
    LockWait() = milliseconds;
}
