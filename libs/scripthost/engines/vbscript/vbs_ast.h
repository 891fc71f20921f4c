// The VBScript syntax tree, which the compiler resolves in place: after
// compile() every name carries what it stands for (a local or global slot, a
// field of the class, a procedure, a built-in, a member of a published item),
// so that running the tree looks nothing up by name except what only exists
// at run time. Names are Windows-1251 as written; lines count from 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/types/variant.h"

namespace scripteng::vbs {

struct Proc;
struct ClassDef;
struct Expr;
struct Stmt;
using ExprP = std::unique_ptr<Expr>;
using StmtList = std::vector<std::unique_ptr<Stmt>>;

enum class Op : std::uint8_t {
  add, sub, mul, div, idiv, mod, pow, cat,
  eq, ne, lt, gt, le, ge, is,
  and_, or_, xor_, eqv, imp,
  neg, not_,
};

enum class EK : std::uint8_t {
  literal,   // value
  name,      // name [ (args) ]
  member,    // a.name [ (args) ]; a null: the With object
  index,     // a(args): the value of a indexed or its default member called
  unary,     // op a
  binary,    // a op b
  paren,     // (a): a value, never a reference
  new_obj,   // New name
  me,
  missing,   // an argument left out: f(1, , 3)
};

// What a name stands for once compiled.
enum class RK : std::uint8_t {
  unresolved,
  local,      // slot in the frame
  outer,      // slot in the frame that Execute, Eval or the debugger runs in
  global,     // slot in the engine's globals
  field,      // field of Me
  constant,   // value
  proc,       // a global procedure
  method,     // a member (method or property) of Me's class, by name
  builtin,    // slot = the built-in's number
  host,       // slot = the member's index in the engine's published members
  dynamic,    // looked up by name when it runs
  undeclared, // Option Explicit: error 500 when it runs
};

struct Expr {
  EK kind;
  Op op = Op::add;
  RK ref = RK::unresolved;
  bool has_args = false;       // written with parentheses (or statement arguments)
  bool literal_side = false;   // a comparison with a literal on one side
  std::uint16_t height = 1;    // of the tree below: running it recurses this deep
  int line = 0;
  int slot = -1;
  std::string name;            // as written
  std::string key;             // lower case
  std::u16string wname;        // for dispatch calls
  plat::Variant value;         // literal or constant
  Proc* proc = nullptr;
  ClassDef* cls = nullptr;
  ExprP a, b;
  std::vector<ExprP> args;
};

enum class SK : std::uint8_t {
  call, assign, set, redim, erase, if_, select, for_, for_each, do_, while_, exit_, with, on_error, randomize,
  stop, nop,
};

enum class ExitKind : std::uint8_t { do_, for_, proc };

struct CaseItem {
  ExprP value, upper;  // value [To upper]
  bool is = false;     // Is <op> value
  Op op = Op::eq;
};

struct DimItem {
  ExprP target;              // a name
  std::vector<ExprP> bounds;  // upper bounds
};

struct Stmt {
  SK kind;
  int line = 0;
  bool flag = false;   // ReDim Preserve; On Error Resume Next; Do's test at the end
  bool until = false;  // Do ... Until
  ExitKind exit = ExitKind::proc;
  ExprP target, value, to, step;   // assignment; For var = value To to Step step; With value
  StmtList body, other;            // Then/loop body; Else
  std::vector<std::pair<ExprP, StmtList>> branches;           // ElseIf
  std::vector<std::pair<std::vector<CaseItem>, StmtList>> cases;  // Case ...; Case Else has no items
  bool has_else = false;
  std::vector<DimItem> dims;       // ReDim, Erase
  int slot = -1;                   // hidden local of With, For, For Each
};

enum class ProcKind : std::uint8_t { code, sub, function, get, let, set };

struct Param {
  std::string name;
  bool by_ref = true;
  bool array = false;  // written name()
};

// A fixed array to make when its scope starts: Dim a(2, 3).
struct ArrayInit {
  int slot;
  std::vector<std::int32_t> upper;
};

struct Proc {
  ProcKind kind = ProcKind::code;
  std::string name;
  bool is_public = true;
  bool is_default = false;
  int line = 0;
  std::vector<Param> params;
  StmtList body;
  ClassDef* cls = nullptr;
  int nlocals = 0;                 // params first, then the result, then locals and hidden slots
  int result_slot = -1;
  std::vector<std::string> locals; // names by slot (hidden ones empty)
  std::unordered_map<std::string, int> local_keys;
  std::vector<ArrayInit> arrays;
  std::vector<bool> fixed;         // slots holding fixed arrays
  std::unordered_map<std::string, plat::Variant> consts;
  bool explicit_names = false;     // Option Explicit in its text
};

struct ClassMember {
  enum Kind : std::uint8_t { field, method, property } kind;
  int index;       // field slot, method or property number
  bool is_public;
  std::int32_t dispid;
};

struct Property {
  std::string name;
  Proc* get = nullptr;
  Proc* let = nullptr;
  Proc* set = nullptr;
  bool is_public = true;
};

struct ClassDef {
  std::string name;
  std::vector<std::string> fields;
  std::vector<ArrayInit> arrays;
  std::vector<bool> fixed;
  std::vector<std::unique_ptr<Proc>> procs;  // owns methods and property procedures
  std::vector<Proc*> methods;
  std::vector<Property> props;
  std::unordered_map<std::string, ClassMember> members;  // by lower-case name
  std::vector<std::string> dispatch_names;                // dispid - 1 -> name
  std::string default_member;                             // lower-case name, or empty
  Proc* init = nullptr;
  Proc* term = nullptr;
};

// One text as parsed: its global code, procedures and classes.
struct Unit {
  Proc code;                                     // the global code (hidden slots only)
  std::vector<std::unique_ptr<Proc>> procs;      // global Sub and Function, in order
  std::vector<std::unique_ptr<ClassDef>> classes;
  std::vector<std::pair<std::string, bool>> globals;  // declared names (fixed array?) in order
  std::vector<std::pair<std::string, plat::Variant>> consts;
  std::vector<ArrayInit> global_arrays;          // slots filled by the compiler
  std::vector<std::string> global_array_names;
  bool explicit_names = false;
};

std::string lower_key(std::string_view name);

}  // namespace scripteng::vbs
