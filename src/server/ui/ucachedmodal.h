#pragma once
// Shows a dialog of the form cache modally over its owner and gives it back, whatever happens.

#include "uvornform.h"

#include <functional>

template <class T> int ExecuteCachedModal(QWidget* owner)
{
    auto* dialog = TVornForm::GetCachedInstance<T>();
    int result = mrCancel;
    try {
        CentreOnOwner(*dialog, owner);
        result = dialog->exec();
    } catch (...) {
        dialog->HideAndRelease();
        throw;
    }
    dialog->HideAndRelease();
    return result;
}

// The same with the dialog prepared first (false: it is not shown, and the answer is Cancel) and read
// once it closed, before it goes back.
template <class T>
int ExecuteCachedModal(QWidget* owner, const std::function<bool(T&)>& prepare,
                       const std::function<void(T&)>& after = {})
{
    auto* dialog = TVornForm::GetCachedInstance<T>();
    int result = mrCancel;
    try {
        if (prepare(*dialog)) {
            CentreOnOwner(*dialog, owner);
            result = dialog->exec();
        }
        if (after)
            after(*dialog);
    } catch (...) {
        dialog->HideAndRelease();
        throw;
    }
    dialog->HideAndRelease();
    return result;
}
