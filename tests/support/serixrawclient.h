#pragma once
// A raw client of the records server for tests: requests encoded by the wire codec, posted over a bare
// HTTP connection, replies decoded by the codec (faults raise as they would in the program).

#include "rawhttp.h"
#include "serixsecrets.h"
#include "serixwire.h"
#include "vornencryption.h"

#include <QBuffer>

class TSerixRawClient
{
public:
    TSerixRawClient(quint16 port, QByteArray basePath, QUuid clientId = QUuid::createUuid())
        : ClientId(clientId), FPort(port), FBasePath(std::move(basePath))
    {
    }

    QUuid ClientId;

    TRawHttpReply Post(QAnyStringView service, QAnyStringView operation, const TSerixValues& ins,
                       TSerixFormat format = TSerixFormat::Bin) const
    {
        const TSerixOperation& op = SerixOperation(service, operation);
        return RawHttpPost(FPort, FBasePath + '/' + SerixWire::PathSegment(format).toLatin1(),
                           SerixWire::ContentType(format), EncodeSerixRequest(op, ClientId, ins));
    }

    // The out-parameters; a fault raises.
    TSerixValues Call(QAnyStringView service, QAnyStringView operation, const TSerixValues& ins = {},
                      TSerixFormat format = TSerixFormat::Bin) const
    {
        const TSerixOperation& op = SerixOperation(service, operation);
        const TRawHttpReply reply = Post(service, operation, ins, format);
        if (reply.Status == 0)
            throw Exception(QStringLiteral("no answer"));
        if (op.OneWay())
            return {};
        return DecodeSerixReply(op, reply.Body);
    }
    TSerixValues Serix(QAnyStringView operation, const TSerixValues& ins = {}) const
    {
        return Call("serviceserix", operation, ins);
    }

    // The enciphered login digest of a password.
    static QByteArray LoginPassword(const QString& password)
    {
        QByteArray digest = LoginPasswordDigest(password).toLatin1();
        return Encipher(digest, LoginPassPhrase());
    }
    static QByteArray Encipher(QByteArray plain, const QString& passPhrase)
    {
        QBuffer in(&plain);
        in.open(QIODevice::ReadOnly);
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        EncryptStream(in, out, passPhrase);
        return out.data();
    }

    // Result and logininfo of a login.
    std::pair<bool, tserixlogininfo> Login(const QString& email, const QString& password,
                                           qint32 version = 2) const
    {
        TSerixValues outs =
            Call("servicelogin", "login",
                 {TSerixValue::AnsiString(email), TSerixValue::Binary(LoginPassword(password)),
                  TSerixValue::Integer(version)});
        const bool result = outs.at(0).AsBoolean();
        const std::unique_ptr<tserixlogininfo> info = outs.at(1).TakeObject<tserixlogininfo>();
        return {result, info ? *info : tserixlogininfo()};
    }

private:
    quint16 FPort;
    QByteArray FBasePath;
};
