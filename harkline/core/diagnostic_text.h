#pragma once
// The control's diagnostic lines: their code-page-936 (GBK) templates and the formatter
// that fills in their "%s" and "%d" placeholders.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace text {
class CodePage;
}

namespace harkline {

enum class DiagnosticLine {
  kEmptyAddress,
  kInvalidPort,
  kSocketCreateFailed,
  kConnecting,       // %s address as passed, %d port as passed
  kConnected,
  kConnectFailed,    // %d the socket layer's code
  kServerClosed,
  kReceiveFailed,
  kDisconnected,     // no line break
  kSentListenTele,   // %s the 8 command characters (the same for the next three)
  kSentListenStop,
  kSentStopTele,
  kSentInsertVoc,
  kAudioOpenFailed,  // %d the device's code; no line break
  kAudioOpened,
  kAudioClosed,
  kAudioPlaying,     // %d the block's length
  kAudioPrepareFailed,  // %d the device's code
  kAudioWriteFailed,    // %d the device's code
  kAudioReleased,
};

// The GBK bytes of a line's template.
std::string_view DiagnosticTemplate(DiagnosticLine line);

// A formatted line never exceeds this many bytes; a longer text is cut.
inline constexpr std::size_t kMaxDiagnosticBytes = 1023;

// One value for a placeholder: text bytes for "%s", a signed number for "%d".
struct DiagnosticArg {
  DiagnosticArg(std::string_view text) : isText(true), text(text) {}
  DiagnosticArg(long long number) : isText(false), number(number) {}
  DiagnosticArg(int number) : isText(false), number(number) {}
  bool isText;
  std::string_view text;
  long long number = 0;
};

// Fills the placeholders of `templ` in order with `args`. Only the template is scanned
// for placeholders: the values are copied as they are, so a "%n" in a host name is just
// two characters. The result is cut to kMaxDiagnosticBytes at a character boundary of
// `codePage`, so a double-byte character is never split.
std::string FormatDiagnostic(std::string_view templ, std::initializer_list<DiagnosticArg> args,
                             const text::CodePage& codePage);

}  // namespace harkline
