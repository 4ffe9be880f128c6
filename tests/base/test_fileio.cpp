/*
 * Checks the text file routines against real files in a temporary folder: reading lines, fields,
 * numbers, dates and keywords, writing text back, and searching folders and taking paths apart.
 * Most tests put bytes on disk through the fixture, then make a run of reads on one open file, so
 * each read starts where the one before it stopped and the order of the lines matters. The
 * recurring rule is that field and number reads stop in front of a line break, and SkipLine has to
 * be called to get past it. The field separators and the C locale belong to the whole process, so
 * the tests that change them put them back.
 */
#include "FileIO.h"
#include "FileIOforVornVars.h"

#include "sxdatetime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

namespace
{
class FileIOTest : public ::testing::Test
{
protected:
    QString PathOf(const QString& name) const { return dir.path() + "/" + name; }

    // Writes the bytes and opens them for reading.
    void Open(const QByteArray& bytes)
    {
        // The file is closed before it is opened again for reading, so that buffered bytes are on
        // disk. A failed assertion here leaves only this helper, not the calling test.
        QFile f(PathOf("in.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        OpenTextForReading(file, PathOf("in.txt"));
    }

    QByteArray Bytes(const QString& name) const
    {
        QFile f(PathOf(name));
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    void Touch(const QString& name) const
    {
        // Opening for writing creates the file, and would empty one that already exists.
        QFile f(PathOf(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // Joins the class and the message of the exception so that one comparison checks both. Only
    // Exception and types derived from it are caught; anything else goes on to the test framework
    // and fails the test.
    template <typename F> QString ErrorOf(F f)
    {
        try {
            f();
        } catch (const Exception& e) {
            return e.ClassName() + ": " + e.Message();
        }
        return "no error";
    }

    // Declared before the file, so it is destroyed after it: the text file is let go before the
    // folder is removed.
    QTemporaryDir dir;
    TTextFile file;
};
} // namespace

TEST_F(FileIOTest, LineEndsOfEveryKind)
{
    // LF, CR LF, a lone CR, and no line end at the end of the file.
    Open("one\ntwo\r\nthree\rfour");
    QStringList lines;
    while (!file.Eof())
        lines << ReadRestOfLine(file);
    EXPECT_EQ(lines, QStringList({"one", "two", "three", "four"}));
    // Reading on at the end of the file gives an empty string and raises nothing, and the end of
    // the file also counts as a line end.
    EXPECT_EQ(ReadRestOfLine(file), "");
    EXPECT_TRUE(file.Eoln());
}

TEST_F(FileIOTest, FieldsStopAtTheLineEnd)
{
    Open("  ab  cd\r\n     \r\nlast\tfield with blanks\tx");
    EXPECT_EQ(ReadField(file), "ab");
    EXPECT_EQ(ReadField(file), "cd");
    // The position is at the CR LF after "cd". The field is empty and the break is not consumed,
    // so further calls would stay here until SkipLine.
    EXPECT_EQ(ReadField(file), "");
    SkipLine(file);
    EXPECT_EQ(ReadField(file), ""); // a line of blanks: empty, and the break is still there
    EXPECT_TRUE(file.Eoln());
    EXPECT_FALSE(file.Eof());
    SkipLine(file);

    // This assigns through a returned reference and changes the setting for later reads. Without
    // the blank among the separators, "field with blanks" comes back as one field.
    FieldSeparators() = "\t\r\n";
    const QString a = ReadField(file), b = ReadField(file), c = ReadField(file), d = ReadField(file);
    // Restored before the checks, so that a failed expectation cannot leave the tab setting to
    // later tests.
    InitFieldSeparators();
    EXPECT_EQ(QStringList({a, b, c, d}), QStringList({"last", "field with blanks", "x", ""}));
    EXPECT_EQ(FieldSeparators(), " \r\n");
}

TEST_F(FileIOTest, CharactersAndColons)
{
    Open("0123456789\r\nskip me\r\nKEY: value\r\nnext:x\r\nOPINION text at the end");
    // Fewer characters than asked for come back when the line ends first: 10 instead of 14.
    EXPECT_EQ(ReadChars(file, 14), "0123456789");
    EXPECT_TRUE(file.Eoln());
    SkipLine(file);
    SkipChars(file, 20); // stops at the line end
    EXPECT_TRUE(file.Eoln());
    SkipLine(file);
    EXPECT_EQ(ReadUpToColon(file, true), "KEY:");
    // With false the colon is read but left out of the result. Unlike the field reads, this one
    // runs across line breaks, so the rest of the KEY line comes along.
    EXPECT_EQ(ReadUpToColon(file, false), " value\r\nnext");
    EXPECT_EQ(ReadUpToChar(file, u'\n'), "x\r\n");
    // No colon before the end of the file: nothing real is dropped.
    EXPECT_EQ(ReadUpToColon(file, false), "OPINION text at the end");
    EXPECT_TRUE(file.Eof());
}

TEST_F(FileIOTest, LinesUntilTerminator)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a\r\n  b END\r\nc\r\n", "a\r\nb"},
        {"  first  \r\n\r\n second END", "first\r\nsecond"},
        {"a\r\nEND tail\r\nc", "a"}, // the terminator at the start of a line adds nothing
        {"a\r\nb", "a\r\nb"},        // no terminator: up to the end of the file
        {"x ENDCOMMENT:\r\ny", "x"}};
    for (auto [text, expected] : cases) {
        Open(text);
        // Lines are trimmed and blank ones dropped, then joined with CR LF. The terminator also
        // matches at the start of a longer word, as in ENDCOMMENT.
        EXPECT_EQ(ReadLinesUntil(file, "END"), expected) << text;
    }
    Open("a END\r\nnext");
    ReadLinesUntil(file, "END");
    // The rest of the terminator's line is consumed too, so the next read begins on the following
    // line.
    EXPECT_EQ(ReadRestOfLine(file), "next");
}

TEST_F(FileIOTest, Integers)
{
    Open("12,x\r\n \t\a7\r\n-3\r\n45");
    EXPECT_EQ(ReadInteger(file), 12);
    EXPECT_EQ(ReadRestOfLine(file), "x"); // the comma was read and dropped
    // Blanks, the tab and the control character \a before the digits are skipped, but the line
    // break after the 7 stays unread.
    EXPECT_EQ(ReadInteger(file), 7);
    EXPECT_TRUE(file.Eoln());
    SkipLine(file);
    // A minus sign is not accepted. SkipLine then drops what is left of that line, so reading can
    // go on at 45.
    EXPECT_EQ(ErrorOf([&] { ReadInteger(file); }), "EVornFileException: Invalid integer format");
    SkipLine(file);
    EXPECT_EQ(ReadInteger(file), 45);
    EXPECT_EQ(ErrorOf([&] { ReadInteger(file); }),
              "EVornFileException: Invalid integer format"); // at the end
}

TEST_F(FileIOTest, DatesAndTimes)
{
    const std::pair<const char*, TDateTime> cases[] = {
        {"12/05/08", EncodeDate(1908, 5, 12)},    {"31/13/2008", 0}, {"01/01/2024", EncodeDate(2024, 1, 1)},
        {"1.2.2003", EncodeDate(2003, 2, 1)},     {"0/5/2008", 0},   {"12/05/ 2008", EncodeDate(2008, 5, 12)},
        {"12//05/2008", EncodeDate(2008, 5, 12)}, // a failed number skips one character and tries again
    };
    for (auto [text, expected] : cases) {
        Open(text);
        EXPECT_EQ(ReadDateField(file), expected) << text;
    }
    Open("31/02/2008");
    // Day 31 and month 2 are each within range, so the fields pass; it is the encoding of the
    // impossible date that raises.
    EXPECT_THROW(ReadDateField(file), EConvertError);
    Open("12/x/y/2008");
    EXPECT_THROW(ReadDateField(file), EVornFileException);

    const std::pair<const char*, TDateTime> times[] = {{"13:45:10", EncodeTime(13, 45, 10, 0)},
                                                       {"24:00:00", 0},
                                                       {"10:60:00", 0},
                                                       {"00:00:59", EncodeTime(0, 0, 59, 0)}};
    for (auto [text, expected] : times) {
        Open(text);
        EXPECT_EQ(ReadTimeField(file), expected) << text;
    }
    Open("12/05/2008 06:30:00\r\n");
    EXPECT_EQ(ReadDateTimeField(file), EncodeDateTime(2008, 5, 12, 6, 30, 0, 0));
}

TEST_F(FileIOTest, KeywordsAndThreeStates)
{
    Open("yes NO maybe notsure Yes x");
    EXPECT_TRUE(ReadKeywordChoice(file, "Yes", "No"));
    EXPECT_FALSE(ReadKeywordChoice(file, "Yes", "No"));
    // Case is ignored in the comparison, and the message shows the word in capitals. The rejected
    // word has been consumed, so the next read gets "notsure".
    EXPECT_EQ(ErrorOf([&] { ReadKeywordChoice(file, "Yes", "No"); }),
              "EVornFileException: \"Yes\" or \"No\" expected, \"MAYBE\" found");
    EXPECT_EQ(ReadT3S(file), T3SNotSure);
    EXPECT_EQ(ReadT3S(file), T3SYes);
    EXPECT_EQ(ErrorOf([&] { ReadT3S(file); }),
              "EVornFileException: 'Yes' 'No' or 'NotSure' expected, X found");
}

TEST_F(FileIOTest, NumbersIgnoreTheLocale)
{
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE"};
    // setlocale returns null for a locale that is not installed, so the first one present is used.
    // With none present the reads run under the current locale. In German and French the decimal
    // sign is a comma, which a locale-bound parser would expect in place of the point in 1.5.
    for (const char* l : locales)
        if (std::setlocale(LC_ALL, l))
            break;
    Open("1.5 -2 3e2 4\r\n\r\n  7\r\nabc");
    // Each declarator is evaluated in full before the next, so the three reads happen from left to
    // right.
    const Extended a = ReadFloatOrZero(file), b = ReadFloatOrZero(file), c = ReadFloatOrZero(file);
    const qint32 d = ReadIntegerOrZero(file);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(a, 1.5L);
    EXPECT_EQ(b, -2.0L);
    EXPECT_EQ(c, 300.0L);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(ReadFloatOrZero(file), 0.0L); // at the line end nothing is read
    EXPECT_EQ(ReadIntegerOrZero(file), 0);
    SkipLine(file);
    SkipLine(file);
    EXPECT_EQ(ReadIntegerOrZero(file), 7);
    SkipLine(file);
    // Zero stands only for nothing to read on the line; text that is not a number raises.
    EXPECT_THROW(ReadIntegerOrZero(file), EInOutError);
}

TEST_F(FileIOTest, Windows1252BytesRoundTrip)
{
    // A euro sign and curly quotes, a final Ctrl+Z as DOS editors left it.
    const QByteArray bytes("\x80 5 \x93quoted\x94 caf\xE9\r\n\x1A", 20);
    // The explicit length of 20 covers the 19 bytes up to the line break and the closing Ctrl+Z.
    Open(bytes);
    const QString line = ReadRestOfLine(file);
    EXPECT_EQ(line, QString::fromUtf8("€ 5 “quoted” café"));
    // The Ctrl+Z counts as the end of the file although a byte is still there.
    EXPECT_TRUE(file.Eof());

    TTextFile out;
    OpenTextForWriting(out, PathOf("out.txt"));
    WriteText(out, line);
    WriteLineBreak(out);
    CloseText(out);
    // The written file matches all but the last byte, since no Ctrl+Z is added on closing.
    EXPECT_EQ(Bytes("out.txt"), bytes.left(19));
}

TEST_F(FileIOTest, Writing)
{
    TTextFile out;
    OpenTextForWriting(out, PathOf("w.txt"));
    WritePaddedInteger(out, 7, 3);
    WriteComma(out);
    WritePaddedInteger(out, 1234, 3);
    WriteSpace(out);
    WritePaddedInteger(out, -5, 3);
    WriteLineBreak(out);
    WriteDateTime(out, "dd/mm/yyyy hh:nn", EncodeDateTime(2008, 5, 12, 6, 30, 0, 0));
    CloseText(out);
    // The width is a minimum: 7 is filled with zeros to 007, 1234 is not cut, and the sign of -5
    // counts as one of the three places. In the date format mm is the month and nn the minutes.
    EXPECT_EQ(Bytes("w.txt"), "007,1234 -05\r\n12/05/2008 06:30");

    // A write that never reaches its close leaves the old file whole.
    {
        TTextFile abandoned;
        OpenTextForWriting(abandoned, PathOf("w.txt"));
        WriteText(abandoned, "partial");
    }
    EXPECT_EQ(Bytes("w.txt"), "007,1234 -05\r\n12/05/2008 06:30");

    // Twelve characters are just the class name and its colon, which leaves the message text open.
    EXPECT_EQ(ErrorOf([&] { OpenTextForWriting(out, PathOf("no/such/folder/x.txt")); }).left(12),
              "EInOutError:");
    EXPECT_EQ(ErrorOf([&] { OpenTextForReading(out, PathOf("missing.txt")); }).left(12), "EInOutError:");
    EXPECT_EQ(ErrorOf([&] { WriteText(out, "x"); }), "EInOutError: File not open for output");
}

TEST_F(FileIOTest, OpenShared)
{
    TTextFile f;
    // A file that cannot be opened is reported by the result here, where OpenTextForReading
    // raises.
    EXPECT_FALSE(OpenTextShared(f, PathOf("missing.txt"), QIODevice::ReadOnly));
    Touch("log.txt");
    EXPECT_TRUE(OpenTextShared(f, PathOf("log.txt"), QIODevice::WriteOnly));
    WriteText(f, "line");
    WriteLineBreak(f);
    CloseText(f);
    // Opening an existing file for writing this way adds to its end: both lines are read back
    // below.
    EXPECT_TRUE(OpenTextShared(f, PathOf("log.txt"), QIODevice::WriteOnly));
    WriteText(f, "more");
    CloseText(f);
    EXPECT_TRUE(OpenTextShared(f, PathOf("log.txt"), QIODevice::ReadOnly));
    EXPECT_EQ(ReadRestOfLine(f), "line");
    EXPECT_EQ(ReadRestOfLine(f), "more");
}

TEST_F(FileIOTest, FolderSearches)
{
    for (const char* name : {"b.seb", "A.SEB", "c.txt", "base1.sxf", "BASE2.SXF"})
        Touch(name);
    ASSERT_TRUE(QDir(dir.path()).mkdir("d.seb"));
    QStringList list{"kept"};
    ListFilesWithExtension(list, dir.path() + "  ", "seb");
    // Names are added behind what the list already holds, blanks after the folder are ignored, and
    // the folder d.seb is left out although its name matches.
    EXPECT_EQ(list, QStringList({"kept", PathOf("A.SEB"), PathOf("b.seb")}));
    list.clear();
    FindFiles(list, dir.path() + "/", "base*", ".SXF");
    // The order ignores case; by plain character codes BASE2 would come before base1.
    EXPECT_EQ(list, QStringList({PathOf("base1.sxf"), PathOf("BASE2.SXF")}));

    // BASE2.SXF takes number 2 despite its capitals, so 3 is the first one free.
    EXPECT_EQ(FirstFreeFileNumber(dir.path(), "base", "sxf"), 3);
    EXPECT_EQ(FirstFreeFileNumber(dir.path() + "/", "other", ".sxf"), 1);

    EXPECT_TRUE(FileExistsCheck(PathOf("c.txt")));
    EXPECT_FALSE(FileExistsCheck(PathOf("d.seb")));
    QFile::setPermissions(PathOf("c.txt"), QFile::ReadOwner);
    EXPECT_TRUE(ForceDeleteFile(PathOf("c.txt")));
    EXPECT_FALSE(FileExistsCheck(PathOf("c.txt")));
    // The file is already gone, and a deletion with nothing to delete reports false.
    EXPECT_FALSE(ForceDeleteFile(PathOf("c.txt")));
}

TEST(FileIOPaths, NamesAndFolders)
{
    // Only the last dot of the file name starts the extension, so rec.old.sdf keeps ".old" and a
    // dot in a folder name is ignored. A blank folder stays empty; adding a slash would turn it
    // into the root.
    const std::tuple<QString, QString, QString> cases[] = {
        {IncludeTrailingBackslashTrimmed("/data/records  "), "/data/records/", "include"},
        {IncludeTrailingBackslashTrimmed("/data/"), "/data/", "include kept"},
        {IncludeTrailingBackslashTrimmed("   "), "", "include empty"},
        {ExcludeTrailingBackslashTrimmed("/data/records/ "), "/data/records", "exclude"},
        {ExcludeTrailingBackslashTrimmed("  "), "", "exclude empty"},
        {AddDotToExtension("sxf"), ".sxf", "dot"},
        {AddDotToExtension(".sxf"), ".sxf", "dot kept"},
        {ChangeExtension("/a.b/rec.sdf", ".sxf"), "/a.b/rec.sxf", "change"},
        {ChangeExtension("/a.b/rec", ".sxf"), "/a.b/rec.sxf", "change, none"},
        {ReplaceExtension("/x/rec.old.sdf", "sxf"), "/x/rec.old.sxf", "replace"},
        {MoveFileNameToFolder("/x/rec.sdf", "/y"), "/y/rec.sdf", "move"},
        {ChangeFolderAndExtension("/x/rec.sdf", "/y/", ".SXF"), "/y/rec.SXF", "folder and extension"},
        {FileNameWithoutExtension("/x.d/rec.sdf"), "rec", "name"},
        {FileNameWithoutExtension("/x.d/rec"), "rec", "name, none"},
        {ExtractExtension("/x/rec.SDF"), ".SDF", "extension"},
        {ExtractExtension("/x.d/rec"), "", "extension, none"},
        {MakeAbsolutePath("/abs/r.sxf"), "/abs/r.sxf", "absolute"},
        {MakeAbsolutePath("r.sxf"), QDir::currentPath() + "/r.sxf", "relative"},
    };
    for (const auto& [got, expected, what] : cases)
        EXPECT_EQ(got, expected) << what.toStdString();
    EXPECT_TRUE(GetProgramFolder().endsWith("/"));
    // The folder ends with a slash, so a file name can be appended directly.
    EXPECT_TRUE(QFileInfo(GetProgramFolder() + "sx_test_base").exists());
}
