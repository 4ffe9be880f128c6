/*
 * Holds an XML document as a tree of nodes and converts it to and from UTF-8 text. Loading from
 * bytes or from a file first tries TPlainReader, a parser for the form that TXmlWriter produces,
 * and turns to QXmlStreamReader when that gives up; strings and devices go to the stream reader
 * directly. Saving goes through WriteToBytes, which builds the whole text in memory before a
 * device or file is touched. A parent owns its children, and nodes sit in aligned blocks found
 * from the node's address, so they must be created and destroyed through TXmlNode's own operators.
 */
#include "xmldocument.h"

#include "sxstrings.h"
#include "xmlvalues.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

// ---------------------------------------------------------------------------------------------
// Replacements

QString TXmlReplacements::Message() const
{
    // An empty string means that nothing was replaced. Count is per character and Paths per place:
    // two replacements in one text give a count of 2 and a single path.
    if (Count == 0)
        return QString();
    return QStringLiteral(
               "%1 character(s) that cannot be stored in an XML file were replaced by \"?\" in: %2")
        .arg(Count)
        .arg(Paths.join(QStringLiteral(", ")));
}

// ---------------------------------------------------------------------------------------------
// TXmlNode

namespace
{
// A block of node slots, aligned to its size so that a node finds its block from its address. It
// counts the nodes in it and the slots not yet handed out, plus one while it is the thread's block
// for new nodes; so handing out a slot changes no count.
constexpr std::size_t NodeBlockSize = 32768;

// Rounds the header size up to the alignment of a node: a header of 20 bytes with alignment 8
// gives (20 + 7) / 8 * 8 = 24.
constexpr std::size_t NodeSlotsStart(std::size_t header)
{
    return (header + alignof(TXmlNode) - 1) / alignof(TXmlNode) * alignof(TXmlNode);
}

// With 100 slots Live starts at 101. After 40 slots are handed out and 10 of those nodes freed it
// is 91; retiring the block takes off the 60 unused slots and the extra one, leaving 30, the nodes
// still alive. Live is atomic because a node may be freed on another thread than the one that made
// it; Used belongs to the thread that hands out the slots.
struct TNodeBlock {
    std::atomic<int> Live;
    std::size_t Used = 0;
    explicit TNodeBlock(int slotCount) : Live(slotCount + 1) {}
};

constexpr std::size_t NodeSlotsOffset = NodeSlotsStart(sizeof(TNodeBlock));
constexpr std::size_t NodeSlotCount = (NodeBlockSize - NodeSlotsOffset) / sizeof(TXmlNode);

// Takes `count` from the block's count, freeing it at 0.
void ReleaseNodeBlock(TNodeBlock* block, int count = 1) noexcept
{
    // fetch_sub returns the old value, so it equals 'count' in just the one call that brings the
    // count to 0. The acquire-release order makes other threads' last work on their nodes visible
    // before the memory goes.
    if (block && block->Live.fetch_sub(count, std::memory_order_acq_rel) == count) {
        block->~TNodeBlock();
        ::operator delete(block, std::align_val_t(NodeBlockSize));
    }
}

// The block is no longer the thread's block for new nodes.
void RetireNodeBlock(TNodeBlock* block) noexcept
{
    if (block)
        ReleaseNodeBlock(block, int(NodeSlotCount - block->Used) + 1);
}

// Clears the low 15 bits: a node at 0x1234D678 lies in the block at 0x12348000. This holds only
// because a block is aligned to its own size and the node starts inside it.
TNodeBlock* NodeBlockOf(void* node) noexcept
{
    return reinterpret_cast<TNodeBlock*>(reinterpret_cast<std::uintptr_t>(node) & ~(NodeBlockSize - 1));
}

struct TCurrentNodeBlock {
    TNodeBlock* Block = nullptr;
    // Runs when the thread ends. The block outlives the thread as long as nodes in it are still
    // alive.
    ~TCurrentNodeBlock() { RetireNodeBlock(Block); }
};
thread_local TCurrentNodeBlock CurrentNodeBlock;
} // namespace

void* TXmlNode::operator new(std::size_t size)
{
    // A slot has room for a TXmlNode and no more, so a larger derived class is refused.
    if (size > sizeof(TXmlNode))
        throw std::bad_alloc();
    TNodeBlock*& block = CurrentNodeBlock.Block;
    if (!block || block->Used == NodeSlotCount) {
        // The new block is allocated before the old one is retired; if the allocation throws, the
        // thread still has a valid current block.
        void* memory = ::operator new(NodeBlockSize, std::align_val_t(NodeBlockSize));
        RetireNodeBlock(block);
        block = new (memory) TNodeBlock(int(NodeSlotCount));
    }
    // Used only grows: the slot of a freed node is not handed out again, and its memory comes back
    // with the whole block.
    return reinterpret_cast<char*>(block) + NodeSlotsOffset + block->Used++ * sizeof(TXmlNode);
}

// A destroying delete must run the destructor itself. The slot is given back after that, since
// releasing it may free the block in which the node lies.
void TXmlNode::operator delete(TXmlNode* node, std::destroying_delete_t)
{
    TNodeBlock* block = NodeBlockOf(node);
    node->~TXmlNode();
    ReleaseNodeBlock(block);
}

// Serves a new-expression whose constructor throws: the slot is already handed out, but there is
// no finished node to destroy.
void TXmlNode::operator delete(void* memory)
{
    ReleaseNodeBlock(NodeBlockOf(memory));
}

TXmlNode::TXmlNode(QString name) : FName(std::move(name)) {}

TXmlNode::~TXmlNode() = default;

// The children go first, because the array holds the only pointers to them. FInline is part of the
// object and must not be passed to operator delete.
TXmlNode::TChildren::~TChildren()
{
    clear();
    if (FData != FInline)
        ::operator delete(FData);
}

// Only grows. The new array is allocated before anything changes, so a failed allocation leaves
// the list as it was. The limit comes from the 32-bit capacity field.
void TXmlNode::TChildren::reserve(std::size_t count)
{
    if (count <= FCapacity)
        return;
    if (count > UINT32_MAX)
        throw std::bad_alloc();
    auto** data = static_cast<TXmlNode**>(::operator new(count * sizeof(TXmlNode*)));
    std::copy(FData, FData + FSize, data);
    if (FData != FInline)
        ::operator delete(FData);
    FData = data;
    FCapacity = std::uint32_t(count);
}

