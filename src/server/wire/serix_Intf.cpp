/*
 * Holds the constant tables from which every message of the records server is written and read:
 * type descriptors, the field order of each record, and the two services with their operations and
 * parameters. A lookup goes from library to service to operation by name, and an operation then
 * splits its parameters into ins and outs. Results are pointers or references into these tables,
 * so nobody frees them and they stay valid while the program runs. The records take part through
 * Visit, which hands their fields to a writer or a reader in the same order. The digest of the
 * log-on password is worked out here too.
 */
#include "serix_Intf.h"

#include <QCryptographicHash>

namespace SerixTypes
{
// The simple types have no factory. Binary counts as an object in IsObject, because it may be
// absent, yet its Create is null as well, so Create may be called for records and arrays only.
const TSerixTypeInfo Integer{"Integer", TSerixKind::Integer, nullptr};
const TSerixTypeInfo Boolean{"Boolean", TSerixKind::Boolean, nullptr};
const TSerixTypeInfo AnsiString{"AnsiString", TSerixKind::AnsiString, nullptr};
const TSerixTypeInfo DateTime{"DateTime", TSerixKind::DateTime, nullptr};
const TSerixTypeInfo Binary{"Binary", TSerixKind::Binary, nullptr};
} // namespace SerixTypes

// Reached from Assign when the dynamic_cast to the target's class fails. The source is named
// first: assigning a tserixsays to a tserixopenfile gives "Cannot assign a tserixsays to a
// tserixopenfile".
void TSerixComplex::RaiseAssignError(const TSerixComplex& source) const
{
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2")
                            .arg(QLatin1String(source.TypeInfo().Name), QLatin1String(TypeInfo().Name)));
}

namespace
{
// Gives each class a plain function whose address fits TSerixTypeInfo::Create; the new object is
// handed over as its base class and belongs to the caller.
template <class T> std::unique_ptr<TSerixComplex> Make()
{
    return std::make_unique<T>();
}
} // namespace

