/*
 * Asks what to do with a value that a lookup table lacks and turns the pressed buttons into an
 * answer; it also enters the EPR services in the registry. Prepare stores the question and fills
 * the list through FillList, user input then passes through UpdateConfirm, and Collect reads the
 * widgets once the modal loop has ended. The form comes from a cache and keeps its widgets between
 * questions, so Prepare must run before exec to clear the previous answer. The dataset is held by
 * pointer for one question only.
 */
#include "ufConfirmNewValue.h"

#include "ServiceRegistry.h"
#include "Strings.h"
#include "sxdataset.h"
#include "udmEPR.h"
#include "ufImportSuppInfo.h"
#include "ufOpenEPR.h"
#include "ufUserValues.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

const QString TfConfirmNewValue::SimilarItems = QStringLiteral("Similar Items");
const QString TfConfirmNewValue::AllItems = QStringLiteral("All Items");

TfConfirmNewValue::TfConfirmNewValue(QWidget* parent) : TCachedForm(parent)
{
    setObjectName(QStringLiteral("fConfirmNewValue"));
    resize(460, 420);

    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->setReadOnly(true);

    rbExisting = new QRadioButton(this);
    rbExisting->setObjectName(QStringLiteral("rbExisting"));
    clbValues = new QListWidget(this);
    clbValues->setObjectName(QStringLiteral("clbValues"));
    clbValues->setSelectionMode(QAbstractItemView::SingleSelection);

    rgFilter = new QGroupBox(QStringLiteral("Show"), this);
    rgFilter->setObjectName(QStringLiteral("rgFilter"));
    rbSimilarItems = new QRadioButton(SimilarItems, rgFilter);
    rbAllItems = new QRadioButton(AllItems, rgFilter);
    auto* filterLayout = new QVBoxLayout(rgFilter);
    filterLayout->addWidget(rbSimilarItems);
    filterLayout->addWidget(rbAllItems);
    filterLayout->addStretch();
    rbSimilarItems->setChecked(true);

    rbNew = new QRadioButton(this);
    rbNew->setObjectName(QStringLiteral("rbNew"));
    rbRemove = new QRadioButton(this);
    rbRemove->setObjectName(QStringLiteral("rbRemove"));

    // Holds just the three answers, so changing the filter buttons leaves the chosen answer alone,
    // and one buttonToggled signal covers all three.
    FChoice = new QButtonGroup(this);
    FChoice->addButton(rbExisting);
    FChoice->addButton(rbNew);
    FChoice->addButton(rbRemove);

    actnConfirm = new QAction(QStringLiteral("Confirm"), this);
    actnConfirm->setObjectName(QStringLiteral("actnConfirm"));
    btnConfirm = new QPushButton(QStringLiteral("Confirm"), this);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnConfirm->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtValue);
    layout->addWidget(rbExisting);
    auto* listRow = new QHBoxLayout;
    listRow->addSpacing(18);
    listRow->addWidget(clbValues, 1);
    listRow->addWidget(rgFilter);
    layout->addLayout(listRow, 1);
    layout->addWidget(rbNew);
    layout->addWidget(rbRemove);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnConfirm);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // The action carries the enabled state and the button copies it, so UpdateConfirm decides in
    // one place whether confirming is possible.
    connect(btnConfirm, &QPushButton::clicked, actnConfirm, &QAction::trigger);
    connect(actnConfirm, &QAction::changed, this,
            [this] { btnConfirm->setEnabled(actnConfirm->isEnabled()); });
    connect(actnConfirm, &QAction::triggered, this, [this] {
        if (!actnConfirm->isEnabled())
            return;
        FConfirmed = true;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &TfConfirmNewValue::reject);
    connect(FChoice, &QButtonGroup::buttonToggled, this, [this] { UpdateConfirm(); });
    connect(clbValues, &QListWidget::itemSelectionChanged, this, [this] { UpdateConfirm(); });
    connect(clbValues, &QListWidget::itemClicked, this, [this] { rbExisting->setChecked(true); });
    // clicked fires for the user but not for setChecked, which is why Prepare calls FillList
    // itself after switching the filter.
    connect(rbSimilarItems, &QRadioButton::clicked, this, [this] { FillList(); });
    connect(rbAllItems, &QRadioButton::clicked, this, [this] { FillList(); });
}

