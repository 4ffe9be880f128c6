// Corvane 5370 databases: the bytes split at "\n--table--\n" into the patient table, EPFMPAT, EPFMSEQ
// and EPFMTST (missing parts are empty files), read by both versions' Import. Only the import's own
// messages may come out, and every record read saves and reads back.

#include "fuzzrecords.h"
#include "udmCorvaneDBv2.h"
#include "uusermessagestoreinmemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace SxFuzz;

namespace
{

bool IsImportMessage(const QString& text)
{
    // Texts with a varying part are matched by their fixed start or end, the others must be equal
    // as a whole.
    return text == TdmCorvaneDB::NotCorvaneTables || text.startsWith(TdmCorvaneDB::UnexpectedError) ||
           text.endsWith(TdmCorvaneDB::WhileReadingPEF) || text == TdmCorvaneDB::InvalidPEFDate ||
           text == QLatin1String("Invalid date for PEF record");
}

void CheckMessages(const IStoreUserMessages& store)
{
    for (const auto& message : store.GetMessages())
        if (!IsImportMessage(message->GetText()))
            Finding(QStringLiteral("an import message of its own: ") + message->GetText());
    // Child stores can hold messages of their own, so the check goes down through every level.
    for (int i = 0; i < store.GetChildCount(); ++i)
        CheckMessages(*store.GetStoreChild(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    static QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Fuzz.DB"));
    // Opening a file for writing does not create its folder, so this must come before the tables
    // are written.
    QDir().mkpath(dir.filePath(QStringLiteral("Fuzz")));
    // The order here is the order of the parts in the input: part i is written to files[i].
    const QString files[] = {database, dir.filePath(QStringLiteral("Fuzz/EPFMPat.db")),
                             dir.filePath(QStringLiteral("Fuzz/EPFMSeq.db")),
                             dir.filePath(QStringLiteral("Fuzz/EPFMTst.db"))};
    QList<QByteArray> tables;
    for (qsizetype from = 0;;) {
        const qsizetype at = bytes.indexOf("\n--table--\n", from);
        // A length of -1 takes the rest of the input, so the last part needs no separator after
        // it. Empty input gives one empty part.
        tables << bytes.mid(from, at < 0 ? -1 : at - from);
        if (at < 0)
            break;
        // The separator is 11 bytes long. In "AB\n--table--\nC" it is found at 2, so the next part
        // starts at 13 and is "C".
        from = at + 11;
    }
    // All four files are truncated on every run, so a missing part leaves an empty table and not
    // the previous input's. Parts after the fourth are ignored.
    for (int i = 0; i < 4; ++i) {
        QFile file(files[i]);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write a table");
        if (i < tables.size())
            file.write(tables[i]);
    }
    TdmCorvaneDBv2 two;
    TdmCorvaneDB one;
    // The cast gives both list entries one pointer type. Both modules read the same files, each
    // with a fresh message store and record list.
    for (TdmCorvaneDB* module : {static_cast<TdmCorvaneDB*>(&two), &one}) {
        auto messages = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("fuzz"));
        TStringList records;
        Refuses(
            {}, [&] { module->Import(database, records, messages); }, "importing");
        CheckMessages(*messages);
        for (int i = 0; i < records.GetCount(); ++i) {
            // The record is owned here from now on and freed at the end of each turn, also when it
            // is not the last in the list.
            std::unique_ptr<TSpirometryRecordContainer> record(
                static_cast<TSpirometryRecordContainer*>(records.GetObject(i)));
            // Messages from reading back go to a separate store, so they are not held to the
            // import's own texts.
            TProcessUserMessagesStoreInMemory reread(QStringLiteral("reread"));
            CheckReadsBack(*record, reread);
        }
    }
    return 0;
}
