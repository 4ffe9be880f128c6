// The records server's messages. The input is read as a request and as the reply of every operation
// that has one; whatever is read must encode again and read back to the same values.

#include "fuzzsupport.h"
#include "serixwire.h"

using namespace SxFuzz;

// Feeds one byte string to the request decoder and then, for each library operation that is not
// one-way, to the reply decoder. A documented refusal ends only that branch; a completed read goes
// on to be encoded, decoded and compared. The steps after a successful read allow no error class,
// so an exception there aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = Bytes(data, size);

    TSerixRequest request;
    if (Refuses(
            {"ESerixWireError"}, [&] { request = DecodeSerixRequest(input); }, "DecodeSerixRequest")) {
        // Must hold before the next step, which dereferences the operation to encode the request.
        Check(request.Operation != nullptr, "a request was read without its operation");
        QByteArray again;
        Refuses(
            {}, [&] { again = EncodeSerixRequest(*request.Operation, request.ClientId, request.Values); },
            "encoding a request that was read");
        TSerixRequest back;
        Refuses(
            {}, [&] { back = DecodeSerixRequest(again); }, "reading a request we wrote");
        // Operations are compared by address, so both reads must arrive at the same operation
        // object.
        Check(back.Operation == request.Operation && back.ClientId == request.ClientId &&
                  back.Values == request.Values,
              "a request read, written and read again changed");
    }

    for (const TSerixService& service : SerixLibrary().Services)
        for (const TSerixOperation& operation : service.Operations) {
            if (operation.OneWay())
                continue;
            TSerixValues outs;
            // A refusal moves on to the next operation, because bytes that do not fit one
            // operation's outputs may still fit another's.
            if (!Refuses(
                    {"ESerixWireError", "enotauthenticated", "ESessionNotFound", "ESerixServerFault"},
                    [&] { outs = DecodeSerixReply(operation, input); }, "DecodeSerixReply"))
                continue;
            Check(outs.size() == operation.Outs().size(), "a reply was read with the wrong number of values");
            QByteArray again;
            Refuses(
                {}, [&] { again = EncodeSerixReply(operation, outs); }, "encoding a reply that was read");
            TSerixValues back;
            Refuses(
                {}, [&] { back = DecodeSerixReply(operation, again); }, "reading a reply we wrote");
            Check(back == outs, "a reply read, written and read again changed");
        }
    return 0;
}
