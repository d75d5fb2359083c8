#pragma once
// Writes the control's diagnostic lines to its debug sink, one sink call a line.
#include <initializer_list>

#include "harkline/core/debug_sink.h"
#include "harkline/core/diagnostic_text.h"

namespace harkline {

class Diagnostics {
 public:
  Diagnostics(DebugSink& sink, const text::CodePage& code_page) : m_sink(sink), m_codePage(code_page) {}

  void Write(DiagnosticLine line, std::initializer_list<DiagnosticArg> args = {}) {
    m_sink.Write(FormatDiagnostic(DiagnosticTemplate(line), args, m_codePage));
  }

  const text::CodePage& codePage() const { return m_codePage; }

 private:
  DebugSink& m_sink;
  const text::CodePage& m_codePage;
};

}  // namespace harkline
