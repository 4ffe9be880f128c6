// The enciphered stream. The input is enciphered and deciphered again, which must give it back, and
// the deciphered bytes go on to the record reader behind the stream (a local backup holds a record);
// the raw input is also deciphered as it stands. Layout of an input: one byte n, then n % 33 bytes of
// pass phrase (Windows-1252), then the document.

#include "fuzzsupport.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "vornencryption.h"

#include <QBuffer>

using namespace SxFuzz;

namespace
{

class TIgnoreMessages : public TProcessUserMessage
{
public:
    void ProcessMessage(const QString&, const QString&, const QString&) override {}
};

// Salts and vectors from the input's size, so that a finding replays.
TRandomBytes Replayable(size_t seed)
{
    return [seed](unsigned char* buffer, int count) mutable {
        for (int i = 0; i < count; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            buffer[i] = static_cast<unsigned char>(seed >> 56);
        }
    };
}

QByteArray Decrypted(const QByteArray& cipher, const QString& passPhrase, bool& refused)
{
    QBuffer source;
    source.setData(cipher);
    source.open(QIODevice::ReadOnly);
    QBuffer destination;
    destination.open(QIODevice::WriteOnly);
    refused = !Refuses(
        {"EReadError"}, [&] { DecryptStream(source, destination, passPhrase); }, "DecryptStream");
    return destination.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = Bytes(data, size);
    const int phraseSize = input.isEmpty() ? 0 : static_cast<unsigned char>(input.at(0)) % 33;
    const QString passPhrase = QString::fromLatin1(input.mid(1, phraseSize));
    const QByteArray document = input.mid(1 + phraseSize);

    QBuffer source;
    source.setData(document);
    source.open(QIODevice::ReadOnly);
    QBuffer cipher;
    cipher.open(QIODevice::WriteOnly);
    Refuses(
        {}, [&] { EncryptStream(source, cipher, passPhrase, Replayable(size)); }, "EncryptStream");
    Check(cipher.data().size() == document.size() + 24, "the enciphered stream has the wrong length");

    bool refused = false;
    const QByteArray plain = Decrypted(cipher.data(), passPhrase, refused);
    Check(!refused, "our own enciphered stream was refused");
    Check(plain == document, "deciphering did not give the document back");

    QBuffer stream;
    stream.setData(plain);
    stream.open(QIODevice::ReadOnly);
    TIgnoreMessages messages;
    TSpirometryRecordContainer record;
    Refuses(
        {"EXmlError", "ESDFException", "EInvalidXML", "EConvertError", "ERangeError", "EOverflow",
         "Exception"},
        [&] { record.GetEditable()->LoadFromStream(stream, messages, true); },
        "reading the deciphered record");

    const QByteArray raw = Decrypted(input, passPhrase, refused);
    Check(refused == (input.size() < 24), "a short stream was not refused, or a long one was");
    if (!refused)
        Check(raw.size() == input.size() - 24, "a deciphered stream has the wrong length");
    return 0;
}
