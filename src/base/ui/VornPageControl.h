#pragma once
// Shows one of several panels of a form at a time, as if they were pages.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class TVornPageControl : public QObject
{
    Q_OBJECT
public:
    // The panels are looked up by object name among the owner's widgets.
    explicit TVornPageControl(QWidget* owner);

    QStringList GetPanelsList() const { return FPanelsList; }
    // Copies the names and resets the page index to 0 without showing anything.
    void SetPanelsList(const QStringList& names);
    int GetPageIndex() const { return FPageIndex; }
    // Raises "Page Index out of bounds: " + index, or "Invalid name for panel ot different owner: " +
    // name for a name the owner does not hold.
    void SetPageIndex(int index);

    std::function<void(TVornPageControl* sender)> OnPageChanged;

private:
    QPointer<QWidget> FOwner;
    QStringList FPanelsList;
    int FPageIndex = 0;
};
