/*
 * Stores blows, each with a quality, a row of measure values by slot and up to two optional
 * curves, and carries them to and from XML and day-file text. A curve is either evenly spaced or
 * x-y, and its read-only and editable faces share one data object owned by the container. Changes
 * through the editable faces run inside edit brackets. Reading goes down from list to blow to
 * curve; in text, each level reads up to and with its own end line, so a level that stops early or
 * late puts the one above it out of step.
 */
#include "uspirometryblows.h"

#include "FileIO.h"
#include "SerixConstants.h"
#include "sdfexceptions.h"
#include "sxformat.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"
#include "xmldocument.h"
#include "xmlvalues.h"

#include <algorithm>
#include <array>

namespace
{
// Indexed by slot, in the same order as BlowKeys; used only for the message about a value that
// cannot be read.
const QString MeasureNames[LastStoredMeasureSlot + 1] = {
    QStringLiteral("Pef"),     QStringLiteral("Fev1"),  QStringLiteral("Fev3"),  QStringLiteral("Fev6"),
    QStringLiteral("Fvc"),     QStringLiteral("Fef25"), QStringLiteral("Fef50"), QStringLiteral("Fef75"),
    QStringLiteral("Fef2575"), QStringLiteral("Pif")};

// The place in this table is the slot, which ReadFromText takes from the offset of the key it
// finds. The keys keep their colon because ReadKeyLine leaves it on.
const QString BlowKeys[LastStoredMeasureSlot + 1] = {QStringLiteral("BDPEF:"),     QStringLiteral("BDFEV1:"),
                                                     QStringLiteral("BDFEV3:"),    QStringLiteral("BDFEV6:"),
                                                     QStringLiteral("BDFVC:"),     QStringLiteral("BDFEF25:"),
                                                     QStringLiteral("BDFEF50:"),   QStringLiteral("BDFEF75:"),
                                                     QStringLiteral("BDFEF2575:"), QStringLiteral("BDPIF:")};

QString CurveValueText(Single value)
{
    // Four significant digits: 3.14159 is written as 3.142, so a curve read back can differ
    // slightly from the one that was written.
    return Format(QStringLiteral("%.4g"), {static_cast<long double>(value)});
}

// One line of a day file, trimmed, split after its first colon.
struct TKeyLine {
    QString Key;   // up to and with the colon; the whole line when there is none
    QString Value; // the rest, trimmed
};

// "BDPEF: 450" gives the key "BDPEF:" and the value "450". Callers compare keys exactly, case
// included.
TKeyLine ReadKeyLine(TTextFile& file)
{
    const QString line = Trim(file.ReadLine());
    const int colon = line.indexOf(u':');
    if (colon < 0)
        return {line, QString()};
    return {line.left(colon + 1), Trim(line.mid(colon + 1))};
}

// A number as the token reader reads it: nothing gives 0; only the first token counts.
Extended KeyNumber(const QString& value)
{
    // For "450 280" only 450 is read. A first token that is no number raises instead of giving 0.
    const QString token = value.section(u' ', 0, 0, QString::SectionSkipEmpty);
    if (token.isEmpty())
        return 0;
    Extended result;
    if (!TryStrToFloat(token, result))
        throw EInOutError(QStringLiteral("Invalid numeric format"));
    return result;
}

const TXmlNode& RequiredNode(const TXmlNode& element, const QString& name, const QString& message)
{
    const TXmlNode* node = element.FindNode(name);
    if (!node)
        throw EInvalidXML(message);
    return *node;
}

// The children of a values element, each named exactly `childName`.
std::vector<Single> ReadCurveValues(const TXmlNode& values, const QString& childName, const QString& message)
{
    // The order of the children is the order of the points, and an element without children gives
    // an empty list. One child of another name refuses the whole list.
    std::vector<Single> result(values.GetNodeCount());
    for (int i = 0; i < values.GetNodeCount(); ++i) {
        const TXmlNode* child = values.GetNode(i);
        if (child->GetName() != childName)
            throw EInvalidXML(message + child->GetName());
        result[i] = CheckedToSingle(child->GetValueAsFloat());
    }
    return result;
}

void WriteCurveValues(TXmlNode& parent, const QString& name, const QString& childName,
                      const std::vector<Single>& values)
{
    TXmlNode* node = parent.NodeNew(name);
    for (Single v : values)
        node->WriteString(childName, CurveValueText(v));
}

void WriteLine(TTextFile& file, const QString& text)
{
    file.Write(text);
    WriteLineBreak(file);
}
} // namespace

