// The patient-details file. A document that reads as XML is written as a save writes it, which
// recomputes its document hash, and in a second pass the hashes of its entries are recomputed too, so
// that the readers behind the verification are reached; the raw input is read as well. Every problem
// must reach the processor as a message, and what was read must save and read back.

#include "fuzzsupport.h"
#include "internetpersonaldetails.h"
#include "personaldetailsfile.h"
#include "uiusermessageprocessor.h"
#include "xmldocument.h"

#include <QBuffer>

using namespace SxFuzz;

namespace
{

class TCollectMessages : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString& title, const QString& text, const QString& link) override
    {
        Check(!title.isEmpty() && !text.isEmpty() && !link.isEmpty(),
              "a message without title, text or link");
        Titles << title;
    }
    QStringList Titles;
};

std::unique_ptr<TXmlDocument> ReadDocument(const QByteArray& bytes, TCollectMessages& messages)
{
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    std::unique_ptr<TXmlDocument> document;
    Refuses(
        {}, [&] { document = ReadPersonalDetailsDocument(stream, messages, QStringLiteral("input.spd")); },
        "ReadPersonalDetailsDocument");
    Check((document != nullptr) == messages.Titles.isEmpty(), "a document refused without a message");
    return document;
}

void RehashEntries(TXmlNode* root, const QString& group, const QString& attribute)
{
    TXmlNode* parent = root->FindNode(group);
    if (!parent)
        return;
    for (int i = 0; i < parent->GetNodeCount(); ++i) {
        TXmlNode* entry = parent->GetNode(i);
        bool ok = false;
        const qint32 id = entry->GetAttribute(attribute).toInt(&ok);
        if (!ok)
            continue;
        TXmlNode* hash = entry->FindNode(QStringLiteral("hash"));
        if (!hash)
            hash = entry->NodeNew(QStringLiteral("hash"));
        hash->SetValue(PersonalDetailsEntryHash(id));
    }
}

// The document as a save writes it: empty elements removed, the document hash recomputed.
QByteArray Rehashed(TXmlDocument& document)
{
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    WritePersonalDetailsDocument(stream, document);
    return stream.data();
}

void ReadEntries(TXmlDocument& document)
{
    TCollectMessages messages;
    std::unique_ptr<TInternetPersonalDetailsList> records;
    Refuses(
        {}, [&] { records = ReadPersonalDetailsRecords(document, messages); }, "ReadPersonalDetailsRecords");
    Check((records != nullptr) == messages.Titles.isEmpty(), "records refused without a message");
    std::unique_ptr<TInternetPersonalDetailsList> patients;
    Refuses(
        {}, [&] { patients = ReadPersonalDetailsPatients(document, messages); },
        "ReadPersonalDetailsPatients");
    if (records) {
        for (int i = 0; i < records->GetCount() && i < 8; ++i) {
            TInternetPersonalDetails details;
            details.SetInternetRecordID(records->GetItem(i)->GetInternetRecordID());
            Refuses(
                {}, [&] { ReadPersonalDetailsEntry(document, details, messages); },
                "ReadPersonalDetailsEntry");
        }
    }
    if (!records)
        return;

    // A save of what was read, and a read of what was saved.
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    TCollectMessages saveMessages;
    bool written = false;
    Refuses(
        {}, [&] { written = WritePersonalDetailsList(*records, saved, saveMessages, true, "l", "t"); },
        "WritePersonalDetailsList");
    Check(written && saveMessages.Titles.isEmpty(), "entries that were read could not be saved");
    TCollectMessages againMessages;
    std::unique_ptr<TXmlDocument> again = ReadDocument(saved.data(), againMessages);
    Check(again != nullptr, "a saved file did not read back");
    std::unique_ptr<TInternetPersonalDetailsList> reread;
    Refuses(
        {}, [&] { reread = ReadPersonalDetailsRecords(*again, againMessages); },
        "ReadPersonalDetailsRecords");
    Check(reread != nullptr, "the records of a saved file did not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = Bytes(data, size);
    {
        TCollectMessages messages;
        if (std::unique_ptr<TXmlDocument> raw = ReadDocument(input, messages))
            ReadEntries(*raw);
    }

    TXmlDocument parsed;
    try {
        parsed.LoadFromBytes(input);
    } catch (const EXmlError&) {
        return 0;
    }
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            RehashEntries(parsed.GetRoot(), QStringLiteral("patients"), QStringLiteral("internetpatientid"));
            RehashEntries(parsed.GetRoot(), QStringLiteral("records"), QStringLiteral("internetrecordid"));
        }
        QByteArray bytes;
        Refuses(
            {}, [&] { bytes = Rehashed(parsed); }, "hashing a document");
        TCollectMessages messages;
        std::unique_ptr<TXmlDocument> document = ReadDocument(bytes, messages);
        if (!document) {
            Check(!messages.Titles.contains(QStringLiteral("Patient details file corrupted")),
                  "a document with its hash recomputed did not verify");
            return 0;
        }
        ReadEntries(*document);
    }
    return 0;
}
