/*
 * Checks how the blows of a spirometry reading are stored, compared, copied and summarised, and
 * how they travel through XML and the text blocks of day files. The helpers build curves of both
 * kinds, evenly spaced and x-y, and turn exceptions into text so that a test can compare class and
 * message at once. Blows are changed through editable containers and checked through their
 * read-only views. The round trips write a blow, read it into a new list and compare the values
 * that survive rounding.
 */
#include "uspirometryblows.h"
#include "uspirometrytimeline.h"

#include "FileIO.h"
#include "sdfexceptions.h"
#include "uusermessagestoreinmemory.h"
#include "xmldocument.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Runs the call and returns the class name and message of the exception, or "no error" when it
// returns normally. Exceptions not derived from Exception pass through and fail the test.
template <typename F> QString ErrorOf(F f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName() + ": " + e.Message();
    }
    return QStringLiteral("no error");
}

// Point i lies at firstX + i * spacing, so only y values are stored. The count is set first
// because the points are then written by index. The returned container owns the curve.
std::unique_ptr<TSpirometryGraphContainer> FixedCurve(Single firstX, Single spacing, std::vector<Single> ys)
{
    auto curve = std::make_unique<TSpirometryGraphFixedSpacing>();
    curve->SetFirstX(firstX);
    curve->SetSpacing(spacing);
    curve->SetCount(int(ys.size()));
    for (int i = 0; i < int(ys.size()); ++i)
        curve->SetY(i, ys[i]);
    return TSpirometryGraphContainer::CreateWithGraph(std::move(curve));
}

// The count comes from ys and xs is read without a check, so xs must hold at least as many values.
std::unique_ptr<TSpirometryGraphContainer> XYCurve(std::vector<Single> xs, std::vector<Single> ys)
{
    auto curve = std::make_unique<TSpirometryGraphXY>();
    curve->SetCount(int(ys.size()));
    for (int i = 0; i < int(ys.size()); ++i) {
        curve->SetX(i, xs[i]);
        curve->SetY(i, ys[i]);
    }
    return TSpirometryGraphContainer::CreateWithGraph(std::move(curve));
}

// The caller must hold the returned document for as long as it uses the root node, which belongs
// to it.
std::unique_ptr<TXmlDocument> Parse(const QString& text)
{
    auto doc = std::make_unique<TXmlDocument>();
    doc->LoadFromString(text);
    return doc;
}
} // namespace

TEST(Blows, RecalculateTakesTheBestBlowThatCounts)
{
    TSpirometryReadingContainer container;
    TSpirometryReading& reading = *container.GetReading();
    reading.SetValue(0, 999);
    reading.SetValue(10, 5);
    // The values and slots run in parallel: 410 goes to slot 0 (PEF) and 3.1 to slot 1 (FEV1). The
    // last two arguments are the flow-volume and volume-time curves.
    reading.AddBlow(T3SYes, {410, 3.1f}, {0, 1}, nullptr, nullptr);
    reading.AddBlow(T3SNo, {450, 3.9f, 7}, {0, 1, 10}, nullptr, nullptr);
    reading.AddBlow(T3SNotSure, {430, 2.9f}, {0, 1}, nullptr, nullptr);
    reading.RecalculateFromBlows();
    // Each slot takes its own maximum, leaving out blows marked T3SNo. PEF is the larger of 410
    // and 430, ignoring 450, while FEV1 is the larger of 3.1 and 2.9, so the two come from
    // different blows.
    EXPECT_EQ(reading.GetValue(0), 430.0f);
    EXPECT_EQ(reading.GetValue(1), 3.1f);
    // Only the rejected blow has a value in slot 10, so the 5 set by hand is cleared and the
    // rejected 7 is not used.
    EXPECT_EQ(reading.GetValue(10), 0.0f);

    // With no blow that counts, the old value of 400 is replaced by 0 and does not linger.
    TSpirometryReadingContainer rejected;
    rejected.GetReading()->SetValue(0, 400);
    rejected.GetReading()->AddBlow(T3SNo, {450}, {0}, nullptr, nullptr);
    rejected.GetReading()->RecalculateFromBlows();
    EXPECT_EQ(rejected.GetReading()->GetValue(0), 0.0f);
    // Slot 10 was accepted above, so 11 is the first slot out of range.
    EXPECT_EQ(ErrorOf([&] { reading.AddBlow(T3SYes, {1}, {11}, nullptr, nullptr); }),
              "ERangeError: Range check error");
    // This is 2 to the power 31, one more than the largest 32-bit integer. That integer itself has
    // no exact single-precision form.
    EXPECT_EQ(ErrorOf([&] { reading.AddBlow(T3SYes, {2147483648.0f}, {0}, nullptr, nullptr); }),
              "Exception: Readings over 2147483647are not allowed");
}

