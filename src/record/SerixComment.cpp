/*
 * Compares, copies, saves, loads and sorts record comments, and answers whether a moment falls
 * inside a range whose readings are excluded. The values sit in one data object that a read-only
 * and an editable view both reach through FData; a container owns that object, and lists hold
 * containers or plain references to comments. Loading from XML fills a fresh container through its
 * editable view before the list takes it, while saving and the exclusion queries use the read-only
 * view. The exclusion query keeps its position in a cursor owned by the caller, so its calls have
 * to come in time order.
 */
#include "SerixComment.h"

#include "FileIO.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"
#include "xmldocument.h"

#include <algorithm>
#include <vector>

namespace
{

// Orders by start and, for equal starts, by end. The 64-bit difference is reduced to its sign
// instead of being cast to int: a gap of 30 days is 2,592,000,000 ms, which does not fit in 32
// bits. Both pointers must be non-null.
int CompareByDates(const TSerixCommentReadOnly* x, const TSerixCommentReadOnly* y)
{
    const qint64 byStart = DateTimeToMSecs(x->GetStartDate()) - DateTimeToMSecs(y->GetStartDate());
    const qint64 byEnd = DateTimeToMSecs(x->GetEndDate()) - DateTimeToMSecs(y->GetEndDate());
    const qint64 order = byStart != 0 ? byStart : byEnd;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

// One differing field is enough to make two comments unequal, the deleted flag included. Dates are
// compared as stored, not converted to milliseconds as in CompareByDates.
bool TSerixCommentReadOnly::EqualTo(const TSerixCommentReadOnly& other) const
{
    return GetStartDate() == other.GetStartDate() && GetEndDate() == other.GetEndDate() &&
           GetUsername() == other.GetUsername() && GetComment() == other.GetComment() &&
           GetExcludeReadings() == other.GetExcludeReadings() && GetDeleted() == other.GetDeleted();
}

void TSerixCommentReadOnly::Assign(const TVornAccessListObject& source)
{
    // The cast comes before the first write, so a source of another family fails before this
    // comment is changed. The values then go straight into FData, bypassing the setters of
    // TSerixComment.
    const auto& from = VornCast<TSerixCommentReadOnly>(&source);
    FData->FStartDate = from.GetStartDate();
    FData->FEndDate = from.GetEndDate();
    FData->FUsername = from.GetUsername();
    FData->FComment = from.GetComment();
    FData->FDeleted = from.GetDeleted();
    FData->FExcludeReadings = from.GetExcludeReadings();
}

// Zero dates and empty texts are left out, and the two flags are written in both states.
// TSerixComment::ReadFromXML depends on this: a missing element means the default of a new
// comment.
void TSerixCommentReadOnly::WriteToXML(TXmlNode& parent) const
{
    TXmlNode* node = parent.NodeNew(QStringLiteral("comment"));
    if (GetStartDate() != 0)
        node->WriteDateTime(QStringLiteral("startdate"), GetStartDate());
    if (GetEndDate() != 0)
        node->WriteDateTime(QStringLiteral("enddate"), GetEndDate());
    if (!GetUsername().isEmpty())
        node->WriteString(QStringLiteral("username"), GetUsername());
    if (!GetComment().isEmpty())
        node->WriteString(QStringLiteral("comment"), GetComment());
    node->WriteBool(QStringLiteral("deleted"), GetDeleted());
    node->WriteBool(QStringLiteral("excludereadings"), GetExcludeReadings());
}

// A field without an element keeps its present value, so the result matches the saved comment only
// when this object starts with default values, as it does in TSerixCommentList::ReadFromXML.
void TSerixComment::ReadFromXML(const TXmlNode& node)
{
    if (const TXmlNode* n = node.FindNode(QStringLiteral("startdate")))
        SetStartDate(n->GetValueAsDateTime());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("enddate")))
        SetEndDate(n->GetValueAsDateTime());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("username")))
        SetUsername(n->GetValue());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("comment")))
        SetComment(n->GetValue());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("deleted")))
        SetDeleted(n->GetValueAsBool());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("excludereadings")))
        SetExcludeReadings(n->GetValueAsBool());
}

