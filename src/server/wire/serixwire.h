#pragma once
// The messages of the records server's wire (docs/wire.md): one SOAP 1.1 envelope for both targets,
// encoded and decoded from the contract table of serix_Intf.h. Bytes in, bytes out: the transport is
// the caller's.

#include "serix_Intf.h"

#include <QUuid>

#include <variant>

// A message the codec cannot read or write.
SX_DECLARE_EXCEPTION(ESerixWireError, Exception)
// A fault of class "sessionnotfound": the client id has no live session.
SX_DECLARE_EXCEPTION(ESessionNotFound, Exception)
// Any other fault the server sent.
SX_DECLARE_EXCEPTION(ESerixServerFault, Exception)

// The two targets of a channel. The message is the same; the path and the content type differ.
enum class TSerixFormat { Bin, Soap };

namespace SerixWire
{
inline const QString Namespace = QStringLiteral("urn:serix");
inline const QString EnvelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QByteArray BinContentType = "application/binary";
inline const QByteArray SoapContentType = "text/xml; charset=utf-8";
// Both sides refuse a message longer than this.
constexpr qint64 MaxMessageSize = 64 * 1024 * 1024;
// HTTP status of a fault; a reply and the empty answer to a one-way request are 200.
constexpr int FaultStatus = 500;
// The classes a fault's detail may name.
inline const QString NotAuthenticatedClass = QStringLiteral("enotauthenticated");
inline const QString SessionNotFoundClass = QStringLiteral("sessionnotfound");

// "BIN" or "SOAP": the last segment of the target's path.
QString PathSegment(TSerixFormat format);
QByteArray ContentType(TSerixFormat format);
// The format of a path whose last segment is "BIN" or "SOAP" in any case; nothing for other paths.
std::optional<TSerixFormat> FormatOfPath(QStringView path);
} // namespace SerixWire

// One value of a parameter: the kind follows the parameter's type. Binary, records and arrays may be
// nothing (absent from the message).
class TSerixValue
{
public:
    TSerixValue() = default;
    TSerixValue(const TSerixValue& other);
    TSerixValue& operator=(const TSerixValue& other);
    TSerixValue(TSerixValue&&) noexcept = default;
    TSerixValue& operator=(TSerixValue&&) noexcept = default;

    static TSerixValue Integer(qint32 value);
    static TSerixValue Boolean(bool value);
    static TSerixValue AnsiString(const QString& value);
    static TSerixValue DateTime(TDateTime value);
    static TSerixValue Binary(std::optional<QByteArray> value);
    static TSerixValue Object(std::unique_ptr<TSerixComplex> value);
    // A record or array copied into a value.
    static TSerixValue Object(const TSerixComplex& value) { return Object(value.Clone()); }

    // Raise ESerixWireError when the value is of another kind.
    qint32 AsInteger() const;
    bool AsBoolean() const;
    const QString& AsAnsiString() const;
    TDateTime AsDateTime() const;
    const std::optional<QByteArray>& AsBinary() const;
    // The record or array, or nothing.
    const TSerixComplex* AsObject() const;
    template <class T> std::unique_ptr<T> TakeObject()
    {
        const TSerixComplex* object = AsObject();
        if (object && !dynamic_cast<const T*>(object))
            RaiseKind("object of type " + QString::fromLatin1(T::Type().Name));
        return std::unique_ptr<T>(static_cast<T*>(std::get<ObjectIndex>(FValue).release()));
    }

    // Fits a parameter of this type: the same simple kind, or a record or array of this type or nothing.
    bool Fits(const TSerixTypeInfo& type) const;
    bool operator==(const TSerixValue& other) const;

private:
    static constexpr size_t ObjectIndex = 6;
    [[noreturn]] void RaiseKind(const QString& wanted) const;
    std::variant<std::monostate, qint32, bool, QString, TDateTime, std::optional<QByteArray>,
                 std::unique_ptr<TSerixComplex>>
        FValue;
};

using TSerixValues = std::vector<TSerixValue>;

struct TSerixRequest {
    const TSerixOperation* Operation = nullptr;
    // Null when the message carries none.
    QUuid ClientId;
    // The in-parameters in declared order.
    TSerixValues Values;
};

// A request: the client id in the header, the in-parameters in the body. Raises ESerixWireError when a
// value does not fit its parameter or the message grows beyond MaxMessageSize.
QByteArray EncodeSerixRequest(const TSerixOperation& operation, const QUuid& clientId,
                              const TSerixValues& ins);
// Raises ESerixWireError for anything but a request of the contract.
TSerixRequest DecodeSerixRequest(const QByteArray& message);

// A reply: the out-parameters, Result first. A one-way operation has none: its answer is an empty body.
QByteArray EncodeSerixReply(const TSerixOperation& operation, const TSerixValues& outs);
// The out-parameters of the operation's reply. A fault raises enotauthenticated, ESessionNotFound or
// ESerixServerFault with the fault's text; anything else unreadable raises ESerixWireError.
TSerixValues DecodeSerixReply(const TSerixOperation& operation, const QByteArray& message);

// A fault; faultClass is one of the classes above or empty.
QByteArray EncodeSerixFault(const QString& faultClass, const QString& message);

// The client id of this run of the program, shared by every message it sends.
const QUuid& SerixProgramClientId();
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case: the form a message carries.
QString SerixClientIdText(const QUuid& id);
