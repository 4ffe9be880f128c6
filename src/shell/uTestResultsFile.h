#pragma once
// A file of correct values for an analysis test, read value by value from its start. Fields end at a
// tab or a line end while the file is open, so "Not Sure" is one field.

#include "FileIO.h"
#include "vorntypes.h"

#include <QString>

class TTestResultsFile
{
public:
    // Raises EInOutError when the file cannot be opened.
    explicit TTestResultsFile(const QString& fileName);
    ~TTestResultsFile(); // closes the file and puts the field separators back
    TTestResultsFile(const TTestResultsFile&) = delete;
    TTestResultsFile& operator=(const TTestResultsFile&) = delete;

    // Numbers skip blanks, tabs and line ends first; past the end of the file they read as 0.
    Extended ReadReal();
    qint32 ReadInteger();
    // Skips the rest of the current line.
    void EndOfLine();
    // The whole current line.
    QString ReadTextLine();
    // The next field of the line, skipping leading tabs; empty at the end of the line.
    QString ReadField();
    // A field that must be "Yes" or "No" in any case; anything else raises EVornFileException.
    bool ReadYesNo();
    // A field that must be "Not Sure", "Yes" or "No"; anything else raises EVornFileException.
    T3S ReadThreeState();
    // A number held in a field.
    Extended ReadRealField();
    // A date field and a time field.
    TDateTime ReadDateTime();
    // Hour, minute and second.
    TDateTime ReadTime();
    // A line holding a date written day/month/year; raises EConvertError otherwise.
    TDateTime ReadDateLine();

    // Nothing but blanks and tabs is left on the current line; skips them.
    bool AtEndOfLine();
    // Nothing but blanks, tabs and line ends is left; skips them.
    bool AtEndOfFile();
    // The file has no character left; nothing is skipped.
    bool Ended() const { return FFile.Eof(); }
    // A value was asked for after the end of the file.
    bool GetEndedEarly() const { return FEndedEarly; }

private:
    void NoteRead();

    TTextFile FFile;
    bool FEndedEarly = false;
};

// A text converted as the platform's short date "dd/mm/yyyy", a time of day may follow; raises
// EConvertError for a text that is not a date.
TDateTime StrToDateDMY(const QString& text);
