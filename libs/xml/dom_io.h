// Documents in and out: loading a file or a text into a document, saving it,
// the markup of a node, and XPath selection.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace marklo {

// Loads the document from a file (a UTF-8 path in the file system's form) or
// from a text (UTF-8; an encoding that the text declares is ignored). On
// success the document's tree is the one read, the declaration a processing
// instruction "xml" in front, and the document state's last error is cleared;
// otherwise the tree is empty and the last error says why. Neither is a
// failure: only running out of memory throws.
bool dom_load_file(xmlDocPtr doc, const std::string& path, const std::string& url);
bool dom_load_text(xmlDocPtr doc, const std::string& utf8);

// The document's bytes as saving writes them: in the encoding that its
// declaration names, UTF-8 without one. XML_E_ENCODING for an encoding
// unknown here.
std::string dom_document_bytes(xmlDocPtr doc);
// Writes those bytes through a temporary file, so that a failed write leaves
// the file as it was; a Windows error number (HRESULT_FROM_WIN32) when that
// fails. The write passes the fault point "marklo.save" first.
void dom_save_file(xmlDocPtr doc, const std::string& path);

// The markup of a node, UTF-8.
std::string dom_xml(xmlNodePtr node);

// The nodes an XPath 1.0 expression selects from context, in document order.
// `namespaces` are the prefixes the expression may use ("xmlns:p='uri' ...").
// XML_E_XPATH when the expression is rejected, XML_E_NOT_NODES when it gives
// something other than nodes, E_INVALIDARG when the prefixes are malformed.
std::vector<xmlNodePtr> dom_select(xmlNodePtr context, const std::string& expression,
                                   const std::string& namespaces);
// Whether a SelectionNamespaces text is well formed.
bool dom_namespaces_valid(const std::string& namespaces);

}  // namespace marklo
