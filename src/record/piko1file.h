#pragma once
// The text export of the Piko-1 meter (".PK1"): a line of comma-separated column names among which
// "Date/Time", "PEF" and "FEV1" are found, then one line per blow with its time as dd/mm/yyyy hh:nn.

#include <QString>

class IProcessUserMessage;
class TSpirometryRecord;
class TTextFile;

// Reads an export open for reading into the record: each blow becomes a reading of PEF and FEV1, the
// meter type becomes "Ferraris Piko-1", all in one update bracket of the record. Lines that hold no blow
// are reported ("Invalid blow found in file: " + line) and passed over, empty ones silently; missing
// columns are reported with the remembered text "error". Raises only what the file or the record raise.
void ReadPiko1File(TTextFile& file, TSpirometryRecord& record, IProcessUserMessage& processor);

struct TPiko1Texts {
    static QString MissingColumns();
    static QString InvalidBlow(); // followed by the line
};
