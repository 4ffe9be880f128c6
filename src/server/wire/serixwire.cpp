/*
 * Writes requests, replies and faults as SOAP 1.1 text and reads them back, guided by the
 * operation's parameter table rather than by code for each message. An encoder opens the envelope
 * in a TXmlOut, lets it write the values in declared order and checks the size at the end. A
 * decoder has OpenEnvelope bring the reader to the first element of the body, ReadValues turn its
 * children into values, and CloseEnvelope read the rest. TChildren keeps track of which child the
 * shared reader stands on, and TFieldReader fills records through the same visitor calls that
 * write them. Malformed input ends in ESerixWireError, a fault from the server in an exception
 * chosen by its class.
 */
#include "serixwire.h"

#include "sxcp1252.h"

#include <QXmlStreamReader>

// ---- Targets ----

QString SerixWire::PathSegment(TSerixFormat format)
{
    return format == TSerixFormat::Bin ? QStringLiteral("BIN") : QStringLiteral("SOAP");
}

QByteArray SerixWire::ContentType(TSerixFormat format)
{
    return format == TSerixFormat::Bin ? BinContentType : SoapContentType;
}

std::optional<TSerixFormat> SerixWire::FormatOfPath(QStringView path)
{
    // Without a slash lastIndexOf gives -1, so the segment starts at 0 and the whole path is
    // compared. A path that ends in a slash leaves an empty segment and gives no format.
    const QStringView segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    for (TSerixFormat format : {TSerixFormat::Bin, TSerixFormat::Soap})
        if (segment.compare(PathSegment(format), Qt::CaseInsensitive) == 0)
            return format;
    return std::nullopt;
}

// ---- Values ----

TSerixValue::TSerixValue(const TSerixValue& other)
{
    *this = other;
}

TSerixValue& TSerixValue::operator=(const TSerixValue& other)
{
    if (this == &other)
        return *this;
    // An object is owned by its value, so the copy gets a clone of its own. A null object stays a
    // null object and does not turn into another kind.
    if (const auto* object = std::get_if<ObjectIndex>(&other.FValue))
        FValue.emplace<ObjectIndex>(*object ? (*object)->Clone() : nullptr);
    else
        std::visit(
            [this](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // std::visit compiles this body for every alternative, and a unique_ptr cannot be
                // copied; without the test the code would not build. Objects were dealt with
                // above.
                if constexpr (!std::is_same_v<V, std::unique_ptr<TSerixComplex>>)
                    FValue = v;
            },
            other.FValue);
    return *this;
}

TSerixValue TSerixValue::Integer(qint32 value)
{
    TSerixValue r;
    // The positions 1 to 5 and ObjectIndex stand for the kinds throughout this class. The makers,
    // the As functions and Fits must agree on them, so they can only be changed together.
    r.FValue.emplace<1>(value);
    return r;
}

TSerixValue TSerixValue::Boolean(bool value)
{
    TSerixValue r;
    r.FValue.emplace<2>(value);
    return r;
}

TSerixValue TSerixValue::AnsiString(const QString& value)
{
    TSerixValue r;
    r.FValue.emplace<3>(value);
    return r;
}

TSerixValue TSerixValue::DateTime(TDateTime value)
{
    TSerixValue r;
    r.FValue.emplace<4>(value);
    return r;
}

// No value and an empty run of bytes are different: the first is left out of the message, the
// second is written as an empty element.
TSerixValue TSerixValue::Binary(std::optional<QByteArray> value)
{
    TSerixValue r;
    r.FValue.emplace<5>(std::move(value));
    return r;
}

// Takes over ownership. Null is allowed and stands for an absent record or array.
TSerixValue TSerixValue::Object(std::unique_ptr<TSerixComplex> value)
{
    TSerixValue r;
    r.FValue.emplace<ObjectIndex>(std::move(value));
    return r;
}

void TSerixValue::RaiseKind(const QString& wanted) const
{
    throw ESerixWireError(QStringLiteral("A value is not the %1 its parameter needs.").arg(wanted));
}

qint32 TSerixValue::AsInteger() const
{
    // The kind must match exactly, nothing is converted: an Integer asked for as a DateTime
    // raises.
    if (FValue.index() != 1)
        RaiseKind(QStringLiteral("Integer"));
    return std::get<1>(FValue);
}

