#pragma once
// Events and readings of a stretch of time on the clipboard: a snippet document under the program's own
// clipboard format, copied from one record and pasted into the same or another at another time.

#include "sxdatetime.h"

#include <QString>

class IProcessUserMessage;
class TSpirometryRecord;
class TSpirometryRecordReadOnly;
class TXmlDocument;

// The clipboard type of "Serial Peak Flow Record", registered once.
QString GetRecordClipboardFormat();
// Whether the clipboard holds data of that type (what the paste command is enabled by).
bool ClipboardHasRecordItems();

// The document's compact bytes on the clipboard under the record format.
void SnippetToClipboard(const TXmlDocument& document);
// The document read from the clipboard's data of the record format; raises when there is none or it is
// no XML, and then leaves the document as it was.
void SnippetFromClipboard(TXmlDocument& document);

// Puts the events and readings (as the flags ask) from start to end on the clipboard.
void CopyRecordItemsToClipboard(const TSpirometryRecordReadOnly& record, bool events, bool readings,
                                TDateTime start, TDateTime end);

// Pastes the clipboard's snippet at the paste time. With make room, the record's items from the paste
// time on first move later by the length of the snippet's stretch. A clipboard that cannot be read is
// reported to the processor ("Copy and paste error"); a snippet that cannot be pasted raises and leaves
// the record as it was.
void PasteRecordItemsFromClipboard(TSpirometryRecord& record, bool makeRoom, bool events,
                                   IProcessUserMessage& processor, bool readings, TDateTime pasteTime);
// The same for a snippet document at hand.
void PasteRecordSnippet(TSpirometryRecord& record, const TXmlDocument& document, bool makeRoom, bool events,
                        bool readings, TDateTime pasteTime, IProcessUserMessage& processor);
