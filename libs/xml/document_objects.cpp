// The two document classes: the document that New_DOMDocument makes, and the
// owner document that nodes hand out.
#include <string>
#include <utility>

#include "libs/xml/objects.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace marklo {
namespace {

// A load is finished when the call returns, so there is no other state to report.
constexpr int kReadyStateCompleted = 4;

// A file name as the file system wants it.
std::string file_path(const plat::Variant& source) {
  if (source.vt() != plat::VT_BSTR) dom_fail(E_NOTIMPL);  // streams and documents are not offered
  return plat::path_to_native(utf8_from_bstr(source.bstr()));
}

// The flags and the load results use -1 for true, as VARIANT_TRUE does; operations that merely
// succeed return 1. Callers should compare with 0.
int vbool(bool on) { return on ? -1 : 0; }

// The base class depends on the template parameters, so its members are reached through this->; a
// plain doc() or node() would not be looked up there.
template <class Iface, bool kTransformLetsThrough>
class DocumentObject : public NodeObject<Iface, false, kTransformLetsThrough> {
 public:
  using NodeObject<Iface, false, kTransformLetsThrough>::NodeObject;

  J7XmlElement* get_documentElement() override {
    return caught<J7XmlElement*>(nullptr, [&] { return make_element(xmlDocGetRootElement(this->doc())); });
  }
  // A document has one root element, so an existing root is replaced where it stands, and comments
  // and processing instructions around it keep their places. The type is checked before the tree
  // is touched.
  int putref_documentElement(J7XmlElement* element) override {
    return caught(0, [&] {
      xmlNodePtr e = node_of(element != nullptr ? element->iface() : nullptr);
      if (e->type != XML_ELEMENT_NODE) dom_fail(XML_E_NODE_TYPE);
      if (xmlNodePtr root = xmlDocGetRootElement(this->doc()))
        dom_replace(this->node(), e, root);
      else
        dom_insert(this->node(), e, nullptr);
      return 1;
    });
  }
  J7XmlElement* createElement(const char* tag_name) override {
    return caught<J7XmlElement*>(nullptr, [&] { return make_element(create(NODE_ELEMENT, tag_name)); });
  }
  J7XmlText* createTextNode(const char* data) override {
    return caught<J7XmlText*>(nullptr, [&] { return make_text(create(NODE_TEXT, nullptr, data)); });
  }
  J7XmlComment* createComment(const char* data) override {
    return caught<J7XmlComment*>(nullptr, [&] { return make_comment(create(NODE_COMMENT, nullptr, data)); });
  }
  J7XmlCDataSection* createCDATASection(const char* data) override {
    return caught<J7XmlCDataSection*>(nullptr,
                                      [&] { return make_cdata_section(create(NODE_CDATA_SECTION, nullptr, data)); });
  }
  J7XmlProcessingInstruction* createProcessingInstruction(const char* target, const char* data) override {
    return caught<J7XmlProcessingInstruction*>(
        nullptr, [&] { return make_processing_instruction(create(NODE_PROCESSING_INSTRUCTION, target, data)); });
  }
  J7XmlAttribute* createAttribute(const char* name) override {
    return caught<J7XmlAttribute*>(nullptr, [&] { return make_attribute(create(NODE_ATTRIBUTE, name)); });
  }
  // The search runs once, here; the list returned does not follow later changes of the tree.
  J7XmlNodeList* getElementsByTagName(const char* tag_name) override {
    return caught<J7XmlNodeList*>(
        nullptr, [&] { return make_node_list(dom_elements_by_name(this->node(), utf8_from_narrow(tag_name))); });
  }
  // The type may be a name or a number. A string is tested first and is always read as a type
  // name, so the text "1" is not converted to the number 1 here.
  J7XmlNode* createNode(plat::Variant type, const char* name, const char* namespace_uri) override {
    return caught<J7XmlNode*>(nullptr, [&] {
      int t = NODE_INVALID;
      if (type.vt() == plat::VT_BSTR) {
        t = dom_type_from_string(utf8_from_bstr(type.bstr()));
      } else if (auto number = type.to_int32()) {
        t = number.value;
      }
      // Also reached with the initial value, when the variant is neither a string nor convertible
      // to a number.
      if (t == NODE_INVALID) dom_fail(E_INVALIDARG);
      const std::string uri = utf8_from_narrow(namespace_uri);
      xmlNodePtr n = dom_create(this->doc(), t, utf8_from_narrow(name), uri, std::string());
      return make_node(n);
    });
  }
  // libxml2 knows an ID from a DTD declaration or from xml:id; an attribute that is merely called
  // "id" is not found. The lookup yields the attribute, and the node wanted is the element that
  // carries it.
  J7XmlNode* nodeFromID(const char* id) override {
    return caught<J7XmlNode*>(nullptr, [&]() -> J7XmlNode* {
      const std::string key = utf8_from_narrow(id);
      xmlAttrPtr attr = xmlGetID(this->doc(), xml_chars(key));
      return attr != nullptr && attr->parent != nullptr ? make_node(attr->parent) : nullptr;
    });
  }
  // file_path comes first, so a source that is not a string fails before the document or the
  // remembered name changes. The native path opens the file, while the name as given becomes the
  // document's URL. loaded_from runs after a failed parse too.
  int load(plat::Variant source) override {
    return caught(0, [&] {
      const std::string path = file_path(source);
      const bool loaded = dom_load_file(this->doc(), path, utf8_from_bstr(source.bstr()));
      loaded_from(source);
      return loaded ? -1 : 0;
    });
  }
  int get_readyState() override { return kReadyStateCompleted; }
  J7XmlParseError* get_parseError() override {
    return caught<J7XmlParseError*>(nullptr, [&] { return make_parse_error(state().last_error); });
  }
  // Null after loadXML, which has no URL, and after a failed load, which clears it.
  BSTR get_url() override {
    return caught<BSTR>(nullptr, [&]() -> BSTR { return state().url.empty() ? nullptr : new_bstr(state().url); });
  }
  int get_async() override { return 0; }
  // Turning asynchronous loading off is accepted because loads already work that way; turning it
  // on is refused.
  int put_async(VARIANT_BOOL async) override {
    return caught(0, [&] {
      if (async != VARIANT_FALSE) dom_fail(E_NOTIMPL);
      return 1;
    });
  }
  int abort() override { return not_offered(); }
  // The text has been converted to UTF-8 by the time it is parsed, so an encoding named in its
  // declaration is ignored. loaded_from is not called: after load of a.xml and then loadXML, Save
  // still writes to a.xml.
  int loadXML(const char* xml) override {
    return caught(0, [&] { return dom_load_text(this->doc(), utf8_from_narrow(xml)) ? -1 : 0; });
  }

