#pragma once
// The windows that save many records in one run, one item at a time: every open record (Save All), the
// local encrypted backups of earlier failed saves, and a folder of the old ".sdf"/".sd1" record files.

#include "ServerClientServices.h"
#include "uperformmultipleasyncmessages.h"

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TBrowseFolder;
class TProcessUserMessagesStoreInMemory;
class TSpirometryRecordContainer;

// What the three windows share: "Saving n of N", each item's work inside a guard that turns an escaping
// exception into a failure line named after the item, and the item's messages collected in memory.
class TfSaveItemsRun : public Tfperformmultipleasyncmessages
{
    Q_OBJECT
protected:
    void ShowItemProgress(int index) override;
    void DoItem(int index) override;

    // The item's work: reports its own line.
    virtual void DoItemWork(int index) = 0;
    // The name of the failure line of an item whose work raised.
    virtual QString ItemName(int index) const = 0;
    // Whether that line also carries the help link of saving problems.
    virtual bool ErrorLineHasHelpLink() const { return true; }

    // A new "Results of loading" store for one item.
    static std::shared_ptr<TProcessUserMessagesStoreInMemory> NewItemProcessor();
    // Sends the record with the plain upload call over the binary channel, this window under the waiting
    // window, busy meanwhile; the call's success.
    bool UploadRecord(TSpirometryRecordContainer& container,
                      const std::shared_ptr<TProcessUserMessagesStoreInMemory>& processor);
};

// The two upload windows: their items come from FindItems, called when the run starts.
class TfUploadItemsRun : public TfSaveItemsRun
{
    Q_OBJECT
public:
    const QStringList& GetItems() const { return FItems; }

protected:
    void StartRun() override;
    virtual void FindItems() = 0;

    QStringList FItems;
};

// "Save All": every open record that needs saving is saved where its header says.
class Tfsaveall : public TfSaveItemsRun
{
    Q_OBJECT
public:
    Tfsaveall();

    int GetModifiedCount() const { return FNumberModified; }

protected:
    void StartRun() override;
    void FinishRun() override;
    void DoItemWork(int index) override;
    QString ItemName(int index) const override;
    QString SuccessBranchTitle() const override;
    QString FailureBranchTitle() const override;

private:
    std::vector<TSpirometryRecordContainer*> FRecords;
    int FNumberModified = 0;
};

// "Save Local Backups": each ".seb" file of the backup folder is deciphered, read and uploaded. The
// files stay as they are; a successful upload removes the record's own backup.
class Tfsavelocalbackups : public TfUploadItemsRun
{
    Q_OBJECT
public:
    Tfsavelocalbackups();

protected:
    void FindItems() override;
    void FinishRun() override;
    void DoItemWork(int index) override;
    QString ItemName(int index) const override;
    bool ErrorLineHasHelpLink() const override { return false; }
    QString SuccessBranchTitle() const override;
    QString FailureBranchTitle() const override;
};

// The folder of old record files to upload.
class Tfsaveserix2filessetup : public TVornForm
{
    Q_OBJECT
public:
    Tfsaveserix2filessetup();
    ~Tfsaveserix2filessetup() override;

    // What "..." does: the folder browser, starting at the box's text.
    void sbbrowseClick();
    // Closes with OK only for an existing folder.
    void bokClick();
    // Replaces the folder browser (tests answer it).
    void SetBrowseFolder(std::unique_ptr<TBrowseFolder> browser);

    QLabel* lfolder;
    QLineEdit* edtfolder;
    QToolButton* sbbrowse;
    QLabel* lrename;
    QLabel* lmeter;
    QPushButton* bok;
    QPushButton* bcancel;
    QPushButton* bhelp;

private:
    std::unique_ptr<TBrowseFolder> FBrowseFolder;
};

// "Save files from Serix-2 beta Version": each record of the folder's ".sdf" and ".sd1" files (a pair
// of the same name is one record) is read and uploaded; the files of one uploaded get ".old" appended.
class Tfsaveserix2files : public TfUploadItemsRun
{
    Q_OBJECT
public:
    Tfsaveserix2files();

    void SetFolder(const QString& folder) { FFolder = folder; }

protected:
    void FindItems() override;
    void FinishRun() override;
    void DoItemWork(int index) override;
    QString ItemName(int index) const override;
    QString SuccessBranchTitle() const override;
    QString FailureBranchTitle() const override;

private:
    QString FFolder;
};

// The item names of a folder's old record files: the base names of the ".sdf" files in listing order,
// then those of the ".sd1" files not among them (extensions in either case).
QStringList OldRecordFileItems(const QString& folder);

// Puts the windows in their slots, and takes them out again.
void RegisterSaveAllWindows();
void UnregisterSaveAllWindows();
