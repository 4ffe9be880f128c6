/*
 * Implements the remembered tags, the child processors and the forwarding behind the user message
 * channel. Adding and looking up a tag share one binary search over a sorted list, so both depend
 * on the same ordering. A nestable processor also searches its children's tags, while the
 * pass-through one hands on messages but no tags.
 */
#include "uiusermessageprocessor.h"

#include "sxexceptions.h"
#include "sxstrings.h"

#include <algorithm>

namespace
{
bool TextLess(const QString& a, const QString& b)
{
    return CompareText(a, b) < 0;
}
} // namespace

void TProcessUserMessage::AddRememberedText(const QString& text)
{
    // The search gives the first entry not less than the text: either the text itself or the place
    // that keeps the order. With "a" and "c" stored, "b" goes to index 1, and "C" is found as "c",
    // whose spelling stays.
    auto it = std::lower_bound(FRememberedTexts.begin(), FRememberedTexts.end(), text, TextLess);
    if (it != FRememberedTexts.end() && CompareText(*it, text) == 0)
        return;
    FRememberedTexts.insert(it, text);
}

bool TProcessUserMessage::ContainsText(const QString& text) const
{
    auto it = std::lower_bound(FRememberedTexts.begin(), FRememberedTexts.end(), text, TextLess);
    return it != FRememberedTexts.end() && CompareText(*it, text) == 0;
}

int TProcessUserMessage::GetTextCount() const
{
    return int(FRememberedTexts.size());
}

QString TProcessUserMessage::GetText(int index) const
{
    if (index < 0 || index >= FRememberedTexts.size())
        RaiseListIndexError(index);
    return FRememberedTexts[index];
}

IProcessUserMessageNestablePtr TProcessUserMessageNestable::GetChild(int index) const
{
    if (index < 0 || index >= int(FChildren.size()))
        RaiseListIndexError(index);
    return FChildren[index];
}

int TProcessUserMessageNestable::GetChildCount() const
{
    return int(FChildren.size());
}

bool TProcessUserMessageNestable::ContainsRecursive(const QString& text) const
{
    // The processor's own tags come first, then the children depth first, stopping at the first
    // hit.
    if (ContainsText(text))
        return true;
    return std::any_of(FChildren.begin(), FChildren.end(),
                       [&](const IProcessUserMessageNestablePtr& c) { return c->ContainsRecursive(text); });
}

void TProcessUserMessageNestable::MergeChildTexts(TTextCountList& list) const
{
    for (const auto& child : FChildren) {
        for (int i = 0, n = child->GetTextCount(); i < n; ++i) {
            const QString text = child->GetText(i);
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const TTextCount& e) { return SameText(e.Text, text); });
            // A child holds no tag twice, so it raises a count by one at most. Children with
            // "error" and with "error", "skipped" give error 2 and skipped 1.
            if (it == list.end())
                list.push_back({text, 1});
            else
                ++it->Count;
        }
    }
}

void TProcessUserMessageNestable::AddChild(IProcessUserMessageNestablePtr child)
{
    // The child must not be null, because ContainsRecursive and MergeChildTexts follow the stored
    // pointers without a test.
    FChildren.push_back(std::move(child));
}

TProcessUserMessagePassThrough::TProcessUserMessagePassThrough(IProcessUserMessagePtr next)
    : FNext(std::move(next))
{
    // Refusing null here lets ProcessMessage forward without a test.
    if (!FNext)
        throw Exception(QStringLiteral("TProcessUserMessagePassThrough: no next processor given"));
}

void TProcessUserMessagePassThrough::ProcessMessage(const QString& title, const QString& text,
                                                    const QString& link)
{
    FNext->ProcessMessage(title, text, link);
}
