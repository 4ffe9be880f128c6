#pragma once
// The record drop-down: a borderless pop-up list of the open records under the main window's record
// panel, from which the user picks the current record. Taken from the form cache (Ifrecordlist).

#include "services/ViewServices.h"
#include "uvornform.h"

#include <functional>

class QPushButton;
class TSpirometryRecordContainer;
class TVornListBox;

class Tfrecordlist : public TVornForm, public IRecordList
{
    Q_OBJECT
public:
    static constexpr int MaxHeight = 240;

    explicit Tfrecordlist(QWidget* parent = nullptr);

    // IRecordList
    QWidget* GetWidget() override { return this; }
    // The record selected when the list shows.
    void SetRecordContainer(TSpirometryRecordContainer* record) override { FRecord = record; }
    TSpirometryRecordContainer* GetRecordContainer() const { return FRecord; }
    // Given the record chosen.
    void SetOnChoose(std::function<void(TSpirometryRecordContainer* record)> choose) override
    {
        FOnChoose = std::move(choose);
    }

    // Number of entries times the entry height plus 4, at most MaxHeight.
    int ListHeight() const;
    void done(int result) override;

    TVornListBox* patients;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void Choose(bool hideFirst);
    // Leaving without a choice.
    void Leave();

    TSpirometryRecordContainer* FRecord = nullptr;
    std::function<void(TSpirometryRecordContainer*)> FOnChoose;
    bool FClosing = false;
};

// The Ifrecordlist service: the drop-down from the form cache and back.
class TRecordListForms : public Ifrecordlist
{
public:
    IRecordList* Take() override;
    void Release(IRecordList* list) override;
};
