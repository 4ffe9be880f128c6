/*
 * Implements lists of items that come as containers with a read-only and an editable side, and
 * lighter lists for single values, simple containers, references and strings. A change to a full
 * list runs inside its owner's edit bracket, is followed by sorting where the list is sorted, and
 * is then reported to the clients of its TNotifier, unless updates are held back. StartEdit takes
 * a copy of an item when duplicates are forbidden, and EndEdit rolls back to it if the edit made
 * one. The free-objects flag decides whether removing an item also deletes it.
 */
#include "vornlists.h"

#include <QStringList>
#include <QtGlobal>
#include <algorithm>

void FreeVornObject(TVornObject* object) noexcept
{
    // The object is deleted when this pointer goes out of scope. Null does nothing, so callers can
    // pass empty slots.
    std::unique_ptr<TVornObject> doomed(object);
}

// ---------------------------------------------------------------------------------------------------
// Change notification

bool TListChangeEvent::SameAs(const TListChangeEvent& other) const
{
    if (FObject != other.FObject)
        return false;
    // A missing method type equals only another missing one. The line below may therefore
    // dereference both, comparing the types themselves and not their addresses.
    if (!FMethodType || !other.FMethodType)
        return FMethodType == other.FMethodType;
    return *FMethodType == *other.FMethodType && FMethod == other.FMethod;
}

TNotifier::~TNotifier()
{
    FClients.clear();
    // A destructor must not throw, so an unclosed bracket is only logged.
    if (FUpdateCount > 0)
        qWarning("Invalid call to TNotifier.Destroy: Update Count is above zero");
}

int TNotifier::RegisterClient(const TListChangeEvent& event)
{
    // Registering the same event twice is accepted: it is then called twice and needs two calls of
    // UnregisterClient. The returned index is only the position at this moment and shifts when an
    // earlier client leaves.
    FClients.push_back(std::make_unique<TlistNotificationObject>(event));
    return int(FClients.size()) - 1;
}

void TNotifier::UnregisterClient(const TListChangeEvent& event)
{
    for (auto it = FClients.begin(); it != FClients.end(); ++it) {
        if ((*it)->GetEvent().SameAs(event)) {
            FClients.erase(it);
            // Only the first match goes, and the loop must end here because the erase has made the
            // iterator invalid.
            return;
        }
    }
    throw EVornListException(ClassName() +
                             QStringLiteral(".UnregisterClient: This client is not in the list"));
}

void TNotifier::BeginUpdates()
{
    ++FUpdateCount;
}

void TNotifier::EndUpdates()
{
    // Tested before the decrement, so that a stray call cannot leave the count below zero.
    if (FUpdateCount <= 0)
        throw Exception(QStringLiteral("Invalid call to TNotifier.EndUpdates: Update Count is below zero"));
    --FUpdateCount;
    // One lcReset stands for all the changes dropped in the meantime: begin, begin, end, end
    // notifies once, at the second end.
    if (FUpdateCount == 0)
        NotifyClients(lcReset);
}

void TNotifier::FreezeUpdates()
{
    // Freezing shares its counter with BeginUpdates, but UnFreezeUpdates sends nothing when the
    // count reaches 0. Whoever freezes a list has to tell the clients about its changes in some
    // other way.
    ++FUpdateCount;
}

void TNotifier::UnFreezeUpdates()
{
    if (FUpdateCount <= 0)
        throw Exception(
            QStringLiteral("Invalid call to TNotifier.UnFreezeUpdates: Update Count is below zero"));
    --FUpdateCount;
}

void TNotifier::Notify(TListChange change)
{
    NotifyClients(change);
}

void TNotifier::NotifyClients(TListChange change)
{
    // Changes reported while the count is above zero are dropped, not queued.
    if (FUpdateCount > 0)
        return;
    // Walked by index on a copy of each callback, so a callback may register or unregister.
    for (size_t i = 0; i < FClients.size(); ++i) {
        const TListChangeEvent event = FClients[i]->GetEvent();
        event(change);
    }
}

// ---------------------------------------------------------------------------------------------------
// Items

void TVornAccessListObject::StartEdit()
{
    // Without an owner the bracket does nothing, so an item can be edited before it joins a list.
    if (FOwner)
        FOwner->StartEdit(this);
}

void TVornAccessListObject::EndEdit()
{
    if (FOwner)
        FOwner->EndEdit(this);
}

TVornContainerListObject::~TVornContainerListObject()
{
    // Both sides of the item go before the base part, so neither outlives it.
    FReadOnly.reset();
    FEditable.reset();
    FBase.reset();
}

void TVornContainerListObject::SetParts(std::unique_ptr<TVornBaseListObject> base,
                                        std::unique_ptr<TVornAccessListObject> readOnly,
                                        std::unique_ptr<TVornAccessListObject> editable)
{
    FBase = std::move(base);
    FReadOnly = std::move(readOnly);
    FEditable = std::move(editable);
}

// ---------------------------------------------------------------------------------------------------
// Read-only view

bool TVornListBaseReadOnly::MatchesSearch(const TVornAccessListObject*) const
{
    // With this answer FindMatching finds nothing and returns -1.
    return false;
}

namespace
{
template <class Expected> void CheckClass(const TVornObject* object, const QString& field)
{
    // The cast of a null pointer gives null, so a missing object raises too and is named "nil".
    // Callers that allow empty slots test for them first.
    if (!dynamic_cast<const Expected*>(object))
        throw Exception(field + QStringLiteral(" is of class ") +
                        (object ? object->ClassName() : QStringLiteral("nil")) +
                        QStringLiteral(", but should be of ") + Expected::StaticClassName());
}
} // namespace

TVornAccessListObject* TVornListReadOnly::GetItem(int index) const
{
    return GetReadOnlyItem(index);
}

TVornAccessListObject* TVornListReadOnly::GetReadOnlyItem(int index) const
{
    TVornContainerListObject* container = GetContainer(index);
    return container ? container->GetReadOnly() : nullptr;
}

TVornContainerListObject* TVornListReadOnly::GetContainer(int index) const
{
    CheckIndex(index);
    TVornObject* slot = (*FList)[index];
    // An empty slot gives null and no error, which is why the searches below test each item before
    // comparing it.
    return slot ? slot->AsContainer() : nullptr;
}

void TVornListReadOnly::CheckClasses() const
{
    CheckClass<TVornListBase>(FEditableBase, QStringLiteral("FEditableBase"));
    CheckClass<TVornListBaseReadOnly>(FReadOnlyBase, QStringLiteral("FReadOnlyBase"));
    for (int i = 0; i < GetCount(); ++i) {
        if ((*FList)[i])
            CheckClass<TVornContainerListObject>((*FList)[i],
                                                 QStringLiteral("The object at position %1").arg(i));
    }
}

