#pragma once
// The item of a simple list at an index as its class T: found without a search of the class tree when
// the item is of exactly that class (known by its class's name, one per program), the list's own way
// otherwise.

#include "vornlists.h"

#include <typeinfo>

template <class T> T* SimpleListItem(const TVornSimpleListReadOnly& list, int index)
{
    if (index >= 0 && index < list.GetCount()) {
        TVornObject* slot = (*list.GetList())[index];
        if (slot && typeid(*slot).name() == typeid(T).name())
            return static_cast<T*>(slot);
    }
    return static_cast<T*>(list.GetContainer(index));
}