// The descriptor is a local static, so the first call builds it, even when that call comes from
// the initialisation of the tables below. Each class has exactly one, which lets TSerixValue::Fits
// compare types by address.
#define SX_SERIX_TYPE(Name, Kind)                                                                            \
    const TSerixTypeInfo& Name::Type()                                                                       \
    {                                                                                                        \
        static const TSerixTypeInfo info{#Name, TSerixKind::Kind, &Make<Name>};                              \
        return info;                                                                                         \
    }

// The kind must match the base class, Record for a TSerixRecordOf and Array for a TSerixArrayOf,
// because the codec picks its static_cast by the kind alone.
SX_SERIX_TYPE(tserixlogininfo, Record)
SX_SERIX_TYPE(tserixsays, Record)
SX_SERIX_TYPE(tserixopenfile, Record)
SX_SERIX_TYPE(tserixpersonaldetailsfilebackup, Record)
SX_SERIX_TYPE(tserixuseractivity, Record)
SX_SERIX_TYPE(tserixopenfiles, Array)
SX_SERIX_TYPE(tserixpersonaldetailsfilebackups, Array)
SX_SERIX_TYPE(tserixuseractivities, Array)
SX_SERIX_TYPE(integers, Array)

void tserixlogininfo::Visit(TSerixFieldVisitor& v)
{
    // These names and their order are the layout on the wire: the reader demands each field at its
    // place and refuses the message otherwise. A new field belongs in Fields() as well, or Equals
    // would not see it.
    v.AnsiString("sessionid", sessionid);
    v.AnsiString("userid", userid);
    v.AnsiString("roles", roles);
    v.AnsiString("messageforuser", messageforuser);
    v.AnsiString("urlforuser", urlforuser);
}

void tserixsays::Visit(TSerixFieldVisitor& v)
{
    v.AnsiString("text", text);
    v.AnsiString("url", url);
}

void tserixopenfile::Visit(TSerixFieldVisitor& v)
{
    v.Integer("recordid", recordid);
    v.DateTime("startdate", startdate);
    v.DateTime("enddate", enddate);
}

void tserixpersonaldetailsfilebackup::Visit(TSerixFieldVisitor& v)
{
    v.Integer("backupid", backupid);
    v.DateTime("backupdate", backupdate);
    v.AnsiString("backupdescription", backupdescription);
}

void tserixuseractivity::Visit(TSerixFieldVisitor& v)
{
    v.AnsiString("username", username);
    // A number here, while tserixlogininfo carries its userid as text.
    v.Integer("userid", userid);
    v.AnsiString("useremail", useremail);
    v.Integer("numspirometryrecords", numspirometryrecords);
    v.Integer("numauditrecords", numauditrecords);
    v.DateTime("dateoffirstrecord", dateoffirstrecord);
    v.DateTime("dateoflastrecord", dateoflastrecord);
}

// ---- The contract table ----

namespace
{
using D = TSerixDirection;
namespace T = SerixTypes;

// Both are copied into the arrays that follow, so they must stand above them: the variables of one
// file are initialised from top to bottom.
const TSerixParameter kResultBoolean{D::Out, "Result", T::Boolean};
const TSerixParameter kMessage{D::Out, "messageforuser", tserixsays::Type()};

// The password is declared Binary, so it travels as base64 of the bytes given, not as readable
// text like the email.
const TSerixParameter kLogin[] = {{D::In, "email", T::AnsiString},
                                  {D::In, "password", T::Binary},
                                  {D::In, "serixversion", T::Integer},
                                  kResultBoolean,
                                  {D::Out, "logininfo", tserixlogininfo::Type()}};
const TSerixParameter kResponding[] = {{D::Out, "Result", T::AnsiString}};
const TSerixParameter kCheckDatabase[] = {kResultBoolean};

// The rows keep spans over the arrays above, not copies. An empty list, as for logout, leaves
// Outs() empty and so makes the operation one-way.
const TSerixOperation kLoginOperations[] = {
    {"servicelogin", "login", kLogin},
    {"servicelogin", "logout", {}},
    {"servicelogin", "responding", kResponding},
    {"servicelogin", "checkdatabase", kCheckDatabase},
};

const TSerixParameter kRecords{D::Out, "records", tserixopenfiles::Type()};

// Ins and outs share one list and are separated by direction, each keeping its order. Here Ins()
// gives sxf, and Outs() gives Result, messageforuser, replacedrecordid and
// replacedinternetpatientid; values must be passed in those same orders.
const TSerixParameter kSaveRecord[] = {{D::In, "sxf", T::Binary},
                                       kResultBoolean,
                                       kMessage,
                                       {D::Out, "replacedrecordid", T::Integer},
                                       {D::Out, "replacedinternetpatientid", T::Integer}};
const TSerixParameter kSearchByCurrentUser[] = {kResultBoolean, kRecords, kMessage};
const TSerixParameter kGetRecord[] = {
    {D::In, "recordid", T::Integer}, kResultBoolean, {D::Out, "sxf", T::Binary}, kMessage};
const TSerixParameter kGetLastRecord[] = {
    {D::In, "internetpatientid", T::Integer}, kResultBoolean, {D::Out, "sxf", T::Binary}, kMessage};
const TSerixParameter kBackup[] = {
    {D::In, "description", T::AnsiString}, {D::In, "mangledfile", T::Binary}, kResultBoolean, kMessage};
const TSerixParameter kRestore[] = {
    {D::In, "backupid", T::Integer}, kResultBoolean, {D::Out, "mangledfile", T::Binary}, kMessage};
const TSerixParameter kListBackups[] = {
    kResultBoolean, {D::Out, "backups", tserixpersonaldetailsfilebackups::Type()}, kMessage};
const TSerixParameter kGetPatientData[] = {
    {D::In, "internetpatientid", T::Integer}, kResultBoolean, {D::Out, "patientdata", T::Binary}, kMessage};
const TSerixParameter kSetPatientData[] = {{D::In, "internetpatientid", T::Integer},
                                           {D::In, "patientdata", T::Binary},
                                           kResultBoolean,
                                           kMessage,
                                           {D::Out, "returnedinternetpatientid", T::Integer}};
const TSerixParameter kGetUsers[] = {
    kResultBoolean, {D::Out, "users", tserixuseractivities::Type()}, kMessage};
const TSerixParameter kSearchByUser[] = {{D::In, "userid", T::Integer}, kResultBoolean, kRecords, kMessage};
const TSerixParameter kSearchByNegative[] = {
    {D::In, "restdaysrequired", T::Integer}, kResultBoolean, kRecords, kMessage};
const TSerixParameter kSearchByPositive[] = {kResultBoolean, kRecords, kMessage};
const TSerixParameter kSearchByAgent[] = {
    {D::In, "agent", T::AnsiString}, kResultBoolean, kRecords, kMessage};
const TSerixParameter kGetAuditData[] = {{D::In, "internetrecordids", integers::Type()},
                                         {D::In, "internetpatientids", integers::Type()},
                                         kResultBoolean,
                                         kMessage,
                                         {D::Out, "auditdata", T::Binary}};

// Names are matched with their case, so "getPatientData" and "getusers" must stay spelled exactly
// as they are.
const TSerixOperation kSerixOperations[] = {
    {"serviceserix", "saveserialspirometryrecord", kSaveRecord},
    {"serviceserix", "searchbycurrentuser", kSearchByCurrentUser},
    {"serviceserix", "getspirometryrecord", kGetRecord},
    {"serviceserix", "getpatientslastspirometryrecord", kGetLastRecord},
    {"serviceserix", "backupPersonalDetailsFile", kBackup},
    {"serviceserix", "restorePersonalDetailsFile", kRestore},
    {"serviceserix", "listPersonalDetailsFileBackupsForUser", kListBackups},
    {"serviceserix", "getPatientData", kGetPatientData},
    {"serviceserix", "setPatientData", kSetPatientData},
    {"serviceserix", "getusers", kGetUsers},
    {"serviceserix", "searchbyuser", kSearchByUser},
    {"serviceserix", "searchbynegativegoldstandard", kSearchByNegative},
    {"serviceserix", "searchbypositivegoldstandard", kSearchByPositive},
    {"serviceserix", "searchbyagent", kSearchByAgent},
    {"serviceserix", "quit", {}},
    {"serviceserix", "getAuditData", kGetAuditData},
};

// servicelogin() and serviceserix() fetch their rows by position, so the order of these two
// entries must not change.
const TSerixService kServices[] = {
    {"servicelogin", "{B6F66B17-58DE-4A3E-B91E-9F334792AE19}", "{4CBFF294-1C01-4090-8383-F97C661302E9}",
     kLoginOperations},
    {"serviceserix", "{2AE1E016-1FC6-46F2-89D5-A597B4E32A21}", "{5E2BD602-75FE-4C1D-80DF-A04A1A81A97F}",
     kSerixOperations},
};

const TSerixLibrary kLibrary{"serix", kServices};

// The pointers lead into the table behind the span, not into copies, so they outlive the returned
// vector.
std::vector<const TSerixParameter*> Filter(std::span<const TSerixParameter> parameters,
                                           TSerixDirection direction)
{
    std::vector<const TSerixParameter*> result;
    for (const TSerixParameter& p : parameters)
        if (p.Direction == direction)
            result.push_back(&p);
    return result;
}
} // namespace

std::vector<const TSerixParameter*> TSerixOperation::Ins() const
{
    return Filter(Parameters, TSerixDirection::In);
}

std::vector<const TSerixParameter*> TSerixOperation::Outs() const
{
    return Filter(Parameters, TSerixDirection::Out);
}

// DecodeSerixRequest takes the name apart at the first "___", so a service name must not contain
// three underscores itself.
QString TSerixOperation::ElementName() const
{
    return QLatin1String(ServiceName) + QLatin1String("___") + QLatin1String(Name);
}

const TSerixOperation* TSerixService::FindOperation(QAnyStringView name) const
{
    // An exact comparison with case, row by row; the first match wins.
    for (const TSerixOperation& operation : Operations)
        if (QAnyStringView::equal(name, QLatin1String(operation.Name)))
            return &operation;
    return nullptr;
}

const TSerixService* TSerixLibrary::FindService(QAnyStringView name) const
{
    for (const TSerixService& service : Services)
        if (QAnyStringView::equal(name, QLatin1String(service.Name)))
            return &service;
    return nullptr;
}

const TSerixLibrary& SerixLibrary()
{
    return kLibrary;
}

const TSerixService& servicelogin()
{
    return kServices[0];
}

const TSerixService& serviceserix()
{
    return kServices[1];
}

const TSerixOperation* FindSerixOperation(QAnyStringView service, QAnyStringView operation)
{
    // An unknown service and an unknown operation give the same null. DecodeSerixRequest relies on
    // this, since the name it looks up comes out of a message.
    const TSerixService* found = kLibrary.FindService(service);
    return found ? found->FindOperation(operation) : nullptr;
}

const TSerixOperation& SerixOperation(QAnyStringView service, QAnyStringView operation)
{
    const TSerixOperation* found = FindSerixOperation(service, operation);
    if (!found)
        throw Exception(QStringLiteral("The service contract has no operation %1.%2")
                            .arg(service.toString(), operation.toString()));
    return *found;
}

QString LoginPasswordDigest(const QString& password)
{
    // The bytes are laid out by hand, low byte first, so the digest does not depend on the byte
    // order of the machine. "A" (U+0041) becomes 41 00 and the euro sign (U+20AC) becomes AC 20.
    // An empty password hashes no bytes and still gives a full digest.
    QByteArray bytes;
    bytes.reserve(password.size() * 2);
    for (QChar c : password) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex('-').toUpper());
}
