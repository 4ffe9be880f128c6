/*
 * Keeps a record's timeline of events and readings in time order, converts it to and from XML and
 * text, searches it, and shifts or deletes stretches of it. A factory picks an item's container by
 * kind, element name or text code, and the container gives access to the item's data through a
 * read-only and an editable view. A change to the list ends in Changed, which sorts it and then
 * moves wake-ups and go-to-beds around readings of the same hour. Early-stopping searches and
 * range deletions rely on that order, so bulk edits run in an update bracket that leaves sorting
 * to the end.
 */
#include "uspirometrytimeline.h"

#include "FileIO.h"
#include "sdfexceptions.h"
#include "sxformat.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"
#include "workexposures.h"
#include "xmldocument.h"
#include "xmlvalues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <typeinfo>

namespace
{
// A 64-bit form of the constant, so that the signed offsets handed to AddMSecs are computed in
// qint64.
constexpr qint64 MSecsPerMinute64 = MSecsPerMinute;
// The measureSlots of an item line of the older text files, in the order they stand there.
constexpr int TextSlotOrder[LastStoredMeasureSlot + 1] = {0, 1, 3, 4, 5, 6, 7, 8, 2, 9};

const QString DatesBefore1900 = QStringLiteral("Dates before 1900 are not allowed");

QString MessageTime(TDateTime value)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), value);
}

using TMeasureNodes = std::array<const TXmlNode*, LastStoredMeasureSlot + 1>;

// The first child element named after each stored measure, as FindNode finds it, in one pass.
TMeasureNodes MeasureNodes(const TXmlNode& parent)
{
    // Built once, on the first call, because this lookup runs for each reading of a file and the
    // names don't change.
    static const auto names = [] {
        std::array<QString, LastStoredMeasureSlot + 1> all;
        for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot)
            all[slot] = MeasureElementName(slot);
        return all;
    }();
    // Value-initialised, so a measure without an element stays nullptr and the callers skip it.
    TMeasureNodes found{};
    for (int i = 0; i < parent.GetNodeCount(); ++i) {
        const TXmlNode* child = parent.GetNode(i);
        for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot)
            if (!found[slot] && SameText(child->GetName(), names[slot])) {
                // A child matches at most one measure, so the search stops here. A later child
                // with the same name finds its slot taken and is ignored.
                found[slot] = child;
                break;
            }
    }
    return found;
}

// Hours of the day rounded to the nearest (halves to even), on the calendar day.
bool SameHour(TDateTime a, TDateTime b)
{
    // Rounding means 07:40 and 08:20 both count as hour 8. With halves to even, 07:30 and 08:30
    // also give 8, while 08:31 gives 9. A time such as 23:40 gives 24 on its own day, so it
    // doesn't match 00:10 on the next.
    auto hour = [](TDateTime v) { return Round(Extended(TimeOfDayMSecs(v)) / Extended(MSecsPerHour)); };
    return DayNumber(a) == DayNumber(b) && hour(a) == hour(b);
}

int MinuteOfHour(TDateTime value)
{
    return int((TimeOfDayMSecs(value) / MSecsPerMinute) % 60);
}

// Adds in whole milliseconds, the unit in which the rest of the code compares times, so that
// fractions of a day don't build up rounding errors.
TDateTime AddMSecs(TDateTime value, qint64 msecs)
{
    return MSecsToDateTime(DateTimeToMSecs(value) + msecs);
}

// The time moved by days and then by calendar months; NaN when there is no such date.
TDateTime ShiftedTime(TDateTime time, int months, TDateTime days)
{
    // Days are added before months, and the order matters at the end of a month: 30 January plus
    // one day plus one month is 31 January and then the last day of February, while the other
    // order would reach March.
    const TDateTime moved = time + days;
    if (months == 0)
        return moved;
    // Written as a negation so that NaN is refused too. With no months to add, the result above is
    // returned unchecked, and callers test it with IsTimelineTime or isfinite.
    if (!(moved >= 0) || !std::isfinite(moved))
        return std::nan("");
    try {
        // A date IncMonth can't make is turned into NaN, so callers have a single failure to test
        // for instead of an exception.
        return IncMonth(moved, months);
    } catch (const Exception&) {
        return std::nan("");
    }
}
} // namespace

// Day 0 of a TDateTime is 30 December 1899, so 2.0 is the start of 1 January 1900. NaN fails the
// comparison and infinity fails isfinite.
bool IsTimelineTime(TDateTime value)
{
    return value >= 2.0 && std::isfinite(value);
}

QString EventMarker(int kind)
{
    // Indexed by event kind, so the order must follow the TEventType values; the range check below
    // guards the lookup.
    static const char* const markers[EventTypeCount] = {"n", "w", "s", "e", "b", "i", "r", "ir", "d"};
    if (kind < 0 || kind >= EventTypeCount)
        throw ESDFException(QStringLiteral("Not an event marker: ") + IntToStr(kind));
    return QString::fromLatin1(markers[kind]);
}

QString EventNameOfKind(int kind)
{
    switch (kind) {
    case etWakeUp:
        return QStringLiteral("Wake Up");
    case etStartWork:
        return QStringLiteral("Start Work");
    case etEndWork:
        return QStringLiteral("End Work");
    case etGoToBed:
        return QStringLiteral("Go To Bed");
    case etMedication:
        return QStringLiteral("Taken Medication");
    case etDiscontinuity:
        return QStringLiteral("Discontinuity in Record");
    default:
        throw ESDFException(QStringLiteral("Not an event marker: ") + IntToStr(kind));
    }
}

// Gives the order of items that share a millisecond: wake-up, start work, reading, medication, end
// work, go to bed, discontinuity. Both kinds of reading share rank 2 and count as equal. A kind
// outside the table raises, so sorting can fail on a bad item.
int EventRank(int kind)
{
    static const int ranks[EventTypeCount] = {-1, 0, 1, 4, 5, 3, 2, 2, 6};
    if (kind <= etNoEvent || kind >= EventTypeCount)
        throw Exception(QStringLiteral("Invalid record code in CompareSDFRecords"));
    return ranks[kind];
}

QString TWorkExposureItemRecord::GetWorkExposureName(int index) const
{
    return FExposures.GetItem(index)->GetName();
}

int TWorkExposureItemRecord::IndexOfWorkExposureName(const QString& name) const
{
    return FExposures.IndexOfName(name);
}

// ---------------------------------------------------------------------------------------------------
// Item views

namespace
{
// Casts to the concrete class first and then converts to the base, so the pointer is adjusted
// correctly for that class. One instance per class gives the table below a plain function to call.
template <class T> TSpirometryItemReadOnly* ItemView(TVornObject* slot)
{
    return static_cast<T*>(slot);
}

// An item view of a class the timeline makes, known by its class's name (one per program) without a
// search of the class tree; nullptr for any other object.
TSpirometryItemReadOnly* KnownItemView(TVornObject* slot)
{
    using TCast = TSpirometryItemReadOnly* (*)(TVornObject*);
    // Read-only and editable views have different dynamic types, so both are listed. An item class
    // left out still works, because the callers fall back on a slower cast.
    static const std::pair<const char*, TCast> known[] = {
        {typeid(TSpirometryInterpretedReadingReadOnly).name(),
         &ItemView<TSpirometryInterpretedReadingReadOnly>},
        {typeid(TSpirometryReadingReadOnly).name(), &ItemView<TSpirometryReadingReadOnly>},
        {typeid(TSpirometryWakeUpReadOnly).name(), &ItemView<TSpirometryWakeUpReadOnly>},
        {typeid(TSpirometryStartWorkReadOnly).name(), &ItemView<TSpirometryStartWorkReadOnly>},
        {typeid(TSpirometryEndWorkReadOnly).name(), &ItemView<TSpirometryEndWorkReadOnly>},
        {typeid(TSpirometryGoToBedReadOnly).name(), &ItemView<TSpirometryGoToBedReadOnly>},
        {typeid(TSpirometryInterpretedReading).name(), &ItemView<TSpirometryInterpretedReading>},
        {typeid(TSpirometryReading).name(), &ItemView<TSpirometryReading>},
    };
    const char* name = typeid(*slot).name();
    // Compares the name pointers, not their text. A miss merely costs the slower cast in the
    // caller.
    for (const auto& [className, cast] : known)
        if (className == name)
            return cast(slot);
    return nullptr;
}

// The item view an access object is, found as above or else as VornCast finds it (and raises).
const TSpirometryItemReadOnly& ItemViewOf(const TVornAccessListObject* item)
{
    // A null item skips the fast path and goes to VornCast, which decides what happens with it.
    if (item)
        if (const TSpirometryItemReadOnly* view = KnownItemView(const_cast<TVornAccessListObject*>(item)))
            return *view;
    return VornCast<TSpirometryItemReadOnly>(item);
}
} // namespace