void CheckMeasureSlot(int slot)
{
    // Guards the direct indexing of the value array in GetValue and SetValue.
    if (slot < 0 || slot >= MeasureSlotCount)
        throw ERangeError(SxMessages::RangeError);
}

void CheckMeasureValue(Single value)
{
    // Compared as double because a Single cannot hold 2147483647 and would round it to 2147483648.
    // The largest Single that passes is 2147483520. Only the upper side is tested.
    if (double(value) >= 2147483647.0)
        throw Exception(QStringLiteral("Readings over ") + IntToStr(2147483647) +
                        QStringLiteral("are not allowed"));
}

QString MeasureElementName(int slot)
{
    // Built once, on first use, because reading and writing ask for a name for each stored slot of
    // each blow.
    static const auto names = [] {
        std::array<QString, ReadingTypeCount> all;
        for (int i = 0; i < ReadingTypeCount; ++i)
            all[i] = LowerCase(ReadingTypeShortName(static_cast<TReadingType>(i)));
        return all;
    }();
    if (slot >= 0 && slot < ReadingTypeCount)
        return names[slot];
    return LowerCase(ReadingTypeShortName(static_cast<TReadingType>(slot)));
}

// ---------------------------------------------------------------------------------------------------
// Curves

void TSpirometryGraphBase::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        throw Exception(QStringLiteral("Index out of bounds"));
}

Single TSpirometryGraphBase::GetMaxX() const
{
    // The search starts at 0, so an empty curve and one with only negative values both give 0.
    // GetMaxY does the same.
    Single result = 0;
    for (int i = 0; i < GetCount(); ++i)
        result = std::max(result, GetX(i));
    return result;
}

Single TSpirometryGraphBase::GetMaxY() const
{
    Single result = 0;
    for (int i = 0; i < GetCount(); ++i)
        result = std::max(result, GetY(i));
    return result;
}

// The names are those the curves give as their type name, which is also the XML element they
// write, so a new form of curve has to be added here to be read or copied. The curve returned has
// no points yet.
std::unique_ptr<TSpirometryGraphBase> TSpirometryGraphBase::CreateAppropriate(const QString& typeName)
{
    if (typeName == QStringLiteral("fixedspace"))
        return std::make_unique<TSpirometryGraphFixedSpacing>();
    if (typeName == QStringLiteral("xy"))
        return std::make_unique<TSpirometryGraphXY>();
    throw EInvalidXML(
        QStringLiteral("TSuperReadingGraph.CreateAppropriate: unrecognised graph data type - ") + typeName);
}

Single TSpirometryGraphFixedSpacing::GetX(int index) const
{
    CheckIndex(index);
    // Multiplied out from the index, not added up point by point, so rounding does not build up
    // along the curve. With a first x of 0.5 and a spacing of 0.1, index 3 gives 0.8.
    return Single(Extended(index) * Extended(FSpacing) + Extended(FFirstX));
}

Single TSpirometryGraphFixedSpacing::GetY(int index) const
{
    CheckIndex(index);
    return FYValues[index];
}

Single TSpirometryGraphFixedSpacing::GetMaxX() const
{
    // The last point is taken without a search, which holds as long as the spacing is not
    // negative: 101 points from 0 at a spacing of 0.01 give 1.
    return Single(Extended(GetCount() - 1) * Extended(FSpacing) + Extended(FFirstX));
}

void TSpirometryGraphFixedSpacing::SetCount(int count)
{
    // A negative count is taken as 0. Growing adds zeros at the end, and shrinking keeps the
    // points at the front.
    FYValues.resize(std::max(count, 0), 0);
}

