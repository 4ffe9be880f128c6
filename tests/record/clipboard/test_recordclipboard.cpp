// The record clipboard on the offscreen platform's clipboard: the snippet as written, copying and
// pasting a stretch between records, and snippets that cannot be pasted.
#include "recordclipboard.h"

#include "Demographic.h"
#include "WindowsAPI.h"
#include "interpretation.h"
#include "recorders.h"
#include "sdfexceptions.h"
#include "sxformat.h"
#include "uspirometryrecord.h"
#include "workexposures.h"
#include "xmldocument.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{

// March 2008: the 3rd is a Monday, the 6th a Thursday.
TDateTime At(int day, int hour, int minute = 0)
{
    // The day is a day of March 2008 and is not wrapped by week, so At(3, 6, 30) is Monday 06:30
    // and At(10, 0) is midnight on the Monday after.
    return EncodeDate(2008, 3, day) + EncodeTime(hour, minute, 0, 0);
}

// One line per item: time, marker or "R" and the PEF, a start work's exposure name.
QStringList Items(const TSpirometryRecordReadOnly& record)
{
    // Lines follow the timeline's own order, so comparing the whole list checks the sorting of the
    // items as well as their contents.
    QStringList lines;
    const TSpirometryListReadOnly& timeline = *record.GetTimeline();
    // A start work holds only an index, which is looked up in this same record's exposures. A
    // paste that kept the source's index would therefore show up here as a wrong name.
    const TWorkExposureListReadOnly& exposures =
        *record.GetDemographic()->GetInterpretation()->GetWorkExposures();
    for (int i = 0; i < timeline.GetCount(); ++i) {
        const TSpirometryItemReadOnly& item = *timeline.GetTimelineItem(i);
        QString line = FormatDateTime("ddd dd hh:nn", item.GetDateTime()) + " ";
        // Value 0 is the PEF, giving "R410" for a reading of 410. Readings take this branch
        // because the letter for the other kinds comes from their marker.
        if (item.GetKind() == etReading)
            line += "R" + QString::number(item.AsReading()->GetValue(0));
        else
            line += item.GetMarker().toUpper();
        if (item.GetKind() == etStartWork)
            line += " " + exposures.GetItem(timeline.GetStartWork(i)->GetWorkExposureIndex())->GetName();
        lines << line;
    }
    return lines;
}

QStringList ExposureNames(const TSpirometryRecordReadOnly& record)
{
    QStringList names;
    // The order is kept because start works refer to exposures by position. A new record already
    // holds "Unknown Exposure" at index 0, so the first one a test adds gets index 1.
    const TWorkExposureListReadOnly& list = *record.GetDemographic()->GetInterpretation()->GetWorkExposures();
    for (int i = 0; i < list.GetCount(); ++i)
        names << list.GetItem(i)->GetName();
    return names;
}

QByteArray Written(const TSpirometryRecordReadOnly& record)
{
    // Tests compare these bytes before and after a refused paste. The whole record document is
    // compared, so a leftover exposure is noticed as well as a leftover item.
    return record.CreateRecordDocument().WriteToBytes(TXmlLayout::Compact);
}

// Monday's day: wake up, a reading, start work at the paint shop, a commented reading, end work, bed.
void FillSource(TSpirometryRecord& record)
{
    // This lands at index 1, behind "Unknown Exposure", and the start work below relies on that
    // position. It is not included and has colour 255, which differs from the first exposure and
    // so can be recognised in the snippet.
    record.GetDemographic()->AddWorkExposure("Paint Shop", false, 255);
    record.AddEvent(etWakeUp, At(3, 6, 30));
    record.AddReading(At(3, 7), {0}, {410});
    // A start work needs its exposure index as well as a time, so it is built in its own container
    // and then handed over to the record, which owns it from there.
    auto start = std::make_unique<TSpirometryStartWorkContainer>();
    start->SetDateTime(At(3, 8));
    start->GetStartWork()->SetWorkExposureIndex(1);
    record.AddItem(std::move(start));
    // The first list gives the value indexes and the second their values: 0 is the PEF of 380 and
    // 1 the FEV1 of 3.25, a number that a float holds exactly.
    record.AddReading(At(3, 12), {0, 1}, {380, 3.25f});
    // The index counts timeline items, not readings: wake up is 0, the 07:00 reading 1, start work
    // 2 and this noon reading 3. Adding an earlier item to the day would shift it.
    record.GetTimeline()->GetReading(3)->SetComment(rsUnchecked, "nurse", "after the spray");
    record.AddEvent(etEndWork, At(3, 16));
    record.AddEvent(etGoToBed, At(3, 23));
    // Tuesday, outside the copied stretch.
    record.AddReading(At(4, 7), {0}, {420});
}

