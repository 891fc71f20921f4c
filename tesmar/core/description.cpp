/*
 * Loads an XML project description and answers lookups and edits on the elements directly below
 * its document element. A load must succeed first, since lookups start from the root node it
 * stores; without one they come back empty. Edits change the document in memory, and only a save
 * writes them to disk. The reader at the end runs a load and a fixed series of lookups in one go,
 * turning a thrown COM error into a false result.
 */
#include "tesmar/core/description.h"

#include "marklo/xml_parse_error.h"
#include "platform/libraries/export.h"
#include "tesmar/core/project.h"
#include "tesmar/core/xml.h"

namespace tesmar {

// An empty root means nothing is loaded. The lookups test for that here, so the public methods
// need not.
struct DescriptionDocument::Impl {
  CXMLDOMDocument2 doc;
  CXMLDOMNode root;

  // The child of the document element of that name; empty when none.
  CXMLDOMNode child(const std::string& name) const {
    return root.GetInterfacePtr() ? root.XmlSelectSingleNode(name) : CXMLDOMNode();
  }

  // Nodes are not filtered by type, so an index counts whatever child nodes the element has. A
  // missing element and a childless one both give an empty vector.
  std::vector<CXMLDOMNode> children(const std::string& name) const {
    std::vector<CXMLDOMNode> out;
    const CXMLDOMNode parent = child(name);
    if (!parent.GetInterfacePtr()) return out;
    const CXMLDOMNodeList list = parent.XmlChildNodes();
    const long n = list.XmlNodeListLength();
    for (long i = 0; i < n; ++i) out.push_back(list.XmlNodeListItem(i));
    return out;
  }
};

DescriptionDocument::DescriptionDocument() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
DescriptionDocument::~DescriptionDocument() = default;

bool DescriptionDocument::load(const std::string& path, std::string* error) {
  // Dropped before the open, so after a failed load no lookup can reach the previous document's
  // nodes.
  impl_->root = CXMLDOMNode();
  XmlCreateDocument(impl_->doc);
  if (!impl_->doc.XmlDocumentOpen(plat::Variant::from_text(plat::cp1251_to_utf16(path)))) {
    if (error) {
      const plat::Owned<J7XmlParseError> why(impl_->doc.GetInterfacePtr()->get_parseError());
      *error = why ? xml_detail::take_text(why->get_reason()) : std::string();
      // With no reason from the parser, the path serves as the message.
      if (error->empty()) *error = path;
    }
    return false;
  }
  // In a project description the last child of the document is its element.
  impl_->root = impl_->doc.XmlLastChild();
  return impl_->root.GetInterfacePtr() != nullptr;
}

bool DescriptionDocument::save(const std::string& path) {
  return impl_->doc.GetInterfacePtr() && impl_->doc.XmlSaveToFile(path) == 1;
}

bool DescriptionDocument::has(const std::string& element) const {
  return impl_->child(element).GetInterfacePtr() != nullptr;
}

std::string DescriptionDocument::text(const std::string& element) const {
  const CXMLDOMNode node = impl_->child(element);
  return node.GetInterfacePtr() ? node.XmlNodeText() : std::string();
}

std::vector<std::string> DescriptionDocument::child_names(const std::string& element) const {
  std::vector<std::string> out;
  for (const CXMLDOMNode& node : impl_->children(element)) out.push_back(node.XmlNodeName());
  return out;
}

std::vector<std::string> DescriptionDocument::child_texts(const std::string& element) const {
  std::vector<std::string> out;
  for (const CXMLDOMNode& node : impl_->children(element)) out.push_back(node.XmlNodeText());
  return out;
}

bool DescriptionDocument::set_child_text(const std::string& element, int index, const std::string& text) {
  const std::vector<CXMLDOMNode> nodes = impl_->children(element);
  // With three children, indexes 0 to 2 pass and 3 returns false.
  if (index < 0 || static_cast<std::size_t>(index) >= nodes.size()) return false;
  nodes[static_cast<std::size_t>(index)].XmlPutText(text);
  return true;
}

bool DescriptionDocument::set_text(const std::string& element, const std::string& text) {
  const CXMLDOMNode node = impl_->child(element);
  if (!node.GetInterfacePtr()) return false;
  node.XmlPutText(text);
  return true;
}

std::string DescriptionDocument::root_name() const {
  return impl_->root.GetInterfacePtr() ? impl_->root.XmlNodeName() : std::string();
}

// The result counts in the same list that set_child_text and remove_child index, so it can be
// passed to them until the children change. For texts "a", "b", "b", searching "b" gives 1.
int DescriptionDocument::find_child(const std::string& element, const std::string& text) const {
  const std::vector<CXMLDOMNode> nodes = impl_->children(element);
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].XmlNodeText() == text) return static_cast<int>(i);
  return -1;
}

bool DescriptionDocument::remove_child(const std::string& element, int index) {
  const std::vector<CXMLDOMNode> nodes = impl_->children(element);
  if (index < 0 || static_cast<std::size_t>(index) >= nodes.size()) return false;
  impl_->child(element).XmlRemoveChild(nodes[static_cast<std::size_t>(index)]);
  return true;
}

bool DescriptionDocument::append_module(const std::string& text, bool set_module) {
  const CXMLDOMNode modules = impl_->child("MODULS");
  if (!modules.GetInterfacePtr()) return false;
  const CXMLDOMElement item = impl_->doc.XmlCreateElement("Item");
  item.XmlPutText(text);
  // Order matters: each call appends at the end of MODULS, so this indent has to come before the
  // item and the next one after it.
  if (set_module) impl_->doc.XmlAppendIndent(2, modules);
  modules.XmlAppendChild(item);
  if (set_module) impl_->doc.XmlAppendIndent(1, modules);
  else impl_->doc.XmlAppendIndent(2, modules);
  return true;
}

// The has_ flags tell a missing element from an empty one, as both give empty text. When the load
// fails, out is left untouched.
bool read_project_description(const std::string& path, ProjectDescription& out, std::string* error) {
  return CatchComException([&] {
           DescriptionDocument doc;
           if (!doc.load(path, error)) return 0;
           out.has_language = doc.has("LANG");
           out.language = doc.text("LANG");
           out.has_main_module = doc.has("MAIN_MODULS");
           out.main_module = doc.text("MAIN_MODULS");
           out.has_function = doc.has("MAIN_FUNC");
           out.main_function = doc.text("MAIN_FUNC");
           out.has_parameters = doc.has("MAIN_PARAM");
           out.main_parameters = doc.text("MAIN_PARAM");
           out.has_modules = doc.has("MODULS");
           out.modules = doc.child_texts("MODULS");
           return 1;
         }) == 1;
}

}  // namespace tesmar
