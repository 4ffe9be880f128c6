#pragma once
// The platform's string list: ordered strings, each with an object slot (a pointer or a small integer),
// optional sorting with a duplicates mode, and name=value access. Lookups ignore case by default.

#include "sxexceptions.h"

#include <QString>
#include <functional>
#include <vector>

SX_DECLARE_EXCEPTION(EStringListError, Exception)

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList
{
public:
    struct TStringItem {
        QString FString;
        void* FObject = nullptr;
    };
    // Negative, zero or positive; compares two entries by index.
    using TStringListSortCompare = std::function<int(const TStringList& list, int index1, int index2)>;

    int GetCount() const { return int(FItems.size()); }
    QString GetString(int index) const;
    void SetString(int index, const QString& text);
    void* GetObject(int index) const;
    void SetObject(int index, void* object);

    int Add(const QString& text) { return AddObject(text, nullptr); }
    int AddObject(const QString& text, void* object);
    void Insert(int index, const QString& text) { InsertObject(index, text, nullptr); }
    void InsertObject(int index, const QString& text, void* object);
    void Delete(int index);
    void Clear() { FItems.clear(); }

    int IndexOf(const QString& text) const;
    int IndexOfName(const QString& name) const;
    // The part before the first "=", empty when there is none.
    QString GetName(int index) const;
    // The part after the first "=", empty when there is none.
    QString GetValueFromIndex(int index) const;
    QString GetValue(const QString& name) const;
    // Binary search of a sorted list; index is where the text is or would be.
    bool Find(const QString& text, int& index) const;

    bool GetSorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates GetDuplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);

    // Both leave a sorted list as it is.
    void Sort();
    void CustomSort(const TStringListSortCompare& compare);
    int CompareStrings(const QString& a, const QString& b) const;

    // Replaces the contents with another list's strings and objects.
    void Assign(const TStringList& source) { FItems = source.FItems; }
    const std::vector<TStringItem>& GetItems() const { return FItems; }

private:
    void CheckIndex(int index) const;
    void SortItems(const TStringListSortCompare& compare);
    static TStringListSortCompare DefaultCompare();

    std::vector<TStringItem> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
};
