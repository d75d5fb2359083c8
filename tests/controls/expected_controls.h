#pragma once
// What each control of the suite must leave in the registry and show a container, as
// literal values of the tests (never the product's constants, never the manifest's
// cells): the table the registration and creation suites check every row of the
// manifest against.
#include <optional>
#include <string>
#include <vector>

#include "testbed/insertable_registration.h"

namespace controls_it {

// A value regsvr32 writes, as `reg query` shows it. In `data`, "{dll}" stands for the
// Windows path of the DLL registered (the value is then compared as a path); in
// `subkey`, "{arch}" stands for "win32" or "win64". An empty `name` asks only that the
// subkey is there.
struct RegistryValue {
  std::string key;     // "HKCR\\CLSID\\{...}"
  std::string subkey;  // "InprocServer32"; "" for the key itself
  std::string name;    // "(Default)", "ThreadingModel"; "" for the subkey alone
  std::string data;
};

// What unregistering takes out: the key itself (no subkey), or the subkey of a key that
// may stay (the type library's registration for one arch, when the other has one too).
struct RegistryKey {
  std::string key;
  std::string subkey;
};

struct ExpectedControl {
  std::string name;  // the manifest's row
  std::string clsid;
  std::string progid;
  std::string libid;
  std::string typeLibVersion;
  // What regsvr32 writes, and what regsvr32 /u takes out again.
  std::vector<RegistryValue> registered;
  std::vector<RegistryKey> unregistered;
  // The layout of an insertable control with a property page, checked whole (its `dll`
  // is left empty: the test fills in the DLL it registered).
  std::optional<testbed::InsertableControlLayout> insertable;
  // The host's "safety" records after it created the control as a browser does: the
  // IObjectSafety answers, or the categories a browser looks up without them.
  std::vector<std::vector<std::string>> safety;
  // Its size right after creation, in HIMETRIC.
  std::vector<std::string> extent;
};

// Each control's literals live in its folder (<folder>/tests/expected_control.cpp), which
// hands them over while the program starts:
//   const ExpectedRegistration kRegistration(WrenExpected);
class ExpectedRegistration {
 public:
  explicit ExpectedRegistration(ExpectedControl (*make)());
};

// Building blocks of those files.
ExpectedControl Identified(const char* name, const char* clsid, const char* progid, const char* libid,
                           const char* typeLibVersion);
std::string ClassKey(const ExpectedControl& c);     // "HKCR\\CLSID\\{...}"
std::string ProgIdKey(const ExpectedControl& c);    // "HKCR\\<ProgID>"
std::string TypeLibKey(const ExpectedControl& c);   // "HKCR\\TypeLib\\{...}\\<version>"
// A control class in process with its ProgID and its type library, the library
// registered for its locale ("0", "409") and the DLL of each arch.
void AddClassLayout(ExpectedControl& c, const std::string& typeLibName, const std::string& locale);
// Asked right after creation: a control with IObjectSafety has declared itself safe by
// then, for scripting through IDispatch and for initializing through a property bag.
const std::vector<std::vector<std::string>>& ObjectSafetyAnswers();
// Without IObjectSafety, a browser asks the categories: both are registered.
const std::vector<std::vector<std::string>>& SafeByCategories();

// Every control's expectations, by name.
const std::vector<ExpectedControl>& ExpectedControls();
// The expectations of the control of that name, or nullptr.
const ExpectedControl* FindExpected(const std::string& name);

}  // namespace controls_it
