/*
 * Turns the ordinary header form into one that edits a record combined from several. The
 * constructor changes widgets the base class has already built: it adds a red caption, rewords the
 * labels, hides the four widgets of the 95% range and gives each combo box one more entry for
 * values that differ. Afterwards the base form does the editing on its working record, apart from
 * two overrides: a picked birth date is stored directly, and the confidence interval is left
 * alone.
 */
#include "ufAllPatientHeaderDataEntry.h"

#include "Demographic.h"
#include "IntegerEdit.h"
#include "MultiLineComboBox.h"
#include "ufrAgents.h"
#include "ufrJobs.h"
#include "uspirometryrecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QStringList>

TfAllPatientHeaderDataEntry::TfAllPatientHeaderDataEntry(QWidget* parent)
    : TfHeaderDataEntry(parent), lblSetAll(new QLabel(QStringLiteral("Set All Patient Data"), this))
{
    setObjectName(QStringLiteral("fAllPatientHeaderDataEntry"));
    setWindowTitle(QStringLiteral("Set All Patient Data"));
    // A title bar cannot be coloured, so the form's caption also stands in red above the pages.
    lblSetAll->setObjectName(QStringLiteral("lblSetAll"));
    QFont font = lblSetAll->font();
    font.setBold(true);
    font.setPixelSize(16);
    lblSetAll->setFont(font);
    // Index 0 puts the caption above everything the base form laid out. The cast is unchecked, so
    // the base form's top layout has to stay a box layout. The form then grows by the caption's
    // height, so that the pages keep their room.
    static_cast<QBoxLayout*>(layout())->insertWidget(0, lblSetAll);
    resize(width(), height() + lblSetAll->sizeHint().height());
    // The palette is set on the form and not on the caption, so child widgets without a WindowText
    // colour of their own inherit the red too.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    setPalette(palette);

    const std::pair<QLabel*, const char*> labels[] = {
        {lblFirstName, "Set First &Name"},
        {lblPatientID, "Set Patient &ID"},
        {lblDOB, "Set Date of Birth"},
        {lblMiddleNames, "Set Middle Names"},
        {lblFamilyName, "Set Family Name"},
        {lblAge, "Set Age"},
        {lblHeight, "Set Height (m)"},
        {lblRace, "Set Race"},
        {lblSex, "Set Sex"},
        {lblTreatments, "Set Treatments"},
        {lblMeterType, "Set Meter &Type"},
        {lblMeterName, "Set &Meter Name (if Other)"},
        {lblInstruction, "Set Patient Instruction"},
        {lblConfound, "Set Confounding factors"},
        {lblExposures, "Set Level of Exposure"},
        {lblAgents, "Set Agents"},
        {lblWorkplace, "Set Workplace"},
        {lblWorkExposures, "Set Work Exposures"},
        {frJobs->lblJobs, "Set Jobs"},
        {lblRange, "Set Acceptable Range"},
        {lblPredicted, "Set Predicted Value"},
        {lblPosGS, "Set Positive Gold Standard"},
        {lblNegGS, "SetNegative Gold Standard"},
        {lblDevSets, "Set Development Sets"},
    };
    for (const auto& [label, text] : labels)
        label->setText(QString::fromLatin1(text));
    cbHalfScale->setText(QStringLiteral("Show all graphs at half normal scale"));
    // The casts give the braced list a single element type, as it mixes labels with number boxes.
    for (QWidget* hidden : {static_cast<QWidget*>(lbl95), static_cast<QWidget*>(neLower95),
                            static_cast<QWidget*>(lbl95To), static_cast<QWidget*>(neUpper95)})
        hidden->setVisible(false);

    QStringList entries;
    // Only the last string that each helper leaves in the list is taken, so what a helper puts
    // last decides what the combo box gains.
    MeterTypesToStrings(entries, true);
    cbMeterType->addItem(entries.back());
    RacesToStrings(entries, true);
    cbRace->addItem(entries.back());
    entries.clear();
    AddSexNames(entries, true);
    cbSex->addItem(entries.back());
    ConfoundingFactorsToStrings(entries, true);
    cbConfound->addItem(entries.back());
    PositiveGoldStandardReasonsToStrings(entries, true);
    cbPosGS->addItem(entries.back());
    NegativeGoldStandardReasonsToStrings(entries, true);
    cbNegGS->addItem(entries.back());
    InstructionTypesToStrings(entries, true);
    cbInstruction->addItem(entries.back());
    cbExposures->addItem(QStringLiteral("Various"));
}

TfAllPatientHeaderDataEntry* TfAllPatientHeaderDataEntry::GetCachedForm()
{
    return GetCachedInstance<TfAllPatientHeaderDataEntry>();
}

void TfAllPatientHeaderDataEntry::DateOfBirthChanged()
{
    // The picked date goes into the edited header as it is, so that it can be applied to every record;
    // each record keeps its own age.
    if (!FWorkingRecord)
        return;
    const TDateTime picked = PickedDate();
    // A zero date, or one later than the present moment, is ignored and the header keeps the birth
    // date it had.
    if (picked != 0 && picked <= Now())
        FWorkingRecord->GetRecord()->GetDemographic()->SetDOB(picked);
}

// Being empty, it leaves the widgets hidden by the constructor as they are when the base form
// calls it.
void TfAllPatientHeaderDataEntry::ShowConfidenceInterval() {}
