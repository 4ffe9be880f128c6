#pragma once
// What the server-call tests read back: the processor's messages as (title, text, link) and a payload
// deciphered.

#include "uusermessagestoreinmemory.h"
#include "vornencryption.h"

#include <QBuffer>

#include <tuple>
#include <vector>

using TTriple = std::tuple<QString, QString, QString>;

inline std::vector<TTriple> Triples(const TProcessUserMessagesStoreInMemory& store)
{
    std::vector<TTriple> triples;
    for (const auto& m : store.GetMessages())
        triples.emplace_back(m->GetTitle(), m->GetText(), m->GetLink());
    return triples;
}

inline QByteArray Decipher(QByteArray enciphered, const QString& passPhrase)
{
    QBuffer source(&enciphered);
    source.open(QIODevice::ReadOnly);
    QByteArray plain;
    QBuffer destination(&plain);
    destination.open(QIODevice::WriteOnly);
    DecryptStream(source, destination, passPhrase);
    return plain;
}
