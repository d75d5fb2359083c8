// Each control's embedded type library under Wine, in every architecture controls.tsv
// builds it for, against the control's table: the library, every type info's GUID, kind, flags and version, the
// flags of each dual interface's vtable view, the interfaces of the class, and every
// member's DISPID, name, result, parameter names, types and directions. A live
// instance then names each member of its default interface by the table's DISPID, and
// a call by a DISPID outside the table finds no member.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "testbed/paths.h"
#include "testbed/process.h"
#include "testbed/suite_manifest.h"
#include "testbed/test_bed.h"
#include "typelib_table.h"

namespace typelib_it {
namespace {

using testbed::Arch;

constexpr char kMemberNotFound[] = "0x80020003";  // DISP_E_MEMBERNOTFOUND

std::string Hex(unsigned long value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*lX", digits, value);
  return text;
}

// The lines the probe prints for what the table says, in the probe's notation.
std::vector<std::string> ExpectedLines(const ControlTable& t) {
  std::vector<std::string> lines;
  const Library& l = t.library;
  lines.push_back(std::string("library ") + l.name + " " + l.libid + " " + l.version + " lcid=" + Hex(l.lcid, 4) +
                  " flags=" + Hex(l.flags, 4) + " help=\"" + l.help + "\" helpfile=\"" + l.helpFile + "\"");
  for (const TypeInfo& i : t.typeInfos)
    lines.push_back(std::string("typeinfo ") + i.name + " " + i.guid + " kind=" + i.kind + " flags=" +
                    Hex(i.flags, 4) + " version=" + i.version + " help=\"" + i.help + "\"");
  for (const VtableView& v : t.vtables)
    lines.push_back(std::string("vtable ") + v.name + " " + v.guid + " kind=interface flags=" + Hex(v.flags, 4));
  std::string defaultInterface;
  for (const Implemented& i : t.implemented) {
    lines.push_back(std::string("impl ") + i.coclass + " " + i.interface + " flags=" + Hex(i.flags, 4));
    if (i.flags == kImplDefault) defaultInterface = i.interface;
  }
  for (const Member& m : t.members) {
    std::string params;
    for (const Param& p : m.params)
      params += (params.empty() ? "" : ",") + std::string(p.name) + ":" + p.type + ":" + p.direction;
    lines.push_back(std::string("member ") + m.owner + " " + Hex(m.dispid, 8) + " " + m.name +
                    " method funcflags=0x0000 returns=" + m.returns + " params=" + params);
    if (m.owner == defaultInterface) lines.push_back(std::string("dispid ") + m.name + " " + Hex(m.dispid, 8));
  }
  lines.push_back(std::string("created ") + t.clsid);
  for (uint32_t id : t.absent) lines.push_back("invoke " + Hex(id, 8) + " " + kMemberNotFound);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The probe's lines, without the members every dual interface inherits from IUnknown
// and IDispatch (restricted: no script calls them).
std::vector<std::string> ProbeLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.find(" funcflags=0x0001 ") != std::string::npos) continue;
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string Difference(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  std::vector<std::string> missing, unexpected;
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(unexpected));
  std::string text;
  for (const std::string& l : missing) text += "  missing:    " + l + "\n";
  for (const std::string& l : unexpected) text += "  unexpected: " + l + "\n";
  return text;
}

struct Param {
  const testbed::ControlRow* row;
  Arch arch;
};

// Every control of controls.tsv in every arch it is built for.
std::vector<Param> AllParams() {
  std::vector<Param> out;
  for (const testbed::ControlRow& row : testbed::SuiteControls()) {
    for (Arch arch : testbed::kArchs) {
      const std::string preset = testbed::ArchName(arch);
      if (std::find(row.platforms.begin(), row.platforms.end(), preset) != row.platforms.end())
        out.push_back({&row, arch});
    }
  }
  return out;
}

class TypeLibrary : public ::testing::TestWithParam<Param> {
 protected:
  const ControlTable& table() const { return *FindTable(GetParam().row->name); }
  Arch arch() const { return GetParam().arch; }
};

TEST_P(TypeLibrary, MatchesTheTableAndFindsNoMemberOutsideIt) {
  ASSERT_NE(FindTable(GetParam().row->name), nullptr)
      << "no type-library table for " << GetParam().row->name << " (" << GetParam().row->folder
      << "/tests/typelib_table.cpp)";
  const testbed::TestBed& bed = testbed::TestBed::Get();
  const auto probe = bed.Artefact(arch(), "tests/typelib/typelib_probe.exe");
  const auto dll = bed.Artefact(arch(), table().dll);
  const std::string missing = bed.WhatIsMissing({probe, dll});
  ASSERT_TRUE(missing.empty()) << missing;

  std::vector<std::string> args = {testbed::ToWindowsPath(probe), testbed::ToWindowsPath(dll), "--create",
                                   table().clsid};
  for (uint32_t id : table().absent) {
    args.push_back("--absent");
    args.push_back(Hex(id, 8));
  }
  const testbed::ProcessLaunch launch = bed.Wine(args, testbed::Duration(60000));
  const testbed::ProcessResult r = testbed::RunProcess(launch);
  ASSERT_EQ(r.exit_code, 0) << r.Describe(launch);
  const std::vector<std::string> expected = ExpectedLines(table());
  const std::vector<std::string> actual = ProbeLines(r.out);
  EXPECT_EQ(actual, expected) << Difference(expected, actual) << r.Describe(launch);
}

std::string Name(const ::testing::TestParamInfo<Param>& info) {
  return info.param.row->name + "_" + testbed::ArchName(info.param.arch);
}

void PrintTo(const Param& p, std::ostream* os) { *os << p.row->name << "/" << testbed::ArchName(p.arch); }

INSTANTIATE_TEST_SUITE_P(Controls, TypeLibrary, ::testing::ValuesIn(AllParams()), Name);

}  // namespace
}  // namespace typelib_it
