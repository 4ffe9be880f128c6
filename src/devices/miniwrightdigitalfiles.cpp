/*
 * Turns the two export files into spirometry records. Each demographic line becomes a record in
 * FRecords with its name at the same position in FNames; the session lines are then added as
 * readings to the record with the same patient id, and HandOutRecords completes the chosen records
 * and passes them to the caller's list. The demographic file has to be read first, because a
 * session line can only find a record that exists. Each record stays between BeginUpdate and
 * EndUpdate from its creation until it is handed out or destroyed. The text readers answer false
 * instead of raising, which leaves the reaction to their callers.
 */
#include "miniwrightdigitalfiles.h"

#include "Demographic.h"
#include "FileIO.h"
#include "SerixConstants.h"
#include "Strings.h"
#include "sxstringlist.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "vornlists.h"

#include <cmath>
#include <limits>

QString TMiniWrightDigitalTexts::UnknownPatient()
{
    return QStringLiteral("Reading found for unknown patient with ID: ");
}
QString TMiniWrightDigitalTexts::InvalidReading()
{
    return QStringLiteral("Invalid reading found: ");
}
QString TMiniWrightDigitalTexts::Cancelled()
{
    return QStringLiteral("Cancelled by user");
}
QString TMiniWrightDigitalTexts::Unexpected()
{
    return QStringLiteral("Unexpected Error: ");
}

namespace
{
const QString ErrorText = QStringLiteral("error");

// Whole numbers of at most `digits` digits between the separators, `minimum` to `maximum` of them.
bool ReadParts(const QString& text, QChar separator, int minimum, int maximum, int digits, QList<int>& parts)
{
    // Only outer blanks are removed and empty pieces are kept, so "1//2020" gives three pieces and
    // fails below on the empty one.
    const QStringList pieces = Trim(text).split(separator);
    if (pieces.size() < minimum || pieces.size() > maximum)
        return false;
    for (const QString& piece : pieces) {
        // The digit limit also keeps toInt below from overflowing. On failure, parts may already
        // hold the earlier pieces.
        if (piece.isEmpty() || piece.size() > digits)
            return false;
        // Only plain digits pass, so a sign or a blank inside a piece, as in "+5" or "1 /2", is
        // refused.
        for (QChar c : piece)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        parts << piece.toInt();
    }
    return true;
}

// Each line after the header line, split into its fields; empty lines are passed over.
template <class F> void ForEachDataLine(const QString& fileName, F&& handle)
{
    TTextFile file;
    file.OpenForReading(fileName);
    // An empty file has no header line to skip.
    if (!file.Eof())
        file.SkipLine();
    while (!file.Eof()) {
        const QString line = file.ReadLine();
        if (Trim(line).isEmpty())
            continue;
        QStringList fields;
        ParseCSVLine(line, fields);
        handle(line, fields);
    }
}

QString Field(const QStringList& fields, int index)
{
    // A missing field reads as empty text, which the date and time readers refuse, so a short line
    // ends up like an unreadable one.
    return index < fields.size() ? fields.at(index) : QString();
}
} // namespace

bool TryReadDayMonthYear(const QString& text, TDateTime& date)
{
    QList<int> parts;
    // The parts come as day, month, year: "5/3/2021" gives 5, 3, 2021. The lower limit also
    // refuses short years such as "5/3/21", which would otherwise be the year 21.
    return ReadParts(text, QLatin1Char('/'), 3, 3, 4, parts) && parts[2] >= 1900 &&
           TryEncodeDate(parts[2], parts[1], parts[0], date);
}

bool TryReadTimeOfDay(const QString& text, TDateTime& time)
{
    QList<int> parts;
    // Seconds that are not given count as 0, so "9:05" is 9:05:00.
    return ReadParts(text, QLatin1Char(':'), 2, 3, 2, parts) &&
           TryEncodeTime(parts[0], parts[1], parts.size() > 2 ? parts[2] : 0, 0, time);
}

