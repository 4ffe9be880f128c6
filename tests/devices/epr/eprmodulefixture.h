#pragma once
// The EPR module on a test database of either backend, with the deployment's logins in a settings file
// of the test's own.

#include "SXCom.h"
#include "ServiceRegistry.h"
#include "eprtestdb.h"
#include "sxstringlist.h"
#include "udmEPR.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline QStringList Strings(const TStringList& list)
{
    QStringList result;
    for (int i = 0; i < list.GetCount(); ++i)
        result << list.GetString(i);
    return result;
}

// The password of the tests' logins: trust logins let any password in, and no shown text may hold it.
inline const QString TestPassword = QStringLiteral("Pw-9c41-secret");

// Answers the confirm dialog as the test says and records what it was asked.
class TAnsweringConfirm : public IfConfirmNewValue
{
public:
    struct TAnswer {
        QString Result;
        bool Removed = false;
        bool Cancelled = false;
    };
    std::function<TAnswer(const QString& value)> Answer;
    QStringList Asked; // value + " as " + kind
    QStringList Shown; // the dataset's field texts the dialog could list

    void Ask(const QString& value, const QString& field, QString& result, bool& removed, bool allowRemoval,
             bool& cancelled, TDataSet& dataSet, const QString& kind) override
    {
        Asked << value + QStringLiteral(" as ") + kind;
        Shown.clear();
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            Shown << dataSet.FieldByName(field).AsString();
        const TAnswer a = Answer ? Answer(value) : TAnswer{value};
        result = a.Result;
        removed = a.Removed && allowRemoval;
        cancelled = a.Cancelled;
    }
};

class EPRModuleTest : public ::testing::TestWithParam<TEPRBackend>
{
protected:
    QTemporaryDir folder;
    std::unique_ptr<TEPRTestDatabase> db;
    std::shared_ptr<TdmEPR> module;

    void SetUp() override
    {
        StartProgramSettings(folder.filePath("settings.ini"));
        TProgramInformation& store = *ProgramInformation();
        store.WriteString(TdmEPR::LoginKey, TdmEPR::EPRUserIDName, "postgres");
        store.WriteString(TdmEPR::LoginKey, TdmEPR::EPRPasswordName, TestPassword);
        store.WriteString(TdmEPR::LoginKey, TdmEPR::DemographicUserIDName, "postgres");
        store.WriteString(TdmEPR::LoginKey, TdmEPR::DemographicPasswordName, TestPassword);
        db = std::make_unique<TEPRTestDatabase>(GetParam());
        db->Exec("INSERT INTO tblConfiguration (varname, varvalue) VALUES (?, ?)",
                 {"RootPath", "/srv/epr files"});
        db->Exec("INSERT INTO tblConfiguration (varname, varvalue) VALUES (?, ?)", {"minversion", "2"});
        module = std::make_shared<TdmEPR>();
        module->SetEPRConnectionString(db->GetConnectionString());
        module->SetDemographicConnectionString(db->GetConnectionString());
    }

    void TearDown() override
    {
        module.reset();
        db.reset();
    }

    void Open()
    {
        module->OpenEPRDatabase();
        module->OpenDemographicDatabase();
    }
};

inline std::string BackendTestName(const ::testing::TestParamInfo<TEPRBackend>& info)
{
    return BackendName(info.param);
}

#define SX_EPR_BACKENDS(suite)                                                                               \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Backends, suite, ::testing::Values(TEPRBackend::PostgreSQL, TEPRBackend::SQLite), BackendTestName)
