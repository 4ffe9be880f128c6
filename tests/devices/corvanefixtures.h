/*
 * Lays out a set of Corvane tables in a temporary folder, lets a test insert rows, and runs a
 * module's import over them. TCorvaneDatabase copies empty tables from a template first, because
 * Add opens files that must already exist. Import then moves the records from the module's list
 * into a TImported, which owns them from there on. The folder is removed with the
 * TCorvaneDatabase, so that object has to outlive any reading of its files.
 */
#pragma once
// Corvane 5370 databases for tests, made by the templates' own writer and filled through TParadoxTable:
// "<folder>/Patients.DB" and the folder "<folder>/Patients" with the three tables.

#include "Demographic.h"
#include "sxstringlist.h"
#include "udmCorvaneDB.h"
#include "uspirometryrecord.h"
#include "uusermessagestoreinmemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace CorvaneFixtures
{

using TRow = TdmCorvaneDB::TRow;

inline QString TableFile(const QString& database, TCorvaneTable table)
{
    // Indexed by the enum's value, so the order must follow TCorvaneTable. The empty slot belongs
    // to ctPatient, which returns the database file itself.
    static const char* const names[] = {nullptr, "EPFMPat.db", "EPFMSeq.db", "EPFMTst.db"};
    if (table == ctPatient)
        return database;
    // Dropping the three characters of ".DB" leaves the folder's name: "/t/Patients.DB" gives
    // "/t/Patients/EPFMTst.db".
    return database.chopped(3) + u'/' + QLatin1String(names[table]);
}

class TCorvaneDatabase
{
public:
    explicit TCorvaneDatabase(int version)
    {
        const QString templates = FDir.filePath(QStringLiteral("template"));
        WriteCorvaneTemplate(templates, version);
        FFileName = FDir.filePath(QStringLiteral("Patients.DB"));
        // QFile::copy creates no folders, so this one has to exist before the three tables are
        // copied into it.
        QDir().mkpath(FDir.filePath(QStringLiteral("Patients")));
        QFile::copy(templates + QStringLiteral("/default.db"), FFileName);
        for (const char* name : {"EPFMPat.db", "EPFMSeq.db", "EPFMTst.db"})
            QFile::copy(templates + QStringLiteral("/default/") + QLatin1String(name),
                        FDir.filePath(QStringLiteral("Patients/")) + QLatin1String(name));
    }

    QString GetFileName() const { return FFileName; }
    QString Folder() const { return FDir.path(); }
    QString TableFileName(TCorvaneTable table) const { return TableFile(FFileName, table); }

    void Add(TCorvaneTable table, const TRow& row) const
    {
        // The table object ends with the statement, so the fixture holds no table open when the
        // import reads the files.
        TParadoxTable(TableFileName(table), true).Insert(row);
    }
    void AddPatient(const QString& id, const QString& first, const QString& last, const TRow& more = {}) const
    {
        TRow row{{"Patient Id", id}, {"First Name", first}, {"Last Name", last}};
        row.insert(row.end(), more.begin(), more.end());
        Add(ctPatient, row);
    }
    // A test row of the patient on 2024-03-04 at the time text.
    void AddTest(const QString& id, const QString& time, const TRow& more) const
    {
        // The date is fixed, so the tests of one patient differ only by the time text and by what
        // more adds.
        TRow row{{"PatID", id}, {"Date", EncodeDate(2024, 3, 4)}, {"Time", time}};
        row.insert(row.end(), more.begin(), more.end());
        Add(ctEPFMTst, row);
    }

private:
    QTemporaryDir FDir;
    QString FFileName;
};

// What an import gave: the records (owned here) and the messages.
struct TImported {
    // Runs parallel to Titles: Titles[i] is the list text of Records[i].
    std::vector<std::unique_ptr<TSpirometryRecordContainer>> Records;
    QStringList Titles;
    std::shared_ptr<TProcessUserMessagesStoreInMemory> Messages =
        std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("Corvane"));

    TSpirometryRecord& Record(size_t i) const { return *Records.at(i)->GetRecord(); }
    // Every message of the tree, depth first, with its group's title before the text ("0: text").
    QStringList AllMessages() const
    {
        // The store's own messages come first, without a title, then those of each direct child in
        // turn.
        QStringList all;
        for (const auto& m : Messages->GetMessages())
            all << m->GetText();
        for (int i = 0; i < Messages->GetChildCount(); ++i) {
            const IStoreUserMessagesPtr child = Messages->GetStoreChild(i);
            for (const auto& m : child->GetMessages())
                all << child->GetTitle() + QStringLiteral(": ") + m->GetText();
        }
        return all;
    }
};

inline std::unique_ptr<TImported> Import(IdmCorvaneDB& module, const QString& fileName)
{
    auto result = std::make_unique<TImported>();
    TStringList list;
    module.Import(fileName, list, result->Messages);
    for (int i = 0; i < list.GetCount(); ++i) {
        // Ownership passes from the list to the unique_ptr here, so the objects must not be freed
        // through the list as well.
        result->Records.emplace_back(static_cast<TSpirometryRecordContainer*>(list.GetObject(i)));
        result->Titles << list.GetString(i);
    }
    return result;
}

} // namespace CorvaneFixtures
