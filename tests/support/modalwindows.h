#pragma once
// Acts on a modal window of the tests once it is open: the act runs from the event loop the window's
// exec() runs, and closes the window.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

template <class T> void WhenOpen(const std::function<void(T*)>& act)
{
    QTimer::singleShot(0, [act] {
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        act(window);
    });
}

// As WhenOpen for a window that opens later, after other windows: waits (up to ten seconds) until a
// modal window of the type is the active one, and is ready when a condition is given, then acts on it once.
template <class T>
void WhenNextOpen(const std::function<void(T*)>& act, const std::function<bool(T*)>& ready = {})
{
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, act, ready] {
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if ((!window || (ready && !ready(window))) && ++*tries < 2000)
            return;
        poll->stop();
        poll->deleteLater();
        ASSERT_NE(window, nullptr);
        act(window);
    });
    poll->start(5);
}
