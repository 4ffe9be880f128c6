/*
 * Holds the wire encoder and decoder to a set of stored messages and to the limits of the format.
 * The values in Cases() are encoded and compared with the fixture files byte for byte, and the
 * same files are decoded and compared with the values, so both directions are tied to one table.
 * Refusals are tested by changing a piece of text in a good fixture and decoding the result. With
 * the write switch set, the encoding test stores its output instead of comparing it, and the tests
 * after it then read the new files.
 */
#include "serixwire.h"
#include "wirefixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace WireFixtures;

namespace
{

// The name is the operation's element name plus a suffix, for example
// servicelogin___login.request.xml, so renaming an operation also needs its fixtures renamed.
QString RequestFile(const TCase& c)
{
    return c.Name() + QLatin1String(".request.xml");
}

// One-way operations have no such file, so callers check OneWay() before they read it.
QString ReplyFile(const TCase& c)
{
    return c.Name() + QLatin1String(".reply.xml");
}

// Every request and reply fixture decodes to the values of its case.
void ExpectFixturesDecode()
{
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name().toStdString());
        const TSerixRequest request = DecodeSerixRequest(Read(RequestFile(c)));
        // The decoder must point at the contract's own descriptor, not at an equal copy, so the
        // addresses are compared.
        EXPECT_EQ(request.Operation, &c.Op());
        EXPECT_EQ(request.ClientId, ClientId);
        EXPECT_TRUE(request.Values == c.Ins);
        if (!c.Op().OneWay()) {
            EXPECT_TRUE(DecodeSerixReply(c.Op(), Read(ReplyFile(c))) == c.Outs);
        }
    }
}

TEST(SerixWire, EncodesEveryFixtureByteForByte)
{
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name().toStdString());
        const QByteArray request = EncodeSerixRequest(c.Op(), ClientId, c.Ins);
        // For a one-way operation Outs is empty and the encoder returns no bytes; giving it values
        // would throw instead.
        const QByteArray reply = EncodeSerixReply(c.Op(), c.Outs);
        if (Writing()) {
            Write(RequestFile(c), request);
            if (!c.Op().OneWay())
                Write(ReplyFile(c), reply);
            // Freshly written files would only be compared with themselves, so the checks below
            // are passed over.
            continue;
        }
        EXPECT_EQ(request, Read(RequestFile(c)));
        if (c.Op().OneWay())
            EXPECT_TRUE(reply.isEmpty());
        else
            EXPECT_EQ(reply, Read(ReplyFile(c)));
    }
    // A fault belongs to no operation: its class and message are all the encoder needs.
    for (const TFault& f : Faults()) {
        const QByteArray fault = EncodeSerixFault(f.Class, f.Message);
        if (Writing())
            Write(QLatin1String(f.File), fault);
        else
            EXPECT_EQ(fault, Read(QLatin1String(f.File))) << f.File;
    }
}

TEST(SerixWire, DecodesEveryFixtureToItsValues)
{
    ExpectFixturesDecode();
}

