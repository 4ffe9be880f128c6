// sxscript [--server URL] [--email ADDRESS] SCRIPT: runs a test script and writes every line of the
// runner to standard output, then the verdict; exits 0 when every test passed, 1 when one failed and 2
// when the script could not be run.
//
// The server calls go to URL (the binary address, ending in "/bin"), or to the program's default address.
// With an e-mail address sxscript first logs on to the server, as a person logs on in SXutil before
// running a script: the password is read from standard input (not echoed at a terminal) and kept no
// longer than the log-on takes. Without one the server calls run without a session.

#include "SXCom.h"
#include "SerixServerCallServices.h"
#include "SerixServerChannels.h"
#include "ServiceRegistry.h"
#include "sxheap.h"
#include "sxmessagebox.h"
#include "uRunTestScript.h"
#include "uSerixServerMessages.h"
#include "uiusermessageprocessor.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace
{
class TProcessMessageToStream : public TProcessUserMessage
{
public:
    explicit TProcessMessageToStream(QTextStream& out) : FOut(out) {}
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override
    {
        if (!title.isEmpty())
            FOut << title << ": ";
        FOut << text;
        if (!link.isEmpty())
            FOut << " (" << link << ")";
        FOut << '\n';
        FOut.flush();
    }

private:
    QTextStream& FOut;
};

// One line of standard input; at a terminal it is not echoed.
QString ReadPassword()
{
    const bool terminal = ::isatty(STDIN_FILENO);
    termios shown{};
    if (terminal) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &shown);
        termios hidden = shown;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    char* line = nullptr;
    std::size_t room = 0;
    ssize_t length = ::getline(&line, &room, stdin);
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
        std::fputs("\n", stderr);
    }
    if (length < 0)
        length = 0;
    if (length > 0 && line[length - 1] == '\n')
        --length;
    if (length > 0 && line[length - 1] == '\r')
        --length;
    const QString password = QString::fromUtf8(line, length);
    if (line)
        explicit_bzero(line, room);
    std::free(line);
    return password;
}

int Usage()
{
    QTextStream(stderr) << "usage: sxscript [--server URL] [--email ADDRESS] SCRIPT\n";
    return 2;
}

// TCallLogin over the binary channel and message; its messages go to the processor.
bool LogOn(const QString& email, const std::shared_ptr<IProcessUserMessage>& processor)
{
    ISerixServerServiceLocator* locator = GetService<ISerixServerServiceLocator>();
    ISerixServerAsyncCalls* runs = GetService<ISerixServerAsyncCalls>();
    QString password = ReadPassword();
    auto call = std::make_shared<TCallLogin>(email, password, SerixLoginVersion);
    password.fill(u'\0');
    password.clear();
    std::unique_ptr<ISerixServerAsyncCall> run =
        runs->Create(processor, std::make_shared<TServiceAuthenticationProxy>(), std::move(call),
                     locator->GetChannel(), locator->GetMessage());
    run->Execute(nullptr);
    return run->GetSucceeded();
}
} // namespace

int main(int argc, char* argv[])
{
    // A script builds and frees records and scores of many thousand small objects at a time.
    PrepareBatchHeap(std::size_t(32) << 20);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    QString server;
    QString email;
    while (args.size() > 1) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--server"))
            server = args.takeFirst();
        else if (option == QLatin1String("--email"))
            email = args.takeFirst();
        else
            return Usage();
    }
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return Usage();

    // Nobody can answer a message box here: it is written to standard error.
    SetMessageBoxPresenter([](const QString& caption, const QString& text, unsigned flags) {
        QTextStream(stderr) << caption << ": " << text << '\n';
        return DefaultAnswer(flags);
    });
    RegisterSerixServerCallServices();
    const auto unregister = qScopeGuard([] { UnregisterSerixServerCallServices(); });
    TSerixServerChannels channels;
    if (!channels.ConfigureServerChannels(server.isEmpty() ? ProgramOptions().Getwebserviceurl() : server))
        return 2;

    const auto processor = std::make_shared<TProcessMessageToStream>(out);
    if (!email.isEmpty() && !LogOn(email, processor)) {
        QTextStream(stderr) << "sxscript: could not log on to the records server\n";
        return 2;
    }
    bool success = false;
    {
        TRunTestScript runner;
        success = runner.Run(args.first(), *processor);
    }
    out << (success ? "Tests run successfully." : "One or more tests failed.") << '\n';
    return success ? 0 : 1;
}
