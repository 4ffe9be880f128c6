// "Add Standard Event Times", offscreen: its pages and captions, its design values and the options it
// loads and saves.

#include "FormCaching.h"
#include "HelpPages.h"
#include "IntegerEdit.h"
#include "modalwindows.h"
#include "personaldetailsfile.h"
#include "ufSetEventOptions.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

// Collects the visible texts of a form so that captions can be checked without knowing which
// widget holds them. The tests around it read the dialog's design values, pass options through
// LoadOptions and SaveOptions, and run the dialog service with OK and Cancel. Times travel as
// fractions of a day, so 17:00 is 17.0 / 24. The form keeps its state between loads, so each load
// has to replace all that the previous one set.
QStringList TextsOf(const QWidget& form)
{
    QStringList texts;
    for (const QLabel* label : form.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>())
        if (!button->text().isEmpty())
            texts << button->text();
    for (const QGroupBox* group : form.findChildren<QGroupBox*>())
        texts << group->title();
    return texts;
}

TEST(SetEventOptions, PagesCaptionsAndDesignValues)
{
    TfSetEventOptions form;
    EXPECT_EQ(form.windowTitle(), "Add Standard Event Times");
    QStringList pages;
    for (int i = 0; i < form.pcOptions->count(); ++i)
        pages << form.pcOptions->tabText(i);
    EXPECT_EQ(pages, (QStringList{"General", "Work Days", "Wake Up", "Start Work", "End Work", "Go To Bed"}));
    const QStringList texts = TextsOf(form);
    for (const char* caption : {"Always add events",
                                "Add work events to certain days of the week",
                                "Add work events in a pattern",
                                "Consectutive \"Work\" days",
                                "Consectutive \"Rest\" days",
                                "Work events are added for a given number of conseuctive \"work\" days, "
                                "followed by a break of a given "
                                "number of \"rest\" days",
                                "Which days of the week shall I add work events?",
                                "Set the work exposure for work events (leave blank for the default)",
                                "At this time:",
                                "Or after the wake event if it is later",
                                "Add wake events",
                                "Add Start Work Events",
                                "Add End Work Events",
                                "Add Go To Bed Events",
                                "Remove Existing Wake events",
                                "Remove Existing Start Work events",
                                "Remove Existing End Work events",
                                "Remove Existing Go To Bed events",
                                "Monday",
                                "Sunday",
                                "OK",
                                "Cancel"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(caption))) << caption;
    // Finding the caption once says nothing about the other pages, so this counts it: one each for
    // wake up, start work, end work and bed time.
    EXPECT_EQ(texts.count(QStringLiteral("At this time:")), 4);
    EXPECT_TRUE(form.btnOK->isDefault());

    // The design values.
    TSetEventsOptions options;
    // Nothing has been loaded, so what is saved here is what the form itself starts with.
    form.SaveOptions(options);
    EXPECT_EQ(options.AddMode, 0);
    EXPECT_TRUE(options.Monday && options.Tuesday && options.Wednesday && options.Thursday && options.Friday);
    EXPECT_FALSE(options.Saturday || options.Sunday);
    EXPECT_EQ(options.UsePattern, 0);
    EXPECT_EQ(options.WorkDays, 3);
    EXPECT_EQ(options.RestDays, 3);
    // The times are compared exactly and not within a tolerance, so the form has to arrive at the
    // same rounded fraction as this division.
    EXPECT_EQ(options.WakeTime, 8.0 / 24);
    EXPECT_EQ(options.StartWorkTime, 9.0 / 24);
    EXPECT_EQ(options.EndWorkTime, 17.0 / 24);
    EXPECT_EQ(options.BedTime, 22.0 / 24);
    EXPECT_TRUE(options.AddWake && options.AddStartWork && options.AddEndWork && options.AddBed);
    EXPECT_FALSE(options.RemoveWake || options.RemoveStartWork || options.RemoveEndWork || options.RemoveBed);
    EXPECT_FALSE(options.StartAfterWake);
}