void TfConfirmNewValue::Prepare(const QString& value, const QString& field, bool allowRemoval,
                                TDataSet& dataSet, const QString& kind)
{
    FValue = value;
    FField = field;
    FDataSet = &dataSet;
    FConfirmed = false;
    FCancelled = false;

    setWindowTitle(QStringLiteral("Confirm new ") + kind);
    rbExisting->setText(QStringLiteral("This is a different spelling of an existing ") + kind);
    rbNew->setText(QStringLiteral("This is a new ") + kind);
    rbRemove->setText(QStringLiteral("Remove this ") + kind);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // three are cleared. Without this the previous question's answer would still be set.
    FChoice->setExclusive(false);
    for (QAbstractButton* b : FChoice->buttons())
        b->setChecked(false);
    FChoice->setExclusive(true);
    rbRemove->setVisible(allowRemoval);
    edtValue->setText(value);

    rbSimilarItems->setChecked(true);
    FillList();
    // When nothing resembles the value, the filter falls back to all items instead of opening on
    // an empty list.
    if (clbValues->count() == 0) {
        rbAllItems->setChecked(true);
        FillList();
    }
    UpdateConfirm();
}

// Rebuilds the list from the dataset under the current filter. The walk leaves the dataset's
// cursor at the end, so a caller cannot count on the row it stood on before.
void TfConfirmNewValue::FillList()
{
    clbValues->clear();
    if (!FDataSet)
        return;
    const bool similar = rbSimilarItems->isChecked();
    QStringList texts;
    const int field = FDataSet->IndexOfField(FField);
    for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
        const QString text = field >= 0 ? FDataSet->Fields(field).AsString() : QString();
        if (!similar || TextsAreSimilar(text, FValue))
            texts << text;
    }
    // Case is ignored, and texts that differ in case alone stay in dataset order: rows b, A, a
    // come out as A, a, b.
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    clbValues->addItems(texts);
    // Clearing the list dropped the selection, so Confirm has to be judged again.
    UpdateConfirm();
}

void TfConfirmNewValue::UpdateConfirm()
{
    // An existing value also needs a selected entry, because Collect takes its text from there.
    actnConfirm->setEnabled(rbRemove->isChecked() || rbNew->isChecked() ||
                            (rbExisting->isChecked() && !clbValues->selectedItems().isEmpty()));
    btnConfirm->setEnabled(actnConfirm->isEnabled());
}

void TfConfirmNewValue::reject()
{
    // The Cancel button, Escape and the window's close button alike.
    FCancelled = true;
    TCachedForm::reject();
}

// The answer is read from the buttons even after a cancel, so the caller must look at cancelled
// before using result. For the value "Asthmaa", rbNew gives "Asthmaa", a selected entry "Asthma"
// gives "Asthma", and rbRemove gives an empty text; with no button checked the value comes back
// unchanged.
void TfConfirmNewValue::Collect(QString& result, bool& removed, bool& cancelled) const
{
    removed = rbRemove->isChecked();
    cancelled = FCancelled;
    if (rbNew->isChecked())
        result = FValue;
    else if (rbExisting->isChecked())
        result =
            clbValues->selectedItems().isEmpty() ? QString() : clbValues->selectedItems().first()->text();
    else if (rbRemove->isChecked())
        result.clear();
    else
        result = FValue;
}

void TfConfirmNewValue::Ask(const QString& value, const QString& field, QString& result, bool& removed,
                            bool allowRemoval, bool& cancelled, TDataSet& dataSet, const QString& kind)
{
    Prepare(value, field, allowRemoval, dataSet, kind);
    exec();
    Collect(result, removed, cancelled);
    // The dataset is the caller's and the cached form outlives this call, so the pointer is
    // dropped here.
    FDataSet = nullptr;
}

void TConfirmNewValueDialogs::Ask(const QString& value, const QString& field, QString& result, bool& removed,
                                  bool allowRemoval, bool& cancelled, TDataSet& dataSet, const QString& kind)
{
    auto* form = GetCachedForm<TfConfirmNewValue>();
    try {
        form->Ask(value, field, result, removed, allowRemoval, cancelled, dataSet, kind);
    } catch (...) {
        // Gives the form back before the exception travels on, so that a failed question does not
        // keep it from the cache.
        ReleaseCachedForm(form);
        throw;
    }
    ReleaseCachedForm(form);
}

void RegisterEPRServices()
{
    // The confirm and import dialogs fetch their forms on each call, so registering them here
    // builds no window.
    Services().Register<IdmEPR>(TdmEPR::GetShared());
    Services().Register<IfConfirmNewValue>(std::make_shared<TConfirmNewValueDialogs>());
    Services().Register<IfOpenEPRRecord>(std::make_shared<TOpenEPRRecordDialogs>());
    Services().Register<IfUserValues>(std::make_shared<TUserValuesDialogs>());
    Services().Register<IfImportSuppInfo>(std::make_shared<TImportSuppInfoDialogs>());
}