void TSpirometryItemReadOnly::Assign(const TVornAccessListObject& source)
{
    FItem->FDateTime = ItemViewOf(&source).GetDateTime();
}

int TSpirometryItemReadOnly::ReadFromText(TTextFile&)
{
    return 1;
}

void TSpirometryItemReadOnly::ReadDescendantFromXML(const TXmlNode&, const ISpirometryItemRecord*,
                                                    IProcessUserMessage&)
{
}

void TSpirometryItemReadOnly::WriteDescendantToXML(TXmlNode&, const ISpirometryItemRecord*) const {}

// Times are compared in whole milliseconds, so two values that differ only in the last bits of the
// fraction count as the same.
bool TSpirometryItemReadOnly::SameData(const TSpirometryItemReadOnly& other) const
{
    return DateTimeToMSecs(GetDateTime()) == DateTimeToMSecs(other.GetDateTime());
}

// The common start of a text line: date and time, then the kind's SDF code padded to two
// characters, with a space on either side. Derived classes add their own fields and must end the
// line themselves.
void TSpirometryItemReadOnly::WriteTextStart(TTextFile& file) const
{
    WriteDateTime(file, ItemDateTimeFormat, GetDateTime());
    file.Write(QStringLiteral(" ") + Format(QStringLiteral("%2d"), {EventTypeToSDFCode(GetKind())}) +
               QStringLiteral(" "));
}

void TSpirometryItemReadOnly::WriteToText(TTextFile& file) const
{
    WriteTextStart(file);
    WriteLineBreak(file);
}

void TSpirometryItemReadOnly::WriteShortText(TTextFile& file) const
{
    WriteTextStart(file);
    WriteLineBreak(file);
}

bool TSpirometryItemReadOnly::IsEvent() const
{
    const TEventType kind = GetKind();
    // Relies on the order of TEventType: wake-up to medication is one unbroken run, and the two
    // kinds of reading stand between it and the discontinuity.
    return (kind >= etWakeUp && kind <= etMedication) || kind == etDiscontinuity;
}

bool TSpirometryItemReadOnly::IsReading() const
{
    const TEventType kind = GetKind();
    return kind == etReading || kind == etInterpretedReading;
}

// An unchecked cast, so the kind must be known beforehand. HasBlows and MeasuresPresent test for
// etReading before they call it.
const TSpirometryReadingReadOnly* TSpirometryItemReadOnly::AsReading() const
{
    return static_cast<const TSpirometryReadingReadOnly*>(this);
}

const TSpirometryInterpretedReadingReadOnly* TSpirometryItemReadOnly::AsInterpretedReading() const
{
    return static_cast<const TSpirometryInterpretedReadingReadOnly*>(this);
}

// Writes the part common to all items and leaves the rest to WriteDescendantToXML. The element
// name is what FactoryCreate later uses to pick the container.
void TSpirometryItemReadOnly::WriteToXML(TXmlNode& parent, const ISpirometryItemRecord* record) const
{
    TXmlNode* element = parent.NodeNew(GetElementName());
    element->WriteDateTime("datetime", GetDateTime());
    WriteDescendantToXML(*element, record);
}

void TSpirometryItemReadOnly::ReadFromXML(const TXmlNode& element, const ISpirometryItemRecord* record,
                                          IProcessUserMessage& processor)
{
    const TXmlNode* dateTime = element.FindNode("datetime");
    if (!dateTime)
        throw EInvalidXML(QStringLiteral("TReadOnlySDFRecord.ReadFromXML: No datetime node"));
    // Stored before the descendant part is read, because the messages raised there quote the
    // item's time. No range check is made here; ReadItemsFromXML does that before it adds the
    // item.
    FItem->FDateTime = dateTime->GetValueAsDateTime();
    ReadDescendantFromXML(element, record, processor);
}

// Start work

void TSpirometryStartWorkReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TSpirometryStartWorkReadOnly>(&source);
    Data()->FDateTime = from.GetDateTime();
    Data()->FWorkExposureIndex = from.GetWorkExposureIndex();
}

void TSpirometryStartWorkReadOnly::WriteDescendantToXML(TXmlNode& element,
                                                        const ISpirometryItemRecord* record) const
{
    // Without a record there is no way to turn the index into a name, so no exposure element is
    // written.
    if (record)
        element.WriteString("exposure", record->GetWorkExposureName(GetWorkExposureIndex()));
}

bool TSpirometryStartWorkReadOnly::SameData(const TSpirometryItemReadOnly& other) const
{
    // The kinds must already match, since the cast is unchecked; IsEqual compares them before it
    // calls this.
    return TSpirometryItemReadOnly::SameData(other) &&
           GetWorkExposureIndex() ==
               static_cast<const TSpirometryStartWorkReadOnly&>(other).GetWorkExposureIndex();
}

void TSpirometryStartWorkReadOnly::WriteToText(TTextFile& file) const
{
    WriteTextStart(file);
    file.Write(IntToStr(GetWorkExposureIndex()));
    WriteLineBreak(file);
}

void TSpirometryStartWorkReadOnly::WriteShortText(TTextFile& file) const
{
    WriteTextStart(file);
    WriteLineBreak(file);
}

int TSpirometryStartWork::ReadFromText(TTextFile& file)
{
    SetWorkExposureIndex(ReadIntegerOrZero(file));
    return 1;
}

// Turns the stored exposure name back into an index. A missing or unknown name is not an error:
// the user is told, and index 0 is used so that the item is kept.
void TSpirometryStartWork::ReadDescendantFromXML(const TXmlNode& element, const ISpirometryItemRecord* record,
                                                 IProcessUserMessage& processor)
{
    auto time = [&] { return MessageTime(GetDateTime()); };
    const TXmlNode* exposure = element.FindNode("exposure");
    if (!exposure) {
        // An exposure without a name writes no element (empty elements are dropped from the file).
        const int unnamed = record ? record->IndexOfWorkExposureName(QString()) : -1;
        if (unnamed >= 0) {
            SetWorkExposureIndex(unnamed);
            return;
        }
        processor.ProcessMessage(QString(),
                                 QStringLiteral("InvalidXML: Exposure node missing under ") +
                                     element.GetName() + QStringLiteral(" at ") + time() +
                                     QStringLiteral(" in sxf file. The first work exposure will be used"),
                                 QString());
        SetWorkExposureIndex(0);
        return;
    }
    // A null record gives -1 here, the same as an unknown name, and so leads to the message and
    // the first exposure.
    const int index = record ? record->IndexOfWorkExposureName(exposure->GetValue()) : -1;
    if (index < 0) {
        processor.ProcessMessage(QString(),
                                 QStringLiteral("Invalid XML: Invalid Exposure Node ") +
                                     exposure->GetValue() + QStringLiteral(" in sxf file at ") + time() +
                                     QStringLiteral(". The first work exposure will be used"),
                                 QString());
        SetWorkExposureIndex(0);
        return;
    }
    SetWorkExposureIndex(index);
}

// Interpreted reading

void TSpirometryInterpretedReadingReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TSpirometryInterpretedReadingReadOnly>(&source);
    Data()->FDateTime = from.GetDateTime();
    Data()->FValue = from.GetValue();
    Data()->FReading = from.GetReading();
}

// Reading

TSpirometryReadingBase::~TSpirometryReadingBase()
{
    // The list is held by a bare atomic pointer, so it has to be deleted here; a list that was not
    // made is null, and deleting that does nothing.
    delete FBlows.load(std::memory_order_acquire);
}

// Makes the blow list on first use, since many readings may need none. It can be called from
// several threads at once: the exchange below lets one new list in, and the other callers use that
// one.
TSpirometryBlowListContainer& TSpirometryReadingBase::Blows() const
{
    TSpirometryBlowListContainer* list = FBlows.load(std::memory_order_acquire);
    if (list)
        return *list;
    auto made = std::make_unique<TSpirometryBlowListContainer>();
    // The owner is set before the list is published, so another thread can't see a list that lacks
    // it.
    if (FBlowsOwner)
        made->GetEditable()->SetOwnerItem(FBlowsOwner);
    // On success the atomic takes over ownership, hence the release. On failure list is loaded
    // with the other thread's pointer, and the spare list is freed when made goes out of scope.
    if (FBlows.compare_exchange_strong(list, made.get(), std::memory_order_acq_rel,
                                       std::memory_order_acquire))
        return *made.release();
    return *list;
}

