#include "testbed/suite_manifest.h"

#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>

#include "testbed/paths.h"

namespace testbed {
namespace {

const char* const kColumns[] = {"name",      "folder",    "progid",   "clsid",     "libid", "tlbversion",
                                "simulator", "platforms", "standins", "quickcall", "waits"};
constexpr size_t kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(text);
  while (std::getline(in, cell, separator)) cells.push_back(cell);
  if (!text.empty() && text.back() == separator) cells.emplace_back();
  return cells;
}

// "-" is the cell that does not apply.
std::string Optional(const std::string& cell) { return cell == "-" ? std::string() : cell; }
std::vector<std::string> List(const std::string& cell) {
  return cell == "-" ? std::vector<std::string>{} : Split(cell, ',');
}

}  // namespace

std::vector<ControlRow> ParseManifest(const std::string& text) {
  std::vector<ControlRow> rows;
  std::set<std::string> names;
  bool header_seen = false;
  int number = 0;
  for (const std::string& line : SplitLines(text)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "controls.tsv line " + std::to_string(number) + ": ";
    std::vector<std::string> cells = Split(line, '\t');
    if (!header_seen) {
      if (cells != std::vector<std::string>(kColumns, kColumns + kColumnCount)) {
        throw std::runtime_error(where + "the header must name the columns name, folder, "
                                         "progid, clsid, libid, tlbversion, simulator, "
                                         "platforms, standins, quickcall, waits");
      }
      header_seen = true;
      continue;
    }
    if (cells.size() != kColumnCount) {
      throw std::runtime_error(where + std::to_string(cells.size()) + " cells, not " +
                               std::to_string(kColumnCount));
    }
    for (size_t i = 0; i < kColumnCount; ++i) {
      if (cells[i].empty()) throw std::runtime_error(where + "the " + kColumns[i] + " cell is empty");
    }
    if (!names.insert(cells[0]).second) throw std::runtime_error(where + cells[0] + " is listed twice");
    // The quick call's member, then its arguments (none when there is no space).
    const size_t space = cells[9].find(' ');
    rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], Optional(cells[6]),
                    List(cells[7]), List(cells[8]), cells[9].substr(0, space),
                    space == std::string::npos ? std::string() : cells[9].substr(space + 1), List(cells[10])});
  }
  if (!header_seen) throw std::runtime_error("controls.tsv: no header line");
  return rows;
}

std::filesystem::path ManifestPath() {
  const char* source = std::getenv("TESTBED_SOURCE_DIR");
  return std::filesystem::path(source && *source ? source : TESTBED_DEFAULT_SOURCE_DIR) /
         "controls.tsv";
}

const std::vector<ControlRow>& SuiteControls() {
  static const std::vector<ControlRow> rows = ParseManifest(ReadFile(ManifestPath()));
  return rows;
}

const ControlRow& SuiteControl(const std::string& name) {
  for (const ControlRow& row : SuiteControls()) {
    if (row.name == name) return row;
  }
  throw std::out_of_range("controls.tsv lists no control named " + name);
}

}  // namespace testbed