// Wednesday noon and Thursday morning already hold items.
void FillTarget(TSpirometryRecord& record)
{
    // Wednesday noon lies before the usual paste time of Thursday 00:00 and must stay put in each
    // test. The two Thursday items lie at or after it, so they are the ones that making room
    // moves.
    record.AddReading(At(5, 12), {0}, {500});
    record.AddEvent(etWakeUp, At(6, 0));
    record.AddReading(At(6, 9), {0}, {510});
}

// Puts bytes on the clipboard under the record format.
void OfferBytes(const QByteArray& bytes)
{
    // QBuffer takes a pointer to a modifiable array and does not own it, hence the local copy,
    // which has to outlive the stream.
    QByteArray data = bytes;
    QBuffer stream(&data);
    stream.open(QIODevice::ReadOnly);
    CopyStreamToClipboard(GetRecordClipboardFormat(), stream);
}

QByteArray Snippet(const QString& control, const QString& timeline,
                   const QString& root = "serialspirometryrecordsnippet")
{
    // An empty control or timeline leaves that element out altogether, which is how the tests
    // build snippets with a missing node. Another root name gives a snippet of the wrong kind.
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + ">" + control + timeline + "</" + root +
            ">")
        .toUtf8();
}

// The stretch is exactly one day, from Monday 00:00 to Tuesday 00:00. Pasted at Thursday 00:00,
// items shift by three days, while making room moves the existing ones by the one-day length. The
// dates have neither milliseconds nor a Z, unlike those the program writes, so reading this form
// is covered too.
const QString MondayControl = "<control><clipboardstartdate>2008-03-03T00:00:00</clipboardstartdate>"
                              "<clipboardenddate>2008-03-04T00:00:00</clipboardenddate>"
                              "<workexposures><workexposure><name>Bakery</name><included>true</included>"
                              "<colour>65280</colour></workexposure></workexposures></control>";

// Each test gets a newly filled source and target, so changes made by one paste don't reach the
// next test. Messages gathers the texts that pasting reports instead of raising, and keeps them
// for the whole test.
class RecordClipboard : public ::testing::Test
{
protected:
    TSpirometryRecordContainer Source, Target;
    TRecordingProcessor Messages;

    void SetUp() override
    {
        FillSource(*Source.GetRecord());
        FillTarget(*Target.GetRecord());
    }

    // By default everything is pasted at Thursday 00:00, the time of the target's wake up. Errors
    // that the paste raises pass straight through to the test.
    void Paste(bool makeRoom, bool events = true, bool readings = true, TDateTime at = At(6, 0))
    {
        PasteRecordItemsFromClipboard(*Target.GetRecord(), makeRoom, events, Messages, readings, at);
    }
};

TEST_F(RecordClipboard, TheSnippetIsCompactAndKeepsTheStretchTheExposuresAndTheItemsInOrder)
{
    TXmlDocument document;
    // Both ends of the stretch belong to it: the readings at exactly 07:00 and 12:00 are written,
    // while the wake up at 06:30 and the end work at 16:00 are not.
    Source.GetReadOnly()->WriteSnippet(document, true, true, At(3, 7), At(3, 12));
    // The start work carries its exposure's name rather than its index, since the index means
    // nothing in another record. The control lists the source's whole exposure list for the same
    // purpose. Clock times are written unchanged, so 07:00 stays 07:00 despite the Z, and empty
    // elements such as blows remain.
    EXPECT_EQ(
        document.WriteToString(TXmlLayout::Compact),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><serialspirometryrecordsnippet><control>"
        "<clipboardstartdate>2008-03-03T07:00:00.000Z</clipboardstartdate>"
        "<clipboardenddate>2008-03-03T12:00:00.000Z</clipboardenddate>"
        "<workexposures><workexposure><name>Unknown Exposure</name><included>true</included>"
        "<colour>8421631</colour></workexposure><workexposure><name>Paint Shop</name>"
        "<included>false</included><colour>255</colour></workexposure></workexposures></control>"
        "<timeline><reading><datetime>2008-03-03T07:00:00.000Z</datetime><qualitycriteria/>"
        "<values><pef>410</pef></values><blows/></reading><startwork>"
        "<datetime>2008-03-03T08:00:00.000Z</datetime><exposure>Paint Shop</exposure></startwork>"
        "<reading><datetime>2008-03-03T12:00:00.000Z</datetime><qualitycriteria/><values><pef>380</pef>"
        "<fev1>3.25</fev1></values><comment><username>nurse</username><comment>after the spray</comment>"
        "<status>Unchecked</status></comment><blows/></reading></timeline>"
        "</serialspirometryrecordsnippet>");

    // A stretch without items, from a record without exposures: both elements stay, empty.
    Target.GetRecord()->GetDemographic()->GetInterpretation()->GetWorkExposures()->Clear();
    // Friday starts after the target's last item, Thursday 09:00, so no item falls in the stretch.
    // The document still holds the first snippet when it is handed over again.
    Target.GetReadOnly()->WriteSnippet(document, true, true, At(7, 0), At(8, 0));
    const QString text = document.WriteToString(TXmlLayout::Compact);
    EXPECT_TRUE(text.contains("</clipboardenddate><workexposures/></control><timeline/>"))
        << text.toStdString();
}