  // The narrow name is in Windows-1251 and a null one counts as empty. The name is not remembered,
  // so a later Save does not go to this file.
  int SaveTo(const char* file_name) override {
    return this->save(plat::Variant::from_text(plat::cp1251_to_utf16(file_name != nullptr ? file_name : "")));
  }
  // dom_save_file parses the bytes again and compares them with the tree before it writes, so a
  // document that would not read back the same fails and leaves the file on disk alone.
  int save(plat::Variant destination) override {
    return caught(0, [&] {
      dom_save_file(this->doc(), file_path(destination));
      return 1;
    });
  }

  // These flags are read while a document loads; changing one does not touch the tree already
  // there. Blank texts dropped by a load do not come back when preserveWhiteSpace is turned on
  // afterwards.
  int get_validateOnParse() override { return vbool(state().validate_on_parse); }
  int put_validateOnParse(VARIANT_BOOL on) override { return set(state().validate_on_parse, on); }
  int get_resolveExternals() override { return vbool(state().resolve_externals); }
  int put_resolveExternals(VARIANT_BOOL on) override { return set(state().resolve_externals, on); }
  int get_preserveWhiteSpace() override { return vbool(state().preserve_white_space); }
  int put_preserveWhiteSpace(VARIANT_BOOL on) override { return set(state().preserve_white_space, on); }
  int put_onreadystatechange(plat::Variant) override { return not_offered(); }
  int put_ondataavailable(plat::Variant) override { return not_offered(); }
  int put_ontransformnode(plat::Variant) override { return not_offered(); }

  int IsValid() override { return this->iface() != nullptr ? 1 : 0; }
  J7XmlNode* GetRootNode() override {
    return caught<J7XmlNode*>(nullptr, [&] { return make_node(xmlDocGetRootElement(this->doc())); });
  }
  void AppendIndent(int count, J7XmlDomNode* node) override { append_indent(count, node); }
  void AppendIndent(int count, J7XmlElement* node) override { append_indent(count, node); }

 protected:
  // The state goes with the libxml2 document, not with this object, so a flag set through one
  // wrapper is seen by the others of the same document.
  DocState& state() { return dom_state(this->doc()); }