// Reads the pointer directly instead of calling Blows(), so that counting doesn't create an empty
// list.
int TSpirometryReadingBase::GetBlowCount() const
{
    const TSpirometryBlowListContainer* list = FBlows.load(std::memory_order_acquire);
    return list ? list->GetCount() : 0;
}

// The owner is remembered as well as passed on, so that a list made later by Blows() also gets it.
void TSpirometryReadingBase::SetBlowsOwner(TVornAccessListObject* owner)
{
    FBlowsOwner = owner;
    if (TSpirometryBlowListContainer* list = FBlows.load(std::memory_order_acquire))
        list->GetEditable()->SetOwnerItem(owner);
}

// Copies the stored fields of another reading, blows included. The blow list keeps its own owner,
// because the target may already be attached to a different timeline item.
void TSpirometryReadingReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TSpirometryReadingReadOnly>(&source);
    TSpirometryReadingBase* to = Data();
    const TSpirometryReadingBase* data = from.Data();
    // Two views can share the same data, in which case there is nothing to copy, and the blow list
    // must not be assigned to itself.
    if (to == data)
        return;
    to->FDateTime = data->FDateTime;
    // Covers the same slots that are written to XML and compared by SameData.
    for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot) {
        to->FValues[slot] = data->FValues[slot];
        to->FQuality[slot] = data->FQuality[slot];
    }
    // Neither list made: both are empty and nobody listens to them.
    if (data->HasBlowList() || to->HasBlowList())
        to->Blows().GetEditable()->AssignWithoutOwner(*data->Blows().GetReadOnly());
    to->FStatus = data->FStatus;
    to->FComment = data->FComment;
    to->FUserName = data->FUserName;
    to->FNBlows = data->FNBlows;
}

// From here on the blow list reports to this item view, which has become part of a list.
void TSpirometryReadingReadOnly::AttachedToList()
{
    Data()->SetBlowsOwner(this);
}

Single TSpirometryReadingReadOnly::GetValue(int slot) const
{
    CheckMeasureSlot(slot);
    return Data()->FValues[slot];
}

T3S TSpirometryReadingReadOnly::GetQuality(int slot) const
{
    CheckMeasureSlot(slot);
    return Data()->FQuality[slot];
}

// A status other than unchecked counts as a comment even with no text, so that the status is not
// lost when the record is saved.
bool TSpirometryReadingReadOnly::HasComment() const
{
    return !Trim(GetComment()).isEmpty() || GetStatus() != rsUnchecked;
}

void TSpirometryReadingReadOnly::WriteDescendantToXML(TXmlNode& element, const ISpirometryItemRecord*) const
{
    if (GetNBlows() != 0)
        element.WriteInteger("nblows", GetNBlows());
    TXmlNode* quality = element.NodeNew("qualitycriteria");
    for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot) {
        // Only a definite yes or no is written. Other states are left out, and reading then leaves
        // the flag as it was in the new item.
        const T3S flag = Data()->FQuality[slot];
        if (flag == T3SYes || flag == T3SNo)
            quality->WriteT3S(MeasureElementName(slot), flag);
    }
    TXmlNode* values = element.NodeNew("values");
    for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot) {
        // Slot 0 is written even when it is 0, which gives the values element a child. Otherwise
        // it could be dropped as empty, and ReadDescendantFromXML refuses a reading without it.
        // The other slots are left out at 0.
        const Single v = Data()->FValues[slot];
        if (slot == 0 || v != 0)
            values->WriteFloat(MeasureElementName(slot), v);
    }
    if (HasComment()) {
        TXmlNode* comment = element.NodeNew("comment");
        if (!GetUserName().isEmpty())
            comment->WriteString("username", GetUserName());
        if (!GetComment().isEmpty())
            comment->WriteString("comment", GetComment());
        comment->WriteString("status", ReadingStatusToString(GetStatus()));
    }
    TXmlNode* blows = element.NodeNew("blows");
    // GetBlows is reached only for an existing list, so saving doesn't create one for each
    // reading.
    if (Data()->HasBlowList())
        GetBlows()->WriteToXML(*blows);
}

bool TSpirometryReadingReadOnly::SameData(const TSpirometryItemReadOnly& other) const
{
    if (!TSpirometryItemReadOnly::SameData(other))
        return false;
    const auto& o = static_cast<const TSpirometryReadingReadOnly&>(other);
    for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot) {
        if (Data()->FValues[slot] != o.Data()->FValues[slot] ||
            Data()->FQuality[slot] != o.Data()->FQuality[slot])
            return false;
    }
    // Two readings without lists have equal blows. If just one has a list, the contents are
    // compared, so an empty list equals none.
    const bool sameBlows =
        (!Data()->HasBlowList() && !o.Data()->HasBlowList()) || GetBlows()->SameItems(*o.GetBlows());
    return sameBlows && GetComment() == o.GetComment() && GetUserName() == o.GetUserName() &&
           GetStatus() == o.GetStatus() && GetNBlows() == o.GetNBlows();
}

void TSpirometryReadingReadOnly::WriteToText(TTextFile& file) const
{
    WriteTextStart(file);
    // The text format has its own measure order: the third number on the line is slot 3, and slot
    // 2 comes ninth.
    for (int slot : TextSlotOrder)
        file.Write(QStringLiteral(" ") + Format(QStringLiteral("%8.5f"), {Data()->FValues[slot]}));
    WriteLineBreak(file);
}

void TSpirometryReadingReadOnly::WriteShortText(TTextFile& file) const
{
    WriteTextStart(file);
    file.Write(QStringLiteral(" ") + Format(QStringLiteral("%8.5f"), {Data()->FValues[0]}));
    WriteLineBreak(file);
}

int TSpirometryReading::ReadFromText(TTextFile& file)
{
    // The first value is read outside the try block, so a bad one raises to the caller, while
    // failures in the later values are absorbed.
    SetValue(TextSlotOrder[0], CheckedToSingle(ReadFloatOrZero(file)));
    try {
        for (int i = 1; i <= LastStoredMeasureSlot; ++i)
            SetValue(TextSlotOrder[i], CheckedToSingle(ReadFloatOrZero(file)));
    } catch (const Exception&) {
        // A bad value after PEF leaves it and the rest at 0.
    }
    return 1;
}

// Fields without an element keep the item's present value; the values element is the exception and
// must exist. What is thrown here is caught by ReadItemsFromXML, which reports the record and goes
// on to the next.
void TSpirometryReading::ReadDescendantFromXML(const TXmlNode& element, const ISpirometryItemRecord*,
                                               IProcessUserMessage& processor)
{
    if (const TXmlNode* nBlows = element.FindNode("nblows")) {
        // The count is kept in one byte, so it is checked first; without that, 256 would be stored
        // as 0.
        const qint32 n = nBlows->GetValueAsInteger();
        if (n < 0 || n > 255)
            throw ERangeError(SxMessages::RangeError);
        SetNBlows(quint8(n));
    }
    if (const TXmlNode* quality = element.FindNode("qualitycriteria")) {
        const TMeasureNodes flags = MeasureNodes(*quality);
        for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot) {
            if (const TXmlNode* flag = flags[slot])
                SetQuality(slot, XmlTextToT3S(flag->GetValue()));
        }
    }
    const TXmlNode* values = element.FindNode("values");
    if (!values)
        throw EInvalidXML(QStringLiteral("TSDFReading.ReadDescendantFromXML: no values node"));
    const TMeasureNodes found = MeasureNodes(*values);
    for (int slot = 0; slot <= LastStoredMeasureSlot; ++slot) {
        // A number that doesn't fit a Single raises here instead of being stored as infinity.
        if (const TXmlNode* value = found[slot])
            SetValue(slot, CheckedToSingle(value->GetValueAsFloat()));
    }
    if (const TXmlNode* comment = element.FindNode("comment")) {
        // The present values are the starting point, so a comment element that holds just a status
        // leaves the user name and text alone.
        QString userName = GetUserName();
        QString text = GetComment();
        TReadingStatus status = GetStatus();
        if (const TXmlNode* n = comment->FindNode("username"))
            userName = n->GetValue();
        if (const TXmlNode* n = comment->FindNode("comment"))
            text = n->GetValue();
        if (const TXmlNode* n = comment->FindNode("status"))
            status = StringToReadingStatus(n->GetValue());
        SetComment(status, userName, text);
    }
    if (const TXmlNode* blows = element.FindNode("blows"))
        GetBlows()->ReadFromXML(*blows, processor, MessageTime(GetDateTime()));
}

