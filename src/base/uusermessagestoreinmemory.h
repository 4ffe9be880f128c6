#pragma once
// Messages kept in memory as a titled tree, shown when the whole operation is over.

#include "uiusermessageprocessor.h"

class TStoreUserMessage
{
public:
    TStoreUserMessage(QString title, QString text, QString link)
        : FTitle(std::move(title)), FText(std::move(text)), FLink(std::move(link))
    {
    }
    const QString& GetTitle() const { return FTitle; }
    const QString& GetText() const { return FText; }
    const QString& GetLink() const { return FLink; }

private:
    const QString FTitle, FText, FLink;
};
using TStoreUserMessageList = std::vector<std::unique_ptr<TStoreUserMessage>>;

class IStoreUserMessages;
using IStoreUserMessagesPtr = std::shared_ptr<IStoreUserMessages>;

class IStoreUserMessages : public virtual IProcessUserMessageNestable
{
public:
    virtual QString GetTitle() const = 0;
    virtual IStoreUserMessagesPtr GetStoreChild(int index) const = 0; // raises EListError
    virtual const TStoreUserMessageList& GetMessages() const = 0;     // in the order reported
    // Whether this store or any store below it holds a message.
    virtual bool HasMessages() const = 0;
};

class TProcessUserMessagesStoreInMemory : public TProcessUserMessageNestable,
                                          public virtual IStoreUserMessages
{
public:
    explicit TProcessUserMessagesStoreInMemory(QString title) : FTitle(std::move(title)) {}

    void ProcessMessage(const QString& title, const QString& text, const QString& link) override;
    IProcessUserMessageNestablePtr CreateChild(const QString& title) override;

    QString GetTitle() const override { return FTitle; }
    IStoreUserMessagesPtr GetStoreChild(int index) const override;
    const TStoreUserMessageList& GetMessages() const override { return FMessages; }
    bool HasMessages() const override;

private:
    QString FTitle;
    TStoreUserMessageList FMessages;
    std::vector<std::shared_ptr<TProcessUserMessagesStoreInMemory>>
        FStoreChildren; // the same as the children
};
