/*
 * Reads and writes small text files through TTextFile, which is in one of two states. For reading,
 * the whole content is decoded into FText and FPos walks through it; for writing, FOut holds the
 * device. The free functions build fields, numbers, dates and longer texts from the reading
 * primitives. ReadField and ReadChars stop at a line break without passing it, so a caller goes on
 * to the next line with SkipLine. Text written after OpenForWriting replaces the old file only
 * when Close succeeds.
 */
#include "FileIO.h"

#include "sxcp1252.h"
#include "sxformat.h"
#include "sxstrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace
{
const QChar CtrlZ(0x1A);
const QString Digits = QStringLiteral("0123456789");
// ReadInteger passes over these before the first digit; line breaks are not among them.
const QString IntegerBlanks = QStringLiteral(" \x07\t");

bool IsLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

[[noreturn]] void RaiseIO(const QString& what, const QString& name, const QString& reason)
{
    throw EInOutError(QStringLiteral("%1 \"%2\": %3").arg(what, name, reason));
}
} // namespace

TTextFile::TTextFile() = default;

// Only the QSaveFile of OpenForWriting can be discarded. Text appended through OpenForAppending
// was flushed into the file itself by each Write and stays there.
TTextFile::~TTextFile()
{
    if (auto* save = dynamic_cast<QSaveFile*>(FOut.get()))
        save->cancelWriting();
}

void TTextFile::OpenForReading(const QString& name)
{
    // Finishes an earlier file first, which may itself raise. If the open below then fails, the
    // object is left closed.
    Close();
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        RaiseIO(QStringLiteral("Cannot open file"), name, f.errorString());
    QByteArray bytes = f.readAll();
    // readAll has no failure result of its own; a read error shows only in the device's state.
    if (f.error() != QFileDevice::NoError)
        RaiseIO(QStringLiteral("Cannot read file"), name, f.errorString());
    // DOS-era files may end with Ctrl+Z.
    if (bytes.endsWith('\x1A'))
        bytes.chop(1);
    FText = Cp1252ToUnicode(bytes);
    FPos = 0;
    FName = name;
    FReading = true;
}

void TTextFile::OpenForReadingText(const QString& name, const QString& text)
{
    Close();
    FText = text;
    FPos = 0;
    FName = name;
    FReading = true;
}

void TTextFile::OpenForWriting(const QString& name)
{
    Close();
    // QSaveFile collects the text in a temporary file, so the old content stays untouched until
    // Close commits.
    auto save = std::make_unique<QSaveFile>(name);
    if (!save->open(QIODevice::WriteOnly))
        RaiseIO(QStringLiteral("Cannot create file"), name, save->errorString());
    FOut = std::move(save);
    FName = name;
}

