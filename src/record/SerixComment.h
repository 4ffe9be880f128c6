#pragma once
// Comments of a record: a text by a user over a date range, which may mark the readings of that range
// for exclusion. A deleted comment stays in its list (the comments window shows it and can restore
// it) but no longer acts: it excludes nothing and its text is left out of the comments text.

#include "sxdatetime.h"
#include "vornlists.h"

#include <QString>

class IProcessUserMessage;
class TTextFile;
class TXmlNode;

class TSerixCommentBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TSerixCommentBase)
public:
    TDateTime FStartDate = 0;
    TDateTime FEndDate = 0;
    QString FUsername;
    QString FComment;
    bool FDeleted = false;
    bool FExcludeReadings = false;
};

class TSerixCommentReadOnly : public TVornAccessListObjectOf<TSerixCommentBase>
{
    SX_VORN_CLASS(TSerixCommentReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    TDateTime GetStartDate() const { return FData->FStartDate; }
    TDateTime GetEndDate() const { return FData->FEndDate; }
    QString GetUsername() const { return FData->FUsername; }
    QString GetComment() const { return FData->FComment; }
    bool GetDeleted() const { return FData->FDeleted; }
    bool GetExcludeReadings() const { return FData->FExcludeReadings; }
    // Excludes readings and is not deleted.
    bool ActsAsExclusion() const { return GetExcludeReadings() && !GetDeleted(); }

    bool EqualTo(const TSerixCommentReadOnly& other) const;
    void Assign(const TVornAccessListObject& source) override;
    void WriteToXML(TXmlNode& parent) const;
};

class TSerixComment : public TSerixCommentReadOnly
{
    SX_VORN_CLASS(TSerixComment)
public:
    using TSerixCommentReadOnly::TSerixCommentReadOnly;

    void SetStartDate(TDateTime value) { SetInEdit(FData->FStartDate, value); }
    void SetEndDate(TDateTime value) { SetInEdit(FData->FEndDate, value); }
    void SetUsername(const QString& value) { SetInEdit(FData->FUsername, value); }
    void SetComment(const QString& value) { SetInEdit(FData->FComment, value); }
    void SetDeleted(bool value) { SetInEdit(FData->FDeleted, value); }
    void SetExcludeReadings(bool value) { SetInEdit(FData->FExcludeReadings, value); }

    void ReadFromXML(const TXmlNode& node);
    // A "COMMENTREC:" block of an older day file, read after its opening keyword up to and with the
    // line of "ENDCOMMENTREC:" (or to the end of the file). Raises EVornFileException for a Yes/No
    // field holding anything else.
    void ReadFromText(TTextFile& file);
};

class TSerixCommentContainer
    : public TVornContainerListObjectOf<TSerixCommentBase, TSerixCommentReadOnly, TSerixComment>
{
    SX_VORN_CLASS(TSerixCommentContainer)
public:
    TSerixCommentContainer();
    TSerixCommentContainer(TDateTime startDate, TDateTime endDate, const QString& username,
                           const QString& comment, bool deleted, bool excludeReadings);
    explicit TSerixCommentContainer(const TSerixCommentReadOnly& source);

    TSerixComment* GetComment() const { return GetEditable(); }
    TSerixCommentReadOnly* GetCommentReadOnly() const { return GetReadOnly(); }
};

class TSerixCommentListBaseReadOnly : public TVornListBaseReadOnly
{
    SX_VORN_CLASS(TSerixCommentListBaseReadOnly)
public:
    using TVornListBaseReadOnly::TVornListBaseReadOnly;
    bool IsEqual(const TVornAccessListObject* a, const TVornAccessListObject* b) const override;
};

class TSerixCommentListBase : public TVornListBaseCopying<TSerixCommentContainer, TSerixCommentReadOnly>
{
    SX_VORN_CLASS(TSerixCommentListBase)
public:
    using TVornListBaseCopying::TVornListBaseCopying;
};

class TSerixCommentListReadOnly : public TVornSupportsReadOnlyObjectListReadOnly
{
    SX_VORN_CLASS(TSerixCommentListReadOnly)
public:
    using TVornSupportsReadOnlyObjectListReadOnly::TVornSupportsReadOnlyObjectListReadOnly;

    // Raises EInvalidCast for an item of another family.
    TSerixCommentReadOnly* GetItem(int index) const override;
    // A "comments" element with one "comment" per comment in list order; nothing for an empty list.
    void WriteToXML(TXmlNode& parent) const;
    bool SameAs(const TSerixCommentListReadOnly& other) const;
    // The texts of the comments that are not deleted, in list order, joined with CR LF.
    QString GetCommentsText() const;
    // Some comment that is not deleted excludes readings.
    bool HasExcludingComments() const;
    bool HasExcludingComment() const { return HasExcludingComments(); }
    // Whether t lies within an excluding comment that is not deleted, for moments asked in time
    // order with one cursor per pass (start it at 0). The cursor runs over the comments ordered by
    // start date (ties in list order), whatever the order of the list.
    bool IsInExcludedRange(int& cursor, TDateTime t) const;
};

class TSerixCommentList : public TVornList
{
    SX_VORN_CLASS(TSerixCommentList)
public:
    using TVornList::TVornList;

    TSerixCommentContainer* GetContainer(int index) const;
    TSerixComment* GetComment(int index) const { return GetContainer(index)->GetComment(); }
    void Add(std::unique_ptr<TSerixCommentContainer> container) { TVornList::Add(std::move(container)); }
    using TVornList::Add;
    // The "comments" element (nothing when it is null). A child of another name is reported and still
    // read as a comment.
    void ReadFromXML(const TXmlNode* node, IProcessUserMessage* processor);
    // By start date, then end date; equal ones keep their order.
    void Sort() override;
};

class TSerixCommentListContainer
    : public TVornListContainerOf<TSerixCommentListBaseReadOnly, TSerixCommentListBase,
                                  TSerixCommentListReadOnly, TSerixCommentList>
{
    SX_VORN_CLASS(TSerixCommentListContainer)
public:
    TSerixCommentList* GetList() const { return GetEditable(); }
    TSerixCommentListReadOnly* GetListReadOnly() const { return GetReadOnly(); }
};

// References to comments that another list owns (the record's comments that are not deleted).
class TSerixCommentReadOnlyObjectListReadOnly : public TSerixCommentListReadOnly
{
    SX_VORN_CLASS(TSerixCommentReadOnlyObjectListReadOnly)
public:
    using TSerixCommentListReadOnly::TSerixCommentListReadOnly;
};

class TSerixCommentReadOnlyObjectList : public TVornReadOnlyObjectList
{
    SX_VORN_CLASS(TSerixCommentReadOnlyObjectList)
public:
    using TVornReadOnlyObjectList::TVornReadOnlyObjectList;

    // Raises EInvalidCast for an item of another family.
    TSerixCommentReadOnly* GetItem(int index) const override;
    int Add(TSerixCommentReadOnly* comment) { return TVornReadOnlyObjectList::Add(comment); }
    // By start date, then end date; equal ones keep their order.
    void Sort() override;
};

class TSerixCommentReadOnlyObjectListContainer
    : public TVornReadOnlyObjectListContainerOf<TSerixCommentListBaseReadOnly,
                                                TSerixCommentReadOnlyObjectListReadOnly,
                                                TSerixCommentReadOnlyObjectList>
{
    SX_VORN_CLASS(TSerixCommentReadOnlyObjectListContainer)
public:
    TSerixCommentReadOnlyObjectList* GetList() const { return GetEditable(); }
};