void TSpirometryReading::SetValue(int slot, Single value)
{
    CheckMeasureSlot(slot);
    CheckMeasureValue(value);
    SetInEdit(Data()->FValues[slot], value);
}

void TSpirometryReading::SetQuality(int slot, T3S value)
{
    CheckMeasureSlot(slot);
    SetInEdit(Data()->FQuality[slot], value);
}

// The three fields change within one edit, so that listeners don't see a new status beside an old
// comment.
void TSpirometryReading::SetComment(TReadingStatus status, const QString& userName, const QString& comment)
{
    StartEdit();
    Data()->FStatus = status;
    Data()->FUserName = userName;
    Data()->FComment = comment;
    EndEdit();
}

// Adds a blow and fills it in. The two vectors run in parallel: values[j] goes to measureSlots[j],
// and surplus slots are ignored. Ownership of the graphs passes to the blow.
void TSpirometryReading::AddBlow(T3S quality, const std::vector<Single>& values,
                                 const std::vector<quint8>& measureSlots,
                                 std::unique_ptr<TSpirometryGraphContainer> flowVolumeLoop,
                                 std::unique_ptr<TSpirometryGraphContainer> volumeTimeGraph)
{
    // Checked before the blow is created, so a short slot vector leaves the list unchanged.
    if (measureSlots.size() < values.size())
        throw ERangeError(SxMessages::RangeError);
    TSpirometryBlow* blow = GetBlows()->AddBlow(std::make_unique<TSpirometryBlowContainer>())->GetEditable();
    for (size_t j = 0; j < values.size(); ++j)
        blow->SetValue(measureSlots[j], values[j]);
    blow->SetQuality(quality);
    if (flowVolumeLoop || volumeTimeGraph)
        blow->SetGraphs(std::move(flowVolumeLoop), std::move(volumeTimeGraph));
}

// Sets each measure to the highest value among the blows not marked T3SNo, slot by slot, so the
// results may come from different blows. With values 400 (yes), 420 (no) and 410 (yes) the result
// is 410.
void TSpirometryReading::RecalculateFromBlows()
{
    StartEdit();
    Single* values = Data()->FValues;
    // Starting at 0 discards the old values, so a reading without usable blows ends with 0 in each
    // slot.
    std::fill(values, values + MeasureSlotCount, Single(0));
    const TSpirometryBlowListReadOnly* blows = TSpirometryReadingReadOnly::GetBlows();
    for (int i = 0; i < blows->GetCount(); ++i) {
        const TSpirometryBlowReadOnly* blow = blows->GetBlow(i);
        if (blow->GetQuality() == T3SNo)
            continue;
        for (int slot = 0; slot < MeasureSlotCount; ++slot)
            values[slot] = std::max(values[slot], blow->GetValue(slot));
    }
    EndEdit();
}

// ---------------------------------------------------------------------------------------------------
// Item containers

namespace
{
// The container of an event without fields of its own.
template <class TReadOnly, class TEditable> class TSimpleEventContainer : public TSpirometryContainer
{
public:
    // The parts are members of the container, so an event needs no separate allocations for its
    // data and views.
    TSimpleEventContainer() { EmbedParts(FParts); }
    static std::unique_ptr<TSpirometryContainer> Make() { return std::make_unique<TSimpleEventContainer>(); }
    // The name is fixed, so the instances of this template report one class name whatever event
    // they hold.
    QString ClassName() const override { return QStringLiteral("TSpirometryContainer"); }

private:
    TVornEmbeddedParts<TSpirometryEventBase, TReadOnly, TEditable> FParts;
};
} // namespace

TSpirometryStartWorkContainer::TSpirometryStartWorkContainer()
{
    EmbedParts(FParts);
}

TSpirometryReadingContainer::TSpirometryReadingContainer()
{
    EmbedParts(FParts);
}

TSpirometryInterpretedReadingContainer::TSpirometryInterpretedReadingContainer()
{
    EmbedParts(FParts);
}

// Makes an empty item of the given kind with no time set; the caller fills that in before adding
// it. A new event kind needs a case here, an element name below and a rank in EventRank.
std::unique_ptr<TSpirometryContainer> TSpirometryContainer::FactoryCreate(int kind)
{
    switch (kind) {
    case etReading:
        return std::make_unique<TSpirometryReadingContainer>();
    case etInterpretedReading:
        return std::make_unique<TSpirometryInterpretedReadingContainer>();
    case etStartWork:
        return std::make_unique<TSpirometryStartWorkContainer>();
    case etWakeUp:
        return TSimpleEventContainer<TSpirometryWakeUpReadOnly, TSpirometryWakeUp>::Make();
    case etEndWork:
        return TSimpleEventContainer<TSpirometryEndWorkReadOnly, TSpirometryEndWork>::Make();
    case etGoToBed:
        return TSimpleEventContainer<TSpirometryGoToBedReadOnly, TSpirometryGoToBed>::Make();
    case etMedication:
        return TSimpleEventContainer<TSpirometryMedicationReadOnly, TSpirometryMedication>::Make();
    case etDiscontinuity:
        return TSimpleEventContainer<TSpirometryDiscontinuityReadOnly, TSpirometryDiscontinuity>::Make();
    default:
        throw ESDFException(QStringLiteral("Unknown Event Type ") + IntToStr(kind) +
                            QStringLiteral(" in FactoryCreate."));
    }
}

std::unique_ptr<TSpirometryContainer> TSpirometryContainer::FactoryCreate(const QString& elementName)
{
    static const char* const names[EventTypeCount] = {
        nullptr,      "wakeup",  "startwork",          "endwork",      "gotobed",
        "medication", "reading", "interpretedreading", "discontinuity"};
    // Starts at etWakeUp because entry 0 is null and names no item. The comparison is
    // case-sensitive, unlike the one for measure names.
    for (int kind = etWakeUp; kind < EventTypeCount; ++kind) {
        if (elementName == QLatin1String(names[kind]))
            return FactoryCreate(kind);
    }
    throw ESDFException(QStringLiteral("Unknown Event Type ") + elementName +
                        QStringLiteral(" in FactoryCreate."));
}

std::unique_ptr<TSpirometryContainer> TSpirometryContainer::FactoryCreateFromSDFCode(int code)
{
    // Rejects codes outside 0 to 8 before they reach SDFCodeToEventType; a code that maps to a
    // kind without a container still raises in FactoryCreate.
    if (code < 0 || code > 8)
        throw ERangeError(SxMessages::RangeError);
    return FactoryCreate(SDFCodeToEventType(code));
}

// The container is chosen by the item's kind, so the virtual Assign gets a source of the class it
// casts to.
std::unique_ptr<TSpirometryContainer> TSpirometryContainer::CreateCopy(const TSpirometryItemReadOnly& item)
{
    auto copy = FactoryCreate(item.GetKind());
    copy->GetEditable()->Assign(item);
    return copy;
}

// Moves an item and tells its listeners through the edit pair. The check comes first, so a refused
// time leaves the item unchanged. New containers may have FDateTime set directly, since AddItem
// checks it.
void TSpirometryContainer::SetDateTime(TDateTime value)
{
    if (!IsTimelineTime(value))
        throw Exception(DatesBefore1900);
    TSpirometryItemReadOnly* editable = GetEditable();
    editable->StartEdit();
    GetData()->FDateTime = value;
    editable->EndEdit();
}

TSpirometryReading* TSpirometryContainer::GetReading() const
{
    return CheckedCast<TSpirometryReading>(GetEditable());
}

TSpirometryInterpretedReading* TSpirometryContainer::GetInterpretedReading() const
{
    return CheckedCast<TSpirometryInterpretedReading>(GetEditable());
}

TSpirometryStartWork* TSpirometryContainer::GetStartWork() const
{
    return CheckedCast<TSpirometryStartWork>(GetEditable());
}

// ---------------------------------------------------------------------------------------------------
// List parts

