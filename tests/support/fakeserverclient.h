/*
 * Four small service implementations are put into the registry by the slot members and taken from
 * there by the code under test. Making a call object only notes its name in `calls`; what happens
 * is decided by `answer`, copied when a run is created and carried out in the run's Execute. The
 * two halves are not linked: a run does not know which call object it was given. Proxies, channels
 * and messages are null, so no server is reached.
 */
#pragma once
// A records-server client for tests of the shell: it fills the slots of the server client's services for
// its lifetime, records every call made and runs each with the answer the test gives.

#include "services/ServerClientServices.h"
#include "services/ServiceRegistry.h"
#include "uiusermessageprocessor.h"

#include <QStringList>

#include <functional>

// The call and run services keep a reference to this object and write to or read from it on each
// use, so it must stay in place as long as anything still uses them.
class TFakeServerClient
{
public:
    // Runs a call: true when it succeeds; the processor gets what the test reports.
    using TAnswer = std::function<bool(IProcessUserMessage& processor)>;

    // Handing out *this here only stores a reference; `calls` and `answer` are declared before the
    // services and so are already built.
    TFakeServerClient()
        : FCalls(std::make_shared<TCalls>(*this)), FProxies(std::make_shared<TProxies>()),
          FRuns(std::make_shared<TRuns>(*this)), FLocator(std::make_shared<TLocator>()), FCallsSlot(FCalls),
          FProxiesSlot(FProxies), FRunsSlot(FRuns), FLocatorSlot(FLocator)
    {
    }

    // The name of every call object made, in order, with what it was given.
    QStringList calls;
    // What the next call does; by default it succeeds and reports nothing.
    TAnswer answer = [](IProcessUserMessage&) { return true; };
    // The objects the last anonymous-details call was given.
    TAnonymousPatientDetailsContainer* anonymous = nullptr;
    // This and `anonymous` point at the caller's own objects, so they are good only while those
    // live. Other calls leave them as they were; they are not reset to null.
    TInternetPersonalDetails* personal = nullptr;

private:
    // Each method notes its own name without the leading "Call", so CallCheckServerOnline appears
    // as "CheckServerOnline". Arguments are dropped, except for the two calls that open anonymous
    // details.
    struct TCalls : ISerixServerCalls {
        explicit TCalls(TFakeServerClient& owner) : FOwner(owner) {}
        // The name is noted when the call object is made, not when it runs, so a call that is made
        // and never executed is in the list too.
        ISerixServerProcessMessagePtr Made(const QString& name)
        {
            FOwner.calls << name;
            // The shell never looks inside a call object: a pointer that owns nothing stands for one.
            static int token;
            // The aliasing constructor with an empty owner gives a pointer that is not null yet
            // deletes nothing. It must never be dereferenced, as only an int lies behind it, and
            // every call gets the same address, so call objects cannot be told apart by pointer.
            return ISerixServerProcessMessagePtr(std::shared_ptr<void>(),
                                                 reinterpret_cast<ISerixServerProcessMessage*>(&token));
        }
        ISerixServerProcessMessagePtr CallBackupPersonalDetails(const QString&, const QString&,
                                                                TXmlDocument&) override
        {
            return Made("BackupPersonalDetails");
        }
        ISerixServerProcessMessagePtr CallCheckServerOnline() override { return Made("CheckServerOnline"); }
        ISerixServerProcessMessagePtr CallGetAuditDetails(const QList<qint32>&, TXmlDocument&,
                                                          const QList<qint32>&) override
        {
            return Made("GetAuditDetails");
        }
        ISerixServerProcessMessagePtr CallListPersonalDetailsBackups() override
        {
            return Made("ListPersonalDetailsBackups");
        }
        ISerixServerProcessMessagePtr CallListRecordsByAgent(ITransferTSerixOpenFilesPtr,
                                                             const QString&) override
        {
            return Made("ListRecordsByAgent");
        }
        ISerixServerProcessMessagePtr CallListRecordsByNegativeGoldStandard(ITransferTSerixOpenFilesPtr,
                                                                            int) override
        {
            return Made("ListRecordsByNegativeGoldStandard");
        }
        ISerixServerProcessMessagePtr CallListRecordsByUser(ITransferTSerixOpenFilesPtr, qint32) override
        {
            return Made("ListRecordsByUser");
        }
        ISerixServerProcessMessagePtr CallListRecordsByCurrentUser(ITransferTSerixOpenFilesPtr) override
        {
            return Made("ListRecordsByCurrentUser");
        }
        ISerixServerProcessMessagePtr
        CallListRecordsByPositiveGoldStandard(ITransferTSerixOpenFilesPtr) override
        {
            return Made("ListRecordsByPositiveGoldStandard");
        }
        ISerixServerProcessMessagePtr CallOpenPatientAnonymousDetails(TAnonymousPatientDetailsContainer& a,
                                                                      TInternetPersonalDetailsList&,
                                                                      TInternetPersonalDetails& p) override
        {
            // Set before the run is executed, so an answer can fill the caller's objects through
            // these two pointers as a server's reply would. The list passed between them is not
            // kept.
            FOwner.anonymous = &a;
            FOwner.personal = &p;
            return Made("OpenPatientAnonymousDetails");
        }
        ISerixServerProcessMessagePtr
        CallOpenPatientAnonymousDetailsAndCreatePersonalDetails(TAnonymousPatientDetailsContainer& a,
                                                                TInternetPersonalDetails& p) override
        {
            // The same two pointers as for the plain open; the name in `calls` tells which of the
            // two was made.
            FOwner.anonymous = &a;
            FOwner.personal = &p;
            return Made("OpenPatientAnonymousDetailsAndCreatePersonalDetails");
        }
        // The record is neither filled nor kept: after a successful answer the caller still has it
        // as it was passed in.
        ISerixServerProcessMessagePtr
        CallOpenPatientsLatestSpirometryRecord(qint32, TSpirometryRecordContainer&) override
        {
            return Made("OpenPatientsLatestSpirometryRecord");
        }
        ISerixServerProcessMessagePtr CallOpenSpirometryRecord(TInternetPersonalDetails&,
                                                               TSpirometryRecordContainer&) override
        {
            return Made("OpenSpirometryRecord");
        }
        ISerixServerProcessMessagePtr CallRestorePersonalDetails(qint32, const QString&) override
        {
            return Made("RestorePersonalDetails");
        }
        ISerixServerProcessMessagePtr CallSavePatientAnonymousDetails(TAnonymousPatientDetailsContainer&,
                                                                      TInternetPersonalDetails&) override
        {
            return Made("SavePatientAnonymousDetails");
        }
        ISerixServerProcessMessagePtr CallSaveSpirometryRecord(TSpirometryRecordContainer&) override
        {
            return Made("SaveSpirometryRecord");
        }
        TFakeServerClient& FOwner;
    };