TEST(Blows, CurvesCountAndMeasure)
{
    // With 300 points from 0 in steps of 0.01, the last x is 299 * 0.01 = 2.99.
    auto fixed = FixedCurve(0, 0.01f, std::vector<Single>(300, 1));
    EXPECT_FLOAT_EQ(fixed->GetReadOnly()->GetMaxX(), 2.99f);
    EXPECT_FLOAT_EQ(fixed->GetReadOnly()->GetX(299), 2.99f);
    EXPECT_EQ(fixed->GetReadOnly()->GetMaxY(), 1.0f);
    EXPECT_EQ(ErrorOf([&] { fixed->GetEditable()->SetX(0, 1); }),
              "Exception: Cannot edit x data points, they are evenly spaced");
    // The valid indexes are 0 to 299, and the x of an evenly spaced curve is checked as well
    // although it is calculated.
    EXPECT_EQ(ErrorOf([&] { fixed->GetReadOnly()->GetY(300); }), "Exception: Index out of bounds");
    EXPECT_EQ(ErrorOf([&] { fixed->GetReadOnly()->GetX(-1); }), "Exception: Index out of bounds");

    // The maximum never goes below 0, so a curve of negative points gives 0 and not -1 or -3.
    auto negative = XYCurve({-1, -2}, {-3, -4});
    EXPECT_EQ(negative->GetReadOnly()->GetMaxX(), 0.0f);
    EXPECT_EQ(negative->GetReadOnly()->GetMaxY(), 0.0f);
    // The kind is matched by case: "xy" is the name used in the XML, and "XY" is refused.
    EXPECT_EQ(ErrorOf([] { TSpirometryGraphBase::CreateAppropriate("XY"); }),
              "EInvalidXML: TSuperReadingGraph.CreateAppropriate: unrecognised graph data type - XY");
    // A curve can only be assigned from one of its own kind; there is no conversion from x-y to
    // even spacing.
    EXPECT_EQ(ErrorOf([&] { fixed->GetGraph()->Assign(*negative->GetGraph()); }),
              "EInvalidCast: Invalid class typecast");
}

