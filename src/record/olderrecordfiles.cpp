/*
 * Loads a record from its older text form: a main file with a header line and one line per item,
 * and an optional companion ".DIF" file with details and day data. The main file is read first,
 * because blocks in the companion name readings by timeline index and days by their distance from
 * the first date. The companion holds a section of keyed lines, then named blocks. The readers
 * fill a TOlderFileRecordParts made from the record's own parts and report many damaged entries
 * instead of stopping. LoadSDF ties this together and finishes with the steps that need both
 * files.
 */
#include "olderrecordfiles.h"

#include "Demographic.h"
#include "FileIO.h"
#include "FileIOforVornVars.h"
#include "SerixAgent.h"
#include "SerixComment.h"
#include "SerixConstants.h"
#include "SerixOpinion.h"
#include "interpretation.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "workexposures.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <optional>

namespace
{

void Report(IProcessUserMessage& processor, const QString& text)
{
    processor.ProcessMessage(QString(), text, QString());
}

// ---------------------------------------------------------------------------------------------------
// Record file

// One item line, read on its own so that a damaged line never reaches into the next one.
void ReadItemLine(TOlderFileRecordParts& record, const QString& fileName, const QString& text,
                  IProcessUserMessage& processor)
{
    TTextFile line;
    line.OpenForReadingText(fileName, text);
    TDateTime date, time;
    qint32 code;
    try {
        date = ReadDateField(line);
        time = ReadTimeField(line);
        code = ReadInteger(line);
    } catch (const Exception&) {
        // A line without a readable date, time and code is dropped without a message; only a
        // failure in the item's own text, further down, is reported.
        return;
    }
    // The code decides which kind of item is made. This call stands outside both try blocks, so an
    // exception from it ends the load of the main file.
    std::unique_ptr<TSpirometryContainer> item = TSpirometryContainer::FactoryCreateFromSDFCode(code);
    // The date counts whole days and the time is a fraction of a day: 36000 and 0.25 give six in
    // the morning of day 36000.
    item->SetDateTime(date + time);
    try {
        item->GetEditable()->ReadFromText(line);
    } catch (const Exception& e) {
        Report(processor, e.Message() + QStringLiteral(". This occurred while reading an SDF/SD1 record."));
        return;
    }
    // The item joins the timeline only after its text was read in full, so a half-read item is
    // destroyed and never takes up an index.
    record.Timeline.AddItem(std::move(item));
}

// ---------------------------------------------------------------------------------------------------
// Day file: the special section

bool ReadYesNo(TTextFile& file)
{
    const bool value = ReadKeywordChoice(file, QStringLiteral("Yes"), QStringLiteral("No"));
    // Drops what is left of the line, so that the next key is read from the start of a line. The
    // readers below do the same.
    SkipLine(file);
    return value;
}

T3S ReadTriState(TTextFile& file)
{
    const T3S value = ReadT3S(file);
    SkipLine(file);
    return value;
}

qint32 ReadIntegerLine(TTextFile& file)
{
    const qint32 value = ReadIntegerOrZero(file);
    SkipLine(file);
    return value;
}

Extended ReadNumberLine(TTextFile& file)
{
    const Extended value = ReadFloatOrZero(file);
    SkipLine(file);
    return value;
}

QString ReadTextLine(TTextFile& file)
{
    return Trim(ReadRestOfLine(file));
}

// The reading type whose short name, upper-cased, followed by the suffix, is the key.
std::optional<TReadingType> ReadingTypeOfKey(const QString& key, const QString& prefix, const QString& suffix)
{
    if (!key.startsWith(prefix) || !key.endsWith(suffix))
        return std::nullopt;
    // With the prefix "PREDICTED" and the suffix ":", the 13 characters of "PREDICTEDABC:" give
    // mid(9, 13 - 9 - 1), which is "ABC".
    const QString name = key.mid(prefix.size(), key.size() - prefix.size() - suffix.size());
    for (int t = 0; t < ReadingTypeCount; ++t) {
        // Only the short name is upper-cased here, so the name in the key must already be in
        // capitals to match.
        if (UpperCase(ReadingTypeShortName(TReadingType(t))) == name)
            return TReadingType(t);
    }
    return std::nullopt;
}

// Reads the keyed lines of the special section into the record. It keeps state between lines
// because some keys add to the entry before them: AGENTSCONFIRMED to the last agent, JOBOA to the
// last job, WORKEXPOSURECOLOUR to the last work exposure. The record and the processor are held by
// reference and must outlive the reader.
class TSpecialSectionReader
{
public:
    TSpecialSectionReader(TOlderFileRecordParts& record, IProcessUserMessage& processor)
        : FRecord(record), FHeader(record.Header), FProcessor(processor)
    {
    }

