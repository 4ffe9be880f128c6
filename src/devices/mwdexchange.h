#pragma once
// The exchange file of the Mini Wright Digital meter program: one XML document whose root "Error" or
// "Message" holds a text to show, and whose root of any other name is a download: each child "Reading"
// holds "pef", "fev1" and "dateandtime" (dd/mm/yyyy hh:nn:ss).

#include "sxdatetime.h"

#include <QString>

#include <functional>

class TSpirometryRecord;
class TXmlDocument;

struct TMwdTexts {
    static QString CannotRead(); // followed by the path in double quotes
    static QString NoValues();
    static QString InvalidDateTime(); // followed by the text
    static QString Loaded();          // followed by the number of the reading
    static QString Converted();       // between the number loaded and the number of readings
};

struct TMwdReadState {
    // The earliest time of the readings found, loaded or already present; 0 when none.
    TDateTime EarliestTime = 0;
    // A line of the results list, and a message shown to the user.
    std::function<void(const QString&)> AddResult;
    std::function<void(const QString&)> ShowMessage;
};

// Loads the file; when that fails, shows the cannot-read message and leaves the document empty.
bool LoadMwdExchangeFile(const QString& fileName, TXmlDocument& document, TMwdReadState& state);

// A download into the record: readings already in the record (within a second) are listed and passed
// over. Ends with the message of the number loaded out of the number of readings; an "Error" root shows
// its text instead.
void ReadMeterProgramReadings(const QString& fileName, TSpirometryRecord& record, TMwdReadState& state);

// The answer to clearing the meter's memory: the text of an "Error" or "Message" root is shown.
void ReadMeterProgramMessages(const QString& fileName, TMwdReadState& state);
