#pragma once
// The Micro Medical meter software's spreadsheet export (".WK1"), read through the spreadsheet client:
// A1 "Unit ID: " and the patient id, row 3 the patient's name, from row 6 the blows (column 1 date,
// column 2 time, columns 4 to 6 the values). The rows of one date and time are one blow group, and each
// group becomes one reading with the best values of its blows.

#include "DeviceServices.h"

#include <functional>

class TSpirometryRecord;
class TSpirometryRecordContainer;

class TMicroMedical : public IMicroMedical
{
public:
    static const QString NotAnExport;     // "Cell 'A1' does not contain the text 'Unit ID:'"
    static const QString UnexpectedError; // "Unexpected Error: ", followed by the message
    static const QString MeterName;       // "Micro Medical"
    static constexpr int FirstBlowRow = 6;

    // A progress bar of the main window when one is free.
    struct TProgress {
        std::function<void(int min, int max)> Start;
        std::function<void()> Step;
        std::function<void()> Finish;
    };

    explicit TMicroMedical(TProgress progress = {});

    // On success one entry: the record's title with dates and its container, which the list's owner then
    // owns. Any failure goes to the processor with the remembered text "error" and gives no record.
    void Import(const QString& fileName, TStringList& records, TSpecificComObject& spreadsheet,
                const std::shared_ptr<IProcessUserMessage>& messages) override;

    // Raises on a failure of the spreadsheet or the record.
    void ReadFile(const QString& fileName, TStringList& records, TSpecificComObject& spreadsheet,
                  IProcessUserMessage& messages, std::unique_ptr<TSpirometryRecordContainer>& container);
    static bool CheckUnitIdCell(TSpecificComObject& spreadsheet, IProcessUserMessage& messages);
    void ReadHeader(const QString& fileName, TSpirometryRecord& record, TSpecificComObject& spreadsheet);
    void ReadBlowGroups(TSpirometryRecord& record, TSpecificComObject& spreadsheet);

private:
    void Step() const;

    TProgress FProgress;
};
