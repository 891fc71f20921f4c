#include "tesmar/core/description.h"

#include "marklo/xml_document.h"
#include "marklo/xml_node.h"
#include "marklo/xml_node_list.h"
#include "marklo/xml_parse_error.h"
#include "platform/libraries/dynlib.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "tesmar/core/project.h"

namespace tesmar {

namespace {

// The document library, bound on first use and kept.
New_DOMDocumentFn document_factory() {
  static const New_DOMDocumentFn factory = [] {
    static const plat::DynLib lib = plat::DynLib::load("Marklo.dll");
    return lib.function<New_DOMDocumentFn>("New_DOMDocument");
  }();
  return factory;
}

std::string narrow(BSTR text) {
  std::string out = plat::utf16_to_cp1251(std::u16string_view(text ? text : u"", SysStringLen(text)));
  SysFreeString(text);
  return out;
}

plat::Variant path_variant(const std::string& path) {
  return plat::Variant::from_text(plat::cp1251_to_utf16(path));
}

}  // namespace

struct DescriptionDocument::Impl {
  plat::Owned<J7XmlDocument> doc;
  plat::Owned<J7XmlNode> root;

  // The element child of the document element of that name; null when none.
  plat::Owned<J7XmlNode> child(const std::string& name) const {
    if (!root) return nullptr;
    return plat::Owned<J7XmlNode>(root->selectSingleNode(name.c_str()));
  }

  std::vector<plat::Owned<J7XmlNode>> children(const std::string& name) const {
    std::vector<plat::Owned<J7XmlNode>> out;
    const plat::Owned<J7XmlNode> parent = child(name);
    if (!parent) return out;
    const plat::Owned<J7XmlNodeList> list(parent->get_childNodes());
    if (!list) return out;
    const int n = list->get_length();
    for (int i = 0; i < n; ++i) out.emplace_back(list->get_item(i));
    return out;
  }
};

DescriptionDocument::DescriptionDocument() : impl_(std::make_unique<Impl>()) {}
DescriptionDocument::~DescriptionDocument() = default;

bool DescriptionDocument::load(const std::string& path, std::string* error) {
  const New_DOMDocumentFn factory = document_factory();
  if (factory == nullptr) {
    if (error) *error = "Cant't find " + plat::shared_object_name("Marklo.dll") + "!";
    return false;
  }
  impl_->root.reset();
  impl_->doc.reset(factory());
  if (!impl_->doc) return false;
  if (impl_->doc->load(path_variant(path)) == 0) {
    if (error) {
      const plat::Owned<J7XmlParseError> why(impl_->doc->get_parseError());
      *error = why ? narrow(why->get_reason()) : std::string();
      if (error->empty()) *error = path;
    }
    return false;
  }
  // In a project description the last child of the document is its element.
  impl_->root.reset(impl_->doc->get_lastChild());
  return impl_->root != nullptr;
}

bool DescriptionDocument::save(const std::string& path) {
  return impl_->doc && impl_->doc->save(path_variant(path)) == 1;
}

bool DescriptionDocument::has(const std::string& element) const { return impl_->child(element) != nullptr; }

std::string DescriptionDocument::text(const std::string& element) const {
  const plat::Owned<J7XmlNode> node = impl_->child(element);
  return node ? narrow(node->get_text()) : std::string();
}

std::vector<std::string> DescriptionDocument::child_names(const std::string& element) const {
  std::vector<std::string> out;
  for (const auto& node : impl_->children(element)) out.push_back(node ? narrow(node->get_nodeName()) : "");
  return out;
}

std::vector<std::string> DescriptionDocument::child_texts(const std::string& element) const {
  std::vector<std::string> out;
  for (const auto& node : impl_->children(element)) out.push_back(node ? narrow(node->get_text()) : "");
  return out;
}

bool DescriptionDocument::set_child_text(const std::string& element, int index, const std::string& text) {
  auto nodes = impl_->children(element);
  if (index < 0 || static_cast<std::size_t>(index) >= nodes.size() || !nodes[static_cast<std::size_t>(index)])
    return false;
  return nodes[static_cast<std::size_t>(index)]->put_text(text.c_str()) == 1;
}

bool read_project_description(const std::string& path, ProjectDescription& out, std::string* error) {
  DescriptionDocument doc;
  if (!doc.load(path, error)) return false;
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
  return true;
}

}  // namespace tesmar
