#pragma once
// The channel for problems the user should hear about that do not stop the work: a message is a title,
// a text and a help link, reported to a processor that the caller hands down.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class IProcessUserMessage
{
public:
    virtual ~IProcessUserMessage() = default;

    virtual void ProcessMessage(const QString& title, const QString& text, const QString& link) = 0;
    // Remembered texts are tags ("error" marks a failed step), kept sorted and without duplicates,
    // both ignoring the case of A-Z. Reporting a message never adds one.
    virtual void AddRememberedText(const QString& text) = 0;
    virtual bool ContainsText(const QString& text) const = 0;
    virtual int GetTextCount() const = 0;
    virtual QString GetText(int index) const = 0; // raises EListError outside 0 .. count-1
};
using IProcessUserMessagePtr = std::shared_ptr<IProcessUserMessage>;

// A text with the number of children that remember it, as MergeChildTexts fills them.
struct TTextCount {
    QString Text;
    int Count = 0;
};
using TTextCountList = std::vector<TTextCount>;

class IProcessUserMessageNestable;
using IProcessUserMessageNestablePtr = std::shared_ptr<IProcessUserMessageNestable>;

class IProcessUserMessageNestable : public virtual IProcessUserMessage
{
public:
    virtual IProcessUserMessageNestablePtr GetChild(int index) const = 0; // raises EListError
    virtual int GetChildCount() const = 0;
    // A new child of the same kind, kept by this processor and returned.
    virtual IProcessUserMessageNestablePtr CreateChild(const QString& title) = 0;
    virtual bool ContainsRecursive(const QString& text) const = 0;
    // Adds the direct children's remembered texts to the list, counting each; the list is not cleared,
    // so counts already in it grow.
    virtual void MergeChildTexts(TTextCountList& list) const = 0;
};

// The remembered texts shared by every processor; subclasses give ProcessMessage.
class TProcessUserMessage : public virtual IProcessUserMessage
{
public:
    TProcessUserMessage() = default;
    TProcessUserMessage(const TProcessUserMessage&) = delete;
    TProcessUserMessage& operator=(const TProcessUserMessage&) = delete;

    void AddRememberedText(const QString& text) override;
    bool ContainsText(const QString& text) const override;
    int GetTextCount() const override;
    QString GetText(int index) const override;

private:
    QStringList FRememberedTexts; // sorted by CompareText
};

// Children in the order of creation; subclasses give ProcessMessage and CreateChild.
class TProcessUserMessageNestable : public TProcessUserMessage, public virtual IProcessUserMessageNestable
{
public:
    IProcessUserMessageNestablePtr GetChild(int index) const override;
    int GetChildCount() const override;
    bool ContainsRecursive(const QString& text) const override;
    void MergeChildTexts(TTextCountList& list) const override;

protected:
    void AddChild(IProcessUserMessageNestablePtr child);

private:
    std::vector<IProcessUserMessageNestablePtr> FChildren;
};

// Forwards every message unchanged to the next processor; its remembered texts stay its own.
// Filtering subclasses replace ProcessMessage and call this one for what they let through.
class TProcessUserMessagePassThrough : public TProcessUserMessage
{
public:
    // The next processor must be given; a null one raises Exception.
    explicit TProcessUserMessagePassThrough(IProcessUserMessagePtr next);

    void ProcessMessage(const QString& title, const QString& text, const QString& link) override;

protected:
    const IProcessUserMessagePtr& GetNext() const { return FNext; }

private:
    IProcessUserMessagePtr FNext;
};

// Swallows every message, and so do its children: for callers to whom only the outcome matters.
class TProcessMessageSupress : public TProcessUserMessageNestable
{
public:
    void ProcessMessage(const QString&, const QString&, const QString&) override {}
    IProcessUserMessageNestablePtr CreateChild(const QString&) override
    {
        auto child = std::make_shared<TProcessMessageSupress>();
        AddChild(child);
        return child;
    }
};
