#pragma once
// Plain 8-bit text files read and written field by field (older record files, test scripts, small
// exports), and file and path routines. Files are Windows-1252; lines are read ending in LF, CR LF or
// CR and written with CR LF; numbers use "." whatever the locale.

#include "sxdatetime.h"
#include "sxexceptions.h"
#include "sxmath.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>

SX_DECLARE_EXCEPTION(EVornFileException, Exception)

class QFileDevice;

// A text file open for reading (held in memory) or for writing.
class TTextFile
{
public:
    TTextFile();
    ~TTextFile(); // a file written but not closed is discarded, leaving any old file whole
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    void OpenForReading(const QString& name); // raises EInOutError
    void OpenForWriting(const QString& name); // raises EInOutError
    // Reads a text held in memory as if it were a file's content (one line of a file read on its own).
    void OpenForReadingText(const QString& name, const QString& text);
    // Appends to an existing file; used by OpenTextShared.
    bool OpenForAppending(const QString& name);
    // Makes what was written the file's content; raises EInOutError when that fails.
    void Close();
    bool IsOpen() const;
    const QString& GetFileName() const { return FName; }

    // Reading primitives.
    bool Eof() const;
    bool Eoln() const;          // the next character is a line break, or the file has ended
    QChar ReadChar();           // line-break characters are read like any other; Ctrl+Z at the end
    QChar PeekChar() const;     // as ReadChar, without moving
    QString ReadLine();         // the rest of the line without the break; moves to the next line
    void SkipLine();            // moves to the start of the next line
    qint32 ReadIntegerNumber(); // the text-file number syntax; raises EInOutError
    Extended ReadFloatNumber();

    // Writing: each write is flushed; raises EInOutError.
    void Write(const QString& text);

private:
    QString ReadNumberToken();
    void CheckReading() const;

    QString FName;
    QString FText; // decoded content when reading
    int FPos = 0;
    bool FReading = false;
    std::unique_ptr<QFileDevice> FOut;
    bool FAtomic = false;
};

// The characters that end a field for ReadField; blank, CR and LF unless a caller replaced them.
QString& FieldSeparators();
void InitFieldSeparators();

void OpenTextForReading(TTextFile& file, const QString& name);
void SkipLine(TTextFile& file);
void SkipChar(TTextFile& file);
void SkipChars(TTextFile& file, int n);
QString ReadField(TTextFile& file);
QString ReadChars(TTextFile& file, int n);
QString ReadRestOfLine(TTextFile& file);
QString ReadUpToChar(TTextFile& file, QChar c);
QString ReadUpToColon(TTextFile& file, bool keepColon);
QString ReadLinesUntil(TTextFile& file, const QString& terminator);
bool ReadKeywordChoice(TTextFile& file, const QString& first, const QString& second);
qint32 ReadIntegerOrZero(TTextFile& file);
Extended ReadFloatOrZero(TTextFile& file);
qint32 ReadInteger(TTextFile& file);
TDateTime ReadDateField(TTextFile& file);
TDateTime ReadTimeField(TTextFile& file);
TDateTime ReadDateTimeField(TTextFile& file);

void OpenTextForWriting(TTextFile& file, const QString& name);
// True when the file exists and could be opened with the access asked for (reading, or appending when
// the mode holds WriteOnly). Linux has no sharing modes, so only the access counts.
bool OpenTextShared(TTextFile& file, const QString& name, QIODevice::OpenMode mode);
bool WriteText(TTextFile& file, const QString& text);
void WritePaddedInteger(TTextFile& file, qint64 value, int width);
void WriteDateTime(TTextFile& file, const QString& format, TDateTime value);
void WriteLineBreak(TTextFile& file);
void WriteComma(TTextFile& file);
void WriteSpace(TTextFile& file);
void CloseText(TTextFile& file);

// Paths: "/" separates folders and an absolute path begins with "/". Extensions match in either case.
void FindFiles(QStringList& list, const QString& folder, const QString& pattern, const QString& extension);
void ListFilesWithExtension(QStringList& list, const QString& folder, const QString& extension);
bool FileExistsCheck(const QString& path);
bool ForceDeleteFile(const QString& path);
QString GetProgramFolder();
QString IncludeTrailingBackslashTrimmed(const QString& folder);
QString ExcludeTrailingBackslashTrimmed(const QString& folder);
QString AddDotToExtension(const QString& extension);
QString ChangeExtension(const QString& name, const QString& extension);
QString ReplaceExtension(const QString& name, const QString& extension);
QString MoveFileNameToFolder(const QString& name, const QString& folder);
QString ChangeFolderAndExtension(const QString& name, const QString& folder, const QString& extension);
QString FileNameWithoutExtension(const QString& name);
QString ExtractExtension(const QString& name);
QString ExtractFileName(const QString& name);
int FirstFreeFileNumber(const QString& folder, const QString& base, const QString& extension);
QString MakeAbsolutePath(const QString& path);
