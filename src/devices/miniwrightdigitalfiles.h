#pragma once
// The pair of export files of the Mini Wright Digital meter's software, side by side:
// "Demographic.csv" (a header line, then id, family name, first name, date of birth dd/mm/yyyy, sex "1"
// female or "0" male, height in whole centimetres) and "Sessions.csv" (a header line, then id, date
// dd/mm/yyyy, time hh:nn, FEV1, PEF). One record per patient line; the user chooses the patients.

#include "sxdatetime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IProcessUserMessage;
class IProcessUserMessageNestable;
class TSpirometryRecordContainer;
class TStringList;

struct TMiniWrightDigitalTexts {
    static QString UnknownPatient(); // followed by the id
    static QString InvalidReading(); // followed by the line
    static QString Cancelled();
    static QString Unexpected(); // followed by the message
};

// Dates as d/m/yyyy, times of day as h:n or h:n:s (whole numbers between the separators), and both with
// blanks between them; false for text that is none, or a date before 1900.
bool TryReadDayMonthYear(const QString& text, TDateTime& date);
bool TryReadTimeOfDay(const QString& text, TDateTime& time);
bool TryReadDateAndTime(const QString& text, TDateTime& dateTime);
// A number with "." that a single-precision value holds finitely.
bool TryReadMeterValue(const QString& text, float& value);

// Shows the names, all offered checked; fills chosen (one flag per name) and answers false for a cancel.
using TChooseMiniWrightPatients = std::function<bool(const QStringList& names, QList<bool>& chosen)>;

class TMiniWrightDigitalFiles
{
public:
    TMiniWrightDigitalFiles();
    ~TMiniWrightDigitalFiles();
    TMiniWrightDigitalFiles(const TMiniWrightDigitalFiles&) = delete;
    TMiniWrightDigitalFiles& operator=(const TMiniWrightDigitalFiles&) = delete;

    // Reads both files and appends each chosen patient's record (its title with dates, its container as
    // the entry's object, owned by the list's owner from then on), the last patient line first. Each
    // chosen record has a child processor of its own, made in that order, for its unreadable readings.
    // A cancel reports "Cancelled by user" with "error" and appends nothing; a file that cannot be read
    // reports "Unexpected Error: " + message and raises again.
    void Import(const QString& demographicFileName, const QString& sessionsFileName, TStringList& records,
                const std::shared_ptr<IProcessUserMessageNestable>& processor,
                const TChooseMiniWrightPatients& choose);

    // The steps of Import. Raises EInOutError when the file cannot be opened.
    void ReadDemographicFile(const QString& fileName);
    const QStringList& GetNames() const { return FNames; }
    int GetRecordCount() const;
    void ReadSessionsFile(const QString& fileName, IProcessUserMessage& processor);
    void HandOutRecords(TStringList& records);

private:
    struct TPatient;
    int IndexOfPatientID(const QString& id) const;

    std::vector<TPatient> FRecords;
    QStringList FNames;
};
