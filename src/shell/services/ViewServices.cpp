/*
 * Tags a window with view kinds through a dynamic Qt property holding them as integers, so the
 * lookup needs no window class; null matches nothing.
 */
#include "ViewServices.h"

#include <QObject>
#include <QVariant>

namespace
{
const char* const KindsProperty = "sxViewWindowKinds";
}

void SetViewWindowKinds(QObject& window, const QList<TViewWindowKind>& kinds)
{
    QVariantList list;
    for (TViewWindowKind kind : kinds)
        list.append(int(kind));
    window.setProperty(KindsProperty, list);
}

bool IsViewWindowOfKind(const QObject* window, TViewWindowKind kind)
{
    return window && window->property(KindsProperty).toList().contains(int(kind));
}
