/*
 * Checks the XML tree, its writer in the readable and compact layouts, and its reader, mostly by
 * comparing whole byte strings. SmallTree builds one tree whose expected text is held in kReadable
 * and kCompact, and many tests write it, parse the result and write it again. Other tests cover
 * pruning of empty elements, children streamed into the output one index at a time, foreign input,
 * malformed input and file replacement. The last ones deal with ownership, when nodes are cloned,
 * extracted, or freed on another thread than the one that made them.
 */
#include "xmldocument.h"

#include "sxdatetime.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <thread>

namespace
{

// A small tree that uses every feature of the writer.
std::unique_ptr<TXmlDocument> SmallTree()
{
    // Tests below rely on the order of the children: "text" is 0, "empty" is 1 and "group" is 2.
    auto doc = std::make_unique<TXmlDocument>("root");
    TXmlNode* root = doc->GetRoot();
    root->SetAttribute("version", "2");
    // Tab, line feed and carriage return are in the attribute because an XML parser turns them
    // into blanks when they stand there literally. The writer has to use character references for
    // them.
    root->SetAttribute("note", "a \"b\" & <c>\t\n\r");
    root->WriteString("text", "Tom & Jerry <3> \"quoted\" 'apos'");
    root->NodeNew("empty");
    TXmlNode* group = root->NodeNew("group");
    group->WriteFloat("number", 0.85L);
    group->WriteDateTime("when", EncodeDate(2008, 3, 5) + EncodeTime(7, 30, 0, 0));
    group->WriteBool("flag", true);
    // WriteString returns the node it made, so a child can be added to an element that already has
    // text. This gives the mixed content case.
    TXmlNode* mixed = root->WriteString("mixed", "text");
    mixed->WriteInteger("inner", 1);
    // A value of one blank is still a value: it must survive pruning and must not be taken for
    // layout.
    root->WriteString("blank", " ");
    root->WriteString("multi", "line 1\nline 2\r\nline 3");
    root->WriteString("unicode", QString::fromUtf8("é€😀"));
    return doc;
}

// Only elements without text of their own are spread over lines. In "mixed" a line break or indent
// would become part of the value. The carriage return in "multi" is written as a reference, since
// a parser reads a literal CR LF as a single line feed, while plain line feeds in text stay as
// they are.
const char* const kReadable = R"(<?xml version="1.0" encoding="UTF-8"?>
<root version="2" note="a &quot;b&quot; &amp; &lt;c&gt;&#9;&#10;&#13;">
  <text>Tom &amp; Jerry &lt;3&gt; "quoted" 'apos'</text>
  <empty/>
  <group>
    <number>.85</number>
    <when>2008-03-05T07:30:00.000Z</when>
    <flag>true</flag>
  </group>
  <mixed>text<inner>1</inner></mixed>
  <blank> </blank>
  <multi>line 1
line 2&#13;
line 3</multi>
  <unicode>é€😀</unicode>
</root>
)";

// The same tree without any white space between elements. The last piece is an ordinary literal,
// not a raw one, so that its \n stands for a real line feed.
const char* const kCompact =
    R"(<?xml version="1.0" encoding="UTF-8"?><root version="2" note="a &quot;b&quot; &amp; &lt;c&gt;&#9;&#10;&#13;">)"
    R"(<text>Tom &amp; Jerry &lt;3&gt; "quoted" 'apos'</text><empty/><group><number>.85</number>)"
    R"(<when>2008-03-05T07:30:00.000Z</when><flag>true</flag></group><mixed>text<inner>1</inner></mixed>)"
    "<blank> </blank><multi>line 1\nline 2&#13;\nline 3</multi><unicode>é€😀</unicode></root>";

// The document is on the heap and owned by the result. A node taken from it is valid only as long
// as that result is kept.
std::unique_ptr<TXmlDocument> Parsed(const QByteArray& bytes)
{
    auto doc = std::make_unique<TXmlDocument>();
    doc->LoadFromBytes(bytes);
    return doc;
}

