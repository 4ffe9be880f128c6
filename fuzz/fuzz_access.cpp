// Access databases: the bytes as an .mdb file, read through TAccessDatabase table by table with the
// columns both database importers ask for. Reading may end only with EAccessError carrying a message;
// a table that was read has the columns asked for, and every value of it has a text.

#include "fuzzsupport.h"
#include "sxaccess.h"

using namespace SxFuzz;

namespace
{

struct TTableColumns {
    const char* table;
    QStringList columns;
};

QStringList ExamColumns()
{
    QStringList columns{"ID", "DATE"};
    for (int i = 1; i <= 30; ++i)
        columns << QStringLiteral("TEST%1").arg(i);
    return columns;
}

const std::vector<TTableColumns>& Tables()
{
    static const std::vector<TTableColumns> tables{
        {"TestDescr",
         {"Name", "Date", "PatientID", "SerNr", "RecNum", "AutoQCOn", "birthdate", "height", "weight",
          "gender", "smoker", "ethnic", "asthma"}},
        {"Trial",
         {"SerNr", "RecNum", "Date", "PrePost", "PEF", "FEV1", "FEV6", "FVC", "FEF25", "FEF50", "FEF75",
          "FEF2575", "FEV3", "PIF", "Accept", "CuFVLen", "CurveFV", "CuVTLen", "CurveVT"}},
        {"prepost", {"recnum", "sernr", "qcgrade"}},
        {"patient_details",
         {"id", "first_name", "last_name", "dob", "medication", "height", "sex", "weight", "race", "smoker",
          "occupation"}},
        {"EXAM_RESULTS", ExamColumns()},
        {"TEST_RESULTS",
         {"INDEX",      "FEV1",       "FEV3",       "FEV6",       "FVC",        "PEF",       "FEF25",
          "FEF50",      "FEF75",      "FEF25-75",   "PIF",        "GRAPH_TYPE", "FVL_COUNT", "VTL_COUNT",
          "FVL_XSCALE", "FVL_YSCALE", "VTL_XSCALE", "VTL_YSCALE", "FVL",        "VTL"}},
    };
    return tables;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    std::unique_ptr<TAccessDatabase> db;
    if (!Refuses(
            {"EAccessError"}, [&] { db = TAccessDatabase::FromBytes(bytes); }, "opening"))
        return 0;
    db->SetMaxValueBytes(1 << 20);
    db->SetMaxTableBytes(8 << 20);
    for (const TTableColumns& t : Tables()) {
        // One column alone as well, so that a table of the other kind still gets read.
        for (const QStringList& columns : {t.columns, QStringList{t.columns.first()}}) {
            std::unique_ptr<TMemoryDataSet> rows;
            if (!Refuses(
                    {"EAccessError"}, [&] { rows = db->ReadTable(QString::fromLatin1(t.table), columns); },
                    "reading a table"))
                continue;
            rows->Open();
            Check(rows->GetFieldCount() == columns.size(), "a table read with other columns");
            for (; !rows->Eof(); rows->Next())
                for (int i = 0; i < rows->GetFieldCount(); ++i)
                    Refuses(
                        {}, [&] { rows->Fields(i).AsString(); }, "a value as text");
        }
    }
    return 0;
}
