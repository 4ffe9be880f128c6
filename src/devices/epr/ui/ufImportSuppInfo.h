#pragma once
// "Import Supplemental Information": a wizard that reads a CSV file whose first column names record files
// and whose other columns are names of supplemental information, finds or opens each record and adds
// or overwrites its values in memory.

#include "CachedForms.h"
#include "DeviceServices.h"

#include <QString>
#include <QStringList>

#include <memory>

class IProcessUserMessageNestable;
class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QLineEdit;
class QTabWidget;
class QTreeWidget;
class TSpirometryRecordContainer;
class TWizardStep;

struct TImportSuppInfoTexts {
    static QString Caption();
    static QString SelectFolder();
    static QString CsvFilter();
};

// The key of a record file named in a CSV line: the base name without folder ("/" or "\") and extension.
QString SuppInfoFileKey(const QString& fileName);

class TfImportSuppInfo : public TCachedForm
{
    Q_OBJECT
public:
    explicit TfImportSuppInfo(QWidget* parent = nullptr);

    void FormShow();
    // The step changes as Next and Previous make them; false refuses.
    bool StepChanging(int from, int to);
    void ReadColumns();
    void Import();
    void ImportLine(int number, const QString& line);
    void AddFolder(const QString& folder);
    void DeleteFolder();
    bool CanGoNext() const;

    TWizardStep* WizardStep1;
    QTabWidget* pcPanels;
    QLineEdit* edtcsv;
    QPushButton* btnBrowse;
    QListWidget* clbColumns;
    QPushButton* btnCheckAll;
    QPushButton* btnUncheckAll;
    QListWidget* clbFolders;
    QPushButton* btnAddFolder;
    QPushButton* btnDeleteFolder;
    QCheckBox* cbOverwrite;
    QPlainTextEdit* mresults;
    QTreeWidget* tvresults;
    QPushButton* btnPrevious;
    QPushButton* btnNext;
    QPushButton* btnFinish;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TSpirometryRecordContainer* FindRecord(int number, const QString& key);
    TSpirometryRecordContainer* OpenRecordWithKey(const QString& key) const;
    // The record the file gave, none when it did not open.
    TSpirometryRecordContainer* OpenFile(const QString& file, const QString& title, qint32 recordID,
                                         int loadingOptions);
    void Memo(const QString& line);

    std::shared_ptr<IProcessUserMessageNestable> FResults;
};

class TImportSuppInfoDialogs : public IfImportSuppInfo
{
public:
    int Execute(QWidget* owner) override;
};
