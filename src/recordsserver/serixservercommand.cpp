/*
 * Turns the command line into one of three jobs: serving records over HTTP, preparing a local
 * server for SXutil, or managing accounts. RunSerixServerCommand lays the given options over the
 * settings file and hands the merged settings to UserCommand, LocalSetup or Serve, whose result
 * becomes the exit status. Messages for people go through Say to standard error, which leaves
 * standard output to the help text, the options from local-setup and the listening line from
 * serve. Each job opens the store itself, after checking its own arguments. While serving,
 * SignalPipe carries a stop signal from the handler to the event loop.
 */
#include "serixservercommand.h"

#include "SXCom.h"
#include "serix_Intf.h"
#include "serixhttpserver.h"
#include "serixserverpasswords.h"
#include "serixserverservice.h"
#include "serixserversettings.h"
#include "serixserverstore.h"
#include "sxsettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace
{
// OnSignal writes to end 1 and the notifier in Serve watches end 0. Both stay -1 until Serve has
// made the pair, and the handlers are installed after that.
int SignalPipe[2] = {-1, -1};

// A signal handler may call very few functions, so this one makes a single write() and touches
// nothing of Qt. The value of the byte has no meaning; its arrival wakes the event loop, which
// then quits in the normal way.
void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

// Also serves as the log function of the HTTP server. The temporary made for qPrintable lives
// until the end of the whole statement, so its pointer stays good during fputs.
void Say(const QString& text)
{
    std::fputs(qPrintable(text + '\n'), stderr);
    std::fflush(stderr);
}

// One line of the terminal with the echo off.
std::optional<QString> ReadHidden(const QString& prompt)
{
    std::fputs(qPrintable(prompt), stderr);
    std::fflush(stderr);
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    // Clears the echo bit alone, so that line editing and the Enter key go on working as the user
    // has them.
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::string line;
    const bool ok = bool(std::getline(std::cin, line));
    // Restored before the result is looked at, so that end of input leaves the terminal echoing
    // again too.
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The Enter that was typed did not show, so the cursor still stands on the prompt's line.
    std::fputs("\n", stderr);
    if (!ok)
        return std::nullopt;
    return QString::fromStdString(line);
}

// The new password: typed twice on a terminal, else one line of standard input.
std::optional<QString> ReadNewPassword(bool fromStandardInput)
{
    QString password;
    // Input from a pipe takes the other branch even without --password-stdin, and is then read
    // once, with no prompt and no second entry.
    if (!fromStandardInput && isatty(STDIN_FILENO)) {
        const std::optional<QString> first = ReadHidden(QStringLiteral("Password: "));
        // End of input at the first prompt skips the second one; the function then returns without
        // a message of its own.
        const std::optional<QString> second =
            first ? ReadHidden(QStringLiteral("The password again: ")) : std::nullopt;
        if (!first || !second)
            return std::nullopt;
        if (*first != *second) {
            Say(QStringLiteral("serixserver: the two passwords differ."));
            return std::nullopt;
        }
        password = *first;
    } else {
        std::string line;
        if (!std::getline(std::cin, line)) {
            Say(QStringLiteral("serixserver: no password on standard input."));
            return std::nullopt;
        }
        password = QString::fromStdString(line);
        // A line from a file with CRLF ends would otherwise carry the carriage return into the
        // hash, and the password typed at log-on would not match.
        if (password.endsWith('\r'))
            password.chop(1);
    }
    // Tested after both ways of reading. A piped "\r\n" gives "\r", is cut to nothing above and is
    // refused here.
    if (password.isEmpty()) {
        Say(QStringLiteral("serixserver: an empty password is refused."));
        return std::nullopt;
    }
    return password;
}

// The service hashes the bytes it deciphers from a log-on, so the bytes hashed here must be the
// same ones or the stored hash will not match.
QByteArray DigestBytes(const QString& password)
{
    return LoginPasswordDigest(password).toLatin1();
}

// Leaves value alone and returns true when the option is absent, so the default or the number from
// the settings file stands. False means that a message was printed and value is unchanged; for
// example --port 70000 fails against the range 0 to 65535.
bool ReadInteger(const QCommandLineParser& parser, const QString& name, int low, int high, int& value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // Text such as "12x" or a number too large for an int clears ok, so it is refused rather than
    // cut short.
    const int number = parser.value(name).toInt(&ok);
    if (!ok || number < low || number > high) {
        Say(QStringLiteral("serixserver: --%1 must be a number from %2 to %3.").arg(name).arg(low).arg(high));
        return false;
    }
    value = number;
    return true;
}

// A configured database is returned untouched, since it may be a PostgreSQL address and not a
// path. For the default file the folder is made first.
QString DatabaseFile(const TSerixServerSettings& settings)
{
    if (!settings.Database.isEmpty())
        return settings.Database;
    const QString file = DefaultSerixServerDatabase();
    const QString folder = QFileInfo(file).absolutePath();
    QDir().mkpath(folder);
    // Done on each call and not just when the folder is new, so the wider rights of an existing
    // folder are narrowed as well.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return file;
}

// Returns 2 for a wrong command line, 1 when the request cannot be met and 0 when it is done. The
// words, the address and the iterations are checked before the store is opened, so a mistyped
// command does not touch the database.
int UserCommand(const QCommandLineParser& parser, const QStringList& words,
                const TSerixServerSettings& settings)
{
    if (words.size() != 3 || (words[1] != "add" && words[1] != "passwd" && words[1] != "remove")) {
        Say(QStringLiteral("usage: serixserver user add|passwd|remove EMAIL"));
        return 2;
    }
    const QString email = words[2].trimmed();
    if (email.isEmpty() || !email.contains('@')) {
        Say(QStringLiteral("serixserver: that is not an e-mail address."));
        return 2;
    }
    int iterations = DefaultPasswordIterations;
    if (!ReadInteger(parser, QStringLiteral("iterations"), 1, 100000000, iterations))
        return 2;
    TSerixServerStore store(DatabaseFile(settings), settings.DatabasePassword);

    if (words[1] == "remove") {
        if (!store.RemoveAccount(email)) {
            Say(QStringLiteral("serixserver: there is no account of that e-mail address."));
            return 1;
        }
        Say(QStringLiteral("serixserver: the account was removed."));
        return 0;
    }
    // Looked up before the password is asked for, so nobody types one for a command that is then
    // refused.
    const bool known = store.FindAccount(email).has_value();
    if (words[1] == "add" && known) {
        Say(QStringLiteral("serixserver: an account of that e-mail address exists already."));
        return 1;
    }
    if (words[1] == "passwd" && !known) {
        Say(QStringLiteral("serixserver: there is no account of that e-mail address."));
        return 1;
    }
    const std::optional<QString> password = ReadNewPassword(parser.isSet(QStringLiteral("password-stdin")));
    if (!password)
        return 1;
    // A fresh salt for passwd as well as add, so setting the same password again gives another
    // hash.
    const QByteArray salt = NewPasswordSalt();
    const QByteArray hash = HashLoginDigest(DigestBytes(*password), salt, iterations);
    if (words[1] == "passwd") {
        // Salt, iterations and hash change together, because the hash can be checked only with the
        // two values it was made from. Accounts may therefore differ in their iterations.
        store.SetPassword(email, salt, iterations, hash);
        Say(QStringLiteral("serixserver: the password was changed."));
        return 0;
    }
    TSerixAccount account;
    account.Email = email;
    account.Name = parser.value(QStringLiteral("name"));
    // Tests whether the option was given, not whether it is empty: --roles with an empty value
    // stores no roles, while leaving it out stores "user".
    account.Roles = parser.isSet(QStringLiteral("roles")) ? parser.value(QStringLiteral("roles"))
                                                          : QStringLiteral("user");
    account.Salt = salt;
    account.Iterations = iterations;
    account.Hash = hash;
    // The centre decides which records and patients the account can reach, since the service looks
    // them up by centre.
    const QString centre = parser.isSet(QStringLiteral("centre")) ? parser.value(QStringLiteral("centre"))
                                                                  : QStringLiteral("Default");
    const qint32 id = store.AddAccount(account, centre);
    Say(QStringLiteral("serixserver: account %1 was made.").arg(id));
    return 0;
}

// The server's certificate (with the chain after it) and its private key, from PEM files.
std::optional<QSslConfiguration> LoadTls(const QString& certFile, const QString& keyFile)
{
    // The first certificate must be the server's own, followed by the ones that vouch for it. A
    // missing file gives an empty list too and ends with the same message.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certFile, QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull()) {
        Say(QStringLiteral("serixserver: %1 holds no PEM certificate.").arg(certFile));
        return std::nullopt;
    }
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly)) {
        Say(QStringLiteral("serixserver: cannot read the key file %1.").arg(keyFile));
        return std::nullopt;
    }
    const QByteArray pem = file.readAll();
    QSslKey key;
    // QSslKey must be told the algorithm and gives a null key when it does not fit, so they are
    // tried in turn. An EC key fails as RSA and is taken on the second round.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        key = QSslKey(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    // No pass phrase is handed to QSslKey, so an encrypted key stays null and ends here too.
    if (key.isNull()) {
        Say(QStringLiteral("serixserver: %1 holds no PEM private key without a pass phrase.").arg(keyFile));
        return std::nullopt;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    // Concerns the certificates of clients, which are not asked for; users prove themselves by
    // e-mail address and password.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

// Whether something accepts connections at the address within two seconds.
bool Answers(const QString& host, quint16 port)
{
    // The waiting call works without a running event loop, which LocalSetup needs because it runs
    // before any exec().
    QTcpSocket socket;
    socket.connectToHost(host, port);
    const bool connected = socket.waitForConnected(2000);
    socket.abort();
    return connected;
}

// A terminal shows the prompt, while piped input is read silently, so a program can send the
// address and the password twice as three lines. An empty line gives an empty text; nullopt means
// the end of input.
std::optional<QString> ReadLine(const QString& prompt, bool hidden)
{
    if (hidden && isatty(STDIN_FILENO))
        return ReadHidden(prompt);
    if (isatty(STDIN_FILENO)) {
        std::fputs(qPrintable(prompt), stderr);
        std::fflush(stderr);
    }
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    QString text = QString::fromStdString(line);
    if (text.endsWith('\r'))
        text.chop(1);
    return text;
}

// The local server of SXutil's records-server address: exits 3 when that address is not a plain one of
// this computer, 4 when something answers there already. Otherwise makes the database and, when it has
// no account, one account from the e-mail address and password asked for; then writes the options of
// `serve` for that address to standard output.
int LocalSetup(const TSerixServerSettings& settings)
{
    QString address;
    {
        // The inner block destroys the settings objects as soon as the address is copied out,
        // before the user is asked anything.
        TProgramInformation store(SettingsFileName());
        TProgramOptions options(&store);
        address = options.Getwebserviceurl().trimmed();
    }
    const QUrl url(address, QUrl::StrictMode);
    QString host = url.host();
    QHostAddress listen;
    // "localhost" is the one name understood. Other hosts must be numeric, as setAddress looks up
    // no names; a name such as "mypc" leaves listen null and leads to exit 3.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        listen = QHostAddress(QHostAddress::LocalHost);
    else
        listen.setAddress(host);
    QString path = url.path();
    const bool bin = path.endsWith(QLatin1String("/BIN"), Qt::CaseInsensitive);
    // An https address is refused as well, because the options written at the end name no
    // certificate.
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 ||
        listen.isNull() || !listen.isLoopback() || !bin) {
        Say(QStringLiteral("serixserver: the records-server address %1 is not a server of this computer; "
                           "no local server is set up.")
                .arg(address));
        return 3;
    }
    const quint16 port = quint16(url.port(80));
    // Takes off "/BIN", whose presence was checked above, as --base wants the path before it.
    // "/serix/BIN" gives "/serix"; "/BIN" gives an empty path, which becomes "/".
    path.chop(4);
    if (path.isEmpty())
        path = QStringLiteral("/");
    // Asked before the store is opened, so the database of a server that is already running is
    // left alone.
    if (Answers(listen.toString(), port)) {
        Say(QStringLiteral("serixserver: a server answers at %1 already; it is used as it is.").arg(address));
        return 4;
    }

    TSerixServerStore store(DatabaseFile(settings), settings.DatabasePassword);
    // Once an account exists nothing is asked and just the options are written, so the command can
    // be run again before each start.
    if (!store.HasAccounts()) {
        Say(QStringLiteral("The records server on this computer has no account yet. Make one, and log on "
                           "with it in SXutil."));
        const std::optional<QString> email = ReadLine(QStringLiteral("E-mail address: "), false);
        // The test for a missing value has to come first, since the other two dereference it.
        if (!email || !email->contains('@') || email->trimmed().isEmpty()) {
            Say(QStringLiteral("serixserver: that is not an e-mail address."));
            return 1;
        }
        const std::optional<QString> first = ReadLine(QStringLiteral("Password: "), true);
        const std::optional<QString> second =
            first ? ReadLine(QStringLiteral("The password again: "), true) : std::nullopt;
        if (!first || !second) {
            Say(QStringLiteral("serixserver: no password was given."));
            return 1;
        }
        if (*first != *second) {
            Say(QStringLiteral("serixserver: the two passwords differ."));
            return 1;
        }
        if (first->isEmpty()) {
            Say(QStringLiteral("serixserver: an empty password is refused."));
            return 1;
        }
        TSerixAccount account;
        account.Email = email->trimmed();
        account.Roles = QStringLiteral("user");
        account.Salt = NewPasswordSalt();
        account.Iterations = DefaultPasswordIterations;
        // Needs the salt and iterations set just above; hashing before them would use values that
        // the account does not keep.
        account.Hash = HashLoginDigest(DigestBytes(*first), account.Salt, account.Iterations);
        const qint32 id = store.AddAccount(account, QStringLiteral("Default"));
        Say(QStringLiteral("serixserver: account %1 was made.").arg(id));
    }
    std::fputs(
        qPrintable(
            QStringLiteral("--listen %1 --port %2 --base %3\n").arg(listen.toString()).arg(port).arg(path)),
        stdout);
    std::fflush(stdout);
    return 0;
}

