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

// Root of every framework object; an item list holds pointers to these.
class TVornObject
{
public:
    virtual ~TVornObject() = default;
    virtual QString ClassName() const { return QStringLiteral("TVornObject"); }
    static QString StaticClassName() { return QStringLiteral("TVornObject"); }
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

class TVornContainerListObject : public TVornObject
{
    SX_VORN_CLASS(TVornContainerListObject)
public:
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

    std::unique_ptr<TVornBaseListObject> FBase;
    std::unique_ptr<TVornAccessListObject> FReadOnly;
    std::unique_ptr<TVornAccessListObject> FEditable;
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
    const T* typed = dynamic_cast<const T*>(item);
    if (!typed)
        throw EInvalidCast(SxMessages::InvalidCast);
    return *typed;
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
    void CheckIndex(int index) const;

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
    try {
        step();
    } catch (...) {
        try {
            owner->EndEdit();
        } catch (...) {
            // the step's own failure is the one reported
        }
        throw;
    }
    owner->EndEdit();
}

template <class F> void TVornList::InUpdateBracket(F&& step)
{
    BeginUpdates();
    try {
        step();
    } catch (...) {
        try {
            EndUpdates();
        } catch (...) {
        }
        throw;
    }
    EndUpdates();
}