TEST(Blows, CopiesAndEquality)
{
    TSpirometryReadingContainer source;
    TSpirometryReading& reading = *source.GetReading();
    reading.AddBlow(T3SYes, {410}, {0}, nullptr, nullptr);
    reading.AddBlow(T3SNotSure, {420}, {0}, FixedCurve(0, 0.1f, {1, 2}), nullptr);
    // The qualified name selects the read-only GetBlows; the plain call on an editable reading
    // gives the editable list.
    const TSpirometryBlowListReadOnly& blows = *reading.TSpirometryReadingReadOnly::GetBlows();
    EXPECT_TRUE(blows.HasFlowVolumeLoops());
    EXPECT_FALSE(blows.HasVolumeTimeGraphs());

    auto copy = TSpirometryContainer::CreateCopy(*source.GetReadOnly());
    const TSpirometryBlowListReadOnly& copied = *copy->GetReadOnly()->AsReading()->GetBlows();
    ASSERT_EQ(copied.GetCount(), 2);
    EXPECT_FALSE(copied.GetBlow(0)->HasFlowVolumeLoop());
    EXPECT_FALSE(copied.GetBlow(0)->HasVolumeTimeGraph());
    ASSERT_TRUE(copied.GetBlow(1)->HasFlowVolumeLoop());
    // The copy must have a curve of its own, so the pointers differ while the contents are equal.
    EXPECT_NE(copied.GetBlow(1)->GetFlowVolumeLoop(), blows.GetBlow(1)->GetFlowVolumeLoop());
    EXPECT_TRUE(copied.SameItems(blows));

    // A curve present on one side only, or with another point, makes blows differ.
    struct Case {
        const char* name;
        // Applied to the second blow, the one with a flow-volume loop. SetGraphs replaces both
        // curves, so passing nullptr for the loop takes it away.
        std::function<void(TSpirometryBlow&)> change;
    } cases[] = {
        {"quality", [](TSpirometryBlow& b) { b.SetQuality(T3SNo); }},
        {"value", [](TSpirometryBlow& b) { b.SetValue(9, 1); }},
        {"added curve", [](TSpirometryBlow& b) { b.SetGraphs(nullptr, XYCurve({1}, {1})); }},
        {"removed curve", [](TSpirometryBlow& b) { b.SetGraphs(nullptr, nullptr); }},
        {"curve point",
         [](TSpirometryBlow& b) {
             // Start and spacing stay the same and only the second y goes from 2 to 3, so the
             // comparison must look at the points themselves.
             b.SetGraphs(FixedCurve(0, 0.1f, {1, 3}), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so that one change cannot hide behind an earlier
        // one.
        auto other = TSpirometryContainer::CreateCopy(*source.GetReadOnly());
        c.change(*other->GetReading()->GetBlows()->GetEditableBlow(1));
        EXPECT_FALSE(other->GetReadOnly()->AsReading()->GetBlows()->SameItems(blows));
    }
    // Slot 10 is neither compared nor copied.
    auto other = TSpirometryContainer::CreateCopy(*source.GetReadOnly());
    other->GetReading()->GetBlows()->GetEditableBlow(0)->SetValue(10, 7);
    EXPECT_TRUE(other->GetReadOnly()->AsReading()->GetBlows()->SameItems(blows));
}

TEST(Blows, XmlRoundTrip)
{
    TSpirometryReadingContainer source;
    TSpirometryReading& reading = *source.GetReading();
    // These values have more digits than the XML keeps, so that the rounding shows in the text
    // below.
    reading.AddBlow(T3SNo, {455.4f, 3.256f}, {0, 1}, FixedCurve(0.5f, 0.01f, {1.23456f, 2}),
                    XYCurve({0.1f, 0.25f}, {3, 4.5f}));
    TXmlDocument doc("blows");
    reading.TSpirometryReadingReadOnly::GetBlows()->WriteToXML(*doc.GetRoot());
    // PEF is written without decimals, FEV1 with two and curve points with up to three: 455.4
    // becomes 455, 3.256 becomes 3.26 and 1.23456 becomes 1.235. Values that were not given have
    // no node.
    EXPECT_EQ(
        doc.WriteToString(TXmlLayout::Compact),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><blows><blow><quality>No</quality>"
        "<values><pef>455</pef><fev1>3.26</fev1></values>"
        "<fvloop><fixedspace><firstx>.5</firstx><spacingx>.01</spacingx>"
        "<yvalues><y>1.235</y><y>2</y></yvalues></fixedspace></fvloop>"
        "<vtgraph><xy><xvalues><x>0.1</x><x>0.25</x></xvalues><yvalues><y>3</y><y>4.5</y></yvalues></xy>"
        "</vtgraph></blow></blows>");

    TProcessUserMessagesStoreInMemory messages("read");
    TSpirometryBlowListContainer back;
    back.GetEditable()->ReadFromXML(*doc.GetRoot(), messages, "05/03/2008 07:30");
    EXPECT_FALSE(messages.HasMessages());
    ASSERT_EQ(back.GetCount(), 1);
    const TSpirometryBlowReadOnly& blow = *back.GetReadOnly()->GetBlow(0);
    EXPECT_EQ(blow.GetQuality(), T3SNo);
    // What comes back is the rounded value from the text, not the original 455.4.
    EXPECT_EQ(blow.GetValue(0), 455.0f);
    EXPECT_FLOAT_EQ(blow.GetFlowVolumeLoop()->GetY(0), 1.235f);
    EXPECT_FLOAT_EQ(blow.GetVolumeTimeGraph()->GetX(1), 0.25f);
}

TEST(Blows, XmlErrors)
{
    // Each fragment is complete up to the one node that is wrong, so the expected text shows which
    // check stopped the reading. A missing quality node is accepted, but a quality text in the
    // wrong case is not.
    struct Case {
        const char* xml;
        const char* error;
    } cases[] = {
        {"<blow><quality>Yes</quality></blow>", "EInvalidXML: TSDFBlow.ReadFromXML: values node not found"},
        {"<blow><values/><fvloop/></blow>", "EInvalidXML: TReadingGraph.ReadFromXML: no graph node"},
        {"<blow><values/><fvloop><curve/></fvloop></blow>",
         "EInvalidXML: TSuperReadingGraph.CreateAppropriate: unrecognised graph data type - curve"},
        {"<blow><values/><fvloop><fixedspace><spacingx>1</spacingx><yvalues/></fixedspace></fvloop></blow>",
         "EInvalidXML: TFixedSpacingReadingGraph.ReadFromXML: No firstx node"},
        {"<blow><values/><fvloop><fixedspace><firstx>1</firstx><yvalues/></fixedspace></fvloop></blow>",
         "EInvalidXML: TFixedSpacingReadingGraph.ReadFromXML: No spacingx node"},
        {"<blow><values/><fvloop><fixedspace><firstx>1</firstx><spacingx>1</spacingx></fixedspace></fvloop></"
         "blow>",
         "EInvalidXML: TFixedSpacingReadingGraph.ReadFromXML: No yvalues node"},
        {"<blow><values/><fvloop><fixedspace><firstx>1</firstx><spacingx>1</spacingx><yvalues><Y>1</Y></"
         "yvalues>"
         "</fixedspace></fvloop></blow>",
         "EInvalidXML: TFixedSpacingReadingGraph.ReadFromXML: invalid node found in values - Y"},
        {"<blow><values/><vtgraph><xy><yvalues/></xy></vtgraph></blow>",
         "EInvalidXML: TXYReadingGraph.ReadFromXML: No xvalues node"},
        {"<blow><values/><vtgraph><xy><xvalues><y>1</y></xvalues></xy></vtgraph></blow>",
         "EInvalidXML: TXYReadingGraph.ReadFromXML: invalid node found in xvalues - y"},
        {"<blow><values/><vtgraph><xy><xvalues/></xy></vtgraph></blow>",
         "EInvalidXML: TFixedSpacingReadingGraph.ReadFromXML: No yvalues node"},
        {"<blow><values/><vtgraph><xy><xvalues/><yvalues><x>1</x></yvalues></xy></vtgraph></blow>",
         "EInvalidXML: TFixedSpacingReadingGraph.ReadFromXML: invalid node found in yvalues - x"},
        {"<blow><quality>yes</quality><values/></blow>", "Exception: Error in T3S value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto doc = Parse(c.xml);
        // A new blow for each case, since a failed read may leave one partly filled.
        TSpirometryBlowContainer blow;
        TProcessUserMessagesStoreInMemory messages("read");
        EXPECT_EQ(ErrorOf([&] { blow.GetEditable()->ReadFromXML(*doc->GetRoot(), messages, "0 at x"); }),
                  c.error);
    }

    // An x-y curve with fewer x than y values reads the missing x as 0.
    auto doc =
        Parse("<blow><values><fev1>2,5</fev1><pif>x</pif></values><vtgraph><xy><xvalues><x>1</x></xvalues>"
              "<yvalues><y>1</y><y>2</y></yvalues></xy></vtgraph></blow>");
    TSpirometryBlowContainer blow;
    TProcessUserMessagesStoreInMemory messages("read");
    // The last argument says which blow is being read and ends up in the message for the user.
    blow.GetEditable()->ReadFromXML(*doc->GetRoot(), messages, "3 at 05/03/2008 07:30");
    // A comma is accepted as the decimal sign, so "2,5" reads as 2.5.
    EXPECT_EQ(blow.GetReadOnly()->GetValue(1), 2.5f);
    // A value that cannot be converted gives a message and no exception, and the curve after it is
    // still read.
    ASSERT_EQ(messages.GetMessages().size(), 1u);
    EXPECT_EQ(messages.GetMessages()[0]->GetText(),
              "Cannot convert Pif reading (x) for blow 3 at 05/03/2008 07:30");
    EXPECT_EQ(blow.GetReadOnly()->GetVolumeTimeGraph()->GetCount(), 2);
    EXPECT_EQ(blow.GetReadOnly()->GetVolumeTimeGraph()->GetX(1), 0.0f);
}

TEST(Blows, DayFileBlocks)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("blows.dif");
    {
        // The inner scope and the Close finish the file before it is opened again for reading.
        TTextFile out;
        out.OpenForWriting(name);
        out.Write("BLOW:\r\nBDPEF: 450\r\nBDFEV1: 3.25\r\nFVLOOP:\r\n");
        FixedCurve(0, 0.01f, {0.5f, 1.25f, 2})->GetReadOnly()->WriteToText(out);
        out.Write("ENDFVLOOP:\r\nVTGRAPH:\r\n");
        XYCurve({1}, {2})->GetReadOnly()->WriteToText(out);
        // The second blow follows a block with an x-y curve, so it is found only if that block is
        // skipped up to its end.
        out.Write("ENDVTGRAPH:\r\nENDBLOW:\r\nBLOW:\r\nBDPIF: 7\r\nENDBLOW:\r\nENDBLOWDATA:\r\nAFTER:\r\n");
        out.Close();
    }
    TTextFile in;
    in.OpenForReading(name);
    TSpirometryBlowListContainer blows;
    blows.GetEditable()->ReadFromText(in);
    // The reader takes the ENDBLOWDATA line as well and stops there, leaving the next line for its
    // caller.
    EXPECT_EQ(in.ReadLine(), "AFTER:");
    ASSERT_EQ(blows.GetCount(), 2);
    const TSpirometryBlowReadOnly& first = *blows.GetReadOnly()->GetBlow(0);
    EXPECT_EQ(first.GetValue(0), 450.0f);
    EXPECT_EQ(first.GetValue(1), 3.25f);
    // The block has no line for the quality, and such a blow gets T3SNotSure, which still counts
    // when the best values are taken.
    EXPECT_EQ(first.GetQuality(), T3SNotSure);
    ASSERT_TRUE(first.HasFlowVolumeLoop());
    EXPECT_EQ(first.GetFlowVolumeLoop()->GetCount(), 3);
    EXPECT_EQ(first.GetFlowVolumeLoop()->GetY(1), 1.25f);
    // The spacing survives the text form: point 2 lies at 0 + 2 * 0.01.
    EXPECT_FLOAT_EQ(first.GetFlowVolumeLoop()->GetX(2), 0.02f);
    EXPECT_FALSE(first.HasVolumeTimeGraph()); // x-y curves are not read from day files
    // BDPIF fills slot 9, the slot after which only the uncompared slot 10 follows.
    EXPECT_EQ(blows.GetReadOnly()->GetBlow(1)->GetValue(9), 7.0f);
}
