/*
 * Keeps reported messages in memory, in order, as a tree of titled stores. CreateChild enters each
 * child both in the base's list and in a list of its own, so the tree can be read as processors or
 * as stores.
 */
#include "uusermessagestoreinmemory.h"

#include "sxexceptions.h"

#include <algorithm>

void TProcessUserMessagesStoreInMemory::ProcessMessage(const QString& title, const QString& text,
                                                       const QString& link)
{
    FMessages.push_back(std::make_unique<TStoreUserMessage>(title, text, link));
}

IProcessUserMessageNestablePtr TProcessUserMessagesStoreInMemory::CreateChild(const QString& title)
{
    auto child = std::make_shared<TProcessUserMessagesStoreInMemory>(title);
    AddChild(child);
    // Both lists grow together, so one index names the same child in GetChild and GetStoreChild.
    FStoreChildren.push_back(child);
    return child;
}

IStoreUserMessagesPtr TProcessUserMessagesStoreInMemory::GetStoreChild(int index) const
{
    if (index < 0 || index >= int(FStoreChildren.size()))
        RaiseListIndexError(index);
    return FStoreChildren[index];
}

bool TProcessUserMessagesStoreInMemory::HasMessages() const
{
    if (!FMessages.empty())
        return true;
    // A message at any depth counts, and the search stops at the first one.
    return std::any_of(FStoreChildren.begin(), FStoreChildren.end(),
                       [](const auto& child) { return child->HasMessages(); });
}
