// The text-file token reader. An input is a small program of reads followed by the file's text: one
// byte n, then n % 32 bytes each choosing a read, then the text. The reads run in turn, over and over,
// until the file ends.

#include "FileIO.h"
#include "FileIOforVornVars.h"
#include "fuzzsupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace SxFuzz;

namespace
{

QString TextFileName()
{
    static QTemporaryDir dir;
    static const QString name = dir.path() + QStringLiteral("/input.txt");
    return name;
}

void Read(TTextFile& file, unsigned char op)
{
    switch (op % 20) {
    case 0:
        ReadField(file);
        break;
    case 1:
        ReadChars(file, op / 20);
        break;
    case 2:
        ReadRestOfLine(file);
        break;
    case 3:
        ReadUpToChar(file, QLatin1Char(static_cast<char>(op)));
        break;
    case 4:
        ReadUpToColon(file, op & 0x80);
        break;
    case 5:
        ReadLinesUntil(file, QStringLiteral("END"));
        break;
    case 6:
        ReadKeywordChoice(file, QStringLiteral("Yes"), QStringLiteral("No"));
        break;
    case 7:
        ReadIntegerOrZero(file);
        break;
    case 8:
        ReadFloatOrZero(file);
        break;
    case 9:
        ReadInteger(file);
        break;
    case 10:
        ReadDateField(file);
        break;
    case 11:
        ReadTimeField(file);
        break;
    case 12:
        ReadDateTimeField(file);
        break;
    case 13:
        ReadT3S(file);
        break;
    case 14:
        SkipLine(file);
        break;
    case 15:
        SkipChars(file, op / 20);
        break;
    case 16:
        // The test scripts' separators for a stretch of reading.
        FieldSeparators() = QStringLiteral("\t\r\n");
        ReadField(file);
        InitFieldSeparators();
        break;
    case 17:
        file.ReadChar();
        break;
    case 18:
        file.ReadIntegerNumber();
        break;
    default:
        file.ReadFloatNumber();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = Bytes(data, size);
    const int programSize = input.isEmpty() ? 0 : static_cast<unsigned char>(input.at(0)) % 32;
    QByteArray program = input.mid(1, programSize);
    if (program.isEmpty())
        program = QByteArray("\x00\x02\x07\x0a", 4);
    {
        QFile out(TextFileName());
        Check(out.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the text file");
        out.write(input.mid(1 + programSize));
    }

    TTextFile file;
    OpenTextForReading(file, TextFileName());
    // Reads that stand still at a line break or at the end make no progress, so the turns are bounded.
    const int turns = 4 * static_cast<int>(size) + 64;
    for (int i = 0; i < turns && !file.Eof(); ++i) {
        const unsigned char op = static_cast<unsigned char>(program.at(i % program.size()));
        Refuses(
            {"EVornFileException", "EInOutError", "EConvertError"}, [&] { Read(file, op); }, "a read");
    }
    if (!file.Eof())
        return 0;
    // Past the end the reads stay there.
    for (int op = 0; op < 20; ++op)
        Refuses(
            {"EVornFileException", "EInOutError", "EConvertError"},
            [&] { Read(file, static_cast<unsigned char>(op)); }, "a read at the end");
    Check(file.Eof() && file.PeekChar() == QChar(0x1A), "a read moved past the end of the file");
    return 0;
}
