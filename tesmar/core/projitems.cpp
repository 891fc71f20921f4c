/*
 * Turns a project description (XML) or a module set (the VSCR table of a database) into plain
 * lists for the project pane, edits descriptions and creates new projects, sets and script files.
 * Edits of a description share one path: load the file, change the document in memory, save it if
 * the change succeeded. XML work runs inside CatchComException with a body that returns 1 for
 * success, so a caught failure comes out as false or an unfilled tree. Calls share no state; each
 * opens what it needs from the path it is given.
 */
#include "tesmar/core/projitems.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/description.h"
#include "tesmar/core/store.h"
#include "tesmar/core/store_db.h"
#include "tesmar/core/xml.h"

namespace tesmar {

namespace {

// The only line of a set's list when the set holds no modules.
const char* const kNoModulesLine = "В указанной базе отсутстывуют модули!";

// Converts in two steps, Windows-1251 to UTF-8 and then to the platform's form. It serves the file
// system calls here; the database and XML calls take the path unconverted.
std::string native_path(const std::string& path) { return plat::path_to_native(plat::cp1251_to_utf8(path)); }

// Walks a query's rows from the first; the body sees each row in turn.
template <class F>
void for_each_row(const Query& q, F&& body) {
  // Next is called before the second and later rows, not before the first, because a fresh query
  // already stands on its first row. Three rows give body, Next, body, Next, body; an empty query
  // runs nothing.
  for (int r = 0; r < q.rows(); ++r) {
    // A failed move ends the walk, so the same row is not read twice; rows seen so far are kept.
    if (r > 0 && ado().VRS_Next(q.get()) != 1) break;
    body();
  }
}

}  // namespace

// The "no modules" line stands for an empty or failed query, not for an empty match: a set with
// nothing but JScript modules asked for VBScript gives an empty list.
std::vector<std::string> ListSetModulesFor(const std::string& set_path, int language) {
  std::vector<std::string> out;
  const Database db(set_path);
  if (!db) return out;
  const Query q(db, "SELECT VSCRName,VSCRLang FROM VSCR");
  if (!q || q.rows() == 0) {
    out.emplace_back(kNoModulesLine);
    return out;
  }
  // A language other than these two leaves wanted null, and then no row matches.
  const char* wanted = language == kLangVBScript ? "VBScript" : language == kLangJScript ? "JScript" : nullptr;
  for_each_row(q, [&] {
    if (wanted && TextField(q, 1) == wanted) out.push_back(TextField(q, 0));
  });
  return out;
}

PaneTree ReadPaneTree(int kind, const std::string& path, int language) {
  PaneTree tree;
  if (kind == 2) {
    CatchComException([&] {
      DescriptionDocument doc;
      if (!doc.load(path)) return 0;
      // The root text is set before MODULS is looked for, so a description without MODULS returns
      // a root text with filled false.
      tree.root = "Проект: " + doc.root_name() + ": " + path;
      tree.filled = doc.has("MODULS");
      // The image follows the project's language, not the module's own: language 1 gives 1 for
      // each item, another language gives 2.
      for (const std::string& text : doc.child_texts("MODULS"))
        tree.items.push_back({text, language == kLangVBScript ? 1 : 2});
      return 1;
    });
    if (!tree.filled) tree.items.clear();
    return tree;
  }
  if (kind != 1) return tree;
  const Database db(path);
  if (!db) return tree;
  const Query q(db, "SELECT * FROM VSCR");
  if (!q) return tree;
  tree.filled = true;
  tree.root = "Сборка: " + path;
  // Columns go by their place in the table: 1 is the name, 3 the language. An empty set still
  // counts as filled, with no items.
  for_each_row(q, [&] { tree.items.push_back({TextField(q, 1), TextField(q, 3) == "VBScript" ? 3 : 4}); });
  return tree;
}

ModuleFileKind module_file_kind(const std::string& path) {
  // Separators are unified first so that a dot in a folder name, as in "a.js\readme", is not taken
  // for the extension. Replacing bytes is sound because Windows-1251 has one byte per character.
  std::string unified = path;
  for (char& c : unified)
    if (c == '\\') c = '/';
  const std::string_view ext = plat::path_extension(unified);
  if (ext == ".vbs") return ModuleFileKind::vbs;
  if (ext == ".js") return ModuleFileKind::js;
  if (ext == ".mdb") return ModuleFileKind::module_set;
  return ModuleFileKind::other;
}

namespace {

// Loads the description, lets the change run, saves when it says so.
bool change_description(const std::string& path, const std::function<bool(DescriptionDocument&)>& change) {
  return CatchComException([&] {
           DescriptionDocument doc;
           // When the change answers false nothing is saved, so the file on disk stays as it was.
           if (!doc.load(path) || !change(doc)) return 0;
           return doc.save(path) ? 1 : 0;
         }) == 1;
}

}  // namespace

bool AddProjectModule(const std::string& description, const std::string& reference, bool set_module) {
  return change_description(description,
                            [&](DescriptionDocument& doc) { return doc.append_module(reference, set_module); });
}

// Entries may repeat; one call takes out one of them.
bool RemoveProjectModule(const std::string& description, const std::string& reference) {
  return change_description(description, [&](DescriptionDocument& doc) {
    return doc.remove_child("MODULS", doc.find_child("MODULS", reference));
  });
}

bool RepointProjectModule(const std::string& description, const std::string& old_reference,
                          const std::string& new_reference) {
  return change_description(description, [&](DescriptionDocument& doc) {
    // The text is replaced in place, which keeps the module's position in the list; removing and
    // appending would move it to the end.
    return doc.set_child_text("MODULS", doc.find_child("MODULS", old_reference), new_reference);
  });
}

bool IsXmlName(const std::string& name) {
  if (name.empty()) return false;
  // In Windows-1251 the bytes from 0xC0 up are the Cyrillic letters, and 0xA8 and 0xB8 are the
  // capital and small Ё. The unsigned parameter matters: isalpha is undefined for negative values.
  const auto letter = [](unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0xC0 || c == 0xA8 || c == 0xB8; };
  if (!letter(static_cast<unsigned char>(name[0]))) return false;
  for (unsigned char c : name)
    if (!letter(c) && !std::isdigit(c) && c != '-' && c != '.') return false;
  // Names starting with "xml" in any case are reserved.
  return !(name.size() >= 3 && plat::cp1251_equal_nocase(name.substr(0, 3), "xml"));
}

// Expects a name that IsXmlName accepts, since it becomes the root element's tag.
bool CreateProjectSkeleton(const std::string& path, const std::string& name, const std::string& language) {
  return CatchComException([&] {
           CXMLDOMDocument2 doc;
           XmlCreateDocument(doc);
           doc.XmlAppendChild(
               doc.XmlCreateProcessingInstruction("xml", "version='1.0' encoding='Windows-1251'"));
           doc.XmlAppendChild(doc.XmlCreateComment("Created Tesmar Application"));
           const CXMLDOMElement root = doc.XmlCreateElement(name);
           doc.XmlAppendChild(root);
           const auto child = [&](const CXMLDOMElement& parent, int depth, const char* tag, const char* text) {
             // The indent goes in before the element, so each child starts on its own line.
             doc.XmlAppendIndent(depth, parent);
             const CXMLDOMElement e = doc.XmlCreateElement(tag);
             if (*text) e.XmlPutText(text);
             parent.XmlAppendChild(e);
             return e;
           };
           child(root, 1, "SIGN", "Tesmar V1.0");
           child(root, 1, "LANG", language == "VBScript" ? "VBScript" : "JScript");
           // The empty elements are needed later: without MODULS the pane is not filled and
           // AddProjectModule fails.
           for (const char* tag : {"MAIN_MODULS", "MAIN_FUNC", "MAIN_PARAM", "MODULS"}) child(root, 1, tag, "");
           const CXMLDOMElement compiled = child(root, 1, "MAIN_COMPILED", "");
           for (const char* tag : {"DATE_COMPILED", "KEY_COMPILED", "TEXT_COMPILED"}) child(compiled, 2, tag, "");
           // Puts the closing tag of MAIN_COMPILED on its own line, one level deep.
           doc.XmlAppendIndent(1, compiled);
           return doc.XmlSaveToFile(path);
         }) == 1;
}

bool CreateModuleSetFile(const std::string& path) {
  if (!PathExists(path)) return CreateScriptDatabase(path) != 0;
  if (HasScriptTable(path)) return true;
  return CreateScriptTable(path) != 0;
}

const std::string& ScriptFileTemplate(bool jscript) {
  static const std::string vbs = "Sub YouFunc()\r\n\r\n\r\nEnd Sub";
  static const std::string js = "function YouFunc()\r\n{\r\n\t return \r\n}";
  return jscript ? js : vbs;
}

bool CreateScriptFile(const std::string& path, bool jscript) {
  // Binary mode keeps the template's CR LF as written; an existing file is emptied first.
  std::ofstream out(native_path(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << ScriptFileTemplate(jscript);
  // Flushing here brings a late write error into the result.
  return static_cast<bool>(out.flush());
}

bool PathExists(const std::string& path) {
  std::error_code error;
  // The error_code form does not throw; a path that cannot be examined counts as absent.
  return std::filesystem::exists(native_path(path), error);
}

}  // namespace tesmar
