// The node classes: node, element, attribute, text, CDATA section, comment and
// processing instruction, with the element's operations, the character-data
// operations and the convenience operations of nodes and elements.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "libs/xml/objects.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace marklo {
namespace {

// ---- text forms of the convenience operations

// atoi: the leading decimal integer, 0 when there is none; out of range it
// stops at the nearest int.
int read_int(const std::string& text) {
  // strtol already stops at the ends of long; the two comparisons count where long is wider than
  // int. There a bare cast would wrap, and "4294967297" would come back as 1 instead of INT_MAX.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The bool readers depend on this spelling: GetAttr takes exactly "True" for true, while GetValue
// compares without regard to case.
const char* bool_text(bool value) { return value ? "True" : "False"; }

// A VARIANT's text as narrow Windows-1251 text; nothing when it holds no string.
bool narrow_text(const plat::Variant& value, std::string* out) {
  // On false, out stays untouched. A NULL BSTR still counts as a string, an empty one, so the
  // answer is true with an empty text.
  if (value.vt() != plat::VT_BSTR) return false;
  BSTR b = value.bstr();
  *out = b != nullptr ? plat::utf16_to_cp1251(std::u16string_view(b, SysStringLen(b))) : std::string();
  return true;
}

BSTR copy_bstr(BSTR b) {
  // The length comes from SysStringLen and not from a search for the terminator, so a NUL inside
  // the text is copied too. A NULL source gives an empty BSTR, not NULL.
  BSTR copy = SysAllocStringLen(b, b != nullptr ? SysStringLen(b) : 0);
  if (copy == nullptr) throw std::bad_alloc();
  return copy;
}

plat::Variant variant_from_narrow(const char* text) { return plat::Variant::from_text(plat::cp1251_to_utf16(text)); }

// ---- the 30 convenience operations, built from the object's own operations

template <class Base>
class ConvenienceObject : public Base {
 public:
  using Base::Base;

  int IsValid() override { return this->iface() != nullptr ? 1 : 0; }
  int GetDepth() override { return depth_of(*this); }

  int GetChildCount() override {
    // A failed get_childNodes also ends as 0, so the count alone does not tell an empty node from
    // a failure.
    Own<J7XmlNodeList> list(this->get_childNodes());
    return list ? list->get_length() : 0;
  }
  J7XmlNode* FindNode(const char* expression) override { return this->selectSingleNode(expression); }
  J7XmlNode* GetChildAt(int index) override {
    Own<J7XmlNodeList> list(this->get_childNodes());
    // Only the upper end is tested here: with 3 children, index 3 gives NULL at once, while -1
    // passes the test and is left to get_item, which answers NULL for it.
    return list && list->get_length() > index ? list->get_item(index) : nullptr;
  }
  int GetAttrCount() override {
    Own<J7XmlNamedNodeMap> map(this->get_attributes());
    return map ? map->get_length() : 0;
  }

  // bool_text must return const char* and the text overload must exist: a pointer also converts to
  // bool, so without that overload this call would pick itself and recurse.
  int SetAttr(const char* name, bool value) override { return this->SetAttr(name, bool_text(value)); }
  int SetAttr(const char* name, double value) override {
    // Width 12 pads with blanks on the left, and the blanks become part of the attribute: 1.5 is
    // stored as seven blanks and "1.500". SetValue writes the same number without padding. Past
    // three decimals digits are lost: 0.0004 is stored as 0.000.
    return this->SetAttr(name, plat::c_format("%12.3f", value).c_str());
  }
  int SetAttr(const char* name, short value) override { return this->SetAttr(name, plat::c_format("%hd", value).c_str()); }
  int SetAttr(const char* name, std::int32_t value) override {
    // The cast makes the argument match %ld; int32_t need not be long, and a variable argument
    // list converts nothing by itself.
    return this->SetAttr(name, plat::c_format("%ld", static_cast<long>(value)).c_str());
  }
  // The other SetAttr forms end here. The document makes a loose attribute, which gets its text
  // before setNamedItem attaches it or swaps it for the one of the same name. A document node has
  // no owner and a node other than an element has no map, so both answer 0 before anything is
  // created.
  int SetAttr(const char* name, const char* value) override {
    Own<J7XmlOwnerDocument> owner(this->get_ownerDocument());
    Own<J7XmlNamedNodeMap> map(this->get_attributes());
    if (!owner || !map) return 0;
    Own<J7XmlAttribute> attr(owner->createAttribute(name));
    if (!attr) return 0;
    attr->put_text(value);
    return map->setNamedItem(attr->iface());
  }

  int GetAttr(const char* name, bool& value) override {
    // Text other than "True", such as "true" or "1", stores false and still answers 1, because the
    // answer only says that the attribute was found.
    return read_attr(name, [&](const std::string& text) { value = text == "True"; });
  }
  int GetAttr(const char* name, double& value) override {
    return read_attr(name, [&](const std::string& text) { value = plat::c_atof(text.c_str()); });
  }
  int GetAttr(const char* name, short& value) override {
    // read_int limits the number to int, not to short, so the cast keeps the low 16 bits: "70000"
    // arrives as 4464.
    return read_attr(name, [&](const std::string& text) { value = static_cast<short>(read_int(text)); });
  }
  int GetAttr(const char* name, int& value) override {
    return read_attr(name, [&](const std::string& text) { value = read_int(text); });
  }
  int GetAttr(const char* name, plat::Variant& value) override {
    // The typed forms and GetAttrText all read through this one. Resetting value first means that
    // a missing attribute never leaves an old value behind in the variant.
    value = plat::Variant();
    Own<J7XmlNamedNodeMap> map(this->get_attributes());
    if (!map || map->get_length() == 0) return 0;
    Own<J7XmlNode> attr(map->getNamedItem(name));
    if (!attr) return 0;
    OwnBstr text(attr->get_text());
    // The view copes with a NULL from get_text by taking length 0. OwnBstr frees the string, which
    // is the caller's, once the variant has been made from it.
    value = plat::Variant::from_text(std::u16string_view(text.get(), text ? SysStringLen(text.get()) : 0));
    return 1;
  }
  BSTR GetAttrText(const char* name) override {
    plat::Variant value;
    if (this->GetAttr(name, value) != 1 || value.vt() != plat::VT_BSTR) return nullptr;
    // The text goes out as a separate BSTR, since the one inside value belongs to this local
    // variant while the caller must be able to free its own.
    return copy_bstr(value.bstr());
  }

  int SetValue(bool value) override { return this->SetValue(bool_text(value)); }
  int SetValue(double value) override { return this->SetValue(plat::c_format("%.3f", value).c_str()); }
  int SetValue(short value) override { return this->SetValue(plat::c_format("%d", value).c_str()); }
  int SetValue(int value) override { return this->SetValue(plat::c_format("%d", value).c_str()); }
  // Writes the leading text, the place GetValue reads from. With "x", both <a>old<b/></a> and
  // <a><b/></a> become <a>x<b/></a>. Other children stay as they are. A null value answers 0 and
  // changes nothing.
  int SetValue(const char* value) override {
    if (value == nullptr) return 0;
    return caught(0, [&] {
      Own<J7XmlNode> first(this->get_firstChild());
      // Only a plain text node is reused. A CDATA section in first place has another type, so a
      // new text node goes in front of it.
      if (first && first->get_nodeType() == NODE_TEXT) return first->put_nodeValue(variant_from_narrow(value));
      Own<J7XmlOwnerDocument> owner(this->get_ownerDocument());
      if (!owner) return 0;
      Own<J7XmlNode> text(owner->createNode(plat::Variant::from_i2(NODE_TEXT), "", ""));
      if (!text) return 0;
      // The new node has to come before the existing first child: appended behind it, the text
      // would not be found by GetValue, which looks at the first child alone.
      if (first)
        this->insertBefore(text->iface(), first->iface());
      else
        this->appendChild(text->iface());
      // The node is already in the tree when it gets its text, and the answer is that of this last
      // step.
      return text->put_nodeValue(variant_from_narrow(value));
    });
  }

  int GetValue(bool& value) override {
    return read_value(value, [](const std::string& text) { return plat::cp1251_equal_nocase(text, "true"); });
  }
  int GetValue(double& value) override {
    return read_value(value, [](const std::string& text) { return plat::c_atof(text.c_str()); });
  }
  int GetValue(short& value) override {
    return read_value(value, [](const std::string& text) { return static_cast<short>(read_int(text)); });
  }
  int GetValue(int& value) override {
    return read_value(value, [](const std::string& text) { return read_int(text); });
  }
  int GetValue(plat::Variant& value) override {
    return caught(0, [&] {
      Own<J7XmlNode> first(this->get_firstChild());
      // A first child of any type counts as found. For <a><b/></a> the answer is 1 with VT_NULL,
      // as an element has no node value; the typed forms and GetValueText then turn it down
      // because it is no string.
      if (first) {
        value = first->get_nodeValue();
        return 1;
      }
      value = plat::Variant();
      return 0;
    });
  }
  BSTR GetValueText() override {
    plat::Variant value;
    if (this->GetValue(value) != 1 || value.vt() != plat::VT_BSTR) return nullptr;
    return copy_bstr(value.bstr());
  }

  // Every selected node is tried, each failure with its box; the answer says
  // whether all of them went.
  int RemoveNodes(const char* expression) override {
    // The selected list is fixed at the call, so counting upwards works while nodes are being
    // removed; a list that follows the tree would shift and skip every second node. An expression
    // that finds nothing answers 1, a failed selection 0.
    Own<J7XmlNodeList> list(this->selectNodes(expression));
    if (!list) return 0;
    int all_removed = 1;
    const int length = list->get_length();
    for (int i = 0; i < length; ++i) {
      Own<J7XmlNode> item(list->get_item(i));
      // The removal is asked of this node and not of the parent of each item, so the expression is
      // meant to select children of this node.
      if (item && this->removeChild(item->iface()) != 1) all_removed = 0;
    }
    return all_removed;
  }
  int RemoveChildAt(int index) override {
    Own<J7XmlNodeList> list(this->get_childNodes());
    if (!list || list->get_length() <= index) return 0;
    // The item is fetched as an object of its own, which keeps the node alive until removeChild is
    // done with it.
    Own<J7XmlNode> item(list->get_item(index));
    return item && this->removeChild(item->iface()) == 1 ? 1 : 0;
  }

 private:
  // The typed GetAttr forms: the value changes only when the attribute exists.
  template <typename Store>
  int read_attr(const char* name, Store store) {
    // Naming a Variant here selects the Variant form of GetAttr, so the typed forms that call
    // read_attr are not entered again.
    plat::Variant value;
    if (this->GetAttr(name, value) != 1) return 0;
    return caught(0, [&] {
      std::string text;
      if (narrow_text(value, &text)) store(text);
      return 1;
    });
  }
  // The typed GetValue forms: zero when the first child holds no text.
  template <typename T, typename Read>
  int read_value(T& value, Read read) {
    plat::Variant v;
    std::string text;
    // Unlike read_attr, this overwrites value even when nothing is found. An int preset to 5 stays
    // 5 after GetAttr on a missing attribute, but becomes 0 after GetValue on an empty element.
    if (this->GetValue(v) == 1 && narrow_text(v, &text)) {
      value = read(text);
      return 1;
    }
    value = T{};
    return 0;
  }
};

// The flag true makes get_nodeName pass its failure on to the caller; the other classes built on
// NodeObject, apart from the comment, leave it false and answer NULL.
class NodeImpl final : public ConvenienceObject<NodeObject<J7XmlNode, true>> {
 public:
  using ConvenienceObject::ConvenienceObject;
};

// Built in three layers: NodeObject supplies the node operations, ConvenienceObject adds those
// composed from them, and this class adds the element's own, which work on the tree directly.
class ElementImpl final : public ConvenienceObject<NodeObject<J7XmlElement>> {
 public:
  using ConvenienceObject::ConvenienceObject;

  BSTR get_tagName() override {
    return caught<BSTR>(nullptr, [&] { return new_bstr(dom_name(node())); });
  }
  plat::Variant getAttribute(const char* name) override {
    return caught(plat::Variant(), [&] {
      xmlNodePtr attr = dom_find_attr(node(), utf8_from_narrow(name));
      // A missing attribute gives VT_NULL, while one that is present but empty gives an empty
      // text, so callers can tell the two apart.
      return attr != nullptr ? plat::Variant::from_utf8(dom_content(attr)) : plat::Variant::null();
    });
  }
  int setAttribute(const char* name, plat::Variant value) override {
    return caught(0, [&] {
      dom_set_attribute(node(), utf8_from_narrow(name), utf8_from_variant(value));
      return 1;
    });
  }
  int removeAttribute(const char* name) override {
    return caught(0, [&] {
      if (xmlNodePtr attr = dom_find_attr(node(), utf8_from_narrow(name))) dom_remove_attr(node(), attr);
      return 1;
    });
  }
  J7XmlAttribute* getAttributeNode(const char* name) override {
    // A name that is not found reaches make_attribute as null and comes back as NULL, without
    // counting as a failure.
    return caught<J7XmlAttribute*>(nullptr,
                                   [&] { return make_attribute(dom_find_attr(node(), utf8_from_narrow(name))); });
  }
  int setAttributeNode(J7XmlAttribute* attribute) override {
    return caught(0, [&] {
      // A null attribute is turned into a null raw node for node_of instead of being dereferenced;
      // this happens inside caught, so a failure raised there ends as 0.
      dom_put_attr(node(), node_of(attribute != nullptr ? attribute->iface() : nullptr));
      return 1;
    });
  }
  int removeAttributeNode(J7XmlAttribute* attribute) override {
    return caught(0, [&] {
      dom_remove_attr(node(), node_of(attribute != nullptr ? attribute->iface() : nullptr));
      return 1;
    });
  }
  J7XmlNodeList* getElementsByTagName(const char* name) override {
    return caught<J7XmlNodeList*>(nullptr,
                                  [&] { return make_node_list(dom_elements_by_name(node(), utf8_from_narrow(name))); });
  }
  void normalize() override {
    caught_void([&] { dom_normalize(node()); });
  }
};

class AttributeImpl final : public NodeObject<J7XmlAttribute> {
 public:
  using NodeObject::NodeObject;

  BSTR get_name() override {
    return caught<BSTR>(nullptr, [&] { return new_bstr(dom_name(node())); });
  }
  plat::Variant get_value() override {
    return caught(plat::Variant(), [&] { return plat::Variant::from_utf8(dom_content(node())); });
  }
  int put_value(plat::Variant value) override {
    return caught(0, [&] {
      dom_set_text(node(), utf8_from_variant(value));
      return 1;
    });
  }
  int IsValid() override { return iface() != nullptr ? 1 : 0; }
};

// ---- the character-data operations, in UTF-16 units

template <class Iface, bool kNameLetsThrough = false>
class CharacterDataObject : public NodeObject<Iface, kNameLetsThrough> {
 public:
  using NodeObject<Iface, kNameLetsThrough>::NodeObject;

  BSTR get_data() override {
    return caught<BSTR>(nullptr, [&] { return new_bstr(dom_content(this->node())); });
  }
  int put_data(const char* data) override {
    return caught(0, [&] {
      dom_set_value(this->node(), utf8_from_narrow(data));
      return 1;
    });
  }
  int get_length() override {
    return caught(0, [&] { return static_cast<int>(data().size()); });
  }
  BSTR substringData(std::int32_t offset, std::int32_t count) override {
    return caught<BSTR>(nullptr, [&] {
      const std::u16string text = data();
      // The check has to come before substr: a negative offset would turn into a huge size and
      // raise out_of_range instead of E_INVALIDARG. A count past the end is cut: "hello" with
      // offset 3 and count 10 gives "lo".
      check_range(text, offset, count);
      return new_bstr(plat::utf16_to_utf8(text.substr(offset, count)));
    });
  }
  int appendData(const char* data_in) override {
    return caught(0, [&] {
      set_data(data() + plat::cp1251_to_utf16(data_in != nullptr ? data_in : ""));
      return 1;
    });
  }
  int insertData(std::int32_t offset, const char* data_in) override {
    return caught(0, [&] {
      std::u16string text = data();
      check_range(text, offset, 0);
      // An offset equal to the length is allowed and appends. Null data inserts nothing but still
      // writes the text back.
      set_data(text.insert(offset, plat::cp1251_to_utf16(data_in != nullptr ? data_in : "")));
      return 1;
    });
  }
  int deleteData(std::int32_t offset, std::int32_t count) override {
    return caught(0, [&] {
      std::u16string text = data();
      check_range(text, offset, count);
      set_data(text.erase(offset, count));
      return 1;
    });
  }
  int replaceData(std::int32_t offset, std::int32_t count, const char* data_in) override {
    return caught(0, [&] {
      std::u16string text = data();
      check_range(text, offset, count);
      // The new text may differ in length from the part it replaces: on "hello", offset 1, count 3
      // and "ipp" give "hippo". A count of 0 makes this a plain insertion.
      set_data(text.replace(offset, count, plat::cp1251_to_utf16(data_in != nullptr ? data_in : "")));
      return 1;
    });
  }

 protected:
  // The tree holds UTF-8 while offsets count UTF-16 units, so each edit converts the whole text,
  // changes it and writes it back through set_data. A Cyrillic letter is two bytes in the tree but
  // counts as one; a character beyond U+FFFF counts as two.
  std::u16string data() { return plat::utf8_to_utf16(dom_content(this->node())); }
  void set_data(const std::u16string& text) { dom_set_value(this->node(), plat::utf16_to_utf8(text)); }
  static void check_range(const std::u16string& text, std::int32_t offset, std::int32_t count) {
    // An offset equal to the length is valid, being the place after the last unit. A count that
    // reaches past the end is not refused, because the string operations stop at the end.
    if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) > text.size()) dom_fail(E_INVALIDARG);
  }
};

