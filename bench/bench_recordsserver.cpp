// The records server under the client: serixserver on a temporary SQLite file (with
// SX_BENCH_DATABASE=postgres on a PostgreSQL database of the test cluster, which
// `scripts/pgcluster.sh start build/pgcluster.state` starts), logged on once; calls through the
// synchronous proxies, and the upload and download of a 24-month record of eight readings a day.

#include "benchrecord.h"
#include "serixserverprocess.h"

#include "Demographic.h"
#include "SXCom.h"
#include "SerixServerChannels.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "serix_Async.h"
#include "uSerixServerMessages.h"
#include "userixservercallasync.h"
#include "uusermessagestoreinmemory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>

namespace
{
// The server process with one channel and one message, shared by all the benchmarks so that the
// log-on holds for each of them. The server is declared first and so destroyed last, after the
// channel that talks to it.
struct TBenchServer {
    TSerixServerProcess Server;
    QTemporaryDir Home;
    TSerixServerHTTPChannel Channel;
    TSerixServerMessage Message{TSerixServerFormat::Binary};

    TBenchServer()
    {
        // Without a server or a log-on there is nothing to measure, so both failures end the
        // process.
        if (!Server.Error().isEmpty())
            qFatal("%s", qPrintable(Server.Error()));
        // The data folder and the personal details file are moved into the temporary folder before
        // the first call, which keeps the benchmark's entries out of the user's own files.
        qputenv("XDG_DATA_HOME", Home.path().toLocal8Bit());
        const QString details = Home.filePath(QStringLiteral("details.spd"));
        ProgramOptions().Setpersonaldetailsfilename(details);
        SetPersonalDetailsFileName(details);
        Channel.SetTargetUrl(Server.BinUrl());
        Message.OnReadFromStream = SerixServerPreProcessMessage;
        // The log-on goes to the authentication service, so it names its own proxy factory; the
        // later calls leave it out and get the default.
        if (!Run(std::make_shared<TCallLogin>(Server.Options().Email, Server.Options().Password, 2),
                 std::make_shared<TServiceAuthenticationProxy>()))
            qFatal("the log-on failed");
    }
    // Runs one call to its end and tells whether it succeeded. Each call has its own message
    // store, which is dropped on return, so a caller learns of a failure only through the result.
    bool Run(ISerixServerProcessMessagePtr call, ISerixServerCreateProxyPtr factory = nullptr)
    {
        auto store = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("bench"));
        TSerixServerAsyncCall run(store, &Message, &Channel, std::move(call),
                                  factory ? factory : std::make_shared<TServiceSerixProxy>());
        run.Execute(nullptr);
        return run.GetSucceeded();
    }
};

// Starts the server and logs on at the first call; later calls return the same object. The
// application is the earlier static, so it exists before the server is started and outlives it.
TBenchServer& Bench()
{
    static int argc = 1;
    static char name[] = "bench_recordsserver";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    // Has to come before the static below, because the server is already running once that is
    // constructed.
    if (qgetenv("SX_BENCH_DATABASE") == "postgres")
        qputenv("SX_TEST_DATABASE", "postgres");
    static TBenchServer bench;
    return bench;
}

void BM_Responding(benchmark::State& state)
{
    // Fetched before the loop, so starting the server and logging on are not part of the time.
    TBenchServer& bench = Bench();
    Tservicelogin_Proxy proxy(&bench.Message, &bench.Channel);
    for (auto _ : state)
        benchmark::DoNotOptimize(proxy.responding());
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SearchByCurrentUser(benchmark::State& state)
{
    TBenchServer& bench = Bench();
    Tserviceserix_Proxy proxy(&bench.Message, &bench.Channel);
    for (auto _ : state) {
        std::unique_ptr<tserixopenfiles> records;
        Tserviceserix_Proxy::TSays says;
        if (!proxy.searchbycurrentuser(records, says))
            state.SkipWithError("the search failed");
    }
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Fills and uploads a 24-month record and returns the ID the call reports, or 0 when the call
// fails; callers treat anything not above 0 as a failure.
qint32 UploadedRecord(TSpirometryRecordContainer& container)
{
    FillBenchRecord(container.GetRecord(), 24);
    container.GetRecord()->GetDemographic()->SetFamilyName(QStringLiteral("Bench"));
    container.GetRecord()->SetNeedsSaving(true);
    // Kept in a variable because the ID is read from the call object after Run has finished with
    // it.
    auto call = std::make_shared<TCallSaveSpirometryRecord>(container);
    return Bench().Run(call) ? call->GetReplacedRecordID() : 0;
}

void BM_UploadRecord24Months(benchmark::State& state)
{
    TBenchServer& bench = Bench();
    TSpirometryRecordContainer container;
    // An error set before the loop makes the library run no pass of it. This first upload also
    // means that the timed ones save a record that has been uploaded before.
    if (UploadedRecord(container) <= 0)
        state.SkipWithError("the first upload failed");
    for (auto _ : state) {
        // Marked again for each pass, so every upload starts with a record that needs saving,
        // whatever the last one did to the flag.
        container.GetRecord()->SetNeedsSaving(true);
        if (!bench.Run(std::make_shared<TCallSaveSpirometryRecord>(container)))
            state.SkipWithError("the upload failed");
    }
}

void BM_DownloadRecord24Months(benchmark::State& state)
{
    TBenchServer& bench = Bench();
    TSpirometryRecordContainer uploaded;
    const qint32 id = UploadedRecord(uploaded);
    TInternetPersonalDetails details;
    details.SetInternetRecordID(id);
    TProcessUserMessagesStoreInMemory messages(QStringLiteral("bench"));
    // The download works from the details entry found under the uploaded ID, so the upload comes
    // first, and no entry is looked up when it gave no ID.
    if (id <= 0 || !LoadPersonalDetailsEntry(details, messages))
        state.SkipWithError("the upload failed");
    for (auto _ : state) {
        TSpirometryRecordContainer opened;
        if (!bench.Run(std::make_shared<TCallOpenSpirometryRecord>(details, opened)))
            state.SkipWithError("the download failed");
    }
}
} // namespace

// Much of each call is spent waiting for another process, which this process's CPU time leaves
// out. Real time counts it, and the calls/s rates are then taken over real time too.
BENCHMARK(BM_Responding)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SearchByCurrentUser)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UploadRecord24Months)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DownloadRecord24Months)->Unit(benchmark::kMillisecond)->UseRealTime();
