#pragma once
// The service contract of the records server: library "serix" with its two services, every operation
// with its parameters in declared order, the record types, the arrays and the exception the server
// may send. The codec (serixwire.h) encodes and decodes every message from these tables alone.

#include "sxdatetime.h"
#include "sxexceptions.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <vector>

class TSerixComplex;

enum class TSerixKind { Integer, Boolean, AnsiString, DateTime, Binary, Record, Array };

struct TSerixTypeInfo {
    const char* Name;
    TSerixKind Kind;
    // Makes an empty object of a record or array type; nothing for the simple types.
    std::unique_ptr<TSerixComplex> (*Create)();

    bool IsObject() const
    {
        return Kind == TSerixKind::Binary || Kind == TSerixKind::Record || Kind == TSerixKind::Array;
    }
};

namespace SerixTypes
{
extern const TSerixTypeInfo Integer; // signed 32 bits
extern const TSerixTypeInfo Boolean;
extern const TSerixTypeInfo AnsiString; // text limited to Windows-1252
extern const TSerixTypeInfo DateTime;
extern const TSerixTypeInfo Binary; // a run of bytes, or nothing
} // namespace SerixTypes

// What the fields of a record and the items of an array are handed to, in declared order. The codec
// implements it once for writing and once for reading.
class TSerixRecord;
class TSerixFieldVisitor
{
public:
    virtual ~TSerixFieldVisitor() = default;
    virtual void Integer(const char* name, qint32& value) = 0;
    virtual void AnsiString(const char* name, QString& value) = 0;
    virtual void DateTime(const char* name, TDateTime& value) = 0;
    virtual void Record(const char* name, TSerixRecord& value) = 0;
};

// A record or an array.
class TSerixComplex
{
public:
    virtual ~TSerixComplex() = default;
    virtual const TSerixTypeInfo& TypeInfo() const = 0;
    // Copies the source when it is of the same type, else raises EConvertError.
    virtual void Assign(const TSerixComplex& source) = 0;
    virtual std::unique_ptr<TSerixComplex> Clone() const = 0;
    virtual bool Equals(const TSerixComplex& other) const = 0;

protected:
    [[noreturn]] void RaiseAssignError(const TSerixComplex& source) const;
};

class TSerixRecord : public TSerixComplex
{
public:
    // Hands every field to the visitor in declared order.
    virtual void VisitFields(TSerixFieldVisitor& visitor) = 0;
};

// The copy, clone and comparison every record type shares.
template <class T> class TSerixRecordOf : public TSerixRecord
{
public:
    const TSerixTypeInfo& TypeInfo() const override { return T::Type(); }
    void Assign(const TSerixComplex& source) override
    {
        const T* typed = dynamic_cast<const T*>(&source);
        if (!typed)
            RaiseAssignError(source);
        static_cast<T&>(*this) = *typed;
    }
    std::unique_ptr<TSerixComplex> Clone() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    bool Equals(const TSerixComplex& other) const override
    {
        const T* typed = dynamic_cast<const T*>(&other);
        return typed && static_cast<const T&>(*this).Fields() == typed->Fields();
    }
    void VisitFields(TSerixFieldVisitor& visitor) override { static_cast<T&>(*this).Visit(visitor); }
};

// The reply of a login.
class tserixlogininfo : public TSerixRecordOf<tserixlogininfo>
{
public:
    QString sessionid;
    QString userid;
    QString roles;
    QString messageforuser;
    QString urlforuser;

    static const TSerixTypeInfo& Type();
    auto Fields() const { return std::tie(sessionid, userid, roles, messageforuser, urlforuser); }
    void Visit(TSerixFieldVisitor& v);
};

// The message every serviceserix operation returns.
class tserixsays : public TSerixRecordOf<tserixsays>
{
public:
    QString text;
    QString url;

    static const TSerixTypeInfo& Type();
    auto Fields() const { return std::tie(text, url); }
    void Visit(TSerixFieldVisitor& v);
};

