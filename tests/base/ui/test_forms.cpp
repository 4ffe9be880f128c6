/*
 * Checks a cache that lends out forms by class, and the form base class that works with it. A
 * request takes a free form of exactly that class or makes a new one; releasing makes it free
 * again and freeing destroys it. The cache is one object shared by the whole process, so the
 * fixture empties it before and after each test. Later tests cover modal results, the help action,
 * the busy state and the check that decides which addresses may be opened.
 */
#include "FormCaching.h"
#include "sxurl.h"
#include "uIKnowsForm.h"
#include "uvornform.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{
// Counts calls of FormCreate over all TFormA objects. SetUp must set it back to 0, since it
// outlives a test.
int creations = 0;

class TFormA : public TVornForm
{
public:
    TFormA() { edit = new QLineEdit(this); }
    void FormCreate() override { ++creations; }
    QLineEdit* edit;
};
class TFormB : public TVornForm
{
};
class TFormASub : public TFormA
{
};

// Each N gives a class of its own, so the cache cannot hand out one of these forms where another
// is asked for.
template <int N> class TNumbered : public TVornForm
{
};

class FormCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests outside this fixture use the same cache, so it may hold forms even before the
        // first test here.
        FormCache().Clear();
        creations = 0;
    }
    void TearDown() override { FormCache().Clear(); }
};
} // namespace

TEST_F(FormCacheTest, ReusesAFreeFormOfTheSameClassAndRunsItsCreationAgain)
{
    TFormA* first = GetCachedForm<TFormA>();
    TFormA* second = GetCachedForm<TFormA>();
    EXPECT_NE(first, second);
    EXPECT_EQ(creations, 2);
    first->edit->setText(QStringLiteral("kept"));
    ReleaseCachedForm(first);
    ReleaseCachedForm(second);
    TFormA* again = GetCachedForm<TFormA>();
    // Both forms are free, and the one given back first is handed out. It keeps its text, as reuse
    // does not reset the controls, but FormCreate runs again: two new forms and one reuse make 3.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->edit->text(), QStringLiteral("kept"));
    EXPECT_EQ(creations, 3);
    EXPECT_EQ(FormCache().GetCount(), 2);
}

TEST_F(FormCacheTest, MatchesTheExactClassOnly)
{
    TFormA* base = GetCachedForm<TFormA>();
    ReleaseCachedForm(base);
    // A TFormASub is also a TFormA, yet the free TFormA must not be used for it: the caller would
    // get a pointer to the wrong class.
    TFormASub* sub = GetCachedForm<TFormASub>();
    EXPECT_NE(static_cast<TFormA*>(sub), base);
    EXPECT_EQ(typeid(*sub), typeid(TFormASub));
}

TEST_F(FormCacheTest, AnEleventhFormWhileTenAreInUseIsDestroyedOnGiveBack)
{
    std::vector<TCachedForm*> inUse;
    for (int i = 0; i < TFormCache::Capacity; ++i)
        inUse.push_back(GetCachedForm<TFormB>());
    // QPointer turns null when its object is destroyed, so the test can see the destruction
    // without touching a dead form. The cache has no free place, so this form is lent out without
    // being entered.
    QPointer<TFormA> eleventh = GetCachedForm<TFormA>();
    EXPECT_EQ(FormCache().GetCount(), 10);
    EXPECT_FALSE(FormCache().Contains(eleventh));
    ReleaseCachedForm(eleventh);
    // No event loop has run since the release, so the form was destroyed at once and not by a
    // deferred delete.
    EXPECT_TRUE(eleventh.isNull());
}

TEST_F(FormCacheTest, AFullCacheReplacesTheFreeFormGivenBackLongestAgo)
{
    std::vector<QPointer<TCachedForm>> forms = {GetCachedForm<TNumbered<0>>(), GetCachedForm<TNumbered<1>>(),
                                                GetCachedForm<TNumbered<2>>()};
    // Seven more forms fill the cache to ten and stay in use, which leaves only the first three as
    // candidates for replacement.
    for (int i = 3; i < TFormCache::Capacity; ++i)
        forms.emplace_back(GetCachedForm<TFormB>());
    // The order 2, 0, 1 differs from the order of creation, so the test can tell the form given
    // back first from the one made first. Number 2 has to go, and the count stays at 10.
    ReleaseCachedForm(forms[2]);
    ReleaseCachedForm(forms[0]);
    ReleaseCachedForm(forms[1]);
    TFormA* added = GetCachedForm<TFormA>();
    EXPECT_TRUE(FormCache().Contains(added));
    EXPECT_TRUE(forms[2].isNull());
    EXPECT_FALSE(forms[0].isNull());
    EXPECT_FALSE(forms[1].isNull());
    EXPECT_EQ(FormCache().GetCount(), 10);
}

