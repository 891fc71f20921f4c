/* Ordel macro plug-ins: the contract between the program and a shared object
 * whose functions macros call with DllLoad, DllFunc, DllFuncExec and DllFree.
 *
 * Where plug-ins are found
 *   A bare name ("calc.dll", "calc") is taken from the folder "plugins/" of the
 *   program folder as "libcalc.so". Otherwise the name must be an absolute path
 *   (a name ending in ".dll" becomes "lib<name>.so" in that folder). A relative
 *   path with folders, the system's library search and the current folder are
 *   never used.
 *
 * What makes a plug-in
 *   It exports ORDEL_MACRO_PLUGIN_MARK() (the function OrdelMacroPluginVersion,
 *   answering the major version of this header it was built with); the program
 *   refuses a module without it or of another major version. Only functions
 *   defined in the plug-in itself can be called: a name that the loader would
 *   find in one of its dependencies (libc, ...) is refused.
 *
 * A callable function
 *   ORDEL_MACRO_PLUGIN_EXPORT int32_t fn(int32_t n_in, const VARIANT* in,
 *                                        int32_t n_out, VARIANT* out);
 *   in:  one value for each element of the macro's input array, in order: a
 *        number is VT_R8, a text is VT_BSTR, anything else VT_EMPTY. The texts
 *        belong to the program: do not free or keep them.
 *   out: n_out values, all VT_EMPTY on entry. Fill them and answer how many
 *        were filled (the program takes the smaller of that and n_out; a
 *        negative answer is given to the macro and nothing is taken).
 *        Numbers: VT_I2, VT_I4, VT_R4, VT_R8, VT_BOOL, VT_UI1. Texts: VT_BSTR
 *        made with SysAllocString / SysAllocStringLen below (the program frees
 *        them), VT_CY and VT_DATE (written as texts). Other types leave the
 *        macro's element as it was, and the program neither reads nor
 *        releases what they hold.
 *   A C++ exception leaving the function fails the macro's call (message
 *   13807). A crash inside a plug-in (a bad pointer, an abort) is a crash of
 *   the whole program: plug-ins run inside it, unguarded.
 *
 * Texts are UTF-16 BSTRs: a 4-byte byte length before the characters and a
 * zero after them. Allocate them only with the functions below, which the
 * program exports; the plug-in resolves them at load time and need not link
 * anything. */
#ifndef ORDEL_MACRO_PLUGIN_H
#define ORDEL_MACRO_PLUGIN_H

#include <stdint.h>

#define ORDEL_MACRO_PLUGIN_VERSION_MAJOR 1
#define ORDEL_MACRO_PLUGIN_VERSION_MINOR 0

#ifdef __cplusplus
#define ORDEL_MACRO_PLUGIN_C extern "C"
#else
#define ORDEL_MACRO_PLUGIN_C
#endif
#define ORDEL_MACRO_PLUGIN_EXPORT ORDEL_MACRO_PLUGIN_C __attribute__((visibility("default")))

/* Defines the marker every plug-in exports (once, in one source file). */
#define ORDEL_MACRO_PLUGIN_MARK()                                   \
  ORDEL_MACRO_PLUGIN_EXPORT int32_t OrdelMacroPluginVersion(void) { \
    return ORDEL_MACRO_PLUGIN_VERSION_MAJOR;                        \
  }

#ifdef __cplusplus
typedef char16_t OLECHAR;
#else
typedef uint16_t OLECHAR;
#endif
typedef OLECHAR* BSTR;

/* Value types (the field vt). */
enum {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,   /* currency: a 64-bit count of 1/10000 */
  VT_DATE = 7, /* days since 30.12.1899, the fraction the time of day */
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11, /* -1 true, 0 false */
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_UI1 = 17
};

/* 16 bytes: the type, three reserved words, the value at offset 8. */
typedef struct VARIANT {
  uint16_t vt;
  uint16_t reserved1, reserved2, reserved3;
  union {
    int16_t iVal;     /* VT_I2 */
    int32_t lVal;     /* VT_I4 */
    float fltVal;     /* VT_R4 */
    double dblVal;    /* VT_R8 */
    int64_t cyVal;    /* VT_CY */
    double date;      /* VT_DATE */
    BSTR bstrVal;     /* VT_BSTR */
    int16_t boolVal;  /* VT_BOOL */
    uint8_t bVal;     /* VT_UI1 */
    uint64_t raw;
  } u;
} VARIANT;

/* The function type of a callable plug-in function. */
typedef int32_t (*OrdelMacroPluginFn)(int32_t n_in, const VARIANT* in, int32_t n_out, VARIANT* out);

#ifdef __cplusplus
extern "C" {
#endif
BSTR SysAllocString(const OLECHAR* text);                    /* up to the zero; null gives null */
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length); /* text may be null: zero-filled */
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);
#ifdef __cplusplus
}
#endif

#endif
