// Operators on Variants as automation defines them (VarAdd ... VarCmp), shared
// by the script engines and the controls so that both coerce alike:
// - Null in arithmetic gives Null; Empty is an Integer 0 (and "" to VarCat);
//   Boolean is -1 or 0; a text in arithmetic reads as a Double (C locale).
// - VarAdd joins two texts; every other operator reads texts as numbers.
// - The result is the wider of Byte < Integer < Long < Single < Double <
//   Currency < Date (Single with Long gives Double). Byte, Integer and Long
//   results that overflow widen (Integer, Long, Double) instead of failing.
// - VarDiv gives Double (Single for Single operands); VarIdiv and VarMod round
//   their operands half to even and truncate; VarMod takes the dividend's sign.
// - The logical ones are bitwise on integers, keep Boolean, and are
//   three-valued with Null.
// - An object stands for its default member (DISPID_VALUE).
//
// How they fail: an HRESULT, with *result left VT_EMPTY: DISP_E_TYPEMISMATCH
// (no number or text in an operand), DISP_E_OVERFLOW (0/0, a result past the
// type, Currency or Date out of range), DISP_E_DIVBYZERO, E_INVALIDARG (a power
// without a real result).
#pragma once

#include <string>

#include "platform/com/dispatch.h"

namespace plat {

constexpr HRESULT DISP_E_DIVBYZERO = static_cast<HRESULT>(0x80020012u);

HRESULT VarAdd(const Variant* left, const Variant* right, Variant* result);
HRESULT VarSub(const Variant* left, const Variant* right, Variant* result);
HRESULT VarMul(const Variant* left, const Variant* right, Variant* result);
HRESULT VarDiv(const Variant* left, const Variant* right, Variant* result);
HRESULT VarIdiv(const Variant* left, const Variant* right, Variant* result);
HRESULT VarMod(const Variant* left, const Variant* right, Variant* result);
HRESULT VarPow(const Variant* left, const Variant* right, Variant* result);
HRESULT VarCat(const Variant* left, const Variant* right, Variant* result);
HRESULT VarAnd(const Variant* left, const Variant* right, Variant* result);
HRESULT VarOr(const Variant* left, const Variant* right, Variant* result);
HRESULT VarXor(const Variant* left, const Variant* right, Variant* result);
HRESULT VarEqv(const Variant* left, const Variant* right, Variant* result);
HRESULT VarImp(const Variant* left, const Variant* right, Variant* result);
HRESULT VarNeg(const Variant* in, Variant* result);
HRESULT VarNot(const Variant* in, Variant* result);
HRESULT VarAbs(const Variant* in, Variant* result);
// Floor (VarInt) and truncation (VarFix), keeping the operand's type.
HRESULT VarInt(const Variant* in, Variant* result);
HRESULT VarFix(const Variant* in, Variant* result);
// Half to even at `decimals` places (0 or more), keeping the operand's type.
HRESULT VarRound(const Variant* in, int decimals, Variant* result);

enum : HRESULT { VARCMP_LT = 0, VARCMP_EQ = 1, VARCMP_GT = 2, VARCMP_NULL = 3 };
constexpr unsigned NORM_IGNORECASE = 0x1;
// Compares: numbers numerically, texts by their UTF-16 units (flags
// NORM_IGNORECASE: Latin and Cyrillic letters folded), Empty as 0 or "";
// a number is less than a text. VARCMP_NULL when either is Null; a failure
// code (DISP_E_TYPEMISMATCH) for what cannot be compared.
HRESULT VarCmp(const Variant* left, const Variant* right, LCID lcid, unsigned flags);

// A value as VarCat and the scripts' texts write it: Boolean as "True" or
// "False", Null and Empty as "", the rest as Variant::to_text().
HRESULT VarText(const Variant& value, std::u16string& out);

// A text folded to lower or upper case (Latin and Cyrillic letters).
std::u16string text_lower(std::u16string_view text);
std::u16string text_upper(std::u16string_view text);

}  // namespace plat