    // Handles the keys up to "ENDSPECIAL:" or the end of the file.
    void Read(TTextFile& file)
    {
        while (!file.Eof()) {
            // The key keeps its colon, and the comparisons here and in ReadKey count on that.
            const QString key = Trim(ReadUpToColon(file, true));
            if (key == QLatin1String("ENDSPECIAL:")) {
                SkipLine(file);
                return;
            }
            ReadKey(key, file);
        }
    }

private:
    void ReadKey(const QString& key, TTextFile& file);
    TInterpretation& Interpretation() const { return *FHeader.GetInterpretation(); }
    TWorkExposureList& Exposures() const { return *Interpretation().GetWorkExposures(); }

    TOlderFileRecordParts& FRecord;
    TDemographic& FHeader;
    IProcessUserMessage& FProcessor;
    QString FLastAgent;
    // Index in the job list of the job added last, -1 before the first one.
    int FLastJob = -1;
    // The name as stored in the list, which differs from the one in the file when a duplicate was
    // renamed.
    QString FLastExposure;
    // Tells "no exposure read yet" from an exposure whose name is empty.
    bool FHasExposure = false;
};

// Handles one key. Each branch must use up its whole line, or Read would take the remainder for
// the next key. An exception from a value ends the section, and what earlier keys have set stays
// in the record.
void TSpecialSectionReader::ReadKey(const QString& key, TTextFile& file)
{
    if (key == QLatin1String("VERSION:")) {
        // The version is read as a number with decimals and cut to its whole part, so 2.9 counts
        // as version 2.
        FHeader.SetVersion(CheckedToInt32(Trunc(ReadNumberLine(file))));
    } else if (key == QLatin1String("FIRSTNAME:")) {
        FHeader.SetFirstName(ReadTextLine(file));
    } else if (key == QLatin1String("MIDDLENAMES:")) {
        FHeader.SetMiddleNames(ReadTextLine(file));
    } else if (key == QLatin1String("FAMILYNAME:")) {
        FHeader.SetFamilyName(ReadTextLine(file));
    } else if (key == QLatin1String("DOB:")) {
        const TDateTime dob = ReadDateField(file);
        SkipLine(file);
        FHeader.SetDOB(dob);
    } else if (key == QLatin1String("DOBENTERED:")) {
        FHeader.SetDOBEntered(ReadYesNo(file));
    } else if (key == QLatin1String("AGE:")) {
        FHeader.SetAge(ReadIntegerLine(file));
    } else if (key == QLatin1String("HEIGHT:")) {
        FHeader.SetHeight(CheckedToSingle(ReadNumberLine(file)));
    } else if (key == QLatin1String("SEX:")) {
        FHeader.SetSex(TextToSex(ReadTextLine(file), QStringLiteral("Unknown"), QStringLiteral("Male"),
                                 QStringLiteral("Female"), QStringLiteral("Various")));
    } else if (key == QLatin1String("RACE:")) {
        FHeader.SetRace(StringToRace(ReadTextLine(file)));
    } else if (key == QLatin1String("CONFOUNDINGFACTORS:")) {
        FHeader.SetConfoundingFactors(SDFCodeToConfoundingFactor(ReadIntegerLine(file)));
    } else if (key == QLatin1String("POSGSREASON:")) {
        FHeader.SetPosGS(SDFCodeToPositiveGoldStandardReason(ReadIntegerLine(file)));
    } else if (key == QLatin1String("NEGGSREASON:")) {
        FHeader.SetNegGS(SDFCodeToNegativeGoldStandardReason(ReadIntegerLine(file)));
    } else if (key == QLatin1String("METERTYPE:")) {
        FHeader.SetMeterType(SDFCodeToMeterType(ReadIntegerLine(file)));
    } else if (key == QLatin1String("METERNAME:")) {
        FHeader.SetMeterName(ReadTextLine(file));
    } else if (key == QLatin1String("LINEAR:")) {
        Interpretation().SetLinear(ReadTriState(file));
    } else if (key == QLatin1String("DAY:")) {
        Interpretation().SetDayInterpretation(ReadYesNo(file));
    } else if (key == QLatin1String("EXCLUDE:")) {
        Interpretation().SetExcludeMarkedRanges(ReadYesNo(file));
    } else if (key == QLatin1String("EXCLUDEREADINGS:")) {
        Interpretation().SetExcludeMarkedReadings(ReadYesNo(file));
    } else if (key == QLatin1String("TFT:")) {
        Interpretation().SetTwoFiveTwo(ReadYesNo(file));
    } else if (key == QLatin1String("READINGTYPE:")) {
        const qint32 type = ReadIntegerLine(file);
        // The number comes straight from the file and is checked before the cast. Valid values run
        // from 0 to ReadingTypeCount - 1; any other ends the reading of the day file.
        if (type < 0 || type >= ReadingTypeCount)
            throw ERangeError(QStringLiteral("Range check error"));
        Interpretation().SetReadingType(TReadingType(type));
    } else if (const auto type = ReadingTypeOfKey(key, QStringLiteral("PREDICTED"), QStringLiteral(":"));
               type && *type != rtPEF) {
        // A predicted value for rtPEF fails the condition above and ends up in the last branch,
        // which skips the line.
        FHeader.SetPredicted(*type, CheckedToSingle(ReadNumberLine(file)));
    } else if (const auto type = ReadingTypeOfKey(key, QString(), QStringLiteral("LOWERRANGE:"))) {
        // Every key starts with the empty prefix, so the name is all that stands before the
        // suffix: "ABCLOWERRANGE:" gives "ABC".
        FHeader.SetLowerRange(*type, CheckedToSingle(ReadNumberLine(file)));
    } else if (const auto type = ReadingTypeOfKey(key, QString(), QStringLiteral("UPPERRANGE:"))) {
        FHeader.SetUpperRange(*type, CheckedToSingle(ReadNumberLine(file)));
    } else if (key == QLatin1String("EXPOSURE:")) {
        FHeader.SetExposure(ReadTextLine(file));
    } else if (key == QLatin1String("WORKPLACE:")) {
        FHeader.SetWorkplace(ReadTextLine(file));
    } else if (key == QLatin1String("HALFSCALE:")) {
        FHeader.SetHalfScale(ReadTriState(file));
    } else if (key == QLatin1String("OPINION:")) {
        const QString text = Trim(ReadUpToColon(file, false));
        SkipLine(file);
        if (!text.isEmpty()) {
            auto opinion = std::make_unique<TSerixOpinionContainer>();
            TSerixOpinion* editable = opinion->GetOpinion();
            editable->SetOpinion(text);
            // This key carries nothing but text, so the opinion gets the moment of loading as its
            // date and no score. An empty text adds no opinion at all.
            editable->SetDate(Now());
            editable->SetScore(esNoScoreEntered);
            FRecord.Opinions.Add(std::move(opinion));
        }
    } else if (key == QLatin1String("INDATABASE:")) {
        FHeader.SetInRecordsDatabase(ReadYesNo(file));
    } else if (key == QLatin1String("EXTRACTEDFROMDATABASE:")) {
        FHeader.SetExtractedFromDatabase(ReadYesNo(file));
    } else if (key == QLatin1String("INEPRDATABASE:")) {
        FHeader.SetInEPRDatabase(ReadYesNo(file));
    } else if (key == QLatin1String("TREATMENTS:")) {
        FHeader.GetTreatments()->Add(ReadTextLine(file));
    } else if (key == QLatin1String("DEVSET:")) {
        FHeader.GetDevSets()->Add(ReadTextLine(file));
    } else if (key == QLatin1String("AGENTS:")) {
        FLastAgent = ReadTextLine(file);
        FHeader.AddAgent(FLastAgent);
    } else if (key == QLatin1String("AGENTSCONFIRMED:")) {
        const bool confirmed = ReadYesNo(file);
        // The agent list keeps its own order, so the agent named last is found by its name.
        const TDemographicReadOnly& view = FHeader;
        const int index = view.GetAgents()->GetCount() > 0 ? view.GetAgents()->IndexOfName(FLastAgent) : -1;
        if (index < 0)
            Report(FProcessor, QStringLiteral("Agent Confirmated data found for an unknown agent"));
        else
            FHeader.GetAgents()->GetAgent(index)->SetConfirmed(confirmed);
    } else if (key == QLatin1String("JOB:")) {
        const QString job = ReadTextLine(file);
        if (!job.isEmpty())
            FLastJob = FHeader.GetJobs()->Add(job);
    } else if (key == QLatin1String("JOBOA:")) {
        const bool exposed = ReadYesNo(file);
        TVornStringList& jobs = *FHeader.GetJobs();
        // Also catches the starting value -1, so a JOBOA line ahead of the first job is reported
        // and not applied.
        if (FLastJob < 0 || FLastJob >= jobs.GetCount())
            Report(FProcessor, QStringLiteral("Job exposed data found for an unknown job"));
        else
            jobs.SetBoolean(FLastJob, exposed);
    } else if (key == QLatin1String("INSTRUCTION:")) {
        FHeader.SetInstruction(StringToInstructionType(ReadTextLine(file)));
    } else if (key == QLatin1String("WORKEXPOSURE:")) {
        // One line holds both values: first the yes or no, then the name as the rest of the line.
        const bool included = ReadKeywordChoice(file, QStringLiteral("Yes"), QStringLiteral("No"));
        FLastExposure = ReadTextLine(file);
        TWorkExposureList& exposures = Exposures();
        if (exposures.IndexOfName(FLastExposure) >= 0) {
            // The record file tells exposures apart by name, so a second exposure of the same name keeps
            // its own work periods across a save only under a name of its own.
            const QString given = FLastExposure;
            // With "Paint" and "Paint (2)" in the list, another "Paint" first becomes "Paint (2)",
            // which is taken too, and then "Paint (3)", which ends the loop.
            for (int n = 2; exposures.IndexOfName(FLastExposure) >= 0; ++n)
                FLastExposure = given + QStringLiteral(" (") + IntToStr(n) + QStringLiteral(")");
            Report(FProcessor, QStringLiteral("The work exposure \"") + given +
                                   QStringLiteral("\" is given twice in the day file; the second is renamed \"") +
                                   FLastExposure + QStringLiteral("\"."));
        }
        // The count is taken before the addition, so the first exposure asks for colour 0 and the
        // second for colour 1. A WORKEXPOSURECOLOUR line that follows replaces this colour.
        exposures.AddWorkExposure(FLastExposure, included, WorkExposureColourFor(exposures.GetCount()));
        FHasExposure = true;
    } else if (key == QLatin1String("WORKEXPOSURECOLOUR:")) {
        const qint32 colour = ReadIntegerLine(file);
        // The search uses the stored name, so the colour of a renamed duplicate goes to the
        // duplicate and not to the first exposure of that name.
        const int index = FHasExposure ? Exposures().IndexOfName(FLastExposure) : -1;
        if (index < 0)
            Report(FProcessor, QStringLiteral("Work Exposure Colour found for an unknown Work Exposure"));
        else
            Exposures().GetItem(index)->SetColour(TColor(colour));
    } else {
        // "SDFFILENAME:" and every key this reader does not know
        SkipLine(file);
    }
}

// ---------------------------------------------------------------------------------------------------
// Day file: the blocks

// Reads a key through its colon, trimmed.
QString ReadKey(TTextFile& file)
{
    return Trim(ReadUpToColon(file, true));
}

// Gathers index, status and text first and applies them after the loop, so the keys may come in
// any order. A block without an INDEX line keeps -1 and is reported.
void ReadRecordComment(TOlderFileRecordParts& record, TTextFile& file, IProcessUserMessage& processor)
{
    qint32 index = -1;
    TReadingStatus status = rsUnchecked;
    QString text;
    while (!file.Eof()) {
        const QString key = ReadKey(file);
        if (key == QLatin1String("ENDRECORDCOMMENT:")) {
            SkipLine(file);
            break;
        }
        if (key == QLatin1String("INDEX:")) {
            index = ReadIntegerLine(file);
        } else if (key == QLatin1String("STATUS:")) {
            const qint32 code = ReadIntegerLine(file);
            // Codes from 0 to rsCheckedAndBad are converted; anything outside that range counts as
            // unchecked.
            status = code >= 0 && code <= rsCheckedAndBad ? SDFCodeToReadingStatus(code) : rsUnchecked;
        } else if (key == QLatin1String("COMMENTS:")) {
            text = ReadLinesUntil(file, QStringLiteral(":ENDCOMMENTS:"));
        } else {
            SkipLine(file);
        }
    }
    // Only readings carry a status and a comment; an interpreted reading has neither.
    TSpirometryList& timeline = record.Timeline;
    if (index >= 0 && index < timeline.GetCount() && timeline.GetItemContainer(index)->GetKind() == etReading)
        timeline.GetReading(index)->SetComment(status, QString(), text);
    else
        Report(processor, QStringLiteral("Invalid record status / comment in DIF file"));
}

// Looks for the index line and stops right behind it, which leaves the file at the blow lines for
// the reading's own ReadFromText. When the index fits no reading, those lines stay unread and
// ReadBlocks goes on from them. An end key without an index leaves -1, which is reported as well.
void ReadBlowData(TOlderFileRecordParts& record, TTextFile& file, IProcessUserMessage& processor)
{
    qint32 index = -1;
    while (!file.Eof()) {
        const QString key = ReadKey(file);
        if (key == QLatin1String("BLOWDATAINDEX:")) {
            index = ReadIntegerLine(file);
            break;
        }
        SkipLine(file);
        if (key == QLatin1String("ENDBLOWDATA:"))
            break;
    }
    TSpirometryList& timeline = record.Timeline;
    if (index >= 0 && index < timeline.GetCount() && timeline.GetItemContainer(index)->GetKind() == etReading)
        timeline.GetReading(index)->GetBlows()->ReadFromText(file);
    else
        Report(processor,
               QStringLiteral("Blow Data in DIF without corresponding reading: ") + IntToStr(index));
}

// Reads one day's entry. A comment is kept even when the day lies outside the timeline; the
// exclusion is passed on only for a day inside it, as an offset from the first day.
void ReadDay(TOlderFileRecordParts& record, TTextFile& file, IProcessUserMessage& processor,
             std::vector<int>& excludedDays)
{
    TDateTime date = 0;
    bool excluded = false;
    QString comment;
    while (!file.Eof()) {
        const QString key = ReadKey(file);
        if (key == QLatin1String("DATE:")) {
            date = ReadDateField(file);
        } else if (key == QLatin1String("EXCLUDED:")) {
            excluded = ReadKeywordChoice(file, QStringLiteral("Yes"), QStringLiteral("No"));
        } else if (key == QLatin1String("COMMENTS:")) {
            comment = Trim(ReadUpToColon(file, false));
            ReadField(file);
        }
        // Runs for each key, known or not, and before the test for the end key, so that the
        // ENDRECORD line is used up too.
        SkipLine(file);
        if (key == QLatin1String("ENDRECORD:"))
            break;
    }
    if (!comment.isEmpty()) {
        // The comment covers exactly one day: date 36000 gives the range from 36000 to 36001.
        record.Comments.Add(
            std::make_unique<TSerixCommentContainer>(date, date + 1, QString(), comment, false, false));
    }
    const TSpirometryList& timeline = record.Timeline;
    // Both dates lose their time of day first, so the result counts calendar days: 36010 against a
    // first date of 36008.75 gives 2, not 1.25. The range test is made on the double, and the cast
    // to int follows only for a day that passed it.
    const double offset = std::trunc(date) - std::trunc(timeline.GetFirstDate());
    if (offset >= 0 && offset < timeline.GetDayCount()) {
        if (excluded)
            excludedDays.push_back(int(offset));
    } else {
        Report(processor, QStringLiteral("Invalid day information in DIF file"));
    }
}

// Compares each trimmed line with the block names and hands the file to the matching reader, which
// uses up the block's body. Lines that match none are passed over, so an unknown block is skipped
// line by line. An exception ends the loop, but the blocks read before it stay in the record.
void ReadBlocks(TOlderFileRecordParts& record, TTextFile& file, IProcessUserMessage& processor,
                std::vector<int>& excludedDays)
{
    while (!file.Eof()) {
        const QString line = Trim(file.ReadLine());
        if (line == QLatin1String("RECORDCOMMENT:")) {
            ReadRecordComment(record, file, processor);
        } else if (line == QLatin1String("COMMENTREC:")) {
            auto comment = std::make_unique<TSerixCommentContainer>();
            // Read before it is added, so a failure here leaves no half-filled comment in the
            // list. Opinions are handled the same way.
            comment->GetComment()->ReadFromText(file);
            record.Comments.Add(std::move(comment));
        } else if (line == QLatin1String("OPINIONREC:")) {
            auto opinion = std::make_unique<TSerixOpinionContainer>();
            opinion->GetOpinion()->ReadFromText(file);
            record.Opinions.Add(std::move(opinion));
        } else if (line == QLatin1String("SUPPINFOSTART:")) {
            record.Header.ReadSupplementalInformationBlock(file);
        } else if (line == QLatin1String("BLOWDATA:")) {
            ReadBlowData(record, file, processor);
        } else if (line == QLatin1String("RECORD:")) {
            ReadDay(record, file, processor, excludedDays);
        }
    }
}

} // namespace

