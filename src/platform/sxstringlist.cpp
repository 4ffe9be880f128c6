/*
 * Keeps strings and their object pointers in one vector and, in sorted mode, holds that vector in
 * order so that lookups can use a binary search. Adding asks Find for the insertion place and the
 * duplicates mode for what to do with an equal entry. Writing or inserting at a chosen index is
 * refused in that mode, as it could break the order. CompareStrings decides equality for the
 * searches and order for the default sort, so a change of case sensitivity sorts a sorted list
 * again.
 */
#include "sxstringlist.h"

#include "sxstrings.h"

#include <algorithm>
#include <numeric>

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EStringListError(SxMessages::ListIndexError(index));
}

QString TStringList::GetString(int index) const
{
    CheckIndex(index);
    return FItems[index].FString;
}

void TStringList::SetString(int index, const QString& text)
{
    if (FSorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    CheckIndex(index);
    FItems[index].FString = text;
}

void* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return FItems[index].FObject;
}

void TStringList::SetObject(int index, void* object)
{
    CheckIndex(index);
    FItems[index].FObject = object;
}

int TStringList::AddObject(const QString& text, void* object)
{
    int index = GetCount();
    // An unsorted list appends without a duplicates test. In a sorted list Find sets index to the
    // insertion place; with dupIgnore the index of the equal entry is returned and the new object
    // is dropped.
    if (FSorted) {
        if (Find(text, index)) {
            if (FDuplicates == dupIgnore)
                return index;
            if (FDuplicates == dupError)
                throw EStringListError(QStringLiteral("String list does not allow duplicates"));
        }
    }
    FItems.insert(FItems.begin() + index, TStringItem{text, object});
    return index;
}

void TStringList::InsertObject(int index, const QString& text, void* object)
{
    if (FSorted)
        throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
    // The index may equal the count, which appends; CheckIndex would refuse that.
    if (index < 0 || index > GetCount())
        throw EStringListError(SxMessages::ListIndexError(index));
    FItems.insert(FItems.begin() + index, TStringItem{text, object});
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
}

int TStringList::CompareStrings(const QString& a, const QString& b) const
{
    return FCaseSensitive ? a.compare(b) : AnsiCompareText(a, b);
}

// Needs the items in CompareStrings order. With dupAccept the search goes on to the left after a
// match, so index ends at the first equal entry: for "b" in a, b, b, b, mid 1 matches, mid 0 is
// smaller, and low stops at 1.
bool TStringList::Find(const QString& text, int& index) const
{
    int low = 0, high = GetCount() - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = CompareStrings(FItems[mid].FString, text);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // With high already at mid - 1, this ends the loop with index on the match.
                if (FDuplicates != dupAccept)
                    low = mid;
            }
        }
    }
    index = low;
    return found;
}

int TStringList::IndexOf(const QString& text) const
{
    if (FSorted) {
        int index;
        return Find(text, index) ? index : -1;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (CompareStrings(FItems[i].FString, text) == 0)
            return i;
    }
    return -1;
}

int TStringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        const QString& s = FItems[i].FString;
        const int p = s.indexOf(QLatin1Char('='));
        // An entry without "=" does not match, even when its whole text equals the name.
        if (p >= 0 && CompareStrings(s.left(p), name) == 0)
            return i;
    }
    return -1;
}

QString TStringList::GetName(int index) const
{
    const QString s = GetString(index);
    const int p = s.indexOf(QLatin1Char('='));
    return p >= 0 ? s.left(p) : QString();
}

QString TStringList::GetValueFromIndex(int index) const
{
    const QString s = GetString(index);
    const int p = s.indexOf(QLatin1Char('='));
    // Later "=" signs belong to the value: "a=b=c" gives "b=c".
    return p >= 0 ? s.mid(p + 1) : QString();
}

QString TStringList::GetValue(const QString& name) const
{
    const int index = IndexOfName(name);
    return index >= 0 ? GetValueFromIndex(index) : QString();
}

void TStringList::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    // Turning sorting off leaves the items in their present order.
    if (value)
        SortItems(DefaultCompare());
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (value == FCaseSensitive)
        return;
    FCaseSensitive = value;
    if (FSorted)
        SortItems(DefaultCompare());
}

TStringList::TStringListSortCompare TStringList::DefaultCompare()
{
    return [](const TStringList& list, int a, int b) {
        return list.CompareStrings(list.FItems[a].FString, list.FItems[b].FString);
    };
}

void TStringList::Sort()
{
    CustomSort(DefaultCompare());
}

void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    // A sorted list keeps its order.
    if (!FSorted)
        SortItems(compare);
}

void TStringList::SortItems(const TStringListSortCompare& compare)
{
    // Indexes are sorted instead of items because the comparer reads entries through the list, so
    // FItems must not move until the order is complete. Equal entries keep their earlier order.
    // For c, a, b the order becomes 1, 2, 0.
    std::vector<int> order(FItems.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<TStringItem> sorted;
    sorted.reserve(FItems.size());
    for (int i : order)
        sorted.push_back(FItems[i]);
    FItems = std::move(sorted);
}
