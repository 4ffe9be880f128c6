#include "vornlists.h"

#include <QtGlobal>
#include <algorithm>

void FreeVornObject(TVornObject* object) noexcept
{
    std::unique_ptr<TVornObject> doomed(object);
}

// ---------------------------------------------------------------------------------------------------
// Change notification

bool TListChangeEvent::SameAs(const TListChangeEvent& other) const
{
    if (FObject != other.FObject)
        return false;
    if (!FMethodType || !other.FMethodType)
        return FMethodType == other.FMethodType;
    return *FMethodType == *other.FMethodType && FMethod == other.FMethod;
}

TNotifier::~TNotifier()
{
    FClients.clear();
    if (FUpdateCount > 0)
        qWarning("Invalid call to TNotifier.Destroy: Update Count is above zero");
}

int TNotifier::RegisterClient(const TListChangeEvent& event)
{
    FClients.push_back(std::make_unique<TlistNotificationObject>(event));
    return int(FClients.size()) - 1;
}

void TNotifier::UnregisterClient(const TListChangeEvent& event)
{
    for (auto it = FClients.begin(); it != FClients.end(); ++it) {
        if ((*it)->GetEvent().SameAs(event)) {
            FClients.erase(it);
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
    if (FUpdateCount == 0)
        NotifyClients(lcReset);
}

void TNotifier::FreezeUpdates()
{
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
    return false;
}

namespace
{
template <class Expected> void CheckClass(const TVornObject* object, const QString& field)
{
    if (!dynamic_cast<const Expected*>(object))
        throw Exception(field + QStringLiteral(" is of class ") +
                        (object ? object->ClassName() : QStringLiteral("nil")) +
                        QStringLiteral(", but should be of ") + Expected::StaticClassName());
}
} // namespace

void TVornListReadOnly::CheckIndex(int index) const
{
    if (!FList || index < 0 || index >= int(FList->size()))
        RaiseListIndexError(index);
}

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
    return dynamic_cast<TVornContainerListObject*>((*FList)[index]);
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
    for (int i = std::max(start, 0); i < GetCount(); ++i) {
        const TVornAccessListObject* stored = GetItem(i);
        if (stored && FReadOnlyBase->IsEqual(item, stored))
            return i;
    }
    return -1;
}

int TVornListReadOnly::IndexOfContainerItem(const TVornContainerListObject* container) const
{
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
    if (!FList || !GetFreeObjects())
        return;
    for (TVornObject*& slot : *FList) {
        FreeVornObject(slot);
        slot = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------
// Editable view

TVornList::TVornList(TVornItemList* list, TVornListReadOnly* readOnlyList, TVornListBase* editableBase,
                     TVornListBaseReadOnly* readOnlyBase)
    : TVornListReadOnly(list, editableBase, readOnlyBase), FReadOnlyList(readOnlyList),
      FNotifier(std::make_unique<TNotifier>())
{
}

void TVornList::AnnounceDestruction() noexcept
{
    if (FDestructionAnnounced)
        return;
    FDestructionAnnounced = true;
    FOwnerItem = nullptr;
    try {
        FNotifier->Notify(lcDestroyed);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    } catch (...) {
        qWarning("Unknown exception while announcing the destruction of a list");
    }
}

TVornList::~TVornList()
{
    AnnounceDestruction();
    FNotifier.reset();
    if (FList) {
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
    if (FEditableBase->FEditCount == 0 && FOwnerItem) {
        FOwnerItem->StartEdit();
        openedOwner = true;
    }
    ++FEditableBase->FEditCount;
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
        const int index = IndexOf(item, 0);
        if (index < 0)
            RaiseList(QStringLiteral(".StartEdit: This object is not in the list"));
        if (FEditableBase->FEditCount == 1) {
            FEditableBase->FEditingObject = FEditableBase->CreateCopy(GetItem(index));
            FEditableBase->FEditingIndex = index;
        } else if (index != FEditableBase->FEditingIndex) {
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
        if (base.FEditingObject)
            fail(QStringLiteral(".EndEdit: FEditingObject created but duplicates allowed."));
    } else {
        if (!base.FEditingObject)
            fail(QStringLiteral(".EndEdit: FEditingObject not created. Probably missing call to StartEdit."));
        if (base.FEditingIndex < 0 || base.FEditingIndex >= GetCount())
            fail(QStringLiteral(".EndEdit: FEditingIndex invalid."));
        // Held here, so that nothing the roll-back calls can free the copy while it is read.
        const std::unique_ptr<TVornContainerListObject> copy = std::move(base.FEditingObject);
        for (int i = 0; i < GetCount(); ++i) {
            if (i == base.FEditingIndex)
                continue;
            const TVornAccessListObject* stored = GetItem(i);
            if (stored && FReadOnlyBase->IsEqual(item, stored)) {
                duplicate = true;
                item->Assign(*copy->GetReadOnly());
                break;
            }
        }
    }

    FinishEdit(wasOpen);

    if (duplicate) {
        if (GetExceptionOnDuplicate())
            throw EVornListDuplicateException(
                ClassName() + QStringLiteral(".EndEdit: Duplicates not allowed in this list."));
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
        return;
    }
    InOwnerBracket([&] {
        FList->push_back(container);
        if (GetFreeObjects())
            AdoptItem(container);
        NotifyChange(lcAdded);
    });
}

void TVornList::Add(std::unique_ptr<TVornContainerListObject> container)
{
    if (!GetFreeObjects())
        RaiseList(QStringLiteral(".Add: Cannot hand over an item to a list that does not own its items."));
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
    container->GetEditable()->SetOwner(this);
    container->GetEditable()->AttachedToList();
}

void TVornList::Delete(int index)
{
    CheckIndex(index);
    InOwnerBracket([&] {
        TVornObject* doomed = (*FList)[index];
        FList->erase(FList->begin() + index);
        if (GetFreeObjects())
            FreeVornObject(doomed);
        FNotifier->Notify(lcDeleted);
    });
}

void TVornList::ClearItems()
{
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
            if (GetFreeObjects()) {
                for (int i = 0; i < source.GetCount(); ++i)
                    Add(FEditableBase->CreateCopy(source.GetItem(i)));
            } else {
                for (TVornObject* item : *source.GetList())
                    FList->push_back(item);
            }
            setDuplicates(source.GetDuplicates());
            SetExceptionOnDuplicate(source.GetExceptionOnDuplicate());
            SetSorted(source.GetSorted());
        });
    });
}

void TVornList::AssignWithoutOwner(const TVornListReadOnly& source)
{
    TVornAccessListObject* owner = FOwnerItem;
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
            return compare(dynamic_cast<TVornContainerListObject*>(a),
                           dynamic_cast<TVornContainerListObject*>(b)) < 0;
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
        if (value && FNotifier->GetUpdateCount() <= 0)
            Sort();
    });
}

void TVornList::setDuplicates(bool value)
{
    if (value == GetDuplicates())
        return;
    if (!value && HasDuplicates())
        RaiseList(QStringLiteral(".setDuplicates: List already has duplicates."));
    InOwnerBracket([&] { FReadOnlyBase->FDuplicates = value; });
}

void TVornList::SetFreeObjects(bool value)
{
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
    if (GetSorted())
        Sort();
    FNotifier->Notify(change);
}

void TVornList::NotifyChange(TListChange change)
{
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
