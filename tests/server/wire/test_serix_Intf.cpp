/*
 * Checks the contract tables and value classes that the wire code builds on: which operations each
 * service has and how their parameters are ordered, how records and arrays copy, compare and
 * refuse other types, and how a login password becomes a digest. The contract test walks from the
 * library through services and operations to parameters, then tries the lookups by name. The other
 * tests build small values in place, so they need no files and no order among themselves.
 */
#include "serix_Intf.h"

#include <gtest/gtest.h>

namespace
{

TEST(SerixContract, ServicesAndOperationsInDeclaredOrder)
{
    const TSerixLibrary& library = SerixLibrary();
    EXPECT_STREQ(library.Name, "serix");
    ASSERT_EQ(library.Services.size(), 2u);
    EXPECT_STREQ(library.Services[0].Name, "servicelogin");
    EXPECT_STREQ(library.Services[1].Name, "serviceserix");
    const std::vector<std::vector<const char*>> names = {
        {"login", "logout", "responding", "checkdatabase"},
        {"saveserialspirometryrecord", "searchbycurrentuser", "getspirometryrecord",
         "getpatientslastspirometryrecord", "backupPersonalDetailsFile", "restorePersonalDetailsFile",
         "listPersonalDetailsFileBackupsForUser", "getPatientData", "setPatientData", "getusers",
         "searchbyuser", "searchbynegativegoldstandard", "searchbypositivegoldstandard", "searchbyagent",
         "quit", "getAuditData"}};
    for (size_t s = 0; s < 2; ++s) {
        const TSerixService& service = library.Services[s];
        ASSERT_EQ(service.Operations.size(), names[s].size());
        for (size_t i = 0; i < names[s].size(); ++i) {
            EXPECT_STREQ(service.Operations[i].Name, names[s][i]);
            EXPECT_STREQ(service.Operations[i].ServiceName, service.Name);
            // Result first among the outs; ins before outs.
            const auto outs = service.Operations[i].Outs();
            // An operation such as quit has no outs, and front() on an empty vector is undefined.
            if (!outs.empty()) {
                EXPECT_STREQ(outs.front()->Name, "Result");
            }
            // Latches at the first Out, after which each parameter must be Out: the order In, Out,
            // In fails at the third.
            bool out = false;
            for (const TSerixParameter& p : service.Operations[i].Parameters) {
                out = out || p.Direction == TSerixDirection::Out;
                EXPECT_EQ(p.Direction, out ? TSerixDirection::Out : TSerixDirection::In);
            }
        }
    }
    const std::vector<const char*> oneWay = {"logout", "quit"};
    for (const TSerixService& service : library.Services)
        for (const TSerixOperation& op : service.Operations)
            EXPECT_EQ(op.OneWay(), QByteArray(op.Name) == "logout" || QByteArray(op.Name) == "quit")
                << op.Name;

    const TSerixOperation& login = SerixOperation(u"servicelogin", u"login");
    ASSERT_EQ(login.Parameters.size(), 5u);
    // Types are compared by address, so the parameter must refer to the shared descriptor itself.
    // Index 1 is the second in, index 4 the last out.
    EXPECT_EQ(&login.Parameters[1].Type, &SerixTypes::Binary);
    EXPECT_EQ(&login.Parameters[4].Type, &tserixlogininfo::Type());
    EXPECT_EQ(login.ElementName(), QStringLiteral("servicelogin___login"));
    // The Find form answers an unknown pair with a null pointer, where SerixOperation throws.
    EXPECT_EQ(FindSerixOperation(u"serviceserix", u"login"), nullptr);
    // Names match with their case: the contract has getAuditData, so getauditdata is not found.
    EXPECT_EQ(FindSerixOperation(u"serviceserix", u"getauditdata"), nullptr);
    EXPECT_THROW(SerixOperation(u"other", u"login"), Exception);
    EXPECT_STREQ(serviceserix().AsyncInterfaceId, "{5E2BD602-75FE-4C1D-80DF-A04A1A81A97F}");
}

TEST(SerixContract, RecordsCopyOnlyTheirOwnType)
{
    tserixuseractivity a;
    a.username = QStringLiteral("Anne");
    a.userid = 17;
    a.dateoflastrecord = 45000.5;
    tserixuseractivity b;
    b.Assign(a);
    EXPECT_TRUE(b.Equals(a));
    b.numauditrecords = 1;
    EXPECT_FALSE(b.Equals(a));
    tserixsays says;
    try {
        says.Assign(a);
        ADD_FAILURE() << "assigned";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot assign a tserixuseractivity to a tserixsays"));
    }
    // Comparing with another type is allowed and gives false, while Assign between the same two
    // throws.
    EXPECT_FALSE(says.Equals(a));
    const std::unique_ptr<TSerixComplex> copy = a.Clone();
    EXPECT_TRUE(copy->Equals(a));
    // Clone returns a pointer to the base class, so the descriptor shows that the copy kept its
    // derived type.
    EXPECT_EQ(&copy->TypeInfo(), &tserixuseractivity::Type());
}

TEST(SerixContract, ArraysIndexAddDeleteResizeClear)
{
    tserixopenfiles files;
    tserixopenfile f;
    f.recordid = 5;
    EXPECT_EQ(files.Add(f), 0);
    f.recordid = 6;
    EXPECT_EQ(files.Add(f), 1);
    EXPECT_EQ(files.GetItems(1).recordid, 6);
    f.recordid = 7;
    files.SetItems(0, f);
    EXPECT_EQ(files.GetItems(0).recordid, 7);

    struct TRow {
        std::function<void()> Call;
        QString Message;
    };
    // files holds two items here, so 2 is the first index past the end and -1 the first before the
    // start. The failing calls must leave the array alone, because the checks after the loop still
    // count on two items.
    const TRow rows[] = {
        {[&] { files.GetItems(2); }, QStringLiteral("Array index out of bounds (2).")},
        {[&] { files.GetItems(-1); }, QStringLiteral("Array index out of bounds (-1).")},
        {[&] { files.SetItems(2, f); }, QStringLiteral("Array index out of bounds (2).")},
        {[&] { files.Delete(2); }, QStringLiteral("Invalid index 2")},
        {[&] { files.Delete(-1); }, QStringLiteral("Invalid index -1")},
    };
    for (const TRow& row : rows) {
        try {
            row.Call();
            ADD_FAILURE() << row.Message.toStdString();
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), row.Message);
        }
    }

    files.Delete(0);
    ASSERT_EQ(files.Count(), 1);
    // Item 0 was set to 7 above, so a 6 here means the later item moved down.
    EXPECT_EQ(files.GetItems(0).recordid, 6);
    files.Resize(3);
    EXPECT_EQ(files.Count(), 3);
    EXPECT_EQ(files.GetItems(2).recordid, 0);
    tserixopenfiles copy;
    copy.Add(f);
    // copy already holds one item, which Assign must replace: appending would make four items
    // instead of three.
    copy.Assign(files);
    EXPECT_TRUE(copy.Equals(files));
    files.Clear();
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(copy.Count(), 3);
    integers numbers;
    EXPECT_THROW(numbers.Assign(copy), EConvertError);
    // Both arrays are empty by now, so only their types can make them unequal.
    EXPECT_FALSE(numbers.Equals(files));
}

TEST(SerixContract, LoginPasswordDigest)
{
    EXPECT_EQ(LoginPasswordDigest(QString()),
              QStringLiteral("D4-1D-8C-D9-8F-00-B2-04-E9-80-09-98-EC-F8-42-7E"));
    // The umlaut makes the digest depend on the encoding that turns the text into bytes, so this
    // value pins that encoding.
    EXPECT_EQ(LoginPasswordDigest(QStringLiteral("P\u00e4ssword1")),
              QStringLiteral("D3-C2-1C-31-52-09-D6-C0-94-60-9E-18-38-07-45-FB"));
    // Sixteen bytes give 32 hex digits and 15 dashes, 47 characters.
    EXPECT_EQ(LoginPasswordDigest(QStringLiteral("x")).size(), 47);
}

} // namespace
