#pragma once
// The dialog that asks about a value a lookup table of the EPR lacks: another spelling of an existing
// value, a new value, or (when allowed) one to remove. Closing it without confirming is a cancel.

#include "CachedForms.h"
#include "DeviceServices.h"

#include <QString>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TDataSet;

class TfConfirmNewValue : public TCachedForm
{
    Q_OBJECT
public:
    static const QString SimilarItems, AllItems;

    explicit TfConfirmNewValue(QWidget* parent = nullptr);

    // Shows the dialog modally and answers the user's choice.
    void Ask(const QString& value, const QString& field, QString& result, bool& removed, bool allowRemoval,
             bool& cancelled, TDataSet& dataSet, const QString& kind);

    // The steps of Ask before and after the modal loop.
    void Prepare(const QString& value, const QString& field, bool allowRemoval, TDataSet& dataSet,
                 const QString& kind);
    void Collect(QString& result, bool& removed, bool& cancelled) const;

    void reject() override;

    QRadioButton* rbExisting;
    QRadioButton* rbNew;
    QRadioButton* rbRemove;
    QListWidget* clbValues;
    QLineEdit* edtValue;
    QGroupBox* rgFilter;
    QRadioButton* rbSimilarItems;
    QRadioButton* rbAllItems;
    QAction* actnConfirm;
    QPushButton* btnConfirm;
    QPushButton* btnCancel;

private:
    void FillList();
    void UpdateConfirm();

    QButtonGroup* FChoice;
    QString FValue;
    QString FField;
    TDataSet* FDataSet = nullptr;
    bool FConfirmed = false;
    bool FCancelled = false;
};

// The dialog as the EPR module asks it: taken from the form cache for one question and given back.
class TConfirmNewValueDialogs : public IfConfirmNewValue
{
public:
    void Ask(const QString& value, const QString& field, QString& result, bool& removed, bool allowRemoval,
             bool& cancelled, TDataSet& dataSet, const QString& kind) override;
};

// Fills the EPR's slots of the service registry: the module, its confirm dialog, the record search and
// the supplemental-information dialogs.
void RegisterEPRServices();
