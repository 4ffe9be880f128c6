// The input box and the colour dialog as their callers see them: a cancelled or unanswerable one leaves
// the caller's value as it was.

#include "sxinputquery.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

TEST(InputQuery, OnlyAnOkChangesTheValue)
{
    // Each row sets whether a presenter is installed, what it types and what InputQuery must then
    // return and leave in the value. An empty QString in the last row is still an OK, so "kept"
    // becomes "".
    struct TCase {
        bool presenter;
        std::optional<QString> answer; // typed, then OK; none: Cancel
        bool ok;
        QString value;
    } cases[] = {
        {false, QStringLiteral("typed"), false, "kept"},
        {true, std::nullopt, false, "kept"},
        {true, QStringLiteral("typed"), true, "typed"},
        {true, QString(), true, ""},
    };
    for (const TCase& c : cases) {
        QString asked;
        TInputQueryPresenter previous;
        if (c.presenter)
            previous =
                SetInputQueryPresenter([&](const QString& caption, const QString& prompt, QString& value) {
                    asked = caption + "|" + prompt + "|" + value;
                    // The presenter overwrites its argument even when it cancels, so the third
                    // column can hold "kept" only if InputQuery drops the text on a false return.
                    value = c.answer.value_or(QStringLiteral("typed but cancelled"));
                    return c.answer.has_value();
                });
        QString value = QStringLiteral("kept");
        EXPECT_EQ(InputQuery(QStringLiteral("SXutil"), QStringLiteral("Job:"), value), c.ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(asked, c.presenter ? QStringLiteral("SXutil|Job:|kept") : QString());
        // The lambda refers to asked and c, which end with this pass of the loop, so it must be
        // taken out here.
        SetInputQueryPresenter(std::move(previous));
    }
}

TEST(ColorDialog, OnlyAnOkChangesTheColour)
{
    TColor colour = 255;
    EXPECT_FALSE(ExecuteColorDialog(colour));
    EXPECT_EQ(colour, 255);
    TColor preset = 0;
    auto previous = SetColorDialogPresenter([&](TColor& c) {
        preset = c;
        c = 0x00FF8000;
        // The first call passes 255 and gets true; the second passes the 0x00FF8000 stored by the
        // first and gets false.
        return preset != 0x00FF8000;
    });
    EXPECT_TRUE(ExecuteColorDialog(colour));
    EXPECT_EQ(preset, 255);
    EXPECT_EQ(colour, 0x00FF8000);
    EXPECT_FALSE(ExecuteColorDialog(colour)); // the presenter cancels this one
    EXPECT_EQ(colour, 0x00FF8000);
    SetColorDialogPresenter(std::move(previous));
}

} // namespace