void TSpirometryGraphFixedSpacing::SetY(int index, Single y)
{
    CheckIndex(index);
    FYValues[index] = y;
}

void TSpirometryGraphFixedSpacing::SetX(int, Single)
{
    throw Exception(QStringLiteral("Cannot edit x data points, they are evenly spaced"));
}

void TSpirometryGraphFixedSpacing::Assign(const TSpirometryGraphBase& source)
{
    // The source must be of the same form as this curve; CopyCurve sees to it by creating the
    // target from the source's type name.
    const auto* from = CheckedCast<const TSpirometryGraphFixedSpacing>(&source);
    FSpacing = from->FSpacing;
    FFirstX = from->FFirstX;
    FYValues = from->FYValues;
}

void TSpirometryGraphFixedSpacing::WriteToXML(TXmlNode& parent) const
{
    TXmlNode* node = parent.NodeNew(GetTypeName());
    node->WriteFloat("firstx", FFirstX);
    node->WriteFloat("spacingx", FSpacing);
    WriteCurveValues(*node, "yvalues", "y", FYValues);
}

void TSpirometryGraphFixedSpacing::ReadFromXML(const TXmlNode& element)
{
    const QString prefix = QStringLiteral("TFixedSpacingReadingGraph.ReadFromXML: ");
    const Single firstX =
        Single(RequiredNode(element, "firstx", prefix + "No firstx node").GetValueAsFloat());
    const Single spacing =
        Single(RequiredNode(element, "spacingx", prefix + "No spacingx node").GetValueAsFloat());
    const TXmlNode& yValues = RequiredNode(element, "yvalues", prefix + "No yvalues node");
    FFirstX = firstX;
    FSpacing = spacing;
    FYValues = ReadCurveValues(yValues, "y", prefix + "invalid node found in values - ");
}

void TSpirometryGraphFixedSpacing::ReadFromText(TTextFile& file, const QString&)
{
    // The caller has already read the FIXEDSPACEGRAPH: line. Keys may come in any sequence,
    // unknown lines are passed over, and ENDANYGRAPH: is read here, so the caller must not look
    // for it again. A file that ends early keeps what was read.
    while (!file.Eof()) {
        const TKeyLine line = ReadKeyLine(file);
        if (line.Key == QStringLiteral("ENDANYGRAPH:"))
            return;
        if (line.Key == QStringLiteral("FSGFIRSTX:")) {
            FFirstX = CheckedToSingle(KeyNumber(line.Value));
        } else if (line.Key == QStringLiteral("FSGSPACING:")) {
            FSpacing = CheckedToSingle(KeyNumber(line.Value));
        } else if (line.Key == QStringLiteral("FSGDATA:")) {
            // One number per line up to FSGENDDATA:, and a second data block replaces the first.
            // An empty line raises here, whereas KeyNumber would take it as 0.
            FYValues.clear();
            while (!file.Eof()) {
                const QString value = Trim(file.ReadLine());
                if (value == QStringLiteral("FSGENDDATA:"))
                    break;
                FYValues.push_back(CheckedToSingle(StrToFloat(value)));
            }
        }
    }
}

void TSpirometryGraphFixedSpacing::WriteToText(TTextFile& file) const
{
    // This opening line is the one TSpirometryGraphContainer::ReadFromText looks for before it
    // creates a curve of this form.
    WriteLine(file, QStringLiteral("FIXEDSPACEGRAPH:"));
    WriteLine(file, QStringLiteral("FSGFIRSTX: ") + CurveValueText(FFirstX));
    WriteLine(file, QStringLiteral("FSGSPACING: ") + CurveValueText(FSpacing));
    WriteLine(file, QStringLiteral("FSGDATA:"));
    for (Single y : FYValues)
        WriteLine(file, CurveValueText(y));
    WriteLine(file, QStringLiteral("FSGENDDATA:"));
    WriteLine(file, QStringLiteral("ENDANYGRAPH:"));
}

Single TSpirometryGraphXY::GetX(int index) const
{
    CheckIndex(index);
    // A file may hold fewer x than y values; the missing ones read as 0.
    return index < int(FXValues.size()) ? FXValues[index] : 0;
}

