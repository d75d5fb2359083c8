#pragma once
// The controls a page may create through the bridge: the suite's own, from its manifest
// (controls.tsv), by ProgID or by CLSID. Nothing else is ever created.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bridge {

struct ControlEntry {
  std::string name;    // Plover
  std::string progid;  // PloverOCX.Plover
  std::string clsid;   // {B56F7942-B054-416C-9BF8-C7339EB593D1}, upper case, in braces
};

class ControlList {
 public:
  explicit ControlList(std::vector<ControlEntry> entries);
  // The suite's controls, as the build read them from the manifest.
  static const ControlList& Suite();

  // By ProgID (case-insensitive, as COM looks ProgIDs up) or by CLSID (with or without
  // braces, any case). Empty when the name is not one of ours.
  std::optional<ControlEntry> Find(std::string_view progidOrClsid) const;
  const std::vector<ControlEntry>& entries() const { return entries_; }

 private:
  std::vector<ControlEntry> entries_;
};

}  // namespace bridge
