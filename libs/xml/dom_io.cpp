#include "libs/xml/dom_io.h"

#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "libs/xml/dom_tree.h"
#include "libs/xml/xml_error.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"

namespace marklo {
namespace {

struct LibxmlFree {
  void operator()(xmlParserCtxtPtr p) const { xmlFreeParserCtxt(p); }
  void operator()(xmlDocPtr p) const { xmlFreeDoc(p); }
  void operator()(xmlValidCtxtPtr p) const { xmlFreeValidCtxt(p); }
  void operator()(xmlBufferPtr p) const { xmlBufferFree(p); }
  void operator()(xmlXPathContextPtr p) const { xmlXPathFreeContext(p); }
  void operator()(xmlXPathObjectPtr p) const { xmlXPathFreeObject(p); }
};
template <typename T>
using Owned = std::unique_ptr<std::remove_pointer_t<T>, LibxmlFree>;

// Malformed text: the parser's error number in the range the codes of XML
// parsers use.
constexpr std::uint32_t kParseErrorBase = 0xC00CE000u;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The first error of a parse or a validation.
struct FirstError {
  bool set = false;
  int code = 0;
  std::string message;
  int line = 0;
  int column = 0;

  void take(const xmlError* e) {
    if (set || e == nullptr || e->level < XML_ERR_ERROR) return;
    set = true;
    code = e->code;
    message = std::string(trimmed(e->message != nullptr ? e->message : ""));
    line = e->line;
    column = e->int2;
  }
};

void parse_error_seen(void* user, xmlErrorPtr e) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(user);
  static_cast<FirstError*>(ctxt->_private)->take(e);
}

// The validator reports through a printf-like callback; the error itself is
// the library's last one at that moment.
void validity_error_seen(void* user, const char*, ...) { static_cast<FirstError*>(user)->take(xmlGetLastError()); }

// Where a load failed, as the document's parse error tells it.
ParseErrorInfo parse_error_info(const FirstError& e, const std::string& source, const std::string& url) {
  ParseErrorInfo info;
  info.code = static_cast<std::int32_t>(kParseErrorBase + static_cast<std::uint32_t>(e.code));
  info.url = url;
  info.reason = e.message;
  info.line = e.line;
  info.linepos = e.column;
  std::size_t start = 0;
  for (int line = 1; line < e.line && start != std::string::npos; ++line) {
    start = source.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos || e.line < 1) return info;
  const std::size_t end = source.find_first_of("\r\n", start);
  const std::string text = source.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // The line as the file holds it: UTF-8 when it reads as such, else Windows-1251.
  info.src_text = xmlCheckUTF8(xml_chars(text)) ? text : plat::cp1251_to_utf8(text);
  info.filepos = static_cast<int>(start) + (e.column > 0 ? e.column - 1 : 0);
  return info;
}

void failed_load(xmlDocPtr doc, ParseErrorInfo info) {
  dom_remove_all_children(as_node(doc));
  DocState& state = dom_state(doc);
  state.url.clear();
  state.last_error = std::move(info);
}

// The data of the declaration the text starts with; nothing without one.
std::optional<std::string> declaration_data(const std::string& source, xmlDocPtr parsed) {
  if (parsed->standalone == -1) return std::nullopt;
  const std::size_t at = source.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (source.compare(at, 5, "<?xml") == 0) {
    const std::size_t end = source.find("?>", at + 5);
    if (end != std::string::npos) return std::string(trimmed(std::string_view(source).substr(at + 5, end - at - 5)));
  }
  // A text that is not ASCII at heart (UTF-16): as the parser read it.
  auto field = [](const xmlChar* s) { return std::string(s != nullptr ? reinterpret_cast<const char*>(s) : ""); };
  std::string data = "version=\"" + (parsed->version != nullptr ? field(parsed->version) : "1.0") + "\"";
  if (parsed->encoding != nullptr) data += " encoding=\"" + field(parsed->encoding) + "\"";
  if (parsed->standalone >= 0) data += parsed->standalone ? " standalone=\"yes\"" : " standalone=\"no\"";
  return data;
}

// ---- files from outside

struct FileBytes {
  std::optional<std::string> bytes;
  HRESULT error = S_OK;  // when there are none
};

// A regular file of at most kMaxDocumentBytes, whole; never a folder, device or FIFO.
FileBytes read_regular_file(const std::string& path) {
  plat::ReadFailure why = plat::ReadFailure::none;
  std::optional<std::string> bytes = plat::read_file(path, kMaxDocumentBytes, &why);
  switch (why) {
    case plat::ReadFailure::none: return {std::move(bytes), S_OK};
    case plat::ReadFailure::not_regular: return {std::nullopt, XML_E_NOT_FILE};
    case plat::ReadFailure::too_large: return {std::nullopt, XML_E_TOO_LARGE};
    case plat::ReadFailure::system: break;
  }
  return {std::nullopt, HRESULT_FROM_WIN32(plat::win_last_error())};
}

// The local file an outside entity names: a path, or a file: URL. Nothing
// for any other scheme.
std::optional<std::string> local_file(std::string_view url) {
  if (url.compare(0, 16, "file://localhost") == 0) url.remove_prefix(16);
  else if (url.compare(0, 7, "file://") == 0) url.remove_prefix(7);
  else if (url.compare(0, 5, "file:") == 0) url.remove_prefix(5);
  else if (const std::size_t colon = url.find(':'); colon != std::string_view::npos && url.find('/') > colon)
    return std::nullopt;  // http:, ftp: and the like
  if (url.empty()) return std::nullopt;
  return std::string(url);
}

// The state of the document being loaded on this thread; outside entities are
// read only for it, and only when it resolves externals.
thread_local const DocState* t_loading = nullptr;
xmlExternalEntityLoader g_other_loader = nullptr;

// libxml2 reads every outside entity and DTD through this one loader.
xmlParserInputPtr outside_entity(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (t_loading == nullptr) return g_other_loader(url, id, ctxt);  // not one of our documents
  if (!t_loading->resolve_externals || url == nullptr) return nullptr;
  const std::optional<std::string> path = local_file(url);
  if (!path) return nullptr;
  FileBytes file = read_regular_file(*path);
  if (!file.bytes && file.error == HRESULT_FROM_WIN32(plat::kErrorFileNotFound)) {
    // Names resolved against a base come escaped as URLs.
    if (char* plain = xmlURIUnescapeString(path->c_str(), 0, nullptr)) {
      file = read_regular_file(plain);
      xmlFree(plain);
    }
  }
  if (!file.bytes) return nullptr;
  const int size = static_cast<int>(file.bytes->size());
  xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateMem(file.bytes->data(), size, XML_CHAR_ENCODING_NONE);
  if (buffer == nullptr) return nullptr;
  xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
  if (input == nullptr) {
    xmlFreeParserInputBuffer(buffer);
    return nullptr;
  }
  // The base of the names in it.
  input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(url)));
  return input;
}

