#pragma once
// The patient-details file: opening and verifying it, its hashes, and saving one details object or a
// whole list into it. Every problem is reported to the given processor as title, text and help link;
// the operations then give none or false and leave the file as it was.
//
// A save reads, changes and replaces the file under a lock (a lock file beside it), and replaces it whole
// (a new file renamed over the old one), so a failed save leaves the old file readable. Readers take no
// lock: they always see one whole file.

#include <QString>

#include <functional>
#include <memory>

class IProcessUserMessage;
class QIODevice;
class TInternetPersonalDetails;
class TInternetPersonalDetailsList;
class TSpirometryRecordReadOnly;
class TXmlDocument;

// The address of a numbered help page of the product's web site.
QString HelpPageLink(int pageID);
void SetHelpSiteAddress(const QString& address);
// The product's web site, as the help links and the printed reports name it.
QString GetHelpSiteAddress();

// Stands in for the program option "personaldetailsfilename" until the program options exist: the user's
// documents folder followed by "/serixpatientdetails.spd" unless set.
QString PersonalDetailsFileName();
// Answers the name set before (empty when none was).
QString SetPersonalDetailsFileName(const QString& fileName);

// Whether the file is the patient-details file in use (the same file by any path).
bool IsPersonalDetailsFileInUse(const QString& fileName);

// How long a save waits for another save of the same file to finish (10 seconds unless set).
void SetPersonalDetailsLockWait(int milliseconds);

// The hash of a text: MD5 over its 7-bit form (every character outside ASCII becomes "?"), as 16
// upper-case hexadecimal pairs joined by "-".
QString PersonalDetailsHash(const QString& text);
// Over the server patient id of a patient entry or the server record id of a record entry.
QString PersonalDetailsEntryHash(qint32 id);
// Over the document without the root's first "hash" element, which then ends as the root's last child.
QString PersonalDetailsDocumentHash(TXmlDocument& document);

bool CheckPersonalDetailsFile(const QString& fileName, IProcessUserMessage& processor);
bool PersonalDetailsFileExists(const QString& fileName, IProcessUserMessage& processor);
// Asks through ShowMessageAndUrl whether to create a missing file; true when it exists or for OK.
bool ConfirmPersonalDetailsFile(const QString& fileName);

std::unique_ptr<TXmlDocument> OpenPersonalDetailsFile(const QString& fileName,
                                                      IProcessUserMessage& processor);
// True, after reporting "Corrupted patient details file", when the document has no root, or its root no
// "version" child holding a whole number.
bool IsCorruptedPersonalDetailsDocument(const TXmlDocument& document, IProcessUserMessage& processor);
// The file name goes into the read-error message.
std::unique_ptr<TXmlDocument> ReadPersonalDetailsDocument(QIODevice& stream, IProcessUserMessage& processor,
                                                          const QString& fileName = QString());
std::unique_ptr<TXmlDocument> NewPersonalDetailsDocument();
// Removes empty elements, sets the root's "hash" and writes the document at the stream's position.
void WritePersonalDetailsDocument(QIODevice& stream, TXmlDocument& document);

std::unique_ptr<TInternetPersonalDetailsList> LoadPersonalDetailsRecords(IProcessUserMessage& processor);
std::unique_ptr<TInternetPersonalDetailsList> ReadPersonalDetailsRecords(TXmlDocument& document,
                                                                         IProcessUserMessage& processor);
std::unique_ptr<TInternetPersonalDetailsList> LoadPersonalDetailsPatients(IProcessUserMessage& processor);
std::unique_ptr<TInternetPersonalDetailsList> ReadPersonalDetailsPatients(TXmlDocument& document,
                                                                          IProcessUserMessage& processor);
// The details' server record id must be set.
bool LoadPersonalDetailsEntry(TInternetPersonalDetails& details, IProcessUserMessage& processor);
bool ReadPersonalDetailsEntry(TXmlDocument& document, TInternetPersonalDetails& details,
                              IProcessUserMessage& processor);

bool SavePersonalDetailsEntry(TInternetPersonalDetails& details, const QString& fileName,
                              IProcessUserMessage& processor, const QString& openFailureTitle,
                              const QString& openFailureText);
// The details taken from the record, with "Cannot open patient details file" as the open-failure title
// and text.
bool SaveRecordPersonalDetails(const TSpirometryRecordReadOnly& record, const QString& fileName,
                               IProcessUserMessage& processor);
// Note the order: the text of the open-failure message comes before its title.
bool SavePersonalDetailsList(TInternetPersonalDetailsList& list, const QString& fileName,
                             IProcessUserMessage& processor, const QString& openFailureText,
                             const QString& openFailureTitle, const QString& newFileText,
                             const QString& newFileLink);
bool WritePersonalDetailsList(TInternetPersonalDetailsList& list, QIODevice& stream,
                              IProcessUserMessage& processor, bool fileExisted, const QString& newFileLink,
                              const QString& newFileText);
bool WritePersonalDetailsListWithNotice(TInternetPersonalDetailsList& list, QIODevice& stream,
                                        IProcessUserMessage& processor, bool fileExisted);

// Reads, changes and replaces an existing file under its save lock. The file is read and verified; the
// change gets its document and the replacement's stream and writes there what the file is to hold, or
// answers false (having reported why) to leave the file as it was. A file that cannot be locked or opened
// is reported as the title with the text followed by the reason; a write that fails raised or at the
// rename as "Could not save the patient details".
bool UpdatePersonalDetailsFile(const QString& fileName, IProcessUserMessage& processor,
                               const QString& openFailureTitle, const QString& openFailureText,
                               const std::function<bool(TXmlDocument& document, QIODevice& output)>& change);

// True, after reporting, when the details have no patient entry or its hash did not match.
bool RefuseUnverifiedPatientDetails(const TInternetPersonalDetails& details, const QString& title,
                                    const QString& link, IProcessUserMessage& processor);
