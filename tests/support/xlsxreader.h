/*
 * Unpacks the workbook's XML parts with libzip and walks them with QXmlStreamReader, resolving
 * every index while it reads, so that a test sees plain values. The relationships, shared strings
 * and styles are loaded first, because the cells hold only indices into them. Read() lends the
 * open archive to ReadWorkbook() and Entry() through FArchive and closes it before returning; the
 * results in Sheets stay usable after that. An absent part reads as empty bytes and leaves its
 * table empty.
 */
#pragma once
// Reads back an .xlsx file for tests: its sheets in order with their names and cells. A cell gives its
// text (shared or inline strings), or its number with the number format of its style.

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QPair>
#include <QString>
#include <QXmlStreamReader>

#include <zip.h>

#include <vector>

// IsText tells which of Text and Number counts. A cell with a style but no value stays a number of
// 0, so it looks the same as a stored 0.
struct TXlsxCell {
    bool IsText = false;
    QString Text;
    double Number = 0;
    QString Format; // the number format's code; empty for the general format
};

struct TXlsxSheet {
    QString Name;
    QMap<QPair<int, int>, TXlsxCell> Cells; // by (row, column), both from 1
};

class TXlsxReader
{
public:
    // False with Error set when the file is no workbook.
    bool Read(const QString& fileName)
    {
        Sheets.clear();
        int code = 0;
        zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
        if (!archive) {
            Error = QStringLiteral("not a zip archive");
            return false;
        }
        FArchive = archive;
        const bool ok = ReadWorkbook();
        // Closed on failure too, before the result is returned.
        zip_close(archive);
        FArchive = nullptr;
        return ok;
    }

    // Left alone by a successful Read(), so it has a meaning only after one that returned false.
    QString Error;
    std::vector<TXlsxSheet> Sheets;

private:
    // The unpacked bytes of one part; needs FArchive open. A missing part and one that cannot be
    // read in full both give an empty array, so half a part is never parsed.
    QByteArray Entry(const char* name)
    {
        zip_stat_t stat;
        if (zip_stat(FArchive, name, 0, &stat) != 0)
            return {};
        zip_file_t* file = zip_fopen(FArchive, name, 0);
        if (!file)
            return {};
        QByteArray bytes(qsizetype(stat.size), '\0');
        const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        return read == zip_int64_t(stat.size) ? bytes : QByteArray();
    }

    // Column letters and row digits of a reference such as "AB12".
    static QPair<int, int> Place(const QString& reference)
    {
        // Letters are digits of base 26 with A as 1: in "AB12" A gives 1, B makes it 1 * 26 + 2 =
        // 28, and the rest is row 12, so the result is (12, 28).
        int column = 0, i = 0;
        while (i < reference.size() && reference[i].isLetter())
            column = column * 26 + (reference[i++].toUpper().unicode() - 'A' + 1);
        return {reference.mid(i).toInt(), column};
    }

    bool ReadWorkbook()
    {
        QMap<QString, QString> targets; // relationship id -> part name
        // Targets are taken as relative to the xl folder: "worksheets/sheet1.xml" becomes
        // "xl/worksheets/sheet1.xml", the name Entry() needs.
        for (QXmlStreamReader xml(Entry("xl/_rels/workbook.xml.rels")); !xml.atEnd();)
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("Relationship"))
                targets[xml.attributes().value("Id").toString()] =
                    QStringLiteral("xl/") + xml.attributes().value("Target").toString();
        QStringList strings;
        for (QXmlStreamReader xml(Entry("xl/sharedStrings.xml")); !xml.atEnd();) {
            xml.readNext();
            // Cells refer to a string by its position, so each si element must add exactly one
            // entry. Text split into formatted runs is joined into one.
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                strings << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
        QMap<int, QString> formats; // number format id -> code
        QList<int> styles;          // style index -> number format id
        bool inCellStyles = false;
        for (QXmlStreamReader xml(Entry("xl/styles.xml")); !xml.atEnd();) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
                formats[xml.attributes().value("numFmtId").toInt()] =
                    xml.attributes().value("formatCode").toString();
            // xf elements also stand in cellStyleXfs, and counting those would shift every style
            // index. The flag goes on at the start tag of cellXfs and off at its end tag.
            if (xml.name() == QLatin1String("cellXfs"))
                inCellStyles = xml.isStartElement();
            if (inCellStyles && xml.isStartElement() && xml.name() == QLatin1String("xf"))
                styles << xml.attributes().value("numFmtId").toInt();
        }
        QXmlStreamReader book(Entry("xl/workbook.xml"));
        while (!book.atEnd()) {
            book.readNext();
            if (!book.isStartElement() || book.name() != QLatin1String("sheet"))
                continue;
            TXlsxSheet sheet;
            sheet.Name = book.attributes().value("name").toString();
            const QString part = targets.value(book.attributes().value("r:id").toString());
            QXmlStreamReader xml(Entry(part.toUtf8().constData()));
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement() || xml.name() != QLatin1String("c"))
                    continue;
                const QPair<int, int> place = Place(xml.attributes().value("r").toString());
                const QString type = xml.attributes().value("t").toString();
                const int style = xml.attributes().value("s").toInt();
                TXlsxCell cell;
                // Two steps: style 2 takes the third entry of styles, say 164, and formats gives
                // the code of 164. An id without a numFmt element, as built-in formats have, gives
                // an empty code.
                cell.Format = formats.value(styles.value(style));
                // Goes through the cell's children up to its end tag, the last one winning. With a
                // formula of A1+1 and a value of 3, Number is first 0, as the formula is no
                // number, and then 3.
                while (xml.readNextStartElement()) {
                    const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    if (type == QLatin1String("s")) {
                        cell.IsText = true;
                        cell.Text = strings.value(text.toInt());
                    } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")) {
                        cell.IsText = true;
                        cell.Text = text;
                    } else {
                        cell.Number = text.toDouble();
                    }
                }
                sheet.Cells[place] = cell;
            }
            Sheets.push_back(sheet);
        }
        // A missing workbook part ends here as well, since the XML reader reports empty input as
        // an error.
        if (book.hasError() || Sheets.empty()) {
            Error = QStringLiteral("no workbook");
            return false;
        }
        return true;
    }

    // Set only while Read() runs; Read() opens and closes it.
    zip_t* FArchive = nullptr;
};