// Marks the document whose load runs on this thread, while it runs.
class Loading {
 public:
  explicit Loading(const DocState& state) {
    static std::once_flag hooked;
    std::call_once(hooked, [] {
      g_other_loader = xmlGetExternalEntityLoader();
      xmlSetExternalEntityLoader(outside_entity);
    });
    previous_ = std::exchange(t_loading, &state);
  }
  ~Loading() { t_loading = previous_; }
  Loading(const Loading&) = delete;
  Loading& operator=(const Loading&) = delete;

 private:
  const DocState* previous_;
};

void note_outside_part(void* entity, void* found, const xmlChar*) {
  if (static_cast<xmlEntityPtr>(entity)->etype == XML_EXTERNAL_PARAMETER_ENTITY) *static_cast<bool*>(found) = true;
}

// Whether the DTD has outside parts, which are not read without resolveExternals.
bool dtd_has_outside_parts(xmlDocPtr parsed) {
  const xmlDtdPtr dtd = parsed->intSubset;
  if (dtd == nullptr) return false;
  if (dtd->SystemID != nullptr || dtd->ExternalID != nullptr) return true;
  bool found = false;
  if (dtd->pentities != nullptr) xmlHashScan(static_cast<xmlHashTablePtr>(dtd->pentities), note_outside_part, &found);
  return found;
}

