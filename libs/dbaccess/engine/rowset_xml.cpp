// A recordset's rows in ADO's XML persistence format: the xml root with the
// schema namespaces, s:Schema describing each field as an s:AttributeType of
// the row element, and rs:data holding one z:row per row, whose attributes
// are the field values (a null value is an absent attribute). UTF-8 in the
// file, Windows-1251 inside.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <charconv>
#include <cmath>
#include <memory>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/recordset.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx {
namespace {

using namespace ado;

// Reading compares namespaces by URI, so a file that uses other prefixes still loads. kRowNs is
// used in writing alone: it points at the id "RowsetSchema" that save_xml gives s:Schema, while
// read_rowset takes a row element in whatever namespace.
constexpr const char* kSchemaNs = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
constexpr const char* kDataTypeNs = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
constexpr const char* kRowsetNs = "urn:schemas-microsoft-com:rowset";
constexpr const char* kRowNs = "#RowsetSchema";

// The cast copies nothing: the pointer is good for as long as the string behind it.
const xmlChar* x(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const xmlChar* x(const std::string& s) { return x(s.c_str()); }

// An ADO type and its XML-Data type name, with the rowset's dbtype where the
// name alone does not tell. The first row of a name reads back without dbtype;
// texts and binaries are refined by their long and fixed-length marks.
struct XmlType {
  int ado;
  const char* dt;
  const char* dbtype;
};

// The order of the rows matters. Writing takes the first row with the ADO type, so adInteger goes
// out as "int" and "i4" is there for reading. Reading a "number" with an unknown dbtype falls to
// its first row, adNumeric. The "string" and "bin.hex" rows serve writing, since ado_type_of
// settles those two names before it looks here.
constexpr XmlType kXmlTypes[] = {
    {adVarWChar, "string", nullptr},       {adWChar, "string", nullptr},
    {adLongVarWChar, "string", nullptr},   {adBSTR, "string", "bstr"},
    {adVarChar, "string", "str"},          {adChar, "string", "str"},
    {adLongVarChar, "string", "str"},      {adSmallInt, "i2", nullptr},
    {adInteger, "int", nullptr},           {adInteger, "i4", nullptr},
    {adSingle, "r4", nullptr},             {adDouble, "float", nullptr},
    {adDouble, "r8", nullptr},             {adNumeric, "number", "numeric"},
    {adCurrency, "number", "currency"},    {adDecimal, "number", "decimal"},
    {adVarNumeric, "number", "varnumeric"}, {adNumeric, "number", nullptr},
    {adDate, "dateTime", nullptr},         {adDBTimeStamp, "dateTime", "timestamp"},
    {adDBDate, "date", nullptr},           {adDBTime, "time", nullptr},
    {adBoolean, "boolean", nullptr},       {adTinyInt, "i1", nullptr},
    {adUnsignedTinyInt, "ui1", nullptr},   {adUnsignedSmallInt, "ui2", nullptr},
    {adUnsignedInt, "ui4", nullptr},       {adBigInt, "i8", nullptr},
    {adUnsignedBigInt, "ui8", nullptr},    {adGUID, "uuid", nullptr},
    {adVarBinary, "bin.hex", nullptr},     {adBinary, "bin.hex", nullptr},
    {adLongVarBinary, "bin.hex", nullptr},
};

const XmlType* xml_type_of(int ado_type) {
  for (const XmlType& t : kXmlTypes)
    if (t.ado == ado_type) return &t;
  return nullptr;
}

// Freeing the document frees the whole tree under it, so nodes linked into it need no owner of
// their own, even when an exception leaves save_xml or read_rowset midway.
struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// The dumped buffer comes from libxml2's allocator and has to go back through xmlFree, not delete.
struct BytesFree {
  void operator()(xmlChar* bytes) const { xmlFree(bytes); }
};

// Numbers in the shortest form that reads back to the same value, in the C locale.
template <class T>
std::string number_text(T v) {
  // The longest results, a double of 24 characters or a 64-bit integer of 20, fit in the buffer.
  // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Currency units of 1/10000 as an exact decimal.
std::string currency_text(std::int64_t units) {
  const bool negative = units < 0;
  // The magnitude is taken in unsigned arithmetic because negating the lowest int64 would
  // overflow. For -12500 units u is 12500, giving "-1" and the fraction "2500", trimmed to
  // "-1.25".
  const std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  // The sign is added apart from the number, as the whole part may be zero: -5000 units give
  // "-0.5".
  std::string out = (negative ? "-" : "") + number_text(u / 10000);
  // Padding to four digits keeps the place of small fractions: 5 units give "0005", hence
  // "0.0005".
  std::string fraction = plat::c_format("%04u", static_cast<unsigned>(u % 10000));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? out : out + "." + fraction;
}

// A value as its attribute text; false for a null value.
bool value_text(const Cell& cell, std::string& out) {
  // Two lower-case hex digits a byte, high half first: 0xAF is "af". An empty binary gives an
  // empty text and true, so its attribute is written and it reads back as empty bytes, not as
  // null.
  if (cell.is_binary()) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.clear();
    for (unsigned char b : *cell.data()) {
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    return true;
  }
  const plat::Variant& v = cell.value();
  switch (v.vt()) {
    case plat::VT_EMPTY: case plat::VT_NULL: return false;
    case plat::VT_BSTR: out = v.to_utf8().value; return true;
    case plat::VT_BOOL: out = v.integer() ? "1" : "0"; return true;
    case plat::VT_CY: out = currency_text(v.cy()); return true;
    // The text is made from a float, not a double: 0.1 held as a float would otherwise come out as
    // 0.10000000149011612.
    case plat::VT_R4: out = number_text(static_cast<float>(v.real())); return true;
    case plat::VT_R8: out = number_text(v.real()); return true;
    // The time comes as seconds of the day: 45296 gives 45296 / 3600 = 12, 754 % 60 = 34 and 45296
    // % 60 = 56, so T12:34:56. A value jet_ole_to_civil does not turn into a calendar date is
    // written as its plain number.
    case plat::VT_DATE: {
      int y, m, d, s;
      if (!jet_ole_to_civil(v.real(), y, m, d, s)) {
        out = number_text(v.real());
        return true;
      }
      out = plat::c_format("%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, s / 3600, s / 60 % 60, s % 60);
      return true;
    }
    case plat::VT_UI1: case plat::VT_UI2: case plat::VT_UI4: case plat::VT_UI8: case plat::VT_UINT:
      out = number_text(v.unsigned_integer());
      return true;
    default: break;
  }
  // Types without a case above go out in the variant's own text. Where there is none the attribute
  // is left out, as for a null.
  if (const plat::VarResult<std::string> t = v.to_utf8()) {
    out = t.value;
    return true;
  }
  return false;
}

// A valid, unique XML attribute name for each field: its own where it can be,
// else "c" and its number, with the real name in rs:name (as ADO writes them).
std::vector<std::string> attribute_names(const std::vector<Field>& fields) {
  // The result runs parallel to fields, and save_xml uses it for the schema and the rows alike,
  // which is what ties a row's attribute to its field. Earlier fields keep their names: of two
  // fields named "ID" at 0 and 1, the second becomes "c1".
  std::vector<std::string> names;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string name = plat::cp1251_to_utf8(fields[i].name);
    auto taken = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    // xmlValidateNCName returns 0 for a valid name. A name with a space fails here, and names
    // starting with "xml" are reserved by the XML standard.
    if (xmlValidateNCName(x(name), 0) != 0 || name.rfind("xml", 0) == 0 || taken(name)) {
      name = "c" + std::to_string(i);
      // The made-up name may itself be in use: if an earlier field is really called "c2", field 2
      // becomes "c2_1".
      for (int k = 1; taken(name); ++k) name = "c" + std::to_string(i) + "_" + std::to_string(k);
    }
    names.push_back(name);
  }
  return names;
}

// The value goes in unescaped; libxml2 escapes it when the document is dumped, so escaping it
// beforehand would do so twice. A null ns makes an attribute without a namespace.
void set_attr(xmlNode* node, xmlNs* ns, const char* name, const std::string& value) {
  xmlNewNsProp(node, ns, x(name), x(value));
}

// What is written here is split between s:AttributeType and its s:datatype child, and read_rowset
// looks for each mark on the same element, so moving one means changing both. rs:number and
// rs:write are not read back: the order of the elements gives the field order, and the attributes
// are computed anew.
void add_field(xmlNode* row_type, xmlNs* s, xmlNs* dt, xmlNs* rs, const Field& f, std::size_t number,
               const std::string& xml_name) {
  xmlNode* a = xmlNewChild(row_type, s, x("AttributeType"), nullptr);
  set_attr(a, nullptr, "name", xml_name);
  const std::string name = plat::cp1251_to_utf8(f.name);
  if (name != xml_name) set_attr(a, rs, "name", name);
  set_attr(a, rs, "number", std::to_string(number));
  if (f.nullable) set_attr(a, rs, "nullable", "true");
  if (f.column.is_long) set_attr(a, rs, "maydefer", "true");
  if (f.attributes & adFldUpdatable) set_attr(a, rs, "write", "true");
  if (!f.base_table.empty()) {
    set_attr(a, rs, "basetable", plat::cp1251_to_utf8(f.base_table));
    set_attr(a, rs, "basecolumn", plat::cp1251_to_utf8(f.base_column));
  }
  if (f.key_column) set_attr(a, rs, "keycolumn", "true");
  if (f.auto_increment) set_attr(a, rs, "autoincrement", "true");

  const XmlType* t = xml_type_of(f.column.type);
  // A type missing from the table is declared as a wide text, so its values read back as text.
  if (!t) t = xml_type_of(adVarWChar);
  xmlNode* d = xmlNewChild(a, s, x("datatype"), nullptr);
  set_attr(d, dt, "type", t->dt);
  if (t->dbtype) set_attr(d, rs, "dbtype", t->dbtype);
  set_attr(d, dt, "maxLength", std::to_string(f.column.defined_size));
  if (f.column.precision) set_attr(d, rs, "precision", std::to_string(f.column.precision));
  if (f.column.scale) set_attr(d, rs, "scale", std::to_string(f.column.scale));
  if (f.column.fixed) set_attr(d, rs, "fixedlength", "true");
  // Both sides of nullability are written: rs:nullable for a field that takes nulls,
  // rs:maybenull="false" for one that does not. The reader takes a missing rs:maybenull as true.
  if (!f.nullable) set_attr(d, rs, "maybenull", "false");
  if (f.column.is_long) set_attr(d, rs, "long", "true");
}

// --- Reading ---

bool is_element(const xmlNode* n, const char* ns, const char* name) {
  // The node type is checked first because the indentation of a formatted file puts text nodes
  // between the elements. A null ns accepts the element in whatever namespace.
  return n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, x(name)) &&
         (!ns || (n->ns && xmlStrEqual(n->ns->href, x(ns))));
}

// A null parent gives null, so lookups can be chained and the last result alone checked. The
// search covers direct children and returns the first match.
const xmlNode* child(const xmlNode* parent, const char* ns, const char* name) {
  for (const xmlNode* n = parent ? parent->children : nullptr; n; n = n->next)
    if (is_element(n, ns, name)) return n;
  return nullptr;
}

// An attribute's value (in namespace ns, or in none), if present.
bool attr(const xmlNode* n, const char* ns, const char* name, std::string& out) {
  // When the attribute is absent out keeps its old value; read_rowset relies on this to start from
  // a default and let the attribute replace it.
  if (!n) return false;
  xmlChar* v = ns ? xmlGetNsProp(n, x(name), x(ns)) : xmlGetNoNsProp(n, x(name));
  if (!v) return false;
  out = reinterpret_cast<const char*>(v);
  xmlFree(v);
  return true;
}

// The caller's default stands for a missing attribute alone. One that is present with some other
// text, an empty one included, counts as false.
bool flag(const xmlNode* n, const char* ns, const char* name, bool absent) {
  std::string v;
  if (!attr(n, ns, name, v)) return absent;
  return v == "true" || v == "1" || v == "True" || v == "-1";
}

// A missing, unreadable or overflowing number gives 0, as from_chars then leaves out as it was.
// Trailing text is ignored: "50x" gives 50.
long number_attr(const xmlNode* n, const char* ns, const char* name) {
  std::string v;
  long out = 0;
  if (attr(n, ns, name, v)) std::from_chars(v.data(), v.data() + v.size(), out);
  return out;
}

// The long mark wins over the fixed one: a "string" with dbtype "str" and both marks is
// adLongVarChar.
int ado_type_of(const std::string& dt, const std::string& dbtype, bool is_long, bool fixed) {
  if (dt == "string") {
    if (dbtype == "bstr") return adBSTR;
    const bool narrow = dbtype == "str";
    if (is_long) return narrow ? adLongVarChar : adLongVarWChar;
    if (fixed) return narrow ? adChar : adWChar;
    return narrow ? adVarChar : adVarWChar;
  }
  if (dt == "bin.hex") return is_long ? adLongVarBinary : fixed ? adBinary : adVarBinary;
  // The first pass wants name and dbtype to agree: "number" with "currency" is adCurrency, and
  // "number" without a dbtype skips the rows that have one and finds the later adNumeric row.
  for (const XmlType& t : kXmlTypes)
    if (dt == t.dt && (t.dbtype ? dbtype == t.dbtype : dbtype.empty())) return t.ado;
  for (const XmlType& t : kXmlTypes)  // a dbtype we do not know: by the name alone
    if (dt == t.dt) return t.ado;
  return adVarWChar;
}

// The attribute name is kept beside the field because it may differ from the field's real name,
// and the values in the rows are found by it.
struct XmlField {
  Field field;
  std::string xml_name;
};

// "Whole" means that the entire text must be used up, and doubles are read here too. As an integer
// "1.5" stops at the point and fails; an empty text, "12 " and "+5" fail as well.
template <class T>
bool whole_number(const std::string& text, T& out) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// An attribute's text as a value of the field's type; text that does not read
// as the type stays text.
Cell cell_of_text(const std::string& text, int ado_type) {
  // Integers are read at 64 bits and then checked against the field's range, so nothing is cut on
  // narrowing: "40000" for an adSmallInt stays text. The unsigned read refuses a minus sign, so
  // "-1" stays text in unsigned fields.
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
  switch (ado_type) {
    case adSmallInt:
      if (whole_number(text, i) && i >= INT16_MIN && i <= INT16_MAX)
        return Cell(plat::Variant::from_i2(static_cast<std::int16_t>(i)));
      break;
    case adInteger:
      if (whole_number(text, i) && i >= INT32_MIN && i <= INT32_MAX)
        return Cell(plat::Variant::from_i4(static_cast<std::int32_t>(i)));
      break;
    case adTinyInt:
      if (whole_number(text, i) && i >= INT8_MIN && i <= INT8_MAX)
        return Cell(plat::Variant::from_i1(static_cast<std::int8_t>(i)));
      break;
    case adBigInt:
      if (whole_number(text, i)) return Cell(plat::Variant::from_i8(i));
      break;
    case adUnsignedTinyInt:
      if (whole_number(text, u) && u <= UINT8_MAX) return Cell(plat::Variant::from_ui1(static_cast<std::uint8_t>(u)));
      break;
    case adUnsignedSmallInt:
      if (whole_number(text, u) && u <= UINT16_MAX) return Cell(plat::Variant::from_ui2(static_cast<std::uint16_t>(u)));
      break;
    case adUnsignedInt:
      if (whole_number(text, u) && u <= UINT32_MAX) return Cell(plat::Variant::from_ui4(static_cast<std::uint32_t>(u)));
      break;
    case adUnsignedBigInt:
      if (whole_number(text, u)) return Cell(plat::Variant::from_ui8(u));
      break;
    case adSingle:
      if (whole_number(text, d)) return Cell(plat::Variant::from_r4(static_cast<float>(d)));
      break;
    case adDouble: case adNumeric: case adDecimal: case adVarNumeric:
      if (whole_number(text, d)) return Cell(plat::Variant::from_r8(d));
      break;
    case adCurrency:
      // The bound keeps the scaled value at 9.2e18, below the int64 limit of about 9.22e18, so
      // llround cannot overflow. It also turns away "inf" and "nan", which from_chars accepts.
      // "1.25" becomes 12500 units.
      if (whole_number(text, d) && std::fabs(d) < 9.2e14) return Cell(plat::Variant::from_cy(std::llround(d * 10000.0)));
      break;
    case adBoolean:
      if (text == "1" || text == "-1" || text == "true" || text == "True") return Cell(plat::Variant::from_bool(true));
      if (text == "0" || text == "false" || text == "False") return Cell(plat::Variant::from_bool(false));
      break;
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: {
      // The ISO form is reduced to what jet_parse_date is given: "2024-03-05T10:20:30.123Z"
      // becomes "2024-03-05 10:20:30". The clock time is kept as written, with no shift for the
      // zone.
      std::string t = text;
      if (const std::size_t at = t.find('T'); at != std::string::npos) t[at] = ' ';
      // The point is sought after the first colon, so that the points of a date such as 05.03.2024
      // are not taken for a fraction of a second. The erase runs to the end of the text, taking a
      // "Z" with it.
      if (const std::size_t dot = t.find('.', t.find(':')); t.find(':') != std::string::npos && dot != std::string::npos)
        t.erase(dot);
      if (!t.empty() && t.back() == 'Z') t.pop_back();
      if (jet_parse_date(t, false, d)) return Cell(plat::Variant::from_date(d));
      break;
    }
    case adBinary: case adVarBinary: case adLongVarBinary: {
      // An odd number of digits cannot make whole bytes, so such a text is kept as text.
      if (text.size() % 2) break;
      std::string bytes;
      bool ok = true;
      for (std::size_t k = 0; k < text.size() && ok; k += 2) {
        unsigned v = 0;
        // Both characters of a pair must be hex digits: "0g" stops after one and ends the loop,
        // and the bytes gathered so far are dropped.
        ok = std::from_chars(text.data() + k, text.data() + k + 2, v, 16).ptr == text.data() + k + 2;
        bytes += static_cast<char>(v);
      }
      if (ok) return Cell::bytes(std::move(bytes));
      break;
    }
    default: break;
  }
  // Text types and adGUID arrive here by the default case, the others when their text did not
  // read.
  return Cell(plat::Variant::from_utf8(text));
}

[[noreturn]] void not_a_rowset(const std::string& path, const std::string& why) {
  raise(E_FAIL, "Файл '" + plat::utf8_to_cp1251(path) + "' не является сохраненным набором записей: " + why);
}

std::shared_ptr<RowSet> read_rowset(const std::string& path) {
  // Cleared first, so that an error number left by some earlier call is not taken for the cause of
  // this failure.
  errno = 0;
  const std::optional<std::string> data = plat::read_file(path);
  if (!data) {
    // Copied before the message is built, as the string work there may change errno.
    const int err = errno;
    raise(err == ENOENT ? kErrFileNotFound : HRESULT_FROM_WIN32(plat::win_error_from_errno(err)),
          "Не удается прочитать файл '" + plat::utf8_to_cp1251(path) + "'");
  }
  // xmlReadMemory takes the size as an int, so a larger file has to be refused before the cast
  // below.
  if (data->size() > INT_MAX) not_a_rowset(path, "файл слишком велик");
  // No network, no entities from outside, no messages on the terminal.
  DocPtr doc(xmlReadMemory(data->data(), static_cast<int>(data->size()), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) {
    // The last error may be missing or carry no message; the general wording covers both.
    const xmlError* e = xmlGetLastError();
    not_a_rowset(path, plat::utf8_to_cp1251(e && e->message ? e->message : "XML не читается"));
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  const xmlNode* schema = child(root, kSchemaNs, "Schema");
  const xmlNode* row_type = child(schema, kSchemaNs, "ElementType");
  const xmlNode* rows = child(root, kRowsetNs, "data");
  // A missing root, schema or row type all end here, since child passes a null parent on as null.
  if (!row_type || !rows) not_a_rowset(path, "нет описания полей или данных");

  std::vector<XmlField> fields;
  for (const xmlNode* a = row_type->children; a; a = a->next) {
    if (!is_element(a, kSchemaNs, "AttributeType")) continue;
    XmlField xf;
    Field& f = xf.field;
    if (!attr(a, nullptr, "name", xf.xml_name)) not_a_rowset(path, "поле без имени");
    // The real name starts as the XML name and is replaced if rs:name is present, mirroring
    // add_field, which writes rs:name when the two differ.
    std::string name = xf.xml_name, dt, dbtype, text;
    attr(a, kRowsetNs, "name", name);
    f.name = plat::utf8_to_cp1251(name);
    // The type is on s:datatype, or on the attribute type itself.
    const xmlNode* d = child(a, kSchemaNs, "datatype");
    // The element that carries dt:type also supplies the dbtype, sizes and marks. An s:datatype
    // without dt:type is passed over in favour of the attribute type itself.
    const xmlNode* typed = d && attr(d, kDataTypeNs, "type", dt) ? d : a;
    attr(typed, kDataTypeNs, "type", dt);
    attr(typed, kRowsetNs, "dbtype", dbtype);
    f.column.is_long = flag(typed, kRowsetNs, "long", false);
    f.column.fixed = flag(typed, kRowsetNs, "fixedlength", false);
    // A field with no type at all is read as a string. The long and fixed marks must be read
    // before this, as they choose among the text and binary types.
    f.column.type = ado_type_of(dt.empty() ? "string" : dt, dbtype, f.column.is_long, f.column.fixed);
    f.column.defined_size = number_attr(typed, kDataTypeNs, "maxLength");
    f.column.precision = static_cast<int>(number_attr(typed, kRowsetNs, "precision"));
    f.column.scale = static_cast<int>(number_attr(typed, kRowsetNs, "scale"));
    // A field refuses nulls when rs:maybenull is present and not true, and rs:nullable does not
    // say otherwise.
    f.nullable = flag(typed, kRowsetNs, "maybenull", true) || flag(a, kRowsetNs, "nullable", false);
    f.key_column = flag(a, kRowsetNs, "keycolumn", false);
    f.auto_increment = flag(a, kRowsetNs, "autoincrement", false);
    f.column.counter = f.auto_increment;
    if (attr(a, kRowsetNs, "basetable", text)) f.base_table = plat::utf8_to_cp1251(text);
    if (attr(a, kRowsetNs, "basecolumn", text)) f.base_column = plat::utf8_to_cp1251(text);
    // Computed last, from the type, nullability, key and base table filled in above.
    f.attributes = field_attributes(f.column, f.nullable, f.key_column, !f.base_table.empty(), false);
    fields.push_back(std::move(xf));
  }
  if (fields.empty()) not_a_rowset(path, "нет ни одного поля");

  // The base table of the set is not filled in, even when the fields name theirs, so
  // check_writable refuses to change a recordset loaded from a file.
  auto set = std::make_shared<RowSet>();
  for (XmlField& xf : fields) set->fields.push_back(xf.field);
  for (const xmlNode* n = rows->children; n; n = n->next) {
    if (!is_element(n, nullptr, "row")) continue;
    // The rowid is 0 because the rows belong to no open table; bookmarks are numbered in file
    // order.
    set->rows.push_back(Row{0, set->next_bookmark++});
    std::string text;
    // Exactly one cell is added per field, null where the attribute is absent. Cells lie in one
    // flat array and are found by row number times field count, so a skipped cell would shift the
    // rows after it.
    for (const XmlField& xf : fields)
      set->cells.push_back(attr(n, nullptr, xf.xml_name.c_str(), text) ? cell_of_text(text, xf.field.column.type)
                                                                       : Cell::null());
  }
  return set;
}

}  // namespace

// Values come from the stored rows, so an edit still pending, not yet passed through update, is
// not in the file.
void Recordset::save_xml(const std::string& path) const {
  const RowSet& set = open_rows();
  DocPtr doc(xmlNewDoc(x("1.0")));
  xmlNode* root = xmlNewDocNode(doc.get(), nullptr, x("xml"), nullptr);
  xmlDocSetRootElement(doc.get(), root);
  // Declared on the root, so that the elements below share these prefixes without declaring them
  // again.
  xmlNs* s = xmlNewNs(root, x(kSchemaNs), x("s"));
  xmlNs* dt = xmlNewNs(root, x(kDataTypeNs), x("dt"));
  xmlNs* rs = xmlNewNs(root, x(kRowsetNs), x("rs"));
  xmlNs* z = xmlNewNs(root, x(kRowNs), x("z"));

  xmlNode* schema = xmlNewChild(root, s, x("Schema"), nullptr);
  set_attr(schema, nullptr, "id", "RowsetSchema");
  xmlNode* row_type = xmlNewChild(schema, s, x("ElementType"), nullptr);
  set_attr(row_type, nullptr, "name", "row");
  set_attr(row_type, nullptr, "content", "eltOnly");
  const std::vector<std::string> names = attribute_names(set.fields);
  for (std::size_t i = 0; i < set.fields.size(); ++i) add_field(row_type, s, dt, rs, set.fields[i], i + 1, names[i]);
  set_attr(xmlNewChild(row_type, s, x("extends"), nullptr), nullptr, "type", "rs:rowbase");

  // The rows the recordset shows, as ADO saves those its filter lets through.
  xmlNode* data = xmlNewChild(root, rs, x("data"), nullptr);
  std::string text;
  // The view holds bookmarks, not positions: row_index finds where each row stands now, since
  // deletions shift the rows.
  for (long bookmark : view_) {
    const std::span<const Cell> cells = set.cells_of(row_index(bookmark));
    xmlNode* r = xmlNewChild(data, z, x("row"), nullptr);
    for (std::size_t i = 0; i < cells.size(); ++i)
      if (value_text(cells[i], text)) set_attr(r, nullptr, names[i].c_str(), text);
  }

  xmlChar* dumped = nullptr;
  int size = 0;
  // The last argument asks for indentation; the whitespace it adds is skipped on reading by
  // is_element. If the dump fails, dumped stays null and is caught below.
  xmlDocDumpFormatMemoryEnc(doc.get(), &dumped, &size, "UTF-8", 1);
  const std::unique_ptr<xmlChar, BytesFree> bytes(dumped);
  if (!bytes) raise(E_OUTOFMEMORY, "Не хватает памяти для XML набора записей");
  // The file is replaced whole or not at all.
  plat::fault_point("dabrix.xml.write");
  if (!plat::write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(bytes.get()),
                                                      static_cast<std::size_t>(size))))
    raise(HRESULT_FROM_WIN32(plat::win_error_from_errno(errno)), "Не удается записать файл '" + plat::utf8_to_cp1251(path) + "'");
}

// A file's recordset is static and client-side, as the persistence provider
// makes it whatever was asked, and has no connection to write back to.
void Recordset::open_xml(const std::string& path) {
  if (rows_) raise(kErrObjectOpen, "Набор записей уже открыт");
  // The file is read before any member changes, so one that cannot be read leaves the recordset
  // closed, with its connection and source as they were.
  std::shared_ptr<RowSet> set = read_rowset(path);
  // Assigning an empty Ref releases the one reference held on the connection.
  connection_ = Ref<Connection>();
  statement_.reset();
  source_ = plat::utf8_to_cp1251(path);
  cursor_type_ = adOpenStatic;
  cursor_location_ = adUseClient;
  show(std::move(set));
}

}  // namespace dbx
