#pragma once
// The picker of a value from a list the EPR database holds, or of a new one, and the EPR lists the
// header dialogs offer it over.

#include "uvornform.h"

#include <QString>

class QAction;
class QListWidget;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDataSet;

// The EPR's lists of values that the header dialogs pick from, each a dataset with the field "name".
class IEPRValueLists
{
public:
    virtual ~IEPRValueLists() = default;
    // Whether the lists can be read now (the EPR database is open).
    virtual bool IsConnected() = 0;
    virtual TDataSet* GetJobs() = 0;
    virtual TDataSet* GetTreatments() = 0;
    virtual TDataSet* GetDevelopmentSets() = 0;
    virtual TDataSet* GetCompanies() = 0;
};

// The lists of the EPR data module in its slot: connected while the module's EPR database is open.
class TEPRModuleValueLists : public IEPRValueLists
{
public:
    bool IsConnected() override;
    TDataSet* GetJobs() override;
    TDataSet* GetTreatments() override;
    TDataSet* GetDevelopmentSets() override;
    TDataSet* GetCompanies() override;
};

// The lists in their slot of the registry; null when the slot is empty.
IEPRValueLists* EPRValueLists();
// EPR mode, with the EPR switch on and the lists connected: the EPR pickers are offered instead of the
// plain ways of adding.
bool EPRPickersOffered();

// Shows or hides the action together with the buttons that carry it.
void OfferAction(QAction* action, bool offered);

class Tfeprselectvalue : public TVornForm
{
    Q_OBJECT
public:
    explicit Tfeprselectvalue(QWidget* parent = nullptr);

    // The picker from the form cache over the dataset's field: true on OK, with the chosen value.
    static bool ChooseValue(TDataSet& dataSet, const QString& noun, QString& chosen);
    // The same over one of the EPR's lists; false without the lists.
    static bool ChooseEPRValue(TDataSet* (IEPRValueLists::*list)(), const QString& noun, QString& chosen);

    TDataSet* ValueDataSet = nullptr;
    QString ValueFieldName = QStringLiteral("name");
    QString ValueNoun;
    // Passed on to the list filler: sort the dataset by the field first.
    bool ValueSort = false;
    QString ChosenValue;

    void FormShow();
    void actnDoneUpdate();
    void actnDoneExecute();

    QRadioButton* rbexisting;
    QListWidget* clbExisting;
    QRadioButton* rbnew;
    QLineEdit* edtNew;
    QPushButton* bOk;
    QPushButton* bCancel;

protected:
    void showEvent(QShowEvent* event) override;
};