// A clock change at midnight leaves local times that do not exist: 2024-09-08 00:00 in Santiago
// and 2023-03-26 00:30 in Beirut are both skipped. A conversion that went through local time would
// move such a value by an hour, so dates have to be written and read as plain calendar fields.
TEST(SerixWire, FixturesReadBackUnchangedInAZoneWhoseClocksChangeAtMidnight)
{
    // A null result means TZ was not set, and the end of the test uses that to choose between
    // removing it and putting the old value back.
    const QByteArray old = qgetenv("TZ");
    for (const char* zone : {"America/Santiago", "America/Havana", "Asia/Beirut"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        // The C library keeps the zone it has loaded, so it has to be told to read TZ again after
        // each change.
        tzset();
        ExpectFixturesDecode();
        const TDateTime dates[] = {At(3000, 1, 1), At(1899, 12, 30), At(2024, 9, 8), At(2023, 3, 26, 0, 30)};
        for (TDateTime d : dates) {
            tserixpersonaldetailsfilebackups backups;
            tserixpersonaldetailsfilebackup b;
            b.backupdate = d;
            backups.Add(b);
            const TSerixOperation& op =
                SerixOperation(u"serviceserix", u"listPersonalDetailsFileBackupsForUser");
            // The order is that of the declared outs: Result, the list, then the message for the
            // user.
            const TSerixValues outs = {B(true), TSerixValue::Object(backups), Says()};
            EXPECT_TRUE(DecodeSerixReply(op, EncodeSerixReply(op, outs)) == outs);
        }
    }
    // TZ belongs to the whole process, so later tests would run in the last zone of the loop if it
    // stayed.
    if (old.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", old);
    tzset();
}

TEST(SerixWire, FaultsRaiseTheirClassWithTheirText)
{
    const TSerixOperation& op = SerixOperation(u"serviceserix", u"searchbycurrentuser");
    for (const TFault& f : Faults()) {
        SCOPED_TRACE(f.File);
        try {
            DecodeSerixReply(op, Read(QLatin1String(f.File)));
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            // The two known classes come back as their own exceptions, and the fault with an empty
            // class becomes the general server fault. The names are compared exactly, including
            // the lower case of enotauthenticated.
            const QString expected =
                f.Class == SerixWire::NotAuthenticatedClass  ? QStringLiteral("enotauthenticated")
                : f.Class == SerixWire::SessionNotFoundClass ? QStringLiteral("ESessionNotFound")
                                                             : QStringLiteral("ESerixServerFault");
            EXPECT_EQ(e.ClassName(), expected);
            EXPECT_EQ(e.Message(), f.Message);
        }
    }
    // A fault is a reply, so the request decoder refuses it even though the envelope itself is in
    // order.
    EXPECT_THROW(DecodeSerixRequest(Read(QStringLiteral("fault.xml"))), ESerixWireError);
}

// A reply fixture with one text replaced, decoded.
TSerixValues Edited(const char* operation, const char* from, const char* to)
{
    const TSerixOperation& op = SerixOperation(u"serviceserix", QLatin1String(operation));
    QByteArray reply = Read(op.ElementName() + QLatin1String(".reply.xml"));
    // Without a match the replacement would change nothing and the row would silently test the
    // intact fixture.
    EXPECT_TRUE(reply.contains(from)) << from;
    // Every occurrence is replaced, so a changed element name changes in the start tag and the end
    // tag and the XML stays well-formed.
    return DecodeSerixReply(op, reply.replace(from, to));
}

TEST(SerixWire, ReplyOrderAbsenceAndRangeTable)
{
    struct TRow {
        const char* Why;
        const char* Operation;
        const char* From;
        const char* To;
        const char* Error; // empty when the reply is read
    };
    // The errors follow from reading elements strictly in declared order. With Result given twice,
    // the second one stands where messageforuser is due; an object may be absent, so that becomes
    // nothing, and then returnedinternetpatientid is reported missing because Result is still
    // next. Elements left over at the end are refused when their name is a declared one and passed
    // over when it is unknown.
    const TRow rows[] = {
        {"getAuditData in the searches' order", "getAuditData",
         "   <messageforuser>\n    <text/>\n    <url/>\n   </messageforuser>\n   <auditdata>"
         "PGF1ZGl0PjxjYXRlZ29yeSBuYW1lPSJSZWNvcmQgRGV0YWlscyIvPjwvYXVkaXQ+</auditdata>\n",
         "   <auditdata>PGF1ZGl0PjxjYXRlZ29yeSBuYW1lPSJSZWNvcmQgRGV0YWlscyIvPjwvYXVkaXQ+</auditdata>\n"
         "   <messageforuser>\n    <text/>\n    <url/>\n   </messageforuser>\n",
         "the element \"messageforuser\" in \"serviceserix___getAuditDataResponse\" is out of order"},
        {"no messageforuser", "getspirometryrecord",
         "   <messageforuser>\n    <text/>\n    <url/>\n   </messageforuser>\n", "", ""},
        {"a field out of order", "searchbycurrentuser",
         "     <recordid>101</recordid>\n     <startdate>2024-01-10T00:00:00.000</startdate>\n",
         "     <startdate>2024-01-10T00:00:00.000</startdate>\n     <recordid>101</recordid>\n",
         "the element \"recordid\" is missing from \"item\""},
        {"replacedrecordid missing", "saveserialspirometryrecord",
         "   <replacedrecordid>101</replacedrecordid>\n", "", "the element \"replacedrecordid\" is missing"},
        {"Result missing", "setPatientData", "   <Result>true</Result>\n", "",
         "the element \"Result\" is missing"},
        {"Result given twice", "setPatientData", "   <Result>true</Result>\n",
         "   <Result>true</Result>\n   <Result>true</Result>\n",
         "the element \"returnedinternetpatientid\" is missing"},
        {"the last given twice", "setPatientData",
         "   <returnedinternetpatientid>57</returnedinternetpatientid>\n",
         "   <returnedinternetpatientid>57</returnedinternetpatientid>\n   "
         "<returnedinternetpatientid>58</returnedinternetpatientid>\n",
         "the element \"returnedinternetpatientid\" in \"serviceserix___setPatientDataResponse\" is out of "
         "order or given twice"},
        {"an Integer beyond 32 bits", "setPatientData", "<returnedinternetpatientid>57<",
         "<returnedinternetpatientid>2147483648<",
         "the element \"returnedinternetpatientid\" holds no Integer of 32 bits"},
        {"the least Integer", "setPatientData", "<returnedinternetpatientid>57<",
         "<returnedinternetpatientid>-2147483648<", ""},
        {"an Integer with a plus", "setPatientData", "<returnedinternetpatientid>57<",
         "<returnedinternetpatientid>+57<", "holds no Integer"},
        {"Boolean as 1", "setPatientData", "<Result>true<", "<Result>1<", ""},
        {"Boolean as yes", "setPatientData", "<Result>true<", "<Result>yes<", "holds no Boolean"},
        {"an impossible date", "searchbycurrentuser", "2024-01-10T", "2023-02-29T",
         "holds no valid DateTime"},
        {"a date with a zone", "searchbycurrentuser", "2024-01-10T00:00:00.000", "2024-01-10T00:00:00.000Z",
         "holds no valid DateTime"},
        {"broken base64", "getspirometryrecord", "<sxf>PD", "<sxf>*PD", "holds no valid base64"},
        {"unknown trailing elements", "setPatientData",
         "   <returnedinternetpatientid>57</returnedinternetpatientid>\n",
         "   <returnedinternetpatientid>57</returnedinternetpatientid>\n   <later><x>1</x></later>\n", ""},
        {"an unknown element before a known one", "setPatientData", "   <returnedinternetpatientid>",
         "   <later/>\n   <returnedinternetpatientid>", "is missing"},
        {"an array with another element", "searchbyuser", "<records/>", "<records><record/></records>",
         "the array \"records\" holds an element \"record\""},
        {"the reply of another operation", "searchbyuser", "searchbyuserResponse", "searchbyagentResponse",
         "the body holds no reply"},
        {"a document type declaration", "searchbyuser", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE x [<!ENTITY a \"aaaa\">]>\n",
         "the message has a document type declaration"},
        {"an undeclared entity", "getspirometryrecord", "<text/>", "<text>&a;</text>", "not well-formed XML"},
        {"cut short", "searchbyuser", "</soap:Envelope>\n", "", "not well-formed XML"},
        {"garbage after the envelope", "searchbyuser", "</soap:Envelope>\n", "</soap:Envelope>\n<x/>",
         "not well-formed XML"},
        {"not an envelope", "searchbyuser", "soap:Envelope", "soap:Envelopes", "not a SOAP 1.1 envelope"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Why);
        try {
            const TSerixValues values = Edited(row.Operation, row.From, row.To);
            // Getting here means the reply was read, which is right only for rows without an error
            // text.
            EXPECT_STREQ(row.Error, "") << "read";
            if (QByteArray(row.Why) == "no messageforuser") {
                // Index 2 is messageforuser, after Result and sxf; an element left out must give a
                // null object, not an empty one.
                EXPECT_EQ(values.at(2).AsObject(), nullptr);
            }
        } catch (const ESerixWireError& e) {
            // Each message contains the empty text, so the first test is needed: without it a row
            // that should be read would pass when it is refused.
            EXPECT_TRUE(*row.Error && e.Message().contains(QLatin1String(row.Error))) << e.what();
            EXPECT_TRUE(e.Message().startsWith(QLatin1String("Invalid serix message: "))) << e.what();
        }
    }
}

// The position of messageforuser differs between operations: second in getAuditData, third in
// searchbyagent. Values are passed by position, so a swap in the contract would pair them with the
// wrong elements.
TEST(SerixWire, OutParametersKeepTheirDeclaredOrder)
{
    struct TRow {
        const char* Operation;
        std::vector<const char*> Outs;
    };
    const TRow rows[] = {
        {"getAuditData", {"Result", "messageforuser", "auditdata"}},
        {"setPatientData", {"Result", "messageforuser", "returnedinternetpatientid"}},
        {"saveserialspirometryrecord",
         {"Result", "messageforuser", "replacedrecordid", "replacedinternetpatientid"}},
        {"getspirometryrecord", {"Result", "sxf", "messageforuser"}},
        {"searchbyagent", {"Result", "records", "messageforuser"}},
        {"quit", {}},
    };
    for (const TRow& row : rows) {
        const TSerixOperation& op = SerixOperation(u"serviceserix", QLatin1String(row.Operation));
        std::vector<const char*> names;
        for (const TSerixParameter* p : op.Outs())
            names.push_back(p->Name);
        ASSERT_EQ(names.size(), row.Outs.size()) << row.Operation;
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_STREQ(names[i], row.Outs[i]) << row.Operation;
        // quit is one-way and has no reply fixture to search.
        if (names.empty())
            continue;
        // The encoder writes them in that order too.
        const QByteArray reply = Read(op.ElementName() + QLatin1String(".reply.xml"));
        qsizetype at = 0;
        for (const char* name : names) {
            // The line break and three spaces match only direct children of the reply element,
            // since nested fields are indented further. The name has no closing bracket, so an
            // empty element matches too. A missing name gives -1, which fails the check below.
            const qsizetype next = reply.indexOf(QByteArray("\n   <") + name, at);
            EXPECT_GT(next, at) << row.Operation << " " << name;
            at = next;
        }
    }
}

TEST(SerixWire, ObjectsAbsentDecodeToNothingAndEmptyOnesStayEmpty)
{
    const TSerixOperation& audit = SerixOperation(u"serviceserix", u"getAuditData");
    // An empty array is still an object, so it is written as an empty element and not left out.
    const QByteArray request = EncodeSerixRequest(audit, ClientId, {Integers({}), Integers({})});
    EXPECT_TRUE(request.contains("   <internetrecordids/>\n   <internetpatientids/>\n"));
    const TSerixRequest decoded = DecodeSerixRequest(request);
    // Stops the test on null, because the next line goes through this pointer.
    ASSERT_NE(decoded.Values.at(0).AsObject(), nullptr);
    // AsObject() gives the base class; the cast is valid because the first in of getAuditData is
    // declared as integers.
    EXPECT_EQ(static_cast<const integers*>(decoded.Values.at(0).AsObject())->Count(), 0);

    // An absent Binary is nothing; an empty one is an empty run of bytes.
    const TSerixOperation& get = SerixOperation(u"serviceserix", u"getspirometryrecord");
    // The QByteArray is null, but it sits in a filled optional, so it counts as present with zero
    // bytes.
    const TSerixValues empty =
        DecodeSerixReply(get, EncodeSerixReply(get, {B(true), Bytes(QByteArray()), Says()}));
    ASSERT_TRUE(empty.at(1).AsBinary().has_value());
    EXPECT_TRUE(empty.at(1).AsBinary()->isEmpty());
    const TSerixValues absent =
        DecodeSerixReply(get, EncodeSerixReply(get, {B(true), NoBinary(), Nothing()}));
    EXPECT_FALSE(absent.at(1).AsBinary().has_value());
    EXPECT_EQ(absent.at(2).AsObject(), nullptr);
}

TEST(SerixWire, AnsiStringsHoldOnlyWindows1252AndTextsAreEscaped)
{
    struct TRow {
        QString Sent;
        QString Read;
        const char* Written; // within <agent>...</agent>
    };
    // Characters that Windows-1252 lacks become question marks: it has the o with acute but not
    // the other two Polish letters. Control characters that XML 1.0 forbids are replaced too, and
    // a character made of two UTF-16 units gives one mark, not two. The carriage return is written
    // as a character reference because an XML parser would otherwise turn CR LF into LF. One
    // literal is split because a hex escape would take the following d as another digit.
    const TRow rows[] = {
        {QStringLiteral("Zo\u00eb \u20ac"), QStringLiteral("Zo\u00eb \u20ac"), "Zo\xc3\xab \xe2\x82\xac"},
        {QStringLiteral("\u0141\u00f3d\u017a"), QStringLiteral("?\u00f3d?"),
         "?\xc3\xb3"
         "d?"},
        {QStringLiteral("a\r\nb\tc"), QStringLiteral("a\r\nb\tc"), "a&#13;\nb\tc"},
        {QStringLiteral("x\u0001y\u0000z"), QStringLiteral("x?y?z"), "x?y?z"},
        {QStringLiteral("</html> & \"q\" 'a'"), QStringLiteral("</html> & \"q\" 'a'"),
         "&lt;/html&gt; &amp; &quot;q&quot; 'a'"},
        {QStringLiteral("\U0001F600"), QStringLiteral("?"), "?"},
    };
    const TSerixOperation& op = SerixOperation(u"serviceserix", u"searchbyagent");
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Sent.toStdString());
        const QByteArray message = EncodeSerixRequest(op, ClientId, {S(row.Sent)});
        EXPECT_TRUE(message.contains(QByteArray("<agent>") + row.Written + "</agent>"))
            << message.constData();
        // Raw markup from a user's text must not reach the message, whatever the exact form of the
        // escape.
        EXPECT_FALSE(message.contains("</html>"));
        EXPECT_EQ(DecodeSerixRequest(message).Values.at(0).AsAnsiString(), row.Read);
    }
}

TEST(SerixWire, RequestsNeedAKnownOperationAndAValidClientId)
{
    const TCase login = Cases().front();
    const QByteArray fixture = Read(RequestFile(login));
    // A null client id is allowed: it is written and comes back as null, unlike the malformed id
    // in the table below.
    EXPECT_TRUE(DecodeSerixRequest(EncodeSerixRequest(login.Op(), QUuid(), login.Ins)).ClientId.isNull());

    struct TRow {
        const char* From;
        const char* To;
        const char* Error;
    };
    // An operation is found by service and name together, so login under serviceserix is unknown.
    // The namespace row includes the email line in its search text because the ClientID element
    // declares the same prefix and must stay unchanged. In the last row only the start tag
    // changes, so the missing body has to be noticed before the parser reaches the end tag that no
    // longer matches.
    const TRow rows[] = {
        {"servicelogin___login", "servicelogin___logon", "no operation of the service contract"},
        {"servicelogin___login", "serviceserix___login", "no operation of the service contract"},
        {"xmlns:m=\"urn:serix\">\n   <email>", "xmlns:m=\"urn:other\">\n   <email>", "no operation"},
        {"{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "6F9619FF", "the client id is not valid"},
        {"</m:ClientID>\n",
         "</m:ClientID>\n  <m:ClientID "
         "xmlns:m=\"urn:serix\">{6F9619FF-8B86-D011-B42D-00C04FC964FF}</m:ClientID>\n",
         "two client ids"},
        {"<serixversion>2</serixversion>", "", "the element \"serixversion\" is missing"},
        {"<soap:Body>", "<soap:Bodies>", "the envelope has no body"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.From);
        QByteArray message = fixture;
        ASSERT_TRUE(message.contains(row.From));
        message.replace(row.From, row.To);
        try {
            DecodeSerixRequest(message);
            ADD_FAILURE() << "read";
        } catch (const ESerixWireError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(row.Error))) << e.what();
        }
    }
    // The header may hold other elements, and the client id any case.
    QByteArray other = fixture;
    // The element stands before ClientID, so the reader has to pass over it and go on looking.
    other.replace("<soap:Header>\n", "<soap:Header>\n  <Other>1</Other>\n");
    other.replace("{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "{6f9619ff-8b86-d011-b42d-00c04fc964ff}");
    // The fixture has the id in upper case; comparing parsed ids instead of text makes the case
    // irrelevant.
    EXPECT_EQ(DecodeSerixRequest(other).ClientId, ClientId);
}

TEST(SerixWire, BothSidesRefuseMessagesOver64MiB)
{
    const TSerixOperation& op = SerixOperation(u"serviceserix", u"saveserialspirometryrecord");
    // Base64 turns three bytes into four characters, so the limit applies to the encoded size: 49
    // MiB becomes about 65.3 MiB and is refused, while 47 MiB becomes about 62.7 MiB and fits.
    EXPECT_THROW(EncodeSerixRequest(op, ClientId, {Bytes(QByteArray(49 * 1024 * 1024, 'x'))}),
                 ESerixWireError);
    EXPECT_NO_THROW(EncodeSerixRequest(op, ClientId, {Bytes(QByteArray(47 * 1024 * 1024, 'x'))}));
    QByteArray large = Read(RequestFile(Cases().at(4)));
    // Pads the message to one byte over the limit. Blanks after the envelope are well-formed XML,
    // so length is the only reason left to refuse it.
    large.append(QByteArray(SerixWire::MaxMessageSize - large.size() + 1, ' '));
    try {
        DecodeSerixRequest(large);
        ADD_FAILURE() << "read";
    } catch (const ESerixWireError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("longer than 64 MiB")));
    }
}