// The node is released from its owner only after the array has room; if reserve throws, the
// unique_ptr still frees the node.
void TXmlNode::TChildren::push_back(std::unique_ptr<TXmlNode> node)
{
    if (FSize == FCapacity)
        reserve(2 * std::size_t(FCapacity));
    FData[FSize++] = node.release();
}

// Hands the child to the caller and closes the gap, keeping the order of the others. The index is
// not checked here; NodeExtract does that beforehand.
std::unique_ptr<TXmlNode> TXmlNode::TChildren::take(std::size_t index)
{
    std::unique_ptr<TXmlNode> node(FData[index]);
    std::copy(FData + index + 1, FData + FSize, FData + index);
    --FSize;
    return node;
}

void TXmlNode::TChildren::clear()
{
    const std::size_t count = FSize;
    // The list already counts as empty while the children are being destroyed.
    FSize = 0;
    // As delete does, with one change of a block's count for each run of children in one block.
    TNodeBlock* block = nullptr;
    // Children lying in blocks A, A, A, B cost two atomic subtractions, 3 from A and 1 from B,
    // instead of four. A block cannot vanish during its run, because the nodes destroyed in it are
    // still counted until the run ends.
    int freed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        TXmlNode* node = FData[i];
        TNodeBlock* of = NodeBlockOf(node);
        node->~TXmlNode();
        if (of != block) {
            ReleaseNodeBlock(block, freed);
            block = of;
            freed = 0;
        }
        ++freed;
    }
    ReleaseNodeBlock(block, freed);
}

// Copies the whole subtree recursively. The copy has no parent until it is added somewhere, so its
// own paths begin at its name.
std::unique_ptr<TXmlNode> TXmlNode::Clone() const
{
    auto copy = std::make_unique<TXmlNode>(FName);
    copy->FValue = FValue;
    copy->FAttributes = FAttributes;
    copy->FNodes.reserve(FNodes.size());
    for (const TXmlNode* child : FNodes)
        copy->NodeAdd(child->Clone());
    return copy;
}

// Walks up to the root and gives names joined by slashes, such as "a/b/c". There are no positions
// in it, so siblings of the same name share a path.
QString TXmlNode::GetPath() const
{
    QString path = FName;
    for (const TXmlNode* p = FParent; p; p = p->FParent)
        path = p->FName + QLatin1Char('/') + path;
    return path;
}