  // What J7XmlDocument does on top of a load: remember the file's name.
  virtual void loaded_from(const plat::Variant&) {}

  static int not_offered() {
    return caught(0, []() -> int { dom_fail(E_NOTIMPL); });
  }

 private:
  // Gives the new node no namespace; only createNode passes one.
  xmlNodePtr create(int type, const char* name, const char* data = nullptr) {
    return dom_create(this->doc(), type, utf8_from_narrow(name), std::string(), utf8_from_narrow(data));
  }
  // Any value but VARIANT_FALSE turns the flag on, so a caller's 1 is accepted and reads back as
  // -1.
  static int set(bool& flag, VARIANT_BOOL on) {
    flag = on != VARIANT_FALSE;
    return 1;
  }
  void append_indent(int count, J7XmlDomNode* node) {
    if (node == nullptr) return;
    // A negative count has to become 0 before it is a size_t, or it would ask for a huge string. A
    // count of 4 gives a line feed and four spaces.
    const std::string text = "\n" + std::string(count > 0 ? static_cast<std::size_t>(count) : 0, ' ');
    Own<J7XmlText> indent(this->createTextNode(text.c_str()));
    if (indent) node->appendChild(indent->iface());
  }
};

class DocumentImpl final : public DocumentObject<J7XmlDocument, false> {
 public:
  using DocumentObject::DocumentObject;

  // Nothing is written and 0 is returned until load has been given a name. The name is kept in the
  // code page SaveTo expects.
  int Save() override { return file_name_.empty() ? 0 : SaveTo(file_name_.c_str()); }

  plat::Variant get_schemas() override {
    return caught(plat::Variant(), []() -> plat::Variant { dom_fail(E_NOTIMPL); });
  }
  int putref_schemas(plat::Variant) override { return not_offered(); }
  J7XmlParseError* validate() override {
    return caught<J7XmlParseError*>(nullptr, []() -> J7XmlParseError* { dom_fail(E_NOTIMPL); });
  }
  int setProperty(const char* name, plat::Variant value) override {
    return caught(0, [&] {
      const std::string property = utf8_from_narrow(name);
      const std::string text = utf8_from_variant(value);
      if (property == "SelectionLanguage") {
        // Only checked, not stored, as getProperty has one fixed answer.
        if (text != "XPath") dom_fail(E_NOTIMPL);  // XPath is the one language here
      } else if (property == "SelectionNamespaces") {
        // dom_select parses the same string at each query, so a malformed one is refused here and
        // the old value stays. "xmlns:a='urn:x'" passes, "a='urn:x'" does not, and an empty text
        // clears the prefixes.
        if (!dom_namespaces_valid(text)) dom_fail(E_INVALIDARG);
        state().selection_namespaces = text;
      } else {
        dom_fail(E_INVALIDARG);
      }
      return 1;
    });
  }
  plat::Variant getProperty(const char* name) override {
    return caught(plat::Variant(), [&] {
      const std::string property = utf8_from_narrow(name);
      if (property == "SelectionLanguage") return plat::Variant::from_utf8("XPath");
      if (property == "SelectionNamespaces") return plat::Variant::from_utf8(state().selection_namespaces);
      dom_fail(E_INVALIDARG);
    });
  }

 protected:
  // The name is remembered in the program's code page, whether or not the file loaded.
  void loaded_from(const plat::Variant& source) override {
    // load has already refused sources that are not strings. A null BSTR is a valid empty string,
    // and the length comes from SysStringLen rather than from a search for a terminator.
    BSTR name = source.bstr();
    file_name_ = name != nullptr ? plat::utf16_to_cp1251(std::u16string_view(name, SysStringLen(name))) : std::string();
  }

 private:
  std::string file_name_;
};

// Keeps the empty loaded_from, so a load through the owner document replaces the shared tree but
// not the file name a DocumentImpl remembers.
class OwnerDocumentImpl final : public DocumentObject<J7XmlOwnerDocument, true> {
 public:
  using DocumentObject::DocumentObject;
};

}  // namespace

J7XmlOwnerDocument* make_owner_document(xmlDocPtr doc) {
  NodeRef ref(as_node(doc));
  return new OwnerDocumentImpl(std::move(ref));
}

// Uses reported, not caught, so a failure to make the document reaches the caller instead of
// becoming a null pointer.
J7XmlDocument* new_document() {
  return reported([] {
    NodeRef ref(as_node(dom_new_document()));
    return new DocumentImpl(std::move(ref));
  });
}

}  // namespace marklo