TEST(SerixWire, EncoderRefusesValuesThatDoNotFitTheContract)
{
    const TSerixOperation& op = SerixOperation(u"servicelogin", u"login");
    // login takes a string, a Binary and an Integer. The rows give one value too few, a string for
    // the Integer, an object for the Binary, and one value too many.
    const TSerixValues rows[] = {
        {S("a"), Bytes("b")},
        {S("a"), Bytes("b"), S("2")},
        {S("a"), Says(), I(2)},
        {S("a"), Bytes("b"), I(2), I(3)},
    };
    for (const TSerixValues& values : rows)
        EXPECT_THROW(EncodeSerixRequest(op, ClientId, values), ESerixWireError);
    const TSerixOperation& reply = SerixOperation(u"servicelogin", u"login");
    // The count and the kinds are right, but the object is a tserixsays where the contract has
    // tserixlogininfo, so the encoder also has to compare object types.
    EXPECT_THROW(EncodeSerixReply(reply, {B(true), Says()}), ESerixWireError);
    EXPECT_THROW(EncodeSerixReply(SerixOperation(u"servicelogin", u"logout"), {B(true)}), ESerixWireError);
    // A one-way operation has no reply, so even empty input is an error here and not an empty list
    // of values.
    EXPECT_THROW(DecodeSerixReply(SerixOperation(u"serviceserix", u"quit"), QByteArray()), ESerixWireError);
    const TSerixOperation& list = SerixOperation(u"serviceserix", u"searchbyuser");
    // TDateTime counts days from 1899-12-30, so 1e7 lies far beyond the year 9999, the last that
    // four digits can hold.
    EXPECT_THROW(EncodeSerixReply(list, {B(true), OpenFiles({OpenFile(1, 1e7, 0)}), Says()}),
                 ESerixWireError);
}

