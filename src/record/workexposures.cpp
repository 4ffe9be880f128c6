/*
 * Compares, edits, searches and sorts named work exposures and moves them to and from XML. The
 * name, flag and colour of an item live in a store, FData, which the read-only object reads and
 * the editable one changes between StartEdit and EndEdit. What counts as equal in a list depends
 * on a comparison mode kept in the list's read-only base, and IndexOfName switches that mode for
 * the length of one search. ReadFromXML adds items through AddWorkExposure and, when merging, asks
 * IndexOfName first.
 */
#include "workexposures.h"

#include "SerixConstants.h"
#include "sdfexceptions.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"
#include "xmldocument.h"

// ---------------------------------------------------------------------------------------------------
// Items

bool TWorkExposureReadOnly::EqualTo(const TWorkExposureReadOnly& other, quint8 mode) const
{
    // The list accepts any number as its mode, so an unsupported one shows up here, at the first
    // comparison, and not when it is set.
    switch (mode) {
    case 0:
        return LowerCase(GetName()) == LowerCase(other.GetName());
    case 1:
        return LowerCase(GetName()) == LowerCase(other.GetName()) && GetIncluded() == other.GetIncluded() &&
               GetColour() == other.GetColour();
    default:
        throw ESDFException(QStringLiteral("Unsupported comparison mode in TWorkExposureReadOnly.EqualTo"));
    }
}

// A field added to TWorkExposureBase must also be copied here and in MakeWorkExposure, or copies
// lose it. The values go straight into the store, without the StartEdit and EndEdit pair of the
// setters.
void TWorkExposureReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TWorkExposureReadOnly>(&source);
    FData->FName = from.GetName();
    FData->FIncluded = from.GetIncluded();
    FData->FColour = from.GetColour();
}

void TWorkExposure::SetName(const QString& value)
{
    StartEdit();
    FData->FName = value;
    EndEdit();
}

void TWorkExposure::SetIncluded(bool value)
{
    StartEdit();
    FData->FIncluded = value;
    EndEdit();
}

void TWorkExposure::SetColour(TColor value)
{
    StartEdit();
    FData->FColour = value;
    EndEdit();
}

namespace
{

// The container's base class takes a finished store, so it is filled before that constructor runs.
// Mind the argument order: colour comes before included here, but after it in AddWorkExposure.
std::unique_ptr<TWorkExposureBase> MakeWorkExposure(const QString& name, TColor colour, bool included)
{
    auto base = std::make_unique<TWorkExposureBase>();
    base->FName = name;
    base->FColour = colour;
    base->FIncluded = included;
    return base;
}

} // namespace

TWorkExposureContainer::TWorkExposureContainer()
    : TVornContainerListObjectOf(std::make_unique<TWorkExposureBase>())
{
}

TWorkExposureContainer::TWorkExposureContainer(const QString& name, TColor colour, bool included)
    : TVornContainerListObjectOf(MakeWorkExposure(name, colour, included))
{
}

// Copies the values through the getters into a new store, so later edits of the source do not
// reach this item.
TWorkExposureContainer::TWorkExposureContainer(const TWorkExposureReadOnly& source)
    : TVornContainerListObjectOf(MakeWorkExposure(source.GetName(), source.GetColour(), source.GetIncluded()))
{
}

// ---------------------------------------------------------------------------------------------------
// Lists

bool TWorkExposureListBaseReadOnly::IsEqual(const TVornAccessListObject* a,
                                            const TVornAccessListObject* b) const
{
    // The mode belongs to the list, so the same two items can be equal in one list and different
    // in another.
    return VornCast<TWorkExposureReadOnly>(a).EqualTo(VornCast<TWorkExposureReadOnly>(b), FComparisonMode);
}

TWorkExposureReadOnly* TWorkExposureListReadOnly::GetItem(int index) const
{
    return static_cast<TWorkExposureReadOnly*>(TVornListReadOnly::GetItem(index));
}

quint8 TWorkExposureListReadOnly::GetComparisonMode() const
{
    return static_cast<TWorkExposureListBaseReadOnly*>(GetReadOnlyBase())->GetComparisonMode();
}

