#pragma once
// "Supplemental Information" of a record: its name and value pairs (page "Values") and the program's pick
// lists (page "Pick Lists"), both edited on copies that OK puts in place.

#include "CachedForms.h"
#include "DeviceServices.h"
#include "SerixConstants.h"

#include <QList>
#include <QPair>
#include <QString>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TSpirometryRecord;

struct TUserValuesTexts {
    static QString NewPickList();
    static QString ChangePickListName();
    static QString NameOfInformation();
    static QString NewPickListValue();
    static QString ChangePickListValue();
    static QString ValueOfInformation();
};

class TfUserValues : public TCachedForm
{
    Q_OBJECT
public:
    explicit TfUserValues(QWidget* parent = nullptr);

    // The record whose values the dialog edits; OK stores them in it.
    void SetRecord(TSpirometryRecord* record) { FRecord = record; }
    void FormShow();

    // Pick lists.
    void AddName();
    void EditName();
    void RemoveName();
    void AddValue();
    void EditValue();
    void RemoveValue();
    void RestrictClick();
    void NameClick();
    // Values of the record.
    void AddRow();
    void EditRow();
    void RemoveRows();
    void OKClick();

    const TKeyNameValuesList& GetWorkingPickLists() const { return FPickLists; }

    QTabWidget* pcPages;
    QTreeWidget* lvValues;
    QPushButton* btnAddRow;
    QPushButton* btnEditRow;
    QPushButton* btnRemoveRow;
    QListWidget* lbPickListNames;
    QPushButton* btnAddName;
    QPushButton* btnEditName;
    QPushButton* btnRemoveName;
    QListWidget* lbPickListValues;
    QPushButton* btnAddValue;
    QPushButton* btnEditValue;
    QPushButton* btnRemoveValue;
    QCheckBox* cbRestrict;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Remember();
    void Refresh();
    void ListValues();
    TKeyNameValues* SelectedPickList() const;
    // Opens the one-value dialog; false on Cancel.
    bool AskRow(QString& name, QString& value, const QString& openedName);

    TSpirometryRecord* FRecord = nullptr;
    TKeyNameValuesList FPickLists;
    int FNameIndex = -1, FValueIndex = -1, FNameCount = 0, FValueCount = 0;
    bool FFilling = false;
};

// The 0.8 slots as the main window calls them.
class TUserValuesDialogs : public IfUserValues
{
public:
    int Execute(QWidget* owner, TSpirometryRecord& record) override;
};
