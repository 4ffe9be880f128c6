#pragma once
// Shows a dialog of the form cache modally over its owner and gives it back, whatever happens.

#include "uvornform.h"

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