int TVornListReadOnly::IndexOf(const TVornAccessListObject* item, int start) const
{
    // A negative start counts as 0, and a start past the end gives -1. Items are compared by
    // IsEqual, so another object that counts as equal is found as well; IndexOfItem looks for the
    // very same object instead.
    for (int i = std::max(start, 0); i < GetCount(); ++i) {
        const TVornAccessListObject* stored = GetItem(i);
        if (stored && FReadOnlyBase->IsEqual(item, stored))
            return i;
    }
    return -1;
}

int TVornListReadOnly::IndexOfContainerItem(const TVornContainerListObject* container) const
{
    // This asks whether an equal item is stored, not whether this container is; the Add methods
    // use it to detect duplicates.
    return IndexOf(container->GetReadOnly(), 0);
}

int TVornListReadOnly::FindMatching(int start) const
{
    for (int i = std::max(start, 0); i < GetCount(); ++i) {
        const TVornAccessListObject* stored = GetItem(i);
        if (stored && FReadOnlyBase->MatchesSearch(stored))
            return i;
    }
    return -1;
}

int TVornListReadOnly::IndexOfContainer(const TVornContainerListObject* container, int start) const
{
    for (int i = std::max(start, 0); i < GetCount(); ++i) {
        // Pointers are compared here, so an equal item in another container does not match.
        if ((*FList)[i] == container)
            return i;
    }
    return -1;
}

int TVornListReadOnly::IndexOfItem(const TVornAccessListObject* item, int start) const
{
    for (int i = std::max(start, 0); i < GetCount(); ++i) {
        if (GetItem(i) == item)
            return i;
    }
    return -1;
}

bool TVornListReadOnly::HasDuplicates() const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const TVornAccessListObject* a = GetItem(i);
        if (!a)
            continue;
        // Starting at i + 1 compares each pair once: 4 items take 6 comparisons, and the work
        // grows with the square of the count. Empty slots never count as duplicates.
        for (int j = i + 1; j < count; ++j) {
            const TVornAccessListObject* b = GetItem(j);
            if (b && FReadOnlyBase->IsEqual(a, b))
                return true;
        }
    }
    return false;
}

bool TVornListReadOnly::SameItems(const TVornListReadOnly& other) const
{
    if (other.GetCount() != GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        const TVornAccessListObject* theirs = other.GetItem(i);
        const TVornAccessListObject* ours = GetItem(i);
        if (!theirs || !ours) {
            // Two empty slots match each other, while an empty slot against an item makes the
            // lists differ.
            if (theirs != ours)
                return false;
            continue;
        }
        if (!FReadOnlyBase->IsEqual(theirs, ours))
            return false;
    }
    return true;
}

void TVornListReadOnly::FreeItems()
{
    // The items are deleted but their slots stay, set to null, so the count does not change.
    if (FList && GetFreeObjects())
        FreeListObjects(*FList);
}

// ---------------------------------------------------------------------------------------------------
// Editable view

namespace
{
// For destructors: a failure of step is written as a warning, never thrown.
template <class F> void RunWarningOnFailure(F&& step, const char* doing) noexcept
{
    try {
        step();
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    } catch (...) {
        qWarning("Unknown exception while %s", doing);
    }
}

void AnnounceListDestroyed(TNotifier& notifier) noexcept
{
    RunWarningOnFailure([&notifier] { notifier.Notify(lcDestroyed); },
                        "announcing the destruction of a list");
}
} // namespace

TVornList::TVornList(TVornItemList* list, TVornListReadOnly* readOnlyList, TVornListBase* editableBase,
                     TVornListBaseReadOnly* readOnlyBase)
    : TVornListReadOnly(list, editableBase, readOnlyBase), FReadOnlyList(readOnlyList),
      FNotifier(std::make_unique<TNotifier>())
{
}

void TVornList::AnnounceDestruction() noexcept
{
    // The container's destructor announces first and the list's own destructor calls this again;
    // the flag keeps the clients from being told twice.
    if (FDestructionAnnounced)
        return;
    FDestructionAnnounced = true;
    // From here on nothing a client does to the list can open an edit bracket on the owner.
    FOwnerItem = nullptr;
    AnnounceListDestroyed(*FNotifier);
}

TVornList::~TVornList()
{
    AnnounceDestruction();
    FNotifier.reset();
    if (FList) {
        // A list that does not own its items only drops the pointers.
        if (FReadOnlyBase && FReadOnlyBase->GetFreeObjects()) {
            for (TVornObject* item : *FList)
                FreeVornObject(item);
        }
        FList->clear();
    }
}

void TVornList::RaiseList(const QString& text) const
{
    throw EVornListException(ClassName() + text);
}

void TVornList::StartEdit(TVornAccessListObject* item)
{
    bool openedOwner = false;
    // Only the outermost bracket opens the owner's, so nested edits of an item open it once.
    // openedOwner records that for the undo below.
    if (FEditableBase->FEditCount == 0 && FOwnerItem) {
        FOwnerItem->StartEdit();
        openedOwner = true;
    }
    ++FEditableBase->FEditCount;
    // Where duplicates are allowed there is nothing to roll back, so no copy is made and the item
    // is not looked up.
    if (GetDuplicates())
        return;

    // A refused bracket is undone before raising, so that later edits are not refused for good.
    auto undo = [&] {
        --FEditableBase->FEditCount;
        if (openedOwner) {
            try {
                FOwnerItem->EndEdit();
            } catch (...) {
            }
        }
    };
    try {
        // The search is by equality. It identifies the item because a list that forbids duplicates
        // holds no second equal one.
        const int index = IndexOf(item, 0);
        if (index < 0)
            RaiseList(QStringLiteral(".StartEdit: This object is not in the list"));
        if (FEditableBase->FEditCount == 1) {
            // The copy is taken by the outermost StartEdit only, before the caller changes
            // anything, so a roll-back undoes the whole edit and not just its innermost part.
            FEditableBase->FEditingObject = FEditableBase->CreateCopy(GetItem(index));
            FEditableBase->FEditingIndex = index;
        } else if (index != FEditableBase->FEditingIndex) {
            // Nested brackets must concern the same item. With index 2 being edited, a StartEdit
            // for the item at index 5 raises, the count falls back from 2 to 1, and the first edit
            // stays open.
            throw EVornListStartEditException(
                ClassName() +
                QStringLiteral(".StartEdit: Attempt to edit an object in the list while there are "
                               "still open updates on another"));
        }
    } catch (...) {
        undo();
        throw;
    }
}

void TVornList::FinishEdit(bool closeOwner)
{
    // The editing state is reset before the owner's EndEdit, so it is clear even if that call
    // throws.
    FEditableBase->FEditingObject.reset();
    FEditableBase->FEditingIndex = -1;
    if (closeOwner && FOwnerItem)
        FOwnerItem->EndEdit();
}