Single TSpirometryGraphXY::GetY(int index) const
{
    CheckIndex(index);
    return FYValues[index];
}

void TSpirometryGraphXY::SetCount(int count)
{
    FYValues.resize(std::max(count, 0), 0);
    FXValues.resize(std::max(count, 0), 0);
}

void TSpirometryGraphXY::SetY(int index, Single y)
{
    CheckIndex(index);
    FYValues[index] = y;
}

void TSpirometryGraphXY::SetX(int index, Single x)
{
    CheckIndex(index);
    // A curve read from a file can have a shorter x list; it is filled up with zeros to the number
    // of y values before the write.
    if (index >= int(FXValues.size()))
        FXValues.resize(FYValues.size(), 0);
    FXValues[index] = x;
}

void TSpirometryGraphXY::Assign(const TSpirometryGraphBase& source)
{
    const auto* from = CheckedCast<const TSpirometryGraphXY>(&source);
    FYValues = from->FYValues;
    FXValues.assign(FYValues.size(), 0);
    // The x values are taken through GetX, so the copy has an x for each point even when the
    // source's own list is shorter.
    for (int i = 0; i < from->GetCount(); ++i)
        FXValues[i] = from->GetX(i);
}

void TSpirometryGraphXY::WriteToXML(TXmlNode& parent) const
{
    TXmlNode* node = parent.NodeNew(GetTypeName());
    // Every point has an x, as GetX gives it.
    std::vector<Single> xs = FXValues;
    if (xs.size() < FYValues.size())
        xs.resize(FYValues.size(), 0);
    WriteCurveValues(*node, "xvalues", "x", xs);
    WriteCurveValues(*node, "yvalues", "y", FYValues);
}

void TSpirometryGraphXY::ReadFromXML(const TXmlNode& element)
{
    const TXmlNode& xValues =
        RequiredNode(element, "xvalues", "TXYReadingGraph.ReadFromXML: No xvalues node");
    std::vector<Single> xs = ReadCurveValues(
        xValues, "x", QStringLiteral("TXYReadingGraph.ReadFromXML: invalid node found in xvalues - "));
    const TXmlNode& yValues =
        RequiredNode(element, "yvalues", "TFixedSpacingReadingGraph.ReadFromXML: No yvalues node");
    std::vector<Single> ys = ReadCurveValues(
        yValues, "y",
        QStringLiteral("TFixedSpacingReadingGraph.ReadFromXML: invalid node found in yvalues - "));
    // Both lists are read into locals first, so an invalid node raises with the old points still
    // in place.
    FXValues = std::move(xs);
    FYValues = std::move(ys);
}

void TSpirometryGraphXY::ReadFromText(TTextFile& file, const QString&)
{
    // Day files do not carry x-y curves: the block is passed over.
    while (!file.Eof()) {
        if (ReadKeyLine(file).Key == QStringLiteral("ENDANYGRAPH:"))
            return;
    }
}

void TSpirometryGraphXY::WriteToText(TTextFile& file) const
{
    WriteLine(file, QStringLiteral("XYGRAPH:"));
    WriteLine(file, QStringLiteral("XYGDATA:"));
    // The x and y of a point stand on lines of their own, in turn: (0, 1) and (0.5, 2) give 0, 1,
    // 0.5, 2.
    for (int i = 0; i < GetCount(); ++i) {
        WriteLine(file, CurveValueText(GetX(i)));
        WriteLine(file, CurveValueText(GetY(i)));
    }
    WriteLine(file, QStringLiteral("XYGENDDATA:"));
    WriteLine(file, QStringLiteral("ENDANYGRAPH:"));
}

Single TSpirometryGraphReadOnly::GetX(int index) const
{
    // A face without a curve has no valid index, and it answers with the same error as CheckIndex.
    if (!FData)
        throw Exception(QStringLiteral("Index out of bounds"));
    return FData->GetX(index);
}

Single TSpirometryGraphReadOnly::GetY(int index) const
{
    if (!FData)
        throw Exception(QStringLiteral("Index out of bounds"));
    return FData->GetY(index);
}