template <class Iface>
class TextObject : public CharacterDataObject<Iface> {
 public:
  using CharacterDataObject<Iface>::CharacterDataObject;

  J7XmlText* splitText(std::int32_t offset) override {
    return caught<J7XmlText*>(nullptr, [&] {
      const std::u16string text = this->data();
      this->check_range(text, offset, 0);
      xmlNodePtr self = this->node();
      // The new node is made and inserted before this one is shortened, so a failure on the way
      // leaves the full text in place. For "hello" and offset 2, rest holds "llo" and this node
      // ends as "he". Passing on the own type keeps a split CDATA section a CDATA section.
      NodeRef rest(dom_create(this->doc(), dom_type(self), std::string(), std::string(),
                              plat::utf16_to_utf8(text.substr(offset))));
      // A node without a parent is split too; the rest is then handed out unattached. When this
      // node is the last child, next is null and the rest is appended.
      if (self->parent != nullptr) dom_insert(self->parent, rest.get(), self->next);
      this->set_data(text.substr(0, offset));
      return make_text(rest.get());
    });
  }
  int IsValid() override { return this->iface() != nullptr ? 1 : 0; }
  int GetDepth() override { return depth_of(*this); }
};

class TextImpl final : public TextObject<J7XmlText> {
 public:
  using TextObject::TextObject;
};

