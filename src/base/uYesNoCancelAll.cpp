/*
 * Puts a question to an installed presenter and keeps answers given to all, per key, in one shared
 * store counted by its holders. AskYesNoCancelAll holds the store only for its own call, so an
 * answer carries over to the next question only while a caller keeps a hold of its own around
 * both. The store keeps raw answers; callers get them folded to Yes, No or Cancel.
 */
#include "uYesNoCancelAll.h"

#include "sxstrings.h"

#include <memory>

int CollapseAllChoice(int raw)
{
    switch (raw) {
    case ycaYes:
    case ycaYesToAll:
        return ycaYes;
    case ycaNo:
    case ycaNoToAll:
        return ycaNo;
    default:
        return ycaCancel;
    }
}

namespace
{
std::unique_ptr<TAllChoices>& Shared()
{
    static std::unique_ptr<TAllChoices> shared;
    return shared;
}

TYesNoCancelAllPresenter& Presenter()
{
    static TYesNoCancelAllPresenter presenter;
    return presenter;
}
} // namespace

bool TAllChoices::TKeyLess::operator()(const QString& a, const QString& b) const
{
    return CompareText(a, b) < 0;
}

TAllChoices* TAllChoices::Acquire()
{
    if (!Shared())
        Shared() = std::make_unique<TAllChoices>();
    ++Shared()->FHolders;
    return Shared().get();
}

void TAllChoices::Release()
{
    if (!Shared())
        return;
    if (--Shared()->FHolders <= 0)
        Shared().reset();
}

TAllChoices* TAllChoices::Current()
{
    return Shared().get();
}

TAllChoice& TAllChoices::GetChoice(const QString& key)
{
    return FChoices[key];
}

bool TAllChoices::HasKey(const QString& key) const
{
    return FChoices.count(key) > 0;
}

TYesNoCancelAllPresenter SetYesNoCancelAllPresenter(TYesNoCancelAllPresenter presenter)
{
    // The previous presenter goes back to the caller, who can install it again later.
    TYesNoCancelAllPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

int AskYesNoCancelAll(const QString& text, int defaultAnswer, const QString& key, const QString& caption,
                      bool allowCancelWithAll, bool allowCancel)
{
    const bool keyed = !key.isEmpty();
    std::unique_ptr<TAllChoicesHolder> holder;
    TAllChoice* choice = nullptr;
    if (keyed) {
        holder = std::make_unique<TAllChoicesHolder>();
        choice = &holder->Get().GetChoice(key);
        // A stored ycaNoToAll (4) comes back here as ycaNo (1) and the presenter is not called.
        if (choice->AllGiven)
            return CollapseAllChoice(choice->RawAnswer);
    }
    TYesNoCancelAllQuestion question{text, defaultAnswer, keyed, caption, allowCancelWithAll, allowCancel};
    // Without a presenter, a default of 3 to 5 is also remembered for the key, just like a user's
    // answer.
    const int raw = Presenter() ? Presenter()(question) : defaultAnswer;
    if (choice) {
        choice->RawAnswer = raw;
        if (raw == ycaCancelToAll)
            holder->Get().SetCancelledToAll(true);
        if (raw >= ycaYesToAll && raw <= ycaCancelToAll)
            choice->AllGiven = true;
    }
    return CollapseAllChoice(raw);
}
