#pragma once
// "Combined Report": the record report of every open record of the current record's patient combined
// into one record. Linear and non-linear readings may be mixed; overlapping dates, events out of order
// and a failed calculation are refused, and the window then says why.

#include "FileController.h"
#include "uSerixReport.h"

#include <memory>

class QCheckBox;
class TCombineAndSplitRecords;
class TProcessMessageInPopup;

class TfSerixReportCombined : public TfSerixReport, public IFileControllerListener
{
    Q_OBJECT
public:
    explicit TfSerixReportCombined(TVornMDIFrame* frame = nullptr,
                                   TSpirometryRecordContainer* record = nullptr);
    ~TfSerixReportCombined() override;

    // While the combined record is swapped in, the window shows it.
    TSpirometryRecordContainer* GetRecordContainer() const override;
    TSpirometryRecord* GetWritableRecord() const override;
    TSpirometryRecordReadOnly* GetRecord() const override;

    void CreateGenerators() override;
    void RefreshRecord() override;
    void UpdateDisplay() override;
    void MarkStale() override;
    bool CanDisplay() const override;
    QString GetWarningText() const override;
    bool CanSelectDays() const override { return false; }
    void AddSuggestedDateRanges(TVornDateRangeList&) const override {}
    void Print() override;
    void PrintPreview() override;

    // The file controller's notifications change nothing here.
    void RecordsChanged() override {}
    void RecordChanged(TSpirometryRecordContainer*, TRecordChangeCode) override {}
    using TfSerixReport::RecordChanged;

    TCombineAndSplitRecords* GetCombiner() const { return FCombiner.get(); }
    bool GetCombinedOK() const { return FCombinedOK; }
    const QString& GetCombineError() const { return FCombineError; }

    QAction* actnHalfScale;
    QCheckBox* cbhalfscale;

private:
    void actnHalfScaleExecute();
    // Runs the operation with the combined record in the window's place, and puts the window's own
    // record back afterwards, also when it raises.
    template <class F> void WithCombinedRecord(F&& operation);

    // The combiner's sink outlives every combiner.
    std::unique_ptr<TProcessMessageInPopup> FCombinePopup;
    std::unique_ptr<TCombineAndSplitRecords> FCombiner;
    bool FCombinedOK = false;
    QString FCombineError;
    bool FSamePatientAsBefore = false;
    bool FStale = false;
    bool FSwapped = false;
};