// Attribute lookups come through here: case is ignored and the first match wins, so asking for
// "ID" finds "id".
int TXmlNode::AttributeIndex(const QString& name) const
{
    for (size_t i = 0; i < FAttributes.size(); ++i)
        if (SameText(FAttributes[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

// The reference points into the attribute list and is good only until attributes are added or
// removed.
const QString& TXmlNode::GetAttributeName(int index) const
{
    if (index < 0 || index >= GetAttributeCount())
        RaiseListIndexError(index);
    return FAttributes[index].Name;
}

const QString& TXmlNode::GetAttributeValue(int index) const
{
    if (index < 0 || index >= GetAttributeCount())
        RaiseListIndexError(index);
    return FAttributes[index].Value;
}

bool TXmlNode::HasAttribute(const QString& name) const
{
    return AttributeIndex(name) >= 0;
}

QString TXmlNode::GetAttribute(const QString& name, const QString& defaultValue) const
{
    const int i = AttributeIndex(name);
    return i >= 0 ? FAttributes[i].Value : defaultValue;
}

// Replacing a value keeps the stored spelling of the name: setting "ID" where "id" exists changes
// the value of "id".
void TXmlNode::SetAttribute(const QString& name, const QString& value)
{
    const int i = AttributeIndex(name);
    if (i >= 0)
        FAttributes[i].Value = value;
    else
        FAttributes.push_back({name, value});
}

// Does not look for an existing attribute of that name, which saves a search for each one when
// parsing. The caller must know that the name is new, or use SetAttribute; a second entry would be
// out of reach of lookups by name.
void TXmlNode::AddAttribute(const QString& name, const QString& value)
{
    FAttributes.push_back({name, value});
}

void TXmlNode::AddAttribute(const QString& name, QString&& value)
{
    FAttributes.push_back({name, std::move(value)});
}

bool TXmlNode::DeleteAttribute(const QString& name)
{
    const int i = AttributeIndex(name);
    if (i < 0)
        return false;
    FAttributes.erase(FAttributes.begin() + i);
    return true;
}

TXmlNode* TXmlNode::GetNode(int index) const
{
    if (index < 0 || index >= GetNodeCount())
        RaiseListIndexError(index);
    return FNodes[index];
}

int TXmlNode::IndexOf(const TXmlNode* node) const
{
    for (size_t i = 0; i < FNodes.size(); ++i)
        if (FNodes[i] == node)
            return static_cast<int>(i);
    return -1;
}

TXmlNode* TXmlNode::NodeNew(const QString& name)
{
    return NodeAdd(std::make_unique<TXmlNode>(name));
}

// Takes ownership and links the child to this node. The returned pointer stays usable until the
// child is deleted or its parent goes.
TXmlNode* TXmlNode::NodeAdd(std::unique_ptr<TXmlNode> node)
{
    node->FParent = this;
    TXmlNode* added = node.get();
    FNodes.push_back(std::move(node));
    return added;
}

std::unique_ptr<TXmlNode> TXmlNode::NodeExtract(int index)
{
    if (index < 0 || index >= GetNodeCount())
        RaiseListIndexError(index);
    std::unique_ptr<TXmlNode> node = FNodes.take(size_t(index));
    // Without this the extracted node would still lead GetPath and GetParent to its former parent.
    node->FParent = nullptr;
    return node;
}

void TXmlNode::NodeDelete(int index)
{
    // The returned owner is dropped at once, which destroys the node with its subtree.
    NodeExtract(index);
}

void TXmlNode::ReserveNodes(int count)
{
    FNodes.reserve(size_t(std::max(count, 0)));
}

void TXmlNode::NodesClear()
{
    FNodes.clear();
}

// Looks at direct children only and returns the first match in document order.
TXmlNode* TXmlNode::FindNode(const QString& name) const
{
    for (TXmlNode* child : FNodes)
        if (SameText(child->FName, name))
            return child;
    return nullptr;
}

// Compares without building a QString from the name. Folding covers only a to z: "Name" matches
// "NAME", while an accented letter must match exactly. The length test comes first, so both
// strings can be indexed with the same i.
TXmlNode* TXmlNode::FindNode(QLatin1StringView name) const
{
    auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    for (TXmlNode* child : FNodes) {
        const QString& n = child->FName;
        if (n.size() != name.size())
            continue;
        qsizetype i = 0;
        while (i < n.size() && fold(n.at(i).unicode()) == fold(name.at(i).unicode()))
            ++i;
        if (i == n.size())
            return child;
    }
    return nullptr;
}

std::vector<TXmlNode*> TXmlNode::FindNodes(const QString& name) const
{
    std::vector<TXmlNode*> found;
    for (TXmlNode* child : FNodes)
        if (SameText(child->FName, name))
            found.push_back(child);
    return found;
}

// Removes the first match only; further children of the same name stay.
bool TXmlNode::DeleteNode(const QString& name)
{
    for (size_t i = 0; i < FNodes.size(); ++i)
        if (SameText(FNodes[i]->FName, name)) {
            FNodes.erase(i);
            return true;
        }
    return false;
}

// The name does not count: an element without text, attributes and children is empty.
bool TXmlNode::IsEmpty() const
{
    return FValue.isEmpty() && FAttributes.empty() && FNodes.empty();
}

// Goes backwards so that erasing does not shift the children still to be visited, and downwards
// first so that emptiness spreads up: if c in a/b/c is empty, it is removed, b becomes empty and
// is removed too. The node on which it is called stays.
void TXmlNode::DeleteEmptyNodes()
{
    for (size_t i = FNodes.size(); i-- > 0;) {
        FNodes[i]->DeleteEmptyNodes();
        if (FNodes[i]->IsEmpty())
            FNodes.erase(i);
    }
}

// Adds a new child on each call, even when one of that name exists. The typed writers below all
// end here after turning their value into text.
TXmlNode* TXmlNode::WriteString(const QString& name, const QString& value)
{
    TXmlNode* node = NodeNew(name);
    node->SetValue(value);
    return node;
}

TXmlNode* TXmlNode::WriteInteger(const QString& name, qint64 value)
{
    return WriteString(name, XmlIntegerToText(value));
}

TXmlNode* TXmlNode::WriteFloat(const QString& name, long double value)
{
    return WriteString(name, XmlFloatToText(value));
}

TXmlNode* TXmlNode::WriteBool(const QString& name, bool value)
{
    return WriteString(name, XmlBoolToText(value));
}

TXmlNode* TXmlNode::WriteDateTime(const QString& name, TDateTime value)
{
    return WriteString(name, XmlDateTimeToText(value));
}

TXmlNode* TXmlNode::WriteT3S(const QString& name, T3S value)
{
    return WriteString(name, XmlT3SToText(value));
}
TXmlNode* TXmlNode::WriteT4S(const QString& name, T4S value)
{
    return WriteString(name, XmlT4SToText(value));
}

// The typed getters convert the stored text on each call; the node keeps no converted value.
qint32 TXmlNode::GetValueAsInteger() const
{
    return XmlTextToInteger(FValue);
}
long double TXmlNode::GetValueAsFloat() const
{
    return XmlTextToFloat(FValue);
}
bool TXmlNode::GetValueAsBool() const
{
    return XmlTextToBool(FValue);
}
TDateTime TXmlNode::GetValueAsDateTime() const
{
    return XmlTextToDateTime(FValue);
}
T3S TXmlNode::GetValueAsT3S() const
{
    return XmlTextToT3S(FValue);
}
T4S TXmlNode::GetValueAsT4S() const
{
    return XmlTextToT4S(FValue);
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace
{

// 0xD7 and 0xF7 are the multiplication and division signs among the accented letters. Surrogates
// are refused one by one here; IsXmlName accepts proper pairs before it asks.
bool IsXmlNameStart(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' ||
           (u >= 0xC0 && u != 0xD7 && u != 0xF7 && !c.isSurrogate() && u < 0xFFFE);
}

bool IsXmlNameChar(QChar c)
{
    const ushort u = c.unicode();
    return IsXmlNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.' || u == 0xB7;
}

// The reader refuses what the writer could not write again; a surrogate pair is one character beyond
// U+FFFF.
bool IsXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A proper pair counts as one accepted character in any position. A lone half falls
        // through to the tests below, which refuse it.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Digits, "-" and "." may follow but not begin a name: "a-1" passes, "1a" does not.
        if (!(i == 0 ? IsXmlNameStart(c) : IsXmlNameChar(c)))
            return false;
    }
    return true;
}

// NodeNew and AddAttribute take any name, so a bad one is stopped here, while writing, and the
// path tells where it is.
void CheckName(const QString& name, const TXmlNode& node)
{
    if (!IsXmlName(name))
        throw EXmlError(QStringLiteral("Invalid XML name \"%1\" in %2").arg(name, node.GetPath()));
}

// One character as UTF-8 at the end of a byte string of either kind.
template <class TBytes> void AppendUtf8(TBytes& out, char32_t c)
{
    // Example: U+20AC needs three bytes, E2 82 AC, carrying 4, 6 and 6 bits of it. The value is
    // not checked here; callers pass only code points that they have already accepted.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The writer's buffer: appends without a call per byte.
class TByteSink
{
public:
    TByteSink() { Grow(64 * 1024); }

    void operator+=(char c)
    {
        if (FSize == FBytes.size())
            Grow(1);
        FBytes.data()[FSize++] = c;
    }
    // N includes the terminating zero of a string literal, which must not reach the output.
    template <qsizetype N> void operator+=(const char (&text)[N]) { Append(text, N - 1); }
    void operator+=(const QByteArray& bytes) { Append(bytes.constData(), bytes.size()); }
    void Append(const char* text, qsizetype count)
    {
        char* out = Extend(count);
        std::memcpy(out, text, size_t(count));
    }
    void Append(qsizetype count, char c)
    {
        char* out = Extend(count);
        std::memset(out, c, size_t(count));
    }
    // Room for `count` more bytes at the end, to be written at once.
    char* Extend(qsizetype count)
    {
        if (FBytes.size() - FSize < count)
            Grow(count);
        char* out = FBytes.data() + FSize;
        FSize += count;
        return out;
    }
    // Cuts off the unused tail and gives the buffer away. FSize keeps its value, so the sink is
    // not to be used afterwards.
    QByteArray Take()
    {
        FBytes.truncate(FSize);
        return std::move(FBytes);
    }

private:
    // The size of FBytes is the room available and FSize the part in use. Doubling keeps growth
    // rare, and the second term covers a large request: with 64 KiB full and 100 KiB wanted, the
    // buffer becomes 164 KiB.
    void Grow(qsizetype count) { FBytes.resize(std::max(FBytes.size() * 2, FSize + count)); }

    QByteArray FBytes;
    qsizetype FSize = 0;
};

// Writes UTF-8 straight into one buffer.
class TXmlWriter
{
public:
    TXmlWriter(TXmlLayout layout, TXmlReplacements* replacements, const TXmlStreamedChildren* streamed)
        : FLayout(layout), FReplacements(replacements), FStreamed(streamed)
    {
    }

    QByteArray Write(const TXmlNode& root)
    {
        FOut += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        if (FLayout == TXmlLayout::Readable)
            FOut += '\n';
        Element(root, 0, FLayout == TXmlLayout::Compact);
        return FOut.Take();
    }

private:
    // Element on its own line(s) at `depth`, or inline when `compact`.
    void Element(const TXmlNode& node, int depth, bool compact)
    {
        Element(node, depth, compact, node.GetNodeCount() > 0, [&](bool inner) {
            for (int i = 0; i < node.GetNodeCount(); ++i) {
                const TXmlNode& child = *node.GetNode(i);
                // The streamed element is recognised by its address. It is empty in the tree at
                // this point, and Streamed fetches its children piece by piece.
                if (FStreamed && &child == FStreamed->Element) {
                    Streamed(depth + 1, inner);
                    continue;
                }
                if (!inner)
                    FOut += '\n';
                Element(child, depth + 1, inner);
            }
        });
    }

    // The element with its child elements written by `children(inner)`, each on a line of its own
    // unless `inner`.
    template <class TChildrenWriter>
    void Element(const TXmlNode& node, int depth, bool compact, bool hasChildren, TChildrenWriter&& children)
    {
        CheckName(node.GetName(), node);
        if (!compact)
            FOut.Append(2 * depth, ' ');
        FOut += '<';
        Name(node.GetName());
        Attributes(node);
        // Layout white space would become part of a text beside child elements, so such an element
        // is written compact; text that is all white space is not kept beside child elements.
        const bool keepText =
            !node.GetValue().isEmpty() && (!hasChildren || !IsAllWhiteSpace(node.GetValue()));
        // The short form is for elements with neither children nor text. White space alone is
        // still text when there are no children, so an element holding one blank is written with
        // both tags and reads back the same.
        if (!hasChildren && !keepText) {
            FOut += "/>";
        } else {
            FOut += '>';
            if (keepText)
                Escape(node.GetValue(), false, node, QString());
            if (hasChildren) {
                // Compactness passes down: once an element has text beside its children, its whole
                // subtree stays on the same line.
                const bool inner = compact || keepText;
                children(inner);
                if (!inner) {
                    FOut += '\n';
                    FOut.Append(2 * depth, ' ');
                }
            }
            FOut += "</";
            Name(node.GetName());
            FOut += '>';
        }
        // Line breaks inside the document are written by the parent ahead of each child, so only
        // the root has to end its own line.
        if (!compact && depth == 0)
            FOut += '\n';
    }

    // Gives the streamed element the children of `index` without its empty descendants.
    void Fill(int index)
    {
        // One element is refilled for each index, so the children of only one index exist at a
        // time, however many indexes there are.
        TXmlNode& element = *FStreamed->Element;
        element.NodesClear();
        FStreamed->Write(index, element);
        element.DeleteEmptyNodes();
    }

    // The streamed element in its parent's list, as Element would write it with all its children.
    void Streamed(int depth, bool compact)
    {
        TXmlNode& element = *FStreamed->Element;
        // The start tag depends on whether there are children at all, so the first index that
        // yields some is sought before anything is written. With a Count of 5 and nothing from 0
        // and 1, the loop stops at 2 and leaves its children in the element for the writer below.
        int index = 0;
        while (index < FStreamed->Count) {
            Fill(index);
            if (element.GetNodeCount() > 0)
                break;
            ++index;
        }
        const bool hasChildren = index < FStreamed->Count;
        if (!hasChildren) {
            // With no children from any index, the element is still written if it has text or
            // attributes; otherwise it is left out without even a line break.
            element.NodesClear();
            if (element.IsEmpty())
                return;
        }
        if (!compact)
            FOut += '\n';
        Element(element, depth, compact, hasChildren, [&](bool inner) {
            // The first round writes the children that the search left in place; Fill is called
            // only for later indexes. An index that yields nothing adds nothing to the output.
            for (;;) {
                for (int i = 0; i < element.GetNodeCount(); ++i) {
                    if (!inner)
                        FOut += '\n';
                    Element(*element.GetNode(i), depth + 1, inner);
                }
                if (++index >= FStreamed->Count)
                    break;
                Fill(index);
            }
        });
        // Leaves the element without children again, as WriteToBytes demands at the start of
        // another run.
        element.NodesClear();
    }

    void Attributes(const TXmlNode& node)
    {
        for (int i = 0; i < node.GetAttributeCount(); ++i) {
            CheckName(node.GetAttributeName(i), node);
            FOut += ' ';
            Name(node.GetAttributeName(i));
            FOut += "=\"";
            Escape(node.GetAttributeValue(i), true, node, node.GetAttributeName(i));
            FOut += '"';
        }
    }

    // A name that CheckName accepted.
    void Name(const QString& name)
    {
        // The whole name is checked before any of it is written: beyond ASCII the byte count
        // differs from name.size(), so the direct copy into the reserved room would not fit.
        for (QChar c : name)
            if (c.unicode() >= 0x80) {
                FOut += name.toUtf8();
                return;
            }
        char* out = FOut.Extend(name.size());
        for (QChar c : name)
            *out++ = char(c.unicode());
    }

    static bool IsAllWhiteSpace(const QString& s)
    {
        for (QChar c : s)
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
                c != QLatin1Char('\r'))
                return false;
        return true;
    }

    void Replaced(const TXmlNode& node, const QString& attribute)
    {
        if (!FReplacements)
            return;
        // Each character counts, but a place is listed once. An attribute appears as its element's
        // path, "@" and its name, for example "a/b@id".
        ++FReplacements->Count;
        const QString path =
            attribute.isEmpty() ? node.GetPath() : node.GetPath() + QLatin1Char('@') + attribute;
        if (!FReplacements->Paths.contains(path))
            FReplacements->Paths.append(path);
    }

    void Escape(const QString& s, bool attribute, const TXmlNode& node, const QString& attributeName)
    {
        const int n = s.size();
        for (int i = 0; i < n; ++i) {
            const QChar c = s.at(i);
            const ushort u = c.unicode();
            if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
                // Takes both halves of the pair, and ++i steps over the second, which would
                // otherwise be replaced as a lone surrogate.
                AppendUtf8(FOut, QChar::surrogateToUcs4(c, s.at(++i)));
                continue;
            }
            switch (u) {
            case '&':
                FOut += "&amp;";
                continue;
            case '<':
                FOut += "&lt;";
                continue;
            case '>':
                FOut += "&gt;";
                continue;
            case '\r':
                // A parser folds a written CR, and CR LF, into LF.
                FOut += "&#13;";
                continue;
            case '"':
                // Values are written between double quotes, so only there does a double quote need
                // escaping.
                FOut += attribute ? "&quot;" : "\"";
                continue;
            case '\t':
                // Parsers turn a literal tab or line feed in an attribute value into a space; a
                // character reference keeps it.
                FOut += attribute ? "&#9;" : "\t";
                continue;
            case '\n':
                FOut += attribute ? "&#10;" : "\n";
                continue;
            default:
                break;
            }
            // XML 1.0 has no way to write these characters, not even as references. Tab, line feed
            // and carriage return are below 0x20 as well but were dealt with in the switch.
            if (u < 0x20 || u == 0xFFFE || u == 0xFFFF || c.isSurrogate()) {
                FOut += '?';
                Replaced(node, attributeName);
                continue;
            }
            AppendUtf8(FOut, u);
        }
    }

    TXmlLayout FLayout;
    TXmlReplacements* FReplacements;
    const TXmlStreamedChildren* FStreamed;
    TByteSink FOut;
};

// ---------------------------------------------------------------------------------------------
// Reading

[[noreturn]] void RaiseParseError(const QXmlStreamReader& reader, const QString& message)
{
    throw EXmlError(QStringLiteral("XML error at line %1, column %2: %3")
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber())
                        .arg(message));
}

// The stream reader lets some characters through in names that XML does not allow.
[[noreturn]] void RaiseInvalidName(const QXmlStreamReader& reader, const QString& name)
{
    RaiseParseError(reader, QStringLiteral("invalid name \"%1\"").arg(name));
}

std::unique_ptr<TXmlNode> Parse(QXmlStreamReader& reader)
{
    // Prefixes stay part of the names, and a prefix without a declaration is not an error.
    reader.setNamespaceProcessing(false);
    std::unique_ptr<TXmlNode> root;
    TXmlNode* current = nullptr;
    int depth = 0;
    // The text of each open element; white-space runs beside child elements are layout.
    std::vector<QString> texts;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Clone, the writer and the destruction of a tree recurse once per level, so this
            // bound also limits their use of the stack.
            if (++depth > TXmlDocument::MaxDepth)
                RaiseParseError(reader, QStringLiteral("elements nested too deeply"));
            auto node = std::make_unique<TXmlNode>(reader.qualifiedName().toString());
            if (!IsXmlName(node->GetName()))
                RaiseInvalidName(reader, node->GetName());
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                const QString name = a.qualifiedName().toString();
                if (!IsXmlName(name))
                    RaiseInvalidName(reader, name);
                node->AddAttribute(name, a.value().toString());
            }
            if (current) {
                current = current->NodeAdd(std::move(node));
            } else {
                root = std::move(node);
                current = root.get();
            }
            texts.emplace_back();
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QString text = std::move(texts.back());
            texts.pop_back();
            bool allWhite = true;
            for (QChar c : text)
                if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
                    c != QLatin1Char('\r'))
                    allWhite = false;
            // A blank text is kept only in an element without children, the same rule the writer
            // follows. Pieces around a child are joined: x, a child element, then y gives the
            // value "xy".
            if (current->GetNodeCount() == 0 || !allWhite)
                current->SetValue(text);
            current = current->GetParent();
            --depth;
            break;
        }
        case QXmlStreamReader::Characters:
            // Outside the root element no text is being collected, so such characters are dropped.
            if (!texts.empty())
                texts.back() += reader.text();
            break;
        case QXmlStreamReader::DTD:
            // Refusing these keeps documents from defining entities of their own.
            RaiseParseError(reader, QStringLiteral("document type declarations are not accepted"));
        case QXmlStreamReader::EntityReference:
            RaiseParseError(reader, QStringLiteral("unknown entity \"%1\"").arg(reader.name().toString()));
        default:
            break;
        }
    }
    // atEnd() also becomes true after an error, so leaving the loop does not yet mean that the
    // document was complete.
    if (reader.hasError())
        RaiseParseError(reader, reader.errorString());
    if (!root)
        RaiseParseError(reader, QStringLiteral("no root element"));
    return root;
}