// The order of the extensions is their priority: both the exact and the looser search are made for
// one extension before the next is tried. The base name must match in case, the extension need
// not, which matters on file systems that tell upper and lower case apart. An empty result means
// that nothing was found.
QString FindCompanionFile(const QString& name, const QStringList& extensions)
{
    const QFileInfo info(name);
    const QDir folder = info.dir();
    // Everything before the last dot, so "visit.2.SDF" leads to "visit.2.DIF".
    const QString base = info.completeBaseName();
    QStringList entries; // read once, only when an exact name is missing
    bool listed = false;
    for (const QString& extension : extensions) {
        const QString exact = folder.filePath(base + extension);
        if (QFileInfo(exact).isFile())
            return exact;
        if (!listed) {
            // QDir leaves out hidden and system files unless asked, while the exact test above
            // does find hidden ones. Sorting by name settles which entry wins when two differ only
            // in the case of the extension.
            entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            listed = true;
        }
        for (const QString& entry : entries) {
            // The length test rules out extra characters in the middle: "visit" and ".DIF" make 9,
            // so "visit.dif" fits and "visit2.dif" with 10 does not.
            if (entry.size() == base.size() + extension.size() && entry.startsWith(base) &&
                entry.endsWith(extension, Qt::CaseInsensitive))
                return folder.filePath(entry);
        }
    }
    return QString();
}