bool TSpirometryGraphReadOnly::SameGraph(const TSpirometryGraphReadOnly& other) const
{
    // The points are compared, not the form: an evenly spaced curve and an x-y curve with the same
    // points are the same. Values must be exactly equal, without tolerance.
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        if (GetX(i) != other.GetX(i) || GetY(i) != other.GetY(i))
            return false;
    }
    return true;
}

void TSpirometryGraphReadOnly::WriteToXML(TXmlNode& parent) const
{
    if (FData)
        FData->WriteToXML(parent);
}

void TSpirometryGraphReadOnly::WriteToText(TTextFile& file) const
{
    if (FData)
        FData->WriteToText(file);
}

void TSpirometryGraphReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TSpirometryGraphReadOnly>(&source);
    // When either side has no curve, nothing is copied and the target keeps what it had. When both
    // have one, they must be of the same form.
    if (FData && from.FData)
        FData->Assign(*from.FData);
}

void TSpirometryGraph::SetX(int index, Single x)
{
    // Reading the old value first does two things: a bad index or a missing curve raises before an
    // edit is opened, and an unchanged value opens none.
    if (GetX(index) == x)
        return;
    InEditBracket([&] { FData->SetX(index, x); });
}

void TSpirometryGraph::SetY(int index, Single y)
{
    if (GetY(index) == y)
        return;
    InEditBracket([&] { FData->SetY(index, y); });
}

void TSpirometryGraph::SetCount(int count)
{
    if (!FData || GetCount() == count)
        return;
    InEditBracket([&] { FData->SetCount(count); });
}

TSpirometryGraphContainer::TSpirometryGraphContainer()
{
    // Both faces exist from the start with no curve behind them; SetGraph later only points them
    // at the data.
    SetParts(nullptr, std::make_unique<TSpirometryGraphReadOnly>(nullptr),
             std::make_unique<TSpirometryGraph>(nullptr));
}

TSpirometryGraphContainer::TSpirometryGraphContainer(std::unique_ptr<TSpirometryGraphBase> graph)
    : TSpirometryGraphContainer()
{
    // The delegated constructor has to run first, because SetGraph uses the two faces.
    SetGraph(std::move(graph));
}

void TSpirometryGraphContainer::SetGraph(std::unique_ptr<TSpirometryGraphBase> graph)
{
    TSpirometryGraphBase* data = graph.get();
    // Both faces are turned to the new curve before FBase takes it, since that assignment destroys
    // the old one and a face still pointing there would dangle. A null graph leaves the faces
    // without a curve.
    GetReadOnly()->SetGraphData(data);
    GetEditable()->SetGraphData(data);
    FBase = std::move(graph);
}

void TSpirometryGraphContainer::ReadFromXML(const TXmlNode& element)
{
    if (element.GetNodeCount() == 0)
        throw EInvalidXML(QStringLiteral("TReadingGraph.ReadFromXML: no graph node"));
    // Only the first child is read, and its element name decides the form of the curve.
    const TXmlNode& first = *element.GetNode(0);
    SetGraph(TSpirometryGraphBase::CreateAppropriate(first.GetName()));
    GetGraph()->ReadFromXML(first);
}

