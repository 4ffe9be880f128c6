#pragma once
// The window of the Access database imports: the patients found in the database, all checked, of which
// the user keeps those to open. It gives an import its hooks: itself as the chooser and a free progress
// bar of the main window, when there is one.

#include "accessimport.h"
#include "uvornform.h"

#include <QPointer>

class QLabel;
class QPushButton;
class TVornCheckListBox;
class TVornProgressBar;

class TAccessPatientsForm : public TVornForm
{
    Q_OBJECT
public:
    static const QString TitleText;

    TAccessPatientsForm(const QString& caption, QWidget* parent = nullptr);

    // Shows the names checked and the window modally; with OK, the checked names in list order.
    bool ChoosePatients(const QStringList& names, QStringList& chosen);
    TAccessImportHooks Hooks();

    QLabel* lblTitle;
    TVornCheckListBox* clbPatientNames;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    QPointer<TVornProgressBar> FProgressBar;
};