bool IsSD1FileName(const QString& name)
{
    return UpperCase(ExtractExtension(name)) == QLatin1String(".SD1");
}

void ReadSDFItems(TOlderFileRecordParts& record, TTextFile& file, IProcessUserMessage& processor)
{
    // The header is the first line of the file and has to be taken before the loop, which treats
    // each remaining line as an item.
    record.Header.ReadHeaderLine(file, processor);
    while (!file.Eof())
        ReadItemLine(record, file.GetFileName(), file.ReadLine(), processor);
}

void ReadDIF(TOlderFileRecordParts& record, const QString& recordFileName, IProcessUserMessage& processor,
             std::vector<int>& excludedDays)
{
    const QString name = FindCompanionFile(recordFileName, {QStringLiteral(".DIF")});
    // The companion file is optional. Without it the work exposures are not touched either, since
    // the list is cleared further down.
    if (name.isEmpty())
        return;
    TTextFile file;
    OpenTextForReading(file, name);
    // A file that does not begin with this line is left alone without a message.
    if (Trim(file.ReadLine()) != QLatin1String("SPECIAL:"))
        return;
    TWorkExposureList& exposures = *record.Header.GetInterpretation()->GetWorkExposures();
    // The exposures in the file replace those already in the list; if the old ones stayed, an
    // exposure of the same name would be taken for a duplicate and renamed.
    exposures.Clear();
    // A record always keeps one exposure at least, even when the section breaks off.
    auto ensureExposure = [&] {
        if (exposures.GetCount() == 0)
            exposures.AddWorkExposure(UnknownExposureName, true, WorkExposureColours[0]);
    };
    // The handler fills in the missing exposure on failure and passes the exception on, so the
    // caller still learns of it but finds a list that is not empty.
    try {
        TSpecialSectionReader(record, processor).Read(file);
    } catch (...) {
        ensureExposure();
        throw;
    }
    ensureExposure();
    // Goes on in the same file, from the line behind the special section.
    ReadBlocks(record, file, processor, excludedDays);
}

