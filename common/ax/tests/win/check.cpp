#include "check.h"

#include <ole2.h>

namespace ax_check {
namespace {

struct Case {
  const char* name;
  CaseBody body;
};

std::vector<Case>& Cases() {
  static std::vector<Case> cases;
  return cases;
}

std::vector<std::string>* g_failures = nullptr;

}  // namespace

Register::Register(const char* name, CaseBody body) { Cases().push_back({name, body}); }

void Fail(const char* file, int line, const std::string& what) {
  std::string where = file;
  const size_t slash = where.find_last_of("/\\");
  if (slash != std::string::npos) where.erase(0, slash + 1);
  if (g_failures) g_failures->push_back(where + ":" + std::to_string(line) + ": " + what);
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

}  // namespace ax_check

int main() {
  if (FAILED(OleInitialize(nullptr))) {
    std::printf("FAIL OleInitialize\nEND 0 1\n");
    return 1;
  }
  int failed = 0;
  for (const auto& c : ax_check::Cases()) {
    std::vector<std::string> failures;
    ax_check::g_failures = &failures;
    c.body();
    ax_check::g_failures = nullptr;
    if (failures.empty()) {
      std::printf("ok %s\n", c.name);
    } else {
      ++failed;
      for (const std::string& f : failures) std::printf("FAIL %s: %s\n", c.name, f.c_str());
    }
    std::fflush(stdout);
  }
  std::printf("END %u %d\n", static_cast<unsigned>(ax_check::Cases().size()), failed);
  OleUninitialize();
  return failed == 0 ? 0 : 1;
}
