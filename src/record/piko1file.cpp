/*
 * Turns the lines of a meter's text export into readings on a record's timeline. Lines are joined
 * into one header until a line has a valid time in the Date/Time column; that line is the first
 * blow, and the ones after it are parsed one at a time. Missing columns and unreadable lines go to
 * the message processor and do not stop the import. The whole run lies between BeginUpdate and
 * EndUpdate of the record, and the bracket is closed on the exception path too.
 */
#include "piko1file.h"

#include "Demographic.h"
#include "FileIO.h"
#include "SerixConstants.h"
#include "Strings.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"

#include <cmath>

QString TPiko1Texts::MissingColumns()
{
    return QStringLiteral("This pk1 file is not formatted in a way that Serix can handle. It is lacking the "
                          "column \"Date/Time\", \"PEF\" or \"FEV1\".");
}

QString TPiko1Texts::InvalidBlow()
{
    return QStringLiteral("Invalid blow found in file: ");
}

namespace
{
const QString DateTimeColumn = QStringLiteral("Date/Time");
const QString PEFColumn = QStringLiteral("PEF");
const QString FEV1Column = QStringLiteral("FEV1");

// A line is held with a comma after it, so that its last field ends like every other.
QString Held(const QString& line)
{
    return line + QLatin1Char(',');
}

// The field at a column (pieces between commas, counted from 0); false when the line is too short to
// hold it or the column is missing.
bool FieldAt(const QString& held, int column, QString& field)
{
    // A column still at -1, its value when the header lacks the name, is refused here, so callers
    // pass TColumns entries on without testing them.
    if (column < 0 || column >= held.size() - 1)
        return false;
    field = GetDelimitedField(held, QLatin1Char(','), column);
    return true;
}

bool ReadWhole(const QString& field, int start, int count, int& value)
{
    return TryStrToInt(Copy(field, start, count), value);
}

// dd/mm/yyyy hh:nn at fixed places, seconds 0.
bool ReadTime(const QString& field, TDateTime& time)
{
    int day, month, year, hour, minute;
    // Positions count from 1: in "05/03/2009 14:30" the day is at 1, the month at 4, the year at
    // 7, the hour at 12 and the minute at 15. The separators are not looked at.
    if (!ReadWhole(field, 1, 2, day) || !ReadWhole(field, 4, 2, month) || !ReadWhole(field, 7, 4, year) ||
        !ReadWhole(field, 12, 2, hour) || !ReadWhole(field, 15, 2, minute))
        return false;
    TDateTime date, clock;
    // Parts can be whole numbers and still be no date or time, such as month 13 or hour 25.
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, 0, 0, clock))
        return false;
    time = date + clock;
    return true;
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The first `width` characters of the field as a number. A cut between two digits of the whole part
// would give a value ten times too small ("1000" as 100), so such a field holds no value.
bool ReadCutValue(const QString& field, int width, Single& value)
{
    const QString cut = field.left(width);
    const bool inWholePart =
        !cut.contains(QLatin1Char('.')) && !cut.contains(QLatin1Char('e')) && !cut.contains(QLatin1Char('E'));
    // With width 3, "450" fits whole and "450.5" is cut just before its point, so both give 450,
    // while "1000" is refused. With width 4, "3.456" becomes "3.45", where the lost digit costs
    // only precision.
    if (inWholePart && field.size() > width && cut.size() == width && IsDigit(cut.back()) &&
        IsDigit(field.at(width)))
        return false;
    long double number;
    if (!TryStrToFloat(cut, number))
        return false;
    value = static_cast<Single>(number);
    // A short text can still be too large for a Single, such as "9e99". The value has been written
    // by then, so callers may use it only after true.
    return std::isfinite(value);
}

// Places of the columns in a line, counted from 0; -1 means not found.
struct TColumns {
    int DateTime = -1;
    int PEF = -1;
    int FEV1 = -1;
};

TColumns FindColumns(const QString& header)
{
    QStringList names;
    SplitIntoTokens(header, QStringLiteral(","), QString(), names);
    TColumns columns;
    for (int i = 0; i < names.size(); ++i) {
        // The first match wins, so a repeated column name does not move the column.
        if (columns.DateTime < 0 && SameText(names[i], DateTimeColumn))
            columns.DateTime = i;
        if (columns.PEF < 0 && SameText(names[i], PEFColumn))
            columns.PEF = i;
        if (columns.FEV1 < 0 && SameText(names[i], FEV1Column))
            columns.FEV1 = i;
    }
    return columns;
}

bool IsFirstDataLine(const QString& held, const TColumns& columns)
{
    QString field;
    TDateTime time;
    // The time "dd/mm/yyyy hh:nn" takes 16 characters. Only the time is tested, so a line with a
    // bad PEF still ends the header and is then reported by ReadBlow.
    return FieldAt(held, columns.DateTime, field) && field.size() >= 16 && ReadTime(field, time);
}

void ReadBlow(const QString& line, const TColumns& columns, TSpirometryRecord& record,
              IProcessUserMessage& processor)
{
    if (Trim(line).isEmpty())
        return;
    const QString held = Held(line);
    QString timeField, pefField, fev1Field;
    TDateTime time;
    Single pef, fev1;
    // The chain stops at the first failure, and the locals have no value until their link has
    // succeeded; they are used only when the whole chain is true.
    bool read = FieldAt(held, columns.DateTime, timeField) && ReadTime(timeField, time) &&
                FieldAt(held, columns.PEF, pefField) && ReadCutValue(pefField, 3, pef) &&
                FieldAt(held, columns.FEV1, fev1Field) && ReadCutValue(fev1Field, 4, fev1);
    if (read) {
        // A reading the record refuses is reported like an unreadable line, and the import goes
        // on.
        try {
            record.GetTimeline()->AddReading(time, 1, {quint8(0), quint8(1)}, {pef, fev1}, {});
        } catch (const Exception&) {
            read = false;
        }
    }
    if (!read)
        processor.ProcessMessage(QString(), TPiko1Texts::InvalidBlow() + held, QString());
}
} // namespace

void ReadPiko1File(TTextFile& file, TSpirometryRecord& record, IProcessUserMessage& processor)
{
    record.BeginUpdate();
    try {
        QString header;
        TColumns columns;
        QString firstLine;
        bool dataFound = false;
        while (!file.Eof()) {
            const QString line = file.ReadLine();
            // Looked up again on each pass because the header grows. Lines are joined with nothing
            // between them, so a name broken over two lines, "Date/" and "Time", becomes whole.
            columns = FindColumns(header);
            if (columns.DateTime >= 0 && IsFirstDataLine(Held(line), columns)) {
                firstLine = line;
                dataFound = true;
                break;
            }
            header += Trim(line);
        }
        // The last line joined the header after the last lookup; without this one, a file of only
        // a header line would be reported as lacking its columns.
        if (!dataFound)
            columns = FindColumns(header);
        if (columns.DateTime < 0 || columns.PEF < 0 || columns.FEV1 < 0) {
            processor.ProcessMessage(QString(), TPiko1Texts::MissingColumns(), QString());
            processor.AddRememberedText(QStringLiteral("error"));
        }
        if (dataFound) {
            ReadBlow(firstLine, columns, record, processor);
            while (!file.Eof())
                ReadBlow(file.ReadLine(), columns, record, processor);
        }
        record.GetDemographic()->SetMeterType(mtFerrarisPiko1);
    } catch (...) {
        record.EndUpdate();
        throw;
    }
    record.EndUpdate();
}
