/*
 * Checks a message filter that stands in front of another processor. Each row of a table gives
 * three lists, one message of title, text and link, and whether it passes. The row gets its own
 * filter and its own store behind it, so nothing carries over from the row before. A message that
 * passes reaches the store unchanged; a dropped one leaves it empty.
 */
#include "servercallmessages.h"

#include "sxexceptions.h"
#include "uSerixServerFilterUserMessages.h"

#include <gtest/gtest.h>

namespace
{
struct TFilterCase {
    // The three lists are comma-separated text; an item that holds a comma itself is put in
    // quotes.
    const char* Titles;
    const char* Texts;
    const char* Links;
    TTriple Message;
    bool Passes;
};

TEST(FilterUserMessages, DropsAMessageWhenAnyListHoldsItsPartIgnoringCase)
{
    const QString noRecords = QStringLiteral("This patient has no records.");
    const TFilterCase table[] = {
        // The list the record opener uses: that text goes in any case, everything else passes.
        {"", "This patient has no records.", "", {"Failed to open record", noRecords, "http://h/1"}, false},
        {"", "This patient has no records.", "", {"", "THIS PATIENT HAS NO RECORDS.", ""}, false},
        {"", "This patient has no records.", "", {"", "This patient has no records", ""}, true},
        {"", "This patient has no records.", "", {"", "", ""}, true},
        {"", "This patient has no records.", "", {"Could not log in", "Wrong password", "http://h/2"}, true},
        // Each list is compared with its own part only.
        {"Serix", "", "", {"serix", "any", ""}, false},
        {"Serix", "", "", {"Other", "Serix", "Serix"}, true},
        {"", "", "http://h/4458", {"t", "x", "HTTP://H/4458"}, false},
        // A quoted item keeps its comma and matches whole.
        {"", "\"Saved, but not the details\",other", "", {"t", "Saved, but not the details", ""}, false},
        {"", "\"Saved, but not the details\",other", "", {"t", "Saved", ""}, true},
        {"", "\"Saved, but not the details\",other", "", {"t", "OTHER", ""}, false},
        // Empty lists drop nothing, not even messages with empty parts.
        {"", "", "", {"", "", ""}, true},
    };
    for (const TFilterCase& c : table) {
        auto next = std::make_shared<TProcessUserMessagesStoreInMemory>(QStringLiteral("next"));
        TSerixServerFilterUserMessages filter(QString::fromUtf8(c.Titles), QString::fromUtf8(c.Texts),
                                              QString::fromUtf8(c.Links), next);
        const auto& [title, text, link] = c.Message;
        filter.ProcessMessage(title, text, link);
        const std::vector<TTriple> expected =
            c.Passes ? std::vector<TTriple>{c.Message} : std::vector<TTriple>{};
        EXPECT_EQ(Triples(*next), expected) << c.Titles << "|" << c.Texts << " with " << text.toStdString();
    }
}

TEST(FilterUserMessages, NeedsAProcessorToPassTo)
{
    // A missing next processor is refused when the filter is made, not at the first message that
    // would pass.
    EXPECT_THROW(TSerixServerFilterUserMessages(QString(), QString(), QString(), nullptr), Exception);
}
} // namespace