// Gives an empty string when the bytes are accepted, so a caller that expects a certain message
// also fails on input that wrongly loads. Exceptions other than EXmlError are not caught and fail
// the test.
QString ParseError(const QByteArray& bytes)
{
    try {
        TXmlDocument doc;
        doc.LoadFromBytes(bytes);
    } catch (const EXmlError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(XmlDocument, BothLayoutsMatchTheirGoldenText)
{
    const auto doc = SmallTree();
    EXPECT_EQ(doc->WriteToBytes(TXmlLayout::Readable), QByteArray(kReadable));
    EXPECT_EQ(doc->WriteToBytes(TXmlLayout::Compact), QByteArray(kCompact));
    EXPECT_EQ(doc->WriteToString(TXmlLayout::Readable), QString::fromUtf8(kReadable));
}

TEST(XmlDocument, ParsingWhatWasWrittenAndWritingAgainGivesTheSameBytes)
{
    // Every pairing of the two layouts is tried. Going through the other layout and back must give
    // the first bytes again, and the step between must equal what the built tree writes in that
    // layout, so neither layout adds or loses content.
    for (TXmlLayout layout : {TXmlLayout::Readable, TXmlLayout::Compact}) {
        auto doc = SmallTree();
        doc->GetRoot()->DeleteEmptyNodes();
        const QByteArray first = doc->WriteToBytes(layout);
        for (TXmlLayout other : {TXmlLayout::Readable, TXmlLayout::Compact}) {
            const QByteArray second = Parsed(first)->WriteToBytes(other);
            EXPECT_EQ(Parsed(second)->WriteToBytes(layout), first);
            EXPECT_EQ(second, doc->WriteToBytes(other));
        }
    }
}

TEST(XmlDocument, ValuesReadBackExactly)
{
    const auto doc = Parsed(QByteArray(kReadable));
    const TXmlNode* root = doc->GetRoot();
    // Attributes are looked up ignoring case, as child elements are.
    EXPECT_EQ(root->GetAttribute("NOTE"), "a \"b\" & <c>\t\n\r");
    EXPECT_EQ(root->FindNode("text")->GetValue(), "Tom & Jerry <3> \"quoted\" 'apos'");
    EXPECT_EQ(root->FindNode("multi")->GetValue(), "line 1\nline 2\r\nline 3");
    EXPECT_EQ(root->FindNode("blank")->GetValue(), " ");
    EXPECT_EQ(root->FindNode("unicode")->GetValue(), QString::fromUtf8("é€😀"));
    EXPECT_EQ(root->FindNode("mixed")->GetValue(), "text");
    // The line breaks and indents between the children of "group" are layout, so its value is
    // empty rather than white space.
    EXPECT_EQ(root->FindNode("group")->GetValue(), "");
    EXPECT_EQ(root->FindNode("group")->FindNode("Number")->GetValueAsFloat(), 0.85L);
    EXPECT_EQ(root->FindNode("group")->FindNode("WHEN")->GetValueAsDateTime(),
              EncodeDate(2008, 3, 5) + EncodeTime(7, 30, 0, 0));
    EXPECT_TRUE(root->FindNode("group")->FindNode("flag")->GetValueAsBool());
    EXPECT_EQ(root->FindNode("group")->GetPath(), "root/group");
}

TEST(XmlDocument, CarriageReturnsAndControlCharactersSurviveASave)
{
    // Each row has a text, what it reads back as, and how many characters the writer replaces by
    // "?". Control characters other than tab, line feed and carriage return, the codes FFFE and
    // FFFF, and halves of surrogate pairs can't stand in XML. In the fourth row characters 1, 1F
    // and 0B are replaced and the tab stays, which makes 3.
    const struct {
        QString text;
        QString readBack;
        int replaced;
    } rows[] = {
        {"a\rb", "a\rb", 0},
        {"a\r\nb\n", "a\r\nb\n", 0},
        {"\r", "\r", 0},
        {QString("x") + QChar(1) + "y" + QChar(0x1F) + "\tz" + QChar(0x0B), "x?y?\tz?", 3},
        {QString("a") + QChar(0xFFFE) + QChar(0xFFFF), "a??", 2},
        {QString("lone") + QChar(0xD800) + "!" + QChar(0xDC00), "lone?!?", 2},
        {QString::fromUtf8("pair 😀"), QString::fromUtf8("pair 😀"), 0},
    };
    for (const auto& r : rows) {
        TXmlDocument doc("root");
        doc.GetRoot()->WriteString("comment", r.text);
        // The same text also goes into an attribute, which has its own escaping. The expected
        // count is therefore twice that of the row.
        doc.GetRoot()->NodeNew("item")->SetAttribute("label", r.text);
        for (TXmlLayout layout : {TXmlLayout::Readable, TXmlLayout::Compact}) {
            TXmlReplacements replaced;
            const QByteArray bytes = doc.WriteToBytes(layout, &replaced);
            const auto back = Parsed(bytes);
            EXPECT_EQ(back->GetRoot()->FindNode("comment")->GetValue(), r.readBack);
            EXPECT_EQ(back->GetRoot()->FindNode("item")->GetAttribute("label"), r.readBack);
            EXPECT_EQ(replaced.Count, 2 * r.replaced);
            if (r.replaced) {
                // A path is listed once for a value, however many characters were replaced in it.
                // An attribute is given as the element's path, "@" and the attribute's name.
                EXPECT_EQ(replaced.Paths, QStringList({"root/comment", "root/item@label"}));
                EXPECT_TRUE(replaced.Message().contains("root/comment"));
            } else {
                EXPECT_TRUE(replaced.IsEmpty());
                EXPECT_TRUE(replaced.Message().isEmpty());
            }
        }
    }
}

TEST(XmlDocument, EmptyElementsArePrunedDeepestFirst)
{
    TXmlDocument doc("root");
    TXmlNode* root = doc.GetRoot();
    // "fev1" becomes empty only once "deeper" is gone, and "predicteds" only once both of its
    // children are gone. Pruning from the top down would leave some of them behind.
    TXmlNode* predicteds = root->NodeNew("predicteds");
    predicteds->NodeNew("pef");
    predicteds->NodeNew("fev1")->NodeNew("deeper");
    // An attribute keeps its element, even when the attribute's value is empty.
    root->NodeNew("attributed")->SetAttribute("id", "");
    root->WriteString("blank", " ");
    TXmlNode* kept = root->NodeNew("kept");
    kept->NodeNew("gone");
    kept->WriteString("value", "1");
    root->NodeNew("last");
    root->DeleteEmptyNodes();
    EXPECT_EQ(doc.WriteToBytes(TXmlLayout::Compact),
              QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><root><attributed id=""/><blank> </blank>)"
                         R"(<kept><value>1</value></kept></root>)"));
    // The root stays although it is empty, since a document can't be written without one.
    TXmlDocument lone("root");
    lone.GetRoot()->DeleteEmptyNodes();
    EXPECT_EQ(lone.WriteToBytes(TXmlLayout::Readable),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root/>\n"));
}

// Children given one index at a time write what the whole tree writes after DeleteEmptyNodes.
TEST(XmlDocument, StreamedChildrenWriteTheBytesOfTheWholeTree)
{
    using TItems = std::function<void(int, TXmlNode&)>;
    // Index modulo 5 picks the shape of what is added: an element with a value, nested empties
    // that vanish, text with an empty child and a character to be replaced, nothing at all, or two
    // elements at once. So one index may give zero, one or two elements in the output.
    const TItems mixed = [](int index, TXmlNode& list) {
        switch (index % 5) {
        case 0:
            list.NodeNew("item")->WriteInteger("n", index);
            break;
        case 1:
            list.NodeNew("gone")->NodeNew("deeper");
            break;
        case 2: {
            TXmlNode* item = list.WriteString("item", "text");
            item->NodeNew("empty");
            item->WriteString("bell", QString("ring") + QChar(7));
            break;
        }
        case 3:
            break;
        default:
            list.NodeNew("a")->SetAttribute("id", "");
            list.WriteString("b", " ");
        }
    };
    const TItems empties = [](int, TXmlNode& list) { list.NodeNew("gone"); };
    struct TCase {
        const char* name;
        int count;
        TItems items;
        const char* attribute; // of the list element, when it has one
    };
    // "starts empty" shifts the index by one, so that its first call adds only elements that are
    // pruned. In the cases where nothing remains, the list element itself disappears unless it has
    // an attribute, and the streaming writer must find that out without seeing all children
    // beforehand.
    const TCase cases[] = {
        {"mixed", 11, mixed, nullptr},
        {"starts empty", 4, [&](int i, TXmlNode& l) { mixed(i + 1, l); }, nullptr},
        {"all empty", 3, empties, nullptr},
        {"all empty, attributed", 3, empties, "kind"},
        {"none", 0, empties, nullptr},
        {"mixed, attributed", 6, mixed, "kind"},
    };
    for (const TCase& c : cases)
        for (const TXmlLayout layout : {TXmlLayout::Readable, TXmlLayout::Compact}) {
            SCOPED_TRACE(c.name);
            // Pruning is done before the list element is added, because the list is still empty at
            // this point and would be removed with the others. The list is the last child of
            // "record", but "after" follows its parent, so the writer still has elements to close
            // and write once streaming ends.
            const auto build = [&](TXmlDocument& doc) {
                TXmlNode* record = doc.GetRoot()->NodeNew("record");
                record->WriteInteger("version", 2);
                record->NodeNew("header")->NodeNew("gone");
                doc.GetRoot()->WriteString("after", "1");
                doc.GetRoot()->DeleteEmptyNodes();
                TXmlNode* list = record->NodeNew("list");
                if (c.attribute)
                    list->SetAttribute(c.attribute, "x");
                return list;
            };
            TXmlDocument whole("root");
            TXmlNode* all = build(whole);
            // The comparison side adds all children to the tree, prunes it and writes it in the
            // usual way.
            for (int i = 0; i < c.count; ++i)
                c.items(i, *all);
            whole.GetRoot()->DeleteEmptyNodes();
            TXmlReplacements wholeReplaced;
            const QByteArray expected = whole.WriteToBytes(layout, &wholeReplaced);

            TXmlDocument streamedDoc("root");
            TXmlStreamedChildren streamed;
            streamed.Element = build(streamedDoc);
            streamed.Count = c.count;
            streamed.Write = c.items;
            TXmlReplacements replaced;
            EXPECT_EQ(streamedDoc.WriteToBytes(layout, &replaced, &streamed), expected);
            // Replaced characters must also be reported alike. The mixed case with 11 items adds a
            // bell character at indexes 2 and 7.
            EXPECT_EQ(replaced.Message(), wholeReplaced.Message());
            // Children made while streaming do not stay in the tree, so the element is as empty
            // after the write as before.
            EXPECT_EQ(streamed.Element->GetNodeCount(), 0);
        }

    // Only a last child among others, itself without children, is streamed.
    TXmlDocument doc("root");
    TXmlNode* only = doc.GetRoot()->NodeNew("list");
    TXmlStreamedChildren streamed{only, 1, empties};
    // The list has no sibling before it here, and in the next attempt it has one but is not the
    // last. Each is refused.
    EXPECT_THROW(doc.WriteToBytes(TXmlLayout::Compact, nullptr, &streamed), EXmlError);
    doc.GetRoot()->NodeNew("after");
    EXPECT_THROW(doc.WriteToBytes(TXmlLayout::Compact, nullptr, &streamed), EXmlError);
}

TEST(XmlDocument, ChildrenAreFoundByNameIgnoringCase)
{
    const auto doc = Parsed("<r><Item>1</Item><ITEM>2</ITEM><other/><item>3</item></r>");
    TXmlNode* r = doc->GetRoot();
    EXPECT_EQ(r->FindNode("item")->GetValue(), "1");
    EXPECT_EQ(r->FindNodes("iTeM").size(), 3u);
    EXPECT_EQ(r->FindNode("missing"), nullptr);
    // DeleteNode removes just the first match, here "Item" with value 1, so the next search finds
    // "ITEM" with value 2.
    EXPECT_TRUE(r->DeleteNode("ITEM"));
    EXPECT_EQ(r->FindNode("item")->GetValue(), "2");
    EXPECT_EQ(r->GetNode(0)->GetName(), "ITEM"); // names keep their case
    EXPECT_FALSE(r->DeleteNode("missing"));
    // With the first child gone the order is "ITEM", "other", "item". That puts "other" at 1 and
    // makes 3 the first index out of range.
    EXPECT_EQ(r->IndexOf(r->FindNode("other")), 1);
    EXPECT_THROW(r->GetNode(3), EListError);
}

TEST(XmlDocument, OtherWritersLayoutsAreRead)
{
    // Each row pairs foreign input with its compact form. Byte-order mark, comments and processing
    // instructions are dropped, and CDATA becomes escaped text. White space is dropped between
    // elements but kept in an element without children, as in the third row. Attributes that
    // differ only in case stay separate, although lookups ignore case.
    const struct {
        QByteArray bytes;
        const char* compact;
    } rows[] = {
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\r\n\t<b>x\r\ny</b>\r\n</a>\r\n",
         "<a><b>x\ny</b></a>"},
        {"<a x='1' y=\"2\"><!-- note --><?pi data?><b><![CDATA[<&>]]></b><c></c></a>",
         R"(<a x="1" y="2"><b>&lt;&amp;&gt;</b><c/></a>)"},
        {"<a>\n  <b>  padded  </b>\n  <c>\n  </c>\n</a>", "<a><b>  padded  </b><c>\n  </c></a>"},
        {"<a>&#13;&#10;&#x41;&quot;&apos;&lt;</a>", "<a>&#13;\nA\"'&lt;</a>"},
        {"<ns:a xmlns:ns=\"urn:x\"><ns:b/></ns:a>", R"(<ns:a xmlns:ns="urn:x"><ns:b/></ns:a>)"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", "<a>é</a>"},
        {"<a id=\"1\" ID=\"2\"/>", R"(<a id="1" ID="2"/>)"},
    };
    for (const auto& r : rows) {
        const QByteArray written = Parsed(r.bytes)->WriteToBytes(TXmlLayout::Compact);
        EXPECT_EQ(written, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + r.compact)
            << r.bytes.data();
    }
    // UTF-16 with a byte-order mark
    const QString text = QString::fromUtf8("<a>é</a>");
    // The mark FF FE announces low byte first. The text is appended in the machine's own byte
    // order, so the two fit on a little-endian machine. Its size counts 16-bit units, hence the
    // factor 2.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(Parsed(utf16)->GetRoot()->GetValue(), QString::fromUtf8("é"));
}

TEST(XmlDocument, MalformedTextRaisesTheParserError)
{
    QByteArray deep;
    // Running up to and including MaxDepth opens one element more than the limit allows.
    for (int i = 0; i <= TXmlDocument::MaxDepth; ++i)
        deep += "<a>";
    const QByteArray truncated = QByteArray(kReadable).left(200);
    const QByteArray rows[] = {
        truncated,
        "",
        "   ",
        "<?xml version=\"1.0\"?>",
        "<a><b></a>",
        "<a></a><b></b>",
        "<a>&nbsp;</a>",
        "<a>&#1;</a>",
        "<a>\x01</a>",
        "<a x=\"1\" x=\"2\"/>",
        "<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>",
        "<a><1b/></a>",
        "text only",
        deep,
    };
    // ParseError gives an empty string for text that loads, which does not start with the expected
    // words, so a row that is accepted fails here.
    for (const QByteArray& bytes : rows) {
        const QString message = ParseError(bytes);
        EXPECT_TRUE(message.startsWith("XML error at line "))
            << bytes.left(60).data() << " -> " << message.toStdString();
    }
    EXPECT_TRUE(ParseError(deep).endsWith("elements nested too deeply"));
    // A failed read keeps what the document held.
    TXmlDocument doc("kept");
    EXPECT_THROW(doc.LoadFromBytes(truncated), EXmlError);
    EXPECT_EQ(doc.GetRoot()->GetName(), "kept");
}

TEST(XmlDocument, InvalidUtf8DoesNotCrash)
{
    for (const QByteArray& bytes :
         {QByteArray("<a>\xFF\xFE</a>"), QByteArray("<a>\xC3</a>"), QByteArray("<\xC3\xA9/>")}) {
        TXmlDocument doc;
        // Either outcome is allowed: the bytes may be refused with EXmlError, or give a tree with
        // a root. In the second case writing it must work too, or again end in EXmlError.
        try {
            doc.LoadFromBytes(bytes);
            ASSERT_NE(doc.GetRoot(), nullptr);
            doc.WriteToBytes(TXmlLayout::Compact);
        } catch (const EXmlError&) {
        }
    }
}

// Documents in the writer's own form are read a shorter way than others (a device is always read by
// the stream reader); both must give the same tree, or the same error.
TEST(XmlDocument, ReadingBytesAndADeviceAgree)
{
    const QByteArray declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    // The bodies mix text in the writer's own form with text that leaves it in one detail, such as
    // single quotes, a comment, a literal CR LF, a numeric reference or a fault in the nesting.
    // Byte-order marks inside text and attributes are covered as well.
    const char* const bodies[] = {
        "<a>\xEF\xBB\xBFtext<b x=\"\xEF\xBB\xBF\xEF\xBB\xBFv\"/>\xEF\xBB\xBF</a>",
        "<a> <b>  </b> <c/>\n</a>",
        "<a>x<b/>y&amp;&lt;&gt;&quot;&apos;&#13;&#x1F600;&#9;</a>",
        "<a b='1' c=\"'\" d='\"'>]]&gt;</a>",
        "<a b=\"x\ty\"/>",
        "<a b=\"1\" b=\"2\"/>",
        "<a>]]></a>",
        "<a>\r\n</a>",
        "<a><!-- c --></a>",
        "<a>&unknown;</a>",
        "<a>&#0;</a>",
        "<a></b>",
        "<a>\xC0\x80</a>",
        "<a>\xEF\xBF\xBE</a>",
        "<a:b/>",
        "<a/><b/>",
        "<a>",
        "<xmlish/>",
        "<a\xC3\xA9/>",
        "<a >\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80</a >",
    };
    for (const char* body : bodies) {
        // Each body is read with the declaration, with a byte-order mark before the declaration,
        // and bare.
        for (const QByteArray& bytes :
             {declaration + body, "\xEF\xBB\xBF" + declaration + body, QByteArray(body)}) {
            QString fromBytes, fromDevice;
            try {
                // Result and error message go into the same string, so one comparison covers both:
                // equal trees, or equal messages including the place they name.
                fromBytes = QString::fromUtf8(Parsed(bytes)->WriteToBytes(TXmlLayout::Compact));
            } catch (const EXmlError& e) {
                fromBytes = e.Message();
            }
            QBuffer device;
            device.setData(bytes);
            // The device is opened here by the caller, before LoadFromDevice reads from it.
            device.open(QIODevice::ReadOnly);
            try {
                TXmlDocument doc;
                doc.LoadFromDevice(device);
                fromDevice = QString::fromUtf8(doc.WriteToBytes(TXmlLayout::Compact));
            } catch (const EXmlError& e) {
                fromDevice = e.Message();
            }
            EXPECT_EQ(fromBytes, fromDevice) << bytes.toStdString();
        }
    }
}

TEST(XmlDocument, AnyRootNameLoads)
{
    // The document accepts any root name; whether it is the expected one is left to the code that
    // uses the tree.
    const auto doc = Parsed("<somethingelse><serialspirometryrecord/></somethingelse>");
    EXPECT_EQ(doc->GetRoot()->GetName(), "somethingelse");
    EXPECT_NE(doc->GetRoot()->FindNode("SerialSpirometryRecord"), nullptr);
}

TEST(XmlDocument, FilesAreReplacedOnlyByAWholeDocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("record.sxf");
    const auto doc = SmallTree();
    doc->SaveToFile(name, TXmlLayout::Readable);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(kReadable));
    file.close();

    TXmlDocument back;
    back.LoadFromFile(name);
    EXPECT_EQ(back.WriteToBytes(TXmlLayout::Readable), QByteArray(kReadable));

    TXmlDocument bad("root");
    // NodeNew accepts a name that XML does not allow. The error comes from the writer, at a time
    // when the file already holds a whole document, and that content must still be there
    // afterwards.
    bad.GetRoot()->NodeNew("no blanks allowed");
    EXPECT_THROW(bad.SaveToFile(name, TXmlLayout::Readable), EXmlError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(kReadable));
    file.close();

    // Trouble with the file system raises EInOutError, while a tree that can't be written, such as
    // one without a root, raises EXmlError.
    EXPECT_THROW(doc->SaveToFile(dir.filePath("missing/record.sxf"), TXmlLayout::Readable), EInOutError);
    EXPECT_THROW(back.LoadFromFile(dir.filePath("missing.sxf")), EInOutError);
    EXPECT_THROW(TXmlDocument().WriteToBytes(TXmlLayout::Compact), EXmlError);
}

