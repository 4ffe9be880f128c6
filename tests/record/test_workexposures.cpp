/*
 * Exercises the work exposure list from comparing single items to reading and writing its XML
 * form. Most tests change the writable list they get from a TWorkExposureListContainer through
 * GetList and look at the outcome through GetListReadOnly, so both views must show the same items.
 * The XML tests parse a literal text, pass its root to ReadFromXML with a recording processor, and
 * then check the items along with the texts the processor collected. Wrong children end up as such
 * texts, while unreadable values and misuse raise exceptions that are checked by their exact
 * message.
 */
#include "recorders.h"

#include "SerixConstants.h"
#include "sdfexceptions.h"
#include "workexposures.h"
#include "xmldocument.h"

#include <gtest/gtest.h>

namespace
{

// The document comes back by value and owns its nodes, so a caller that uses GetRoot on the result
// must keep the document alive, in a variable or within one full expression.
TXmlDocument Parsed(const char* text)
{
    TXmlDocument doc;
    doc.LoadFromBytes(text);
    return doc;
}

// The names E0, E1 and so on do not occur in the XML texts below, so filled items never match a
// name that is read. With a count of 2 the list holds E0 with colour 1000 and E1 with colour 1001.
void Fill(TWorkExposureList& list, int count)
{
    for (int i = 0; i < count; ++i)
        list.AddWorkExposure(QStringLiteral("E%1").arg(i), true, 1000 + i);
}

QStringList Names(const TWorkExposureListReadOnly& list)
{
    QStringList names;
    for (int i = 0; i < list.GetCount(); ++i)
        names << list.GetItem(i)->GetName();
    return names;
}

} // namespace

// Mode 0 compares names alone, ignoring case; mode 1 also needs equal colour and flag. A trailing
// blank is part of the name, so "Paint Shop " differs even in mode 0.
TEST(WorkExposures, EqualToModes)
{
    const TWorkExposureContainer a("Paint Shop", 255, true);
    const TWorkExposureContainer b("paint shop", 255, true);
    const TWorkExposureContainer c("paint shop", 255, false);
    const TWorkExposureContainer d("paint shop", 254, true);
    const TWorkExposureContainer e("Paint Shop ", 255, true);
    EXPECT_TRUE(a.GetReadOnly()->EqualTo(*b.GetReadOnly(), 0));
    EXPECT_TRUE(a.GetReadOnly()->EqualTo(*c.GetReadOnly(), 0));
    EXPECT_FALSE(a.GetReadOnly()->EqualTo(*e.GetReadOnly(), 0));
    EXPECT_TRUE(a.GetReadOnly()->EqualTo(*b.GetReadOnly(), 1));
    EXPECT_FALSE(a.GetReadOnly()->EqualTo(*c.GetReadOnly(), 1));
    EXPECT_FALSE(a.GetReadOnly()->EqualTo(*d.GetReadOnly(), 1));
    // FAIL leaves the test at once, so it is reached only when no exception came. An exception of
    // another type passes this handler and fails the test too.
    try {
        a.GetReadOnly()->EqualTo(*b.GetReadOnly(), 2);
        FAIL();
    } catch (const ESDFException& ex) {
        EXPECT_EQ(ex.Message(), "Unsupported comparison mode in TWorkExposureReadOnly.EqualTo");
    }
    // A container made without arguments holds an exposure with an empty name, not included and
    // with colour 0. One made from a read-only item takes over all three values, which the mode 1
    // comparison confirms.
    const TWorkExposureContainer empty;
    EXPECT_EQ(empty.GetReadOnly()->GetName(), "");
    EXPECT_FALSE(empty.GetReadOnly()->GetIncluded());
    EXPECT_EQ(empty.GetReadOnly()->GetColour(), 0);
    const TWorkExposureContainer copy(*d.GetReadOnly());
    EXPECT_TRUE(copy.GetReadOnly()->EqualTo(*d.GetReadOnly(), 1));
}

TEST(WorkExposures, IndexOfNameIgnoresCaseAndKeepsTheMode)
{
    TWorkExposureListContainer container;
    TWorkExposureList* list = container.GetList();
    list->AddWorkExposure("Welding", false, 1);
    list->AddWorkExposure("Paint Shop", true, 2);
    // Mode 1 is set first to show that a lookup by name neither depends on the mode nor leaves it
    // changed. "Welding" stands at index 0, so it is not found when 1 is passed as the second
    // argument.
    container.GetListReadOnly()->SetComparisonMode(1);
    EXPECT_EQ(list->IndexOfName("PAINT shop"), 1);
    EXPECT_EQ(container.GetListReadOnly()->IndexOfName("welding", 1), -1);
    EXPECT_EQ(container.GetListReadOnly()->GetComparisonMode(), 1);
    // Apart from letter case, the probe differs from the item at index 1 only in its flag. IndexOf
    // therefore gives -1 in mode 1 and 1 in mode 0, where the name is enough.
    const TWorkExposureContainer probe("paint shop", 2, false);
    EXPECT_EQ(container.GetListReadOnly()->IndexOf(*probe.GetReadOnly()), -1); // mode 1 looks at the flag
    container.GetListReadOnly()->SetComparisonMode(0);
    EXPECT_EQ(container.GetListReadOnly()->IndexOf(*probe.GetReadOnly()), 1);
}