// One record found by a search.
class tserixopenfile : public TSerixRecordOf<tserixopenfile>
{
public:
    qint32 recordid = 0;
    TDateTime startdate = 0;
    TDateTime enddate = 0;

    static const TSerixTypeInfo& Type();
    auto Fields() const { return std::tie(recordid, startdate, enddate); }
    void Visit(TSerixFieldVisitor& v);
};

// One stored backup of a personal-details file.
class tserixpersonaldetailsfilebackup : public TSerixRecordOf<tserixpersonaldetailsfilebackup>
{
public:
    qint32 backupid = 0;
    TDateTime backupdate = 0;
    QString backupdescription;

    static const TSerixTypeInfo& Type();
    auto Fields() const { return std::tie(backupid, backupdate, backupdescription); }
    void Visit(TSerixFieldVisitor& v);
};

// Activity of one user.
class tserixuseractivity : public TSerixRecordOf<tserixuseractivity>
{
public:
    QString username;
    qint32 userid = 0;
    QString useremail;
    qint32 numspirometryrecords = 0;
    qint32 numauditrecords = 0;
    TDateTime dateoffirstrecord = 0;
    TDateTime dateoflastrecord = 0;

    static const TSerixTypeInfo& Type();
    auto Fields() const
    {
        return std::tie(username, userid, useremail, numspirometryrecords, numauditrecords, dateoffirstrecord,
                        dateoflastrecord);
    }
    void Visit(TSerixFieldVisitor& v);
};

namespace SerixMessages
{
inline QString ArrayIndexError(qint64 index)
{
    return QStringLiteral("Array index out of bounds (%1).").arg(index);
}
inline QString InvalidIndex(qint64 index)
{
    return QStringLiteral("Invalid index %1").arg(index);
}
} // namespace SerixMessages

class TSerixArray : public TSerixComplex
{
public:
    virtual int Count() const = 0;
    virtual const TSerixTypeInfo& ElementType() const = 0;
    // Appends a default element and returns its index.
    virtual int AddDefault() = 0;
    // Hands the element at index to the visitor as one field of the given name.
    virtual void VisitItem(int index, const char* name, TSerixFieldVisitor& visitor) = 0;
};

