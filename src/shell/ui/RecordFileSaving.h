#pragma once
// Saving a record to its file: a name chosen with the record save dialog when it has none, the record
// file extension, and the question before an existing file of a newly chosen name is replaced. And
// SaveRecord, which saves a record where its flags say.

#include <QString>

class IProcessUserMessage;
class QFileDialog;
class TSpirometryRecordContainer;
class TSpirometryRecordSaveable;

// True at once when the record has a file name; otherwise the dialog, preset to the next automatic file
// name for the extension, asks for one, and a confirmed name becomes the record's (file name changed).
bool ChooseRecordFileName(TSpirometryRecordContainer& record, QFileDialog& dialog, const QString& extension);

// Names the record when needed (RecordSaveDialog), gives it the extension ".sxf" unless it has that in
// some case, and saves it through the overwrite check. False when nothing was saved. Raises "This record
// cannot be saved." for a record that cannot be saved, and the errors of writing the file.
bool SaveRecordFile(TSpirometryRecordContainer& record);

// Asks before replacing an existing file when the file name changed since the record was last loaded or
// saved ("recordsaveoverwrite"); false when the user kept the file or it could not be replaced.
bool SaveRecordWithOverwriteCheck(TSpirometryRecordSaveable& record);

struct TSaveRecordTexts {
    static QString CannotSaveTitle();
    static QString FilesOnly();
    static QString NotInEPRMode();
    static QString UnexpectedError();
};

// True at once for a record not held in the EPR; otherwise the EPR module's UpdateRecord (0.8 slot)
// saves it. Raises when the build has no EPR module, and what the save raises.
bool SaveRecordToEPR(TSpirometryRecordContainer& record);

// The EPR's part of a save: in EPR mode SaveRecordToEPR, what it raises reported as "Cannot Save Record"
// with "Unexpected Error: "; outside EPR mode the message that it is not. Afterwards the record needs
// saving unless the EPR saved it and the record's other saves succeeded. The EPR save's outcome.
bool SaveRecordInEPR(TSpirometryRecordContainer& record, IProcessUserMessage& processor,
                     bool othersSaved = true);

// Saves the record where its flags say, in its update bracket: through the records-server client's
// ISaveRecord when the build has one; otherwise a record held in the EPR (and not on the records server)
// goes to the EPR in EPR mode, one kept nowhere to its file (SaveRecordFile), and any other is refused
// with a message. A failed EPR save leaves the record needing saving. Problems go to the processor;
// true when saved.
bool SaveRecord(TSpirometryRecordContainer& record, IProcessUserMessage& processor, bool newRecord);