// Const because the mode sits in the base object and not in this access object; that lets the
// const IndexOfName switch it. Access objects on the same base see the change.
void TWorkExposureListReadOnly::SetComparisonMode(quint8 mode) const
{
    static_cast<TWorkExposureListBaseReadOnly*>(GetReadOnlyBase())->SetComparisonMode(mode);
}

int TWorkExposureListReadOnly::IndexOf(const TWorkExposureReadOnly& exposure, int start) const
{
    return TVornListReadOnly::IndexOf(&exposure, start);
}

int TWorkExposureListReadOnly::IndexOfName(const QString& name, int start) const
{
    // The caller's mode is put back on both ways out. If a throw skipped that, the list would go
    // on comparing by name alone.
    const quint8 previous = GetComparisonMode();
    SetComparisonMode(0);
    // Searching needs an exposure to compare with, so a temporary one carries the name; mode 0
    // ignores its colour and flag.
    const TWorkExposureContainer probe(name, 0, false);
    int index;
    try {
        index = IndexOf(*probe.GetReadOnly(), start);
    } catch (...) {
        SetComparisonMode(previous);
        throw;
    }
    SetComparisonMode(previous);
    return index;
}

void TWorkExposureListReadOnly::WriteToXML(TXmlNode& parent) const
{
    if (GetCount() <= 0)
        return;
    TXmlNode* list = parent.NodeNew(QStringLiteral("workexposures"));
    for (int i = 0; i < GetCount(); ++i) {
        const TWorkExposureReadOnly* exposure = GetItem(i);
        TXmlNode* node = list->NodeNew(QStringLiteral("workexposure"));
        // The three element names must stay the same as those ReadFromXML looks for.
        node->WriteString(QStringLiteral("name"), exposure->GetName());
        node->WriteBool(QStringLiteral("included"), exposure->GetIncluded());
        node->WriteInteger(QStringLiteral("colour"), exposure->GetColour());
    }
}

TWorkExposure* TWorkExposureList::GetItem(int index) const
{
    return static_cast<TWorkExposure*>(GetContainer(index)->GetEditable());
}

void TWorkExposureList::AddWorkExposure(const QString& name, bool included, TColor colour)
{
    // The container made below has no owner but the list, so a list that does not free its items
    // would leak it.
    if (!GetFreeObjects())
        throw ESDFException(
            QStringLiteral("Cannot add new items to work exposure list if its objects will not be freed."));
    Add(std::make_unique<TWorkExposureContainer>(name, colour, included));
}

void TWorkExposureList::Sort()
{
    SortWith([](TVornContainerListObject* a, TVornContainerListObject* b) {
        return CompareText(static_cast<TWorkExposureReadOnly*>(a->GetReadOnly())->GetName(),
                           static_cast<TWorkExposureReadOnly*>(b->GetReadOnly())->GetName());
    });
}

void TWorkExposureList::ReadFromXML(const TXmlNode& node, bool merge, IProcessUserMessage& processor)
{
    for (int i = 0; i < node.GetNodeCount(); ++i) {
        const TXmlNode* child = node.GetNode(i);
        // A child with another name is reported and skipped; reading goes on with the next one.
        if (!SameText(child->GetName(), QStringLiteral("workexposure"))) {
            processor.ProcessMessage(QString(),
                                     QStringLiteral("Invalid XML: Only \"workexposure\" nodes allowed under "
                                                    "\"workexposures\""),
                                     QString());
            continue;
        }
        QString name;
        // Defaults for missing elements: included, an empty name, and the colour for the present
        // list length, which moves on as items are added.
        bool included = true;
        TColor colour = WorkExposureColourFor(GetCount());
        if (const TXmlNode* n = child->FindNode(QStringLiteral("name")))
            name = n->GetValue();
        if (const TXmlNode* n = child->FindNode(QStringLiteral("included")))
            included = n->GetValueAsBool();
        if (const TXmlNode* n = child->FindNode(QStringLiteral("colour")))
            colour = n->GetValueAsInteger();
        if (!merge)
            AddWorkExposure(name, included, colour);
        else if (IndexOfName(name) < 0)
            AddWorkExposure(name, included, WorkExposureColourFor(GetCount()));
    }
}
