// Drives node objects through a random series of member calls and checks the
// handle accounting after every call. The input is a program: each step picks
// a member, the node object to call it on and its arguments from a few
// bytes. The fuzzer keeps every node object a member hands out (up to
// kMaxHandles; later ones are released at once), so it knows every live
// handle and can check, after each call:
// - every node object holds a node, and the tree it lies in has consistent
//   links;
// - every node's handle count is the number of node objects holding it, and
//   every root's tree count is the number holding any node of its tree;
// and, once all are released, that no tree node is left alive.
// Members that touch files or the network are not called.
#include <oleauto.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "com/c_orvalex_xml.h"
#include "fuzz/tree_checks.h"
#include "text/string_buffer.h"
#include "xml/tree_node.h"

namespace {
constexpr size_t kMaxHandles = 12;
// A run ends at this limit or when the bytes run out, whichever comes first. A step reads at least
// three bytes, so reaching 200 steps takes an input of 598 bytes or more.
constexpr int kMaxSteps = 200;

// The documents repeat tags, mix text with elements and carry attributes, so that searches, sorts
// and child lookups have something to find. The last entry has no markup at all, to try loading
// with text that is not a document.
const char* const kDocuments[] = {
    "<a><b>x</b><c k=\"1\">y</c><b>z<d/></b></a>",
    "<?xml version=\"1.0\"?><r><i n=\"2\">b</i><i n=\"1\">a</i><i>c</i></r>",
    "<p>text<q/>more<q><q/></q></p>",
    "<x/>",
    "not xml",
};
// One list serves as tags, contents, attribute names, patterns, passwords and charset names. The
// single letters occur in kDocuments, so lookups can hit; the null entry becomes a null BSTR
// through Arg.
const char* const kWords[] = {"a", "b", "c", "d", "i", "n", "k", "*", "b*", "", "x", nullptr};

// Reads the program: bytes past the end read as zero.
class Program {
  public:
    // Keeps only the pointer, so the input must outlive the Program.
    Program(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Asked between steps only. A step that runs out halfway still completes, with zeros for its
    // remaining arguments.
    bool done() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    const char* word() { return kWords[byte() % (sizeof kWords / sizeof kWords[0])]; }
    // The remainder keeps the sign of the byte, so the result lies in -5 to 5: byte 200 is -56 as
    // a signed value and gives -2. Negative indices and ones past the last child are wanted here.
    LONG index() { return static_cast<LONG>(static_cast<int8_t>(byte())) % 6; }
    // A short text taken from the program itself.
    std::string text() {
        // Asks for 0 to 23 characters; the result is shorter when the program ends first.
        const size_t n = byte() % 24;
        std::string s;
        // Setting bit 0x20 rules out a NUL, so c_str() at the callers passes the whole text. It
        // turns 'A' (0x41) into 'a' (0x61) but leaves '<' (0x3C) as it is, so markup can still
        // appear.
        for (size_t i = 0; i < n && m_at < m_size; ++i)
            s += static_cast<char>(m_data[m_at++] | 0x20);
        return s;
    }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A COM string for a word (null stays null).
class Arg {
  public:
    explicit Arg(const char* text) : m_b(text ? StringBuffer(text).toBstr() : nullptr) {}
    // SysFreeString accepts null, so a null word needs no test.
    ~Arg() { SysFreeString(m_b); }
    // Lends the string without giving it up: it stays valid until the Arg leaves its scope, which
    // in step is the end of the case's braces.
    operator BSTR() const { return m_b; }

  private:
    BSTR m_b;
};

// Owns one reference for each entry. Once the first object has been added the table never becomes
// empty again before destruction, which pick relies on.
class Handles {
  public:
    ~Handles() {
        for (IOrvalexXml* h : m_all) h->Release();
    }
    size_t size() const { return m_all.size(); }
    // Needs a table that is not empty, as the size is the divisor. With five entries byte 13 picks
    // entry 3; different bytes can pick the same object.
    IOrvalexXml* pick(uint8_t b) const { return m_all[b % m_all.size()]; }
    // Takes over the caller's reference, whether the object is kept or released on the spot.
    void add(IOrvalexXml* h) {
        // Steps whose member hands out no object arrive here with null.
        if (!h) return;
        if (m_all.size() >= kMaxHandles) {
            h->Release();
            return;
        }
        m_all.push_back(h);
    }
    void release(uint8_t b) {
        // The last object stays, or the next pick would divide by zero.
        if (m_all.size() <= 1) return;
        const size_t i = b % m_all.size();
        m_all[i]->Release();
        m_all.erase(m_all.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // The handle accounting of every tree a live node object is in.
    void check() const {
        // Counts objects per node, as several node objects may hold the same one: objects on A, A
        // and B give A 2 and B 1.
        std::map<const TreeNode*, int32_t> holders;
        // A set, so that a tree with several held nodes is checked once.
        std::set<const TreeNode*> roots;
        for (IOrvalexXml* h : m_all) {
            // The held node can be reached only through the implementing class, not through the
            // interface pointer kept in the table.
            COrvalexXml* object = COrvalexXml::AsNodeObject(h);
            FUZZ_CHECK(object != nullptr);
            const TreeNode* node = object->heldNode();
            // Must come before the use of node->root() below. It applies after failed calls too,
            // such as a load of text that is not XML.
            FUZZ_CHECK(node != nullptr);
            ++holders[node];
            roots.insert(node->root());
        }
        for (const TreeNode* root : roots) {
            // Counts node objects, not distinct nodes: two objects on one node add two. This count
            // comes from the table alone, so it is independent of the figures the tree reports,
            // which are compared with it next.
            int64_t held = 0;
            for (IOrvalexXml* h : m_all)
                if (COrvalexXml::AsNodeObject(h)->heldNode()->root() == root) ++held;
            FUZZ_CHECK(checkTreeLinks(root) == held);
            FUZZ_CHECK(root->treeHandleCount() == held);
        }
        // Only nodes with at least one holder are in the map, so this compares their counts one by
        // one, where the loop above compares totals per tree.
        for (const auto& [node, count] : holders) FUZZ_CHECK(node->handleCount() == count);
    }

  private:
    std::vector<IOrvalexXml*> m_all;
};

void freeString(BSTR b) {
    SysFreeString(b);
}

// Runs one member call. The first three bytes are read for every step (member, self, other), even
// if other goes unused; the case then reads its own arguments. Bytes 6, 0, 1 call AddChildTree on
// entry 0 with entry 1. Most results are ignored because a refused call is a valid outcome: the
// accounting afterwards is what counts.
void step(Program& p, Handles& handles) {
    const uint8_t op = p.byte();
    IOrvalexXml* self = handles.pick(p.byte());
    // May be the same object as self, or hold a node above or below it or in another tree, so
    // swaps and moves are also tried on such pairs.
    IOrvalexXml* other = handles.pick(p.byte());
    IOrvalexXml* out = nullptr;
    LONG flag = 0;
    BSTR text = nullptr;
    // Cases 0 to 48 are listed and default takes 49.
    switch (op % 50) {
        case 0: {
            Arg doc(kDocuments[p.byte() % (sizeof kDocuments / sizeof kDocuments[0])]);
            self->LoadXml(doc, &flag);
            break;
        }
        case 1: {
            Arg doc(p.text().c_str());
            self->LoadXml(doc, &flag);
            break;
        }
        case 2:
            self->GetChild(p.index(), &out);
            break;
        case 3:
            self->GetChild2(p.index(), &flag);
            break;
        case 4: {
            // Declarators in one declaration are initialised from left to right, so tag always
            // takes its byte before content. Reading both inside the call's argument list would
            // leave the order to the compiler, and a saved input could then replay differently.
            Arg tag(p.word()), content(p.word());
            self->NewChild(tag, content, &out);
            break;
        }
        case 5: {
            Arg tag(p.word()), content(p.word());
            self->NewChild2(tag, content);
            break;
        }
        case 6:
            self->AddChildTree(other);
            break;
        case 7:
            self->SwapNode(other);
            break;
        case 8:
            self->SwapTree(other);
            break;
        case 9:
            self->RemoveFromTree();
            break;
        case 10:
            self->ExtractChildByIndex(p.index(), &out);
            break;
        case 11: {
            Arg tag(p.word()), name(p.word()), value(p.word());
            self->ExtractChildByName(tag, name, value, &out);
            break;
        }
        case 12:
            self->GetParent(&out);
            break;
        case 13:
            self->GetParent2(&flag);
            break;
        case 14:
            self->FirstChild(&out);
            break;
        case 15:
            self->LastChild(&out);
            break;
        case 16:
            self->NextSibling(&out);
            break;
        case 17:
            self->PreviousSibling(&out);
            break;
        case 18:
            self->FirstChild2(&flag);
            break;
        case 19:
            self->LastChild2(&flag);
            break;
        case 20:
            self->NextSibling2(&flag);
            break;
        case 21:
            self->PreviousSibling2(&flag);
            break;
        case 22:
            self->GetRoot(&out);
            break;
        case 23:
            self->GetRoot2();
            break;
        case 24: {
            Arg tag(p.word());
            // An odd byte continues the search after other, which need not lie in self's tree; an
            // even one passes null.
            self->SearchForTag(p.byte() & 1 ? other : nullptr, tag, &out);
            break;
        }
        case 25: {
            Arg tag(p.word()), pattern(p.word());
            self->SearchForContent(p.byte() & 1 ? other : nullptr, tag, pattern, &out);
            break;
        }
        case 26: {
            Arg pattern(p.word());
            self->SearchAllForContent(p.byte() & 1 ? other : nullptr, pattern, &out);
            break;
        }
        case 27: {
            Arg tag(p.word()), name(p.word()), pattern(p.word());
            self->SearchForAttribute(p.byte() & 1 ? other : nullptr, tag, name, pattern, &out);
            break;
        }
        case 28: {
            Arg tag(p.word());
            switch (p.byte() % 4) {
                case 0:
                    self->FindChild(tag, &out);
                    break;
                case 1:
                    self->FindChild2(tag, &flag);
                    break;
                case 2:
                    self->FindOrAddNewChild(tag, &out);
                    break;
                default:
                    self->GetChildWithTag(tag, &out);
                    break;
            }
            break;
        }
        case 29: {
            Arg tag(p.word());
            self->GetNthChildWithTag(tag, p.index(), &out);
            break;
        }
        case 30:
            self->Clear();
            break;
        case 31: {
            Arg name(p.word()), value(p.word());
            switch (p.byte() % 4) {
                case 0:
                    self->AddAttribute(name, value);
                    break;
                case 1:
                    self->UpdateAttribute(name, value);
                    break;
                case 2:
                    self->RemoveAttribute(name);
                    break;
                default:
                    self->RemoveAllAttributes();
                    break;
            }
            break;
        }
        case 32: {
            // The text is read before the selector, and also for put_Cdata, which ignores it and
            // takes one more byte for its flag.
            Arg value(p.text().c_str());
            switch (p.byte() % 4) {
                case 0:
                    self->put_Tag(value);
                    break;
                case 1:
                    self->put_Content(value);
                    break;
                case 2:
                    self->AppendToContent(value);
                    break;
                default:
                    self->put_Cdata(p.byte() & 1);
                    break;
            }
            break;
        }
        case 33: {
            // Both words are read for all five sorts, so the selector byte sits at the same place
            // whichever is chosen.
            Arg tag(p.word()), name(p.word());
            const LONG ascending = p.byte() & 1;
            switch (p.byte() % 5) {
                case 0:
                    self->SortByTag(ascending);
                    break;
                case 1:
                    self->SortByContent(ascending);
                    break;
                case 2:
                    self->SortByAttribute(name, ascending);
                    break;
                case 3:
                    self->SortRecordsByContent(tag, ascending);
                    break;
                default:
                    self->SortRecordsByAttribute(tag, name, ascending);
                    break;
            }
            break;
        }
        case 34: {
            Arg tag(p.word()), pattern(p.word());
            self->FindNextRecord(tag, pattern, &out);
            break;
        }
        case 35:
            if (self->GetXml(&text) == S_OK) freeString(text);
            break;
        case 36: {
            Arg tag(p.word());
            LONG count = 0;
            self->NumChildrenHavingTag(tag, &count);
            break;
        }
        case 37: {
            // Read once, so that name and value are asked for the same attribute.
            LONG i = p.index();
            if (self->GetAttributeName(i, &text) == S_OK) freeString(text);
            // The first string may have been freed just above; the reset keeps its stale pointer
            // out of the next call.
            text = nullptr;
            if (self->GetAttributeValue(i, &text) == S_OK) freeString(text);
            break;
        }
        case 38:
            // This may release self or other, so neither may be used after the switch.
            handles.release(p.byte());
            break;
        case 39: {
            // Nothing pairs these calls: decompression may meet content that was never compressed,
            // and compression may be applied twice.
            switch (p.byte() % 4) {
                case 0:
                    self->CompressSubtree();
                    break;
                case 1:
                    self->DecompressSubtree();
                    break;
                case 2:
                    self->CompressNode();
                    break;
                default:
                    self->DecompressNode();
                    break;
            }
            break;
        }
        case 40: {
            // Picked anew for each call, so decryption may run with another password than
            // encryption, or on content that was never encrypted.
            Arg password(p.word());
            if (p.byte() & 1)
                self->EncryptNode(password);
            else
                self->DecryptNode(password);
            break;
        }
        case 41: {
            Arg name(p.word());
            self->ConvertToEncoding(name, &flag);
            break;
        }
        case 42: {
            Arg value(p.word());
            if (p.byte() & 1)
                self->put_Encoding(value);
            else
                self->put_Standalone(value);
            break;
        }
        case 43: {
            Arg charset(p.word());
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_BSTR;
            // The VARIANT owns this string, and VariantClear below frees it because vt is VT_BSTR.
            v.bstrVal = StringBuffer(p.text().c_str()).toBstr();
            if (p.byte() & 1)
                self->QEncodeContent(charset, v);
            else
                self->BEncodeContent(charset, v);
            VariantClear(&v);
            break;
        }
        case 44: {
            VARIANT v;
            // Starts the VARIANT as VT_EMPTY, so clearing it is valid even if the call fails
            // without storing a value.
            VariantInit(&v);
            self->DecodeContent(&v);
            VariantClear(&v);
            break;
        }
        case 45: {
            Arg password(p.word());
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_BSTR;
            v.bstrVal = StringBuffer(p.text().c_str()).toBstr();
            // Bit 0 is the first argument and bit 1 the second: 2 passes 0 and 1. The higher bits
            // are ignored.
            const uint8_t flags = p.byte();
            self->SetBinaryContent(flags & 1, (flags >> 1) & 1, password, v);
            VariantClear(&v);
            break;
        }
        case 46: {
            Arg password(p.word());
            VARIANT v;
            VariantInit(&v);
            const uint8_t flags = p.byte();
            self->GetBinaryContent(flags & 1, (flags >> 1) & 1, password, &v);
            VariantClear(&v);
            break;
        }
        case 47:
            self->put_ValidatingParser(p.byte() & 1);
            break;
        case 48:
            self->put_AutoFix(p.byte() & 1);
            break;
        default:
            if (self->get_ErrorLogText(&text) == S_OK) freeString(text);
            self->ErrorLogClear();
            break;
    }
    // The one place where a handed-out object enters the table. It has to happen before check
    // runs, or the object's handle would count on the tree but be missing from the table.
    handles.add(out);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // A baseline instead of zero, so that nodes alive before this run are not reported as its
    // leaks.
    const int64_t nodesBefore = TreeNode::liveNodeCount();
    {
        // Lives in an inner block so that its destructor has released every object before the
        // final node count.
        Handles handles;
        // Gives the table the first object that pick needs; the reference from create passes to
        // the table.
        handles.add(COrvalexXml::create());
        Program program(data, size);
        for (int i = 0; i < kMaxSteps && !program.done(); ++i) {
            step(program, handles);
            // Checking after each step ties a wrong count to the call that caused it.
            handles.check();
        }
    }
    FUZZ_CHECK(TreeNode::liveNodeCount() == nodesBefore);
    return 0;
}
