#pragma once
// The XML documents of the record files: an element tree, a reader over QXmlStreamReader and a
// writer of our own. The writer's output depends only on the tree, so a document that we wrote,
// read back and written again gives the same bytes (the patient-details file hashes that text).

#include "sxdatetime.h"
#include "sxexceptions.h"
#include "vorntypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <vector>

class QIODevice;

// Text that is not well-formed XML, or a tree that cannot be written (an invalid element name).
SX_DECLARE_EXCEPTION(EXmlError, Exception)

// Readable: one element per line, indented by two blanks, lines ending in LF. Compact: no white
// space between elements.
enum class TXmlLayout { Readable, Compact };

// Characters that XML 1.0 cannot hold (control characters other than tab, LF and CR, U+FFFE,
// U+FFFF, unpaired surrogates) are written as "?"; a write reports where it did so.
struct TXmlReplacements {
    int Count = 0;
    QStringList Paths; // "root/child/element" or "root/element@attribute", once each

    bool IsEmpty() const { return Count == 0; }
    // A text for the user, empty when nothing was replaced.
    QString Message() const;
};

class TXmlNode
{
public:
    explicit TXmlNode(QString name = QString());
    ~TXmlNode();
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    // Nodes made with new are placed side by side in blocks of a few hundred, a block freed when its
    // last node goes: a document of thousands of elements costs a few allocations, not thousands.
    static void* operator new(std::size_t size);
    static void operator delete(TXmlNode* node, std::destroying_delete_t);
    static void operator delete(void* memory);

    // A deep copy without a parent.
    std::unique_ptr<TXmlNode> Clone() const;

    const QString& GetName() const { return FName; }
    void SetName(const QString& name) { FName = name; }
    // The element's text. An element with child elements keeps text only when it is not all
    // white space (layout white space between elements is not text).
    const QString& GetValue() const { return FValue; }
    void SetValue(const QString& value) { FValue = value; }
    void SetValue(QString&& value) { FValue = std::move(value); }
    TXmlNode* GetParent() const { return FParent; }
    // Element names from the root down to this one, joined by "/".
    QString GetPath() const;

    // Attributes keep their order; names are compared ignoring the case of A-Z.
    int GetAttributeCount() const { return static_cast<int>(FAttributes.size()); }
    const QString& GetAttributeName(int index) const;
    const QString& GetAttributeValue(int index) const;
    bool HasAttribute(const QString& name) const;
    QString GetAttribute(const QString& name, const QString& defaultValue = QString()) const;
    // Replaces the value of an attribute of that name, or appends a new attribute.
    void SetAttribute(const QString& name, const QString& value);
    bool DeleteAttribute(const QString& name);
    // Appends an attribute without looking for one of that name (the reader keeps "a" and "A" apart).
    void AddAttribute(const QString& name, const QString& value);
    void AddAttribute(const QString& name, QString&& value);

    // Child elements in document order.
    int GetNodeCount() const { return static_cast<int>(FNodes.size()); }
    TXmlNode* GetNode(int index) const;
    int IndexOf(const TXmlNode* node) const;
    // Appends a new child element and returns it.
    TXmlNode* NodeNew(const QString& name);
    TXmlNode* NodeAdd(std::unique_ptr<TXmlNode> node);
    std::unique_ptr<TXmlNode> NodeExtract(int index);
    void NodeDelete(int index);
    void NodesClear();
    // Room for that many child elements in all.
    void ReserveNodes(int count);
    // The first child of that name, ignoring the case of A-Z; nullptr when there is none.
    TXmlNode* FindNode(const QString& name) const;
    TXmlNode* FindNode(QLatin1StringView name) const;
    TXmlNode* FindNode(const char* name) const { return FindNode(QLatin1StringView(name)); }
    std::vector<TXmlNode*> FindNodes(const QString& name) const;
    // Deletes the first child of that name (ignoring case); false when there was none.
    bool DeleteNode(const QString& name);

    // No text, no attributes and no child elements.
    bool IsEmpty() const;
    // Removes every empty descendant, deepest first, so that an element whose children were all
    // empty goes as well. The element itself stays.
    void DeleteEmptyNodes();

    // New child elements holding a value in the forms of xmlvalues.h; each returns the child.
    TXmlNode* WriteString(const QString& name, const QString& value);
    TXmlNode* WriteInteger(const QString& name, qint64 value);
    TXmlNode* WriteFloat(const QString& name, long double value);
    TXmlNode* WriteBool(const QString& name, bool value);
    TXmlNode* WriteDateTime(const QString& name, TDateTime value);
    TXmlNode* WriteT3S(const QString& name, T3S value);
    TXmlNode* WriteT4S(const QString& name, T4S value);