TEST(SerixWire, TargetsAndClientIds)
{
    using SerixWire::FormatOfPath;
    // The last part of the path decides and its case is ignored, but it has to match as a whole:
    // BINS is no format.
    EXPECT_EQ(FormatOfPath(u"/cgi-bin/serixserver.exe/BIN"), TSerixFormat::Bin);
    EXPECT_EQ(FormatOfPath(u"/cgi-bin/serixserver.exe/Bin"), TSerixFormat::Bin);
    EXPECT_EQ(FormatOfPath(u"/cgi-bin/serixserver.exe/soap"), TSerixFormat::Soap);
    EXPECT_EQ(FormatOfPath(u"/cgi-bin/serixserver.exe/BINS"), std::nullopt);
    EXPECT_EQ(FormatOfPath(u"/"), std::nullopt);
    EXPECT_EQ(SerixWire::ContentType(TSerixFormat::Bin), "application/binary");
    EXPECT_EQ(SerixWire::ContentType(TSerixFormat::Soap), "text/xml; charset=utf-8");
    // QUuid itself prints in lower case, so the upper-case form used on the wire has to be made
    // explicitly.
    EXPECT_EQ(SerixClientIdText(ClientId), QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    EXPECT_FALSE(SerixProgramClientId().isNull());
    // Two calls must agree, because the id has to stay the same while the program runs.
    EXPECT_EQ(SerixProgramClientId(), SerixProgramClientId());
}

TEST(SerixWire, TheAnnexPrintsEveryFixture)
{
    QFile file(QStringLiteral(SX_FIXTURES_DIR "/../../docs/wire.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray annex = file.readAll();
    const QStringList names = QDir(QStringLiteral(SX_FIXTURES_DIR "/wire")).entryList(QDir::Files);
    // Twenty requests, eighteen replies, since logout and quit have none, and three faults. A new
    // operation, or a stray file in the folder, changes this number.
    EXPECT_EQ(names.size(), 41);
    for (const QString& name : names)
        EXPECT_TRUE(annex.contains("`" + name.toUtf8() + "`:\n\n```xml\n" + Read(name) + "```\n"))
            << name.toStdString();
}

} // namespace
