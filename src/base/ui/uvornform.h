#pragma once
// The base of nearly every dialog: a help page opened by the Help action (F1 from any control) and a
// busy bracket.

#include "CachedForms.h"
#include "uiknowsobject.h"

#include <QAction>
#include <QString>

class QPushButton;

// The busy bracket of a window: disabled with the hourglass. Not nested: a second begin only keeps the
// hourglass, and one end ends it.
void BeginBusyBracket(QWidget& window, bool& busy);
void EndBusyBracket(QWidget& window, bool& busy);

// Moves the window so that its frame is centred on the frame of the owner's window; no owner, no move.
void CentreOnOwner(QWidget& window, const QWidget* owner);

class TVornForm : public TCachedForm, public TIKnowsObject
{
    Q_OBJECT
public:
    explicit TVornForm(QWidget* parent = nullptr);

    template <class T> static T* GetCachedInstance() { return GetCachedForm<T>(); }
    // Hides the form and gives it back to the cache: what every caller does once a dialog is over.
    void HideAndRelease();

    QString GetHelpUrl() const { return FHelpUrl; }
    void SetHelpUrl(const QString& url);
    QAction* GetHelpAction() const { return actnHelp; }
    // The form's "Help" button: it runs the Help action and shows only while there is a help page.
    QPushButton* CreateHelpButton(QWidget* parent);

    // Opens the help page when there is one (web addresses only).
    void HelpClick();
    void actnHelpUpdate();

    // Not nested: a second BeginBusy replaces the saved cursor state.
    void BeginBusy();
    void EndBusy();
    bool IsBusy() const { return FBusy; }

protected:
    QAction* actnHelp;

private:
    QString FHelpUrl;
    bool FBusy = false;
};