// Checks the address and TLS options first, then sets the keys, opens the store, listens,
// announces the address and runs the event loop until a signal or a quit. Wrong options return 2
// and failures to start return 1.
int Serve(TSerixServerSettings settings)
{
    QHostAddress address;
    if (settings.Listen.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!address.setAddress(settings.Listen)) {
        Say(QStringLiteral("serixserver: %1 is not an address to listen on.").arg(settings.Listen));
        return 2;
    }
    const bool tls = !settings.TlsCert.isEmpty() && !settings.TlsKey.isEmpty();
    // Log-on digests, records and backups cross the network only encrypted.
    if (!address.isLoopback() && !tls) {
        Say(QStringLiteral(
                "serixserver: refusing to listen on %1 without TLS (give --tls-cert and --tls-key).")
                .arg(settings.Listen));
        return 1;
    }
    // True when exactly one of the two is given. Beyond loopback the test above has already
    // refused that case, so this one speaks for loopback addresses.
    if (settings.TlsCert.isEmpty() != settings.TlsKey.isEmpty()) {
        Say(QStringLiteral("serixserver: give both --tls-cert and --tls-key, or neither."));
        return 2;
    }
    QSslConfiguration tlsConfiguration;
    if (tls) {
        const std::optional<QSslConfiguration> loaded = LoadTls(settings.TlsCert, settings.TlsKey);
        if (!loaded)
            return 1;
        tlsConfiguration = *loaded;
    }

    // Starts from the current set and replaces three keys, so whatever else it holds is kept. This
    // comes before listening, so that no request is handled under the earlier keys.
    TSerixSecrets secrets = SerixSecrets();
    secrets.LoginKey = settings.Secrets.LoginKey;
    secrets.RecordsKey = settings.Secrets.RecordsKey;
    secrets.AnonymousDetailsKey = settings.Secrets.AnonymousDetailsKey;
    SetSerixSecrets(secrets);

    // The service is built on the store and the server on the service. Locals are destroyed in
    // reverse order, so the server goes first and the store last.
    TSerixServerStore store(DatabaseFile(settings), settings.DatabasePassword);
    TSerixServerService service(store, settings);
    TSerixHttpServer server(service, settings.Base, [](const QString& line) { Say(line); });
    // Returns the port really in use, which matters when --port 0 lets the system pick one; 0
    // stands for failure. A null configuration means plain HTTP.
    const quint16 port = server.Listen(address, quint16(settings.Port), tls ? &tlsConfiguration : nullptr);
    if (port == 0) {
        Say(QStringLiteral("serixserver: cannot listen on %1 port %2.")
                .arg(settings.Listen)
                .arg(settings.Port));
        return 1;
    }
    // An IPv6 address needs brackets in a URL, as in [::1]:8080, or its colons would run into the
    // one before the port.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + address.toString() + ']'
                                                                             : address.toString();
    QString base = settings.Base;
    // A base of "/" becomes empty and "/serix/" becomes "/serix", so the printed URL has no slash
    // at its end.
    while (base.endsWith('/'))
        base.chop(1);
    const QString url = QStringLiteral("%1://%2:%3%4").arg(tls ? "https" : "http", host).arg(port).arg(base);
    std::fputs(qPrintable(QStringLiteral("serixserver listening on ") + url + '\n'), stdout);
    std::fflush(stdout);

    if (!settings.ReadyFile.isEmpty()) {
        // QSaveFile puts the file in place on commit, so a program waiting for it does not read
        // half an address. It is written after Listen has succeeded.
        QSaveFile ready(settings.ReadyFile);
        if (!ready.open(QIODevice::WriteOnly) || ready.write((url + '\n').toUtf8()) < 0 || !ready.commit()) {
            Say(QStringLiteral("serixserver: cannot write the ready file %1.").arg(settings.ReadyFile));
            return 1;
        }
    }

    // The pair is made before the handlers are installed, since they write to it. If it cannot be
    // made, both signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) == 0) {
        auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &server);
        QObject::connect(notifier, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
        std::signal(SIGTERM, OnSignal);
        std::signal(SIGINT, OnSignal);
    }
    // Writing to a connection that the client has closed would otherwise end the whole process;
    // with the signal ignored, just that write fails.
    std::signal(SIGPIPE, SIG_IGN);
    const int status = QCoreApplication::exec();
    // Removed on a normal stop, so that a file left from this run does not announce a server that
    // is gone.
    if (!settings.ReadyFile.isEmpty())
        QFile::remove(settings.ReadyFile);
    Say(QStringLiteral("serixserver: stopped."));
    return status;
}
} // namespace