    // This element's text read in those forms; they raise as xmlvalues.h says.
    qint32 GetValueAsInteger() const;
    long double GetValueAsFloat() const;
    bool GetValueAsBool() const;
    TDateTime GetValueAsDateTime() const;
    T3S GetValueAsT3S() const;
    T4S GetValueAsT4S() const;

private:
    struct TAttribute {
        QString Name;
        QString Value;
    };
    int AttributeIndex(const QString& name) const;

    // The owned child elements; the few of most elements are held in the node itself.
    class TChildren
    {
    public:
        TChildren() = default;
        ~TChildren();
        TChildren(const TChildren&) = delete;
        TChildren& operator=(const TChildren&) = delete;

        std::size_t size() const { return FSize; }
        bool empty() const { return FSize == 0; }
        TXmlNode* operator[](std::size_t index) const { return FData[index]; }
        TXmlNode* const* begin() const { return FData; }
        TXmlNode* const* end() const { return FData + FSize; }
        void reserve(std::size_t count);
        void push_back(std::unique_ptr<TXmlNode> node);
        std::unique_ptr<TXmlNode> take(std::size_t index);
        void erase(std::size_t index) { take(index); }
        void clear();

    private:
        static constexpr std::size_t InlineCount = 2;
        TXmlNode** FData = FInline;
        std::uint32_t FSize = 0;
        std::uint32_t FCapacity = InlineCount;
        TXmlNode* FInline[InlineCount] = {};
    };

    QString FName;
    QString FValue;
    std::vector<TAttribute> FAttributes;
    TChildren FNodes;
    TXmlNode* FParent = nullptr;
};

// The children of one element given to the writer one at a time instead of held in the tree, so that a
// long list is never held whole: `Element`, a last child without children of its own, is handed each
// index below `Count` in turn to `Write`, which adds that index's children to it; the writer drops
// their empty descendants as DeleteEmptyNodes does, writes them and lets them go. For a tree that has
// been through DeleteEmptyNodes the bytes are those of the whole tree after DeleteEmptyNodes: `Element`
// is left out when it ends up empty. Its parent must hold other children as well.
struct TXmlStreamedChildren {
    TXmlNode* Element = nullptr;
    int Count = 0;
    std::function<void(int index, TXmlNode& element)> Write;
};

class TXmlDocument
{
public:
    TXmlDocument();
    explicit TXmlDocument(const QString& rootName);
    ~TXmlDocument();
    TXmlDocument(const TXmlDocument&) = delete;
    TXmlDocument& operator=(const TXmlDocument&) = delete;
    TXmlDocument(TXmlDocument&&) noexcept;
    TXmlDocument& operator=(TXmlDocument&&) noexcept;

    // nullptr for a document that has not been given or read a root.
    TXmlNode* GetRoot() const { return FRoot.get(); }
    TXmlNode* SetRoot(std::unique_ptr<TXmlNode> root);
    TXmlNode* NewRoot(const QString& name);
    void Clear();

    // Parses a whole document (UTF-8, UTF-16 or the declared encoding, with or without a byte-order
    // mark). Raises EXmlError with the parser's message and position; the document is replaced
    // only when the text parses. Document type declarations and entity references are refused.
    void LoadFromBytes(const QByteArray& bytes);
    void LoadFromString(const QString& text);
    void LoadFromDevice(QIODevice& device);
    // Raises EInOutError when the file cannot be opened.
    void LoadFromFile(const QString& fileName);

    // The document with the declaration <?xml version="1.0" encoding="UTF-8"?>, as UTF-8 bytes or as
    // the same text in a string. A document without a root raises EXmlError.
    QByteArray WriteToBytes(TXmlLayout layout, TXmlReplacements* replacements = nullptr,
                            const TXmlStreamedChildren* streamed = nullptr) const;
    QString WriteToString(TXmlLayout layout, TXmlReplacements* replacements = nullptr) const;
    // Replaces the file only when the whole text has been written (a failed save leaves the old file
    // whole); raises EInOutError when it cannot.
    void SaveToFile(const QString& fileName, TXmlLayout layout, TXmlReplacements* replacements = nullptr,
                    const TXmlStreamedChildren* streamed = nullptr) const;
    void SaveToDevice(QIODevice& device, TXmlLayout layout, TXmlReplacements* replacements = nullptr) const;

    // Deepest nesting a read accepts.
    static constexpr int MaxDepth = 256;

private:
    std::unique_ptr<TXmlNode> FRoot;
};