void TVornList::EndEdit(TVornAccessListObject* item)
{
    TVornListBase& base = *FEditableBase;
    // An EndEdit without an open bracket closes nothing: the count stays at 0 and no owner bracket
    // is closed that was never opened.
    const bool wasOpen = base.FEditCount > 0;
    if (wasOpen) {
        --base.FEditCount;
        // Inner ends only count down; the one that reaches 0 goes on to check for duplicates and
        // notify.
        if (base.FEditCount > 0)
            return;
    }

    // Errors below reset the editing state and close the owner bracket before raising.
    auto fail = [&](const QString& text) {
        try {
            FinishEdit(wasOpen);
        } catch (...) {
        }
        RaiseList(text);
    };

    bool duplicate = false;
    if (GetDuplicates()) {
        // A copy can exist here if setDuplicates(true) was called between StartEdit and EndEdit.
        if (base.FEditingObject)
            fail(QStringLiteral(".EndEdit: FEditingObject created but duplicates allowed."));
    } else {
        // An EndEdit without a StartEdit also ends up here, since no copy was made for it.
        if (!base.FEditingObject)
            fail(QStringLiteral(".EndEdit: FEditingObject not created. Probably missing call to StartEdit."));
        if (base.FEditingIndex < 0 || base.FEditingIndex >= GetCount())
            fail(QStringLiteral(".EndEdit: FEditingIndex invalid."));
        // Held here, so that nothing the roll-back calls can free the copy while it is read.
        const std::unique_ptr<TVornContainerListObject> copy = std::move(base.FEditingObject);
        for (int i = 0; i < GetCount(); ++i) {
            // The edited item is left out, as it would otherwise be found equal to itself.
            if (i == base.FEditingIndex)
                continue;
            const TVornAccessListObject* stored = GetItem(i);
            if (stored && FReadOnlyBase->IsEqual(item, stored)) {
                duplicate = true;
                // A duplicate is not removed: the item stays in its place and gets back the values
                // it had before the edit.
                item->Assign(*copy->GetReadOnly());
                break;
            }
        }
    }

    // The brackets are closed before the duplicate error is raised, so a caller that catches it
    // can start a new edit at once.
    FinishEdit(wasOpen);

    if (duplicate) {
        if (GetExceptionOnDuplicate())
            throw EVornListDuplicateException(
                ClassName() + QStringLiteral(".EndEdit: Duplicates not allowed in this list."));
        // After a silent roll-back the list is as it was before, so the clients are not notified.
        return;
    }
    NotifyChange(lcEdited);
}

void TVornList::Add(TVornContainerListObject* container)
{
    if (!GetDuplicates() && IndexOfContainerItem(container) >= 0) {
        if (GetExceptionOnDuplicate())
            throw EVornListDuplicateException(ClassName() +
                                              QStringLiteral(": This list does not allow duplicates."));
        // A refused container stays with the caller here, even when the list owns its items. The
        // overload taking a unique_ptr deletes it instead.
        return;
    }
    InOwnerBracket([&] {
        FList->push_back(container);
        // A list that does not own its items does not become their owner, so edits of those items
        // are not checked by it.
        if (GetFreeObjects())
            AdoptItem(container);
        NotifyChange(lcAdded);
    });
}

void TVornList::Add(std::unique_ptr<TVornContainerListObject> container)
{
    if (!GetFreeObjects())
        RaiseList(QStringLiteral(".Add: Cannot hand over an item to a list that does not own its items."));
    // The plain pointer is kept because container is empty after the release below, while
    // AdoptItem still needs the item.
    TVornContainerListObject* raw = container.get();
    if (!GetDuplicates() && IndexOfContainerItem(raw) >= 0) {
        if (GetExceptionOnDuplicate())
            throw EVornListDuplicateException(ClassName() +
                                              QStringLiteral(": This list does not allow duplicates."));
        return;
    }
    InOwnerBracket([&] {
        FList->push_back(container.release());
        AdoptItem(raw);
        NotifyChange(lcAdded);
    });
}

void TVornList::AdoptItem(TVornContainerListObject* container)
{
    // The owner is set first, so AttachedToList can already make use of it. The container must
    // have an editable side.
    container->GetEditable()->SetOwner(this);
    container->GetEditable()->AttachedToList();
}

void TVornList::Delete(int index)
{
    CheckIndex(index);
    InOwnerBracket([&] {
        TVornObject* doomed = (*FList)[index];
        // The slot goes before the item is deleted, so the list never holds a pointer to a deleted
        // object.
        FList->erase(FList->begin() + index);
        if (GetFreeObjects())
            FreeVornObject(doomed);
        // Removing an item cannot disturb the order of the rest, so the clients are notified
        // directly, without the sorting that NotifyChange may do.
        FNotifier->Notify(lcDeleted);
    });
}

void TVornList::ClearItems()
{
    // This does the bare work without any bracket or notification; Clear supplies both brackets
    // around it.
    if (GetFreeObjects()) {
        for (TVornObject* item : *FList)
            FreeVornObject(item);
    }
    FList->clear();
}

void TVornList::Clear()
{
    InOwnerBracket([&] { InUpdateBracket([&] { ClearItems(); }); });
}

void TVornList::Assign(const TVornListReadOnly& source)
{
    // Assigning a list to itself would clear it first and lose every item.
    if (source.GetList() == FList)
        return;
    InOwnerBracket([&] {
        InUpdateBracket([&] {
            Clear();
            // A negative count would turn into a huge size when converted, hence the lower limit
            // of 0.
            FList->reserve(size_t(std::max(source.GetCount(), 0)));
            // An owning list stores copies, because two lists deleting the same items would delete
            // them twice. A list that does not own its items shares the source's pointers, so the
            // source's items must outlive their use here.
            if (GetFreeObjects()) {
                for (int i = 0; i < source.GetCount(); ++i)
                    Add(FEditableBase->CreateCopy(source.GetItem(i)));
            } else {
                for (TVornObject* item : *source.GetList())
                    FList->push_back(item);
            }
            // The source's flags are taken over after the items, so the copies were added under
            // this list's own rule on duplicates. The free-objects flag is not taken over.
            setDuplicates(source.GetDuplicates());
            SetExceptionOnDuplicate(source.GetExceptionOnDuplicate());
            SetSorted(source.GetSorted());
        });
    });
}

void TVornList::AssignWithoutOwner(const TVornListReadOnly& source)
{
    TVornAccessListObject* owner = FOwnerItem;
    // With the owner detached, Assign opens no edit on it. Both the normal and the failing path
    // put the owner back.
    FOwnerItem = nullptr;
    try {
        Assign(source);
    } catch (...) {
        FOwnerItem = owner;
        throw;
    }
    FOwnerItem = owner;
}

