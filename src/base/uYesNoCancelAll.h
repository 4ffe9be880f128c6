#pragma once
// Questions with Yes, No and Cancel and answers given to all. An answer to all is remembered under the
// question's key while someone holds the shared TAllChoices. The window that asks belongs to the
// widget layer, which installs it.

#include <QString>

#include <functional>
#include <map>

// Raw answers of the question window.
enum : int {
    ycaYes = 0,
    ycaNo = 1,
    ycaCancel = 2,
    ycaYesToAll = 3,
    ycaNoToAll = 4,
    ycaCancelToAll = 5,
};

// 3, 4, 5 fold to 0, 1, 2.
int CollapseAllChoice(int raw);

struct TAllChoice {
    bool AllGiven = false;
    int RawAnswer = ycaYes;
};

class TAllChoices
{
public:
    // Holding: the first hold makes the shared instance, the last release destroys it with every answer.
    static TAllChoices* Acquire();
    static void Release();
    // The shared instance, none when nobody holds it.
    static TAllChoices* Current();

    // The entry of a key (made when new); keys ignore case.
    TAllChoice& GetChoice(const QString& key);
    bool HasKey(const QString& key) const;
    int GetHolderCount() const { return FHolders; }
    bool GetCancelledToAll() const { return FCancelledToAll; }
    void SetCancelledToAll(bool value) { FCancelledToAll = value; }

private:
    struct TKeyLess {
        bool operator()(const QString& a, const QString& b) const;
    };
    std::map<QString, TAllChoice, TKeyLess> FChoices;
    int FHolders = 0;
    bool FCancelledToAll = false;
};

// Holds TAllChoices for a scope (a bulk run).
class TAllChoicesHolder
{
public:
    TAllChoicesHolder() : FChoices(TAllChoices::Acquire()) {}
    ~TAllChoicesHolder() { TAllChoices::Release(); }
    TAllChoicesHolder(const TAllChoicesHolder&) = delete;
    TAllChoicesHolder& operator=(const TAllChoicesHolder&) = delete;
    TAllChoices& Get() const { return *FChoices; }

private:
    TAllChoices* FChoices;
};

// What the window is asked to show.
struct TYesNoCancelAllQuestion {
    QString Text;
    int DefaultAnswer = ycaYes;
    bool AllEnabled = false; // a key was given
    QString Caption;         // empty: the window's own caption
    bool AllowCancelWithAll = false;
    bool AllowCancel = true;
};

// Shows the question and returns the raw answer.
using TYesNoCancelAllPresenter = std::function<int(const TYesNoCancelAllQuestion&)>;
TYesNoCancelAllPresenter SetYesNoCancelAllPresenter(TYesNoCancelAllPresenter presenter);

// Asks, or answers at once from an answer to all given earlier for the key; returns the collapsed
// answer. Without a window, the default answer is taken.
int AskYesNoCancelAll(const QString& text, int defaultAnswer, const QString& key, const QString& caption,
                      bool allowCancelWithAll, bool allowCancel);