bool TSerixValue::AsBoolean() const
{
    if (FValue.index() != 2)
        RaiseKind(QStringLiteral("Boolean"));
    return std::get<2>(FValue);
}

// The reference points into this value, so it must not be used after the value is assigned to or
// destroyed.
const QString& TSerixValue::AsAnsiString() const
{
    if (FValue.index() != 3)
        RaiseKind(QStringLiteral("AnsiString"));
    return std::get<3>(FValue);
}

TDateTime TSerixValue::AsDateTime() const
{
    if (FValue.index() != 4)
        RaiseKind(QStringLiteral("DateTime"));
    return std::get<4>(FValue);
}

const std::optional<QByteArray>& TSerixValue::AsBinary() const
{
    if (FValue.index() != 5)
        RaiseKind(QStringLiteral("Binary"));
    return std::get<5>(FValue);
}

// The object stays owned by the value, and the result is null when the record or array is absent.
const TSerixComplex* TSerixValue::AsObject() const
{
    if (FValue.index() != ObjectIndex)
        RaiseKind(QStringLiteral("record or array"));
    return std::get<ObjectIndex>(FValue).get();
}

bool TSerixValue::Fits(const TSerixTypeInfo& type) const
{
    switch (type.Kind) {
    case TSerixKind::Integer:
        return FValue.index() == 1;
    case TSerixKind::Boolean:
        return FValue.index() == 2;
    case TSerixKind::AnsiString:
        return FValue.index() == 3;
    case TSerixKind::DateTime:
        return FValue.index() == 4;
    case TSerixKind::Binary:
        return FValue.index() == 5;
    case TSerixKind::Record:
    case TSerixKind::Array:
        if (FValue.index() != ObjectIndex)
            return false;
        const TSerixComplex* object = std::get<ObjectIndex>(FValue).get();
        // An absent object fits every record and array type. Otherwise the descriptors are
        // compared by address, which works because Type() returns the same one for a class each
        // time.
        return !object || &object->TypeInfo() == &type;
    }
    return false;
}

bool TSerixValue::operator==(const TSerixValue& other) const
{
    if (FValue.index() != other.FValue.index())
        return false;
    // Comparing the pointers would only tell whether both are one object, so the contents are
    // compared. Two absent objects are equal; an absent and a present one are not.
    if (FValue.index() == ObjectIndex) {
        const TSerixComplex* a = std::get<ObjectIndex>(FValue).get();
        const TSerixComplex* b = std::get<ObjectIndex>(other.FValue).get();
        return a == b || (a && b && a->Equals(*b));
    }
    return FValue == other.FValue;
}

// ---- Client ids ----

const QUuid& SerixProgramClientId()
{
    // Made on the first call and kept until the program ends, so all calls in one run give the
    // same id.
    static const QUuid id = QUuid::createUuid();
    return id;
}

QString SerixClientIdText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

// ---- Writing ----

namespace
{

// Does not return, so functions such as ParseBoolean may end with it instead of a return
// statement.
[[noreturn]] void Invalid(const QString& what)
{
    throw ESerixWireError(QStringLiteral("Invalid serix message: %1").arg(what));
}

QString Quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// What XML 1.0 can carry; anything else is written as '?'.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Escaped for an element's text or an attribute in double quotes. A carriage return is escaped so that
// the reader's line-end handling does not turn it into a line feed.
QByteArray Escaped(const QString& text)
{
    QString r;
    r.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A complete surrogate pair is one character above U+FFFF and is copied whole. A lone half
        // falls through to the default case and becomes '?', because it cannot be written as
        // UTF-8.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            r += c;
            r += text.at(++i);
            continue;
        }
        switch (c.unicode()) {
        case '&':
            r += QLatin1String("&amp;");
            break;
        case '<':
            r += QLatin1String("&lt;");
            break;
        case '>':
            r += QLatin1String("&gt;");
            break;
        case '"':
            r += QLatin1String("&quot;");
            break;
        case '\r':
            r += QLatin1String("&#13;");
            break;
        default:
            // For example, the text a<b followed by U+0001 comes out as a&lt;b?.
            r += c.isSurrogate() || !IsXmlChar(c.unicode()) ? QChar(u'?') : c;
        }
    }
    return r.toUtf8();
}

// An AnsiString holds only what Windows-1252 can.
QString AsAnsi(const QString& text)
{
    // The trip through the code page and back is made on writing and on reading, so both sides
    // hold the same text whatever the conversion does to characters outside it.
    return Cp1252ToUnicode(UnicodeToCp1252(text));
}