int CompareTimelineItems(const TSpirometryItemReadOnly& a, const TSpirometryItemReadOnly& b)
{
    // Subtracted as qint64 and tested by sign, because a difference of about 25 days in
    // milliseconds no longer fits the int result.
    const qint64 difference = DateTimeToMSecs(a.GetDateTime()) - DateTimeToMSecs(b.GetDateTime());
    if (difference < 0)
        return -1;
    if (difference > 0)
        return 1;
    return EventRank(a.GetKind()) - EventRank(b.GetKind());
}

bool TSpirometryListBaseReadOnly::IsEqual(const TVornAccessListObject* a,
                                          const TVornAccessListObject* b) const
{
    const auto& first = ItemViewOf(a);
    const auto& second = ItemViewOf(b);
    // The kind is tested first because SameData casts the other item without a check.
    return first.GetKind() == second.GetKind() && first.SameData(second);
}

std::unique_ptr<TVornContainerListObject>
TSpirometryListBase::CreateCopy(const TVornAccessListObject* item) const
{
    return TSpirometryContainer::CreateCopy(ItemViewOf(item));
}

// ---------------------------------------------------------------------------------------------------
// Read-only view

template <class TBase>
TSpirometryItemReadOnly* TSpirometryListQueries<TBase>::GetTimelineItem(int index) const
{
    // An unchecked cast: the timeline takes only its own item classes. The typed getters below it
    // use VornCast instead, because the item at an index may be of another kind.
    return static_cast<TSpirometryItemReadOnly*>(this->GetItem(index));
}

template <class TBase>
const TSpirometryReadingReadOnly* TSpirometryListQueries<TBase>::GetReading(int index) const
{
    return &VornCast<TSpirometryReadingReadOnly>(GetTimelineItem(index));
}

template <class TBase>
const TSpirometryEventReadOnly* TSpirometryListQueries<TBase>::GetEvent(int index) const
{
    return &VornCast<TSpirometryEventReadOnly>(GetTimelineItem(index));
}

template <class TBase>
const TSpirometryInterpretedReadingReadOnly*
TSpirometryListQueries<TBase>::GetInterpretedReading(int index) const
{
    return &VornCast<TSpirometryInterpretedReadingReadOnly>(GetTimelineItem(index));
}

template <class TBase>
const TSpirometryStartWorkReadOnly* TSpirometryListQueries<TBase>::GetStartWork(int index) const
{
    return &VornCast<TSpirometryStartWorkReadOnly>(GetTimelineItem(index));
}

template <class TBase> TDateTime TSpirometryListQueries<TBase>::GetFirstDateTime() const
{
    // The first item is the earliest only while the list is sorted. An empty timeline gives 0,
    // which IsTimelineTime refuses.
    return this->GetCount() > 0 ? GetTimelineItem(0)->GetDateTime() : 0;
}

template <class TBase> TDateTime TSpirometryListQueries<TBase>::GetLastDateTime() const
{
    return this->GetCount() > 0 ? GetTimelineItem(this->GetCount() - 1)->GetDateTime() : 0;
}

template <class TBase> TDateTime TSpirometryListQueries<TBase>::GetFirstDate() const
{
    return this->GetCount() > 0 ? TDateTime(DayNumber(GetFirstDateTime())) : 0;
}

template <class TBase> TDateTime TSpirometryListQueries<TBase>::GetLastDate() const
{
    return this->GetCount() > 0 ? TDateTime(DayNumber(GetLastDateTime())) : 0;
}

template <class TBase> int TSpirometryListQueries<TBase>::GetDayCount() const
{
    if (this->GetCount() <= 0)
        return 0;
    // Counts calendar days, both ends included: from 23:00 one day to 01:00 the next is 2 days,
    // though just two hours pass.
    return int(DayNumber(GetLastDateTime()) - DayNumber(GetFirstDateTime()) + 1);
}

template <class TBase> int TSpirometryListQueries<TBase>::GetReadingCount() const
{
    int count = 0;
    for (int i = 0; i < this->GetCount(); ++i)
        count += GetTimelineItem(i)->IsReading() ? 1 : 0;
    return count;
}

template <class TBase> int TSpirometryListQueries<TBase>::GetEventCount() const
{
    int count = 0;
    for (int i = 0; i < this->GetCount(); ++i)
        count += GetTimelineItem(i)->IsEvent() ? 1 : 0;
    return count;
}

template <class TBase> int TSpirometryListQueries<TBase>::FindNext(TEventTypes kinds, int start) const
{
    const int count = this->GetCount();
    // The search begins after start, so passing back the last result continues the search and -1
    // begins at the first item.
    for (int i = std::max(start + 1, 0); i < count; ++i) {
        if (kinds.Contains(GetTimelineItem(i)->GetKind()))
            return i;
    }
    return -1;
}

template <class TBase> int TSpirometryListQueries<TBase>::FindPrevious(TEventTypes kinds, int start) const
{
    const int count = this->GetCount();
    // A start outside the list means searching from the last item. A start of 0 gives -1, so
    // nothing is searched and the result is -1.
    const int from = (start < 0 || start > count) ? count - 1 : start - 1;
    for (int i = from; i >= 0; --i) {
        if (kinds.Contains(GetTimelineItem(i)->GetKind()))
            return i;
    }
    return -1;
}

template <class TBase>
int TSpirometryListQueries<TBase>::FindNextAfter(TEventTypes kinds, int start, TDateTime time) const
{
    const qint64 limit = DateTimeToMSecs(time);
    int i = FindNext(kinds, start);
    // Items at exactly the given time are passed over too; the result is strictly later.
    while (i >= 0 && DateTimeToMSecs(GetTimelineItem(i)->GetDateTime()) <= limit)
        i = FindNext(kinds, i);
    return i;
}

template <class TBase>
int TSpirometryListQueries<TBase>::FindPreviousBefore(TEventTypes kinds, int start, TDateTime time) const
{
    const qint64 limit = DateTimeToMSecs(time);
    int i = FindPrevious(kinds, start);
    // The mirror image of FindNextAfter: the result is strictly earlier than the given time.
    while (i >= 0 && DateTimeToMSecs(GetTimelineItem(i)->GetDateTime()) >= limit)
        i = FindPrevious(kinds, i);
    return i;
}

template <class TBase> int TSpirometryListQueries<TBase>::IndexAtOrBefore(TDateTime time) const
{
    const qint64 limit = DateTimeToMSecs(time);
    const int count = this->GetCount();
    for (int i = 0; i < count; ++i) {
        // Stops at the first later item, which needs a sorted list. With items at 08:00, 09:00 and
        // 10:00, a time of 09:30 stops at index 2 and gives 1. If the first item is already later,
        // or the list is empty, the result is -1.
        if (DateTimeToMSecs(GetTimelineItem(i)->GetDateTime()) > limit)
            return i - 1;
    }
    return count - 1;
}

template <class TBase> int TSpirometryListQueries<TBase>::IndexAtOrAfter(TDateTime time) const
{
    const qint64 limit = DateTimeToMSecs(time);
    const int count = this->GetCount();
    int i = count - 1;
    while (i >= 0 && DateTimeToMSecs(GetTimelineItem(i)->GetDateTime()) >= limit)
        --i;
    // The loop ends on the last item before the time, so the answer is the one after it. If that
    // would lie past the end, no item is late enough and the result is -1.
    return i + 1 < count ? i + 1 : -1;
}

template <class TBase> int TSpirometryListQueries<TBase>::IndexOfDateTime(TDateTime time) const
{
    const qint64 target = DateTimeToMSecs(time);
    for (int i = 0; i < this->GetCount(); ++i) {
        const qint64 difference = DateTimeToMSecs(GetTimelineItem(i)->GetDateTime()) - target;
        // Less than a second either way counts as a match, so a time typed or stored without
        // milliseconds still finds its item; the first match wins.
        if (difference > -1000 && difference < 1000)
            return i;
    }
    return -1;
}

