#pragma once
// Reading of the older text record files: the record file (".SDF", or ".SD1" from meters that give PEF
// only) with its header line and one line per timeline item, and the companion day file (".DIF") with
// the header details, interpretation switches, exposures, comments, opinions, blows and days.
// Nothing writes these files any more.

#include <QString>
#include <QStringList>
#include <vector>

class IProcessUserMessage;
class TDemographic;
class TSerixCommentList;
class TSerixOpinionList;
class TSpirometryList;
class TTextFile;

// The parts of a record that the older files fill.
struct TOlderFileRecordParts {
    TDemographic& Header;
    TSpirometryList& Timeline;
    TSerixCommentList& Comments;
    TSerixOpinionList& Opinions;
};

// The file beside `name` with the same name and one of the extensions (".DIF", ".SDF", ...), whatever
// the case of the extension on disk; the extensions are tried in order, the exact case first. Empty
// when there is none.
QString FindCompanionFile(const QString& name, const QStringList& extensions);

// True when the upper-cased extension of the name is ".SD1".
bool IsSD1FileName(const QString& name);

// The header line and the item lines of an open record file. An unreadable date, time or code skips its
// line; a code without a kind or a time before 1900 raises and ends the load; an unreadable PEF drops
// its item with a message.
void ReadSDFItems(TOlderFileRecordParts& record, TTextFile& file, IProcessUserMessage& processor);

// Reads the day file of the record file `recordFileName` when there is one. Days that the file marks
// excluded and that lie inside the timeline add their offsets from the first date to `excludedDays`.
// A word where Yes/No or a three-state answer belongs, or a bad number, raises; what was read before
// stays.
void ReadDIF(TOlderFileRecordParts& record, const QString& recordFileName, IProcessUserMessage& processor,
             std::vector<int>& excludedDays);

// The record file's content and then its day file, as a load does before the record-level steps: the
// items, file version 0, the meter type of the file's kind, and the day file, whose errors become a
// message ("Unknown error when reading day data from .DIF file. ...") with what was read kept.
void ReadOlderFiles(TOlderFileRecordParts& record, TTextFile& file, const QString& recordFileName, bool isSD1,
                    IProcessUserMessage& processor, std::vector<int>& excludedDays);