void TSpirometryGraphContainer::ReadFromText(TTextFile& file)
{
    // Lines before the curve are passed over. An x-y block is not recognised, so its lines are
    // skipped up to ENDANYGRAPH: and the container stays without a curve, which the caller tests
    // with HasGraph.
    while (!file.Eof()) {
        const TKeyLine line = ReadKeyLine(file);
        if (line.Key == QStringLiteral("ENDANYGRAPH:"))
            return;
        if (line.Key == QStringLiteral("FIXEDSPACEGRAPH:")) {
            auto graph = std::make_unique<TSpirometryGraphFixedSpacing>();
            graph->ReadFromText(file, line.Key);
            SetGraph(std::move(graph));
            // The curve's reader has already taken ENDANYGRAPH:, so going on would swallow lines
            // of the blow while looking for another one.
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Blows

Single TSpirometryBlowReadOnly::GetValue(int slot) const
{
    CheckMeasureSlot(slot);
    return FData->FValues[slot];
}

TSpirometryGraphReadOnly* TSpirometryBlowReadOnly::GetFlowVolumeLoop() const
{
    // Null when the blow has no such curve, so callers must test before use.
    return FData->FFlowVolumeLoop ? FData->FFlowVolumeLoop->GetReadOnly() : nullptr;
}

TSpirometryGraphReadOnly* TSpirometryBlowReadOnly::GetVolumeTimeGraph() const
{
    return FData->FVolumeTimeGraph ? FData->FVolumeTimeGraph->GetReadOnly() : nullptr;
}

namespace
{
bool SameCurve(const TSpirometryGraphReadOnly* a, const TSpirometryGraphReadOnly* b)
{
    // Two missing curves are the same; a missing one and a present one are not.
    if (!a || !b)
        return a == b;
    return a->SameGraph(*b);
}

std::unique_ptr<TSpirometryGraphContainer> CopyCurve(const TSpirometryGraphContainer* source)
{
    // A container that holds no curve is copied as no container at all. Otherwise the points are
    // copied, so the two blows share nothing.
    if (!source || !source->HasGraph())
        return nullptr;
    auto graph = TSpirometryGraphBase::CreateAppropriate(source->GetGraph()->GetTypeName());
    graph->Assign(*source->GetGraph());
    return TSpirometryGraphContainer::CreateWithGraph(std::move(graph));
}
} // namespace

bool TSpirometryBlowReadOnly::SameAs(const TSpirometryBlowReadOnly& other) const
{
    if (GetQuality() != other.GetQuality())
        return false;
    for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot) {
        if (FData->FValues[slot] != other.FData->FValues[slot])
            return false;
    }
    return SameCurve(GetFlowVolumeLoop(), other.GetFlowVolumeLoop()) &&
           SameCurve(GetVolumeTimeGraph(), other.GetVolumeTimeGraph());
}

void TSpirometryBlowReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TSpirometryBlowReadOnly>(&source);
    // The data is compared, not the objects, because the two faces of a blow share it. Going on
    // would replace the blow's curves with copies and free those that others may still point to.
    if (from.FData == FData)
        return;
    FData->FQuality = from.FData->FQuality;
    for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot)
        FData->FValues[slot] = from.FData->FValues[slot];
    FData->FFlowVolumeLoop = CopyCurve(from.FData->FFlowVolumeLoop.get());
    FData->FVolumeTimeGraph = CopyCurve(from.FData->FVolumeTimeGraph.get());
}

void TSpirometryBlowReadOnly::WriteToXML(TXmlNode& parent) const
{
    TXmlNode* blow = parent.NodeNew("blow");
    blow->WriteT3S("quality", GetQuality());
    TXmlNode* values = blow->NodeNew("values");
    for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot) {
        const Single v = FData->FValues[slot];
        // Zeros are left out, and ReadFromXML leaves a slot without an element as it was. A blow
        // with only a PEF of 450 has a single child here.
        if (v != 0)
            values->WriteString(MeasureElementName(slot),
                                FormatReadingTypeValue(static_cast<TReadingType>(slot), v));
    }
    // The reader requires "values", which the file would lose as an empty element, and with it the
    // whole reading.
    if (values->GetNodeCount() == 0)
        values->WriteString(MeasureElementName(rtPEF), FormatReadingTypeValue(rtPEF, 0));
    // A curve without points would leave its value lists empty, and a file without them does not
    // read again.
    if (const TSpirometryGraphReadOnly* loop = GetFlowVolumeLoop(); loop && loop->GetCount() > 0)
        loop->WriteToXML(*blow->NodeNew("fvloop"));
    if (const TSpirometryGraphReadOnly* graph = GetVolumeTimeGraph(); graph && graph->GetCount() > 0)
        graph->WriteToXML(*blow->NodeNew("vtgraph"));
}

void TSpirometryBlow::SetValue(int slot, Single value)
{
    // Both checks come before the edit, so a refused value neither changes the blow nor opens a
    // bracket.
    CheckMeasureSlot(slot);
    CheckMeasureValue(value);
    SetInEdit(FData->FValues[slot], value);
}