QByteArray DateTimeText(TDateTime value)
{
    TDecodedDateTime d;
    try {
        d = DecodeDateTime(value);
    } catch (const EConvertError&) {
        // Turned into the codec's own error, so that a caller has one exception class to expect
        // for a value that cannot be written.
        Invalid(QStringLiteral("a DateTime is out of range."));
    }
    // The year must fit four digits: ParseDateTime accepts exactly 23 characters, and the year
    // 10000 would make 24.
    if (d.Year < 1 || d.Year > 9999)
        Invalid(QStringLiteral("a DateTime is out of range."));
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.Year, d.Month, d.Day, d.Hour, d.Minute,
                             d.Second, d.MSec)
        .toLatin1();
}

// Collects the message as indented text, one space for each open element. Every Open needs its
// Close, or the depth and the nesting go wrong. The line breaks and spaces stand between elements
// and never inside a leaf, where they would become part of the value.
class TXmlOut : public TSerixFieldVisitor
{
public:
    QByteArray Out;

    // The attributes must bring their own leading space, since they are set directly after the tag
    // name.
    void Open(const QByteArray& tag, const QByteArray& attributes = {})
    {
        Indent();
        Out += '<' + tag + attributes + ">\n";
        ++FDepth;
    }
    void Close(const QByteArray& tag)
    {
        // Lowered before indenting, so that the end tag stands in the column of its start tag.
        --FDepth;
        Indent();
        Out += "</" + tag + ">\n";
    }
    void Empty(const QByteArray& tag, const QByteArray& attributes = {})
    {
        Indent();
        Out += '<' + tag + attributes + "/>\n";
    }
    // The text must already be escaped. An empty text gives <name/>, which reads back as an empty
    // string.
    void Leaf(const QByteArray& tag, const QByteArray& text, const QByteArray& attributes = {})
    {
        if (text.isEmpty())
            return Empty(tag, attributes);
        Indent();
        Out += '<' + tag + attributes + '>' + text + "</" + tag + ">\n";
        // Checked after each leaf, so a long array stops soon after the limit instead of growing
        // to its end. Tags written by Open, Close and Empty are counted in Finished at the latest.
        if (Out.size() > SerixWire::MaxMessageSize)
            Invalid(QStringLiteral("the message would be longer than 64 MiB."));
    }

    void Integer(const char* name, qint32& value) override { Leaf(name, QByteArray::number(value)); }
    void AnsiString(const char* name, QString& value) override { Leaf(name, Escaped(AsAnsi(value))); }
    void DateTime(const char* name, TDateTime& value) override { Leaf(name, DateTimeText(value)); }
    void Record(const char* name, TSerixRecord& value) override
    {
        Open(name);
        // The record calls back into this same object for each of its fields, which so land
        // between the two tags.
        value.VisitFields(*this);
        Close(name);
    }

    void Value(const TSerixParameter& parameter, const TSerixValue& value)
    {
        // Must come first: the static_casts below trust the kind in the table, and this proves
        // that the value really holds it.
        if (!value.Fits(parameter.Type))
            Invalid(QStringLiteral("the value of %1 is not of type %2.")
                        .arg(Quoted(QLatin1String(parameter.Name)), QLatin1String(parameter.Type.Name)));
        const QByteArray name = parameter.Name;
        switch (parameter.Type.Kind) {
        case TSerixKind::Integer: {
            // A copy, because the visitor functions take a changeable reference; the reader needs
            // that to store what it reads.
            qint32 v = value.AsInteger();
            Integer(name, v);
            break;
        }
        case TSerixKind::Boolean:
            Leaf(name, value.AsBoolean() ? "true" : "false");
            break;
        case TSerixKind::AnsiString: {
            QString v = value.AsAnsiString();
            AnsiString(name, v);
            break;
        }
        case TSerixKind::DateTime: {
            TDateTime v = value.AsDateTime();
            DateTime(name, v);
            break;
        }
        case TSerixKind::Binary:
            // An absent value writes no element at all, and ReadValues turns the missing element
            // back into an absent one.
            if (value.AsBinary())
                Leaf(name, value.AsBinary()->toBase64());
            break;
        case TSerixKind::Record:
            if (const TSerixComplex* object = value.AsObject())
                Record(name, const_cast<TSerixRecord&>(static_cast<const TSerixRecord&>(*object)));
            break;
        case TSerixKind::Array:
            if (const TSerixComplex* object = value.AsObject()) {
                auto& array = const_cast<TSerixArray&>(static_cast<const TSerixArray&>(*object));
                // An array without items still writes its element, which keeps it apart from an
                // absent array. With the integers 7 and 9 it would hold <item>7</item> and
                // <item>9</item>.
                if (array.Count() == 0)
                    Empty(name);
                else {
                    Open(name);
                    for (int i = 0; i < array.Count(); ++i)
                        array.VisitItem(i, "item", *this);
                    Close(name);
                }
            }
            break;
        }
    }