// Element and attribute names of the plain reader, kept for the life of the program: a string that
// points at text which never goes is copied and freed without a count shared between threads. A
// program meets a few dozen names; past a bound further names are ordinary strings.
class TNameStore
{
public:
    static TNameStore& Instance()
    {
        // Never destroyed on purpose: strings handed out point at its text and may be used until
        // the program ends.
        static TNameStore* const store = new TNameStore;
        return *store;
    }

    // `name` is ASCII.
    QString Find(std::string_view name)
    {
        // Documents may be read on several threads at once, and they share this store.
        const std::lock_guard<std::mutex> lock(FLock);
        auto found = FNames.find(std::string(name));
        if (found != FNames.end())
            return found->second;
        // Past the bound the caller gets a string with its own copy of the text, and the store
        // stays as it is.
        if (FCharacters + name.size() > MaxCharacters)
            return QString::fromLatin1(name.data(), qsizetype(name.size()));
        FCharacters += name.size();
        // A deque does not move its elements when it grows at the end. That matters because a
        // short string keeps its characters inside the object, and the shared QString points
        // straight at them.
        const std::u16string& text = FTexts.emplace_back(name.begin(), name.end());
        const QString shared =
            QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
        FNames.emplace(std::string(name), shared);
        return shared;
    }

private:
    static constexpr std::size_t MaxCharacters = 64 * 1024;
    std::mutex FLock;
    std::deque<std::u16string> FTexts; // never moved
    std::unordered_map<std::string, QString> FNames;
    std::size_t FCharacters = 0;
};