// Walks the sequence events and checks that each may follow the one before. InOrder covers the
// whole timeline, while FirstInvalid is set only from events after limit.
template <class TBase> TEventOrder TSpirometryListQueries<TBase>::CheckEventOrder(TDateTime limit) const
{
    auto successors = [](int kind) -> TEventTypes {
        switch (kind) {
        case etWakeUp:
            return {etStartWork, etGoToBed, etDiscontinuity};
        case etStartWork:
            return {etEndWork};
        case etEndWork:
            return {etStartWork, etGoToBed};
        case etGoToBed:
            return {etWakeUp};
        case etDiscontinuity:
            return {etGoToBed};
        default:
            return {};
        }
    };
    const qint64 limitMSecs = DateTimeToMSecs(limit);
    TEventOrder result;
    bool found = false;
    bool anyLater = false;
    // A timeline must begin with a wake-up, so that is the only kind allowed at first.
    TEventTypes allowed{etWakeUp};
    int lastKind = etNoEvent;
    TDateTime lastTime = 0;
    for (int i = FindNext(SequenceEvents, -1); i >= 0; i = FindNext(SequenceEvents, i)) {
        const TSpirometryItemReadOnly* item = GetTimelineItem(i);
        const int kind = item->GetKind();
        const bool later = DateTimeToMSecs(item->GetDateTime()) > limitMSecs;
        anyLater = anyLater || later;
        if (!allowed.Contains(kind)) {
            result.InOrder = false;
            if (!found && later) {
                result.FirstInvalid = item->GetDateTime();
                found = true;
            }
        }
        // The next check is based on the event found, even if it was out of place, so one gap
        // gives one error. With wake-up, end work, go to bed, the end of work is invalid but the
        // go-to-bed after it is accepted.
        allowed = successors(kind);
        lastKind = kind;
        lastTime = item->GetDateTime();
    }
    // The last event must be a go-to-bed. If nothing later than limit was wrong before, the last
    // event's time is reported, provided some event lies after limit. A timeline without sequence
    // events also ends up here and is not in order.
    if (lastKind != etGoToBed) {
        result.InOrder = false;
        if (!found && anyLater)
            result.FirstInvalid = lastTime;
    }
    return result;
}

template <class TBase> bool TSpirometryListQueries<TBase>::HasBlows() const
{
    for (int i = 0; i < this->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = GetTimelineItem(i);
        // GetBlowCount doesn't create lists, so this query leaves the readings as they are.
        if (item->GetKind() == etReading && item->AsReading()->GetBlowCount() > 0)
            return true;
    }
    return false;
}

// Collects one bit per slot: values other than 0 in slots 0 and 3 give 1 | 8 = 9. Interpreted
// readings are skipped.
template <class TBase> TMeasureSlots TSpirometryListQueries<TBase>::MeasuresPresent() const
{
    TMeasureSlots result = 0;
    for (int i = 0; i < this->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = GetTimelineItem(i);
        if (item->GetKind() != etReading)
            continue;
        for (int slot = 0; slot < MeasureSlotCount; ++slot) {
            if (item->AsReading()->GetValue(slot) != 0)
                result = TMeasureSlots(result | (1u << slot));
        }
    }
    return result;
}

template <class TBase>
void TSpirometryListQueries<TBase>::ForEachInterpretedReadingInWindow(
    TDateTime windowStart, TDateTime windowEnd,
    const std::function<void(const TSpirometryItemReadOnly&)>& callback) const
{
    // Just the time of day of the start is used; the window is applied to each day of the timeline
    // alike.
    const qint64 start = TimeOfDayMSecs(windowStart);
    // The end keeps its whole-day part: above one day the window passes midnight.
    const qint64 end = qint64(std::llround(double(windowEnd) * double(MSecsPerDay)));
    for (int i = 0; i < this->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = GetTimelineItem(i);
        if (item->GetKind() != etInterpretedReading)
            continue;
        // For a window from 22:00 to 1.25, which is 06:00 the next morning, a reading at 23:00
        // passes the first test. One at 05:00 fails it but passes the second, where a day is taken
        // off the end. A reading at the start time itself is outside the window.
        const qint64 f = TimeOfDayMSecs(item->GetDateTime());
        if ((f > start && f <= end) || (end > MSecsPerDay && f < end - MSecsPerDay))
            callback(*item);
    }
}

template <class TBase>
void TSpirometryListQueries<TBase>::WriteToXML(TXmlNode& parent, const ISpirometryItemRecord* record) const
{
    TXmlNode* timeline = parent.NodeNew("timeline");
    for (int i = 0; i < this->GetCount(); ++i)
        GetTimelineItem(i)->WriteToXML(*timeline, record);
}

// The template's methods are defined in this source file, so each base class used elsewhere has to
// be instantiated here, or linking fails.
template class TSpirometryListQueries<TVornSupportsReadOnlyObjectListReadOnly>;
template class TSpirometryListQueries<TVornList>;
template class TSpirometryListQueries<TVornReadOnlyObjectList>;

// ---------------------------------------------------------------------------------------------------
// Editable view

void TSpirometryListElectronicMeter::Sort()
{
    // Keys first, so that a bad kind raises before anything moves; a list in order costs one pass.
    struct TKey {
        qint64 Time;
        int Rank;
    };
    auto keyOf = [&](int i) -> TKey {
        const TSpirometryItemReadOnly* item = GetTimelineItem(i);
        return {DateTimeToMSecs(item->GetDateTime()), EventRank(item->GetKind())};
    };
    // Gives the same order as CompareTimelineItems, on keys worked out beforehand.
    auto before = [](const TKey& a, const TKey& b) {
        return a.Time != b.Time ? a.Time < b.Time : a.Rank < b.Rank;
    };
    const int count = GetCount();
    int firstOutOfOrder = count;
    TKey previous{};
    for (int i = 0; i < count; ++i) {
        const TKey key = keyOf(i);
        if (i > 0 && before(key, previous)) {
            firstOutOfOrder = i;
            break;
        }
        previous = key;
    }
    if (firstOutOfOrder == count) {
        // Listeners are told even though nothing moved, as they are after a real sort.
        NotifySorted();
        return;
    }
    std::vector<TKey> keys(count);
    for (int i = 0; i < count; ++i)
        keys[i] = keyOf(i);
    InOwnerBracket([&] {
        std::vector<int> order(count);
        std::iota(order.begin(), order.end(), 0);
        // Sorts indexes instead of items, and stably, so items of equal time and rank keep the
        // order they had.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return before(keys[a], keys[b]); });
        TVornItemList sorted(count);
        for (int i = 0; i < count; ++i)
            sorted[i] = (*FList)[order[i]];
        FList->swap(sorted);
        FNotifier->Notify(lcReset);
    });
}

void TSpirometryListElectronicMeter::NotifySorted()
{
    InOwnerBracket([&] { FNotifier->Notify(lcReset); });
}

// Runs after a change to the list. The adjustment finds neighbours by position, so the list must
// be sorted before it starts.
void TSpirometryListElectronicMeter::Changed(TListChange change)
{
    Sort();
    FNotifier->FreezeUpdates();
    try {
        AdjustEventsAroundReadings();
    } catch (...) {
        // Unfrozen on the error path as well, or the notifier would stay silent for the rest of
        // the list's life.
        FNotifier->UnFreezeUpdates();
        throw;
    }
    FNotifier->UnFreezeUpdates();
    // The framework's Changed: the adjustment leaves the list in order (it sorts after every pass
    // that moves something), so its sort has nothing to do but tell.
    if (GetSorted())
        NotifySorted();
    FNotifier->Notify(change);
}