TEST(XmlDocument, CloneAndExtractKeepTheTreeConsistent)
{
    const auto doc = SmallTree();
    // The copy has no parent, and its children must point to the copy and not to the nodes they
    // were made from. Otherwise paths and later changes would lead back into the first tree.
    auto copy = doc->GetRoot()->Clone();
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->FindNode("group")->GetParent(), copy.get());
    TXmlDocument other;
    other.SetRoot(std::move(copy));
    EXPECT_EQ(other.WriteToBytes(TXmlLayout::Readable), QByteArray(kReadable));
    // NodeExtract hands ownership to the caller and clears the parent. Adding the node again puts
    // it at the end and sets the parent, so its path is complete once more.
    auto group = other.GetRoot()->NodeExtract(2);
    EXPECT_EQ(group->GetParent(), nullptr);
    EXPECT_EQ(other.GetRoot()->FindNode("group"), nullptr);
    other.GetRoot()->NodeAdd(std::move(group));
    EXPECT_EQ(other.GetRoot()->GetNode(other.GetRoot()->GetNodeCount() - 1)->GetPath(), "root/group");
}

// Nodes share blocks of memory: one that outlives its document, or goes on another thread than the
// one that made it, keeps its block and its text.
TEST(XmlDocument, NodesOutliveTheirDocumentAndMayGoOnAnotherThread)
{
    // Declared outside the block, so that the node extracted from the middle of 1000 outlives the
    // document and all its siblings.
    std::unique_ptr<TXmlNode> kept;
    {
        TXmlDocument doc("root");
        for (int i = 0; i < 1000; ++i)
            doc.GetRoot()->NodeNew("n")->SetValue(QString::number(i));
        kept = doc.GetRoot()->NodeExtract(500);
    }
    EXPECT_EQ(kept->GetValue(), "500");
    std::unique_ptr<TXmlNode> made;
    // The thread frees a node made on the main thread and builds a tree that the main thread later
    // reads and frees. Because of the join, the two threads never touch the nodes at the same
    // time.
    std::thread([&] {
        kept.reset();
        made = std::make_unique<TXmlNode>("w");
        for (int i = 0; i < 1000; ++i)
            made->NodeNew("n")->SetValue(QString::number(i));
    }).join();
    ASSERT_EQ(made->GetNodeCount(), 1000);
    EXPECT_EQ(made->GetNode(999)->GetValue(), "999");
    made.reset();
}
