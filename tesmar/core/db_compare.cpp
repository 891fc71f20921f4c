/*
 * Carries a list of tables and fields between three forms: the schema of a live database, an XML
 * description file and a check tree. LoadDatabaseSchema or ReadCompareDescription fills the list,
 * BuildCompareTree shows it, TakeCompareChecks brings the user's choice back into Need, and
 * WriteCompareDescription stores it. The source's connection string goes through WithoutPasswords
 * before it is written. The functions that open a database work through ado(), so the database
 * library must be bound first.
 */
#include "tesmar/core/db_compare.h"

#include <algorithm>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/db_grid.h"
#include "tesmar/core/xml.h"

namespace tesmar {
namespace {

// Values of ADO's SchemaEnum for OpenSchema. The field numbers used further down are column
// positions in the rowsets these give.
constexpr int kCompareColumnsSchema = 4;
constexpr int kCompareIndexesSchema = 12;
constexpr int kCompareTablesSchema = 20;

std::string sample_text(CADORecordset* rs, int field) {
  plat::Variant v;
  rs->GetFieldValue(field, v);
  // A value that cannot be turned into text reads as empty, so one odd field does not end the
  // reading of a schema. Only the conversion is covered; an error from GetFieldValue passes
  // through.
  try {
    return ValueText(v);
  } catch (const plat::ComError&) {
    return {};
  }
}

int sample_int(CADORecordset* rs, int field) {
  plat::Variant v;
  rs->GetFieldValue(field, v);
  const auto n = v.to_int32();
  // A value that does not convert to a whole number reads as 0.
  return n ? n.value : 0;
}

// The test is for nonzero and not for 1, since a COM true is -1.
bool sample_true(CADORecordset* rs, int field) { return sample_int(rs, field) != 0; }

// An empty owner means the database did not open; callers test for that before they make a
// recordset.
plat::Owned<CADODataBase> open_sample(const std::string& source) {
  plat::Owned<CADODataBase> db(ado().NewADO_Database());
  if (db && !db->Open(source.c_str(), "", "")) db.reset();
  return db;
}

// Compares the name without outer blanks and without regard to case. PWD and Password match, and
// so does a longer name whose last word is password, such as Jet OLEDB:Database Password.
bool is_password_name(std::string key) {
  while (!key.empty() && key.front() == ' ') key.erase(0, 1);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  std::string lower;
  for (char c : key) lower += static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
  return lower == "pwd" || lower == "password" || (lower.size() > 9 && lower.ends_with(" password")) ||
         lower.ends_with(":database password");
}

// A quoted value may be a connection string of its own ("Extended
// Properties='dBase IV;PWD=x'"): its passwords go too, and the rest is quoted
// again. False when that cannot be done, and the pair must go whole.
bool without_inner_passwords(std::string& part, std::size_t sign) {
  // first and last are the outermost characters of the value that are not blanks. Unless they are
  // two separate, equal quotes there is nothing to unwrap, and the pair stays as it is.
  const std::size_t first = part.find_first_not_of(' ', sign + 1);
  const std::size_t last = part.find_last_not_of(' ');
  if (first == std::string::npos || first == last || (part[first] != '"' && part[first] != '\'') ||
      part[last] != part[first])
    return true;
  const char quote = part[first];
  std::string inner;
  // Takes the quoting off: after a quote the next character is skipped, so a doubled one gives one
  // and a''b becomes a'b.
  for (std::size_t i = first + 1; i < last; ++i) {
    inner += part[i];
    if (part[i] == quote) ++i;
  }
  if (inner.find('=') == std::string::npos) return true;
  // This may lead back here for a deeper level. It comes to an end because each inner text is
  // shorter than its value by at least the two quotes.
  const std::string kept = WithoutPasswords(inner);
  // An inner string with no password keeps its original spelling and is not quoted anew.
  if (kept == inner) return true;
  const std::optional<std::string> quoted = dabrix_quoted(ado().VDB_QuoteValue, kept);
  if (!quoted) return false;
  part = part.substr(0, sign + 1) + *quoted;
  return true;
}

}  // namespace

// Cuts the string at each semicolon outside quotes and rebuilds it from the pairs that may stay:
// Provider=P;PWD=x;Data Source=d gives Provider=P;Data Source=d. Empty pieces are dropped, so a
// doubled semicolon becomes a single one.
std::string WithoutPasswords(const std::string& connection) {
  std::string out;
  std::size_t at = 0;
  while (at <= connection.size()) {
    // A value in quotes may hold ';'.
    std::size_t end = at;
    char quote = 0;
    // A quote opens a quoted value only as the first character other than a blank after the pair's
    // equals sign. In a=it's;b=1 the quote is plain text, and the semicolon still ends the pair.
    const std::size_t eq = connection.find('=', at);
    for (end = at; end < connection.size(); ++end) {
      const char c = connection[end];
      if (quote) {
        if (c == quote && end + 1 < connection.size() && connection[end + 1] == quote) {
          ++end;  // a doubled quote stands for one
        } else if (c == quote) {
          quote = 0;
        }
      } else if ((c == '"' || c == '\'') && eq != std::string::npos && end > eq &&
                 connection.find_first_not_of(' ', eq + 1) == end) {
        quote = c;
      } else if (c == ';') {
        break;
      }
    }
    std::string part = connection.substr(at, end - at);
    const std::size_t sign = part.find('=');
    // The inner check may rewrite part, but it keeps everything up to and including the equals
    // sign, so sign still holds for the test that follows. A pair that could not be quoted again
    // is emptied and then dropped.
    if (sign != std::string::npos && !is_password_name(part.substr(0, sign)) && !without_inner_passwords(part, sign))
      part.clear();
    if (!part.empty() && !(sign != std::string::npos && is_password_name(part.substr(0, sign))))
      out += (out.empty() ? "" : ";") + part;
    if (end >= connection.size()) break;
    at = end + 1;
  }
  // The empty piece after a final semicolon was dropped above, so that semicolon is put back,
  // unless no pair was kept.
  if (!connection.empty() && connection.back() == ';' && !out.empty()) out += ';';
  return out;
}

bool ReadCompareDescription(const std::string& path, CompareDescription& out, std::vector<CBscColumn>& details) {
  CXMLDOMDocument2 doc;
  XmlCreateDocument(doc);
  if (path.empty() || !doc.XmlDocumentOpen(plat::Variant::from_text(plat::cp1251_to_utf16(path)))) return false;
  const CXMLDOMElement root = doc.XmlDocumentElement();
  if (!root.GetInterfacePtr()) return false;
  // From here on a false return leaves details empty, and one for a missing Ver has already
  // replaced out.source.
  details.clear();
  const std::string source = root.XmlGetAttribute("SourceName");
  if (source.empty()) return false;
  out.source = source.substr(0, 1023);
  out.version = root.XmlGetAttribute("Ver");
  if (out.version.empty()) return false;
  out.comment = root.XmlGetAttribute("Comment");
  out.tables.clear();
  const CXMLDOMNodeList tables = root.XmlChildNodes();
  for (long t = 0; t < tables.XmlNodeListLength(); ++t) {
    const CXMLDOMNode node = tables.XmlNodeListItem(t);
    // Only elements are tables, whatever their names; comments and the like are passed over.
    if (node.XmlNodeName().starts_with("#")) continue;
    CBscTable table;
    table.Name = node.XmlGetAttribute("Name");
    table.RName = node.XmlGetAttribute("RName");
    node.XmlGetIntAttribute("Need", table.Need);
    table.Where = node.XmlGetAttribute("Where");
    const CXMLDOMNodeList fields = node.XmlChildNodes();
    for (long f = 0; f < fields.XmlNodeListLength(); ++f) {
      const CXMLDOMNode fn = fields.XmlNodeListItem(f);
      if (fn.XmlNodeName().starts_with("#")) continue;
      CBscField field;
      field.Name = fn.XmlGetAttribute("Name");
      field.RName = fn.XmlGetAttribute("RName");
      // A field's mark counts only under a needed table. The tree shows a table as checked when
      // any of its fields is, so a field with Need 1 under a table with Need 0 would switch the
      // table on.
      field.Need = 0;
      if (table.Need != 0) fn.XmlGetIntAttribute("Need", field.Need);
      field.Order = field.Type = field.Size = field.Key = 0;
      fn.XmlGetIntAttribute("Order", field.Order);
      fn.XmlGetIntAttribute("Type", field.Type);
      fn.XmlGetIntAttribute("Size", field.Size);
      fn.XmlGetIntAttribute("Key", field.Key);
      // The last member stays blank, as nothing is read for it from the file; LoadColumnDetails
      // fills it from the database.
      details.push_back({table.Name, field.Name, field.Type, field.Size, {}});
      table.fields.push_back(std::move(field));
    }
    out.tables.push_back(std::move(table));
  }
  return true;
}

void WriteCompareDescription(const std::string& path, const CompareDescription& d) {
  CXMLDOMDocument2 doc;
  XmlCreateDocument(doc);
  doc.XmlAppendChild(doc.XmlCreateProcessingInstruction("xml", "version='1.0' encoding=\"Windows-1251\""));
  doc.XmlAppendChild(doc.XmlCreateComment("Compare description"));
  const CXMLDOMElement root = doc.XmlCreateElement("ReperBase");
  std::string version = d.version;
  // Each underscore in the version is stored as a zero, so 3_1 is written as 301; the caller's
  // description keeps its own form.
  std::replace(version.begin(), version.end(), '_', '0');
  root.XmlAddAttributeNode("SourceName", WithoutPasswords(d.source));
  root.XmlAddAttributeNode("Ver", version);
  root.XmlAddAttributeNode("Comment", d.comment);
  doc.XmlAppendIndent(0, root);
  for (const CBscTable& t : d.tables) {
    const CXMLDOMElement tbl = doc.XmlCreateElement("Tbl");
    tbl.XmlAddAttributeNode("Name", t.Name);
    tbl.XmlAddAttributeNode("RName", t.RName);
    tbl.XmlAddAttributeNode("Need", std::to_string(t.Need));
    tbl.XmlAddAttributeNode("Where", t.Where);
    root.XmlAppendChild(tbl);
    for (const CBscField& f : t.fields) {
      const CXMLDOMElement fld = doc.XmlCreateElement("Fld");
      fld.XmlAddAttributeNode("Name", f.Name);
      fld.XmlAddAttributeNode("RName", f.RName);
      for (const auto& [name, value] : {std::pair<const char*, int>{"Need", f.Need}, {"Order", f.Order},
                                        {"Type", f.Type}, {"Size", f.Size}, {"Key", f.Key}})
        fld.XmlAddAttributeNode(name, std::to_string(value));
      tbl.XmlAppendChild(fld);
      doc.XmlAppendIndent(2, tbl);
    }
    doc.XmlAppendIndent(1, root);
  }
  doc.XmlAppendChild(root);
  doc.XmlAppendIndent(0, root);
  doc.XmlSaveToFile(path);
}

// Uses one recordset for three schema rowsets in turn: the tables, their columns, then the primary
// keys. A rowset that does not open is skipped, so 1 says only that the database was opened. When
// it was not, tables is left untouched.
int LoadDatabaseSchema(const std::string& source, std::vector<CBscTable>& tables) {
  plat::Owned<CADODataBase> db = open_sample(source);
  if (!db) return 0;
  // Declared after db, so that the recordset is destroyed before the database object it was made
  // from.
  plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db.get()));
  tables.clear();
  if (rs->OpenSchema(kCompareTablesSchema, "")) {
    // Only rows of type TABLE are taken; ADO lists views and system tables under other types.
    for (; !rs->IsEof(); rs->MoveNext())
      if (plat::cp1251_equal_nocase(sample_text(rs.get(), 3), "TABLE")) {
        CBscTable t;
        t.Name = sample_text(rs.get(), 2);
        tables.push_back(std::move(t));
      }
    rs->Close();
  }
  if (rs->OpenSchema(kCompareColumnsSchema, "")) {
    for (CBscTable& t : tables) {
      if (rs->MoveFirst() == 0 && rs->IsEof()) break;
      // The rowset covers the columns of all tables, so it is rewound and read through once for
      // each table.
      for (rs->MoveFirst(); !rs->IsEof(); rs->MoveNext())
        if (plat::cp1251_equal_nocase(sample_text(rs.get(), 2), t.Name))
          t.fields.push_back({sample_text(rs.get(), 3), {}, sample_int(rs.get(), 6), 1, sample_int(rs.get(), 11),
                              sample_int(rs.get(), 13), 0});
      // Fields with equal Order keep the sequence in which the rowset gave them.
      std::stable_sort(t.fields.begin(), t.fields.end(),
                       [](const CBscField& a, const CBscField& b) { return a.Order < b.Order; });
    }
    rs->Close();
  }
  if (rs->OpenSchema(kCompareIndexesSchema, "")) {
    // Every column of the table's primary key is its key, not only the first.
    for (CBscTable& t : tables)
      for (rs->MoveFirst(); !rs->IsEof(); rs->MoveNext()) {
        if (!plat::cp1251_equal_nocase(sample_text(rs.get(), 2), t.Name) || !sample_true(rs.get(), 6) ||
            !sample_true(rs.get(), 7))
          continue;
        // The rowset has one row for each column of an index, so a key over two columns is met in
        // two rows and marks both fields.
        const std::string column = sample_text(rs.get(), 17);
        for (CBscField& f : t.fields)
          if (!column.empty() && plat::cp1251_equal_nocase(f.Name, column)) f.Key = 1;
      }
    rs->Close();
  }
  return 1;
}