    void Values(const std::vector<const TSerixParameter*>& parameters, const TSerixValues& values)
    {
        // Values carry no names and are matched by position alone, so a wrong count would shift or
        // lose some of them.
        if (parameters.size() != values.size())
            Invalid(QStringLiteral("%1 values given for %2 parameters.")
                        .arg(values.size())
                        .arg(parameters.size()));
        for (size_t i = 0; i < parameters.size(); ++i)
            Value(*parameters[i], values[i]);
    }

private:
    void Indent() { Out += QByteArray(FDepth, ' '); }
    int FDepth = 0;
};

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
const QByteArray kEnvelope = "soap:Envelope";
const QByteArray kEnvelopeAttributes = " xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"";
// The prefix is declared on each element that uses it, since the client id and the operation are
// not nested in one another. Parameters and fields are written without a prefix and so belong to
// no namespace; the reader compares just their names.
const QByteArray kSerixAttributes = " xmlns:m=\"urn:serix\"";

QByteArray Finished(TXmlOut& out)
{
    // The last closing tags were added after the final check in Leaf, so the whole length is
    // tested once more.
    if (out.Out.size() > SerixWire::MaxMessageSize)
        Invalid(QStringLiteral("the message would be longer than 64 MiB."));
    return out.Out;
}

} // namespace

QByteArray EncodeSerixRequest(const TSerixOperation& operation, const QUuid& clientId,
                              const TSerixValues& ins)
{
    TXmlOut out;
    out.Out = kDeclaration;
    out.Open(kEnvelope, kEnvelopeAttributes);
    // A null id writes no header, and the decoder then reports a null id as well.
    if (!clientId.isNull()) {
        out.Open("soap:Header");
        out.Leaf("m:ClientID", SerixClientIdText(clientId).toLatin1(), kSerixAttributes);
        out.Close("soap:Header");
    }
    out.Open("soap:Body");
    const QByteArray element = "m:" + operation.ElementName().toLatin1();
    const std::vector<const TSerixParameter*> parameters = operation.Ins();
    // Without in-parameters the operation is a single empty element, and ins is not looked at.
    if (parameters.empty())
        out.Empty(element, kSerixAttributes);
    else {
        out.Open(element, kSerixAttributes);
        out.Values(parameters, ins);
        out.Close(element);
    }
    out.Close("soap:Body");
    out.Close(kEnvelope);
    return Finished(out);
}

QByteArray EncodeSerixReply(const TSerixOperation& operation, const TSerixValues& outs)
{
    const std::vector<const TSerixParameter*> parameters = operation.Outs();
    // A one-way operation has empty bytes for its reply; giving values for one is refused, as they
    // could not be sent.
    if (parameters.empty()) {
        if (!outs.empty())
            Invalid(QStringLiteral("%1 has no reply.").arg(Quoted(operation.ElementName())));
        return {};
    }
    TXmlOut out;
    out.Out = kDeclaration;
    out.Open(kEnvelope, kEnvelopeAttributes);
    out.Open("soap:Body");
    // DecodeSerixReply builds the same name, so login is answered by servicelogin___loginResponse.
    const QByteArray element = "m:" + operation.ElementName().toLatin1() + "Response";
    out.Open(element, kSerixAttributes);
    out.Values(parameters, outs);
    out.Close(element);
    out.Close("soap:Body");
    out.Close(kEnvelope);
    return Finished(out);
}