void TSpirometryBlow::AssignInEdit(const TSpirometryBlowReadOnly& source)
{
    // Assign writes straight into the data without a bracket, so changes to a blow in use go
    // through here.
    InEditBracket([&] { Assign(source); });
}

void TSpirometryBlow::SetGraphs(std::unique_ptr<TSpirometryGraphContainer> flowVolumeLoop,
                                std::unique_ptr<TSpirometryGraphContainer> volumeTimeGraph)
{
    // Both curves are replaced: a null removes the one that was there, so a caller who wants to
    // keep one has to pass it back in. Moving the pointers cannot throw, so the edit is closed
    // without a guard.
    StartEdit();
    FData->FFlowVolumeLoop = std::move(flowVolumeLoop);
    FData->FVolumeTimeGraph = std::move(volumeTimeGraph);
    EndEdit();
}

void TSpirometryBlow::ReadFromXML(const TXmlNode& element, IProcessUserMessage& processor,
                                  const QString& label)
{
    // A blow without a quality element keeps the quality it had.
    if (const TXmlNode* quality = element.FindNode("quality"))
        SetQuality(XmlTextToT3S(quality->GetValue()));
    const TXmlNode& values = RequiredNode(element, "values", "TSDFBlow.ReadFromXML: values node not found");
    for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot) {
        const TXmlNode* value = values.FindNode(MeasureElementName(slot));
        if (!value)
            continue;
        // A value that is no number or too large costs only its own slot: it is reported and the
        // rest of the blow is read. A missing values element or a broken curve is not caught here
        // and raises out of the method.
        try {
            SetValue(slot, CheckedToSingle(value->GetValueAsFloat()));
        } catch (const Exception&) {
            processor.ProcessMessage(QString(),
                                     QStringLiteral("Cannot convert ") + MeasureNames[slot] +
                                         QStringLiteral(" reading (") + value->GetValue() +
                                         QStringLiteral(") for blow ") + label,
                                     QString());
        }
    }
    // Both curves are read into locals first, so a broken second one raises before the blow's
    // curves change.
    std::unique_ptr<TSpirometryGraphContainer> loop, graph;
    if (const TXmlNode* node = element.FindNode("fvloop")) {
        loop = std::make_unique<TSpirometryGraphContainer>();
        loop->ReadFromXML(*node);
    }
    if (const TXmlNode* node = element.FindNode("vtgraph")) {
        graph = std::make_unique<TSpirometryGraphContainer>();
        graph->ReadFromXML(*node);
    }
    if (loop || graph)
        SetGraphs(std::move(loop), std::move(graph));
}

void TSpirometryBlow::ReadFromText(TTextFile& file)
{
    std::unique_ptr<TSpirometryGraphContainer> loop, graph;
    while (!file.Eof()) {
        const TKeyLine line = ReadKeyLine(file);
        if (line.Key == QStringLiteral("ENDBLOW:"))
            break;
        const auto* key = std::find(std::begin(BlowKeys), std::end(BlowKeys), line.Key);
        if (key != std::end(BlowKeys)) {
            // The offset in the table is the slot: "BDFEV3:" is at 2. Unlike the XML reader, a
            // number that cannot be read raises and ends the reading.
            SetValue(int(key - std::begin(BlowKeys)), CheckedToSingle(KeyNumber(line.Value)));
        } else if (line.Key == QStringLiteral("FVLOOP:") || line.Key == QStringLiteral("VTGRAPH:")) {
            auto curve = std::make_unique<TSpirometryGraphContainer>();
            curve->ReadFromText(file);
            // The curve's reader stops after ENDANYGRAPH:. The line after that is taken as part of
            // the curve's block and passed over without a look.
            SkipLine(file);
            // A block that gave no curve is dropped and does not displace one read earlier; of two
            // blocks with the same key that gave curves, the last counts.
            if (curve->HasGraph())
                (line.Key == QStringLiteral("FVLOOP:") ? loop : graph) = std::move(curve);
        }
    }
    // SetGraphs replaces both curves, so one that the text did not bring is moved out of the blow
    // and handed back in. With neither in the text, no edit is opened.
    if (loop || graph) {
        if (!loop)
            loop = std::move(FData->FFlowVolumeLoop);
        if (!graph)
            graph = std::move(FData->FVolumeTimeGraph);
        SetGraphs(std::move(loop), std::move(graph));
    }
}

