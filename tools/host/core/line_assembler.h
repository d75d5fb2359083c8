#pragma once
// Collects bytes read from a pipe and hands them back as whole lines, so that lines the
// debuggee writes are relayed whole even when a read splits one in two.
#include <string>
#include <string_view>

namespace host {

class LineAssembler {
 public:
  void Append(std::string_view bytes) { pending_.append(bytes.data(), bytes.size()); }

  // Takes the next complete line (with its '\n') off the front; false when none is whole.
  bool NextLine(std::string& line) {
    const size_t end = pending_.find('\n', scanned_);
    if (end == std::string::npos) {
      scanned_ = pending_.size();
      return false;
    }
    line.assign(pending_, 0, end + 1);
    pending_.erase(0, end + 1);
    scanned_ = 0;
    return true;
  }

  // What is left once the writer has gone: a last line without its '\n', or nothing.
  std::string TakeRest() {
    std::string rest;
    rest.swap(pending_);
    scanned_ = 0;
    return rest;
  }

 private:
  std::string pending_;
  size_t scanned_ = 0;  // bytes already known to hold no '\n'
};

}  // namespace host