bool load(xmlDocPtr doc, const std::string& source, const std::string& url, bool text) {
  DocState& state = dom_state(doc);
  const Loading loading(state);
  Owned<xmlParserCtxtPtr> ctxt(xmlNewParserCtxt());
  if (!ctxt) dom_fail(E_OUTOFMEMORY);
  FirstError first;
  ctxt->_private = &first;
  ctxt->sax->serror = parse_error_seen;
  int options = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_BIG_LINES | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (state.resolve_externals) options |= XML_PARSE_NOENT | XML_PARSE_DTDLOAD;
  if (text) options |= XML_PARSE_IGNORE_ENC;
  Owned<xmlDocPtr> parsed(xmlCtxtReadMemory(ctxt.get(), source.data(), static_cast<int>(source.size()),
                                            url.empty() ? nullptr : url.c_str(), text ? "UTF-8" : nullptr, options));
  if (!parsed) {
    first.take(xmlCtxtGetLastError(ctxt.get()));
    failed_load(doc, parse_error_info(first, source, url));
    return false;
  }
  // Without the outside parts of its DTD a document cannot be validated.
  const bool whole_dtd = state.resolve_externals || !dtd_has_outside_parts(parsed.get());
  if (state.validate_on_parse && whole_dtd && (parsed->intSubset != nullptr || parsed->extSubset != nullptr)) {
    Owned<xmlValidCtxtPtr> valid(xmlNewValidCtxt());
    if (!valid) dom_fail(E_OUTOFMEMORY);
    valid->userData = &first;
    valid->error = validity_error_seen;
    valid->warning = nullptr;
    if (xmlValidateDocument(valid.get(), parsed.get()) != 1) {
      first.take(xmlGetLastError());
      failed_load(doc, parse_error_info(first, source, url));
      return false;
    }
  }
  if (!state.preserve_white_space) dom_drop_blank_texts(parsed.get());

  xmlNodePtr declaration = nullptr;
  if (auto data = declaration_data(source, parsed.get())) {
    declaration = xmlNewDocPI(doc, reinterpret_cast<const xmlChar*>("xml"), data->empty() ? nullptr : xml_chars(*data));
    if (declaration == nullptr) dom_fail(E_OUTOFMEMORY);
  }
  dom_take_tree(doc, parsed.get());
  if (declaration != nullptr) dom_insert(as_node(doc), declaration, doc->children);
  state.url = url;
  state.last_error = ParseErrorInfo();
  return true;
}

// A pseudo-attribute of the declaration's data (name="value" or name='value').
std::string pseudo_attribute(std::string_view data, std::string_view name) {
  for (std::size_t at = data.find(name); at != std::string_view::npos; at = data.find(name, at + 1)) {
    if (at > 0 && !is_blank(data[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < data.size() && is_blank(data[i])) ++i;
    if (i >= data.size() || data[i] != '=') continue;
    ++i;
    while (i < data.size() && is_blank(data[i])) ++i;
    if (i >= data.size() || (data[i] != '"' && data[i] != '\'')) continue;
    const std::size_t end = data.find(data[i], i + 1);
    if (end != std::string_view::npos) return std::string(data.substr(i + 1, end - i - 1));
  }
  return std::string();
}

// The document's children, each followed by a line feed, in `encoding`; no
// declaration besides the document's own.
std::string serialize(xmlDocPtr doc, const char* encoding) {
  Owned<xmlBufferPtr> buffer(xmlBufferCreate());
  if (!buffer) dom_fail(E_OUTOFMEMORY);
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer.get(), encoding, XML_SAVE_NO_DECL);
  if (save == nullptr) dom_fail(E_OUTOFMEMORY);
  xmlSaveDoc(save, doc);
  if (xmlSaveClose(save) < 0) dom_fail(E_FAIL);
  return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                     static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

// ---- what a reader makes of saved bytes

// One step of a tree as a reader sees it, in document order: adjacent texts
// are one text, as are adjacent CDATA sections; empty texts are none; the
// declaration is the parser's own.
struct Token {
  int type;  // libxml2's node type; kEnd closes an element
  std::string name, value;
  bool operator==(const Token&) const = default;
};
constexpr int kEnd = -1;

std::string text_of(const xmlChar* s) { return s != nullptr ? reinterpret_cast<const char*>(s) : std::string(); }

// An attribute's value with its entity references marked apart from its text.
std::string attribute_value(xmlNodePtr attr) {
  std::string value;
  for (xmlNodePtr t = attr->children; t != nullptr; t = t->next) {
    if (t->type == XML_ENTITY_REF_NODE)
      value += '\0' + text_of(t->name) + '\0';
    else
      value += text_of(t->content);
  }
  return value;
}

void add_token(std::vector<Token>& out, xmlNodePtr n) {
  switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
      if (n->content == nullptr || n->content[0] == 0) return;
      if (!out.empty() && out.back().type == n->type)
        out.back().value += text_of(n->content);
      else
        out.push_back({n->type, {}, text_of(n->content)});
      return;
    case XML_ELEMENT_NODE:
      out.push_back({n->type, dom_name(n), dom_namespace_uri(n)});
      for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
        auto* attr = reinterpret_cast<xmlNodePtr>(a);
        out.push_back({XML_ATTRIBUTE_NODE, dom_name(attr) + '\0' + dom_namespace_uri(attr), attribute_value(attr)});
      }
      return;
    case XML_DTD_NODE: {
      auto* dtd = reinterpret_cast<xmlDtdPtr>(n);
      out.push_back({n->type, text_of(dtd->name), text_of(dtd->ExternalID) + '\0' + text_of(dtd->SystemID)});
      return;
    }
    case XML_PI_NODE:
      if (!dom_is_declaration(n)) out.push_back({n->type, text_of(n->name), text_of(n->content)});
      return;
    case XML_COMMENT_NODE:
      out.push_back({n->type, {}, text_of(n->content)});
      return;
    case XML_ENTITY_REF_NODE:
      out.push_back({n->type, text_of(n->name), {}});
      return;
    default:
      out.push_back({n->type, {}, {}});
      return;
  }
}