TEST_F(RecordClipboard, MondayPastedAtThursdayLandsOnThursdayAndMakeRoomMovesThursdayFirst)
{
    struct Case {
        bool makeRoom;
        QStringList expected;
    };
    // The shift is the paste time minus the start of the stretch, 6 March less 3 March, or three
    // days. Monday 06:30 becomes Thursday 06:30, with the time of day kept.
    const QStringList pasted = {"Thu 06 06:30 W",    "Thu 06 07:00 R410", "Thu 06 08:00 S Paint Shop",
                                "Thu 06 12:00 R380", "Thu 06 16:00 E",    "Thu 06 23:00 B"};
    // Without making room the old items stay and the pasted ones are sorted in among them, so the
    // 09:00 reading of 510 comes between the start work at 08:00 and the reading at 12:00. With
    // room made, items from the paste time on first move by the stretch's length of one day:
    // Thursday 09:00 becomes Friday 09:00, and Wednesday's reading stays.
    const Case cases[] = {
        {false, QStringList{"Wed 05 12:00 R500", "Thu 06 00:00 W"} + pasted.mid(0, 2) +
                    QStringList{pasted[2]} + QStringList{"Thu 06 09:00 R510"} + pasted.mid(3)},
        {true,
         QStringList{"Wed 05 12:00 R500"} + pasted + QStringList{"Fri 07 00:00 W", "Fri 07 09:00 R510"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.makeRoom);
        // A paste changes its target, so each case starts from a new one instead of the fixture's.
        TSpirometryRecordContainer target;
        FillTarget(*target.GetRecord());
        // The stretch ends at Tuesday 00:00, which leaves out Tuesday's 07:00 reading of 420. None
        // of the expected lists has it.
        CopyRecordItemsToClipboard(*Source.GetReadOnly(), true, true, At(3, 0), At(4, 0));
        ASSERT_TRUE(ClipboardHasRecordItems());
        PasteRecordItemsFromClipboard(*target.GetRecord(), c.makeRoom, true, Messages, true, At(6, 0));
        EXPECT_EQ(Items(*target.GetReadOnly()), c.expected);
        EXPECT_TRUE(target.GetReadOnly()->GetNeedsSaving());
        // The copied list also contains "Unknown Exposure", but the target has that name already,
        // so only the paint shop is added.
        EXPECT_EQ(ExposureNames(*target.GetReadOnly()), QStringList({"Unknown Exposure", "Paint Shop"}));
        // The pasted reading keeps its comment.
        const TSpirometryListReadOnly& timeline = *target.GetReadOnly()->GetTimeline();
        // Monday noon lands on Thursday noon. The index found by time is a timeline index, which
        // is also what GetReading takes.
        EXPECT_EQ(timeline.GetReading(timeline.IndexOfDateTime(At(6, 12)))->GetComment(), "after the spray");
    }
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join("\n").toStdString();
}

TEST_F(RecordClipboard, TheFlagsFilterOnCopyAndOnPaste)
{
    // An item arrives only if its kind is let through both when copying and when pasting, so
    // either side can hold it back.
    struct Case {
        bool copyEvents, copyReadings, pasteEvents, pasteReadings;
        QStringList expected;
    };
    // Leaving readings out of the copy gives the same four events as copying all and refusing
    // readings on paste. Refusing both kinds on paste leaves nothing, although the clipboard holds
    // six items.
    const Case cases[] = {
        {false, true, true, true, {"Thu 06 07:00 R410", "Thu 06 12:00 R380"}},
        {true,
         false,
         true,
         true,
         {"Thu 06 06:30 W", "Thu 06 08:00 S Paint Shop", "Thu 06 16:00 E", "Thu 06 23:00 B"}},
        {true, true, false, true, {"Thu 06 07:00 R410", "Thu 06 12:00 R380"}},
        {true,
         true,
         true,
         false,
         {"Thu 06 06:30 W", "Thu 06 08:00 S Paint Shop", "Thu 06 16:00 E", "Thu 06 23:00 B"}},
        {true, true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.copyEvents << c.copyReadings << c.pasteEvents << c.pasteReadings);
        // The target starts without items, so the result is exactly what the flags let through.
        TSpirometryRecordContainer target;
        CopyRecordItemsToClipboard(*Source.GetReadOnly(), c.copyEvents, c.copyReadings, At(3, 0), At(4, 0));
        PasteRecordItemsFromClipboard(*target.GetRecord(), false, c.pasteEvents, Messages, c.pasteReadings,
                                      At(6, 0));
        EXPECT_EQ(Items(*target.GetReadOnly()), c.expected);
    }
}

TEST_F(RecordClipboard, AMissingExposureIsAddedFromTheControlAndReferredTo)
{
    // The target has an exposure of its own before the copied one, so the index differs.
    TSpirometryRecord& target = *Target.GetRecord();
    // This puts the paint shop at index 2 here, while it is 1 in the source. A start work that
    // kept its old index would point to "Welding".
    target.GetDemographic()->AddWorkExposure("Welding", true, 100);
    target.GetDemographic()->AddWorkExposure("PAINT shop", true, 200);
    // The stretch has no length, yet it takes the start work at 08:00 because both its ends are
    // included. Pasted at Wednesday 08:00, the item lands exactly on the paste time.
    CopyRecordItemsToClipboard(*Source.GetReadOnly(), true, false, At(3, 8), At(3, 8));
    Paste(false, true, true, At(5, 8));
    // A name it holds in another case is its own.
    EXPECT_EQ(ExposureNames(*Target.GetReadOnly()),
              QStringList({"Unknown Exposure", "Welding", "PAINT shop"}));
    EXPECT_TRUE(Items(*Target.GetReadOnly()).contains("Wed 05 08:00 S PAINT shop"));

    // The clipboard still holds the same start work, so it can be pasted again, now into a record
    // that lacks the name in any case.
    TSpirometryRecordContainer fresh;
    fresh.GetRecord()->GetDemographic()->AddWorkExposure("Welding", true, 100);
    PasteRecordItemsFromClipboard(*fresh.GetRecord(), false, true, Messages, true, At(5, 8));
    EXPECT_EQ(ExposureNames(*fresh.GetReadOnly()),
              QStringList({"Unknown Exposure", "Welding", "Paint Shop"}));
    EXPECT_EQ(Items(*fresh.GetReadOnly()), QStringList({"Wed 05 08:00 S Paint Shop"}));
    // Included is false in the source, in contrast to "Welding" beside it, so this shows that the
    // new exposure takes its settings from the control and not just its name.
    const TWorkExposureReadOnly& added =
        *fresh.GetReadOnly()->GetDemographic()->GetInterpretation()->GetWorkExposures()->GetItem(2);
    EXPECT_EQ(added.GetIncluded(), false);
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join("\n").toStdString();
}

TEST_F(RecordClipboard, AnEmptyStretchStillMergesTheExposuresAndMakesRoom)
{
    // Room is made from the dates in the control, not from the items: with no item to paste,
    // Thursday's two still move one day on to Friday.
    OfferBytes(Snippet(MondayControl, "<timeline/>"));
    Paste(true, true, true, At(6, 0));
    EXPECT_EQ(Items(*Target.GetReadOnly()),
              QStringList({"Wed 05 12:00 R500", "Fri 07 00:00 W", "Fri 07 09:00 R510"}));
    EXPECT_EQ(ExposureNames(*Target.GetReadOnly()), QStringList({"Unknown Exposure", "Bakery"}));

    // A snippet of a record without exposures pastes too.
    TSpirometryRecordContainer bare;
    // This removes "Unknown Exposure" as well, so the copied control has an empty workexposures
    // element. That must be accepted, unlike a control with no such element.
    bare.GetRecord()->GetDemographic()->GetInterpretation()->GetWorkExposures()->Clear();
    bare.GetRecord()->AddReading(At(3, 7), {0}, {300});
    CopyRecordItemsToClipboard(*bare.GetReadOnly(), true, true, At(3, 0), At(4, 0));
    // The paste time is seven days after the start of the stretch, so Monday the 3rd at 07:00
    // becomes Monday the 10th at 07:00.
    Paste(false, true, true, At(10, 0));
    EXPECT_TRUE(Items(*Target.GetReadOnly()).contains("Mon 10 07:00 R300"));
}

TEST_F(RecordClipboard, ReadSnippetControlGivesTheStretchAndMergesTheExposures)
{
    TXmlDocument document;
    document.LoadFromBytes(Snippet(MondayControl, "<timeline/>"));
    // Reading the control does two things: it returns the dates and it adds missing exposures to
    // the record it is called on. That makes the record change before any item has been added.
    const TSnippetStretch stretch = Target.GetRecord()->ReadSnippetControl(document, Messages);
    EXPECT_EQ(stretch.Start, At(3, 0));
    EXPECT_EQ(stretch.End, At(4, 0));
    EXPECT_EQ(ExposureNames(*Target.GetReadOnly()), QStringList({"Unknown Exposure", "Bakery"}));
}

TEST_F(RecordClipboard, MakingRoomRefusesToMoveItemsPastTheLastStorableYear)
{
    const QByteArray before = Written(*Target.GetReadOnly());
    // The stretch is 8000 years long, so moving Thursday's items by it would take them from 2008
    // to 10008, beyond the year 9999. The dates here have no time part, which is accepted as well.
    OfferBytes(Snippet("<control><clipboardstartdate>1004-03-03</clipboardstartdate>"
                       "<clipboardenddate>9004-03-03</clipboardenddate><workexposures/></control>",
                       "<timeline/>"));
    EXPECT_THROW(Paste(true, true, true, At(6, 0)), EConvertError);
    // The refusal must come without a trace, so neither Thursday item may have moved.
    EXPECT_EQ(Written(*Target.GetReadOnly()), before);
    // Without making room nothing moves, and the empty stretch pastes.
    Paste(false, true, true, At(6, 0));
    // The three are the items of FillTarget, as the timeline pasted is empty.
    EXPECT_EQ(Items(*Target.GetReadOnly()).size(), 3);
}

TEST_F(RecordClipboard, AnotherFormatOrNoXMLLeavesThePasteTestFalseAndIsReported)
{
    // Plain text puts no data under the record format on the clipboard, even if it looks like a
    // reading.
    QGuiApplication::clipboard()->setText("2008-03-03 07:00 410");
    EXPECT_FALSE(ClipboardHasRecordItems());
    const QByteArray before = Written(*Target.GetReadOnly());
    // Failing to get a snippet from the clipboard is reported through the message processor and
    // raises nothing, so the call returns normally.
    Paste(true);
    EXPECT_EQ(Written(*Target.GetReadOnly()), before);
    EXPECT_EQ(Messages.Texts,
              QStringList({"Unable to open the clipboard, it has probably been locked by another program."}));

    // The test for record items looks at the format and not at the contents, so it is true for
    // this cut-off XML. Parsing then fails on paste and is reported as a message, the second one
    // because the first is still in the list.
    OfferBytes("<serialspirometryrecordsnippet><control>");
    EXPECT_TRUE(ClipboardHasRecordItems());
    Paste(true);
    EXPECT_EQ(Written(*Target.GetReadOnly()), before);
    EXPECT_EQ(Messages.Texts.size(), 2);
}

TEST_F(RecordClipboard, ASnippetThatCannotBePastedRaisesAndLeavesTheTargetAsItWas)
{
    // A good reading comes first in some of the cases below, to show that it does not stay behind
    // when a later item fails.
    const QString reading =
        "<reading><datetime>2008-03-03T07:00:00</datetime><values><pef>410</pef></values></reading>";
    const QString control = MondayControl;
    QString noStart = control;
    // Each pattern takes out one element with its contents. The greedy match is exact because the
    // element occurs once and the control has no line breaks.
    noStart.remove(QRegularExpression("<clipboardstartdate>.*</clipboardstartdate>"));
    QString noEnd = control;
    noEnd.remove(QRegularExpression("<clipboardenddate>.*</clipboardenddate>"));
    QString noExposures = control;
    noExposures.remove(QRegularExpression("<workexposures>.*</workexposures>"));
    struct Case {
        QByteArray bytes;
        QString error;
    };
    // The texts are compared word for word, including the root name as it was found, which shows
    // that the root is matched with regard to case. In the last case the start of the stretch is
    // the year 1004, so pasting in 2008 shifts items by about 1004 years and takes 9883 to 10887.
    const Case cases[] = {
        {Snippet(control, "<timeline/>", "serialspirometryrecords"),
         "TPeakFlowPatient.insertXMLRecordsSnippet: Invalid root node name - serialspirometryrecords"},
        {Snippet(control, "<timeline/>", "SerialSpirometryRecordSnippet"),
         "TPeakFlowPatient.insertXMLRecordsSnippet: Invalid root node name - SerialSpirometryRecordSnippet"},
        {Snippet(control, ""), "TSpirometryRecord.insertXMLRecordsSnippet: No records node"},
        {Snippet("", "<timeline>" + reading + "</timeline>"),
         "TPeakFlowPatient.insertXMLRecordsSnippet: No control node"},
        {Snippet(noStart, "<timeline/>"),
         "TPeakFlowPatient.insertXMLRecordsSnippet: No clipboardstartdate node"},
        {Snippet(noEnd, "<timeline/>"), "TPeakFlowPatient.insertXMLRecordsSnippet: No clipboardenddate node"},
        {Snippet(noExposures, "<timeline/>"),
         "TPeakFlowPatient.insertXMLRecordsSnippet: No workexposures node"},
        // A bad item after a good one.
        {Snippet(control, "<timeline>" + reading +
                              "<sneeze><datetime>2008-03-03T08:00:00</datetime></sneeze></timeline>"),
         "Unknown Event Type sneeze in FactoryCreate."},
        {Snippet(control, "<timeline>" + reading + "<reading><values/></reading></timeline>"),
         "TReadOnlySDFRecord.ReadFromXML: No datetime node"},
        // The last item would land before 1900 (Monday falls on 1 January 1900).
        {Snippet(control, "<timeline>" + reading +
                              "<wakeup><datetime>2008-03-02T23:00:00</datetime></wakeup></timeline>"),
         "Dates before 1900 are not allowed"},
        // Or after 9999, where no record file can hold it.
        {Snippet(QString(control).replace("2008-03-03T00", "1004-03-03T00"),
                 "<timeline><wakeup><datetime>9883-03-04T07:00:00</datetime></wakeup></timeline>"),
         "Invalid date-time value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        const QByteArray before = Written(*Target.GetReadOnly());
        // Only the case about early dates is pasted at 1 January 1900. Monday 00:00 then falls on
        // that day, and Sunday 23:00 an hour before it, on 31 December 1899.
        const TDateTime at = c.error.startsWith("Dates") ? EncodeDate(1900, 1, 1) : At(6, 0);
        // With room made there is more to leave undone, as the target's own items must also be
        // where they were after the error.
        for (const bool makeRoom : {false, true}) {
            OfferBytes(c.bytes);
            try {
                Paste(makeRoom, true, true, at);
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), c.error);
                // Faults in the snippet's structure have this method name in their text and must
                // be of class EInvalidXML. For errors from a single item or a date, only the text
                // is compared.
                if (c.error.contains("insertXMLRecordsSnippet")) {
                    EXPECT_EQ(e.ClassName(), "EInvalidXML");
                }
            }
            // The control is sound in several cases and names "Bakery", which the target lacks, so
            // this also fails if the exposure was merged before the error and then left there.
            EXPECT_EQ(Written(*Target.GetReadOnly()), before);
        }
    }
}

// Found by the snippet's fuzz target: an item landing after 9999 was pasted and the record then could not
// be saved.
TEST_F(RecordClipboard, FuzzFindingsAreRefusedWithTheirMessage)
{
    TXmlDocument document;
    document.LoadFromFile(SX_FIXTURES_DIR "/fuzz/fuzz_recordsnippet/year-after-9999.xml");
    const QByteArray before = Written(*Target.GetReadOnly());
    try {
        // The document goes straight to the paste, without the clipboard. The arguments are in
        // another order than for PasteRecordItemsFromClipboard: the message processor comes last,
        // not between the flags.
        PasteRecordSnippet(*Target.GetRecord(), document, false, true, true, At(6, 0), Messages);
        ADD_FAILURE() << "pasted";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid date-time value");
    }
    EXPECT_EQ(Written(*Target.GetReadOnly()), before);
}

} // namespace