QByteArray EncodeSerixFault(const QString& faultClass, const QString& message)
{
    TXmlOut out;
    out.Out = kDeclaration;
    out.Open(kEnvelope, kEnvelopeAttributes);
    out.Open("soap:Body");
    out.Open("soap:Fault");
    out.Leaf("faultcode", "soap:Server");
    out.Leaf("faultstring", Escaped(message));
    // The class travels as an attribute of the detail, where RaiseFault looks for it to choose the
    // exception. Without a class the detail is left out and the client raises the general
    // ESerixServerFault.
    if (!faultClass.isEmpty()) {
        out.Open("detail");
        out.Empty("m:exception", kSerixAttributes + " class=\"" + Escaped(faultClass) + '"');
        out.Close("detail");
    }
    out.Close("soap:Fault");
    out.Close("soap:Body");
    out.Close(kEnvelope);
    return Finished(out);
}

// ---- Reading ----

namespace
{

class TXmlIn
{
public:
    explicit TXmlIn(const QByteArray& message)
    {
        if (message.size() > SerixWire::MaxMessageSize)
            Invalid(QStringLiteral("the message is longer than 64 MiB."));
        // The reader gets the complete message at once, so running out of data means that the
        // message was cut short.
        R.addData(message);
    }

    // The reader reports damage through its state and not by an exception, so this has to follow
    // each step that moves it.
    void Check()
    {
        if (R.hasError())
            Invalid(QStringLiteral("not well-formed XML (%1, line %2).")
                        .arg(R.errorString())
                        .arg(R.lineNumber()));
    }

    // Moves to the root element; a document type declaration is refused.
    void Root()
    {
        while (!R.atEnd()) {
            R.readNext();
            Check();
            if (R.tokenType() == QXmlStreamReader::DTD)
                Invalid(QStringLiteral("the message has a document type declaration."));
            if (R.isStartElement())
                return;
        }
        Check();
        Invalid(QStringLiteral("the message is empty."));
    }

    // Reads to the end of the document, so that damage after the part read is noticed too.
    void End()
    {
        while (!R.atEnd()) {
            R.readNext();
            Check();
        }
        Check();
    }

    QString Text()
    {
        // Leaves the reader on the end tag, which is the moment to call Taken. An element inside
        // the text is an error, and an empty element gives an empty string.
        const QString text = R.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        Check();
        return text;
    }

    // Compares the namespace itself and not the prefix, so a sender may choose other prefixes than
    // soap and m.
    bool Is(QStringView ns, QStringView name) const { return R.namespaceUri() == ns && R.name() == name; }

    QXmlStreamReader R;
};

// The children of the element the reader stands on, one at a time.
class TChildren
{
public:
    explicit TChildren(TXmlIn& in) : FIn(in) {}