bool TTextFile::OpenForAppending(const QString& name)
{
    Close();
    auto f = std::make_unique<QFile>(name);
    // With these modes QFile would create a missing file, which is why OpenTextShared tests for
    // existence beforehand. Failure to open is answered with false, where the other open methods
    // raise.
    if (!f->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    FOut = std::move(f);
    FName = name;
    return true;
}

// Does nothing harmful when no file is open, so each open method can call it first. FName is kept,
// as the error message below needs it.
void TTextFile::Close()
{
    FReading = false;
    FText.clear();
    FPos = 0;
    if (!FOut)
        return;
    // Taking the device out of FOut first means that the object counts as closed and the device is
    // released even when the error below is raised.
    std::unique_ptr<QFileDevice> out = std::move(FOut);
    bool ok;
    if (auto* save = dynamic_cast<QSaveFile*>(out.get()))
        ok = save->commit();
    else {
        ok = out->flush();
        out->close();
    }
    if (!ok)
        RaiseIO(QStringLiteral("Cannot write file"), FName, out->errorString());
}

bool TTextFile::IsOpen() const
{
    return FReading || FOut;
}

// Eof calls this, and the reading methods go through Eof, so reading without an open input raises
// instead of giving empty text.
void TTextFile::CheckReading() const
{
    if (!FReading)
        throw EInOutError(QStringLiteral("File not open for input"));
}

bool TTextFile::Eof() const
{
    CheckReading();
    return FPos >= FText.size();
}

bool TTextFile::Eoln() const
{
    return Eof() || IsLineBreak(FText.at(FPos));
}

// Ctrl+Z may also stand inside the text, so only Eof tells for certain that the end is reached.
QChar TTextFile::PeekChar() const
{
    return Eof() ? CtrlZ : FText.at(FPos);
}

QChar TTextFile::ReadChar()
{
    if (Eof())
        return CtrlZ;
    return FText.at(FPos++);
}

void TTextFile::SkipLine()
{
    while (!Eof() && !IsLineBreak(FText.at(FPos)))
        ++FPos;
    if (Eof())
        return;
    // CR LF is passed as one break, and a lone CR or LF also counts as one. Without the second
    // test, each CR LF line would be followed by an empty one.
    if (FText.at(FPos++) == u'\r' && FPos < FText.size() && FText.at(FPos) == u'\n')
        ++FPos;
}

// An empty line and the end of the file both give an empty string, so callers that must tell them
// apart test Eof first.
QString TTextFile::ReadLine()
{
    const int start = FPos;
    while (!Eoln())
        ++FPos;
    const QString line = FText.mid(start, FPos - start);
    SkipLine();
    return line;
}

// Everything up to and including the blank in character order separates tokens, line breaks too,
// so the search runs on over following lines. The character after the token stays unread: from CR
// LF, blank, "12 7" the token is "12" and the blank before 7 comes next.
QString TTextFile::ReadNumberToken()
{
    while (!Eof() && FText.at(FPos) <= u' ')
        ++FPos;
    const int start = FPos;
    while (!Eof() && FText.at(FPos) > u' ')
        ++FPos;
    return FText.mid(start, FPos - start);
}

qint32 TTextFile::ReadIntegerNumber()
{
    // The token is empty only at the end of the file, which counts as 0. A token that is no number
    // raises, but has been passed by then.
    const QString token = ReadNumberToken();
    if (token.isEmpty())
        return 0;
    qint32 value;
    if (!TryStrToInt(token, value))
        throw EInOutError(QStringLiteral("Invalid numeric format"));
    return value;
}

Extended TTextFile::ReadFloatNumber()
{
    const QString token = ReadNumberToken();
    if (token.isEmpty())
        return 0;
    Extended value;
    if (!TryStrToFloat(token, value))
        throw EInOutError(QStringLiteral("Invalid numeric format"));
    return value;
}

void TTextFile::Write(const QString& text)
{
    if (!FOut)
        throw EInOutError(QStringLiteral("File not open for output"));
    const QByteArray bytes = UnicodeToCp1252(text);
    // A short write counts as a failure. The flush brings errors up at this call instead of at
    // Close; after OpenForWriting it still reaches only the temporary file.
    if (FOut->write(bytes) != bytes.size() || !FOut->flush())
        RaiseIO(QStringLiteral("Cannot write file"), FName, FOut->errorString());
}

// One set shared by the whole program: a caller that changes it through the reference affects each
// later ReadField until InitFieldSeparators restores the default.
QString& FieldSeparators()
{
    static QString separators = QStringLiteral(" \r\n");
    return separators;
}

void InitFieldSeparators()
{
    FieldSeparators() = QStringLiteral(" \r\n");
}

void OpenTextForReading(TTextFile& file, const QString& name)
{
    file.OpenForReading(name);
}
void SkipLine(TTextFile& file)
{
    file.SkipLine();
}

// Never crosses a line break, so SkipChars with a large count stops at the end of the line.
void SkipChar(TTextFile& file)
{
    if (!file.Eoln())
        file.ReadChar();
}

void SkipChars(TTextFile& file, int n)
{
    for (int i = 0; i < n; ++i)
        SkipChar(file);
}

// Leading separators are skipped as a run, then one separator after the field is consumed. With
// "," as the separator, "1,,2" gives "1" and then "2", with no empty field between. The line break
// stays unread even though CR and LF are in the default set, so further calls at the end of a line
// give empty fields.
QString ReadField(TTextFile& file)
{
    const QString& separators = FieldSeparators();
    // Separators are skipped only within the line: a line of blanks gives an empty field.
    while (!file.Eoln() && separators.contains(file.PeekChar()))
        file.ReadChar();
    QString field;
    while (!file.Eoln()) {
        const QChar c = file.ReadChar();
        if (separators.contains(c))
            break;
        field += c;
    }
    return field;
}

// The result is shorter than n when the line ends first, and empty when n is 0 or less.
QString ReadChars(TTextFile& file, int n)
{
    QString result;
    while (result.size() < n && !file.Eoln())
        result += file.ReadChar();
    return result;
}

QString ReadRestOfLine(TTextFile& file)
{
    return file.ReadLine();
}

// Unlike ReadField this runs across line breaks and keeps them in the result. The character looked
// for is included; if it is missing, everything to the end of the file is returned.
QString ReadUpToChar(TTextFile& file, QChar c)
{
    QString result;
    while (!file.Eof()) {
        const QChar read = file.ReadChar();
        result += read;
        if (read == c)
            break;
    }
    return result;
}

QString ReadUpToColon(TTextFile& file, bool keepColon)
{
    QString result = ReadUpToChar(file, u':');
    // At the end of the file there may be no colon to drop.
    if (!keepColon && result.endsWith(u':'))
        result.chop(1);
    return result;
}

// Joins trimmed, non-empty lines with CR LF up to the terminator. The lines "one", "", "two END x"
// with the terminator "END" give "one", CR LF, "two". The line holding the terminator is consumed
// whole, so " x" is lost.
QString ReadLinesUntil(TTextFile& file, const QString& terminator)
{
    QString result;
    int p;
    do {
        QString part = Trim(ReadRestOfLine(file));
        p = Pos(terminator, part);
        // Pos counts from 1 and gives 0 for no match: above 1 there is text to keep ahead of the
        // terminator, while exactly 1 means the line adds nothing.
        if (p > 1)
            part = Copy(part, 1, p - 1);
        if (p != 1 && !part.isEmpty())
            result += QStringLiteral("\r\n") + part;
    } while (p == 0 && !file.Eof());
    // Each part was added with a line break in front; this removes the first one and any blank
    // left before the terminator.
    return Trim(result);
}

// Both keywords are compared in upper case, and the field is consumed even when neither matches
// and the exception is raised.
bool ReadKeywordChoice(TTextFile& file, const QString& first, const QString& second)
{
    const QString field = UpperCase(ReadField(file));
    if (field == UpperCase(first))
        return true;
    if (field == UpperCase(second))
        return false;
    throw EVornFileException(
        QStringLiteral("\"%1\" or \"%2\" expected, \"%3\" found").arg(first, second, field));
}

// A line break straight ahead means that the value is missing: the answer is 0 and the break stays
// unread.
qint32 ReadIntegerOrZero(TTextFile& file)
{
    return file.Eoln() ? 0 : file.ReadIntegerNumber();
}

Extended ReadFloatOrZero(TTextFile& file)
{
    return file.Eoln() ? 0 : file.ReadFloatNumber();
}

// Reads unsigned digits only, so "-5" raises. The character that ends the number is consumed,
// which lets the next call start behind a separator: in "12/05" the first call also takes the "/".
// A line break is left in place.
qint32 ReadInteger(TTextFile& file)
{
    QChar c;
    do
        c = file.ReadChar();
    while (IntegerBlanks.contains(c));
    // The character that failed has already been read; ReadDatePart's second attempt depends on
    // this.
    if (!Digits.contains(c))
        throw EVornFileException(QStringLiteral("Invalid integer format"));
    QString digits(c);
    while (!file.Eoln()) {
        c = file.ReadChar();
        if (!Digits.contains(c))
            break;
        digits += c;
    }
    return StrToInt(digits);
}

namespace
{
// A failed read skips one character and tries once more; a second failure reaches the caller.
qint32 ReadDatePart(TTextFile& file)
{
    try {
        return ReadInteger(file);
    } catch (const Exception&) {
        // The failed attempt used up one character and this skips another. In "12 - 05" the first
        // part takes "12" and a blank, the next attempt fails on "-", the blank is skipped here
        // and 05 is read.
        SkipChar(file);
        return ReadInteger(file);
    }
}
} // namespace

TDateTime ReadDateField(TTextFile& file)
{
    // The order is day, month, year. All three are read before the range test, so the position is
    // behind the date even when 0 is returned.
    const int day = ReadDatePart(file);
    const int month = ReadDatePart(file);
    int year = ReadDatePart(file);
    // Short years belong to the 1900s: 98 becomes 1998 and 5 becomes 1905, while 100 and above are
    // taken as written.
    if (year < 100)
        year += 1900;
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return 0;
    return EncodeDate(year, month, day);
}

TDateTime ReadTimeField(TTextFile& file)
{
    const int hour = ReadDatePart(file);
    const int minute = ReadDatePart(file);
    const int second = ReadDatePart(file);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return 0;
    return EncodeTime(hour, minute, second, 0);
}

TDateTime ReadDateTimeField(TTextFile& file)
{
    // The date is read in a statement of its own because C++ does not fix which operand of + is
    // evaluated first, and the date stands first in the file.
    const TDateTime date = ReadDateField(file);
    return date + ReadTimeField(file);
}

void OpenTextForWriting(TTextFile& file, const QString& name)
{
    file.OpenForWriting(name);
}

bool OpenTextShared(TTextFile& file, const QString& name, QIODevice::OpenMode mode)
{
    if (!FileExistsCheck(name))
        return false;
    // ReadWrite contains the WriteOnly bit, so it opens for appending as well.
    if (mode & QIODevice::WriteOnly)
        return file.OpenForAppending(name);
    try {
        file.OpenForReading(name);
    } catch (const EInOutError&) {
        return false;
    }
    return true;
}

// A failure is raised by Write, so the answer is always true.
bool WriteText(TTextFile& file, const QString& text)
{
    file.Write(text);
    return true;
}

void WritePaddedInteger(TTextFile& file, qint64 value, int width)
{
    // Zeros go after the sign of a negative value.
    const QString digits = IntToStr(value < 0 ? -value : value);
    const int sign = value < 0 ? 1 : 0;
    // The width includes the sign: -7 in width 4 has one sign and one digit, so two zeros give
    // "-007". A number wider than asked is written whole: 12345 in width 3 stays "12345".
    const int zeros = std::max(0, width - sign - int(digits.size()));
    file.Write((sign ? QStringLiteral("-") : QString()) + QString(zeros, u'0') + digits);
}

void WriteDateTime(TTextFile& file, const QString& format, TDateTime value)
{
    file.Write(FormatDateTime(format, value));
}

void WriteLineBreak(TTextFile& file)
{
    file.Write(QStringLiteral("\r\n"));
}
void WriteComma(TTextFile& file)
{
    file.Write(QStringLiteral(","));
}
void WriteSpace(TTextFile& file)
{
    file.Write(QStringLiteral(" "));
}
void CloseText(TTextFile& file)
{
    file.Close();
}

// Adds to the list without clearing it. With an empty folder the current one is searched and the
// names are returned without a folder.
void FindFiles(QStringList& list, const QString& folder, const QString& pattern, const QString& extension)
{
    const QString dir = IncludeTrailingBackslashTrimmed(folder);
    const QString filter = pattern + AddDotToExtension(extension);
    // Not case-sensitive, so ".seb" also finds "1234.SEB"; sorted, as Linux directories have no order.
    QDir d(dir.isEmpty() ? QStringLiteral(".") : dir, filter, QDir::Name | QDir::IgnoreCase,
           QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : d.entryList())
        list << dir + entry;
}

void ListFilesWithExtension(QStringList& list, const QString& folder, const QString& extension)
{
    FindFiles(list, folder, QStringLiteral("*"), extension);
}

bool FileExistsCheck(const QString& path)
{
    // QFileInfo follows symbolic links, so a link whose target is missing counts as no file.
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool ForceDeleteFile(const QString& path)
{
    // Deleting needs only the folder's permission on Linux; changing the file's mode first would
    // follow a symbolic link to its target.
    return QFile::remove(path);
}

QString GetProgramFolder()
{
    // applicationDirPath needs an application object; before one exists the path is taken from the
    // kernel's link to the running program.
    QString folder;
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return IncludeTrailingBackslashTrimmed(folder);
}

QString IncludeTrailingBackslashTrimmed(const QString& folder)
{
    const QString trimmed = TrimRight(folder);
    // An empty folder stays empty: adding "/" would turn a name relative to the current folder
    // into one at the root.
    if (trimmed.isEmpty() || trimmed.endsWith(u'/'))
        return trimmed;
    return trimmed + u'/';
}

QString ExcludeTrailingBackslashTrimmed(const QString& folder)
{
    QString trimmed = TrimRight(folder);
    // Only one separator is removed, so "/" becomes empty and "a//" becomes "a/".
    if (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed;
}

QString AddDotToExtension(const QString& extension)
{
    return extension.startsWith(u'.') ? extension : QStringLiteral(".") + extension;
}

namespace
{
// The position of the extension's dot (0-based), or -1: the last dot after the last separator.
int ExtensionDot(const QString& name)
{
    const int dot = name.lastIndexOf(u'.');
    // Comparing the two positions rejects a dot in a folder name: in "a.b/c" the dot is at 1 and
    // the separator at 3. In ".cfg" the dot at 0 counts, so the whole name is the extension.
    return dot > name.lastIndexOf(u'/') ? dot : -1;
}

QString WithoutExtension(const QString& name)
{
    const int dot = ExtensionDot(name);
    return dot < 0 ? name : name.left(dot);
}
} // namespace

// The extension is added as given: "data.txt" with "bak" becomes "databak", and an empty one
// removes the extension. ReplaceExtension supplies the dot.
QString ChangeExtension(const QString& name, const QString& extension)
{
    return WithoutExtension(name) + extension;
}

QString ReplaceExtension(const QString& name, const QString& extension)
{
    return WithoutExtension(name) + AddDotToExtension(extension);
}

QString ExtractFileName(const QString& name)
{
    // Without a separator lastIndexOf gives -1, so the cut starts at 0 and the whole name is
    // returned.
    return name.mid(name.lastIndexOf(u'/') + 1);
}

QString MoveFileNameToFolder(const QString& name, const QString& folder)
{
    return IncludeTrailingBackslashTrimmed(folder) + ExtractFileName(name);
}

QString ChangeFolderAndExtension(const QString& name, const QString& folder, const QString& extension)
{
    return MoveFileNameToFolder(ChangeExtension(name, extension), folder);
}

QString FileNameWithoutExtension(const QString& name)
{
    return WithoutExtension(ExtractFileName(name));
}

QString ExtractExtension(const QString& name)
{
    const int dot = ExtensionDot(name);
    return dot < 0 ? QString() : name.mid(dot);
}

// Finds the lowest free number, filling gaps, and creates nothing. With "report1.TXT" and
// "Report2.txt" present, "Report" and "txt" give 3.
int FirstFreeFileNumber(const QString& folder, const QString& base, const QString& extension)
{
    const QString dir = IncludeTrailingBackslashTrimmed(folder);
    const QString ext = AddDotToExtension(extension);
    // A name is taken by a file that differs from it only in case, too.
    const QStringList taken = QDir(dir.isEmpty() ? QStringLiteral(".") : dir)
                                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i) + ext;
        // The listing was read once before the loop; the second test asks the disk again for each
        // candidate.
        if (!taken.contains(name, Qt::CaseInsensitive) && !QFileInfo::exists(dir + name))
            return i;
    }
}

// Only joins the text: "." and ".." parts stay in the path, and the current folder is the one at
// the time of the call.
QString MakeAbsolutePath(const QString& path)
{
    if (path.startsWith(u'/'))
        return path;
    QString current = QDir::currentPath();
    if (!current.endsWith(u'/'))
        current += u'/';
    return current + path;
}