// The document's tokens; iterative, as trees may be deep.
std::vector<Token> tokens_of(xmlDocPtr doc) {
  std::vector<Token> out;
  const xmlNodePtr top = as_node(doc);
  for (xmlNodePtr cur = top->children; cur != nullptr;) {
    add_token(out, cur);
    if (cur->type == XML_ELEMENT_NODE && cur->children != nullptr) {
      cur = cur->children;
      continue;
    }
    if (cur->type == XML_ELEMENT_NODE) out.push_back({kEnd, {}, {}});
    while (cur->next == nullptr && cur->parent != top && cur->parent != nullptr) {
      cur = cur->parent;
      out.push_back({kEnd, {}, {}});
    }
    cur = cur->next;
  }
  return out;
}

// Whether bytes read back as the document they were written from, in the
// encoding they declare or in `encoding`. No outside file is read meanwhile;
// texts may be as long as the document's own.
bool reads_back(xmlDocPtr doc, const std::string& bytes, const char* encoding = nullptr) {
  const DocState reader;
  const Loading loading(reader);
  int options = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (encoding != nullptr) options |= XML_PARSE_IGNORE_ENC;
  Owned<xmlDocPtr> parsed(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, options));
  return parsed && tokens_of(parsed.get()) == tokens_of(doc);
}

void ignore_xpath_error(void*, xmlErrorPtr) {}

// "xmlns:p='uri' xmlns:q=\"uri\"" as pairs; a default namespace (xmlns='uri')
// means nothing to XPath 1.0 and is skipped. False when malformed.
bool parse_namespaces(std::string_view text, std::vector<std::pair<std::string, std::string>>* out) {
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) return true;
    if (text.compare(i, 5, "xmlns") != 0) return false;
    i += 5;
    std::string prefix;
    if (i < text.size() && text[i] == ':') {
      const std::size_t start = ++i;
      while (i < text.size() && text[i] != '=' && !is_blank(text[i])) ++i;
      prefix = std::string(text.substr(start, i - start));
      if (prefix.empty()) return false;
    }
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') return false;
    ++i;
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
    const std::size_t end = text.find(text[i], i + 1);
    if (end == std::string_view::npos) return false;
    if (!prefix.empty() && out != nullptr) out->emplace_back(prefix, std::string(text.substr(i + 1, end - i - 1)));
    i = end + 1;
  }
}

}  // namespace