TEST(WorkExposures, SettersBracketEvenWhenUnchanged)
{
    TChangeRecorder recorder; // outlives the list, which announces its destruction
    TWorkExposureListContainer container;
    TWorkExposureList* list = container.GetList();
    list->AddWorkExposure("Welding", true, 255);
    // Registering after the item was added keeps that addition out of the recorded codes, which
    // then hold only what the setters announce.
    list->RegisterClient(recorder.Event());
    list->GetItem(0)->SetIncluded(true);
    list->GetItem(0)->SetName("Welding");
    list->GetItem(0)->SetColour(255);
    // Each of the three setters was given the value the item already had, and each still announced
    // one change with code 1. Clients can't take an announcement as proof that a value differs.
    EXPECT_EQ(recorder.Codes, std::vector<int>({1, 1, 1}));
    list->GetItem(0)->SetIncluded(false);
    EXPECT_FALSE(container.GetListReadOnly()->GetItem(0)->GetIncluded());
}

TEST(WorkExposures, SortsByNameIgnoringCase)
{
    TWorkExposureListContainer container;
    TWorkExposureList* list = container.GetList();
    // The names go in out of order; Sort rearranges the list itself, and the items keep their own
    // spelling.
    for (const char* name : {"welding", "Office", "paint", "Assembly"})
        list->AddWorkExposure(name, true, 0);
    list->Sort();
    EXPECT_EQ(Names(*container.GetListReadOnly()), QStringList({"Assembly", "Office", "paint", "welding"}));
}

TEST(WorkExposures, AListThatDoesNotOwnItsItemsRefusesNewOnes)
{
    TWorkExposureListContainer container;
    // AddWorkExposure takes plain values and makes the item itself, so a list that does not free
    // its objects would leave that item without an owner. It refuses, and the count stays 0.
    container.GetList()->SetFreeObjects(false);
    try {
        container.GetList()->AddWorkExposure("Welding", true, 0);
        FAIL();
    } catch (const ESDFException& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot add new items to work exposure list if its objects will not be freed.");
    }
    EXPECT_EQ(container.GetCount(), 0);
}

TEST(WorkExposures, WritesOneElementPerExposureAndNothingWhenEmpty)
{
    TWorkExposureListContainer container;
    TXmlDocument doc("parent");
    // An empty list writes no wrapper element either. That is why the second write to the same
    // root gives exactly one "workexposures" element.
    container.GetListReadOnly()->WriteToXML(*doc.GetRoot());
    EXPECT_EQ(doc.GetRoot()->GetNodeCount(), 0);
    container.GetList()->AddWorkExposure("Tom & Jerry", false, 16744448);
    container.GetList()->AddWorkExposure("Office", true, 255);
    container.GetListReadOnly()->WriteToXML(*doc.GetRoot());
    EXPECT_EQ(
        doc.WriteToBytes(TXmlLayout::Compact),
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><parent><workexposures>"
            "<workexposure><name>Tom &amp; Jerry</name><included>false</included><colour>16744448</colour>"
            "</workexposure><workexposure><name>Office</name><included>true</included>"
            "<colour>255</colour></workexposure></workexposures></parent>"));
}

TEST(WorkExposures, ReadingTakesDefaultsFromTheCycle)
{
    // B uses other letter case for its element and child names, and C brings its own colour. A and
    // D give only a name, so they need a default for the flag and the colour.
    const TXmlDocument doc =
        Parsed("<workexposures><workexposure><name>A</name></workexposure><WorkExposure><NAME>B</NAME>"
               "<included>false</included></WorkExposure><workexposure><name>C</name><colour>42</colour>"
               "</workexposure><workexposure><name>D</name></workexposure></workexposures>");
    // Starting with 5 items makes the colour cycle wrap: A takes entry 5, B takes 6 % 6 = 0 and D
    // takes 8 % 6 = 2.
    for (int already : {0, 5}) {
        TWorkExposureListContainer container;
        Fill(*container.GetList(), already);
        TRecordingProcessor processor;
        container.GetList()->ReadFromXML(*doc.GetRoot(), false, processor);
        const TWorkExposureListReadOnly* list = container.GetListReadOnly();
        ASSERT_EQ(list->GetCount(), already + 4);
        // The cycle follows the item's position in the list, not the number of defaults used. C
        // has its own colour 42 but still uses up a position, so D gets entry already + 3. A
        // missing flag reads as true.
        const struct {
            const char* name;
            bool included;
            TColor colour;
        } expected[] = {
            {"A", true, WorkExposureColours[already % 6]},
            {"B", false, WorkExposureColours[(already + 1) % 6]},
            {"C", true, 42},
            {"D", true, WorkExposureColours[(already + 3) % 6]},
        };
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(list->GetItem(already + i)->GetName(), expected[i].name);
            EXPECT_EQ(list->GetItem(already + i)->GetIncluded(), expected[i].included);
            EXPECT_EQ(list->GetItem(already + i)->GetColour(), expected[i].colour) << already << " " << i;
        }
        // Element names in other letter case are accepted without a report.
        EXPECT_TRUE(processor.Texts.isEmpty());
    }
}

