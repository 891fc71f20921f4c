// The report engine's objects as their callers see them: dual interfaces
// (the seven dispatch entries first, then the members at fixed vtable
// positions, which callers use directly), the class and interface ids, and
// the event interface's dispatch ids. The library makes its objects through
// DllGetClassObject; DllRegisterServer writes their classes into the registry
// file. Texts cross as BSTR (UTF-16); the library keeps them as Windows-1251.
//
// Failures: every member answers an HRESULT; outputs are cleared on failure.
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"

namespace repengine {

// The file name the program loads and registers (mapped to libFastReport3.so).
inline constexpr const char* kLibraryFile = "FastReport3.Dll";
// The version text the engine answers.
inline constexpr const char* kVersion = "1.0";

inline constexpr plat::CLSID CLSID_Report{0x4764040E, 0x4222, 0x4DEC, {0x9F, 0x2E, 0x82, 0xD4, 0x6E, 0x21, 0x2B, 0x3A}};
inline constexpr plat::CLSID CLSID_Database{0x4B15360C, 0x223C, 0x4F3E, {0xA3, 0x06, 0x8E, 0x5C, 0x19, 0xE2, 0xEA, 0x98}};
inline constexpr plat::IID IID_IRepReport{0xD6C97D04, 0x9B62, 0x450F, {0xA6, 0xA7, 0xB1, 0x79, 0x0C, 0x39, 0xA3, 0x21}};
inline constexpr plat::IID IID_IRepDesign{0xA47A7C28, 0xB1C0, 0x47CA, {0x98, 0x26, 0x07, 0xE2, 0x31, 0xA1, 0xA1, 0x82}};
inline constexpr plat::IID IID_IRepDatabase{0x2E333A88, 0x6D94, 0x45AB, {0x85, 0xA3, 0x3D, 0x7A, 0xA3, 0xBA, 0xA8, 0x3B}};
inline constexpr plat::IID IID_IRepPrintOptions{0x1BDF9554, 0x4E77, 0x4285, {0xBA, 0x31, 0x4F, 0xED, 0xBB, 0xA3, 0x3A, 0xF4}};
inline constexpr plat::IID DIID_IRepEvents{0xCE9E4323, 0x18FC, 0x4BB6, {0x88, 0x2D, 0x1D, 0x24, 0x99, 0x85, 0x29, 0xE0}};

// The thirteen members of the event interface, by dispatch id. The engine
// fires 1 before and 2 after a preparation, 3 for every page laid out, 4
// before and 5 after printing; the others are kept for listeners.
enum RepEvent : plat::DISPID {
  REP_EV_BEGIN_PREPARE = 1,
  REP_EV_END_PREPARE = 2,
  REP_EV_PAGE = 3,
  REP_EV_BEFORE_PRINT = 4,
  REP_EV_AFTER_PRINT = 5,
  REP_EV_COUNT = 13,
};

// The report (vtable positions in the comments). Positions without a use of
// their own answer E_NOTIMPL; they hold the places of the callers' layout.
class IRepReport : public plat::IDispatch {
 public:
  virtual HRESULT get_Title(BSTR* out) = 0;                          // 7
  virtual HRESULT put_Title(BSTR title) = 0;                         // 8
  virtual HRESULT PrepareReport(std::int32_t clear) = 0;             // 9
  virtual HRESULT PrintReport() = 0;                                 // 10
  virtual HRESULT ClearReport() = 0;                                 // 11
  virtual HRESULT get_PageCount(std::int32_t* out) = 0;              // 12
  virtual HRESULT get_PageText(std::int32_t page, BSTR* out) = 0;    // 13: lines ended by CR LF
  virtual HRESULT LoadReportFromFile(BSTR file) = 0;                 // 14
  virtual HRESULT Reserved15() = 0;                                  // 15
  virtual HRESULT LoadPreparedReportFromFile(BSTR file) = 0;         // 16
  virtual HRESULT SavePreparedReportToFile(BSTR file) = 0;           // 17
  virtual HRESULT get_LastError(BSTR* out) = 0;                      // 18
  virtual HRESULT Reserved19() = 0;                                  // 19
  virtual HRESULT Reserved20() = 0;                                  // 20
  virtual HRESULT Reserved21() = 0;                                  // 21
  virtual HRESULT get_PrintOptions(plat::IDispatch** out) = 0;       // 22
  virtual HRESULT Reserved23() = 0;                                  // 23
  virtual HRESULT Reserved24() = 0;                                  // 24
  virtual HRESULT Reserved25() = 0;                                  // 25
  virtual HRESULT Reserved26() = 0;                                  // 26
  virtual HRESULT Reserved27() = 0;                                  // 27
  virtual HRESULT Reserved28() = 0;                                  // 28
  virtual HRESULT SetVariable(BSTR name, plat::Variant value) = 0;   // 29: text (VT_BSTR) or number
  virtual HRESULT GetVariable(BSTR name, plat::Variant* out) = 0;    // 30
  virtual HRESULT GetVariableExpression(BSTR name, BSTR* out) = 0;   // 31: a text quoted and escaped
  virtual HRESULT Reserved32() = 0;                                  // 32
  virtual HRESULT Reserved33() = 0;                                  // 33
  virtual HRESULT Reserved34() = 0;                                  // 34
  virtual HRESULT Reserved35() = 0;                                  // 35
  virtual HRESULT Reserved36() = 0;                                  // 36
  virtual HRESULT Reserved37() = 0;                                  // 37
  virtual HRESULT Reserved38() = 0;                                  // 38
  virtual HRESULT Reserved39() = 0;                                  // 39
  virtual HRESULT Reserved40() = 0;                                  // 40
  virtual HRESULT Reserved41() = 0;                                  // 41
  virtual HRESULT Reserved42() = 0;                                  // 42
  virtual HRESULT get_Version(BSTR* out) = 0;                        // 43

