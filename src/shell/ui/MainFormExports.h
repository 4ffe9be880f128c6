#pragma once
// The main window's exports of the open records: comma-separated text files of blows, readings, blow
// summaries and demographics, and the pre/post-shift and study sheets of the spreadsheet program. Text
// files are written whole: a failure leaves an earlier file as it was. Main thread only.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class IProcessUserMessage;
class TCalculateSerix2bScore;
class TSpecificComObject;
class TSpirometryRecordReadOnly;
class TTextFile;
class TVornProgressBar;

struct TExportTexts {
    static QString Success();           // "Success"
    static QString Failure();           // "Failure"
    static QString Cancelled();         // "Cancelled"
    static QString ErrorOpeningExcel(); // "Error opening Excel ", followed by the message
};

// A free text of a line: as it is, or, when it holds a comma, a double quote or a line break, in double
// quotes with each double quote inside made a single quote.
QString ExportField(const QString& text);
// Always in double quotes, each double quote inside made a single quote.
QString QuotedExportText(const QString& text);

// Writes one record's lines with its analysis.
using TExportRowWriter = std::function<void(TTextFile& file, const TSpirometryRecordReadOnly& record,
                                            const TCalculateSerix2bScore& score)>;

struct TExportWriter {
    QString Heading;
    TExportRowWriter Row;
};

// One line per blow of every reading with more than one blow.
TExportWriter BlowExportWriter();
// One line per reading, five PEF and five FEV1 cells each.
TExportWriter ReadingExportWriter();
// One line per record: the variability of the blows of its readings.
TExportWriter SummaryExportWriter();

// Analyses the record with its own interpretation settings; the messages go to the sink, or, with none,
// to a message window of its own.
void AnalyseRecordForExport(const TSpirometryRecordReadOnly& record, TCalculateSerix2bScore& score,
                            IProcessUserMessage* sink);

// Writes the heading and each record's lines to the file, in the order given, and answers the text to
// show: "Success", or "Failure" when anything failed (the file is then left as it was).
QString ExportRecordsToFile(const QString& fileName,
                            const std::vector<const TSpirometryRecordReadOnly*>& records,
                            const TExportWriter& writer, IProcessUserMessage* sink = nullptr);

// The heading of the one-line-per-record export: 51 record columns, 103 analysis columns, then the
// supplemental names in double quotes; each followed by ",".
QString DemographicsExportHeading(const QStringList& supplementalNames);
// A record's line under that heading, without the line break.
QString DemographicsExportLine(const TSpirometryRecordReadOnly& record, const TCalculateSerix2bScore& score,
                               const QStringList& supplementalNames);
// The whole export, one line per record while the bar (when given) is not cancelled: "Success",
// "Cancelled" (the lines written so far are kept) or "Failure" (the file is left as it was).
QString ExportDemographicsToFile(const QString& fileName,
                                 const std::vector<const TSpirometryRecordReadOnly*>& records,
                                 TVornProgressBar* bar, IProcessUserMessage* sink = nullptr);

// The pre/post-shift rows of the records, from row 2 of the active sheet, under the heading in row 1.
void WritePrePostShiftSheet(TSpecificComObject& sheet,
                            const std::vector<const TSpirometryRecordReadOnly*>& records);

// The whole "Pre Post Shift" export: the program started hidden, a workbook with that sheet, the rows,
// then the program shown; the workbook stays open for the user. A failure while writing goes on to the
// caller.
void ExportPrePostShiftTo(TSpecificComObject& program,
                          const std::vector<const TSpirometryRecordReadOnly*>& records);

// Starts the program and hides it; a failure raises "Error opening Excel " with the failure's message.
void StartSpreadsheetHidden(TSpecificComObject& program);

// The study sheet "Data": a row per patient (full name and patient id) with the patient's records
// combined and split into the study's three fixed periods; records marked by their record-screen
// information only add that text. Messages of the analyses go to the sink, or with none to a message
// window.
void WriteStudySheet(TSpecificComObject& sheet, const std::vector<const TSpirometryRecordReadOnly*>& records,
                     IProcessUserMessage* sink = nullptr);
// The whole export, started, written and shown as the pre/post-shift one.
void ExportStudySheetTo(TSpecificComObject& program,
                        const std::vector<const TSpirometryRecordReadOnly*>& records,
                        IProcessUserMessage* sink = nullptr);
