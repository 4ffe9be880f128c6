#pragma once
// The base of every window that shows one serial record: it follows the record's changes, recalculates
// the record's interpretation and score, and says why a record unfit for display is not drawn.

#include "sxstringlist.h"
#include "uIKnowsMDIChild.h"
#include "uspirometryrecord.h"

#include <memory>

class TCalculateSerix2bScore;
class TInterpretationReadOnly;
class TVornDateRangeList;

class TfCurrentSerialSpirometryRecordMDI : public TFIKnowsMDIChild, public ISpirometryRecordListener
{
    Q_OBJECT
public:
    // The maker hands the record over with SetRecordContainer once the window is made.
    explicit TfCurrentSerialSpirometryRecordMDI(TVornMDIFrame* frame = nullptr);
    ~TfCurrentSerialSpirometryRecordMDI() override;

    virtual TSpirometryRecordContainer* GetRecordContainer() const;
    // Raises for a read-only record; none without a record.
    virtual TSpirometryRecord* GetWritableRecord() const;
    virtual TSpirometryRecordReadOnly* GetRecord() const;
    // Nothing while closing or for the record already shown; otherwise leaves the old record's
    // listeners and joins the new one's, which refreshes the window at once.
    virtual void SetRecordContainer(TSpirometryRecordContainer* record);
    virtual void MarkStale();
    // Recalculates, redraws and shows the warnings (not forced).
    virtual void RefreshRecord();
    // Redraws the content; every window draws only when CanDisplay. Empty in the base.
    virtual void UpdateDisplay();
    virtual void Recalculate();
    // Days, calculated, a feasible range and not too long.
    virtual bool CanDisplay() const;
    virtual QString GetWarningText() const;
    // The settings to interpret with: in the base, those of the record's header.
    virtual const TInterpretationReadOnly* GetInterpretation() const;
    virtual bool IsInterpretationCustom() const;
    // A destroyed record closes the window without a question; any other change refreshes it.
    void RecordNotification(TSpirometryRecordContainer* record, TRecordChangeCode code) override;
    virtual void RecordChanged(TRecordChangeCode code);
    // "Whole Record (...)" from the record's first date to its last.
    virtual void AddSuggestedDateRanges(TVornDateRangeList& list) const;

    // Shows the warnings once per refresh, when not suppressed, the window is active or forced, and the
    // record cannot be displayed or the interpreter changed the settings.
    void ShowWarnings(bool forced);
    void OptionsChanged() override;

    const TCalculateSerix2bScore* GetScore() const { return FScore.get(); }
    const TStringList& GetMessages() const { return FMessages; }
    bool GetNeedsRefresh() const { return FNeedsRefresh; }
    bool GetHasDays() const { return FHasDays; }
    bool GetEventsInOrder() const { return FEventsInOrder; }
    bool GetCalculated() const { return FCalculated; }
    bool GetInterpretationUnchanged() const { return FInterpretationUnchanged; }
    bool GetRangeFeasible() const { return FRangeFeasible; }
    bool GetNotTooLong() const { return FNotTooLong; }
    bool GetCanDisplayResult() const { return FCanDisplay; }

    // The data sheet switches the checks off and silences warnings.
    bool FCheckRange = true;
    bool FCheckLength = true;
    bool FSuppressWarnings = false;
    bool FNoEventOrderWarning = false;
    bool FNoMissingDataWarning = false;

protected:
    void Activated() override;
    // The warnings of the last refresh count as shown.
    void ClearPendingWarnings() { FNeedsRefresh = false; }

private:
    void LeaveRecord();

    TSpirometryRecordContainer* FRecord = nullptr;
    std::unique_ptr<TCalculateSerix2bScore> FScore;
    TStringList FMessages;
    bool FNeedsRefresh = false;
    bool FHasDays = false;
    bool FEventsInOrder = true;
    bool FCalculated = false;
    bool FInterpretationUnchanged = true;
    bool FRangeFeasible = true;
    bool FNotTooLong = true;
    bool FCanDisplay = false;
};
