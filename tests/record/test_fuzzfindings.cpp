// Inputs on which a fuzz target once found a fault, kept under fixtures/fuzz/<target>/: each must be
// refused with the reader's own message.

#include "xmldocument.h"

#include <gtest/gtest.h>

namespace
{

QString Fixture(const char* target, const char* name)
{
    return QStringLiteral(SX_FIXTURES_DIR "/fuzz/%1/%2").arg(QLatin1String(target), QLatin1String(name));
}

struct TXmlFinding {
    const char* File;
    const char* Message;
};

class XmlDocumentFindings : public ::testing::TestWithParam<TXmlFinding>
{
};

// The stream reader passed names that XML does not allow and the writer then refused to save.
TEST_P(XmlDocumentFindings, RefusedWithTheReadersMessage)
{
    TXmlDocument doc("previous");
    try {
        doc.LoadFromFile(Fixture("fuzz_xmldocument", GetParam().File));
        FAIL() << "read without an error";
    } catch (const EXmlError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().Message));
    }
    EXPECT_EQ(doc.GetRoot()->GetName(), "previous");
}

INSTANTIATE_TEST_SUITE_P(Names, XmlDocumentFindings,
                         ::testing::Values(TXmlFinding{
                             "attribute-name.xml", "XML error at line 1, column 12: invalid name \"b`c\""}));

} // namespace