TEST(WorkExposures, MergeAddsOnlyNewNamesWithTheCycleColour)
{
    const TXmlDocument doc =
        Parsed("<workexposures><workexposure><name>welding</name><included>false</included>"
               "<colour>255</colour></workexposure></workexposures>");
    // The names match when case is ignored, so the merge adds nothing, and the item already held
    // keeps its spelling and its flag.
    TWorkExposureListContainer holding;
    holding.GetList()->AddWorkExposure("Welding", true, 1);
    TRecordingProcessor processor;
    holding.GetList()->ReadFromXML(*doc.GetRoot(), true, processor);
    EXPECT_EQ(Names(*holding.GetListReadOnly()), QStringList({"Welding"}));
    EXPECT_TRUE(holding.GetListReadOnly()->GetItem(0)->GetIncluded());

    // Here the name is new, so it is added with its own flag, but the 255 in the text is not used:
    // with two items present the colour is entry 2 of the cycle.
    TWorkExposureListContainer other;
    Fill(*other.GetList(), 2);
    other.GetList()->ReadFromXML(*doc.GetRoot(), true, processor);
    ASSERT_EQ(other.GetCount(), 3);
    EXPECT_EQ(other.GetListReadOnly()->GetItem(2)->GetName(), "welding");
    EXPECT_FALSE(other.GetListReadOnly()->GetItem(2)->GetIncluded());
    EXPECT_EQ(other.GetListReadOnly()->GetItem(2)->GetColour(), WorkExposureColours[2]);
}

TEST(WorkExposures, WrongChildrenAreReportedAndBadValuesRaise)
{
    // The wrong child comes first, to show that it is reported and skipped and that reading goes
    // on with the exposure after it.
    const TXmlDocument doc = Parsed("<workexposures><job><name>x</name></job><workexposure><name>A</name>"
                                    "</workexposure></workexposures>");
    TWorkExposureListContainer container;
    TRecordingProcessor processor;
    container.GetList()->ReadFromXML(*doc.GetRoot(), false, processor);
    EXPECT_EQ(processor.Texts,
              QStringList({"Invalid XML: Only \"workexposure\" nodes allowed under \"workexposures\""}));
    EXPECT_EQ(Names(*container.GetListReadOnly()), QStringList({"A"}));

    // The root is called "w" here and reading still gets as far as the bad value, so ReadFromXML
    // does not insist on the name of the element it is given.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"<w><workexposure><included>maybe</included></workexposure></w>", "Cannot convert value to bool"},
        {"<w><workexposure><colour>red</colour></workexposure></w>", "'red' is not a valid integer value"},
    };
    for (const auto& b : bad) {
        TWorkExposureListContainer target;
        try {
            // The temporary document lives until the end of this full expression, so its root
            // stays valid for the whole call.
            target.GetList()->ReadFromXML(*Parsed(b.text).GetRoot(), false, processor);
            FAIL() << b.text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), b.message);
        }
    }
}

TEST(WorkExposures, WrittenListsReadBackTheSame)
{
    TWorkExposureListContainer source;
    source.GetList()->AddWorkExposure("Welding", false, 8421631);
    source.GetList()->AddWorkExposure(QString::fromUtf8("Büro"), true, 65535);
    TXmlDocument doc("p");
    source.GetListReadOnly()->WriteToXML(*doc.GetRoot());
    TXmlDocument back;
    // The readable layout puts line breaks and indentation between the elements; none of it may
    // get into the values read back.
    back.LoadFromBytes(doc.WriteToBytes(TXmlLayout::Readable));
    TWorkExposureListContainer target;
    TRecordingProcessor processor;
    target.GetList()->ReadFromXML(*back.GetRoot()->FindNode("workexposures"), false, processor);
    // Mode 1 makes the comparison cover flag and colour as well; in mode 0 equal names would be
    // enough.
    source.GetListReadOnly()->SetComparisonMode(1);
    EXPECT_TRUE(source.GetListReadOnly()->SameItems(*target.GetListReadOnly()));
}
