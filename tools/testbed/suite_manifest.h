#pragma once
// The suite's list of controls (controls.tsv at the root of the tree), as the tests read
// it: one row a control. Tests that are about one control still keep their own literal
// values (a GUID, a DISPID) and compare them with what the DLL does; the manifest tells
// them which controls there are, where they are built and what plays their device.
#include <filesystem>
#include <string>
#include <vector>

namespace testbed {

struct ControlRow {
  std::string name;       // "Wren": the DLL is Wren.ocx
  std::string folder;     // "wren": <folder>/win holds the shell
  std::string progid;     // "PWren.Wren"
  std::string clsid;      // "54A61884-0949-41BE-8FB9-DB55BCCE486C", no braces
  std::string libid;      // the type library's GUID, no braces
  std::string tlbversion; // "8.0"
  std::string simulator;  // "wren-sim", or empty when no simulator plays the device
  std::vector<std::string> platforms;  // "win32", "win64"
  std::vector<std::string> standins;   // DLLs of <folder>/win that stand in for others
  // A call that runs code of the control and returns at once: "HexToDec" with the
  // arguments "\"FF\"" in the container host's notation (empty when it takes none).
  std::string quick_member;
  std::string quick_arguments;
  std::vector<std::string> waits;  // members whose argument is a time to wait

  std::string Dll() const { return name + ".ocx"; }
  // The DLL relative to an arch's build tree: "wren/win/Wren.ocx".
  std::string DllInBuild() const { return folder + "/win/" + Dll(); }
};

// Parses the text of a manifest; throws std::runtime_error naming the line at fault
// (wrong header, wrong number of cells, an empty cell, a name given twice).
std::vector<ControlRow> ParseManifest(const std::string& text);

// The manifest of this source tree (TESTBED_SOURCE_DIR, else the tree the library was
// built from), read once.
const std::vector<ControlRow>& SuiteControls();
// The row of the control of that name; throws std::out_of_range when there is none.
const ControlRow& SuiteControl(const std::string& name);

std::filesystem::path ManifestPath();

}  // namespace testbed
