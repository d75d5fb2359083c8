#pragma once
// A control's type library as its users see it: the library, every type info with its
// flags, the views of its dual interfaces, the interfaces its class implements, and
// every member a script can call or handle, with DISPID, name, result and parameters.
// Each control's table keeps its own literals: it is written apart from the IDL, so
// that a wrong number there shows. It lives in the control's folder
// (<folder>/tests/typelib_table.cpp, built into the suite for every row of controls.tsv)
// and registers itself under the control's name.
#include <cstdint>
#include <string>
#include <vector>

namespace typelib_it {

// Type flags (TYPEFLAG_F...) and implementation flags, by value.
inline constexpr uint16_t kCanCreate = 0x0002;
inline constexpr uint16_t kHidden = 0x0010;
inline constexpr uint16_t kControl = 0x0020;
inline constexpr uint16_t kDual = 0x0040;
inline constexpr uint16_t kNonExtensible = 0x0080;
inline constexpr uint16_t kOleAutomation = 0x0100;
inline constexpr uint16_t kDispatchable = 0x1000;
inline constexpr uint16_t kImplDefault = 0x0001;
inline constexpr uint16_t kImplSource = 0x0002;
// Library flags (LIBFLAG_F...): a control's library; one loaded from a file.
inline constexpr uint16_t kLibControl = 0x0002;
inline constexpr uint16_t kLibHasDiskImage = 0x0008;

struct Library {
  const char* name;
  const char* libid;
  const char* version;
  uint16_t lcid;
  uint16_t flags;
  const char* help;
  const char* helpFile;
};

struct TypeInfo {
  const char* name;
  const char* guid;
  const char* kind;  // "dispatch", "coclass", ...
  uint16_t flags;
  const char* version;
  const char* help;
};

// The vtable view of a dual interface (its dispatch view is a TypeInfo).
struct VtableView {
  const char* name;
  const char* guid;
  uint16_t flags;
};

struct Implemented {
  const char* coclass;
  const char* interface;
  uint16_t flags;
};

struct Param {
  const char* name;
  const char* type;       // IDL spelling: "BSTR", "short*", "unsigned char*"
  const char* direction;  // "in", "in|out", or "none" for a dispinterface's plain parameter
};

struct Member {
  const char* owner;  // the type info
  uint32_t dispid;
  const char* name;
  const char* returns;
  std::vector<Param> params;
};

struct ControlTable {
  const char* control;
  const char* dll;    // in the arch's build tree
  const char* clsid;  // the class whose instance answers the DISPID questions
  Library library;
  std::vector<TypeInfo> typeInfos;
  std::vector<VtableView> vtables;
  std::vector<Implemented> implemented;
  std::vector<Member> members;
  // DISPIDs that belong to no member: a call by one of them finds nothing.
  std::vector<uint32_t> absent;
};

// Registers a control's table, as a namespace-scope object of its file:
//   const TableRegistration kRegistration(WrenTable());
struct TableRegistration {
  explicit TableRegistration(const ControlTable& table);
};

// The table registered under a control's name, or nullptr.
const ControlTable* FindTable(const std::string& control);

}  // namespace typelib_it
