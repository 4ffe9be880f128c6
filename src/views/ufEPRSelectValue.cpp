/*
 * Lets the user pick a name from a data set or type a new one, and supplies the data sets for it.
 * TEPRModuleValueLists hands out those of the registered data module, or null when there is none.
 * ChooseEPRValue fetches a list through the service and passes it to ChooseValue, which sets up a
 * cached dialog, runs it and copies the result out. EPRPickersOffered tells whether such picking
 * is available at all, and OfferAction shows or hides the controls for it.
 */
#include "ufEPRSelectValue.h"

#include "DBUtils.h"
#include "SXCom.h"
#include "ServiceRegistry.h"
#include "sxdataset.h"
#include "sxstringlist.h"
#include "udmEPR.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
TdmEPR* Module()
{
    // Null when no service is registered or when it is some other implementation of the interface,
    // so each caller checks the result.
    return dynamic_cast<TdmEPR*>(GetService<IdmEPR>());
}
} // namespace

bool TEPRModuleValueLists::IsConnected()
{
    TdmEPR* module = Module();
    return module && module->cEPR().isOpen();
}

TDataSet* TEPRModuleValueLists::GetJobs()
{
    TdmEPR* module = Module();
    // The data set is a member of the module and stays owned by it; the caller must not delete it.
    return module ? &module->dsJobsConstrain : nullptr;
}

TDataSet* TEPRModuleValueLists::GetTreatments()
{
    TdmEPR* module = Module();
    return module ? &module->dsTreatmentsConstrain : nullptr;
}

TDataSet* TEPRModuleValueLists::GetDevelopmentSets()
{
    TdmEPR* module = Module();
    return module ? &module->dsDevSetsConstrain : nullptr;
}

TDataSet* TEPRModuleValueLists::GetCompanies()
{
    TdmEPR* module = Module();
    return module ? &module->dsCompany : nullptr;
}

IEPRValueLists* EPRValueLists()
{
    return GetService<IEPRValueLists>();
}

bool EPRPickersOffered()
{
    // The program option and the switch are both tested before the service is looked up; after
    // that a connected list service is still required.
    if (!ProgramOptions().GetEPRMode() || !EPRSwitch())
        return false;
    IEPRValueLists* lists = EPRValueLists();
    return lists && lists->IsConnected();
}

void OfferAction(QAction* action, bool offered)
{
    action->setVisible(offered);
    // Hiding an action does not hide a push button tied to it, so the buttons among its associated
    // objects are switched as well.
    for (QObject* carrier : action->associatedObjects())
        if (auto* button = qobject_cast<QAbstractButton*>(carrier))
            button->setVisible(offered);
}

Tfeprselectvalue::Tfeprselectvalue(QWidget* parent)
    : TVornForm(parent), rbexisting(new QRadioButton(this)), clbExisting(new QListWidget(this)),
      rbnew(new QRadioButton(this)), edtNew(new QLineEdit(this)),
      bOk(new QPushButton(QStringLiteral("&Ok"), this)),
      bCancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("feprselectvalue"));
    rbexisting->setObjectName(QStringLiteral("rbexisting"));
    clbExisting->setObjectName(QStringLiteral("clbExisting"));
    rbnew->setObjectName(QStringLiteral("rbnew"));
    edtNew->setObjectName(QStringLiteral("edtNew"));
    bOk->setObjectName(QStringLiteral("bOk"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bOk->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rbexisting);
    layout->addWidget(clbExisting, 1);
    layout->addWidget(rbnew);
    layout->addWidget(edtNew);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    resize(320, 360);
    // Everything that can affect whether the choice is complete leads to the same update, so the
    // Ok button follows each click and keystroke.
    connect(rbexisting, &QRadioButton::toggled, this, &Tfeprselectvalue::actnDoneUpdate);
    connect(rbnew, &QRadioButton::toggled, this, &Tfeprselectvalue::actnDoneUpdate);
    connect(edtNew, &QLineEdit::textChanged, this, &Tfeprselectvalue::actnDoneUpdate);
    connect(clbExisting, &QListWidget::itemSelectionChanged, this, &Tfeprselectvalue::actnDoneUpdate);
    connect(bOk, &QPushButton::clicked, this, &Tfeprselectvalue::actnDoneExecute);
    connect(bCancel, &QPushButton::clicked, this, &Tfeprselectvalue::reject);
}

bool Tfeprselectvalue::ChooseValue(TDataSet& dataSet, const QString& noun, QString& chosen)
{
    // The dialog is a cached instance, so its inputs are set anew for each call, before exec shows
    // it and FormShow reads them.
    auto* picker = GetCachedInstance<Tfeprselectvalue>();
    picker->ValueDataSet = &dataSet;
    picker->ValueFieldName = QStringLiteral("name");
    picker->ValueNoun = noun;
    picker->ValueSort = false;
    const bool ok = picker->exec() == mrOK;
    // After a cancel the caller's string keeps its old value.
    if (ok)
        chosen = picker->ChosenValue;
    // The cached form may outlive the caller's data set, so the pointer is dropped before the form
    // is released.
    picker->ValueDataSet = nullptr;
    picker->HideAndRelease();
    return ok;
}

bool Tfeprselectvalue::ChooseEPRValue(TDataSet* (IEPRValueLists::*list)(), const QString& noun,
                                      QString& chosen)
{
    IEPRValueLists* lists = EPRValueLists();
    TDataSet* dataSet = lists ? (lists->*list)() : nullptr;
    // Without a service or a data set no dialog appears; the result is false, as after a cancel.
    return dataSet && ChooseValue(*dataSet, noun, chosen);
}

void Tfeprselectvalue::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    // Runs on every show, because the reused dialog still holds the entries and text of its
    // previous use.
    FormShow();
}

void Tfeprselectvalue::FormShow()
{
    edtNew->clear();
    rbexisting->setChecked(true);
    clbExisting->clear();
    if (ValueDataSet) {
        TStringList values;
        ColumnToStrings(values, *ValueDataSet, ValueFieldName, false, ValueSort);
        for (int i = 0; i < values.GetCount(); ++i)
            clbExisting->addItem(values.GetString(i));
    }
    setWindowTitle(QStringLiteral("Choose ") + ValueNoun);
    rbnew->setText(QStringLiteral("Or enter a new ") + ValueNoun);
    rbexisting->setText(QStringLiteral("Choose a ") + ValueNoun);
    // Called explicitly, since a radio button that was already checked emits no toggled signal.
    actnDoneUpdate();
}

void Tfeprselectvalue::actnDoneUpdate()
{
    const bool existing = rbexisting->isChecked();
    const bool fresh = rbnew->isChecked();
    // Ok needs a complete choice on the checked side: text for a new value, a selected row for an
    // existing one. Text typed earlier does not count once the existing list is chosen again.
    bOk->setEnabled((fresh && !edtNew->text().isEmpty()) ||
                    (existing && !clbExisting->selectedItems().isEmpty()));
    clbExisting->setEnabled(existing);
    edtNew->setEnabled(fresh);
}

void Tfeprselectvalue::actnDoneExecute()
{
    // The state is worked out afresh before it is trusted; front() below needs at least one
    // selected row, which an enabled Ok button guarantees when the new-value option is not
    // checked.
    actnDoneUpdate();
    if (!bOk->isEnabled())
        return;
    ChosenValue = rbnew->isChecked() ? edtNew->text() : clbExisting->selectedItems().front()->text();
    SetModalResult(mrOK);
}