void TVornList::SortWith(const TVornListCompare& compare)
{
    InOwnerBracket([&] {
        std::stable_sort(FList->begin(), FList->end(), [&](TVornObject* a, TVornObject* b) {
            // Empty slots reach compare as null, so it has to accept them. A negative result puts
            // the first item before the second, and the stable sort leaves equal items in their
            // old order.
            return compare(a ? a->AsContainer() : nullptr, b ? b->AsContainer() : nullptr) < 0;
        });
        FNotifier->Notify(lcReset);
    });
}

void TVornList::Resort()
{
    InUpdateBracket([&] { Sort(); });
}

void TVornList::ClearSortType()
{
    FSortType = -1;
    Resort();
}

void TVornList::SetSorted(bool value)
{
    if (value == GetSorted())
        return;
    InOwnerBracket([&] {
        FReadOnlyBase->FSorted = value;
        // Inside an update bracket the sort is put off; the last EndUpdates sorts the list,
        // because the flag is already set.
        if (value && FNotifier->GetUpdateCount() <= 0)
            Sort();
    });
}

void TVornList::setDuplicates(bool value)
{
    if (value == GetDuplicates())
        return;
    // The check comes before the owner's bracket is opened, so a refusal leaves nothing to close.
    // StartEdit relies on this rule when it finds an item by equality.
    if (!value && HasDuplicates())
        RaiseList(QStringLiteral(".setDuplicates: List already has duplicates."));
    InOwnerBracket([&] { FReadOnlyBase->FDuplicates = value; });
}

void TVornList::SetFreeObjects(bool value)
{
    // The flag also covers items already in the list: once true, Delete, Clear and the destructor
    // delete those too.
    InOwnerBracket([&] { FReadOnlyBase->FFreeObjects = value; });
}

void TVornList::SetExceptionOnDuplicate(bool value)
{
    InOwnerBracket([&] { FReadOnlyBase->FExceptionOnDuplicate = value; });
}

void TVornList::BeginUpdates()
{
    FNotifier->BeginUpdates();
}

void TVornList::EndUpdates()
{
    // On the last level the list is sorted first. The notification inside Changed is dropped
    // because the count is still 1; the EndUpdates below then lowers it to 0 and sends the one
    // lcReset, so the clients see the sorted list.
    if (FNotifier->GetUpdateCount() == 1)
        Changed(lcReset);
    FNotifier->EndUpdates();
}

int TVornList::RegisterClient(const TListChangeEvent& event)
{
    return FNotifier->RegisterClient(event);
}

void TVornList::UnregisterClient(const TListChangeEvent& event)
{
    FNotifier->UnregisterClient(event);
}

void TVornList::Changed(TListChange change)
{
    // Sorting comes before the notification, so the clients read the items in their final order.
    if (GetSorted())
        Sort();
    FNotifier->Notify(change);
}

void TVornList::NotifyChange(TListChange change)
{
    // Inside an update bracket the sort is skipped along with the notification. Adding 1000 items
    // to a sorted list therefore sorts once, at the last EndUpdates, and not 1000 times.
    if (FNotifier->GetUpdateCount() <= 0)
        Changed(change);
}

// ---------------------------------------------------------------------------------------------------
// Container

TVornListContainer::~TVornListContainer()
{
    // Announced while the view is still whole, so listeners may use its family's methods.
    if (FEditable)
        FEditable->AnnounceDestruction();
    // The editable view's destructor reads the free-objects flag from FReadOnlyBase and deletes
    // the items through FList, so both must still exist at this point.
    FEditable.reset();
    FReadonly.reset();
    FReadOnlyBase.reset();
    FEditableBase.reset();
    FList.reset();
}

void TVornListContainer::CheckClasses() const
{
    CheckClass<TVornListReadOnly>(FReadonly.get(), QStringLiteral("FReadonly"));
    CheckClass<TVornList>(FEditable.get(), QStringLiteral("FEditable"));
    FEditable->CheckClasses();
}

// ===================================================================================================
// Light lists

void FreeStringListObjects(TStringList& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        // The attached pointers must really be TVornObject objects, since the cast cannot check
        // it. The strings stay, with their objects set to null.
        FreeVornObject(static_cast<TVornObject*>(list.GetObject(i)));
        list.SetObject(i, nullptr);
    }
}