// Documents as this program writes them: UTF-8 with the writer's declaration, elements, attributes
// and text with the predefined entities and character references. Anything else, and anything that
// is not well-formed, makes it give up, and the stream reader reads the document and gives its own
// message; what it accepts it reads into the tree the stream reader would give.
class TPlainReader
{
public:
    // The bytes must outlive the reader, since names are kept as views into them.
    TPlainReader(const char* begin, const char* end) : P(begin), End(end) {}

    // nullptr when it gives up.
    std::unique_ptr<TXmlNode> Read()
    {
        // Giving up is an exception so that it can leave any depth of recursion at once. The
        // half-built tree is freed on the way, and the caller starts again with the stream reader.
        try {
            static constexpr std::string_view Bom = "\xEF\xBB\xBF";
            static constexpr std::string_view Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
            if (Rest().starts_with(Bom))
                P += Bom.size();
            // The match is byte for byte: a declaration with single quotes or another encoding
            // goes to the stream reader.
            if (!Rest().starts_with(Declaration))
                return nullptr;
            P += Declaration.size();
            SkipWhite();
            if (P == End || *P != '<')
                return nullptr;
            // Sized once before parsing, because Element holds references into both vectors while
            // it recurses, and growing them would leave those dangling. Depth starts at 1, hence
            // the extra entry.
            FTexts.resize(TXmlDocument::MaxDepth + 1);
            FChildren.resize(TXmlDocument::MaxDepth + 1);
            std::unique_ptr<TXmlNode> root = Element(1);
            SkipWhite();
            if (P != End)
                return nullptr;
            return root;
        } catch (const TGiveUp&) {
            return nullptr;
        }
    }

private:
    struct TGiveUp {
    };
    [[noreturn]] static void GiveUp() { throw TGiveUp(); }