void ReadOlderFiles(TOlderFileRecordParts& record, TTextFile& file, const QString& recordFileName, bool isSD1,
                    IProcessUserMessage& processor, std::vector<int>& excludedDays)
{
    ReadSDFItems(record, file, processor);
    // Starting values for a record whose day file is missing or silent on them. They must be set
    // before ReadDIF, whose VERSION and METERTYPE keys overwrite them.
    record.Header.SetVersion(0);
    record.Header.SetMeterType(isSD1 ? mtOtherLinear : mtUnknown);
    // A failure in the day file is only reported, and the record keeps the items and whatever was
    // read up to then. Exceptions from the main file, read above, are not caught here.
    try {
        ReadDIF(record, recordFileName, processor, excludedDays);
    } catch (const Exception& e) {
        Report(processor,
               QStringLiteral("Unknown error when reading day data from .DIF file. Error reported was: ") +
                   e.Message());
    }
}

// ---------------------------------------------------------------------------------------------------
// The record's load of an older file

namespace
{
TOlderFileRecordParts PartsOf(const TSpirometryRecord& record)
{
    return {*record.GetDemographic(), *record.GetTimeline(), *record.GetComments(), *record.GetOpinions()};
}
} // namespace

void TSpirometryRecord::ReadSDFFile(IProcessUserMessage& processor)
{
    TTextFile file;
    OpenTextForReading(file, GetFileName());
    // The test for SD1 is made on the name as it stands now, because LoadSDF gives the record a
    // name ending in ".SDF".
    LoadSDF(file, processor, IsSD1FileName(GetFileName()));
}