class CDataSectionImpl final : public TextObject<J7XmlCDataSection> {
 public:
  using TextObject::TextObject;
};

class CommentImpl final : public CharacterDataObject<J7XmlComment, true> {
 public:
  using CharacterDataObject::CharacterDataObject;
  int IsValid() override { return iface() != nullptr ? 1 : 0; }
};

class ProcessingInstructionImpl final : public NodeObject<J7XmlProcessingInstruction> {
 public:
  using NodeObject::NodeObject;

  BSTR get_target() override {
    return caught<BSTR>(nullptr, [&] { return new_bstr(dom_name(node())); });
  }
  BSTR get_data() override {
    return caught<BSTR>(nullptr, [&] { return new_bstr(dom_content(node())); });
  }
  int put_data(const char* data) override {
    return caught(0, [&] {
      dom_set_value(node(), utf8_from_narrow(data));
      return 1;
    });
  }
  int IsValid() override { return iface() != nullptr ? 1 : 0; }
};

// The reference is taken before the object's memory is asked for, so that a
// new node is freed again when that fails.
template <class Impl>
Impl* wrap(xmlNodePtr node) {
  // Null passes straight through, which is how navigation answers NULL for a missing parent, child
  // or sibling without raising a failure.
  if (node == nullptr) return nullptr;
  NodeRef ref(node);
  return new Impl(std::move(ref));
}

}  // namespace

