// Name resolution: every name of a parsed text gets what it stands for, in the
// order the language gives: the procedure's own names, the class's members,
// the script's global names, VBScript's constants and functions, then the
// members of published items; a name found nowhere is a new variable (a
// local in a procedure, a global elsewhere), or under Option Explicit error
// 500 when it runs.
#include <unordered_map>

#include "engines/vbscript/vbscript.h"

namespace scripteng::vbs {
namespace {

// The state for resolving one body. The three maps are references to locals of compile(), so a
// Scope must not outlive that call. withs starts empty for each body and holds the hidden slots of
// the With blocks open at the current statement, innermost last.
struct Scope {
  VbsEngine& engine;
  Unit& unit;
  Proc* proc;          // the body being resolved (the unit's code for global code)
  ClassDef* cls;
  bool global_code;
  Frame* outer;        // the frame that Execute, Eval or the debugger runs in
  std::vector<int> withs;
  std::unordered_map<std::string, Proc*>& procs;       // the unit's own
  std::unordered_map<std::string, ClassDef*>& classes;
  std::unordered_map<std::string, plat::Variant>& consts;
};

// Reserves an unnamed slot in the frame and returns its index. locals, fixed and nlocals must grow
// together, since a slot number indexes them all. Nothing is added to local_keys, so no script
// name can reach the slot.
int hidden(Proc& p) {
  p.locals.emplace_back();
  p.fixed.push_back(false);
  return p.nlocals++;
}

// A constant's name counts only once resolve_name has set its ref, so operands must be resolved
// before this is asked. A negated literal counts too, as in -5, but a parenthesised one does not.
bool literal(const Expr& e) {
  if (e.kind == EK::literal) return true;
  if (e.kind == EK::name && e.ref == RK::constant) return true;
  return e.kind == EK::unary && e.op == Op::neg && e.a && literal(*e.a);
}

void expr(Expr& e, Scope& s, bool call_position = false);
void block(StmtList& list, Scope& s);

// The first match wins, so the order of the blocks is the language's rule for which name hides
// which. The early blocks return as soon as ref and its slot, value or proc are set; only a name
// that passes them all can become a new variable.
void resolve_name(Expr& e, Scope& s, bool call_position) {
  const std::string& key = e.key;
  if (s.proc != nullptr && !s.global_code) {
    if (auto c = s.proc->consts.find(key); c != s.proc->consts.end() && !e.has_args) {
      e.ref = RK::constant;
      e.value = c->second;
      return;
    }
    if (auto it = s.proc->local_keys.find(key); it != s.proc->local_keys.end()) {
      // Inside function F, a bare F is the result variable, but F(1) is a recursive call. It skips
      // the local here and goes on to find the class member or procedure.
      if (!(it->second == s.proc->result_slot && e.has_args)) {
        e.ref = RK::local;
        e.slot = it->second;
        return;
      }
    }
  }
  ClassDef* cls = s.cls;
  // Text run inside a procedure sees that procedure's names next. They live in another frame, so
  // they get RK::outer with that frame's slot rather than RK::local.
  if (s.outer != nullptr && s.outer->proc != nullptr) {
    Proc* op = s.outer->proc;
    if (auto c = op->consts.find(key); c != op->consts.end() && !e.has_args) {
      e.ref = RK::constant;
      e.value = c->second;
      return;
    }
    if (auto it = op->local_keys.find(key); it != op->local_keys.end()) {
      e.ref = RK::outer;
      e.slot = it->second;
      return;
    }
    if (cls == nullptr) cls = op->cls;
  }
  if (cls != nullptr) {
    if (auto it = cls->members.find(key); it != cls->members.end()) {
      if (it->second.kind == ClassMember::field) {
        e.ref = RK::field;
        e.slot = it->second.index;
      } else {
        e.ref = RK::method;
      }
      return;
    }
  }
  if (auto c = s.consts.find(key); c != s.consts.end() && !e.has_args) {
    e.ref = RK::constant;
    e.value = c->second;
    return;
  }
  // The unit's own procedures come before engine.names, which gets them only at the end of
  // compile(). This lets code call a procedure declared further down, and lets a redefinition win
  // over the earlier one.
  if (auto p = s.procs.find(key); p != s.procs.end()) {
    e.ref = RK::proc;
    e.proc = p->second;
    return;
  }
  if (auto it = s.engine.names.find(key); it != s.engine.names.end()) {
    const VbsEngine::GlobalName& g = it->second;
    switch (g.kind) {
      case VbsEngine::GK::var: e.ref = RK::global; e.slot = g.index; return;
      case VbsEngine::GK::constant: e.ref = RK::constant; e.value = g.value; return;
      case VbsEngine::GK::proc: e.ref = RK::proc; e.proc = g.proc; return;
      case VbsEngine::GK::klass: e.ref = RK::dynamic; return;  // a class as a value: 13 when it runs
    }
  }
  plat::Variant constant;
  if (!e.has_args && builtin_constant(key, constant)) {
    e.ref = RK::constant;
    e.value = std::move(constant);
    return;
  }
  if (const int b = builtin_index(key); b >= 0) {
    e.ref = RK::builtin;
    e.slot = b;
    return;
  }
  if (auto h = s.engine.host_keys.find(key); h != s.engine.host_keys.end()) {
    e.ref = RK::host;
    e.slot = h->second;
    return;
  }
  const bool explicit_names = s.unit.explicit_names || (s.proc && s.proc->explicit_names);
  // A name that is called or has arguments can't be an implicit variable, so it is left to be
  // looked up at run time. Slot 1 records that Option Explicit was in force, slot 0 that it was
  // not.
  if (call_position || e.has_args || explicit_names) {
    e.ref = RK::dynamic;
    e.slot = explicit_names ? 1 : 0;
    return;
  }
  // The key goes into local_keys, so the next use of the name in this body finds the same slot
  // instead of making another variable.
  if (!s.global_code && s.outer == nullptr && s.proc != nullptr) {
    const int slot = s.proc->nlocals++;
    s.proc->locals.push_back(e.name);
    s.proc->fixed.push_back(false);
    s.proc->local_keys.emplace(key, slot);
    e.ref = RK::local;
    e.slot = slot;
    return;
  }
  e.ref = RK::global;
  e.slot = s.engine.new_global(e.name, false);
}

void args(std::vector<ExprP>& list, Scope& s) {
  for (ExprP& a : list) expr(*a, s);
}

void expr(Expr& e, Scope& s, bool call_position) {
  switch (e.kind) {
    case EK::literal: case EK::missing: return;
    case EK::name:
      resolve_name(e, s, call_position);
      args(e.args, s);
      return;
    case EK::member:
      // A member with no object before it belongs to the innermost open With, whose hidden slot is
      // stored here; -1 marks that there is none.
      if (e.a) expr(*e.a, s);
      else e.slot = s.withs.empty() ? -1 : s.withs.back();
      args(e.args, s);
      return;
    case EK::index:
      expr(*e.a, s);
      args(e.args, s);
      return;
    case EK::unary: case EK::paren: expr(*e.a, s); return;
    case EK::binary:
      expr(*e.a, s);
      expr(*e.b, s);
      // Both operands are resolved above first, because literal() reads the ref that resolving
      // sets.
      e.literal_side = literal(*e.a) || literal(*e.b);
      return;
    case EK::new_obj:
      // The unit's classes are tried first, as they are not yet in the engine's names. A class
      // found in neither place raises no error here and e.cls is left as it was.
      if (auto c = s.classes.find(e.key); c != s.classes.end()) e.cls = c->second;
      else if (ClassDef* cls = s.engine.find_class(e.key)) e.cls = cls;
      return;
    case EK::me:
      if (s.cls == nullptr && !(s.outer && s.outer->me)) compile_error(kInvalidMe, e.line, 0);
      return;
  }
}

// ReDim in a procedure sizes the variable its name already stands for (a
// local, a field of the class, a global) and declares a local only for a name
// that is none of them, Option Explicit or not.
void declare_redim_locals(Stmt& st, Scope& s) {
  if (s.global_code || s.outer != nullptr || s.proc == nullptr) return;
  for (DimItem& d : st.dims) {
    const std::string& key = d.target->key;
    if (s.proc->local_keys.count(key)) continue;
    if (s.cls != nullptr && s.cls->members.count(key)) continue;
    // Only a global variable stops the new local. If the name is a global procedure, constant or
    // class, the local is declared and hides it.
    if (auto it = s.engine.names.find(key); it != s.engine.names.end() && it->second.kind == VbsEngine::GK::var) continue;
    s.proc->local_keys.emplace(key, s.proc->nlocals++);
    s.proc->locals.push_back(d.target->name);
    s.proc->fixed.push_back(false);
  }
}

void statement(Stmt& st, Scope& s) {
  // This must precede resolving the dims, so that each target finds its new local instead of a
  // built-in or procedure of the same name.
  if (st.kind == SK::redim) declare_redim_locals(st, s);
  if (st.target) expr(*st.target, s, st.kind == SK::call);
  if (st.value) expr(*st.value, s);
  if (st.to) expr(*st.to, s);
  if (st.step) expr(*st.step, s);
  for (DimItem& d : st.dims) {
    expr(*d.target, s);
    args(d.bounds, s);
  }
  for (auto& [cond, body] : st.branches) {
    expr(*cond, s);
    block(body, s);
  }
  for (auto& [items, body] : st.cases) {
    for (CaseItem& item : items) {
      expr(*item.value, s);
      if (item.upper) expr(*item.upper, s);
    }
    block(body, s);
  }
  switch (st.kind) {
    case SK::for_:
    case SK::for_each:
      // The target was resolved above, so its ref is known. Constants, procedures, methods,
      // built-ins and host items are refused as loop variables; a dynamic name is let through, its
      // meaning being settled at run time.
      if (st.target->ref != RK::local && st.target->ref != RK::global && st.target->ref != RK::field &&
          st.target->ref != RK::outer && st.target->ref != RK::dynamic)
        compile_error(kInvalidForVar, st.line, 0);
      // A loop takes two adjacent hidden slots, and only the first is recorded. With nlocals at 3,
      // st.slot becomes 3, the second is 4 and nlocals ends at 5. Nothing may reserve a slot
      // between the two calls.
      st.slot = hidden(*s.proc);
      hidden(*s.proc);
      break;
    case SK::with:
      st.slot = hidden(*s.proc);
      // Pushed only after the With's own expression was resolved, so a leading dot in that
      // expression still means the enclosing With. The return below keeps the body from being
      // resolved again after the pop.
      s.withs.push_back(st.slot);
      block(st.body, s);
      s.withs.pop_back();
      return;
    default: break;
  }
  block(st.body, s);
  block(st.other, s);
}

void block(StmtList& list, Scope& s) {
  for (auto& st : list) statement(*st, s);
}

}  // namespace

// Returns the existing slot if the name is already a variable, and otherwise appends one,
// replacing an entry of any other kind. globals, global_names and global_fixed grow together
// because the slot indexes all three.
int VbsEngine::new_global(const std::string& name, bool fixed) {
  const std::string key = lower_key(name);
  if (auto it = names.find(key); it != names.end() && it->second.kind == GK::var) {
    // The flag is only ever turned on: a later use that passes false leaves a fixed variable
    // fixed.
    if (fixed) global_fixed[it->second.index] = true;
    return it->second.index;
  }
  const int slot = static_cast<int>(globals.size());
  globals.emplace_back();
  global_names.push_back(name);
  global_fixed.push_back(fixed);
  GlobalName g;
    g.kind = GK::var;
  g.index = slot;
  names[key] = std::move(g);
  return slot;
}

Proc* VbsEngine::find_proc(const std::string& key) {
  const auto it = names.find(key);
  return it != names.end() && it->second.kind == GK::proc ? it->second.proc : nullptr;
}

ClassDef* VbsEngine::find_class(const std::string& key) {
  const auto it = names.find(key);
  return it != names.end() && it->second.kind == GK::klass ? it->second.cls : nullptr;
}

// Declarations are checked and globals entered first, then bodies are resolved, then constants,
// procedures and classes are published. names and functions_ keep raw pointers into the unit, so
// it must outlive their use.
void VbsEngine::compile(Unit& unit, Frame* scope) {
  std::unordered_map<std::string, Proc*> procs;
  std::unordered_map<std::string, ClassDef*> classes;
  std::unordered_map<std::string, plat::Variant> consts;
  for (auto& [name, value] : unit.consts) {
    // Keys are lower-cased, so Foo and FOO in one text count as the same name and clash.
    if (!consts.emplace(lower_key(name), value).second) compile_error(kRedefined, 0, 0);
  }
  for (auto& p : unit.procs) {
    p->explicit_names = unit.explicit_names;
    if (!procs.emplace(lower_key(p->name), p.get()).second) compile_error(kRedefined, p->line, 0);
  }
  for (auto& c : unit.classes) {
    const std::string key = lower_key(c->name);
    if (!classes.emplace(key, c.get()).second || procs.count(key)) compile_error(kRedefined, 0, 0);
    for (auto& p : c->procs) p->explicit_names = unit.explicit_names;
  }
  // A global name is one thing: a variable, a constant, a procedure or a class.
  for (auto& [name, fixed] : unit.globals) {
    const std::string key = lower_key(name);
    if (procs.count(key) || classes.count(key) || consts.count(key)) compile_error(kRedefined, 0, 0);
    if (auto it = names.find(key); it != names.end() && it->second.kind != GK::var && scope == nullptr)
      names.erase(it);  // a later text redefines it
    new_global(name, fixed);
  }
  for (std::size_t i = 0; i < unit.global_arrays.size(); ++i) {
    const int slot = names[lower_key(unit.global_array_names[i])].index;
    // The incoming slot is a flag, and the result carries both flag and index in its sign. For
    // global 3, a flag of 0 gives 3 and any other gives -4; global 0 gives 0 or -1, so the two
    // cases never meet.
    unit.global_arrays[i].slot = unit.global_arrays[i].slot == 0 ? slot : -1 - slot;
  }

  // The global code first: the variables it makes are the procedures' globals.
  unit.code.explicit_names = unit.explicit_names;
  // The unit's code serves as the proc, so hidden slots for global loops and With blocks are
  // reserved in it.
  Scope global{*this, unit, &unit.code, scope && scope->me ? scope->me->cls : nullptr, true, scope, {}, procs, classes,
               consts};
  block(unit.code.body, global);
  for (auto& p : unit.procs) {
    Scope s{*this, unit, p.get(), nullptr, false, nullptr, {}, procs, classes, consts};
    block(p->body, s);
  }
  for (auto& c : unit.classes) {
    for (auto& p : c->procs) {
      Scope s{*this, unit, p.get(), c.get(), false, nullptr, {}, procs, classes, consts};
      block(p->body, s);
    }
  }

  // The text compiled: its names join the script's.
  for (auto& [key, value] : consts) {
    GlobalName g;
    g.kind = GK::constant;
    g.value = value;
    names[key] = std::move(g);
  }
  for (auto& p : unit.procs) {
    const std::string key = lower_key(p->name);
    GlobalName g;
    g.kind = GK::proc;
    g.proc = p.get();
    names[key] = std::move(g);
    bool replaced = false;
    for (Proc*& f : functions_) {
      // A redefined procedure takes over the old one's place in the list, so the order holds and
      // no name appears twice. The old entry's name is read here, so its Proc must still be alive.
      if (lower_key(f->name) == key) {
        f = p.get();
        replaced = true;
      }
    }
    if (!replaced) functions_.push_back(p.get());
  }
  for (auto& c : unit.classes) {
    GlobalName g;
    g.kind = GK::klass;
    g.cls = c.get();
    names[lower_key(c->name)] = std::move(g);
  }
}

}  // namespace scripteng::vbs