// ---------------------------------------------------------------------------------------------------
// Blow lists

std::unique_ptr<TVornContainerListObject>
TSpirometryBlowListBase::CreateCopy(const TVornAccessListObject* item) const
{
    const auto& blow = VornCast<TSpirometryBlowReadOnly>(item);
    auto copy = std::make_unique<TSpirometryBlowContainer>();
    // Values and curves are copied, so changing the copy leaves the original alone.
    copy->GetEditable()->AssignInEdit(blow);
    return copy;
}

TSpirometryBlowReadOnly* TSpirometryBlowListReadOnly::GetBlow(int index) const
{
    // The cast has no check at run time; it relies on the list holding nothing but blows.
    return static_cast<TSpirometryBlowReadOnly*>(GetItem(index));
}

bool TSpirometryBlowListReadOnly::HasFlowVolumeLoops() const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetBlow(i)->HasFlowVolumeLoop())
            return true;
    }
    return false;
}

bool TSpirometryBlowListReadOnly::HasVolumeTimeGraphs() const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetBlow(i)->HasVolumeTimeGraph())
            return true;
    }
    return false;
}

void TSpirometryBlowListReadOnly::WriteToXML(TXmlNode& parent) const
{
    for (int i = 0; i < GetCount(); ++i)
        GetBlow(i)->WriteToXML(parent);
}

TSpirometryBlowReadOnly* TSpirometryBlowList::GetBlow(int index) const
{
    return static_cast<TSpirometryBlowReadOnly*>(GetItem(index));
}

TSpirometryBlowContainer* TSpirometryBlowList::GetBlowContainer(int index) const
{
    return static_cast<TSpirometryBlowContainer*>(GetContainer(index));
}

TSpirometryBlow* TSpirometryBlowList::GetEditableBlow(int index) const
{
    return GetBlowContainer(index)->GetEditable();
}

TSpirometryBlowContainer* TSpirometryBlowList::AddBlow(std::unique_ptr<TSpirometryBlowContainer> blow)
{
    // The plain pointer is taken before ownership moves to the list, and it is good only as long
    // as the list keeps the blow.
    TSpirometryBlowContainer* raw = blow.get();
    Add(std::move(blow));
    return raw;
}

void TSpirometryBlowList::ReadFromXML(const TXmlNode& element, IProcessUserMessage& processor,
                                      const QString& readingTime)
{
    for (int i = 0; i < element.GetNodeCount(); ++i) {
        // Each child is read as a blow, whatever its name. The label for messages counts from 0,
        // so the first blow of a reading is "0 at " and the time.
        TSpirometryBlowContainer* blow = AddBlow(std::make_unique<TSpirometryBlowContainer>());
        blow->GetEditable()->ReadFromXML(*element.GetNode(i), processor,
                                         IntToStr(i) + QStringLiteral(" at ") + readingTime);
    }
}

void TSpirometryBlowList::ReadFromText(TTextFile& file)
{
    while (!file.Eof()) {
        const QString key = ReadKeyLine(file).Key;
        if (key == QStringLiteral("ENDBLOWDATA:"))
            return;
        if (key == QStringLiteral("BLOW:")) {
            // The blow reads up to and with ENDBLOW:, so the loop goes on at the line after it.
            AddBlow(std::make_unique<TSpirometryBlowContainer>())->GetEditable()->ReadFromText(file);
        } else {
            // An unknown line goes together with the line that follows it.
            SkipLine(file);
        }
    }
}

void TSpirometryBlowList::Sort()
{
    // Each pair compares as equal, so no order is set between blows; they keep the order they were
    // added in only as far as SortWith is stable.
    SortWith([](TVornContainerListObject*, TVornContainerListObject*) { return 0; });
}
