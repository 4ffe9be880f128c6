#pragma once
// Shows a dialog of the form cache modally over its owner and gives it back, whatever happens.

#include "uvornform.h"

#include <functional>

// Prepare runs before the dialog shows, done with its modal result after it closed, while the dialog is
// still the caller's.
inline int ExecuteAndRelease(TVornForm& dialog, QWidget* owner, const std::function<void()>& prepare = {},
                             const std::function<void(int)>& done = {})
{
    int result = mrCancel;
    try {
        if (prepare)
            prepare();
        CentreOnOwner(dialog, owner);
        result = dialog.exec();
        if (done)
            done(result);
    } catch (...) {
        dialog.HideAndRelease();
        throw;
    }
    dialog.HideAndRelease();
    return result;
}

template <class T> int ExecuteCachedModal(QWidget* owner)
{
    return ExecuteAndRelease(*TVornForm::GetCachedInstance<T>(), owner);
}