    // Stands on the next child; false at the end of the element.
    bool Next()
    {
        // The child was not consumed yet, so asking again stays on it. This lets a caller test one
        // name after another, but a child that is neither marked by Taken nor passed by Skip would
        // be returned for ever.
        if (FPending)
            return true;
        if (FEnded)
            return false;
        if (FIn.R.readNextStartElement())
            FPending = true;
        else {
            // False means either the parent's end tag or damaged XML; the check tells them apart.
            FIn.Check();
            FEnded = true;
        }
        return FPending;
    }
    // When the name differs the child stays pending, so the caller can leave out an optional
    // element and try the next name on the same child.
    bool NextIs(QStringView name) { return Next() && FIn.R.name() == name; }
    // The child stood on was read to its end.
    void Taken() { FPending = false; }
    void Skip()
    {
        FIn.R.skipCurrentElement();
        FIn.Check();
        FPending = false;
    }
    // Skips what follows the expected children: unknown elements; one of the expected names here is
    // out of order or given twice.
    void Finish(const QStringList& known, const QString& parent)
    {
        // Unknown elements are accepted here, behind the expected ones; between them they would
        // make the next required name fail.
        while (Next()) {
            const QString name = FIn.R.name().toString();
            if (known.contains(name))
                Invalid(QStringLiteral("the element %1 in %2 is out of order or given twice.")
                            .arg(Quoted(name), Quoted(parent)));
            Skip();
        }
    }
    QString Name() const { return FIn.R.name().toString(); }

private:
    TXmlIn& FIn;
    bool FPending = false;
    bool FEnded = false;
};

qint32 ParseInteger(const QString& text, const QString& name)
{
    bool ok = false;
    const qsizetype digits = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Only an optional minus and the digits 0 to 9 pass, so "+5", " 5", "-" and an empty text are
    // refused. "-2147483648" is accepted, while "2147483648" passes the digit test and fails the
    // range test below.
    bool plain = text.size() > digits && text.size() <= 20;
    for (qsizetype i = digits; plain && i < text.size(); ++i)
        plain = text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
    const qint64 value = plain ? text.toLongLong(&ok) : 0;
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        Invalid(QStringLiteral("the element %1 holds no Integer of 32 bits.").arg(Quoted(name)));
    return static_cast<qint32>(value);
}

bool ParseBoolean(const QString& text, const QString& name)
{
    // The text is compared as it stands: "True" or a value with spaces around it is refused.
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    Invalid(QStringLiteral("the element %1 holds no Boolean.").arg(Quoted(name)));
}

TDateTime ParseDateTime(const QString& text, const QString& name)
{
    // yyyy-MM-ddTHH:mm:ss.zzz
    static const char pattern[] = "dddd-dd-ddTdd:dd:dd.ddd";
    bool ok = text.size() == 23;
    for (int i = 0; ok && i < 23; ++i)
        ok = pattern[i] == 'd' ? text.at(i).isDigit() && text.at(i) < QChar(0x80)
                               : text.at(i) == QLatin1Char(pattern[i]);
    auto part = [&](int from, int count) { return text.mid(from, count).toInt(); };
    TDateTime date = 0, time = 0;
    // The pattern proves the layout only; month 13 still passes it and is left to the encoding
    // functions. The layout test stands first, so the parts are cut from a text known to have
    // digits there.
    if (!ok || !TryEncodeDate(part(0, 4), part(5, 2), part(8, 2), date) ||
        !TryEncodeTime(part(11, 2), part(14, 2), part(17, 2), part(20, 3), time))
        Invalid(QStringLiteral("the element %1 holds no valid DateTime.").arg(Quoted(name)));
    // Before day zero the time counts away from zero: day -2 at 06:00 is -2 - 0.25 = -2.25. Adding
    // it would give -1.75.
    return date >= 0 ? date + time : date - time;
}

QByteArray ParseBinary(const QString& text, const QString& name)
{
    // Decoding stops at a character outside the base64 alphabet instead of skipping it. An empty
    // text is valid and gives no bytes.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    bool latin = true;
    // Tested on the text itself, because toLatin1 cannot carry characters above U+00FF and would
    // hide what really stood there.
    for (QChar c : text)
        latin = latin && c.unicode() < 0x80;
    if (!decoded || !latin)
        Invalid(QStringLiteral("the element %1 holds no valid base64.").arg(Quoted(name)));
    return *decoded;
}

// Reads record fields from the children of the element the reader stands on, and the items of arrays.
class TFieldReader : public TSerixFieldVisitor
{
public:
    TFieldReader(TXmlIn& in, TChildren& children, QString parent)
        : FIn(in), FChildren(children), FParent(std::move(parent))
    {
    }

    // FLast is passed by reference, so the parser sees the name that Expect has just stored,
    // whichever argument is evaluated first.
    void Integer(const char* name, qint32& value) override { value = ParseInteger(Expect(name), FLast); }
    void AnsiString(const char* name, QString& value) override { value = AsAnsi(Expect(name)); }
    void DateTime(const char* name, TDateTime& value) override { value = ParseDateTime(Expect(name), FLast); }
    void Record(const char* name, TSerixRecord& value) override
    {
        Find(name);
        // Reads up to the record's end tag, since Finish runs through all its children; only then
        // may the child be marked as taken.
        ReadRecord(FIn, value, FLast);
        FChildren.Taken();
    }

    static void ReadRecord(TXmlIn& in, TSerixRecord& record, const QString& name)
    {
        TChildren children(in);
        TFieldReader fields(in, children, name);
        record.VisitFields(fields);
        // FNames holds the fields just visited, so a second copy of one is refused, while an
        // unknown element after them is skipped.
        children.Finish(fields.FNames, name);
    }

    static void ReadArray(TXmlIn& in, TSerixArray& array, const QString& name)
    {
        TChildren children(in);
        // Stricter than a record: an element with another name than item is refused and not
        // skipped.
        while (children.Next()) {
            if (children.Name() != QLatin1String("item"))
                Invalid(QStringLiteral("the array %1 holds an element %2.")
                            .arg(Quoted(name), Quoted(children.Name())));
            TFieldReader item(in, children, name);
            // The loop already stands on the item, so Find sees that same child without moving.
            // VisitItem then reads a number or a whole record into the new element and marks the
            // child as taken, which lets the loop go on.
            array.VisitItem(array.AddDefault(), "item", item);
        }
    }

private:
    void Find(const char* name)
    {
        FLast = QLatin1String(name);
        FNames += FLast;
        // Every field of a record must be present, even an empty one; absence is allowed for
        // object parameters only, in ReadValues.
        if (!FChildren.NextIs(FLast))
            Invalid(QStringLiteral("the element %1 is missing from %2.").arg(Quoted(FLast), Quoted(FParent)));
    }
    QString Expect(const char* name)
    {
        Find(name);
        const QString text = FIn.Text();
        FChildren.Taken();
        return text;
    }

