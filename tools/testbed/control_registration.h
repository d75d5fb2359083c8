#pragma once
// Registration of a control DLL in the prefix, once per test process and arch: the
// tests of one control share it, and a test that unregisters the control forgets it.
#include <string>

#include "testbed/test_bed.h"

namespace testbed {

// Registers the arch's DLL (a path below the arch's build tree, e.g. "wren/win/Wren.ocx")
// unless this process already did. "" on success, otherwise what went wrong.
std::string EnsureRegistered(Arch arch, const std::string& artefact);
// Forgets every registration EnsureRegistered made (after a test unregistered a control).
void ForgetRegistrations();

}  // namespace testbed