void TSpirometryListElectronicMeter::AdjustEventsAroundReadings()
{
    const TSpirometryListElectronicMeter* view = this;
    bool moved = false;
    // Notes a move only when the time differs in whole milliseconds; otherwise rounding could keep
    // the passes below going without any real change.
    auto set = [&](int index, TDateTime time) {
        // Never below the earliest time a timeline takes.
        if (!IsTimelineTime(time))
            return;
        TSpirometryContainer* container = GetItemContainer(index);
        if (DateTimeToMSecs(container->GetDateTime()) != DateTimeToMSecs(time))
            moved = true;
        container->SetDateTime(time);
    };
    auto move = [&](int index, qint64 msecs) {
        set(index, AddMSecs(GetItemContainer(index)->GetDateTime(), msecs));
    };
    auto place = [&](int index, TDateTime reading, qint64 msecs) { set(index, AddMSecs(reading, msecs)); };
    auto pass = [&] {
        // A wake-up stamped in the hour of a reading before it goes just before the reading.
        int wake = view->FindPrevious(WakeUpEvents, -1);
        while (wake >= 0) {
            const int reading = view->FindPrevious(ReadingEvents, wake);
            if (reading < 0)
                break;
            // A reading at 08:00 with a wake-up at 08:10 puts the wake-up at 07:59. A reading at
            // 07:30 rounds to hour 8, but a wake-up at 07:29 would round to 7, so the reading
            // first moves to 07:32 and the wake-up goes to 07:31, still in hour 8.
            if (SameHour(GetTimelineItem(wake)->GetDateTime(), GetTimelineItem(reading)->GetDateTime())) {
                if (MinuteOfHour(GetTimelineItem(reading)->GetDateTime()) == 30)
                    move(reading, 2 * MSecsPerMinute64);
                place(wake, GetTimelineItem(reading)->GetDateTime(), -MSecsPerMinute64);
            }
            wake = view->FindPrevious(WakeUpEvents, reading);
        }
        // A go-to-bed stamped in the hour of a reading after it goes just after the reading.
        int bed = view->FindNext(GoToBedEvents, -1);
        while (bed >= 0) {
            const int reading = view->FindNext(ReadingEvents, bed);
            if (reading < 0)
                break;
            // The same in the other direction: a reading at 08:30 rounds to hour 8, but 08:31
            // rounds to 9. It therefore moves to 08:28, and a go-to-bed at 08:10 goes to 08:29.
            if (SameHour(GetTimelineItem(bed)->GetDateTime(), GetTimelineItem(reading)->GetDateTime())) {
                if (MinuteOfHour(GetTimelineItem(reading)->GetDateTime()) == 30)
                    move(reading, -2 * MSecsPerMinute64);
                place(bed, GetTimelineItem(reading)->GetDateTime(), MSecsPerMinute64);
            }
            bed = view->FindNext(GoToBedEvents, reading);
        }
    };
    InUpdateBracket([&] {
        // One pass misses a second wake-up after the same reading and a second go-to-bed before it,
        // and an event put beside one reading may land beside another of the same hour; the pass run
        // when the saved record is read again would move them. So the passes repeat on the sorted list
        // until one moves nothing. Each move takes an event past a reading (wake-ups earlier,
        // go-to-beds later) and a reading moves once at most, so this ends; the bound only guards.
        for (int round = 0, rounds = 2 * GetCount() + 2; round < rounds; ++round) {
            moved = false;
            pass();
            if (!moved)
                break;
            // The searches in pass go by position, so the list must be back in order before the
            // next round.
            Sort();
        }
    });
}

// Ownership passes to the list and the returned pointer is borrowed. A time before 1900 raises
// before the list is touched, and the container is then freed.
TSpirometryContainer* TSpirometryList::AddItem(std::unique_ptr<TSpirometryContainer> container)
{
    if (!IsTimelineTime(container->GetDateTime()))
        throw Exception(DatesBefore1900 + QStringLiteral("."));
    TSpirometryContainer* raw = container.get();
    Add(std::move(container));
    return raw;
}

TSpirometryContainer* TSpirometryList::AddEvent(int kind, TDateTime time)
{
    auto container = TSpirometryContainer::FactoryCreate(kind);
    // Set directly in the data, as nobody listens to the new item yet; AddItem checks the time.
    container->GetData()->FDateTime = time;
    return AddItem(std::move(container));
}

TSpirometryContainer* TSpirometryList::AddStartWork(qint32 workExposureIndex, TDateTime time)
{
    auto container = std::make_unique<TSpirometryStartWorkContainer>();
    container->GetData()->FDateTime = time;
    container->GetStartWork()->SetWorkExposureIndex(workExposureIndex);
    return AddItem(std::move(container));
}

TSpirometryContainer* TSpirometryList::AddReading(TDateTime time, quint8 nBlows,
                                                  const std::vector<quint8>& measureSlots,
                                                  const std::vector<Single>& values,
                                                  const std::vector<T3S>& quality)
{
    // Both vectors share measureSlots and may be shorter than it, even of different lengths: three
    // slots with two values and one quality flag is valid.
    if (measureSlots.size() < values.size() || measureSlots.size() < quality.size())
        throw ERangeError(SxMessages::RangeError);
    auto container = std::make_unique<TSpirometryReadingContainer>();
    container->SetDateTime(time);
    TSpirometryReading* reading = container->GetReading();
    reading->SetNBlows(nBlows);
    for (size_t k = 0; k < values.size(); ++k)
        reading->SetValue(measureSlots[k], values[k]);
    for (size_t k = 0; k < quality.size(); ++k)
        reading->SetQuality(measureSlots[k], quality[k]);
    return AddItem(std::move(container));
}

// Moves the items of another list into this one without copying them and leaves the source empty.
// The list's settings for duplicates and sorting come along.
void TSpirometryList::TakeItems(TSpirometryList& source)
{
    if (source.FList == FList)
        return;
    // If one list merely referred to its items, the exchange could leave items with two owners or
    // with none.
    if (!GetFreeObjects() || !source.GetFreeObjects())
        RaiseList(QStringLiteral(".TakeItems: Both lists must own their items."));
    InOwnerBracket([&] {
        InUpdateBracket([&] {
            // The old items are deleted before the exchange, so that what the source receives is
            // an empty list.
            Clear();
            FList->swap(*source.FList);
            // The items still belong to the source in their own links; adopting them makes this
            // list the one they report to.
            for (TVornObject* item : *FList)
                AdoptItem(static_cast<TVornContainerListObject*>(item));
            setDuplicates(source.GetDuplicates());
            SetExceptionOnDuplicate(source.GetExceptionOnDuplicate());
            SetSorted(source.GetSorted());
        });
    });
}

void TSpirometryList::ReadFromXML(const TXmlNode& element, const ISpirometryItemRecord* record,
                                  IProcessUserMessage& processor)
{
    // One batch: the list is sorted and adjusted once, at the end, and listeners hear of it once.
    InUpdateBracket([&] { ReadItemsFromXML(element, record, processor); });
}

void TSpirometryList::ReadItemsFromXML(const TXmlNode& element, const ISpirometryItemRecord* record,
                                       IProcessUserMessage& processor)
{
    for (int i = 0; i < element.GetNodeCount(); ++i) {
        const TXmlNode& child = *element.GetNode(i);
        // Made outside the try block, so an unknown element name ends the reading of the timeline.
        // Errors inside an item are reported, and the loop goes on with the next child.
        std::unique_ptr<TSpirometryContainer> container =
            TSpirometryContainer::FactoryCreate(child.GetName());
        try {
            container->GetEditable()->ReadFromXML(child, record, processor);
            // Tested here so that an early date gets its own message instead of the exception
            // AddItem would throw.
            if (IsTimelineTime(container->GetDateTime()))
                AddItem(std::move(container));
            else
                processor.ProcessMessage(
                    QString(), QStringLiteral("Invalid date (before 1900) in record ") + IntToStr(i),
                    QString());
        } catch (const std::exception& e) {
            const auto* own = dynamic_cast<const Exception*>(&e);
            processor.ProcessMessage(QString(),
                                     QStringLiteral("Unknown error when reading record ") + IntToStr(i) +
                                         QStringLiteral(": ") +
                                         (own ? own->Message() : QString::fromUtf8(e.what())),
                                     QString());
        }
    }
}

// Opens a gap by moving the items at or after time to one hour later. With 09:00, an item at 09:00
// goes to 10:00 and one at 08:59 stays.
void TSpirometryList::InsertHour(TDateTime time)
{
    ShiftByPeriodFrom(0, 0, 1.0 / 24.0, time);
}

void TSpirometryList::InsertDay(TDateTime time)
{
    ShiftByPeriodFrom(0, 0, 1.0, time);
}

void TSpirometryList::InsertYear(TDateTime time)
{
    ShiftByPeriodFrom(12, 0, 0, time);
}

void TSpirometryList::DeleteHour(TDateTime time)
{
    DeleteAndShift(0, 1.0 / 24.0, time);
}

void TSpirometryList::DeleteDay(TDateTime time)
{
    DeleteAndShift(0, 1.0, time);
}

void TSpirometryList::DeleteYear(TDateTime time)
{
    DeleteAndShift(12, 0, time);
}

// Works out the new times of the items at or after from that keep accepts, without changing
// anything. A result outside the timeline's range raises here, before the first item is moved.
std::vector<TSpirometryList::TMove>
TSpirometryList::PlanShift(int months, TDateTime days, TDateTime from,
                           const std::function<bool(const TSpirometryItemReadOnly&)>& keep) const
{
    const qint64 limit = DateTimeToMSecs(from);
    std::vector<TMove> moves;
    for (int i = 0; i < GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = GetTimelineItem(i);
        if (DateTimeToMSecs(item->GetDateTime()) < limit || !keep(*item))
            continue;
        const TDateTime moved = ShiftedTime(item->GetDateTime(), months, days);
        if (!IsTimelineTime(moved))
            throw Exception(DatesBefore1900);
        // The container is stored instead of the index, because deletions and sorting change
        // indexes before or while the moves are applied.
        moves.push_back({GetItemContainer(i), item->GetDateTime(), moved});
    }
    return moves;
}