TEST_F(FormCacheTest, FreeingRemovesTheEntry)
{
    QPointer<TFormA> form = GetCachedForm<TFormA>();
    FreeCachedForm(form);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(FormCache().GetCount(), 0);
}

TEST_F(FormCacheTest, AFailingCreationHandlerOnReuseReachesTheCallerAndFreesTheEntry)
{
    TFormB* form = GetCachedForm<TFormB>();
    ReleaseCachedForm(form);
    // The handler also runs on reuse, by which time the form has been picked. If the exception
    // left the entry marked as in use, the form could never be lent again.
    form->OnCreate = [](TCachedForm*) { throw std::runtime_error("setup failed"); };
    EXPECT_THROW(GetCachedForm<TFormB>(), std::runtime_error);
    EXPECT_FALSE(FormCache().IsInUse(form));
    form->OnCreate = nullptr;
    // The same pointer comes back, so the failure released the form but did not destroy it.
    EXPECT_EQ(GetCachedForm<TFormB>(), form);
}

TEST_F(FormCacheTest, ModalResultsAreOneForOkAndTwoForCancelEscAndClose)
{
    struct Case {
        const char* name;
        std::function<void(TVornForm*)> close;
        int expected;
    };
    const Case cases[] = {
        {"ok", [](TVornForm* f) { f->accept(); }, mrOK},
        {"cancel", [](TVornForm* f) { f->reject(); }, mrCancel},
        {"escape", [](TVornForm* f) { QTest::keyClick(f, Qt::Key_Escape); }, mrCancel},
        {"close button", [](TVornForm* f) { f->close(); }, mrCancel},
    };
    for (const Case& c : cases) {
        TFormA* form = TVornForm::GetCachedInstance<TFormA>();
        // exec blocks until the form closes, so the closing step is queued first and runs inside
        // its event loop. Holding c by reference is fine, as the loop does not move on before exec
        // returns.
        QTimer::singleShot(0, form, [form, &c] { c.close(form); });
        EXPECT_EQ(form->exec(), c.expected) << c.name;
        EXPECT_EQ(form->GetModalResult(), c.expected) << c.name;
        form->HideAndRelease();
        EXPECT_FALSE(FormCache().IsInUse(form));
    }
}

TEST_F(FormCacheTest, HelpActionFollowsTheHelpAddressAndOpensOnlyWebPages)
{
    QStringList opened;
    // Records addresses in place of opening a browser. The opener is shared by the process, so the
    // old one is kept and put back at the end.
    TUrlOpener previous = SetUrlOpener([&](const QUrl& url) {
        opened.append(url.toString());
        return true;
    });
    TFormA* form = GetCachedForm<TFormA>();
    form->show();
    // Qt matches shortcuts against the active window, so F1 needs this form to be active.
    QApplication::setActiveWindow(form);
    EXPECT_FALSE(form->GetHelpAction()->isVisible());
    QTest::keyClick(form->edit, Qt::Key_F1);
    EXPECT_TRUE(opened.isEmpty());

    form->SetHelpUrl(QStringLiteral("https://example.org/help/12"));
    EXPECT_TRUE(form->GetHelpAction()->isVisible());
    QTest::keyClick(form->edit, Qt::Key_F1);
    // The address is not a web page, so even a direct trigger opens nothing and the list still
    // holds the one https address.
    form->SetHelpUrl(QStringLiteral("file:///bin/sh"));
    form->GetHelpAction()->trigger();
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/help/12")});
    form->HideAndRelease();
    SetUrlOpener(std::move(previous));
}

TEST_F(FormCacheTest, BusyBracketDoesNotNest)
{
    TFormA* form = GetCachedForm<TFormA>();
    form->BeginBusy();
    form->BeginBusy();
    EXPECT_FALSE(form->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // One EndBusy undoes both calls. Had each BeginBusy pushed a cursor, Qt would still hold one
    // here.
    form->EndBusy();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ReleaseCachedForm(form);
}

TEST(WebUrls, OnlyHttpAndHttpsWithAHostAreWebAddresses)
{
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"http://example.org/a", true},
        {"HTTPS://example.org", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"", false},
        {"ftp://example.org", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWebUrl(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(IKnowsForm, IsAWindowThatBorrowsAsAnInterface)
{
    TfIKnowsForm form;
    TIKnowsObject* borrowed = &form;
    EXPECT_EQ(dynamic_cast<QMainWindow*>(borrowed), &form);
    TFormA* cached = GetCachedForm<TFormA>();
    EXPECT_NE(dynamic_cast<TIKnowsObject*>(cached), nullptr);
    // This test runs without the fixture, so it has to empty the cache itself.
    FormCache().Clear();
}
