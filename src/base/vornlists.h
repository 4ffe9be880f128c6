#pragma once
// The list framework: owned data with read-only and editable views, containers, edit brackets,
// duplicate rules and change notification.
//
// A stored kind of thing is a family: data (TVornBaseListObject), a read-only and an editable access
// object over that data (TVornAccessListObject) and a container that owns all three
// (TVornContainerListObject). A list is a family too: a read-only base holding the rules, an editable
// base holding the editing state, a read-only and an editable view over one shared item list, and a
// list container that owns everything. See vornlists-usage notes for how to define a family.

#include "sxexceptions.h"
#include "sxstringlist.h"

#include <QString>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

SX_DECLARE_EXCEPTION(EVornListException, Exception)
SX_DECLARE_EXCEPTION(EVornListDuplicateException, EVornListException)
SX_DECLARE_EXCEPTION(EVornListStartEditException, EVornListException)

// Runs step, then close; close runs also when step throws, and then the step's failure is the one
// reported.
template <class Step, class Close> void RunThenClose(Step&& step, Close&& close)
{
    try {
        step();
    } catch (...) {
        try {
            close();
        } catch (...) {
        }
        throw;
    }
    close();
}

// Gives a framework class its run-time class name, used in messages and class checks.
#define SX_VORN_CLASS(Name)                                                                                  \
public:                                                                                                      \
    QString ClassName() const override                                                                       \
    {                                                                                                        \
        return QStringLiteral(#Name);                                                                        \
    }                                                                                                        \
    static QString StaticClassName()                                                                         \
    {                                                                                                        \
        return QStringLiteral(#Name);                                                                        \
    }

class TVornAccessListObject;
class TVornContainerListObject;
class TVornSimpleContainerListObjectReadOnly;

// Root of every framework object; an item list holds pointers to these.
class TVornObject
{
public:
    virtual ~TVornObject() = default;
    virtual QString ClassName() const { return QStringLiteral("TVornObject"); }
    static QString StaticClassName() { return QStringLiteral("TVornObject"); }

    // The lists' class tests of their slots, as a dynamic_cast to each class would give them, at the
    // cost of one call: the lists make them on every item they hand out.
    virtual TVornAccessListObject* AsAccessObject() { return nullptr; }
    virtual TVornContainerListObject* AsContainer() { return nullptr; }
    virtual TVornSimpleContainerListObjectReadOnly* AsSimpleContainer() { return nullptr; }
};

// Frees an object whose ownership a flag decides (item lists own their items only when told to).
void FreeVornObject(TVornObject* object) noexcept;

// ---------------------------------------------------------------------------------------------------
// Change notification

using TListChange = quint8;
enum : TListChange { lcAdded = 0, lcEdited = 1, lcDeleted = 3, lcReset = 4, lcDestroyed = 5 };

// A change callback: a routine together with the object it is called on. Two callbacks are the same
// registration when both the object and the routine are equal.
class TListChangeEvent
{
public:
    TListChangeEvent() = default;
    template <class T>
    TListChangeEvent(T* object, void (T::*method)(TListChange))
        : FObject(object), FMethodType(&typeid(method)),
          FCall([object, method](TListChange change) { (object->*method)(change); })
    {
        static_assert(sizeof(method) <= sizeof(FMethod));
        std::memcpy(FMethod.data(), &method, sizeof(method));
    }
    // A callback identified by its object alone (for routines that are not member functions).
    TListChangeEvent(const void* object, std::function<void(TListChange)> call)
        : FObject(object), FCall(std::move(call))
    {
    }

    bool SameAs(const TListChangeEvent& other) const;
    void operator()(TListChange change) const
    {
        if (FCall)
            FCall(change);
    }
    explicit operator bool() const { return bool(FCall); }

private:
    const void* FObject = nullptr;
    const std::type_info* FMethodType = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> FMethod{};
    std::function<void(TListChange)> FCall;
};

// One registration of a notifier.
class TlistNotificationObject : public TVornObject
{
    SX_VORN_CLASS(TlistNotificationObject)
public:
    explicit TlistNotificationObject(TListChangeEvent event) : FEvent(std::move(event)) {}
    const TListChangeEvent& GetEvent() const { return FEvent; }

private:
    TListChangeEvent FEvent;
};

class TNotifier : public TVornObject
{
    SX_VORN_CLASS(TNotifier)
public:
    TNotifier() = default;
    ~TNotifier() override;
    TNotifier(const TNotifier&) = delete;
    TNotifier& operator=(const TNotifier&) = delete;

    int RegisterClient(const TListChangeEvent& event);
    void UnregisterClient(const TListChangeEvent& event);
    void BeginUpdates();
    void EndUpdates();
    void FreezeUpdates();
    void UnFreezeUpdates();
    void Notify(TListChange change);
    void NotifyClients(TListChange change);

    int GetUpdateCount() const { return FUpdateCount; }
    int GetClientCount() const { return int(FClients.size()); }

private:
    int FUpdateCount = 0;
    std::vector<std::unique_ptr<TlistNotificationObject>> FClients;
};

// ---------------------------------------------------------------------------------------------------
// Items

class TVornList;

class TVornBaseListObject : public TVornObject
{
    SX_VORN_CLASS(TVornBaseListObject)
};

class TVornAccessListObject : public TVornObject
{
    SX_VORN_CLASS(TVornAccessListObject)
public:
    TVornAccessListObject* AsAccessObject() final { return this; }
    // Copies the data of another access object of the same family into this one's data, with no
    // bracket and no notification (the edit protocol uses it to roll an item back).
    virtual void Assign(const TVornAccessListObject& source) = 0;
    // Called once when the editable access object is given its owner list.
    virtual void AttachedToList() {}
    virtual void StartEdit();
    virtual void EndEdit();

    TVornList* GetOwner() const { return FOwner; }
    void SetOwner(TVornList* owner) { FOwner = owner; }

protected:
    // Runs step in one edit bracket; the bracket is closed also when step throws.
    template <class F> void InEditBracket(F&& step)
    {
        StartEdit();
        try {
            step();
        } catch (...) {
            EndEdit();
            throw;
        }
        EndEdit();
    }

    // The setter protocol: nothing when unchanged, otherwise one bracket around the store.
    template <class T, class V> void SetInEdit(T& field, const V& value)
    {
        if (field == value)
            return;
        StartEdit();
        field = value;
        EndEdit();
    }

    TVornList* FOwner = nullptr;
};

// Deletes a part of a container unless the part lives inside the container itself.
struct TVornPartDeleter {
    bool Embedded = false;
    TVornPartDeleter() = default;
    explicit TVornPartDeleter(bool embedded) : Embedded(embedded) {}
    template <class U> TVornPartDeleter(const std::default_delete<U>&) noexcept {}
    template <class T> void operator()(T* part) const noexcept
    {
        if (!Embedded)
            delete part;
    }
};

// The data and both access objects of a family as one block, for a container to hold as a member:
// one allocation for the item instead of four.
template <class TData, class TReadOnly, class TEditable> struct TVornEmbeddedParts {
    TVornEmbeddedParts() : ReadOnly(&Data), Editable(&Data) {}
    TVornEmbeddedParts(const TVornEmbeddedParts&) = delete;
    TVornEmbeddedParts& operator=(const TVornEmbeddedParts&) = delete;

    TData Data;
    TReadOnly ReadOnly;
    TEditable Editable;
};

class TVornContainerListObject : public TVornObject
{
    SX_VORN_CLASS(TVornContainerListObject)
public:
    TVornContainerListObject* AsContainer() final { return this; }
    ~TVornContainerListObject() override;
    TVornContainerListObject(const TVornContainerListObject&) = delete;
    TVornContainerListObject& operator=(const TVornContainerListObject&) = delete;

    virtual TVornAccessListObject* GetReadOnly() const { return FReadOnly.get(); }
    virtual TVornAccessListObject* GetEditable() const { return FEditable.get(); }
    TVornBaseListObject* GetBaseObject() const { return FBase.get(); }

protected:
    TVornContainerListObject() = default;
    void SetParts(std::unique_ptr<TVornBaseListObject> base, std::unique_ptr<TVornAccessListObject> readOnly,
                  std::unique_ptr<TVornAccessListObject> editable);
    // Parts that are members of the container: they go with it, after its derived class.
    template <class TData, class TReadOnly, class TEditable>
    void EmbedParts(TVornEmbeddedParts<TData, TReadOnly, TEditable>& parts)
    {
        const TVornPartDeleter embedded(true);
        FBase = std::unique_ptr<TVornBaseListObject, TVornPartDeleter>(&parts.Data, embedded);
        FReadOnly = std::unique_ptr<TVornAccessListObject, TVornPartDeleter>(&parts.ReadOnly, embedded);
        FEditable = std::unique_ptr<TVornAccessListObject, TVornPartDeleter>(&parts.Editable, embedded);
    }

    std::unique_ptr<TVornBaseListObject, TVornPartDeleter> FBase;
    std::unique_ptr<TVornAccessListObject, TVornPartDeleter> FReadOnly;
    std::unique_ptr<TVornAccessListObject, TVornPartDeleter> FEditable;
};

// Access object of a family over its data class.
template <class TBase> class TVornAccessListObjectOf : public TVornAccessListObject
{
public:
    explicit TVornAccessListObjectOf(TBase* data) : FData(data) {}
    TBase* GetData() const { return FData; }

protected:
    TBase* FData;
};

// Container of a family: creates the read-only and the editable access object over the data.
template <class TBase, class TReadOnly, class TEditable>
class TVornContainerListObjectOf : public TVornContainerListObject
{
public:
    TReadOnly* GetReadOnly() const override { return static_cast<TReadOnly*>(FReadOnly.get()); }
    TEditable* GetEditable() const override { return static_cast<TEditable*>(FEditable.get()); }
    TBase* GetData() const { return static_cast<TBase*>(FBase.get()); }

protected:
    explicit TVornContainerListObjectOf(std::unique_ptr<TBase> base)
    {
        TBase* data = base.get();
        SetParts(std::move(base), std::make_unique<TReadOnly>(data), std::make_unique<TEditable>(data));
    }
};

// Casts an access object to a family's class or raises the platform's invalid-cast error.
template <class T> const T& VornCast(const TVornAccessListObject* item)
{
    return *CheckedCast<const T>(item);
}

// ---------------------------------------------------------------------------------------------------
// Lists

using TVornItemList = std::vector<TVornObject*>;
// Compares two item containers: negative, zero or positive.
using TVornListCompare = std::function<int(TVornContainerListObject*, TVornContainerListObject*)>;

class TVornListBaseReadOnly : public TVornObject
{
    SX_VORN_CLASS(TVornListBaseReadOnly)
public:
    explicit TVornListBaseReadOnly(TVornItemList* list) : FList(list) {}

    virtual bool IsEqual(const TVornAccessListObject* a, const TVornAccessListObject* b) const = 0;
    virtual bool MatchesSearch(const TVornAccessListObject* item) const;

    TVornItemList* GetList() const { return FList; }
    bool GetFreeObjects() const { return FFreeObjects; }
    bool GetDuplicates() const { return FDuplicates; }
    bool GetExceptionOnDuplicate() const { return FExceptionOnDuplicate; }
    bool GetSorted() const { return FSorted; }

protected:
    friend class TVornList;
    TVornItemList* FList;
    bool FFreeObjects = true;
    bool FDuplicates = true;
    bool FExceptionOnDuplicate = true;
    bool FSorted = false;
};

class TVornListBase : public TVornObject
{
    SX_VORN_CLASS(TVornListBase)
public:
    explicit TVornListBase(TVornItemList* list) : FList(list) {}

    // A new item container holding a copy of the item (a read-only access object of the family).
    virtual std::unique_ptr<TVornContainerListObject> CreateCopy(const TVornAccessListObject* item) const = 0;

    TVornContainerListObject* GetEditingObject() const { return FEditingObject.get(); }
    int GetEditingIndex() const { return FEditingIndex; }
    int GetEditCount() const { return FEditCount; }

protected:
    friend class TVornList;
    TVornItemList* FList;
    std::unique_ptr<TVornContainerListObject> FEditingObject;
    int FEditingIndex = -1;
    int FEditCount = 0;
};

class TVornListReadOnly : public TVornObject
{
    SX_VORN_CLASS(TVornListReadOnly)
public:
    TVornListReadOnly(TVornItemList* list, TVornListBase* editableBase, TVornListBaseReadOnly* readOnlyBase)
        : FList(list), FReadOnlyBase(readOnlyBase), FEditableBase(editableBase)
    {
    }
    TVornListReadOnly(const TVornListReadOnly&) = delete;
    TVornListReadOnly& operator=(const TVornListReadOnly&) = delete;

    // The read-only access object at an index (nil for a freed slot).
    virtual TVornAccessListObject* GetItem(int index) const;
    virtual void CheckClasses() const;

    int GetCount() const { return FList ? int(FList->size()) : -1; }
    TVornAccessListObject* GetReadOnlyItem(int index) const;
    TVornContainerListObject* GetContainer(int index) const;
    TVornItemList* GetList() const { return FList; }
    TVornListBaseReadOnly* GetReadOnlyBase() const { return FReadOnlyBase; }
    TVornListBase* GetEditableBase() const { return FEditableBase; }

    int IndexOf(const TVornAccessListObject* item, int start = 0) const;
    int IndexOfContainerItem(const TVornContainerListObject* container) const;
    int FindMatching(int start = 0) const;
    int IndexOfContainer(const TVornContainerListObject* container, int start = 0) const;
    int IndexOfItem(const TVornAccessListObject* item, int start = 0) const;
    bool HasDuplicates() const;
    bool SameItems(const TVornListReadOnly& other) const;

    bool GetFreeObjects() const { return FReadOnlyBase->GetFreeObjects(); }
    bool GetDuplicates() const { return FReadOnlyBase->GetDuplicates(); }
    bool GetExceptionOnDuplicate() const { return FReadOnlyBase->GetExceptionOnDuplicate(); }
    bool GetSorted() const { return FReadOnlyBase->GetSorted(); }

    void FreeItems();

protected:
    void CheckIndex(int index) const
    {
        if (!FList || index < 0 || index >= int(FList->size()))
            RaiseListIndexError(index);
    }

    TVornItemList* FList;
    TVornListBaseReadOnly* FReadOnlyBase;
    TVornListBase* FEditableBase;
};

class TVornList : public TVornListReadOnly
{
    SX_VORN_CLASS(TVornList)
public:
    TVornList(TVornItemList* list, TVornListReadOnly* readOnlyList, TVornListBase* editableBase,
              TVornListBaseReadOnly* readOnlyBase);
    ~TVornList() override;

    virtual void Changed(TListChange change);
    virtual void Sort() = 0;
    virtual void Delete(int index);

    void StartEdit(TVornAccessListObject* item);
    void EndEdit(TVornAccessListObject* item);

    // Appends unless refused as a duplicate. The list takes the container only when it accepts it and
    // owns its items; a refused container stays the caller's.
    void Add(TVornContainerListObject* container);
    // Hands a container over to a list that owns its items; a refused container is freed.
    void Add(std::unique_ptr<TVornContainerListObject> container);

    void Clear();
    void ClearItems();
    void Assign(const TVornListReadOnly& source);
    // Assign with no owner bracket: for an item's own Assign, which copies a nested list without
    // announcing anything to the item's list.
    void AssignWithoutOwner(const TVornListReadOnly& source);
    void SortWith(const TVornListCompare& compare);
    void Resort();
    void ClearSortType();
    void SetSorted(bool value);
    void SetFreeObjects(bool value);
    void setDuplicates(bool value);
    void SetExceptionOnDuplicate(bool value);
    void BeginUpdates();
    void EndUpdates();
    int RegisterClient(const TListChangeEvent& event);
    void UnregisterClient(const TListChangeEvent& event);
    void SetOwnerItem(TVornAccessListObject* item) { FOwnerItem = item; }
    TVornAccessListObject* GetOwnerItem() const { return FOwnerItem; }
    void AdoptItem(TVornContainerListObject* container);
    void NotifyChange(TListChange change);

    // Drops the owner item and sends code 5, once; the container calls it before destroying the view.
    void AnnounceDestruction() noexcept;

    TVornListReadOnly* GetReadOnlyList() const { return FReadOnlyList; }
    TNotifier* GetNotifier() const { return FNotifier.get(); }
    int GetSortType() const { return FSortType; }
    void SetSortType(int value) { FSortType = value; }

protected:
    // Runs a step inside an owner bracket that is closed also when the step raises.
    template <class F> void InOwnerBracket(F&& step);
    // Runs a step inside an update bracket that is closed also when the step raises.
    template <class F> void InUpdateBracket(F&& step);
    [[noreturn]] void RaiseList(const QString& text) const;
    void FinishEdit(bool closeOwner);

    TVornListReadOnly* FReadOnlyList;
    std::unique_ptr<TNotifier> FNotifier;
    TVornAccessListObject* FOwnerItem = nullptr;
    int FSortType = -1;
    bool FDestructionAnnounced = false;
};

class TVornListContainer : public TVornObject
{
    SX_VORN_CLASS(TVornListContainer)
public:
    ~TVornListContainer() override;
    TVornListContainer(const TVornListContainer&) = delete;
    TVornListContainer& operator=(const TVornListContainer&) = delete;

    int GetCount() const { return FReadonly->GetCount(); }
    int RegisterClient(const TListChangeEvent& event) { return FEditable->RegisterClient(event); }
    virtual void CheckClasses() const;

    virtual TVornListReadOnly* GetReadOnly() const { return FReadonly.get(); }
    virtual TVornList* GetEditable() const { return FEditable.get(); }

protected:
    TVornListContainer() = default;

    std::unique_ptr<TVornItemList> FList;
    std::unique_ptr<TVornListBaseReadOnly> FReadOnlyBase;
    std::unique_ptr<TVornListBase> FEditableBase;
    std::unique_ptr<TVornListReadOnly> FReadonly;
    std::unique_ptr<TVornList> FEditable;
};

// List container of a family: creates the item list, the read-only base, the editable base, the
// read-only view and the editable view, in this order.
template <class TReadOnlyBase, class TEditableBase, class TReadOnlyView, class TEditableView>
class TVornListContainerOf : public TVornListContainer
{
public:
    TVornListContainerOf()
    {
        FList = std::make_unique<TVornItemList>();
        FReadOnlyBase = std::make_unique<TReadOnlyBase>(FList.get());
        FEditableBase = std::make_unique<TEditableBase>(FList.get());
        FReadonly = std::make_unique<TReadOnlyView>(FList.get(), FEditableBase.get(), FReadOnlyBase.get());
        FEditable = std::make_unique<TEditableView>(FList.get(), FReadonly.get(), FEditableBase.get(),
                                                    FReadOnlyBase.get());
    }
    TReadOnlyView* GetReadOnly() const override { return static_cast<TReadOnlyView*>(FReadonly.get()); }
    TEditableView* GetEditable() const override { return static_cast<TEditableView*>(FEditable.get()); }
    TReadOnlyBase* GetReadOnlyBase() const { return static_cast<TReadOnlyBase*>(FReadOnlyBase.get()); }
};

// Read-only base of a family whose equality is the read-only item's SameAs.
template <class TReadOnlyItem> class TVornListBaseReadOnlySameAs : public TVornListBaseReadOnly
{
public:
    using TVornListBaseReadOnly::TVornListBaseReadOnly;
    bool IsEqual(const TVornAccessListObject* a, const TVornAccessListObject* b) const override
    {
        return VornCast<TReadOnlyItem>(a).SameAs(VornCast<TReadOnlyItem>(b));
    }
};

// Editable base of a family whose copy is the container's copy constructor from a read-only item.
template <class TContainer, class TReadOnlyItem> class TVornListBaseCopying : public TVornListBase
{
public:
    using TVornListBase::TVornListBase;
    std::unique_ptr<TVornContainerListObject> CreateCopy(const TVornAccessListObject* item) const override
    {
        return std::make_unique<TContainer>(VornCast<TReadOnlyItem>(item));
    }
};

template <class F> void TVornList::InOwnerBracket(F&& step)
{
    TVornAccessListObject* owner = FOwnerItem;
    if (!owner) {
        step();
        return;
    }
    owner->StartEdit();
    RunThenClose(step, [owner] { owner->EndEdit(); });
}

template <class F> void TVornList::InUpdateBracket(F&& step)
{
    BeginUpdates();
    RunThenClose(step, [this] { EndUpdates(); });
}

// ===================================================================================================
// Light lists

// Free the object of every slot and set the slot to nil; the count is unchanged.
void FreeStringListObjects(TStringList& list);
void FreeListObjects(TVornItemList& list);

// ---------------------------------------------------------------------------------------------------
// Single-value lists: plain values with the duplicate rule and a notifier; values always owned.

using TVornValueList = std::vector<std::unique_ptr<TVornObject>>;

class TVornListSingleValueBaseReadOnly : public TVornObject
{
    SX_VORN_CLASS(TVornListSingleValueBaseReadOnly)
public:
    explicit TVornListSingleValueBaseReadOnly(TVornValueList* list) : FList(list) {}
    virtual bool IsEqual(const TVornObject* probe, const TVornObject* value) const = 0;

    bool GetDuplicates() const { return FDuplicates; }
    bool GetExceptionOnDuplicate() const { return FExceptionOnDuplicate; }
    bool GetSorted() const { return FSorted; }

protected:
    friend class TVornListSingleValue;
    TVornValueList* FList;
    bool FDuplicates = true;
    bool FExceptionOnDuplicate = true;
    bool FSorted = false;
};

class TVornListSingleValueBase : public TVornObject
{
    SX_VORN_CLASS(TVornListSingleValueBase)
public:
    explicit TVornListSingleValueBase(TVornValueList* list) : FList(list) {}
    // A new value object equal to the given one.
    virtual std::unique_ptr<TVornObject> CopyItem(const TVornObject* value) const = 0;

protected:
    TVornValueList* FList;
};

class TVornListSingleValueReadOnly : public TVornObject
{
    SX_VORN_CLASS(TVornListSingleValueReadOnly)
public:
    TVornListSingleValueReadOnly(TVornValueList* list, TVornListSingleValueBase* editableBase,
                                 TVornListSingleValueBaseReadOnly* readOnlyBase)
        : FList(list), FReadOnlyBase(readOnlyBase), FEditableBase(editableBase)
    {
    }
    TVornListSingleValueReadOnly(const TVornListSingleValueReadOnly&) = delete;
    TVornListSingleValueReadOnly& operator=(const TVornListSingleValueReadOnly&) = delete;

    int GetCount() const { return FList ? int(FList->size()) : -1; }
    bool GetDuplicates() const { return FReadOnlyBase->GetDuplicates(); }
    bool GetExceptionOnDuplicate() const { return FReadOnlyBase->GetExceptionOnDuplicate(); }
    bool GetSorted() const { return FReadOnlyBase->GetSorted(); }
    bool HasDuplicates() const;
    // First index from start whose value equals the probe; -1 when none.
    int IndexOfObject(const TVornObject& probe, int start = 0) const;
    // The same, freeing the probe in every case.
    int IndexOfObject(std::unique_ptr<TVornObject> probe, int start = 0) const
    {
        return IndexOfObject(*probe, start);
    }
    // The value object at an index.
    TVornObject* GetValueObject(int index) const;
    TVornValueList* GetList() const { return FList; }

protected:
    TVornValueList* FList;
    TVornListSingleValueBaseReadOnly* FReadOnlyBase;
    TVornListSingleValueBase* FEditableBase;
};

using TVornValueCompare = std::function<int(const TVornObject*, const TVornObject*)>;

class TVornListSingleValue : public TVornListSingleValueReadOnly
{
    SX_VORN_CLASS(TVornListSingleValue)
public:
    TVornListSingleValue(TVornValueList* list, TVornListSingleValueBase* editableBase,
                         TVornListSingleValueBaseReadOnly* readOnlyBase);
    ~TVornListSingleValue() override;

    virtual void SetCount(int count) = 0;
    virtual void Sort() = 0;

    void setDuplicates(bool value);
    void SetExceptionOnDuplicate(bool value);
    // Switching sorting on sorts at once (code 4); switching it off changes nothing else.
    void SetSorted(bool value);
    // Appends unless refused as a duplicate; a refused value is freed when asked, else stays the
    // caller's.
    void AddObject(TVornObject* value, bool freeWhenRefused);
    // The same with the value handed over: a refused value is freed.
    void AddObject(std::unique_ptr<TVornObject> value) { AddObject(value.release(), true); }
    void Changed(TListChange change);
    void SortWith(const TVornValueCompare& compare);
    void Delete(int index);
    void Clear();
    void Assign(const TVornListSingleValueReadOnly& source);
    void AddList(const TVornListSingleValueReadOnly& source);

    int RegisterClient(const TListChangeEvent& event) { return FNotifier->RegisterClient(event); }
    void UnregisterClient(const TListChangeEvent& event) { FNotifier->UnregisterClient(event); }
    void BeginUpdates() { FNotifier->BeginUpdates(); }
    void EndUpdates() { FNotifier->EndUpdates(); }
    TNotifier* GetNotifier() const { return FNotifier.get(); }
    void AnnounceDestruction() noexcept;

protected:
    [[noreturn]] void RaiseList(const QString& text) const;

    std::unique_ptr<TNotifier> FNotifier;
    bool FDestructionAnnounced = false;
};

class TVornListSingleValueContainer : public TVornObject
{
    SX_VORN_CLASS(TVornListSingleValueContainer)
public:
    ~TVornListSingleValueContainer() override;
    TVornListSingleValueContainer(const TVornListSingleValueContainer&) = delete;
    TVornListSingleValueContainer& operator=(const TVornListSingleValueContainer&) = delete;

    int GetCount() const { return FReadonly->GetCount(); }
    int RegisterClient(const TListChangeEvent& event) { return FEditable->RegisterClient(event); }
    virtual TVornListSingleValueReadOnly* GetReadOnly() const { return FReadonly.get(); }
    virtual TVornListSingleValue* GetEditable() const { return FEditable.get(); }

protected:
    TVornListSingleValueContainer() = default;

    std::unique_ptr<TVornListSingleValueBaseReadOnly> FReadOnlyBase;
    std::unique_ptr<TVornListSingleValueBase> FEditableBase;
    std::unique_ptr<TVornListSingleValueReadOnly> FReadonly;
    std::unique_ptr<TVornListSingleValue> FEditable;
    std::unique_ptr<TVornValueList> FList;
};

// Container of a single-value family: creates the item list, the read-only base, the editable base,
// the editable view and the read-only view, in this order.
template <class TReadOnlyBase, class TEditableBase, class TReadOnlyView, class TEditableView>
class TVornListSingleValueContainerOf : public TVornListSingleValueContainer
{
public:
    TVornListSingleValueContainerOf()
    {
        FList = std::make_unique<TVornValueList>();
        FReadOnlyBase = std::make_unique<TReadOnlyBase>(FList.get());
        FEditableBase = std::make_unique<TEditableBase>(FList.get());
        FEditable = std::make_unique<TEditableView>(FList.get(), FEditableBase.get(), FReadOnlyBase.get());
        FReadonly = std::make_unique<TReadOnlyView>(FList.get(), FEditableBase.get(), FReadOnlyBase.get());
    }
    TReadOnlyView* GetReadOnly() const override { return static_cast<TReadOnlyView*>(FReadonly.get()); }
    TEditableView* GetEditable() const override { return static_cast<TEditableView*>(FEditable.get()); }
};

// ---------------------------------------------------------------------------------------------------
// Simple lists: owner, read-only and editable view; no notification, no bracket, no duplicate rule.

class TVornSimpleBaseListObject : public TVornObject
{
    SX_VORN_CLASS(TVornSimpleBaseListObject)
};

class TVornSimpleAccessListObject : public TVornObject
{
    SX_VORN_CLASS(TVornSimpleAccessListObject)
};

class TVornSimpleContainerListObjectReadOnly : public TVornObject
{
    SX_VORN_CLASS(TVornSimpleContainerListObjectReadOnly)
public:
    TVornSimpleContainerListObjectReadOnly* AsSimpleContainer() final { return this; }
};

class TVornSimpleContainerListObject : public TVornSimpleContainerListObjectReadOnly
{
    SX_VORN_CLASS(TVornSimpleContainerListObject)
public:
    ~TVornSimpleContainerListObject() override;
    TVornSimpleContainerListObject(const TVornSimpleContainerListObject&) = delete;
    TVornSimpleContainerListObject& operator=(const TVornSimpleContainerListObject&) = delete;

    virtual TVornSimpleAccessListObject* GetReadOnly() const { return FReadOnly.get(); }
    virtual TVornSimpleAccessListObject* GetEditable() const { return FEditable.get(); }

protected:
    TVornSimpleContainerListObject() = default;

    std::unique_ptr<TVornSimpleBaseListObject> FBase;
    std::unique_ptr<TVornSimpleAccessListObject> FReadOnly;
    std::unique_ptr<TVornSimpleAccessListObject> FEditable;
};

// Access object of a simple family over its data class.
template <class TBase> class TVornSimpleAccessListObjectOf : public TVornSimpleAccessListObject
{
public:
    explicit TVornSimpleAccessListObjectOf(TBase* data) : FData(data) {}
    TBase* GetData() const { return FData; }

protected:
    TBase* FData;
};

template <class TBase, class TReadOnly, class TEditable>
class TVornSimpleContainerListObjectOf : public TVornSimpleContainerListObject
{
public:
    TReadOnly* GetReadOnly() const override { return static_cast<TReadOnly*>(FReadOnly.get()); }
    TEditable* GetEditable() const override { return static_cast<TEditable*>(FEditable.get()); }
    TBase* GetData() const { return static_cast<TBase*>(FBase.get()); }

protected:
    explicit TVornSimpleContainerListObjectOf(std::unique_ptr<TBase> base)
    {
        TBase* data = base.get();
        FBase = std::move(base);
        FReadOnly = std::make_unique<TReadOnly>(data);
        FEditable = std::make_unique<TEditable>(data);
    }
};

class TVornSimpleListBase : public TVornObject
{
    SX_VORN_CLASS(TVornSimpleListBase)
public:
    // Always raises: a simple list base is made over its item list.
    TVornSimpleListBase();
    explicit TVornSimpleListBase(TVornItemList* list) : FList(list) {}

    TVornItemList* GetList() const { return FList; }
    bool GetFreeObjects() const { return FFreeObjects; }
    void SetFreeObjects(bool value) { FFreeObjects = value; }

protected:
    TVornItemList* FList = nullptr;
    bool FFreeObjects = true;
};

class TVornSimpleListReadOnly : public TVornObject
{
    SX_VORN_CLASS(TVornSimpleListReadOnly)
public:
    TVornSimpleListReadOnly() = default;
    TVornSimpleListReadOnly(const TVornSimpleListReadOnly&) = delete;
    TVornSimpleListReadOnly& operator=(const TVornSimpleListReadOnly&) = delete;

    virtual void CheckClasses() const;
    int GetCount() const { return FBase && FBase->GetList() ? int(FBase->GetList()->size()) : -1; }
    bool GetFreeObjects() const { return FBase->GetFreeObjects(); }
    TVornItemList* GetList() const { return FBase->GetList(); }
    // The item container at an index.
    TVornSimpleContainerListObjectReadOnly* GetContainer(int index) const;
    void SetBase(TVornSimpleListBase* base) { FBase = base; }

protected:
    TVornSimpleListBase* FBase = nullptr;
};

class TVornSimpleList : public TVornSimpleListReadOnly
{
    SX_VORN_CLASS(TVornSimpleList)
public:
    ~TVornSimpleList() override;

    // Appends and returns the index; the list frees the container when it owns its items.
    int Add(TVornSimpleContainerListObjectReadOnly* container);
    int Add(std::unique_ptr<TVornSimpleContainerListObjectReadOnly> container);
    void Delete(int index);
    void Clear();
    void FreeItems();
    void SetFreeObjects(bool value) { FBase->SetFreeObjects(value); }
};

class TVornSimpleListContainer : public TVornObject
{
    SX_VORN_CLASS(TVornSimpleListContainer)
public:
    ~TVornSimpleListContainer() override;
    TVornSimpleListContainer(const TVornSimpleListContainer&) = delete;
    TVornSimpleListContainer& operator=(const TVornSimpleListContainer&) = delete;

    int GetCount() const { return FReadonly->GetCount(); }
    virtual void CheckClasses() const;
    virtual TVornSimpleListReadOnly* GetReadOnly() const { return FReadonly.get(); }
    virtual TVornSimpleList* GetEditable() const { return FEditable.get(); }

protected:
    TVornSimpleListContainer() = default;

    // The parts live in the derived container; they go with it, read-only view first.
    template <class T> using TPart = std::unique_ptr<T, TVornPartDeleter>;
    TPart<TVornItemList> FList;
    TPart<TVornSimpleListBase> FBase;
    TPart<TVornSimpleListReadOnly> FReadonly;
    TPart<TVornSimpleList> FEditable;
};

// Container of a simple list family: creates the item list, the base over it, then both views, and
// gives each view its base afterwards.
template <class TReadOnlyView, class TEditableView, class TBase = TVornSimpleListBase>
class TVornSimpleListContainerOf : public TVornSimpleListContainer
{
public:
    TVornSimpleListContainerOf()
    {
        const TVornPartDeleter embedded(true);
        FList = TPart<TVornItemList>(&FParts.List, embedded);
        FBase = TPart<TVornSimpleListBase>(&FParts.Base, embedded);
        FReadonly = TPart<TVornSimpleListReadOnly>(&FParts.ReadOnly, embedded);
        FEditable = TPart<TVornSimpleList>(&FParts.Editable, embedded);
        FReadonly->SetBase(FBase.get());
        FEditable->SetBase(FBase.get());
    }
    TReadOnlyView* GetReadOnly() const override { return static_cast<TReadOnlyView*>(FReadonly.get()); }
    TEditableView* GetEditable() const override { return static_cast<TEditableView*>(FEditable.get()); }

private:
    struct TParts {
        TParts() : Base(&List) {}
        TVornItemList List;
        TBase Base;
        TEditableView Editable;
        TReadOnlyView ReadOnly;
    };
    TParts FParts;
};

// ---------------------------------------------------------------------------------------------------
// Reference lists: read-only access objects of items that other lists own.

class TVornSupportsReadOnlyObjectListReadOnly : public TVornListReadOnly
{
    SX_VORN_CLASS(TVornSupportsReadOnlyObjectListReadOnly)
public:
    TVornSupportsReadOnlyObjectListReadOnly(TVornItemList* list, TVornListBaseReadOnly* readOnlyBase)
        : TVornListReadOnly(list, nullptr, readOnlyBase)
    {
    }
    // The form a full list's container uses.
    TVornSupportsReadOnlyObjectListReadOnly(TVornItemList* list, TVornListBase* editableBase,
                                            TVornListBaseReadOnly* readOnlyBase)
        : TVornListReadOnly(list, editableBase, readOnlyBase)
    {
    }
    // The read-only access object at an index, whether the slot holds an item container (a full list)
    // or the access object itself (a reference list).
    TVornAccessListObject* GetItem(int index) const override;
    void CheckClasses() const override;
};

using TVornAccessCompare = std::function<int(TVornAccessListObject*, TVornAccessListObject*)>;

class TVornReadOnlyObjectList : public TVornSupportsReadOnlyObjectListReadOnly
{
    SX_VORN_CLASS(TVornReadOnlyObjectList)
public:
    using TVornSupportsReadOnlyObjectListReadOnly::TVornSupportsReadOnlyObjectListReadOnly;

    TVornAccessListObject* GetItem(int index) const override;
    virtual void Sort() = 0;

    void Clear();
    int Add(TVornAccessListObject* item);
    void AssignItems(const TVornListReadOnly& source);
    void SortWith(const TVornAccessCompare& compare);
    void ClearSortType();
    void Resort() { Sort(); }
    int GetSortType() const { return FSortType; }
    void SetSortType(int value) { FSortType = value; }

protected:
    int FSortType = -1;
};

class TVornReadOnlyObjectListContainer : public TVornObject
{
    SX_VORN_CLASS(TVornReadOnlyObjectListContainer)
public:
    ~TVornReadOnlyObjectListContainer() override;
    TVornReadOnlyObjectListContainer(const TVornReadOnlyObjectListContainer&) = delete;
    TVornReadOnlyObjectListContainer& operator=(const TVornReadOnlyObjectListContainer&) = delete;

    int GetCount() const { return FReadonly->GetCount(); }
    virtual void CheckClasses() const;
    virtual TVornSupportsReadOnlyObjectListReadOnly* GetReadOnly() const { return FReadonly.get(); }
    virtual TVornReadOnlyObjectList* GetEditable() const { return FEditable.get(); }

protected:
    TVornReadOnlyObjectListContainer() = default;

    // The parts live in the derived container; they go with it, in the reverse of this order.
    template <class T> using TPart = std::unique_ptr<T, TVornPartDeleter>;
    TPart<TVornItemList> FList;
    TPart<TVornListBaseReadOnly> FReadOnlyBase;
    TPart<TVornSupportsReadOnlyObjectListReadOnly> FReadonly;
    TPart<TVornReadOnlyObjectList> FEditable;
};

template <class TReadOnlyBase, class TReadOnlyView, class TEditableView>
class TVornReadOnlyObjectListContainerOf : public TVornReadOnlyObjectListContainer
{
public:
    TVornReadOnlyObjectListContainerOf()
    {
        const TVornPartDeleter embedded(true);
        FList = TPart<TVornItemList>(&FParts.List, embedded);
        FReadOnlyBase = TPart<TVornListBaseReadOnly>(&FParts.ReadOnlyBase, embedded);
        FReadonly = TPart<TVornSupportsReadOnlyObjectListReadOnly>(&FParts.ReadOnly, embedded);
        FEditable = TPart<TVornReadOnlyObjectList>(&FParts.Editable, embedded);
    }
    TReadOnlyView* GetReadOnly() const override { return static_cast<TReadOnlyView*>(FReadonly.get()); }
    TEditableView* GetEditable() const override { return static_cast<TEditableView*>(FEditable.get()); }
    TReadOnlyBase* GetReadOnlyBase() const { return static_cast<TReadOnlyBase*>(FReadOnlyBase.get()); }

private:
    struct TParts {
        TParts() : ReadOnlyBase(&List), ReadOnly(&List, &ReadOnlyBase), Editable(&List, &ReadOnlyBase) {}
        TVornItemList List;
        TReadOnlyBase ReadOnlyBase;
        TReadOnlyView ReadOnly;
        TEditableView Editable;
    };
    TParts FParts;
};

// ---------------------------------------------------------------------------------------------------
// String lists with name=value access; "=" inside names and values is stored as "&#61;".

class TVornStringListBase : public TVornObject
{
    SX_VORN_CLASS(TVornStringListBase)
public:
    TVornStringListBase();
    ~TVornStringListBase() override;
    TVornStringListBase(const TVornStringListBase&) = delete;
    TVornStringListBase& operator=(const TVornStringListBase&) = delete;

    TStringList* GetStrings() const { return FStrings.get(); }
    bool GetFreeObjects() const { return FFreeObjects; }
    TVornAccessListObject* GetOwnerItem() const { return FOwnerItem; }

protected:
    friend class TVornStringList;
    std::unique_ptr<TStringList> FStrings;
    bool FFreeObjects = false;
    TVornAccessListObject* FOwnerItem = nullptr;
};

class TVornStringListReadOnly : public TVornObject
{
    SX_VORN_CLASS(TVornStringListReadOnly)
public:
    // Always raises: a read-only string list is made over its base.
    TVornStringListReadOnly();
    explicit TVornStringListReadOnly(TVornStringListBase* base) : FBase(base) {}
    ~TVornStringListReadOnly() override;
    TVornStringListReadOnly(const TVornStringListReadOnly&) = delete;
    TVornStringListReadOnly& operator=(const TVornStringListReadOnly&) = delete;

    virtual int IndexOfName(const QString& name) const;

    bool GetFreeObjects() const { return FBase->GetFreeObjects(); }
    TStringList* GetStrings() const { return FBase->GetStrings(); }
    int GetCount() const;
    QString GetString(int index) const;
    void* GetObject(int index) const;
    bool GetBoolean(int index) const { return GetObject(index) != nullptr; }
    qint32 GetInteger(int index) const { return qint32(reinterpret_cast<qintptr>(GetObject(index))); }
    QString GetName(int index) const;
    QString GetValueFromIndex(int index) const;
    QString GetValue(const QString& name) const;
    QString GetJoinedText() const;
    bool SameAs(const TVornStringListReadOnly& other) const;
    // Option bit 0: compare in lower case; bit 1: compare only the text's length (a prefix match).
    int FindString(const QString& text, int start, int options) const;
    void SetOwnsBase(bool value) { FOwnsBase = value; }

protected:
    TVornStringListBase* FBase = nullptr;
    bool FOwnsBase = false;
};

class TVornStringList : public TVornStringListReadOnly
{
    SX_VORN_CLASS(TVornStringList)
public:
    TVornStringList(TVornStringListBase* base, TVornStringListReadOnly* readOnlyList)
        : TVornStringListReadOnly(base), FReadOnlyList(readOnlyList)
    {
    }

    void SetString(int index, const QString& text);
    void SetObject(int index, void* object);
    void SetBoolean(int index, bool value);
    void SetInteger(int index, qint32 value);
    void SetDuplicates(TDuplicates mode);
    void SetSorted(bool value);
    void SetValueFromIndex(int index, const QString& value);
    void Assign(const TVornStringListReadOnly& source);
    void AssignStrings(const TStringList& strings);
    void CopyTo(TStringList& strings) const;
    void Clear();
    void Delete(int index);
    int Add(const QString& text) { return AddObject(text, nullptr); }
    int AddObject(const QString& text, void* object);
    int AddNameValue(const QString& name, const QString& value);
    void Sort();
    void SortByObjectDescending();
    void setFreeObjects(bool value);
    void SetOwnerItem(TVornAccessListObject* item);
    void BeginUpdates() { ++FUpdateCount; }
    void EndUpdates();

    TVornStringListReadOnly* GetReadOnlyList() const { return FReadOnlyList; }

protected:
    void StartChange();
    void EndChange(TListChange change);
    // Runs a change between StartChange and EndChange; the owner's bracket is closed also on failure.
    template <class F> void InChange(TListChange change, F&& step);

    int FUpdateCount = 0;
    // The view offers no way to register, so this stays empty.
    std::vector<TListChangeEvent> FClients;
    TVornStringListReadOnly* FReadOnlyList;
};

class TVornStringListContainer : public TVornObject
{
    SX_VORN_CLASS(TVornStringListContainer)
public:
    TVornStringListContainer();
    ~TVornStringListContainer() override;
    TVornStringListContainer(const TVornStringListContainer&) = delete;
    TVornStringListContainer& operator=(const TVornStringListContainer&) = delete;

    TVornStringListReadOnly* GetReadOnly() const { return FReadonly.get(); }
    TVornStringList* GetEditable() const { return FEditable.get(); }

protected:
    std::unique_ptr<TVornStringListBase> FBase;
    std::unique_ptr<TVornStringListReadOnly> FReadonly;
    std::unique_ptr<TVornStringList> FEditable;
};

// ---------------------------------------------------------------------------------------------------
// An owning list of object pointers, the base of many small lists.

class TVerySimpleList : public TVornObject
{
    SX_VORN_CLASS(TVerySimpleList)
public:
    TVerySimpleList();
    ~TVerySimpleList() override;
    TVerySimpleList(const TVerySimpleList&) = delete;
    TVerySimpleList& operator=(const TVerySimpleList&) = delete;

    virtual void Add(TVornObject* item);
    void Add(std::unique_ptr<TVornObject> item) { Add(item.release()); }
    // Shares the source's items: afterwards this list no longer frees them.
    virtual void Assign(const TVerySimpleList& source);
    virtual void Sort() {}
    virtual void Clear();

    void Insert(int index, TVornObject* item);
    void Delete(int index);
    int GetCount() const { return FList ? int(FList->size()) : -1; }
    TVornObject* GetItem(int index) const;
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool value);
    bool GetOwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }
    TVornItemList* GetList() const { return FList.get(); }

protected:
    std::unique_ptr<TVornItemList> FList;
    bool FOwnsObjects = true;
    bool FSorted = false;
};

class TVerySimpleListWithCopy : public TVerySimpleList
{
    SX_VORN_CLASS(TVerySimpleListWithCopy)
public:
    virtual std::unique_ptr<TVornObject> CopyItem(const TVornObject* item) const = 0;
    // An owning list takes copies of the source's items; otherwise the items are shared.
    void Assign(const TVerySimpleList& source) override;
};