    std::string_view Rest() const { return std::string_view(P, size_t(End - P)); }

    static bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\t'; }

    // True when there was white space. A carriage return is left to the stream reader.
    bool SkipWhite()
    {
        const char* start = P;
        while (P != End && IsWhite(*P))
            ++P;
        return P != start;
    }

    void Expect(char c)
    {
        if (P == End || *P != c)
            GiveUp();
        ++P;
    }

    // ASCII names without a colon, and none beginning with "xml".
    // Bytes of names: 1 may start one, 2 may follow.
    static constexpr std::array<unsigned char, 256> NameBytes = [] {
        std::array<unsigned char, 256> bytes{};
        for (int c = 'a'; c <= 'z'; ++c)
            bytes[c] = bytes[c - 'a' + 'A'] = 3;
        bytes['_'] = 3;
        for (int c = '0'; c <= '9'; ++c)
            bytes[c] = 2;
        bytes['-'] = bytes['.'] = 2;
        return bytes;
    }();

    static bool IsNameByte(char c) { return NameBytes[static_cast<unsigned char>(c)] & 2; }

    // Returns a view of the document's bytes. A colon or a byte beyond ASCII right after the name
    // means a longer name than this reader handles, so it gives up instead of cutting it short.
    std::string_view Name()
    {
        const char* begin = P;
        if (P == End || !(NameBytes[static_cast<unsigned char>(*P)] & 1))
            GiveUp();
        ++P;
        while (P != End && IsNameByte(*P))
            ++P;
        if (P != End && (*P == ':' || static_cast<unsigned char>(*P) >= 0x80))
            GiveUp();
        const std::string_view name(begin, size_t(P - begin));
        // The OR with 0x20 turns capitals into small letters, so "XmlData" is left to the stream
        // reader as well.
        if (name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l')
            GiveUp();
        return name;
    }

    // Element and attribute names repeat throughout a file; they share one string each.
    const QString& Intern(std::string_view name)
    {
        // A table of 64 slots indexed by first letter, length and last letter: "name" gives (110 *
        // 31 + 4 + 101) % 64 = 59. Names that share a slot replace each other, and the comparison
        // below tells them apart. Name() does not return an empty view, so name[0] exists.
        TRecentName& recent = FRecent[(size_t(static_cast<unsigned char>(name[0])) * 31 + name.size() +
                                       static_cast<unsigned char>(name.back())) %
                                      FRecent.size()];
        if (recent.Text && recent.Bytes == name)
            return *recent.Text;
        auto found = FNames.find(name);
        // The reference returned from the map stays valid as it grows, because unordered_map does
        // not move its elements. The shared store, with its lock, is asked once per name and
        // document.
        if (found == FNames.end())
            found = FNames.emplace(name, TNameStore::Instance().Find(name)).first;
        recent = {found->first, &found->second};
        return found->second;
    }

    static bool IsXmlChar(char32_t c)
    {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
               (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    }

    // At "&": the predefined entities and character references.
    void Reference(std::string& out)
    {
        ++P;
        const std::string_view rest = Rest();
        static constexpr std::pair<std::string_view, char> Entities[] = {
            {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
        // The entries include the semicolon, so "&amp" without one matches nothing and the reader
        // gives up.
        for (const auto& [entity, c] : Entities)
            if (rest.starts_with(entity)) {
                out += c;
                P += entity.size();
                return;
            }
        if (rest.empty() || rest[0] != '#')
            GiveUp();
        ++P;
        const bool hex = P != End && *P == 'x';
        if (hex)
            ++P;
        char32_t c = 0;
        int digits = 0;
        // For "&#x41;" the digits give 4 * 16 + 1 = 65, the letter A.
        for (; P != End && *P != ';'; ++P, ++digits) {
            const char d = *P;
            int v;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f')
                v = (d | 0x20) - 'a' + 10;
            else
                GiveUp();
            // Seven digits are enough for any valid character and keep the sum within 32 bits even
            // in hexadecimal.
            if (digits >= 7)
                GiveUp();
            c = c * (hex ? 16 : 10) + char32_t(v);
        }
        if (P == End || digits == 0 || !IsXmlChar(c))
            GiveUp();
        ++P;
        AppendUtf8(out, c);
    }

    // One character of UTF-8 beyond ASCII, checked and copied.
    void Utf8(std::string& out)
    {
        // The first byte gives the length and the top bits; each further byte must look like
        // 10xxxxxx and adds 6 bits.
        const auto* u = reinterpret_cast<const unsigned char*>(P);
        const size_t left = size_t(End - P);
        const unsigned char b = u[0];
        size_t n;
        char32_t c;
        if (b >= 0xC2 && b <= 0xDF) {
            n = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 3;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 4;
            c = b & 0x07;
        } else {
            GiveUp();
        }
        if (left < n)
            GiveUp();
        for (size_t i = 1; i < n; ++i) {
            if ((u[i] & 0xC0) != 0x80)
                GiveUp();
            c = (c << 6) | (u[i] & 0x3F);
        }
        // Refuses characters written with more bytes than they need: E0 81 81 decodes to 0x41,
        // which is below 0x800. Encoded surrogates are caught by IsXmlChar.
        const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        if (c < least || !IsXmlChar(c))
            GiveUp();
        out.append(P, n);
        P += n;
    }

    // Bytes that stand for themselves in content (1) and in attribute values (2).
    static constexpr std::array<unsigned char, 256> Plain = [] {
        std::array<unsigned char, 256> plain{};
        for (int c = 0x20; c < 0x80; ++c)
            plain[c] = 3;
        plain['<'] = plain['&'] = 0;
        // Allowed as it stands in a value, but in content it has to be checked for "]]>", so the
        // run must stop at it.
        plain['>'] = 2;
        plain['"'] = plain['\''] = 1;
        // Left out for attribute values, where a literal tab or line feed would have to become a
        // space; Text gives up on them there.
        plain['\t'] = plain['\n'] = 1;
        return plain;
    }();

    // Text up to "<" (content) or the closing quote (an attribute value), decoded into `out`.
    void Text(std::string& out, char quote)
    {
        const unsigned char mask = quote ? 2 : 1;
        for (;;) {
            // Copies the longest run of plain bytes in one go, then looks at the byte that ended
            // it. The closing quote or "<" is not consumed; the caller steps over it.
            const char* run = P;
            while (P != End && (Plain[static_cast<unsigned char>(*P)] & mask))
                ++P;
            out.append(run, size_t(P - run));
            if (P == End)
                GiveUp();
            const char c = *P;
            if (quote ? c == quote : c == '<')
                return;
            if (c == '&') {
                Reference(out);
            } else if (static_cast<unsigned char>(c) >= 0x80) {
                Utf8(out);
            } else if (!quote && c == '>') {
                // XML forbids "]]>" in text. Looking back two bytes stays inside the buffer,
                // because the declaration and a start tag come before any content.
                if (P[-1] == ']' && P[-2] == ']')
                    GiveUp();
                out += *P++;
            } else if (quote && (c == '"' || c == '\'')) {
                // The enclosing quote has returned above, so this is the other kind, which stands
                // for itself.
                out += *P++;
            } else {
                GiveUp();
            }
        }
    }

    // Checked UTF-8 as a string; QString::fromUtf8 would drop a byte-order mark at the start, which
    // here is a character of the text.
    static QString Decoded(const std::string& s)
    {
        static constexpr std::string_view Mark = "\xEF\xBB\xBF";
        size_t marks = 0;
        // Two marks followed by "a" give marks = 2 and skip = 6: "a" is decoded alone and two
        // U+FEFF are put in front of it.
        while (std::string_view(s).substr(marks * Mark.size()).starts_with(Mark))
            ++marks;
        const size_t skip = marks * Mark.size();
        QString text = QString::fromUtf8(s.data() + skip, qsizetype(s.size() - skip));
        if (marks > 0)
            text.prepend(QString(qsizetype(marks), QChar(0xFEFF)));
        return text;
    }

    // Short texts (numbers, flags, names) repeat throughout a file; equal ones share one string.
    QString Value(const std::string& s)
    {
        if (s.size() > 15)
            return Decoded(s);
        std::uint32_t hash = 2166136261u;
        for (char c : s)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        // The hash only picks the slot; the byte comparison decides whether the kept string is the
        // same, so a collision costs a new decoding and no wrong text. Used tells a fresh slot
        // from one that holds the empty string.
        TRecentValue& recent = FValues[hash % FValues.size()];
        if (!recent.Used || recent.Bytes != s) {
            recent.Bytes = s;
            recent.Text = Decoded(s);
            recent.Used = true;
        }
        return recent.Text;
    }

    static bool IsAllWhite(const std::string& s)
    {
        for (char c : s)
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return false;
        return true;
    }

    // At "<" of a start tag.
    std::unique_ptr<TXmlNode> Element(int depth)
    {
        if (depth > TXmlDocument::MaxDepth)
            GiveUp();
        ++P;
        const std::string_view name = Name();
        auto node = std::make_unique<TXmlNode>(Intern(name));
        // One buffer per depth serves the attribute values first and the content afterwards.
        // Nested elements use the entries below theirs, so they leave this one alone.
        std::string& text = FTexts[depth];
        for (;;) {
            const bool white = SkipWhite();
            if (P == End)
                GiveUp();
            if (*P == '>') {
                ++P;
                break;
            }
            if (*P == '/') {
                ++P;
                Expect('>');
                return node;
            }
            // Attributes must be separated by white space: a="1"b="2" makes the reader give up.
            if (!white)
                GiveUp();
            const std::string_view attribute = Name();
            SkipWhite();
            Expect('=');
            SkipWhite();
            if (P == End || (*P != '"' && *P != '\''))
                GiveUp();
            const char quote = *P++;
            text.clear();
            Text(text, quote);
            ++P;
            // A repeated attribute is not well-formed, so the stream reader is left to report it.
            // The comparison respects case, as XML does: "id" and "ID" may stand side by side.
            for (int i = 0; i < node->GetAttributeCount(); ++i)
                if (node->GetAttributeName(i) == QLatin1String(attribute.data(), qsizetype(attribute.size())))
                    GiveUp();
            node->AddAttribute(Intern(attribute), Value(text));
        }
        text.clear();
        std::vector<std::unique_ptr<TXmlNode>>& children = FChildren[depth];
        children.clear();
        for (;;) {
            if (P == End)
                GiveUp();
            // Text pieces between children go on collecting in the same buffer, so they end up
            // joined just as in Parse.
            if (*P != '<') {
                Text(text, 0);
                continue;
            }
            if (End - P >= 2 && P[1] == '/') {
                P += 2;
                // The end tag names the open element, and no longer name.
                if (!Rest().starts_with(name))
                    GiveUp();
                P += name.size();
                if (P != End && (IsNameByte(*P) || *P == ':' || static_cast<unsigned char>(*P) >= 0x80))
                    GiveUp();
                SkipWhite();
                Expect('>');
                break;
            }
            // Comments, CDATA sections and processing instructions also begin with "<" and arrive
            // here; Name() then meets "!" or "?" and gives up.
            children.push_back(Element(depth + 1));
        }
        // The children were gathered in the reusable vector first, so the node can reserve the
        // exact number in one allocation.
        node->ReserveNodes(int(children.size()));
        for (auto& child : children)
            node->NodeAdd(std::move(child));
        children.clear();
        // The same rule as in Parse: blank text beside children is layout and is dropped. Both
        // readers must agree on it to give the same tree.
        if (!text.empty() && (node->GetNodeCount() == 0 || !IsAllWhite(text)))
            node->SetValue(Value(text));
        return node;
    }

    const char* P;
    const char* End;
    std::unordered_map<std::string_view, QString> FNames;
    // A few names found lately, to look them up without hashing.
    struct TRecentName {
        std::string_view Bytes;
        const QString* Text = nullptr;
    };
    std::array<TRecentName, 64> FRecent{};
    struct TRecentValue {
        bool Used = false;
        std::string Bytes;
        QString Text;
    };
    std::vector<TRecentValue> FValues = std::vector<TRecentValue>(512);
    // The text of the open element at each depth, kept to reuse its storage.
    std::vector<std::string> FTexts;
    // The child elements read so far of the open element at each depth.
    std::vector<std::vector<std::unique_ptr<TXmlNode>>> FChildren;
};

std::unique_ptr<TXmlNode> ReadPlain(const QByteArray& bytes)
{
    return TPlainReader(bytes.constData(), bytes.constData() + bytes.size()).Read();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TXmlDocument

TXmlDocument::TXmlDocument() = default;

TXmlDocument::TXmlDocument(const QString& rootName) : FRoot(std::make_unique<TXmlNode>(rootName)) {}

TXmlDocument::~TXmlDocument() = default;
TXmlDocument::TXmlDocument(TXmlDocument&&) noexcept = default;
TXmlDocument& TXmlDocument::operator=(TXmlDocument&&) noexcept = default;

// Destroys the previous tree, so pointers into it must no longer be used.
TXmlNode* TXmlDocument::SetRoot(std::unique_ptr<TXmlNode> root)
{
    FRoot = std::move(root);
    return FRoot.get();
}

TXmlNode* TXmlDocument::NewRoot(const QString& name)
{
    return SetRoot(std::make_unique<TXmlNode>(name));
}

void TXmlDocument::Clear()
{
    FRoot.reset();
}

void TXmlDocument::LoadFromBytes(const QByteArray& bytes)
{
    if (std::unique_ptr<TXmlNode> root = ReadPlain(bytes)) {
        FRoot = std::move(root);
        return;
    }
    QXmlStreamReader reader(bytes);
    // Parse throws before the assignment when the text is bad, so the document keeps its previous
    // tree.
    FRoot = Parse(reader);
}

void TXmlDocument::LoadFromString(const QString& text)
{
    QXmlStreamReader reader(text);
    FRoot = Parse(reader);
}

void TXmlDocument::LoadFromDevice(QIODevice& device)
{
    QXmlStreamReader reader(&device);
    FRoot = Parse(reader);
}

void TXmlDocument::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // A file in the writer's own form is read whole; anything else, or a file that cannot be read
    // again from its start, goes to the stream reader as it stands.
    if (!file.isSequential()) {
        const QByteArray bytes = file.readAll();
        // If the count differs from the file's size, the bytes may not be the whole file, and the
        // stream reader gets it instead.
        if (bytes.size() == file.size())
            if (std::unique_ptr<TXmlNode> root = ReadPlain(bytes)) {
                FRoot = std::move(root);
                return;
            }
        // readAll has moved the position to the end; the stream reader must begin at the start.
        if (!file.seek(0))
            throw EInOutError(
                QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    }
    LoadFromDevice(file);
}

QString TXmlDocument::WriteToString(TXmlLayout layout, TXmlReplacements* replacements) const
{
    return QString::fromUtf8(WriteToBytes(layout, replacements));
}

QByteArray TXmlDocument::WriteToBytes(TXmlLayout layout, TXmlReplacements* replacements,
                                      const TXmlStreamedChildren* streamed) const
{
    if (!FRoot)
        throw EXmlError(QStringLiteral("The XML document has no root element"));
    if (streamed) {
        const TXmlNode* element = streamed->Element;
        // The parent test comes first because the later ones use it. A second child is needed
        // since the parent's tags are settled by its child count before it is known whether the
        // streamed element yields anything; if it disappears, the parent still has a child to
        // hold.
        const TXmlNode* parent = element ? element->GetParent() : nullptr;
        if (!parent || element->GetNodeCount() > 0 ||
            parent->GetNode(parent->GetNodeCount() - 1) != element || parent->GetNodeCount() < 2 ||
            !streamed->Write)
            throw EXmlError(QStringLiteral("The streamed element is not the last of several children"));
    }
    return TXmlWriter(layout, replacements, streamed).Write(*FRoot);
}

void TXmlDocument::SaveToDevice(QIODevice& device, TXmlLayout layout, TXmlReplacements* replacements) const
{
    // The text is complete before the first byte is written, so an invalid name raises while the
    // device is still untouched.
    const QByteArray bytes = WriteToBytes(layout, replacements);
    if (device.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write the XML document. %1").arg(device.errorString()));
}

void TXmlDocument::SaveToFile(const QString& fileName, TXmlLayout layout, TXmlReplacements* replacements,
                              const TXmlStreamedChildren* streamed) const
{
    const QByteArray bytes = WriteToBytes(layout, replacements, streamed);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure leaves an
    // existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // After a short write commit is not called, and the destructor of QSaveFile discards the
    // temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}
