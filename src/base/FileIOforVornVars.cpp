/*
 * Turns the next field into a three-way answer; the field is consumed before it is judged, even
 * when it is rejected.
 */
#include "FileIOforVornVars.h"

#include "sxstrings.h"

T3S ReadT3S(TTextFile& file)
{
    const QString field = UpperCase(ReadField(file));
    if (field == u"YES")
        return T3SYes;
    if (field == u"NO")
        return T3SNo;
    if (field == u"NOTSURE")
        return T3SNotSure;
    throw EVornFileException(QStringLiteral("'Yes' 'No' or 'NotSure' expected, ") + field +
                             QStringLiteral(" found"));
}
