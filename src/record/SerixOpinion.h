#pragma once
// Expert opinions of a record: a text by a user with a date and a score on the expert-score scale.
// A deleted opinion stays in its list but no longer counts towards the record's highest score.

#include "SerixConstants.h"
#include "sxdatetime.h"
#include "vornlists.h"

#include <QString>

class IProcessUserMessage;
class TTextFile;
class TXmlNode;

class TSerixOpinionBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TSerixOpinionBase)
public:
    QString FOpinion;
    QString FUsername;
    bool FDeleted = false;
    TDateTime FDate = 0;
    TExpertScore FScore = esNoScoreEntered;
};

class TSerixOpinionReadOnly : public TVornAccessListObjectOf<TSerixOpinionBase>
{
    SX_VORN_CLASS(TSerixOpinionReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    QString GetOpinion() const { return FData->FOpinion; }
    QString GetUsername() const { return FData->FUsername; }
    bool GetDeleted() const { return FData->FDeleted; }
    TDateTime GetDate() const { return FData->FDate; }
    TExpertScore GetScore() const { return FData->FScore; }
    // The current text of the score.
    QString GetScoreText() const;

    // User names, texts, scores and dates equal; the deleted flag is not compared.
    bool EqualTo(const TSerixOpinionReadOnly& other) const;
    void Assign(const TVornAccessListObject& source) override;
    void WriteToXML(TXmlNode& parent) const;
};

class TSerixOpinion : public TSerixOpinionReadOnly
{
    SX_VORN_CLASS(TSerixOpinion)
public:
    using TSerixOpinionReadOnly::TSerixOpinionReadOnly;

    void SetOpinion(const QString& value) { SetInEdit(FData->FOpinion, value); }
    void SetUsername(const QString& value) { SetInEdit(FData->FUsername, value); }
    void SetDeleted(bool value) { SetInEdit(FData->FDeleted, value); }
    void SetDate(TDateTime value) { SetInEdit(FData->FDate, value); }
    void SetScore(TExpertScore value) { SetInEdit(FData->FScore, value); }

    // Assign inside one edit bracket, closed also when the copy raises.
    void AssignWithEdit(const TSerixOpinionReadOnly& source);
    void ReadFromXML(const TXmlNode& node);
    // An "OPINIONREC:" block of an older day file, read after its opening keyword up to and with the
    // line of "ENDOPINIONREC:" (or to the end of the file).
    void ReadFromText(TTextFile& file);
};

class TSerixOpinionContainer
    : public TVornContainerListObjectOf<TSerixOpinionBase, TSerixOpinionReadOnly, TSerixOpinion>
{
    SX_VORN_CLASS(TSerixOpinionContainer)
public:
    TSerixOpinionContainer() : TVornContainerListObjectOf(std::make_unique<TSerixOpinionBase>()) {}

    TSerixOpinion* GetOpinion() const { return GetEditable(); }
    TSerixOpinionReadOnly* GetOpinionReadOnly() const { return GetReadOnly(); }
};

class TSerixOpinionListBaseReadOnly : public TVornListBaseReadOnly
{
    SX_VORN_CLASS(TSerixOpinionListBaseReadOnly)
public:
    using TVornListBaseReadOnly::TVornListBaseReadOnly;
    bool IsEqual(const TVornAccessListObject* a, const TVornAccessListObject* b) const override;
};

class TSerixOpinionListBase : public TVornListBase
{
    SX_VORN_CLASS(TSerixOpinionListBase)
public:
    using TVornListBase::TVornListBase;
    std::unique_ptr<TVornContainerListObject> CreateCopy(const TVornAccessListObject* item) const override;
};

class TSerixOpinionListReadOnly : public TVornSupportsReadOnlyObjectListReadOnly
{
    SX_VORN_CLASS(TSerixOpinionListReadOnly)
public:
    using TVornSupportsReadOnlyObjectListReadOnly::TVornSupportsReadOnlyObjectListReadOnly;

    // Raises EInvalidCast for an item of another family.
    TSerixOpinionReadOnly* GetItem(int index) const override;
    // An "opinions" element with one "opinion" per opinion in list order; nothing for an empty list.
    void WriteToXML(TXmlNode& parent) const;
    bool SameAs(const TSerixOpinionListReadOnly& other) const;
    // The best-ranked score of the opinions that are not deleted; "No score entered" when there is none.
    TExpertScore GetHighestScore() const;
};

class TSerixOpinionList : public TVornList
{
    SX_VORN_CLASS(TSerixOpinionList)
public:
    using TVornList::TVornList;

    TSerixOpinionContainer* GetContainer(int index) const;
    TSerixOpinion* GetOpinion(int index) const { return GetContainer(index)->GetOpinion(); }
    void Add(std::unique_ptr<TSerixOpinionContainer> container) { TVornList::Add(std::move(container)); }
    using TVornList::Add;
    // The "opinions" element (nothing when it is null). A child of another name is reported and still
    // read as an opinion.
    void ReadFromXML(const TXmlNode* node, IProcessUserMessage* processor);
    // By date; equal dates keep their order.
    void Sort() override;
};

class TSerixOpinionListContainer
    : public TVornListContainerOf<TSerixOpinionListBaseReadOnly, TSerixOpinionListBase,
                                  TSerixOpinionListReadOnly, TSerixOpinionList>
{
    SX_VORN_CLASS(TSerixOpinionListContainer)
public:
    TSerixOpinionList* GetList() const { return GetEditable(); }
    TSerixOpinionListReadOnly* GetListReadOnly() const { return GetReadOnly(); }
};

// References to opinions that another list owns (the record's opinions that are not deleted).
class TSerixOpinionReadOnlyObjectListReadOnly : public TSerixOpinionListReadOnly
{
    SX_VORN_CLASS(TSerixOpinionReadOnlyObjectListReadOnly)
public:
    using TSerixOpinionListReadOnly::TSerixOpinionListReadOnly;
};

class TSerixOpinionReadOnlyObjectList : public TVornReadOnlyObjectList
{
    SX_VORN_CLASS(TSerixOpinionReadOnlyObjectList)
public:
    using TVornReadOnlyObjectList::TVornReadOnlyObjectList;

    // Raises EInvalidCast for an item of another family.
    TSerixOpinionReadOnly* GetItem(int index) const override;
    int Add(TSerixOpinionReadOnly* opinion) { return TVornReadOnlyObjectList::Add(opinion); }
    // By date; equal dates keep their order.
    void Sort() override;
};

class TSerixOpinionReadOnlyObjectListContainer
    : public TVornReadOnlyObjectListContainerOf<TSerixOpinionListBaseReadOnly,
                                                TSerixOpinionReadOnlyObjectListReadOnly,
                                                TSerixOpinionReadOnlyObjectList>
{
    SX_VORN_CLASS(TSerixOpinionReadOnlyObjectListContainer)
public:
    TSerixOpinionReadOnlyObjectList* GetList() const { return GetEditable(); }
};