TEST(SetEventOptions, SavesWhatItLoadedAndWhatTheUserChanged)
{
    TfSetEventOptions form;
    TSetEventsOptions options;
    // The whole part, 45000, is a date, and 6.5 / 24 is 06:30. Merely subtracting the date would
    // leave a rounding error, too much for the exact comparison below.
    options.WakeTime = 45000 + 6.5 / 24;
    options.StartWorkTime = 7.25 / 24;
    options.EndWorkTime = 15.0 / 24;
    options.BedTime = 23.75 / 24;
    options.StartAfterWake = true;
    options.AddWake = true;
    options.RemoveStartWork = true;
    options.RemoveBed = true;
    options.Monday = false;
    options.Sunday = true;
    options.WorkDays = 4;
    options.RestDays = 2;
    options.UsePattern = 1;
    options.Exposure = QStringLiteral("flour");
    // The same form is loaded three times, so a mode left over from the previous pass would show
    // up.
    for (quint8 mode : {0, 1, 2}) {
        options.AddMode = mode;
        form.LoadOptions(options);
        // A fresh struct for each pass, so that the values checked come from the form and not from
        // an earlier save.
        TSetEventsOptions saved;
        form.SaveOptions(saved);
        EXPECT_EQ(saved.AddMode, mode);
        EXPECT_EQ(saved.WakeTime, 6.5 / 24); // the time of day only
        EXPECT_EQ(saved.StartWorkTime, options.StartWorkTime);
        EXPECT_EQ(saved.EndWorkTime, options.EndWorkTime);
        EXPECT_EQ(saved.BedTime, options.BedTime);
        EXPECT_EQ(saved.StartAfterWake, true);
        EXPECT_EQ(saved.AddWake, true);
        // Not set in the options above, although the form starts with it ticked: loading has to
        // clear boxes as well as tick them.
        EXPECT_EQ(saved.AddStartWork, false);
        EXPECT_EQ(saved.RemoveStartWork, true);
        EXPECT_EQ(saved.RemoveBed, true);
        EXPECT_EQ(saved.Monday, false);
        EXPECT_EQ(saved.Tuesday, true);
        EXPECT_EQ(saved.Sunday, true);
        EXPECT_EQ(saved.WorkDays, 4);
        EXPECT_EQ(saved.RestDays, 2);
        EXPECT_EQ(saved.UsePattern, 1);
        EXPECT_EQ(saved.Exposure, "flour");
    }
    EXPECT_TRUE(form.rbsequence->isChecked());

    // A count that is not a number saves 0; the arrows step the count.
    form.nework->setText(QStringLiteral("abc"));
    // One click takes the count from the loaded 2 to 3.
    QTest::mouseClick(form.udrest->Up, Qt::LeftButton);
    // 07:30 whatever the date the picker holds.
    form.dtpStart->setDateTime(QDateTime(QDate(2031, 7, 9), QTime(7, 30)));
    TSetEventsOptions saved;
    form.SaveOptions(saved);
    EXPECT_EQ(saved.WorkDays, 0);
    EXPECT_EQ(saved.RestDays, 3);
    // 7.5 / 24, which a double holds exactly.
    EXPECT_EQ(saved.StartWorkTime, 0.3125);
}

// Loads the options into the service, answers the window from a callback and saves according to
// the result. The callback has to be in place before Execute, which returns once the window has
// closed.
TEST(SetEventOptions, TheServiceSavesOnlyOnOK)
{
    TSetEventOptionsDialog dialog;
    TSetEventsOptions options;
    options.WorkDays = 5;
    // Cancel comes first: the 7 typed there must leave WorkDays at 5. The other way round, the
    // options would already hold 7 and the cancelled pass would prove nothing.
    for (bool ok : {false, true}) {
        dialog.LoadOptions(options);
        QString help;
        WhenOpen<TfSetEventOptions>([&](TfSetEventOptions* form) {
            help = form->GetHelpUrl();
            form->nework->setText(QStringLiteral("7"));
            QTest::mouseClick(ok ? form->btnOK : form->btnCancel, Qt::LeftButton);
        });
        const int result = dialog.Execute(nullptr);
        EXPECT_EQ(help, HelpPageLink(HelpPages::EventOptions));
        EXPECT_EQ(result, ok ? mrOK : mrCancel);
        // The service reports the button and the caller decides: after mrCancel it does not ask
        // for the options, so its own stay as they were.
        if (result == mrOK)
            dialog.SaveOptions(options);
        EXPECT_EQ(options.WorkDays, ok ? 7 : 5);
    }
    // A dialog loaded and then freed with the cache is taken afresh.
    dialog.LoadOptions(options);
    // Frees the form that was just loaded with WorkDays 7. The save below then meets a new form
    // and returns its design value of 3.
    FormCache().Clear();
    TSetEventsOptions saved;
    dialog.SaveOptions(saved);
    EXPECT_EQ(saved.WorkDays, 3);
}

} // namespace
