#include "control_list.h"

#include <utility>

#include "ascii.h"

namespace bridge {
namespace {

// "{X}" -> "X"; anything else as it is.
std::string_view WithoutBraces(std::string_view clsid) {
  if (clsid.size() >= 2 && clsid.front() == '{' && clsid.back() == '}') return clsid.substr(1, clsid.size() - 2);
  return clsid;
}

}  // namespace

ControlList::ControlList(std::vector<ControlEntry> entries) : entries_(std::move(entries)) {
  // One spelling for every CLSID, whatever the list was given: upper case, in braces.
  for (ControlEntry& entry : entries_) entry.clsid = "{" + ascii::ToUpper(WithoutBraces(entry.clsid)) + "}";
}

std::optional<ControlEntry> ControlList::Find(std::string_view progidOrClsid) const {
  // Braces are stripped only as a pair, so "{X" or "X}" never names a control.
  const std::string_view bare = WithoutBraces(progidOrClsid);
  for (const ControlEntry& entry : entries_) {
    if (ascii::EqualNoCase(progidOrClsid, entry.progid)) return entry;
    if (!bare.empty() && ascii::EqualNoCase(bare, WithoutBraces(entry.clsid))) return entry;
  }
  return std::nullopt;
}

}  // namespace bridge