void FreeListObjects(TVornItemList& list)
{
    // The slot is taken by reference, so setting it to null changes the list itself and leaves no
    // pointer to a deleted object.
    for (TVornObject*& slot : list) {
        FreeVornObject(slot);
        slot = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------
// Single-value lists

bool TVornListSingleValueReadOnly::HasDuplicates() const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (FReadOnlyBase->IsEqual((*FList)[i].get(), (*FList)[j].get()))
                return true;
    return false;
}

int TVornListSingleValueReadOnly::IndexOfObject(const TVornObject& probe, int start) const
{
    for (int i = std::max(start, 0); i < GetCount(); ++i) {
        if (FReadOnlyBase->IsEqual(&probe, (*FList)[i].get()))
            return i;
    }
    return -1;
}

TVornObject* TVornListSingleValueReadOnly::GetValueObject(int index) const
{
    // A missing list counts as having no values, so any index raises. The returned object still
    // belongs to the list.
    if (!FList || index < 0 || index >= int(FList->size()))
        RaiseListIndexError(index);
    return (*FList)[index].get();
}

TVornListSingleValue::TVornListSingleValue(TVornValueList* list, TVornListSingleValueBase* editableBase,
                                           TVornListSingleValueBaseReadOnly* readOnlyBase)
    : TVornListSingleValueReadOnly(list, editableBase, readOnlyBase), FNotifier(std::make_unique<TNotifier>())
{
}

void TVornListSingleValue::AnnounceDestruction() noexcept
{
    if (FDestructionAnnounced)
        return;
    FDestructionAnnounced = true;
    AnnounceListDestroyed(*FNotifier);
}

TVornListSingleValue::~TVornListSingleValue()
{
    AnnounceDestruction();
}

void TVornListSingleValue::RaiseList(const QString& text) const
{
    throw EVornListException(ClassName() + text);
}

void TVornListSingleValue::setDuplicates(bool value)
{
    if (value == GetDuplicates())
        return;
    // Only switching duplicates off needs the search, which compares each pair of values.
    if (!value && HasDuplicates())
        RaiseList(QStringLiteral(".setDuplicates: List already has duplicates."));
    FReadOnlyBase->FDuplicates = value;
}

void TVornListSingleValue::SetExceptionOnDuplicate(bool value)
{
    FReadOnlyBase->FExceptionOnDuplicate = value;
}

void TVornListSingleValue::SetSorted(bool value)
{
    if (value == GetSorted())
        return;
    // The flag is set before the sort, and switching it off leaves the values in their present
    // order.
    FReadOnlyBase->FSorted = value;
    if (value)
        Sort();
}

void TVornListSingleValue::AddObject(TVornObject* value, bool freeWhenRefused)
{
    if (GetDuplicates() || IndexOfObject(*value, 0) < 0) {
        // From here on the list owns the value. It must not be null, because the duplicate test
        // dereferences it.
        FList->push_back(std::unique_ptr<TVornObject>(value));
        Changed(lcAdded);
        return;
    }
    // A refused value is deleted before the exception is raised, so the caller must not use it
    // afterwards. With freeWhenRefused false it remains the caller's.
    if (freeWhenRefused)
        FreeVornObject(value);
    if (GetExceptionOnDuplicate())
        throw EVornListDuplicateException(ClassName() +
                                          QStringLiteral(": This list does not allow duplicates."));
}

void TVornListSingleValue::Changed(TListChange change)
{
    // A sorted list leaves the notification to the sort, as SortWith ends with lcReset; the
    // particular change is not reported as well.
    if (GetSorted())
        Sort();
    else
        FNotifier->Notify(change);
}

void TVornListSingleValue::SortWith(const TVornValueCompare& compare)
{
    std::stable_sort(FList->begin(), FList->end(),
                     [&](const std::unique_ptr<TVornObject>& a, const std::unique_ptr<TVornObject>& b) {
                         return compare(a.get(), b.get()) < 0;
                     });
    FNotifier->Notify(lcReset);
}

void TVornListSingleValue::Delete(int index)
{
    // Called only for its range check, which raises before anything is removed. The erase then
    // deletes the value, because the list holds it by unique_ptr.
    GetValueObject(index);
    FList->erase(FList->begin() + index);
    FNotifier->Notify(lcDeleted);
}

void TVornListSingleValue::Clear()
{
    FList->clear();
    FNotifier->Notify(lcReset);
}

namespace
{
template <class F> void InNotifierBracket(TNotifier& notifier, F&& step)
{
    // What the step reports is held back by the count, and the closing EndUpdates sends one
    // lcReset in its place.
    notifier.BeginUpdates();
    RunThenClose(step, [&notifier] { notifier.EndUpdates(); });
}
} // namespace

void TVornListSingleValue::Assign(const TVornListSingleValueReadOnly& source)
{
    // Assigning a list to itself would clear it first and lose every value.
    if (source.GetList() == FList)
        return;
    setDuplicates(source.GetDuplicates());
    SetExceptionOnDuplicate(source.GetExceptionOnDuplicate());
    // The flag is written directly, because SetSorted would sort values that are cleared right
    // afterwards.
    FReadOnlyBase->FSorted = source.GetSorted();
    InNotifierBracket(*FNotifier, [&] {
        Clear();
        // The source keeps its own values, so each one is copied before it is added here.
        for (int i = 0; i < source.GetCount(); ++i)
            AddObject(FEditableBase->CopyItem(source.GetValueObject(i)));
    });
}

void TVornListSingleValue::AddList(const TVornListSingleValueReadOnly& source)
{
    // The count is read before the loop, so a list can be added to itself: 3 values become 6 if
    // duplicates are allowed, where a growing count would never let the loop end.
    const int count = source.GetCount();
    InNotifierBracket(*FNotifier, [&] {
        for (int i = 0; i < count; ++i)
            AddObject(FEditableBase->CopyItem(source.GetValueObject(i)));
    });
}

TVornListSingleValueContainer::~TVornListSingleValueContainer()
{
    FReadonly.reset();
    if (FEditable) {
        // The values are cleared and the destruction announced while the list and both bases still
        // exist. A client that throws during the clearing causes only a warning, since this runs
        // in a destructor.
        RunWarningOnFailure([this] { FEditable->Clear(); }, "clearing a list");
        FEditable->AnnounceDestruction();
    }
    FEditable.reset();
    FReadOnlyBase.reset();
    FEditableBase.reset();
    FList.reset();
}

// ---------------------------------------------------------------------------------------------------
// Simple lists

TVornSimpleContainerListObject::~TVornSimpleContainerListObject()
{
    FReadOnly.reset();
    FEditable.reset();
    FBase.reset();
}

TVornSimpleListBase::TVornSimpleListBase()
{
    // Without a list the object would have nothing to work on, so the default constructor always
    // raises.
    throw EVornListException(ClassName() +
                             QStringLiteral(".Create: Must call create(list) instead of Create())"));
}

TVornSimpleContainerListObjectReadOnly* TVornSimpleListReadOnly::GetContainer(int index) const
{
    if (index < 0 || index >= GetCount())
        RaiseListIndexError(index);
    TVornObject* slot = (*GetList())[index];
    // As in the full lists, an empty slot gives null, while an index outside the list raises.
    return slot ? slot->AsSimpleContainer() : nullptr;
}

void TVornSimpleListReadOnly::CheckClasses() const
{
    CheckClass<TVornSimpleListBase>(FBase, QStringLiteral("FBase"));
    for (int i = 0; i < GetCount(); ++i) {
        if ((*GetList())[i])
            CheckClass<TVornSimpleContainerListObjectReadOnly>(
                (*GetList())[i], QStringLiteral("The object at position %1").arg(i));
    }
}

TVornSimpleList::~TVornSimpleList()
{
    // The flag and the items are both reached through FBase, so this destructor has to run while
    // the base and its list still exist.
    if (FBase && FBase->GetList() && FBase->GetFreeObjects()) {
        for (TVornObject* item : *FBase->GetList())
            FreeVornObject(item);
        FBase->GetList()->clear();
    }
}

int TVornSimpleList::Add(TVornSimpleContainerListObjectReadOnly* container)
{
    // Simple lists check no duplicates and notify nobody. If the list owns its items, it deletes
    // this one later, so the caller must give it up.
    GetList()->push_back(container);
    return GetCount() - 1;
}

int TVornSimpleList::Add(std::unique_ptr<TVornSimpleContainerListObjectReadOnly> container)
{
    // The test comes before the release, so when it raises, the container still belongs to the
    // unique_ptr and is deleted with it.
    if (!GetFreeObjects())
        throw EVornListException(
            ClassName() +
            QStringLiteral(".Add: Cannot hand over an item to a list that does not own its items."));
    return Add(container.release());
}

void TVornSimpleList::Delete(int index)
{
    // Called only for its range check, which raises before the slot is read or erased.
    GetContainer(index);
    TVornObject* doomed = (*GetList())[index];
    GetList()->erase(GetList()->begin() + index);
    if (GetFreeObjects())
        FreeVornObject(doomed);
}

void TVornSimpleList::Clear()
{
    if (GetFreeObjects()) {
        for (TVornObject* item : *GetList())
            FreeVornObject(item);
    }
    GetList()->clear();
}

void TVornSimpleList::FreeItems()
{
    // Unlike Clear, this keeps the slots: the count stays the same and every slot is null
    // afterwards.
    if (GetFreeObjects())
        FreeListObjects(*GetList());
}

TVornSimpleListContainer::~TVornSimpleListContainer()
{
    FReadonly.reset();
    // The editable list goes before FBase and FList, because its destructor uses both to delete
    // the items.
    FEditable.reset();
    FBase.reset();
    FList.reset();
}

void TVornSimpleListContainer::CheckClasses() const
{
    CheckClass<TVornSimpleListReadOnly>(FReadonly.get(), QStringLiteral("FReadonly"));
    CheckClass<TVornSimpleList>(FEditable.get(), QStringLiteral("FEditable"));
    FEditable->CheckClasses();
}

// ---------------------------------------------------------------------------------------------------
// Reference lists

namespace
{
TVornAccessListObject* AccessObjectOf(TVornObject* slot)
{
    if (!slot)
        return nullptr;
    // A slot may hold a container or an access object itself. A container is tried first and gives
    // its read-only side; otherwise the slot is asked for its own access object.
    if (TVornContainerListObject* container = slot->AsContainer())
        return container->GetReadOnly();
    return slot->AsAccessObject();
}
} // namespace

TVornAccessListObject* TVornSupportsReadOnlyObjectListReadOnly::GetItem(int index) const
{
    CheckIndex(index);
    return AccessObjectOf((*FList)[index]);
}

void TVornSupportsReadOnlyObjectListReadOnly::CheckClasses() const
{
    CheckClass<TVornListBaseReadOnly>(FReadOnlyBase, QStringLiteral("FReadOnlyBase"));
    for (int i = 0; i < GetCount(); ++i) {
        TVornObject* slot = (*FList)[i];
        // Only a slot that yields no access object gets as far as CheckClass, which then raises
        // with the class it found.
        if (slot && !AccessObjectOf(slot))
            CheckClass<TVornAccessListObject>(slot, QStringLiteral("The object at position %1").arg(i));
    }
}

TVornAccessListObject* TVornReadOnlyObjectList::GetItem(int index) const
{
    CheckIndex(index);
    TVornObject* slot = (*FList)[index];
    // Slots are read as access objects directly here, and containers are not opened as
    // AccessObjectOf does.
    return slot ? slot->AsAccessObject() : nullptr;
}

void TVornReadOnlyObjectList::Clear()
{
    // This list only borrows its items: clearing drops the pointers and deletes nothing.
    FList->clear();
}

int TVornReadOnlyObjectList::Add(TVornAccessListObject* item)
{
    FList->push_back(item);
    return GetCount() - 1;
}

void TVornReadOnlyObjectList::AssignItems(const TVornListReadOnly& source)
{
    // Without this test, a list assigned to itself would be cleared before it is read.
    if (source.GetList() == FList)
        return;
    Clear();
    FList->reserve(size_t(std::max(source.GetCount(), 0)));
    // The items stay the property of the source, so they must outlive their use here. GetItem
    // reduces a container to its read-only side, so no container is stored.
    for (int i = 0; i < source.GetCount(); ++i)
        Add(source.GetItem(i));
}

void TVornReadOnlyObjectList::SortWith(const TVornAccessCompare& compare)
{
    std::stable_sort(FList->begin(), FList->end(), [&](TVornObject* a, TVornObject* b) {
        // Empty slots are handed to compare as null, and equal items keep their order.
        return compare(a ? a->AsAccessObject() : nullptr, b ? b->AsAccessObject() : nullptr) < 0;
    });
}

void TVornReadOnlyObjectList::ClearSortType()
{
    FSortType = -1;
    Resort();
}

TVornReadOnlyObjectListContainer::~TVornReadOnlyObjectListContainer()
{
    FEditable.reset();
    FReadonly.reset();
    FReadOnlyBase.reset();
    FList.reset();
}

void TVornReadOnlyObjectListContainer::CheckClasses() const
{
    CheckClass<TVornListBaseReadOnly>(FReadOnlyBase.get(), QStringLiteral("FReadOnlyBase"));
    CheckClass<TVornSupportsReadOnlyObjectListReadOnly>(FReadonly.get(), QStringLiteral("FReadonly"));
    CheckClass<TVornReadOnlyObjectList>(FEditable.get(), QStringLiteral("FEditable"));
    for (int i = 0; i < int(FList->size()); ++i) {
        if ((*FList)[i])
            CheckClass<TVornAccessListObject>((*FList)[i],
                                              QStringLiteral("The object at position %1").arg(i));
    }
}

// ---------------------------------------------------------------------------------------------------
// String lists

namespace
{
// The first "=" of a stored string ends the name, so an equals sign inside a name or value is
// stored in this form. AddNameValue("a=b", "c") stores "a&#61;b=c", and GetName gives "a=b" back.
const QString EscapedEquals = QStringLiteral("&#61;");

QString EscapeEquals(QString text)
{
    return text.replace(QLatin1Char('='), EscapedEquals);
}

QString UnescapeEquals(QString text)
{
    return text.replace(EscapedEquals, QStringLiteral("="), Qt::CaseInsensitive);
}

QString AsciiLower(const QString& s)
{
    QString result = s;
    for (QChar& c : result) {
        // Only A to Z change, by adding 32: "A" is 65 and "a" is 97. Accented letters stay as they
        // are, so the result does not depend on the locale.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return result;
}

int CompareTextAsciiFold(const QString& a, const QString& b)
{
    return AsciiLower(a).compare(AsciiLower(b));
}
} // namespace

TVornStringListBase::TVornStringListBase() : FStrings(std::make_unique<TStringList>()) {}

TVornStringListBase::~TVornStringListBase()
{
    // The attached objects must be deleted here, while FStrings, which holds their pointers, still
    // exists.
    if (FFreeObjects)
        FreeStringListObjects(*FStrings);
}

TVornStringListReadOnly::TVornStringListReadOnly()
{
    throw EVornListException(QStringLiteral(
        "TVornStringListReadOnly.Create: please use TVornStringListReadOnly.Create(baselist) instead"));
}

TVornStringListReadOnly::~TVornStringListReadOnly()
{
    // A view deletes its base only when it was given ownership of it; otherwise the base has to
    // outlive the view.
    if (FOwnsBase)
        FreeVornObject(FBase);
}

int TVornStringListReadOnly::GetCount() const
{
    return FBase->GetStrings()->GetCount();
}

QString TVornStringListReadOnly::GetString(int index) const
{
    return FBase->GetStrings()->GetString(index);
}

void* TVornStringListReadOnly::GetObject(int index) const
{
    return FBase->GetStrings()->GetObject(index);
}

QString TVornStringListReadOnly::GetName(int index) const
{
    // The stored string is split first and decoded afterwards. The other way round, an equals sign
    // inside the name would be taken for the separator.
    return UnescapeEquals(FBase->GetStrings()->GetName(index));
}

QString TVornStringListReadOnly::GetValueFromIndex(int index) const
{
    return UnescapeEquals(FBase->GetStrings()->GetValueFromIndex(index));
}

QString TVornStringListReadOnly::GetValue(const QString& name) const
{
    // Stored names are escaped, so the name looked for must be escaped in the same way or "a=b"
    // would never be found.
    return UnescapeEquals(FBase->GetStrings()->GetValue(EscapeEquals(name)));
}

int TVornStringListReadOnly::IndexOfName(const QString& name) const
{
    return FBase->GetStrings()->IndexOfName(EscapeEquals(name));
}

QString TVornStringListReadOnly::GetJoinedText() const
{
    QStringList parts;
    // The strings are joined as stored, so an escaped equals sign appears as "&#61;" in the
    // result.
    for (const auto& item : FBase->GetStrings()->GetItems())
        parts << item.FString;
    return parts.join(QStringLiteral(", "));
}

bool TVornStringListReadOnly::SameAs(const TVornStringListReadOnly& other) const
{
    const auto& ours = FBase->GetStrings()->GetItems();
    const auto& theirs = other.FBase->GetStrings()->GetItems();
    if (ours.size() != theirs.size())
        return false;
    for (size_t i = 0; i < ours.size(); ++i) {
        // The texts must match in case as well, and the objects must be the very same ones.
        if (ours[i].FString != theirs[i].FString || ours[i].FObject != theirs[i].FObject)
            return false;
    }
    return true;
}

int TVornStringListReadOnly::FindString(const QString& text, int start, int options) const
{
    // Bit 1 ignores the case of A to Z and bit 2 compares only the beginning. With options 3, "ab"
    // finds "ABC"; an empty text with bit 2 matches the first string from start on.
    const bool lower = options & 1;
    const bool prefix = options & 2;
    const QString probe = lower ? AsciiLower(text) : text;
    const auto& items = FBase->GetStrings()->GetItems();
    for (int i = std::max(start, 0); i < int(items.size()); ++i) {
        QString s = prefix ? items[i].FString.left(text.length()) : items[i].FString;
        if (lower)
            s = AsciiLower(s);
        if (s == probe)
            return i;
    }
    return -1;
}

void TVornStringList::StartChange()
{
    if (FBase->FOwnerItem)
        FBase->FOwnerItem->StartEdit();
}

void TVornStringList::EndChange(TListChange change)
{
    // The owner's edit is closed even while updates are held back; only the notification of the
    // clients is left out.
    if (FBase->FOwnerItem)
        FBase->FOwnerItem->EndEdit();
    if (FUpdateCount > 0)
        return;
    for (size_t i = 0; i < FClients.size(); ++i) {
        const TListChangeEvent event = FClients[i];
        event(change);
    }
}

template <class F> void TVornStringList::InChange(TListChange change, F&& step)
{
    StartChange();
    try {
        step();
    } catch (...) {
        // A failed step still closes the owner's edit. An error from that is swallowed, so the
        // caller gets the first one, and the clients are not notified.
        if (FBase->FOwnerItem) {
            try {
                FBase->FOwnerItem->EndEdit();
            } catch (...) {
            }
        }
        throw;
    }
    // This stands outside the try block, so an error raised in it does not close the owner's edit
    // a second time.
    EndChange(change);
}

void TVornStringList::SetString(int index, const QString& text)
{
    // An unchanged text opens no edit on the owner and notifies nobody. A change of case alone
    // does count as a change.
    if (GetString(index) == text)
        return;
    InChange(lcEdited, [&] { FBase->FStrings->SetString(index, text); });
}

void TVornStringList::SetObject(int index, void* object)
{
    void* old = GetObject(index);
    if (old == object)
        return;
    InChange(lcEdited, [&] {
        // An owning list deletes the old object before the slot takes the new one.
        if (FBase->FFreeObjects && old)
            FreeVornObject(static_cast<TVornObject*>(old));
        FBase->FStrings->SetObject(index, object);
    });
}

void TVornStringList::SetBoolean(int index, bool value)
{
    if (GetBoolean(index) == value)
        return;
    // The number is kept in the object pointer itself: 1 for true, 0 for false. SetInteger does
    // the same, so such a list must not own its objects, or the numbers would be deleted as if
    // they were addresses.
    InChange(lcEdited, [&] { SetObject(index, reinterpret_cast<void*>(qintptr(value ? 1 : 0))); });
}

void TVornStringList::SetInteger(int index, qint32 value)
{
    if (GetInteger(index) == value)
        return;
    InChange(lcEdited, [&] { SetObject(index, reinterpret_cast<void*>(qintptr(value))); });
}

void TVornStringList::SetDuplicates(TDuplicates mode)
{
    InChange(lcEdited, [&] { FBase->FStrings->SetDuplicates(mode); });
}

void TVornStringList::SetSorted(bool value)
{
    if (FBase->FStrings->GetSorted() == value)
        return;
    InChange(lcReset, [&] { FBase->FStrings->SetSorted(value); });
}

void TVornStringList::SetValueFromIndex(int index, const QString& value)
{
    // The name is read in its stored, escaped form and put back unchanged; only the value is
    // escaped. Setting "2=3" on "a&#61;b=1" gives "a&#61;b=2&#61;3".
    const QString name = FBase->FStrings->GetName(index);
    InChange(lcEdited,
             [&] { FBase->FStrings->SetString(index, name + QLatin1Char('=') + EscapeEquals(value)); });
}

void TVornStringList::Assign(const TVornStringListReadOnly& source)
{
    // The outer change keeps the owner's edit open across the clearing and all the adding, which
    // open nested ones.
    InChange(lcReset, [&] { AssignStrings(*source.GetStrings()); });
}

void TVornStringList::AssignStrings(const TStringList& strings)
{
    // Onto itself, the Clear below would lose every string.
    if (&strings == FBase->FStrings.get())
        return;
    // The old ownership flag still applies here, so objects this list owned are deleted along with
    // its strings.
    Clear();
    for (const auto& item : strings.GetItems())
        AddObject(item.FString, item.FObject);
    // The objects are now shared with the source, so this list stops owning them; otherwise they
    // could be deleted twice.
    setFreeObjects(false);
}

void TVornStringList::CopyTo(TStringList& strings) const
{
    strings.Clear();
    // Only the pointers of the objects are passed on, and this list's ownership stays as it is.
    for (const auto& item : FBase->FStrings->GetItems())
        strings.AddObject(item.FString, item.FObject);
}

void TVornStringList::Clear()
{
    // An empty list is left alone without an edit on the owner or a notification.
    if (GetCount() == 0)
        return;
    InChange(lcReset, [&] {
        if (FBase->FFreeObjects)
            FreeStringListObjects(*FBase->FStrings);
        FBase->FStrings->Clear();
    });
}

void TVornStringList::Delete(int index)
{
    void* object = GetObject(index);
    InChange(lcEdited, [&] {
        if (FBase->FFreeObjects && object) {
            FreeVornObject(static_cast<TVornObject*>(object));
            // The slot is set to null straight after the deletion, so the string list never
            // handles a pointer to a deleted object.
            FBase->FStrings->SetObject(index, nullptr);
        }
        FBase->FStrings->Delete(index);
    });
}

int TVornStringList::AddObject(const QString& text, void* object)
{
    int index = -1;
    InChange(lcAdded, [&] { index = FBase->FStrings->AddObject(text, object); });
    return index;
}

int TVornStringList::AddNameValue(const QString& name, const QString& value)
{
    return Add(EscapeEquals(name) + QLatin1Char('=') + EscapeEquals(value));
}

void TVornStringList::Sort()
{
    InChange(lcReset, [&] { FBase->FStrings->Sort(); });
}

void TVornStringList::SortByObjectDescending()
{
    InChange(lcReset, [&] {
        FBase->FStrings->CustomSort([](const TStringList& list, int a, int b) {
            // The object slots are read as 32-bit numbers and the larger one comes first, with
            // ties ordered by text. "b" 5, "a" 5 and "c" 9 become "c", "a", "b". Comparing instead
            // of subtracting avoids overflow.
            const qint32 ia = qint32(reinterpret_cast<qintptr>(list.GetObject(a)));
            const qint32 ib = qint32(reinterpret_cast<qintptr>(list.GetObject(b)));
            if (ia != ib)
                return ia > ib ? -1 : 1;
            return CompareTextAsciiFold(list.GetString(a), list.GetString(b));
        });
    });
}

void TVornStringList::setFreeObjects(bool value)
{
    // A list cannot both own its objects and belong to an item. SetOwnerItem makes the matching
    // test, so the second of the two settings raises whatever the order.
    if (value && FBase->FOwnerItem)
        throw Exception(QStringLiteral(
            "TVornStringList.setFreeObjects: Cannot own objects if used within a TVornAccesListObject."));
    FBase->FFreeObjects = value;
}

void TVornStringList::SetOwnerItem(TVornAccessListObject* item)
{
    if (item && FBase->FFreeObjects)
        throw Exception(QStringLiteral(
            "TVornStringList.setFreeObjects: Cannot own objects if used within a TVornAccesListObject."));
    FBase->FOwnerItem = item;
}

void TVornStringList::EndUpdates()
{
    // A stray call is ignored here, whereas TNotifier::EndUpdates raises.
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    // The count is already 0, so EndChange does reach the clients, with one lcReset for the whole
    // bracket, after ending the owner's edit.
    if (FUpdateCount == 0)
        EndChange(lcReset);
}

TVornStringListContainer::TVornStringListContainer()
    : FBase(std::make_unique<TVornStringListBase>()),
      FReadonly(std::make_unique<TVornStringListReadOnly>(FBase.get())),
      FEditable(std::make_unique<TVornStringList>(FBase.get(), FReadonly.get()))
{
}

TVornStringListContainer::~TVornStringListContainer()
{
    // Both views were built on a plain pointer to FBase, so they go before it.
    FReadonly.reset();
    FEditable.reset();
    FBase.reset();
}

// ---------------------------------------------------------------------------------------------------
// TVerySimpleList

TVerySimpleList::TVerySimpleList() : FList(std::make_unique<TVornItemList>()) {}

TVerySimpleList::~TVerySimpleList()
{
    if (FOwnsObjects) {
        for (TVornObject* item : *FList)
            FreeVornObject(item);
    }
}

void TVerySimpleList::Add(TVornObject* item)
{
    FList->push_back(item);
    // A sorted list is sorted again after each added item, so the item may not stay at the end.
    if (FSorted)
        Sort();
}

void TVerySimpleList::Insert(int index, TVornObject* item)
{
    // An index equal to the count is allowed and appends. The item stays at the given place,
    // because no sort follows even when the list is marked sorted.
    if (index < 0 || index > GetCount())
        RaiseListIndexError(index);
    FList->insert(FList->begin() + index, item);
}

void TVerySimpleList::Delete(int index)
{
    // GetItem raises for an index outside the list, before anything is changed.
    TVornObject* doomed = GetItem(index);
    FList->erase(FList->begin() + index);
    if (FOwnsObjects)
        FreeVornObject(doomed);
}

void TVerySimpleList::Clear()
{
    if (FOwnsObjects) {
        for (TVornObject* item : *FList)
            FreeVornObject(item);
    }
    FList->clear();
}

void TVerySimpleList::Assign(const TVerySimpleList& source)
{
    // Onto itself, the Clear below would free every item.
    if (&source == this)
        return;
    // The items are cleared under the old ownership flag, so those the list owned are deleted
    // before the flag changes below.
    Clear();
    FSorted = source.FSorted;
    // The same items are now in both lists, so this one must not delete them.
    FOwnsObjects = false;
    *FList = *source.FList;
}

TVornObject* TVerySimpleList::GetItem(int index) const
{
    // With 3 items, index 5 reports a possible range of 0 to 2; for an empty list the message
    // reads 0 to -1.
    if (index < 0 || index >= GetCount())
        throw EVornListException(QStringLiteral("%1 item %2 is not available, possible range is %3 to %4")
                                     .arg(ClassName())
                                     .arg(index)
                                     .arg(0)
                                     .arg(GetCount() - 1));
    return (*FList)[index];
}

void TVerySimpleList::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    FSorted = value;
    if (value)
        Sort();
}

void TVerySimpleListWithCopy::Assign(const TVerySimpleList& source)
{
    // A list that does not own its items shares them as the base class does. An owning one goes on
    // below with copies and stays the owner.
    if (!FOwnsObjects) {
        TVerySimpleList::Assign(source);
        return;
    }
    // The base's own test is not reached on this path, and without this one the clearing would
    // delete the items about to be copied.
    if (&source == this)
        return;
    Clear();
    // Each copy goes through Add, so this list's own sorted flag applies; the source's flag is not
    // taken over on this path.
    for (int i = 0; i < source.GetCount(); ++i)
        Add(CopyItem(source.GetItem(i)));
}