void TSerixComment::ReadFromText(TTextFile& file)
{
    // The block's values are stored directly, as the file holds them.
    TSerixCommentBase& data = *FData;
    while (!file.Eof()) {
        // The keyword is compared with its colon included. Fields may come in any order, and a
        // repeated one overwrites the earlier value.
        const QString keyword = Trim(ReadUpToColon(file, true));
        if (keyword == QLatin1String("ENDCOMMENTREC:")) {
            SkipLine(file);
            return;
        }
        if (keyword == QLatin1String("STARTDATE:")) {
            data.FStartDate = ReadDateTimeField(file);
            SkipLine(file);
        } else if (keyword == QLatin1String("ENDDATE:")) {
            data.FEndDate = ReadDateTimeField(file);
            SkipLine(file);
        } else if (keyword == QLatin1String("DELETED:")) {
            data.FDeleted = ReadKeywordChoice(file, QStringLiteral("Yes"), QStringLiteral("No"));
            SkipLine(file);
        } else if (keyword == QLatin1String("EXCLUDED:")) {
            data.FExcludeReadings = ReadKeywordChoice(file, QStringLiteral("Yes"), QStringLiteral("No"));
            SkipLine(file);
        } else if (keyword == QLatin1String("USERNAME:")) {
            // No SkipLine follows here, unlike the date and Yes/No fields, because the value is
            // the rest of the line itself.
            data.FUsername = Trim(ReadRestOfLine(file));
        } else if (keyword == QLatin1String("COMMENT:")) {
            // The text has its own terminator, distinct from the ENDCOMMENTREC: that closes the
            // block, so a line of the text that looks like a field is not parsed as one.
            data.FComment = ReadLinesUntil(file, QStringLiteral("ENDCOMMENT:"));
        } else {
            // Unknown keywords are passed over a line at a time, so extra fields do not stop the
            // block from loading.
            SkipLine(file);
        }
    }
}

TSerixCommentContainer::TSerixCommentContainer()
    : TVornContainerListObjectOf(std::make_unique<TSerixCommentBase>())
{
}

TSerixCommentContainer::TSerixCommentContainer(TDateTime startDate, TDateTime endDate,
                                               const QString& username, const QString& comment, bool deleted,
                                               bool excludeReadings)
    : TSerixCommentContainer()
{
    TSerixCommentBase* data = GetData();
    data->FStartDate = startDate;
    data->FEndDate = endDate;
    data->FUsername = username;
    data->FComment = comment;
    data->FDeleted = deleted;
    data->FExcludeReadings = excludeReadings;
}

// Makes an independent copy: the delegated constructor creates new data first, and Assign then
// fills it from the source.
TSerixCommentContainer::TSerixCommentContainer(const TSerixCommentReadOnly& source) : TSerixCommentContainer()
{
    GetEditable()->Assign(source);
}

bool TSerixCommentListBaseReadOnly::IsEqual(const TVornAccessListObject* a,
                                            const TVornAccessListObject* b) const
{
    return VornCast<TSerixCommentReadOnly>(a).EqualTo(VornCast<TSerixCommentReadOnly>(b));
}

TSerixCommentReadOnly* TSerixCommentListReadOnly::GetItem(int index) const
{
    TVornAccessListObject* item = TVornSupportsReadOnlyObjectListReadOnly::GetItem(index);
    // A null item is passed on as null, which is why the loops below test each item before using
    // it.
    if (!item)
        return nullptr;
    return const_cast<TSerixCommentReadOnly*>(&VornCast<TSerixCommentReadOnly>(item));
}

void TSerixCommentListReadOnly::WriteToXML(TXmlNode& parent) const
{
    // An empty list leaves no element behind; TSerixCommentList::ReadFromXML accepts a null node
    // to match.
    if (GetCount() <= 0)
        return;
    TXmlNode* node = parent.NodeNew(QStringLiteral("comments"));
    for (int i = 0; i < GetCount(); ++i)
        if (const TSerixCommentReadOnly* comment = GetItem(i))
            comment->WriteToXML(*node);
}

bool TSerixCommentListReadOnly::SameAs(const TSerixCommentListReadOnly& other) const
{
    return SameItems(other);
}

// A comment with an empty text still adds its line: "A", "" and "B" give "A", a blank line and
// "B".
QString TSerixCommentListReadOnly::GetCommentsText() const
{
    QStringList texts;
    for (int i = 0; i < GetCount(); ++i) {
        const TSerixCommentReadOnly* comment = GetItem(i);
        if (comment && !comment->GetDeleted())
            texts << comment->GetComment();
    }
    return texts.join(QStringLiteral("\r\n"));
}