void TSpirometryRecord::LoadSDF(TTextFile& file, IProcessUserMessage& processor, bool isSD1)
{
    // Each way out must pair this with one EndUpdate, hence the call both in the handler and after
    // it.
    BeginUpdate();
    try {
        // An SD1 file gets the new extension too. The search for the companion is not disturbed,
        // since it uses only the folder and the base name: "visit.SD1" becomes "visit.SDF" and
        // leads to "visit.DIF".
        SetFileName(ChangeExtension(file.GetFileName(), QStringLiteral(".SDF")));
        SetFileNameChanged(false);
        TOlderFileRecordParts parts = PartsOf(*this);
        std::vector<int> excludedDays;
        ReadOlderFiles(parts, file, GetFileName(), isSD1, processor, excludedDays);
        // The offsets count from the timeline's first date, so they are turned into comments once
        // all items are in place.
        if (!excludedDays.empty())
            AddCommentsForExcludedDays(excludedDays);
        ValidateWorkExposures(processor);
        const TDemographicReadOnly& header = *GetDemographic();
        // The age is worked out only from a birth date marked as entered that is above 0 and in
        // the past. Otherwise the age read from the files stands.
        if (header.GetDOBEntered() && header.GetDOB() < Now() && header.GetDOB() > 0)
            UpdateAgeFromDOB();
        // The version is the 0 set by ReadOlderFiles unless the day file gave one. An equal
        // version stays writable.
        if (header.GetVersion() > RecordFileVersion) {
            Report(processor,
                   QStringLiteral("This file was saved by a newer version of Serix so has been opened as "
                                  "read only to avoid overwriting any extra information from the newer "
                                  "version."));
            SetReadOnly(true);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Cleared after EndUpdate, so that whatever the loading itself marked as changed does not make
    // a freshly loaded record look edited. A failed load does not get here.
    SetNeedsSaving(false);
    SetFileNameChanged(false);
}

// Reads the main file alone, without the starting values, the day file or the closing steps of
// LoadSDF. The leading "::" in the call is needed because the plain name would find this method
// and not the free function.
void TSpirometryRecord::ReadSDFItems(const QString& fileName, TTextFile& file, IProcessUserMessage& processor)
{
    SetFileName(ChangeExtension(fileName, QStringLiteral(".SDF")));
    SetFileNameChanged(false);
    TOlderFileRecordParts parts = PartsOf(*this);
    ::ReadSDFItems(parts, file, processor);
}

// Reads the day file alone. Unlike in LoadSDF, exceptions reach the caller, and the excluded days
// are only collected: turning them into comments is left to the caller.
void TSpirometryRecord::ReadDIF(const QString& recordFileName, IProcessUserMessage& processor,
                                std::vector<int>& excludedDays)
{
    TOlderFileRecordParts parts = PartsOf(*this);
    ::ReadDIF(parts, recordFileName, processor, excludedDays);
}
