#pragma once
// "Test Open And Save Anonymous Details": the anonymous details of each patient of the patient-details
// file are fetched from the server and, after the rest, saved back.

#include "uftestopenandsavemessages.h"

class TAnonymousPatientDetailsContainer;

class Tftestgetandsetanonymousdata : public TfServerTestRun
{
    Q_OBJECT
public:
    Tftestgetandsetanonymousdata();
    ~Tftestgetandsetanonymousdata() override;

protected:
    int LoadItems() override;
    void FreeItems() override;
    bool FetchItem(int item) override;
    bool ReturnItem(int item) override;
    QString FailureBranchTitle() const override;

private:
    QString ItemLine(int item) const;

    std::unique_ptr<TInternetPersonalDetailsList> FPatients;
    std::unique_ptr<TAnonymousPatientDetailsContainer> FAnonymous;
};

class TTestGetAndSetAnonymousData : public Iftestgetandsetanonymousdata
{
public:
    QWidget* Create() override;
};