bool TSerixCommentListReadOnly::HasExcludingComments() const
{
    for (int i = 0; i < GetCount(); ++i) {
        const TSerixCommentReadOnly* comment = GetItem(i);
        if (comment && comment->ActsAsExclusion())
            return true;
    }
    return false;
}

// With excluding ranges 10-20 and 30-40, t=15 is inside with the cursor at 0, t=25 moves it to 1
// and is outside, t=35 is inside, and t=45 sets it to 2, after which each call returns false at
// once. Asking for 15 again with the cursor at 1 would also give false, hence the time order. The
// cursor indexes the sorted order, so the list must not change during a pass.
bool TSerixCommentListReadOnly::IsInExcludedRange(int& cursor, TDateTime t) const
{
    const int count = GetCount();
    if (cursor >= count)
        return false;
    // The walk below stops at the first excluding comment that starts after t, so it needs the
    // comments in order of start; the list itself keeps the order in which they were added.
    std::vector<const TSerixCommentReadOnly*> byStart;
    byStart.reserve(count);
    for (int i = 0; i < count; ++i)
        byStart.push_back(GetItem(i));
    std::stable_sort(byStart.begin(), byStart.end(),
                     [](const TSerixCommentReadOnly* a, const TSerixCommentReadOnly* b) {
                         // Null items sort last and equal each other, which keeps this a valid
                         // strict ordering.
                         if (!a || !b)
                             return a && !b;
                         return DateTimeToMSecs(a->GetStartDate()) < DateTimeToMSecs(b->GetStartDate());
                     });
    const qint64 moment = DateTimeToMSecs(t);
    for (int i = std::max(cursor, 0); i < count; ++i) {
        // Stored before the tests, so an early return leaves the cursor on the comment that may
        // still cover the next moment.
        cursor = i;
        const TSerixCommentReadOnly* comment = byStart[i];
        if (!comment || !comment->ActsAsExclusion())
            continue;
        const qint64 start = DateTimeToMSecs(comment->GetStartDate());
        // Both ends of the range count as inside.
        if (start <= moment && moment <= DateTimeToMSecs(comment->GetEndDate()))
            return true;
        if (start >= moment)
            return false;
    }
    cursor = count;
    return false;
}

TSerixCommentContainer* TSerixCommentList::GetContainer(int index) const
{
    return CheckedCast<TSerixCommentContainer>(TVornList::GetContainer(index));
}

// Appends to what the list already holds. Without a processor, a child of another name is read
// with no report.
void TSerixCommentList::ReadFromXML(const TXmlNode* node, IProcessUserMessage* processor)
{
    if (!node)
        return;
    for (int i = 0; i < node->GetNodeCount(); ++i) {
        const TXmlNode* child = node->GetNode(i);
        if (child->GetName() != QLatin1String("comment") && processor)
            processor->ProcessMessage(
                QString(),
                QStringLiteral("Invalid XML: TSerixCommentList.ReadFromXML: Invalid node, "
                               "expecting \"comment\", actual: ") +
                    child->GetName(),
                QString());
        auto comment = std::make_unique<TSerixCommentContainer>();
        comment->GetComment()->ReadFromXML(*child);
        Add(std::move(comment));
    }
}

void TSerixCommentList::Sort()
{
    // Both containers must hold comments, since these casts do no check of their own.
    SortWith([](TVornContainerListObject* a, TVornContainerListObject* b) {
        return CompareByDates(static_cast<TSerixCommentReadOnly*>(a->GetReadOnly()),
                              static_cast<TSerixCommentReadOnly*>(b->GetReadOnly()));
    });
}

TSerixCommentReadOnly* TSerixCommentReadOnlyObjectList::GetItem(int index) const
{
    TVornAccessListObject* item = TVornReadOnlyObjectList::GetItem(index);
    if (!item)
        return nullptr;
    return const_cast<TSerixCommentReadOnly*>(&VornCast<TSerixCommentReadOnly>(item));
}

// Only the references are reordered; the list that owns the comments keeps its own order.
void TSerixCommentReadOnlyObjectList::Sort()
{
    SortWith([](TVornAccessListObject* a, TVornAccessListObject* b) {
        return CompareByDates(&VornCast<TSerixCommentReadOnly>(a), &VornCast<TSerixCommentReadOnly>(b));
    });
}