// An array of T (a record type or qint32). Get and set outside 0..Count-1 raise "Array index out of
// bounds (%d).", delete "Invalid index %d"; both are EListError.
template <class T, class Self> class TSerixArrayOf : public TSerixArray
{
public:
    int Count() const override { return static_cast<int>(FItems.size()); }
    const T& GetItems(int index) const
    {
        CheckIndex(index);
        return FItems[static_cast<size_t>(index)];
    }
    T& GetItems(int index)
    {
        CheckIndex(index);
        return FItems[static_cast<size_t>(index)];
    }
    void SetItems(int index, const T& value)
    {
        CheckIndex(index);
        FItems[static_cast<size_t>(index)] = value;
    }
    int Add(const T& value = T())
    {
        FItems.push_back(value);
        return Count() - 1;
    }
    void Delete(int index)
    {
        if (index < 0 || index >= Count())
            throw EListError(SerixMessages::InvalidIndex(index));
        FItems.erase(FItems.begin() + index);
    }
    void Resize(int count) { FItems.resize(static_cast<size_t>(std::max(count, 0))); }
    void Clear() { FItems.clear(); }

    const TSerixTypeInfo& TypeInfo() const override { return Self::Type(); }
    void Assign(const TSerixComplex& source) override
    {
        const Self* typed = dynamic_cast<const Self*>(&source);
        if (!typed)
            RaiseAssignError(source);
        if (typed != this)
            FItems = typed->FItems;
    }
    std::unique_ptr<TSerixComplex> Clone() const override
    {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    bool Equals(const TSerixComplex& other) const override
    {
        const Self* typed = dynamic_cast<const Self*>(&other);
        if (!typed || typed->FItems.size() != FItems.size())
            return false;
        for (size_t i = 0; i < FItems.size(); ++i)
            if (!ItemEquals(FItems[i], typed->FItems[i]))
                return false;
        return true;
    }
    int AddDefault() override { return Add(); }
    void VisitItem(int index, const char* name, TSerixFieldVisitor& visitor) override
    {
        T& item = GetItems(index);
        if constexpr (std::is_same_v<T, qint32>)
            visitor.Integer(name, item);
        else
            visitor.Record(name, item);
    }

private:
    void CheckIndex(int index) const
    {
        if (index < 0 || index >= Count())
            throw EListError(SerixMessages::ArrayIndexError(index));
    }
    static bool ItemEquals(const T& a, const T& b)
    {
        if constexpr (std::is_same_v<T, qint32>)
            return a == b;
        else
            return a.Equals(b);
    }
    std::vector<T> FItems;
};

class tserixopenfiles : public TSerixArrayOf<tserixopenfile, tserixopenfiles>
{
public:
    static const TSerixTypeInfo& Type();
    const TSerixTypeInfo& ElementType() const override { return tserixopenfile::Type(); }
};

class tserixpersonaldetailsfilebackups
    : public TSerixArrayOf<tserixpersonaldetailsfilebackup, tserixpersonaldetailsfilebackups>
{
public:
    static const TSerixTypeInfo& Type();
    const TSerixTypeInfo& ElementType() const override { return tserixpersonaldetailsfilebackup::Type(); }
};

class tserixuseractivities : public TSerixArrayOf<tserixuseractivity, tserixuseractivities>
{
public:
    static const TSerixTypeInfo& Type();
    const TSerixTypeInfo& ElementType() const override { return tserixuseractivity::Type(); }
};

class integers : public TSerixArrayOf<qint32, integers>
{
public:
    static const TSerixTypeInfo& Type();
    const TSerixTypeInfo& ElementType() const override { return SerixTypes::Integer; }
};

// The server's refusal of a request without a logged-in user. Only the codec raises it, for a fault of
// that class.
SX_DECLARE_EXCEPTION(enotauthenticated, Exception)

// ---- The contract table ----

enum class TSerixDirection { In, Out };

struct TSerixParameter {
    TSerixDirection Direction;
    const char* Name;
    const TSerixTypeInfo& Type;
};

struct TSerixOperation {
    const char* ServiceName;
    const char* Name;
    // In-parameters in the order they are written, then out-parameters with Result first.
    std::span<const TSerixParameter> Parameters;

    std::vector<const TSerixParameter*> Ins() const;
    std::vector<const TSerixParameter*> Outs() const;
    // logout and quit: the client reads no reply.
    bool OneWay() const { return Outs().empty(); }
    // "servicelogin___login": the name of the message's body element.
    QString ElementName() const;
};

struct TSerixService {
    const char* Name;
    // The interface identifiers the proxies are registered and looked up under.
    const char* SyncInterfaceId;
    const char* AsyncInterfaceId;
    std::span<const TSerixOperation> Operations;

    const TSerixOperation* FindOperation(QAnyStringView name) const;
};

struct TSerixLibrary {
    const char* Name;
    std::span<const TSerixService> Services;

    const TSerixService* FindService(QAnyStringView name) const;
};

const TSerixLibrary& SerixLibrary();
const TSerixService& servicelogin();
const TSerixService& serviceserix();
// The operation, or nothing when the contract has none of that name.
const TSerixOperation* FindSerixOperation(QAnyStringView service, QAnyStringView operation);
// The operation; one the contract lacks raises Exception (a fault of the caller).
const TSerixOperation& SerixOperation(QAnyStringView service, QAnyStringView operation);

// ---- Payloads ----

// The login digest of a password: MD5 of its UTF-16LE bytes as 16 upper-case hexadecimal pairs joined
// by "-" (47 characters).
QString LoginPasswordDigest(const QString& password);
