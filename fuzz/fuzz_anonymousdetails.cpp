// The anonymous-details document: every "patient" of its "patients" (or a root that is itself a
// "patient") is read into new details. Bad content must be refused with a message; details that were
// read must write and read back to the same element.

#include "AnonymousPatientDetails.h"
#include "fuzzsupport.h"
#include "xmldocument.h"

using namespace SxFuzz;

namespace
{

// The errors the reading raises for content it does not accept.
const std::initializer_list<const char*> kRefusals = {"Exception", "EConvertError"};

QByteArray Written(const TAnonymousPatientDetailsReadOnly& details)
{
    TXmlDocument out(QStringLiteral("patient"));
    QByteArray bytes;
    Refuses(
        {},
        [&] {
            details.WriteToXML(*out.GetRoot());
            bytes = out.WriteToBytes(TXmlLayout::Compact);
        },
        "writing details that were read");
    return bytes;
}

void ReadPatient(const TXmlNode& patient)
{
    TAnonymousPatientDetailsContainer details;
    if (!Refuses(
            kRefusals, [&] { details.GetEditable()->ReadFromXML(patient); }, "ReadFromXML"))
        return;
    const QByteArray first = Written(*details.GetReadOnly());

    TXmlDocument again;
    Refuses(
        {}, [&] { again.LoadFromBytes(first); }, "reading written details as XML");
    TAnonymousPatientDetailsContainer reread;
    Refuses(
        {}, [&] { reread.GetEditable()->ReadFromXML(*again.GetRoot()); }, "reading written details");
    CheckSame(first, Written(*reread.GetReadOnly()), "details did not read back to the same element");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TXmlDocument document;
    try {
        document.LoadFromBytes(Bytes(data, size));
    } catch (const EXmlError&) {
        return 0;
    }
    const TXmlNode* root = document.GetRoot();
    if (root->GetName() == QLatin1String("patient")) {
        ReadPatient(*root);
        return 0;
    }
    if (const TXmlNode* patients = root->FindNode(QStringLiteral("patients")))
        for (const TXmlNode* patient : patients->FindNodes(QStringLiteral("patient")))
            ReadPatient(*patient);
    return 0;
}