bool TryReadDateAndTime(const QString& text, TDateTime& dateTime)
{
    // Several blanks between date and time count as one. A date alone is accepted and means
    // midnight, as time keeps its 0.
    const QStringList pieces = Trim(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    TDateTime date = 0, time = 0;
    if (pieces.isEmpty() || pieces.size() > 2 || !TryReadDayMonthYear(pieces[0], date) ||
        (pieces.size() == 2 && !TryReadTimeOfDay(pieces[1], time)))
        return false;
    dateTime = date + time;
    return true;
}

bool TryReadMeterValue(const QString& text, float& value)
{
    double number;
    // Text such as "1e39" is a valid double but too large for a float; it is refused and value
    // stays as it was.
    if (!TryStrToFloat(text, number) || !std::isfinite(float(number)) ||
        std::fabs(number) > std::numeric_limits<float>::max())
        return false;
    value = float(number);
    return true;
}

// One demographic line. Record owns the container until HandOutRecords gives it away. Chosen
// starts as true, so the steps also work without Import, and Messages is null until Import makes a
// child for a chosen patient.
struct TMiniWrightDigitalFiles::TPatient {
    std::unique_ptr<TSpirometryRecordContainer> Record;
    bool Chosen = true;
    IProcessUserMessageNestablePtr Messages;

    TSpirometryRecord* Editable() const { return Record->GetEditable(); }
};

TMiniWrightDigitalFiles::TMiniWrightDigitalFiles() = default;

TMiniWrightDigitalFiles::~TMiniWrightDigitalFiles()
{
    // The records still here were not chosen or were left behind by a cancel or an exception;
    // their BeginUpdate is still open.
    for (TPatient& patient : FRecords)
        patient.Editable()->EndUpdate();
}

void TMiniWrightDigitalFiles::Import(const QString& demographicFileName, const QString& sessionsFileName,
                                     TStringList& records,
                                     const std::shared_ptr<IProcessUserMessageNestable>& processor,
                                     const TChooseMiniWrightPatients& choose)
{
    try {
        ReadDemographicFile(demographicFileName);
        QList<bool> chosen(FNames.size(), true);
        if (!choose(FNames, chosen)) {
            processor->ProcessMessage(QString(), TMiniWrightDigitalTexts::Cancelled(), QString());
            processor->AddRememberedText(ErrorText);
            return;
        }
        // Made in the order the records are handed out, so that the loader finds each record's own
        // messages at its position.
        for (int i = int(FRecords.size()) - 1; i >= 0; --i) {
            // The callback may return a shorter list; a patient without a flag counts as not
            // chosen.
            FRecords[i].Chosen = i < chosen.size() && chosen[i];
            if (FRecords[i].Chosen)
                FRecords[i].Messages = processor->CreateChild(FNames[i]);
        }
        // The main processor takes the lines whose id belongs to no patient, as these have no
        // child.
        ReadSessionsFile(sessionsFileName, *processor);
        HandOutRecords(records);
    } catch (const std::exception& e) {
        // The module's own exceptions carry their text in Message(); others only offer what().
        const auto* own = dynamic_cast<const Exception*>(&e);
        processor->ProcessMessage(QString(),
                                  TMiniWrightDigitalTexts::Unexpected() +
                                      (own ? own->Message() : QString::fromUtf8(e.what())),
                                  QString());
        throw;
    }
}

void TMiniWrightDigitalFiles::ReadDemographicFile(const QString& fileName)
{
    ForEachDataLine(fileName, [this](const QString&, const QStringList& fields) {
        TPatient patient;
        patient.Record = std::make_unique<TSpirometryRecordContainer>();
        TSpirometryRecord* record = patient.Editable();
        record->BeginUpdate();
        // Stored before the fields are read, so that even a short line has its record. The pointer
        // taken above stays valid, because the move passes on the container without copying it.
        FRecords.push_back(std::move(patient));
        TDemographic* header = record->GetDemographic();
        header->SetMeterType(mtMiniWrightDigital);
        // Fields in order; a missing one leaves the rest unset.
        auto readFields = [&] {
            if (fields.size() < 1)
                return;
            header->SetPatientID(fields[0]);
            if (fields.size() < 2)
                return;
            header->SetFamilyName(fields[1]);
            if (fields.size() < 3)
                return;
            header->SetFirstName(fields[2]);
            TDateTime dob;
            if (TryReadDayMonthYear(Field(fields, 3), dob))
                header->SetDOB(dob);
            if (fields.size() < 5)
                return;
            const QString sex = Trim(fields[4]);
            // Text other than "0" or "1", including an empty field, gives an unknown sex.
            header->SetSex(sex == QLatin1String("1")   ? sexFemale
                           : sex == QLatin1String("0") ? sexMale
                                                       : sexUnknown);
            qint32 height;
            // "172" becomes 1.72; text that is no whole number leaves the height unset.
            if (TryStrToInt(Field(fields, 5), height))
                header->SetHeight(float(height) / 100);
        };
        try {
            readFields();
        } catch (const Exception&) {
            // The record keeps what was set.
        }
        // Outside the try, so that a line whose fields failed still adds a name and FNames keeps
        // step with FRecords.
        FNames << record->GetDemographic()->GetFullName();
    });
}

int TMiniWrightDigitalFiles::GetRecordCount() const
{
    return int(FRecords.size());
}

int TMiniWrightDigitalFiles::IndexOfPatientID(const QString& id) const
{
    // The ids are compared exactly, with case and blanks. When two lines share an id, the first
    // one gets the readings.
    for (int i = 0; i < int(FRecords.size()); ++i)
        if (FRecords[i].Record->GetRecordReadOnly()->GetDemographic()->GetPatientID() == id)
            return i;
    return -1;
}

void TMiniWrightDigitalFiles::ReadSessionsFile(const QString& fileName, IProcessUserMessage& processor)
{
    ForEachDataLine(fileName, [&](const QString& line, const QStringList& fields) {
        const QString id = Field(fields, 0);
        const int index = IndexOfPatientID(id);
        if (index < 0) {
            processor.ProcessMessage(QString(), TMiniWrightDigitalTexts::UnknownPatient() + id, QString());
            return;
        }
        TPatient& patient = FRecords[index];
        if (!patient.Chosen)
            return;
        TDateTime date, time;
        float fev1, pef;
        if (TryReadDayMonthYear(Field(fields, 1), date) && TryReadTimeOfDay(Field(fields, 2), time) &&
            TryReadMeterValue(Field(fields, 3), fev1) && TryReadMeterValue(Field(fields, 4), pef)) {
            try {
                // The values pair with the types by position; the file has FEV1 before PEF, the
                // call has them the other way round.
                patient.Editable()->AddReading(date + time, {rtPEF, rtFEV1}, {pef, fev1});
                return;
            } catch (const Exception&) {
            }
        }
        // Reached by unreadable fields as well as by a reading the record refused with an
        // exception. Without a child, as when this step is called outside Import, the given
        // processor takes the message.
        IProcessUserMessage& messages = patient.Messages ? *patient.Messages : processor;
        messages.ProcessMessage(QString(), TMiniWrightDigitalTexts::InvalidReading() + line, QString());
    });
}

void TMiniWrightDigitalFiles::HandOutRecords(TStringList& records)
{
    // Going backwards keeps the positions still to be visited valid when an entry is erased.
    // FNames is not shortened along with it.
    for (int i = int(FRecords.size()) - 1; i >= 0; --i) {
        TPatient& patient = FRecords[i];
        if (!patient.Chosen)
            continue;
        TSpirometryRecord* record = patient.Editable();
        TDemographic* header = record->GetDemographic();
        // Without a date of birth or a reading there is no age to set.
        if (header->GetDOBEntered() && record->GetTimeline()->GetCount() > 0)
            record->UpdateAgeFromDOB();
        // Follows the age update, because predicted values depend on age.
        if (header->CanCalculatePredicteds())
            header->CalculatePredicteds();
        record->EndUpdate();
        record->SetNeedsSaving(true);
        // Ownership is released only after the list has taken the entry, so an exception from
        // AddObject does not leak the container.
        records.AddObject(record->GetTitleWithDates(), patient.Record.get());
        patient.Record.release();
        // The emptied entry has to go, since the destructor would otherwise use its null Record.
        FRecords.erase(FRecords.begin() + i);
    }
}
