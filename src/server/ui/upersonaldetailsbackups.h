#pragma once
// Backups of the patient-details file on the records server: the dialog that asks for a description and
// a pass phrase, the list of the user's backups and the restore of one into a new file.

#include "uSerixServerMessages.h"
#include "uvornform.h"

#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What is wrong with a pass phrase, in the order it is checked; empty when nothing is. Too similar
// means the texts differ, case ignored, in fewer characters than a fifth of the longer one, rounded up.
QString PassPhraseProblem(const QString& description, const QString& passPhrase, const QString& confirmation,
                          int minimumLength, bool capitalRequired, bool numberRequired);

// The date (as shown, "dd/mm/yyyy"), " - ", the description and ".spd". Slashes, backslashes and control
// characters become "-", so that the name names a file in the folder it is put in.
QString SuggestedBackupFileName(const QString& shownDate, const QString& description);

class Tfencryptdetails : public TVornForm
{
    Q_OBJECT
public:
    Tfencryptdetails();

    void SetRules(int minimumLength, bool capitalRequired, bool numberRequired);
    int GetMinimumLength() const { return FMinimumLength; }
    bool GetCapitalRequired() const { return FCapitalRequired; }
    bool GetNumberRequired() const { return FNumberRequired; }

    QString GetBackupDescription() const;
    QString GetBackupPassphrase() const;
    void OKClick();

    QLabel* lDescription;
    QLineEdit* edtDescription;
    QLabel* lPassphrase;
    QLineEdit* edtPassphrase;
    QLabel* lConfirmPassphrase;
    QLineEdit* edtConfirmPassphrase;
    QLabel* lRemember;
    QLabel* lDescriptionUse;
    QLabel* lRules;
    QPushButton* bok;
    QPushButton* bcancel;
    QPushButton* bhelp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int FMinimumLength = 0;
    bool FCapitalRequired = false;
    bool FNumberRequired = false;
};

// The pass-phrase dialog from the form cache with the rules 6 characters, a capital and a digit.
Tfencryptdetails* GetEncryptDetailsDialog();

// Fills the list view with the user's backups in reply order: id, "dd/mm/yyyy", description.
class TListPersonalDetailsBackupsInListView : public TCallListPersonalDetailsBackups
{
public:
    explicit TListPersonalDetailsBackupsInListView(QTreeWidget& list) : FList(list) {}
    bool AfterSuccess(IProcessUserMessage& processor) override;

private:
    QTreeWidget& FList;
};

// The restored document saved into a file the user picks in the folder of the patient-details file.
// Declining the file or its overwrite is still a success; the patient-details file in use is never
// replaced.
class TCallRestorePersonalDetailsAndSave : public TCallRestorePersonalDetails
{
public:
    TCallRestorePersonalDetailsAndSave(qint32 backupID, const QString& passPhrase,
                                       const QString& suggestedFileName);
    bool AfterSuccess(IProcessUserMessage& processor) override;
    // The file written, empty when none was.
    const QString& GetSavedFileName() const { return FSavedFileName; }

private:
    QString FSuggestedFileName;
    QString FSavedFileName;
};

class Tfrestorepersonaldetails : public TVornForm
{
    Q_OBJECT
public:
    Tfrestorepersonaldetails();

    // Asks the server for the backups; the dialog does it once shown.
    void ListBackups();
    void RestoreExecute();
    void UpdateActions();

    QLabel* lbackups;
    QTreeWidget* lvbackups;
    QAction* actnRestore;
    QPushButton* brestore;
    QPushButton* bcancel;
    QPushButton* bhelp;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// Shows the restore dialog modally, from the form cache.
int RestorePersonalDetails(QWidget* owner);

// The slots of the pass-phrase and restore dialogs.
void RegisterPersonalDetailsBackupWindows();
void UnregisterPersonalDetailsBackupWindows();