 protected:
  ~IRepReport() = default;
};

// The report's components: the database components the loaded template
// declares (collection 8), its data bands (collection 9), found by name (19).
class IRepDesign : public plat::IDispatch {
 public:
  virtual HRESULT get_ComponentCount(std::int32_t* out) = 0;                   // 7
  virtual HRESULT get_Databases(plat::IDispatch** out) = 0;                    // 8
  virtual HRESULT get_DataBands(plat::IDispatch** out) = 0;                    // 9
  virtual HRESULT Reserved10() = 0;                                            // 10
  virtual HRESULT Reserved11() = 0;                                            // 11
  virtual HRESULT Reserved12() = 0;                                            // 12
  virtual HRESULT Reserved13() = 0;                                            // 13
  virtual HRESULT Reserved14() = 0;                                            // 14
  virtual HRESULT Reserved15() = 0;                                            // 15
  virtual HRESULT Reserved16() = 0;                                            // 16
  virtual HRESULT Reserved17() = 0;                                            // 17
  virtual HRESULT Reserved18() = 0;                                            // 18
  virtual HRESULT FindObject(BSTR name, plat::IDispatch** out) = 0;            // 19

 protected:
  ~IRepDesign() = default;
};

// A data connection: its text as the database library reads it, whether to
// ask for a login (never asked here), and whether it is open.
class IRepDatabase : public plat::IDispatch {
 public:
  virtual HRESULT get_ConnectionString(BSTR* out) = 0;       // 7
  virtual HRESULT put_ConnectionString(BSTR text) = 0;       // 8
  virtual HRESULT get_LoginPrompt(std::int32_t* out) = 0;    // 9
  virtual HRESULT put_LoginPrompt(std::int32_t on) = 0;      // 10
  virtual HRESULT get_Connected(std::int32_t* out) = 0;      // 11
  virtual HRESULT put_Connected(std::int32_t on) = 0;        // 12: opening fails when the database does not open

 protected:
  ~IRepDatabase() = default;
};

// How the next print runs: the printer dialog (never shown unattended), the
// paper source code, collation, the pages ("" all, "1,3-4"), order, copies.
class IRepPrintOptions : public plat::IDispatch {
 public:
  virtual HRESULT get_ShowDialog(std::int32_t* out) = 0;      // 7
  virtual HRESULT put_ShowDialog(std::int32_t on) = 0;        // 8
  virtual HRESULT get_PaperSource(std::int32_t* out) = 0;     // 9
  virtual HRESULT put_PaperSource(std::int32_t code) = 0;     // 10
  virtual HRESULT get_Collate(std::int32_t* out) = 0;         // 11
  virtual HRESULT put_Collate(std::int32_t on) = 0;           // 12
  virtual HRESULT get_PageNumbers(BSTR* out) = 0;             // 13
  virtual HRESULT put_PageNumbers(BSTR pages) = 0;            // 14
  virtual HRESULT get_Reverse(std::int32_t* out) = 0;         // 15
  virtual HRESULT put_Reverse(std::int32_t on) = 0;           // 16
  virtual HRESULT get_Copies(std::int32_t* out) = 0;          // 17
  virtual HRESULT put_Copies(std::int32_t copies) = 0;        // 18: 1..99

 protected:
  ~IRepPrintOptions() = default;
};

}  // namespace repengine
