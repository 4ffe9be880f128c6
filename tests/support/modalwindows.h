#pragma once
// Acts on a modal window of the tests once it is open: the act runs from the event loop the window's
// exec() runs, and closes the window.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

template <class T> void WhenOpen(const std::function<void(T*)>& act)
{
    QTimer::singleShot(0, [act] {
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        act(window);
    });
}
