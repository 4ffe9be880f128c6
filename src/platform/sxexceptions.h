/*
 * Gives the program one exception root whose text is kept both as a QString and as UTF-8 bytes, so
 * it can be caught as std::exception too. The macro derives named classes from it, and their
 * nesting lets a handler for a group catch its members: one for EStreamError also takes EReadError
 * and EWriteError. The messages and helpers below raise these classes with fixed texts.
 */
#pragma once
// The exception root and the run-time errors the original's platform raised by itself.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    // FUtf8 is built from FMessage, not from the parameter, which has been moved away by then.
    // This relies on FMessage being declared before FUtf8, as members are initialised in that
    // order.
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    ~Exception() override = default;

    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& message)
    {
        // Both copies change together, or what() and Message() would disagree.
        FMessage = message;
        FUtf8 = message.toUtf8();
    }
    // The bytes are ready beforehand, so nothing is converted in this noexcept call. The pointer
    // holds until SetMessage or the end of the object.
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Declares an exception class whose ClassName() is its own name.
#define SX_DECLARE_EXCEPTION(Name, Base)                                                                   \
    class Name : public Base {                                                                             \
    public:                                                                                                \
        using Base::Base;                                                                                  \
        QString ClassName() const override { return QStringLiteral(#Name); }                               \
    };

// Constructors are inherited, so each class takes a message just as Exception does.
SX_DECLARE_EXCEPTION(EConvertError, Exception)
SX_DECLARE_EXCEPTION(EListError, Exception)
SX_DECLARE_EXCEPTION(EInvalidCast, Exception)
SX_DECLARE_EXCEPTION(EOutOfMemory, Exception)
SX_DECLARE_EXCEPTION(EInOutError, Exception)
SX_DECLARE_EXCEPTION(EStreamError, Exception)
SX_DECLARE_EXCEPTION(EReadError, EStreamError)
SX_DECLARE_EXCEPTION(EWriteError, EStreamError)
SX_DECLARE_EXCEPTION(EAbort, Exception)

SX_DECLARE_EXCEPTION(EIntError, Exception)
SX_DECLARE_EXCEPTION(EDivByZero, EIntError)
SX_DECLARE_EXCEPTION(ERangeError, EIntError)
SX_DECLARE_EXCEPTION(EIntOverflow, EIntError)

SX_DECLARE_EXCEPTION(EMathError, Exception)
SX_DECLARE_EXCEPTION(EInvalidOp, EMathError)
SX_DECLARE_EXCEPTION(EZeroDivide, EMathError)
SX_DECLARE_EXCEPTION(EOverflow, EMathError)
SX_DECLARE_EXCEPTION(EUnderflow, EMathError)

// The platform's own messages for the errors above.
namespace SxMessages {
inline QString ListIndexError(qint64 index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}
inline const QString IntOverflow = QStringLiteral("Integer overflow");
inline const QString RangeError = QStringLiteral("Range check error");
inline const QString DivByZero = QStringLiteral("Division by zero");
inline const QString ZeroDivide = QStringLiteral("Floating point division by zero");
inline const QString InvalidOp = QStringLiteral("Invalid floating point operation");
inline const QString Overflow = QStringLiteral("Floating point overflow");
inline const QString InvalidCast = QStringLiteral("Invalid class typecast");
inline const QString OutOfMemory = QStringLiteral("Out of memory");
} // namespace SxMessages

[[noreturn]] void RaiseListIndexError(qint64 index);

// The object as a T (const or not), or EInvalidCast when it is none.
template <class T, class U> T* CheckedCast(U* object)
{
    // A null object also yields null here and therefore raises, so callers get a non-null pointer.
    // U needs a virtual method for dynamic_cast to test its type.
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        throw EInvalidCast(SxMessages::InvalidCast);
    return typed;
}