int LoadColumnDetails(const std::string& source, std::vector<CBscColumn>& details) {
  plat::Owned<CADODataBase> db = open_sample(source);
  if (!db) return 0;
  plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db.get()));
  details.clear();
  // A database that opens but gives no column rowset still counts as success, with an empty list.
  if (!rs->OpenSchema(kCompareColumnsSchema, "")) return 1;
  for (; !rs->IsEof(); rs->MoveNext())
    details.push_back({sample_text(rs.get(), 2), sample_text(rs.get(), 3), sample_int(rs.get(), 11), sample_int(rs.get(), 13),
                       sample_text(rs.get(), 27)});
  rs->Close();
  return 1;
}

// Gives the first match without regard to case, or null. The pointer leads into details and is
// good only until that vector changes.
const CBscColumn* FindColumnDetail(const std::vector<CBscColumn>& details, const std::string& table,
                                   const std::string& column) {
  for (const CBscColumn& c : details)
    if (plat::cp1251_equal_nocase(c.table, table) && plat::cp1251_equal_nocase(c.column, column)) return &c;
  return nullptr;
}

void BuildCompareTree(CXHtmlTree& tree, const std::vector<CBscTable>& tables) {
  tree.DeleteAllItems();
  for (const CBscTable& t : tables) {
    const int item = tree.InsertItem(t.Name, 0);
    tree.SetItemColor(item, 0x00C00000);
    for (const CBscField& f : t.fields) {
      const int field = tree.InsertItem(f.Name, f.Key ? 2 : 1, item);
      // The table's own box needs no setting here, because a parent's state is worked out from its
      // children.
      tree.SetCheck(field, f.Need != 0);
      // The user cannot click the box of a key field by itself; its state still follows a click on
      // the table.
      if (f.Key) tree.EnableCheck(field, false);
    }
    // A table without fields has no children to take its state from, so its own Need is set.
    if (t.fields.empty()) tree.SetCheck(item, t.Need != 0);
    // A separator at top level follows each table; TakeCompareChecks has to step over these.
    tree.InsertItem({}, 0, -1, true);
  }
}

// Pairs items with tables and fields by position, not by name, so tables must be the list the tree
// was built from, in the same order. Separators do not advance k: with table, separator, table,
// separator the third item belongs to tables[1].
void TakeCompareChecks(const CXHtmlTree& tree, std::vector<CBscTable>& tables) {
  std::size_t k = 0;
  for (int item : tree.TopLevel()) {
    if (tree.item(item).separator) continue;
    if (k >= tables.size()) break;
    CBscTable& t = tables[k++];
    // Need becomes 1 for a table as soon as one of its fields is checked.
    t.Need = tree.GetCheck(item) ? 1 : 0;
    std::size_t j = 0;
    for (int child : tree.item(item).children) {
      if (tree.item(child).separator || j >= t.fields.size()) continue;
      t.fields[j++].Need = tree.GetCheck(child) ? 1 : 0;
    }
  }
}

}  // namespace tesmar
