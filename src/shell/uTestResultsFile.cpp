/*
 * Reads the correct values of an analysis test one after another, so the caller must ask for them
 * in the order the file holds them. The constructor opens the file and changes the field
 * separators, which stay changed until the destructor runs. A value asked for when nothing is left
 * sets a flag that stays set, so a caller can make its reads first and ask once afterwards whether
 * the file was too short.
 */
#include "uTestResultsFile.h"

#include "sxstrings.h"

#include <QRegularExpression>

TTestResultsFile::TTestResultsFile(const QString& fileName)
{
    OpenTextForReading(FFile, fileName);
    // The separators are kept outside this object, so other field reads use them too while it
    // lives.
    FieldSeparators() = QStringLiteral("\t\r\n");
}

TTestResultsFile::~TTestResultsFile()
{
    InitFieldSeparators();
    // An exception leaving a destructor would end the program, so a failed close is dropped.
    try {
        FFile.Close();
    } catch (...) {
    }
}

void TTestResultsFile::NoteRead()
{
    // The test itself moves past white space, line ends included, which suits numbers because they
    // may stand on a later line.
    if (AtEndOfFile())
        FEndedEarly = true;
}

bool TTestResultsFile::AtEndOfFile()
{
    while (!FFile.Eof() && FFile.PeekChar() <= u' ')
        FFile.ReadChar();
    return FFile.Eof();
}

Extended TTestResultsFile::ReadReal()
{
    NoteRead();
    return FFile.ReadFloatNumber();
}

qint32 TTestResultsFile::ReadInteger()
{
    NoteRead();
    return FFile.ReadIntegerNumber();
}

void TTestResultsFile::EndOfLine()
{
    FFile.SkipLine();
}

QString TTestResultsFile::ReadTextLine()
{
    // Tested without skipping, since an empty line is a value here and must not be swallowed.
    if (FFile.Eof())
        FEndedEarly = true;
    return FFile.ReadLine();
}

QString TTestResultsFile::ReadField()
{
    if (FFile.Eof())
        FEndedEarly = true;
    return ::ReadField(FFile);
}

bool TTestResultsFile::ReadYesNo()
{
    if (FFile.Eof())
        FEndedEarly = true;
    return ReadKeywordChoice(FFile, QStringLiteral("Yes"), QStringLiteral("No"));
}

T3S TTestResultsFile::ReadThreeState()
{
    // Compared exactly, unlike ReadYesNo: "yes" or an empty field raises.
    const QString field = ReadField();
    if (field == QLatin1String("Not Sure"))
        return T3SNotSure;
    if (field == QLatin1String("Yes"))
        return T3SYes;
    if (field == QLatin1String("No"))
        return T3SNo;
    throw EVornFileException(
        QStringLiteral("\"Not Sure\", \"Yes\" or \"No\" expected, \"%1\" found").arg(field));
}

Extended TTestResultsFile::ReadRealField()
{
    // An empty or blank field counts as 0, while other text that is no number raises.
    const QString field = Trim(ReadField());
    if (field.isEmpty())
        return 0;
    Extended value;
    if (!TryStrToFloat(field, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(field));
    return value;
}

TDateTime TTestResultsFile::ReadDateTime()
{
    NoteRead();
    return ReadDateTimeField(FFile);
}

TDateTime TTestResultsFile::ReadTime()
{
    NoteRead();
    return ReadTimeField(FFile);
}

TDateTime TTestResultsFile::ReadDateLine()
{
    return StrToDateDMY(ReadTextLine());
}

bool TTestResultsFile::AtEndOfLine()
{
    while (!FFile.Eoln() && (FFile.PeekChar() == u'\t' || FFile.PeekChar() == u' '))
        FFile.ReadChar();
    // The line end is left unread, so EndOfLine is still needed to reach the next line.
    return FFile.Eoln();
}

TDateTime StrToDateDMY(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    TDateTime date = 0, time = 0;
    if (m.hasMatch()) {
        int year = m.captured(3).toInt();
        // The number of digits decides, not the value: "49" becomes 2049 and "50" becomes 1950,
        // but "0049" stays year 49.
        if (m.captured(3).size() <= 2)
            year += year < 50 ? 2000 : 1900;
        // Parts left out convert to 0, so "31/12/99 8:05" gives 31 December 1999, 08:05:00. A date
        // or time that cannot be encoded falls through to the exception.
        if (TryEncodeDate(year, m.captured(2).toInt(), m.captured(1).toInt(), date) &&
            (m.captured(4).isEmpty() ||
             TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), 0, time)))
            return date + time;
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}