J7XmlNode* make_node(xmlNodePtr node) { return wrap<NodeImpl>(node); }
J7XmlElement* make_element(xmlNodePtr node) { return wrap<ElementImpl>(node); }
J7XmlAttribute* make_attribute(xmlNodePtr node) { return wrap<AttributeImpl>(node); }
J7XmlCDataSection* make_cdata_section(xmlNodePtr node) { return wrap<CDataSectionImpl>(node); }
J7XmlComment* make_comment(xmlNodePtr node) { return wrap<CommentImpl>(node); }
J7XmlProcessingInstruction* make_processing_instruction(xmlNodePtr node) {
  return wrap<ProcessingInstructionImpl>(node);
}

J7XmlText* make_text(xmlNodePtr node) {
  // A CDATA section needs its own class although it is handed out as a text, so that its object
  // carries the CDATA operations.
  if (node != nullptr && node->type == XML_CDATA_SECTION_NODE) return make_cdata_section(node);
  return wrap<TextImpl>(node);
}

int depth_of(J7XmlDomNode& node) {
  constexpr int kMostAncestors = 100;
  Own<J7XmlNode> parent(node.get_parentNode());
  int depth = 0;
  while (parent) {
    // The limit bounds the walk: 99 ancestors give 99, and the hundredth ends it with -1.
    if (++depth == kMostAncestors) return -1;
    // The next parent is fetched before reset lets go of the current object, so the call still
    // runs on a living one.
    parent.reset(parent->get_parentNode());
  }
  return depth;
}

}  // namespace marklo