bool dom_load_file(xmlDocPtr doc, const std::string& path, const std::string& url) {
  const FileBytes file = path.empty() ? FileBytes{std::nullopt, HRESULT_FROM_WIN32(plat::kErrorFileNotFound)}
                                      : read_regular_file(path);
  if (!file.bytes) {
    ParseErrorInfo info;
    info.code = file.error;
    info.url = url;
    // A Windows error number has its text under the number itself.
    const auto bits = static_cast<std::uint32_t>(file.error);
    const auto code = (bits & 0xFFFF0000u) == 0x80070000u ? static_cast<std::int32_t>(bits & 0xFFFFu) : file.error;
    info.reason = plat::cp1251_to_utf8(xml_error_text(code));
    failed_load(doc, std::move(info));
    return false;
  }
  return load(doc, *file.bytes, url, false);
}

bool dom_load_text(xmlDocPtr doc, const std::string& utf8) { return load(doc, utf8, std::string(), true); }

std::string dom_document_bytes(xmlDocPtr doc) {
  std::string encoding = "UTF-8";
  for (xmlNodePtr c = doc->children; c != nullptr; c = c->next) {
    if (!dom_is_declaration(c)) continue;
    std::string named = pseudo_attribute(c->content != nullptr ? reinterpret_cast<const char*>(c->content) : "", "encoding");
    if (!named.empty()) encoding = std::move(named);
    break;
  }
  xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding.c_str());
  if (handler == nullptr) dom_fail(XML_E_ENCODING);
  xmlCharEncCloseFunc(handler);
  return serialize(doc, encoding.c_str());
}

void dom_save_file(xmlDocPtr doc, const std::string& path) {
  const std::string bytes = dom_document_bytes(doc);
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) dom_fail(XML_E_TOO_LARGE);
  // libxml2 writes a character that the encoding lacks as a reference even
  // where none may stand (names, comments, CDATA), and comments and processing
  // instructions as they are: bytes that would read back otherwise are not
  // written. The UTF-8 form tells which of the two it was.
  if (!reads_back(doc, bytes))
    dom_fail(reads_back(doc, serialize(doc, "UTF-8"), "UTF-8") ? XML_E_UNWRITABLE : XML_E_NOT_WELL_FORMED);
  plat::fault_point("marklo.save");
  if (!plat::write_file_atomic(path, bytes)) dom_fail(HRESULT_FROM_WIN32(plat::win_last_error()));
}

std::string dom_xml(xmlNodePtr node) {
  if (node->type == XML_DOCUMENT_NODE) return serialize(reinterpret_cast<xmlDocPtr>(node), "UTF-8");
  Owned<xmlBufferPtr> buffer(xmlBufferCreate());
  if (!buffer) dom_fail(E_OUTOFMEMORY);
  if (xmlNodeDump(buffer.get(), node->doc, node, 0, 0) < 0) dom_fail(E_FAIL);
  std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                  static_cast<std::size_t>(xmlBufferLength(buffer.get())));
  if (node->type == XML_ATTRIBUTE_NODE && !out.empty() && out[0] == ' ') out.erase(0, 1);
  return out;
}

bool dom_namespaces_valid(const std::string& namespaces) { return parse_namespaces(namespaces, nullptr); }

std::vector<xmlNodePtr> dom_select(xmlNodePtr context, const std::string& expression, const std::string& namespaces) {
  std::vector<std::pair<std::string, std::string>> prefixes;
  if (!parse_namespaces(namespaces, &prefixes)) dom_fail(E_INVALIDARG);
  // An expression may take the text of any node of the document.
  dom_check_expansion(as_node(context->doc), true);
  Owned<xmlXPathContextPtr> xpath(xmlXPathNewContext(context->doc));
  if (!xpath) dom_fail(E_OUTOFMEMORY);
  xpath->node = context;
  xpath->error = ignore_xpath_error;
  for (const auto& [prefix, uri] : prefixes)
    if (xmlXPathRegisterNs(xpath.get(), xml_chars(prefix), xml_chars(uri)) != 0) dom_fail(E_INVALIDARG);
  Owned<xmlXPathObjectPtr> result(xmlXPathEval(xml_chars(expression), xpath.get()));
  if (!result) dom_fail(XML_E_XPATH);
  if (result->type != XPATH_NODESET) dom_fail(XML_E_NOT_NODES);
  std::vector<xmlNodePtr> nodes;
  if (xmlNodeSetPtr set = result->nodesetval)
    for (int i = 0; i < set->nodeNr; ++i)
      if (set->nodeTab[i]->type != XML_NAMESPACE_DECL) nodes.push_back(set->nodeTab[i]);
  return nodes;
}

}  // namespace marklo