    // Null is enough here because TRuns::Create ignores the proxy it is given.
    struct TProxies : ISerixServerProxies {
        ISerixServerCreateProxyPtr CreateServiceAuthenticationProxy() override { return nullptr; }
        ISerixServerCreateProxyPtr CreateServiceSerixProxy() override { return nullptr; }
        // Null too, not an object that does nothing; the list calls above take the transfer
        // without touching it.
        ITransferTSerixOpenFilesPtr CreateTransferTSerixOpenFilesDoNothing() override { return nullptr; }
    };

    struct TRun : ISerixServerAsyncCall {
        // The answer is a copy: changing the owner's `answer` afterwards affects only runs created
        // later. Sharing the processor keeps it alive as long as the run.
        TRun(TAnswer answer, std::shared_ptr<IProcessUserMessage> processor)
            : FAnswer(std::move(answer)), FProcessor(std::move(processor))
        {
        }
        // Runs the answer at once in the caller's thread and returns when it is done, with no
        // waiting window. The processor must not be null and the answer not empty; an exception
        // from the answer passes on to the caller and leaves FSucceeded unchanged.
        void Execute(QWidget*) override { FSucceeded = FAnswer(*FProcessor); }
        // False until Execute has run, the same as after a failed call.
        bool GetSucceeded() const override { return FSucceeded; }
        // Together with the empty text below this says that the server sent the user nothing; what
        // a test wants reported goes through the processor.
        bool GetServerMessageShown() const override { return false; }
        QString GetMessageForUser() const override { return QString(); }
        TAnswer FAnswer;
        std::shared_ptr<IProcessUserMessage> FProcessor;
        bool FSucceeded = false;
    };

    struct TRuns : ISerixServerAsyncCalls {
        explicit TRuns(TFakeServerClient& owner) : FOwner(owner) {}
        // The call object is ignored, so an answer that should differ by call has to look at the
        // owner's `calls`, for instance whether its last entry is "SaveSpirometryRecord".
        std::unique_ptr<ISerixServerAsyncCall> Create(std::shared_ptr<IProcessUserMessage> processor,
                                                      ISerixServerCreateProxyPtr,
                                                      ISerixServerProcessMessagePtr, ISerixServerChannel*,
                                                      ISerixServerMessage*) override
        {
            return std::make_unique<TRun>(FOwner.answer, std::move(processor));
        }
        TFakeServerClient& FOwner;
    };

    // SetServices keeps nothing, so the getters answer null even after it was called.
    struct TLocator : ISerixServerServiceLocator {
        void SetServices(ISerixServerChannel*, ISerixServerMessage*, ISerixServerMessage*,
                         ISerixServerChannel*) override
        {
        }
        ISerixServerChannel* GetChannel() const override { return nullptr; }
        ISerixServerMessage* GetMessage() const override { return nullptr; }
        ISerixServerChannel* GetSOAPChannel() const override { return nullptr; }
        ISerixServerMessage* GetSOAPMessage() const override { return nullptr; }
        ISerixServerChannel* GetChannelForFormat(const QString&) const override { return nullptr; }
        ISerixServerMessage* GetMessageForFormat(const QString&) const override { return nullptr; }
    };

    std::shared_ptr<TCalls> FCalls;
    std::shared_ptr<TProxies> FProxies;
    std::shared_ptr<TRuns> FRuns;
    std::shared_ptr<TLocator> FLocator;
    // The slots stand after the objects they are given because members are built in order of
    // declaration; above them, they would be handed pointers not yet built. On destruction the
    // order is reversed and the slots go first.
    TScopedService<ISerixServerCalls> FCallsSlot;
    TScopedService<ISerixServerProxies> FProxiesSlot;
    TScopedService<ISerixServerAsyncCalls> FRunsSlot;
    TScopedService<ISerixServerServiceLocator> FLocatorSlot;
};