    TXmlIn& FIn;
    TChildren& FChildren;
    QString FParent;
    QString FLast;
    QStringList FNames;
};

// Returns one value for each parameter in the same order, so position i in both lists belongs
// together, with absent objects filling their places.
TSerixValues ReadValues(TXmlIn& in, const std::vector<const TSerixParameter*>& parameters,
                        const QString& parent)
{
    TChildren children(in);
    TSerixValues values;
    QStringList names;
    for (const TSerixParameter* parameter : parameters) {
        const QString name = QLatin1String(parameter->Name);
        names += name;
        const TSerixTypeInfo& type = parameter->Type;
        if (!children.NextIs(name)) {
            if (!type.IsObject())
                Invalid(
                    QStringLiteral("the element %1 is missing from %2.").arg(Quoted(name), Quoted(parent)));
            // The child found instead stays pending for the next parameter. If a reply to
            // getspirometryrecord holds Result and messageforuser, sxf becomes absent and the
            // message is still read. If sxf came after the message, it would be absent here and
            // Finish would then refuse the late element.
            values.push_back(type.Kind == TSerixKind::Binary ? TSerixValue::Binary(std::nullopt)
                                                             : TSerixValue::Object(nullptr));
            continue;
        }
        switch (type.Kind) {
        case TSerixKind::Integer:
            values.push_back(TSerixValue::Integer(ParseInteger(in.Text(), name)));
            break;
        case TSerixKind::Boolean:
            values.push_back(TSerixValue::Boolean(ParseBoolean(in.Text(), name)));
            break;
        case TSerixKind::AnsiString:
            values.push_back(TSerixValue::AnsiString(AsAnsi(in.Text())));
            break;
        case TSerixKind::DateTime:
            values.push_back(TSerixValue::DateTime(ParseDateTime(in.Text(), name)));
            break;
        case TSerixKind::Binary:
            values.push_back(TSerixValue::Binary(ParseBinary(in.Text(), name)));
            break;
        case TSerixKind::Record: {
            // Create is set for every record and array type, and the kind in the table decides the
            // cast on the next line.
            std::unique_ptr<TSerixComplex> object = type.Create();
            TFieldReader::ReadRecord(in, static_cast<TSerixRecord&>(*object), name);
            values.push_back(TSerixValue::Object(std::move(object)));
            break;
        }
        case TSerixKind::Array: {
            std::unique_ptr<TSerixComplex> object = type.Create();
            TFieldReader::ReadArray(in, static_cast<TSerixArray&>(*object), name);
            values.push_back(TSerixValue::Object(std::move(object)));
            break;
        }
        }
        // Each case above has read to the end tag of its element, as Taken requires.
        children.Taken();
    }
    children.Finish(names, parent);
    return values;
}

struct TEnvelope {
    QUuid ClientId;
};

// Reads the envelope up to the first element of the body, where the reader is left standing.
TEnvelope OpenEnvelope(TXmlIn& in, TChildren& body, bool request)
{
    in.Root();
    if (!in.Is(SerixWire::EnvelopeNamespace, u"Envelope"))
        Invalid(QStringLiteral("the message is not a SOAP 1.1 envelope."));
    TEnvelope envelope;
    TChildren parts(in);
    // The header is optional. If the first child is the body it stays pending, and the Next below
    // returns that same child.
    if (parts.Next() && in.Is(SerixWire::EnvelopeNamespace, u"Header")) {
        TChildren header(in);
        bool seen = false;
        while (header.Next()) {
            // In a reply a client id means nothing and is skipped like any other header entry.
            if (request && in.Is(SerixWire::Namespace, u"ClientID")) {
                if (seen)
                    Invalid(QStringLiteral("the header holds two client ids."));
                seen = true;
                envelope.ClientId = QUuid::fromString(in.Text().trimmed());
                // fromString gives a null id for text it cannot read, so a header with the null id
                // is refused as well; a missing header is not.
                if (envelope.ClientId.isNull())
                    Invalid(QStringLiteral("the client id is not valid."));
                header.Taken();
            } else
                header.Skip();
        }
        parts.Taken();
    }
    if (!parts.Next() || !in.Is(SerixWire::EnvelopeNamespace, u"Body"))
        Invalid(QStringLiteral("the envelope has no body."));
    // The caller made this walker before the reader had moved. That works because it holds just a
    // reference, and its first step counts from where the reader stands now, inside the body. The
    // child found stays pending for the caller.
    if (!body.Next())
        Invalid(QStringLiteral("the body is empty."));
    return envelope;
}

// Skips the rest of the body and reads to the end of the document.
void CloseEnvelope(TXmlIn& in, TChildren& body)
{
    // The caller must have marked the first element as taken, or it would be skipped from its end
    // tag.
    while (body.Next())
        body.Skip();
    in.End();
}

[[noreturn]] void RaiseFault(TXmlIn& in)
{
    TChildren fault(in);
    QString message, faultClass;
    while (fault.Next()) {
        if (fault.Name() == QLatin1String("faultstring")) {
            message = in.Text();
            fault.Taken();
        } else if (fault.Name() == QLatin1String("detail")) {
            TChildren detail(in);
            while (detail.Next()) {
                // The first exception element with a class decides. The attribute must be read
                // before Skip, which moves the reader on.
                if (in.Is(SerixWire::Namespace, u"exception") && faultClass.isEmpty())
                    faultClass = in.R.attributes().value(QLatin1String("class")).toString();
                detail.Skip();
            }
            fault.Taken();
        } else
            fault.Skip();
    }
    // The rest is read before raising, so a damaged message is reported as damaged and not as a
    // fault of the server.
    in.End();
    if (message.isEmpty())
        message = QStringLiteral("The server reported an error without a message.");
    // The two known classes get their own exceptions so that callers can catch them apart; any
    // other class, or none, ends in ESerixServerFault.
    if (faultClass == SerixWire::NotAuthenticatedClass)
        throw enotauthenticated(message);
    if (faultClass == SerixWire::SessionNotFoundClass)
        throw ESessionNotFound(message);
    throw ESerixServerFault(message);
}

} // namespace

