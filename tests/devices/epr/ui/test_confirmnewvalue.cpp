// The confirm dialog of a new lookup value, offscreen.

#include "ServiceRegistry.h"
#include "sxdataset.h"
#include "ufConfirmNewValue.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Builds an open in-memory table whose ids count from 1 in the order given, so rows are not sorted
// beforehand. The dialog receives this table by reference; the tests declare it before the form,
// so it is destroyed after it.
std::unique_ptr<TMemoryDataSet> Companies(const QStringList& names)
{
    auto data = std::make_unique<TMemoryDataSet>(true);
    data->AddField("id", TFieldType::ftInteger);
    data->AddField("name", TFieldType::ftString);
    int id = 0;
    for (const QString& name : names)
        data->AppendRow({++id, name});
    data->Open();
    return data;
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the content.
QStringList Entries(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// Sends a real mouse click, so the list's own selection and signals run as they would for a user.
// The row is scrolled into view first because visualItemRect gives viewport coordinates. The row
// must exist, as item() returns null otherwise.
void ClickEntry(QListWidget& list, int row)
{
    QListWidgetItem* item = list.item(row);
    list.scrollToItem(item);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
}

// Deliberately unsorted and in mixed case: a sort by character code would put "Orion Mills" before
// "acme bakery ltd". Two names resemble "Acme Bakers", the value most tests ask about.
const QStringList Names = {"zenith foods", "Acme Bakeries", "Orion Mills", "acme bakery ltd"};

TEST(ConfirmNewValue, ShowsTheKindAndStartsWithNothingChosen)
{
    auto data = Companies(Names);
    TfConfirmNewValue form;
    form.Prepare("Acme Bakers", "name", false, *data, "company");
    // The form has to be shown before visibility is tested, since a child of a hidden window
    // reports itself as not visible whatever its own setting.
    form.show();
    EXPECT_EQ(form.windowTitle(), "Confirm new company");
    EXPECT_EQ(form.rbExisting->text(), "This is a different spelling of an existing company");
    EXPECT_EQ(form.rbNew->text(), "This is a new company");
    EXPECT_EQ(form.rbRemove->text(), "Remove this company");
    EXPECT_EQ(form.rgFilter->title(), "Show");
    EXPECT_EQ(form.edtValue->text(), "Acme Bakers");
    EXPECT_TRUE(form.edtValue->isReadOnly());
    EXPECT_FALSE(form.rbRemove->isVisible());
    EXPECT_FALSE(form.rbExisting->isChecked() || form.rbNew->isChecked() || form.rbRemove->isChecked());
    EXPECT_FALSE(form.actnConfirm->isEnabled());
    // Similar entries only, sorted without regard to case.
    EXPECT_TRUE(form.rbSimilarItems->isChecked());
    EXPECT_EQ(Entries(*form.clbValues), QStringList({"Acme Bakeries", "acme bakery ltd"}));

    form.rbAllItems->click();
    EXPECT_EQ(Entries(*form.clbValues),
              QStringList({"Acme Bakeries", "acme bakery ltd", "Orion Mills", "zenith foods"}));
    form.rbSimilarItems->click();
    EXPECT_EQ(form.clbValues->count(), 2);

    // Prepare may be called again on a form that is already showing; allowing removal this time
    // brings the third choice into view.
    form.Prepare("Typo", "name", true, *data, "company");
    EXPECT_TRUE(form.rbRemove->isVisible());
}

// When nothing resembles the value, the filter switches to all items instead of showing an empty
// list. The second Prepare then checks that this switch does not stick.
TEST(ConfirmNewValue, WithNoSimilarEntriesAllAreShown)
{
    auto data = Companies(Names);
    TfConfirmNewValue form;
    form.Prepare("Quayside Works", "name", false, *data, "company");
    EXPECT_TRUE(form.rbAllItems->isChecked());
    EXPECT_EQ(form.clbValues->count(), 4);
    // Asked again, it starts at similar items once more.
    form.Prepare("Orion Mill", "name", false, *data, "company");
    EXPECT_TRUE(form.rbSimilarItems->isChecked());
    EXPECT_EQ(Entries(*form.clbValues), QStringList({"Orion Mills"}));
}

TEST(ConfirmNewValue, ConfirmNeedsAChoiceAndAnEntryForAnotherSpelling)
{
    auto data = Companies(Names);
    TfConfirmNewValue form;
    form.Prepare("Acme Bakers", "name", true, *data, "company");
    form.show();
    struct Case {
        const char* name;
        std::function<void()> act;
        bool enabled;
    };
    // The cases run in order on one form, and each starts from the state the last one left.
    // "Existing" alone stays disabled because no entry has been picked yet; clicking row 1 then
    // supplies it.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"new", [&] { form.rbNew->click(); }, true},
        {"remove", [&] { form.rbRemove->click(); }, true},
        {"existing without an entry", [&] { form.rbExisting->click(); }, false},
        {"an entry clicked", [&] { ClickEntry(*form.clbValues, 1); }, true},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(form.actnConfirm->isEnabled(), c.enabled) << c.name;
        // The button is checked besides the action, so the two cannot drift apart.
        EXPECT_EQ(form.btnConfirm->isEnabled(), c.enabled) << c.name;
    }
    // Clicking an entry checks "existing".
    form.rbNew->click();
    ClickEntry(*form.clbValues, 0);
    EXPECT_TRUE(form.rbExisting->isChecked());
}

// Runs Ask with what the user does once the dialog shows.
struct TAsked {
    // The starting values differ from what confirming another spelling must give, so that case
    // passes only if Ask writes all three.
    QString result = "unset";
    bool removed = true;
    bool cancelled = true;
};

// Ask does not return until the dialog closes, so the user's steps are queued before the call and
// run in the dialog's event loop. The callback must end by closing the form, or Ask keeps waiting.
TAsked AskWith(TDataSet& data, bool allowRemoval, const std::function<void(TfConfirmNewValue&)>& user)
{
    TfConfirmNewValue form;
    TAsked a;
    QTimer::singleShot(0, &form, [&] {
        // Keeps processing events until the form is visible, because a click needs a shown window.
        // On a timeout the lambda returns without running the user's steps.
        QTRY_VERIFY(form.isVisible());
        user(form);
    });
    form.Ask("Acme Bakers", "name", a.result, a.removed, allowRemoval, a.cancelled, data, "company");
    EXPECT_FALSE(form.isVisible());
    return a;
}

TEST(ConfirmNewValue, TheUsersChoice)
{
    auto data = Companies(Names);
    auto confirm = [](TfConfirmNewValue& f) { QTest::mouseClick(f.btnConfirm, Qt::LeftButton); };

    TAsked spelling = AskWith(*data, false, [&](TfConfirmNewValue& f) {
        // Row 1 of the similar entries is "acme bakery ltd". The click also checks "existing",
        // which is what enables the button.
        ClickEntry(*f.clbValues, 1);
        confirm(f);
    });
    EXPECT_EQ(spelling.result, "acme bakery ltd");
    EXPECT_FALSE(spelling.removed);
    EXPECT_FALSE(spelling.cancelled);

    TAsked added = AskWith(*data, false, [&](TfConfirmNewValue& f) {
        f.rbNew->click();
        confirm(f);
    });
    // A new value comes back exactly as it was asked about.
    EXPECT_EQ(added.result, "Acme Bakers");
    EXPECT_FALSE(added.cancelled);

    TAsked removed = AskWith(*data, true, [&](TfConfirmNewValue& f) {
        f.rbRemove->click();
        confirm(f);
    });
    // Removal is reported by the flag together with an empty result.
    EXPECT_EQ(removed.result, "");
    EXPECT_TRUE(removed.removed);
    EXPECT_FALSE(removed.cancelled);

    // Confirm does nothing until a choice allows it.
    TAsked early = AskWith(*data, false, [&](TfConfirmNewValue& f) {
        // A disabled QAction ignores trigger(), so the dialog stays open and the steps below can
        // still confirm it.
        f.actnConfirm->trigger();
        EXPECT_TRUE(f.isVisible());
        f.rbNew->click();
        confirm(f);
    });
    EXPECT_FALSE(early.cancelled);
}

TEST(ConfirmNewValue, CancelEscapeAndTheWindowButtonAllCancel)
{
    auto data = Companies(Names);
    // Each way closes the dialog without going through Confirm. The last one shows that a choice
    // already made does not count unless it is confirmed.
    const std::pair<const char*, std::function<void(TfConfirmNewValue&)>> ways[] = {
        {"Cancel", [](TfConfirmNewValue& f) { QTest::mouseClick(f.btnCancel, Qt::LeftButton); }},
        {"Escape", [](TfConfirmNewValue& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"window button, nothing chosen", [](TfConfirmNewValue& f) { f.close(); }},
        {"window button after choosing new",
         [](TfConfirmNewValue& f) {
             f.rbNew->click();
             f.close();
         }},
    };
    for (const auto& [name, way] : ways) {
        TAsked a = AskWith(*data, false, way);
        EXPECT_TRUE(a.cancelled) << name;
        EXPECT_FALSE(a.removed) << name;
    }
}

// Here the service supplies the form, so the test has no pointer to it and must find it among the
// application's top-level widgets.
TEST(ConfirmNewValue, TheServiceTakesTheFormFromTheCache)
{
    auto data = Companies(Names);
    TConfirmNewValueDialogs dialogs;
    QString result;
    bool removed = false, cancelled = false;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The visibility check passes over forms of this class that exist but are hidden, so
            // only the one being asked is answered.
            if (auto* f = qobject_cast<TfConfirmNewValue*>(w); f && f->isVisible()) {
                f->rbNew->click();
                f->actnConfirm->trigger();
            }
        }
    });
    dialogs.Ask("Quayside", "name", result, removed, false, cancelled, *data, "company");
    EXPECT_EQ(result, "Quayside");
    EXPECT_FALSE(cancelled);
}

} // namespace