int RunSerixServerCommand()
{
    // Whatever the server writes (database, its journal, the ready file) is its owner's alone.
    ::umask(077);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Serix records server."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("serve, local-setup, or user add|passwd|remove EMAIL"));
    // An entry without a value name, such as password-stdin, is a plain switch. The parser knows
    // one list for all commands, so an option that a command does not read is accepted and has no
    // effect.
    const QList<QCommandLineOption> options = {
        {QStringLiteral("settings"), QStringLiteral("The settings file."), QStringLiteral("file")},
        {QStringLiteral("listen"), QStringLiteral("The address to listen on (loopback, or any with TLS)."),
         QStringLiteral("address")},
        {QStringLiteral("port"), QStringLiteral("The port; 0 picks one."), QStringLiteral("port")},
        {QStringLiteral("base"), QStringLiteral("The base path of the service."), QStringLiteral("path")},
        {QStringLiteral("database"),
         QStringLiteral("The SQLite database file, or postgresql://[USER@][HOST][:PORT]/DATABASE."),
         QStringLiteral("file|address")},
        {QStringLiteral("tls-cert"), QStringLiteral("The PEM file of the server's certificate."),
         QStringLiteral("file")},
        {QStringLiteral("tls-key"), QStringLiteral("The PEM file of the certificate's private key."),
         QStringLiteral("file")},
        {QStringLiteral("idle"), QStringLiteral("Seconds after which an unused session ends."),
         QStringLiteral("seconds")},
        {QStringLiteral("ready-file"), QStringLiteral("Written with the address once listening."),
         QStringLiteral("file")},
        {QStringLiteral("name"), QStringLiteral("The account's name."), QStringLiteral("name")},
        {QStringLiteral("centre"), QStringLiteral("The account's centre."), QStringLiteral("centre")},
        {QStringLiteral("roles"), QStringLiteral("The account's roles."), QStringLiteral("roles")},
        {QStringLiteral("password-stdin"),
         QStringLiteral("Read the password from a line of standard input.")},
        {QStringLiteral("iterations"), QStringLiteral("PBKDF2 iterations of the password hash."),
         QStringLiteral("count")},
    };
    parser.addOptions(options);
    // parse() is used because process() would print and exit by itself; here the caller gets the
    // status back. Help is therefore handled by hand, before the command word is required.
    if (!parser.parse(QCoreApplication::arguments())) {
        Say(QStringLiteral("serixserver: ") + parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty() || (words[0] != "serve" && words[0] != "user" && words[0] != "local-setup")) {
        Say(QStringLiteral(
            "usage: serixserver serve | local-setup | user add|passwd|remove EMAIL (--help for "
            "the options)"));
        return 2;
    }

    try {
        const QString settingsFile = parser.isSet(QStringLiteral("settings"))
                                         ? parser.value(QStringLiteral("settings"))
                                         : DefaultSerixServerSettingsFile();
        // Read before the options are applied, so that an option on the command line wins over the
        // file.
        TSerixServerSettings settings = LoadSerixServerSettings(settingsFile);
        if (parser.isSet(QStringLiteral("listen")))
            settings.Listen = parser.value(QStringLiteral("listen"));
        // The ranges apply to the options, not to numbers from the file. The upper limit of idle
        // is 365 days, 31536000 seconds.
        if (!ReadInteger(parser, QStringLiteral("port"), 0, 65535, settings.Port) ||
            !ReadInteger(parser, QStringLiteral("idle"), 1, 365 * 86400, settings.IdleSeconds))
            return 2;
        if (parser.isSet(QStringLiteral("base")))
            settings.Base = parser.value(QStringLiteral("base"));
        if (parser.isSet(QStringLiteral("database")))
            settings.Database = parser.value(QStringLiteral("database"));
        if (parser.isSet(QStringLiteral("tls-cert")))
            settings.TlsCert = parser.value(QStringLiteral("tls-cert"));
        if (parser.isSet(QStringLiteral("tls-key")))
            settings.TlsKey = parser.value(QStringLiteral("tls-key"));
        if (parser.isSet(QStringLiteral("ready-file")))
            settings.ReadyFile = parser.value(QStringLiteral("ready-file"));
        // "serix" becomes "/serix" and an empty base becomes "/". Serve joins the base directly to
        // the port in its URL and relies on that slash.
        if (!settings.Base.startsWith('/'))
            settings.Base.prepend('/');

        if (words[0] == "user")
            return UserCommand(parser, words, settings);
        if (words.size() != 1) {
            Say(QStringLiteral("usage: serixserver serve | local-setup"));
            return 2;
        }
        return words[0] == "local-setup" ? LocalSetup(settings) : Serve(settings);
    } catch (const Exception& error) {
        Say(error.Message());
        return 1;
    }
}