TSerixRequest DecodeSerixRequest(const QByteArray& message)
{
    TXmlIn in(message);
    TChildren body(in);
    TSerixRequest request;
    request.ClientId = OpenEnvelope(in, body, true).ClientId;
    const QString element = body.Name();
    const qsizetype split = element.indexOf(QLatin1String("___"));
    // For servicelogin___login the split is at 12, so the operation's name starts at 15. A split
    // of 0 would mean an empty service name and -1 no separator; both leave the operation unset
    // and are refused below.
    if (in.R.namespaceUri() == SerixWire::Namespace && split > 0)
        request.Operation =
            FindSerixOperation(QStringView(element).left(split), QStringView(element).mid(split + 3));
    if (!request.Operation)
        Invalid(QStringLiteral("the body holds no operation of the service contract."));
    request.Values = ReadValues(in, request.Operation->Ins(), element);
    body.Taken();
    CloseEnvelope(in, body);
    return request;
}

TSerixValues DecodeSerixReply(const TSerixOperation& operation, const QByteArray& message)
{
    const std::vector<const TSerixParameter*> parameters = operation.Outs();
    // Refused before the message is looked at, because a one-way operation has no reply to compare
    // it with.
    if (parameters.empty())
        Invalid(QStringLiteral("%1 has no reply.").arg(Quoted(operation.ElementName())));
    TXmlIn in(message);
    TChildren body(in);
    OpenEnvelope(in, body, false);
    // Tested before the name of the reply, since a fault takes the place of the reply element and
    // would otherwise be reported as a wrong one.
    if (in.Is(SerixWire::EnvelopeNamespace, u"Fault"))
        RaiseFault(in);
    const QString element = operation.ElementName() + QLatin1String("Response");
    // The reply must belong to the operation that was asked for; a well-formed reply to another
    // one is refused.
    if (!in.Is(SerixWire::Namespace, element))
        Invalid(QStringLiteral("the body holds no reply %1.").arg(Quoted(element)));
    TSerixValues values = ReadValues(in, parameters, element);
    body.Taken();
    CloseEnvelope(in, body);
    return values;
}
