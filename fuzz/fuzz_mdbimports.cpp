// The EasyOne and Spida 5 database imports: the bytes as an .mdb file, imported by both with every
// patient chosen. An import may raise only the errors of reading the database (EAccessError), of a value
// that does not convert (EConvertError) and of the record refusing a reading (a time before 1900, a
// value too large); it reports only its own messages; every record it hands out is of its meter, needs
// saving and writes as a record file that reads back to the same record.

#include "Demographic.h"
#include "easyoneimport.h"
#include "fuzzrecords.h"
#include "spida5import.h"
#include "sxstringlist.h"
#include "vornlists.h"

#include <QFile>
#include <QTemporaryDir>

using namespace SxFuzz;

namespace
{

const QString& FileName()
{
    static QTemporaryDir dir;
    static const QString name = dir.filePath(QStringLiteral("input.mdb"));
    return name;
}

class TImportMessages : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString&, const QString& text, const QString&) override
    {
        Trace(text);
        Check(text == TSpida5Import::InvalidGraphWarning ||
                  text.startsWith(TSpida5Import::DemographicsFailure),
              "a message of another kind");
    }
};

TAccessImportHooks TakeEveryone()
{
    TAccessImportHooks hooks;
    hooks.ChoosePatients = [](const QStringList& names, QStringList& chosen) {
        chosen = names;
        return true;
    };
    return hooks;
}

template <class TImport> void Run(TMeterType meter, const char* where)
{
    auto messages = std::make_shared<TImportMessages>();
    TStringList records;
    try {
        TImport import(TakeEveryone());
        import.Import(FileName(), messages, records);
    } catch (const Exception& e) {
        const bool allowed = e.ClassName() == QLatin1String("EAccessError") ||
                             e.ClassName() == QLatin1String("EConvertError") ||
                             (e.ClassName() == QLatin1String("Exception") &&
                              (e.Message().startsWith(QStringLiteral("Dates before 1900 are not allowed")) ||
                               e.Message() == QStringLiteral("Readings over 2147483647are not allowed")));
        if (!allowed || e.Message().isEmpty())
            Finding(QStringLiteral("%1 raised %2: %3").arg(QLatin1String(where), e.ClassName(), e.Message()));
        Check(records.GetCount() == 0, "an import that raised handed out records");
        return;
    } catch (const std::exception& e) {
        Finding(QStringLiteral("%1 raised std::exception: %2").arg(QLatin1String(where), e.what()));
    }
    for (int i = 0; i < records.GetCount(); ++i) {
        const auto* record = static_cast<TSpirometryRecordContainer*>(records.GetObject(i));
        Check(record->GetRecordReadOnly()->GetDemographic()->GetMeterType() == meter,
              "a record of another meter");
        Check(record->GetRecordReadOnly()->GetNeedsSaving(), "a record handed out as saved");
        // A value below the file's two decimals is written as 0.00 and reads back as none, so the record
        // is compared once it has been through its file.
        TCheckMessages readBack;
        TXmlDocument document;
        Refuses(
            {}, [&] { document.LoadFromBytes(WrittenRecord(*record, "writing an imported record")); },
            "reading the record file written");
        TSpirometryRecordContainer reread;
        Refuses(
            {}, [&] { reread.GetEditable()->ReadXMLDocument(document, readBack, false); },
            "reading the record file written");
        CheckReadsBack(reread, readBack);
    }
    FreeStringListObjects(records);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(FileName());
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write a file for the imports");
        file.write(Bytes(data, size));
    }
    Run<TEasyOneImport>(mtEasyOne, "the EasyOne import");
    Run<TSpida5Import>(mtMicroMedicalSpida5, "the Spida 5 import");
    return 0;
}
