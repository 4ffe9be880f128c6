#pragma once
// "Marginal "Interpretation" Decisions": the periods the day interpretation kept in or left out by a
// small margin in the current record, so that the clinician can move a diary marker or add a reading
// where a decision went the wrong way. The window interprets the record with the day interpretation
// alone, whatever settings the record or the other windows use.

#include "uCurrentPatientMDI.h"

#include <QIcon>
#include <QStringList>

#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class TVornPageControl;

class TfMarginalInterpretationDecisions : public TfCurrentSerialSpirometryRecordMDI
{
    Q_OBJECT
public:
    // With a record, the window shows it at once.
    explicit TfMarginalInterpretationDecisions(TVornMDIFrame* frame = nullptr,
                                               TSpirometryRecordContainer* record = nullptr);

    // Interprets the record and fills the list; events out of order show page 1, no explanation page 2.
    void Recalculate() override;
    void lvMarginalsSelectItem(QListWidgetItem* item);

    // The pages: 0 the list, 1 the events out of order, 2 no marginal cases.
    int GetPageIndex() const;
    // Of a list item: start and end ("dd/mm/yyyy hh:nn"), the kind's text, the sequence number and the
    // explanation's text.
    static QStringList SubItems(const QListWidgetItem& item);
    static int KindOf(const QListWidgetItem& item);
    // The picture of an explanation kind; none for a kind not known.
    static QIcon KindIcon(int kind);

    QWidget* pnlMain;
    QListWidget* lvMarginals;
    QWidget* pnlBottom;
    QLabel* iliWarning;
    QLabel* lblSequence;
    QLabel* lblType;
    QLabel* lblFrom;
    QLabel* lblTo;
    QPlainTextEdit* mDetails;
    QWidget* pnlBadData;
    QWidget* pnlNoWarnings;

private:
    void ClearDetails();
    // The icon index -1 shows no picture.
    void ShowKind(int kind);

    TVornPageControl* FPages;
};
