#include "harkline/core/diagnostic_text.h"

#include <algorithm>
#include <array>
#include <string>

#include "text/code_page.h"

namespace harkline {
namespace {

// The GBK bytes of each line's template, at the index of its DiagnosticLine. The bytes are
// the code-page-936 form of the text in the comment above each entry, so they come out the
// same whatever the system's own code page is. A row out of order fails the unit test that
// checks every line's bytes by its DiagnosticLine.
constexpr const char* kTemplates[] = {
    // kEmptyAddress: [Connect]IP地址为空，无法连接服务器\n
    "[Connect]IP\xB5\xD8\xD6\xB7\xCE\xAA\xBF\xD5\xA3\xAC\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\n",
    // kInvalidPort: [Connect]端口号非法，无法连接服务器\n
    "[Connect]\xB6\xCB\xBF\xDA\xBA\xC5\xB7\xC7\xB7\xA8\xA3\xAC\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\n",
    // kSocketCreateFailed: [Connect]创建Socket失败，无法连接服务器\n
    "[Connect]\xB4\xB4\xBD\xA8Socket\xCA\xA7\xB0\xDC\xA3\xAC\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\n",
    // kConnecting: [Connect]开始连接%s:%d\n
    "[Connect]\xBF\xAA\xCA\xBC\xC1\xAC\xBD\xD3%s:%d\n",
    // kConnected: [Connect]连接服务器成功\n
    "[Connect]\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\xB3\xC9\xB9\xA6\n",
    // kConnectFailed: [Connect]连接服务器失败：%d\n
    "[Connect]\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\xCA\xA7\xB0\xDC\xA3\xBA%d\n",
    // kServerClosed: [Connect]与服务器连接中断\n
    "[Connect]\xD3\xEB\xB7\xFE\xCE\xF1\xC6\xF7\xC1\xAC\xBD\xD3\xD6\xD0\xB6\xCF\n",
    // kReceiveFailed: [Connect]接收数据失败，与服务器连接中断\n
    "[Connect]\xBD\xD3\xCA\xD5\xCA\xFD\xBE\xDD\xCA\xA7\xB0\xDC\xA3\xAC\xD3\xEB\xB7\xFE\xCE\xF1\xC6\xF7\xC1\xAC\xBD\xD3\xD6\xD0\xB6\xCF\n",
    // kDisconnected: [Connect]主动断开Socket连接   (no line break)
    "[Connect]\xD6\xF7\xB6\xAF\xB6\xCF\xBF\xAASocket\xC1\xAC\xBD\xD3",
    // kSentListenTele: [Cmd]发送开始监听命令：%s\n
    "[Cmd]\xB7\xA2\xCB\xCD\xBF\xAA\xCA\xBC\xBC\xE0\xCC\xFD\xC3\xFC\xC1\xEE\xA3\xBA%s\n",
    // kSentListenStop: [Cmd]发送停止监听命令：%s\n
    "[Cmd]\xB7\xA2\xCB\xCD\xCD\xA3\xD6\xB9\xBC\xE0\xCC\xFD\xC3\xFC\xC1\xEE\xA3\xBA%s\n",
    // kSentStopTele: [Cmd]发送终止通话命令：%s\n
    "[Cmd]\xB7\xA2\xCB\xCD\xD6\xD5\xD6\xB9\xCD\xA8\xBB\xB0\xC3\xFC\xC1\xEE\xA3\xBA%s\n",
    // kSentInsertVoc: [Cmd]发送插话命令：%s\n
    "[Cmd]\xB7\xA2\xCB\xCD\xB2\xE5\xBB\xB0\xC3\xFC\xC1\xEE\xA3\xBA%s\n",
    // kAudioOpenFailed: [Audio]打开音频设备失败：%d   (no line break)
    "[Audio]\xB4\xF2\xBF\xAA\xD2\xF4\xC6\xB5\xC9\xE8\xB1\xB8\xCA\xA7\xB0\xDC\xA3\xBA%d",
    // kAudioOpened: [Audio]音频设备已打开\n
    "[Audio]\xD2\xF4\xC6\xB5\xC9\xE8\xB1\xB8\xD2\xD1\xB4\xF2\xBF\xAA\n",
    // kAudioClosed: [Audio]音频设备已关闭\n
    "[Audio]\xD2\xF4\xC6\xB5\xC9\xE8\xB1\xB8\xD2\xD1\xB9\xD8\xB1\xD5\n",
    // kAudioPlaying: [Audio]开始播放音频，长度：%d\n
    "[Audio]\xBF\xAA\xCA\xBC\xB2\xA5\xB7\xC5\xD2\xF4\xC6\xB5\xA3\xAC\xB3\xA4\xB6\xC8\xA3\xBA%d\n",
    // kAudioPrepareFailed: [Audio]准备音频出错：%d\n
    "[Audio]\xD7\xBC\xB1\xB8\xD2\xF4\xC6\xB5\xB3\xF6\xB4\xED\xA3\xBA%d\n",
    // kAudioWriteFailed: [Audio]播放音频出错：%d\n
    "[Audio]\xB2\xA5\xB7\xC5\xD2\xF4\xC6\xB5\xB3\xF6\xB4\xED\xA3\xBA%d\n",
    // kAudioReleased: [Audio]释放音频数据\n
    "[Audio]\xCA\xCD\xB7\xC5\xD2\xF4\xC6\xB5\xCA\xFD\xBE\xDD\n",
};
static_assert(std::size(kTemplates) == static_cast<std::size_t>(DiagnosticLine::kAudioReleased) + 1,
              "every DiagnosticLine needs a template");

// Length of the longest prefix of `bytes` that fits `limit` and ends on a character
// boundary of `codePage`.
std::size_t CutLength(const std::string& bytes, std::size_t limit, const text::CodePage& codePage) {
  if (bytes.size() <= limit) return bytes.size();
  std::size_t kept = 0;
  while (kept < limit) {
    const auto lead = static_cast<unsigned char>(bytes[kept]);
    const std::size_t width = codePage.IsLeadByte(lead) ? 2 : 1;
    if (kept + width > limit) break;
    kept += width;
  }
  return kept;
}

}  // namespace

std::string_view DiagnosticTemplate(DiagnosticLine line) {
  return kTemplates[static_cast<std::size_t>(line)];
}

std::string FormatDiagnostic(std::string_view templ, std::initializer_list<DiagnosticArg> args,
                             const text::CodePage& codePage) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < templ.size(); ++i) {
    const char c = templ[i];
    const char kind = i + 1 < templ.size() ? templ[i + 1] : '\0';
    if (c != '%' || (kind != 's' && kind != 'd') || next == args.end()) {
      out += c;
      continue;
    }
    const DiagnosticArg& arg = *next++;
    if (kind == 's' && arg.isText) {
      // Only what can still be kept is copied: a host name may be 100 000 characters.
      const std::size_t room = kMaxDiagnosticBytes + 1 - std::min(out.size(), kMaxDiagnosticBytes + 1);
      out.append(arg.text.data(), std::min(arg.text.size(), room));
    } else if (kind == 'd' && !arg.isText) {
      out += std::to_string(arg.number);
    }
    ++i;  // skip the conversion letter
    if (out.size() > kMaxDiagnosticBytes) break;  // the rest would be cut anyway
  }
  out.resize(CutLength(out, kMaxDiagnosticBytes, codePage));
  return out;
}

}  // namespace harkline
