#pragma once
// Writes the control's diagnostic lines to its debug sink, one sink call a line.
#include <initializer_list>

#include "harkline/core/debug_sink.h"
#include "harkline/core/diagnostic_text.h"

namespace harkline {

class Diagnostics {
 public:
  Diagnostics(DebugSink& sink, const text::CodePage& codePage) : sink_(sink), codePage_(codePage) {}

  void Write(DiagnosticLine line, std::initializer_list<DiagnosticArg> args = {}) {
    sink_.Write(FormatDiagnostic(DiagnosticTemplate(line), args, codePage_));
  }

  const text::CodePage& codePage() const { return codePage_; }

 private:
  DebugSink& sink_;
  const text::CodePage& codePage_;
};

}  // namespace harkline