// Applies the planned moves, and takes back the finished ones if one fails.
void TSpirometryList::ApplyMoves(const std::vector<TMove>& moves)
{
    size_t done = 0;
    try {
        for (; done < moves.size(); ++done)
            moves[done].Container->SetDateTime(moves[done].NewTime);
    } catch (...) {
        while (done > 0) {
            --done;
            // The old time is written straight to the data: SetDateTime could raise again and stop
            // the undo halfway.
            moves[done].Container->GetData()->FDateTime = moves[done].OldTime;
        }
        throw;
    }
}

void TSpirometryList::ShiftByPeriodFrom(int months, int years, TDateTime days, TDateTime from)
{
    const std::vector<TMove> moves =
        PlanShift(months + 12 * years, days, from, [](const TSpirometryItemReadOnly&) { return true; });
    // The bracket holds back sorting until the last item has moved; otherwise the list would be
    // adjusted while half its times are new.
    InUpdateBracket([&] { ApplyMoves(moves); });
}

void TSpirometryList::ShiftByDaysFrom(TDateTime days, TDateTime from)
{
    ShiftByPeriodFrom(0, 0, days, from);
}

void TSpirometryList::SetStartDate(TDateTime date)
{
    if (GetCount() <= 0)
        return;
    const TDateTime first = GetFirstDateTime();
    // Shifts by whole days, so times of day are kept: from 3 March 07:15 to the date 10 March is 7
    // days. The limit lies a day before the first item, so that item is included whatever the
    // rounding.
    ShiftByDaysFrom(TDateTime(DayNumber(date) - DayNumber(first)), first - 1.0);
}

// Deletes the items from from up to, but not including, to that the callback accepts.
void TSpirometryList::DeleteWhere(TDateTime from, TDateTime to,
                                  const std::function<bool(const TSpirometryItemReadOnly&)>& doomed)
{
    const qint64 start = DateTimeToMSecs(from);
    const qint64 end = DateTimeToMSecs(to);
    InUpdateBracket([&] {
        // Runs backwards, so a deletion doesn't shift the indexes still to be visited.
        for (int i = GetCount() - 1; i >= 0; --i) {
            const TSpirometryItemReadOnly* item = GetTimelineItem(i);
            const qint64 time = DateTimeToMSecs(item->GetDateTime());
            // In a sorted list the items before this one are earlier still, so the search can end.
            if (time < start)
                break;
            if (time < end && doomed(*item))
                Delete(i);
        }
    });
}

void TSpirometryList::DeletePeriod(int months, int years, TDateTime from, TDateTime days, bool events,
                                   bool readings)
{
    DeleteItemsInRange(events, readings, from, ShiftedTime(from, months + 12 * years, days));
}

void TSpirometryList::DeleteItemsInRange(bool events, bool readings, TDateTime from, TDateTime to)
{
    DeleteWhere(from, to, [&](const TSpirometryItemReadOnly& item) {
        return (events && item.IsEvent()) || (readings && item.IsReading());
    });
}

void TSpirometryList::DeleteKindsInRange(TEventTypes kinds, TDateTime from, TDateTime to)
{
    DeleteWhere(from, to,
                [&](const TSpirometryItemReadOnly& item) { return kinds.Contains(item.GetKind()); });
}

// Removes a period and closes the gap. DeleteDay at 5 March 00:00 deletes that day's items and
// moves one at 08:00 on 6 March to 08:00 on 5 March. Both the end of the period and the new times
// are worked out first, so a failure there leaves the timeline as it was.
void TSpirometryList::DeleteAndShift(int months, TDateTime days, TDateTime from)
{
    const TDateTime to = ShiftedTime(from, months, days);
    if (!std::isfinite(to))
        throw Exception(DatesBefore1900);
    // The items the deletion keeps are checked before anything is deleted or moved.
    const qint64 start = DateTimeToMSecs(from);
    const qint64 end = DateTimeToMSecs(to);
    std::vector<const TSpirometryItemReadOnly*> doomed;
    for (int i = GetCount() - 1; i >= 0; --i) {
        const TSpirometryItemReadOnly* item = GetTimelineItem(i);
        const qint64 time = DateTimeToMSecs(item->GetDateTime());
        if (time < start)
            break;
        if (time < end)
            doomed.push_back(item);
    }
    const std::vector<TMove> moves =
        PlanShift(-months, -days, from, [&](const TSpirometryItemReadOnly& item) {
            // Items are compared by address, which holds because nothing is deleted until the plan
            // is complete.
            return std::find(doomed.begin(), doomed.end(), &item) == doomed.end();
        });
    InUpdateBracket([&] {
        // Events and readings together cover the kinds FactoryCreate makes, so this deletes just
        // the items left out of the plan. Were a planned item deleted, its move would hold a
        // dangling container pointer.
        DeletePeriod(months, 0, from, days, true, true);
        ApplyMoves(moves);
    });
}

// Spreads out items that lie too close, going through the list once and moving items later where
// needed. Events and readings are spaced separately.
void TSpirometryList::DistributeOverlappedItems()
{
    InUpdateBracket([&] {
        qint64 previousItem = 0, previousEvent = 0, previousReading = 0;
        for (int i = 0; i < GetCount(); ++i) {
            TSpirometryContainer* container = GetItemContainer(i);
            const bool event = container->GetReadOnly()->IsEvent();
            qint64& sameClass = event ? previousEvent : previousReading;
            const qint64 original = DateTimeToMSecs(container->GetDateTime());
            qint64 time = original;
            // Two readings at 08:00 and 08:30 are within the hour, so the second goes to 09:00:01.
            // The extra second puts the gap just over the hour that this test demands.
            if (time - sameClass <= MSecsPerHour)
                time = sameClass + MSecsPerHour + 1000;
            // An item must also come after the one handled before it, of either class. After that
            // reading at 09:00:01, an event at 09:00 goes to 09:01:01.
            if (time <= previousItem)
                time = previousItem + MSecsPerMinute64;
            if (time != original)
                container->SetDateTime(MSecsToDateTime(time));
            // The new time is remembered, not the original, so a shift carries on through a run of
            // crowded items.
            previousItem = time;
            sameClass = time;
        }
    });
}

// ---------------------------------------------------------------------------------------------------
// Container

TSpirometryListContainer::TSpirometryListContainer()
{
    // A second editable view over the same items and access objects, not a copy; a change through
    // one is seen through the other.
    FElectronicMeter = std::make_unique<TSpirometryListElectronicMeter>(
        FList.get(), FReadonly.get(), FEditableBase.get(), FReadOnlyBase.get());
    // Sorting is on from the start, before items arrive, because the queries depend on the order.
    GetEditable()->SetSorted(true);
}

TSpirometryListContainer::~TSpirometryListContainer()
{
    // The handed-out view goes first: its listeners hear of the end while the items exist, then it
    // frees them; the second view over the same items has nothing left to free.
    if (FEditable) {
        FEditable->AnnounceDestruction();
        FEditable.reset();
    }
    FElectronicMeter.reset();
}

// ---------------------------------------------------------------------------------------------------
// Lists of item views

TSpirometryItemReadOnly* TSpirometryItemReadOnlyObjectListReadOnly::GetTimelineItem(int index) const
{
    CheckIndex(index);
    TVornObject* slot = (*FList)[index];
    if (!slot)
        return nullptr;
    // The fast lookup knows just the listed classes; the others go through the dynamic_cast, which
    // gives nullptr for an object that is not a timeline item.
    if (TSpirometryItemReadOnly* item = KnownItemView(slot))
        return item;
    return dynamic_cast<TSpirometryItemReadOnly*>(slot);
}

int TSpirometryItemReadOnlyObjectList::Add(const TSpirometryItemReadOnly* item)
{
    // The list never changes what it refers to.
    return TVornReadOnlyObjectList::Add(const_cast<TSpirometryItemReadOnly*>(item));
}

void TSpirometryItemReadOnlyObjectList::AddList(const TSpirometryListReadOnly& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        Add(list.GetTimelineItem(i));
}

void TSpirometryItemReadOnlyObjectList::Sort()
{
    // Uses the timeline's own order, so a list gathered from several timelines sorts by the same
    // rules for equal times.
    SortWith([](TVornAccessListObject* a, TVornAccessListObject* b) {
        return CompareTimelineItems(ItemViewOf(a), ItemViewOf(b));
    });
}
