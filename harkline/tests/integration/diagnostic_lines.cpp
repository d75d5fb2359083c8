#include "diagnostic_lines.h"

#include "text_iconv/iconv_code_page.h"

namespace harkline_it::lines {
namespace {

const text::CodePage& Gbk936() {
  static const text::IconvCodePage page("GBK");
  return page;
}

std::string Number(long long n) { return std::to_string(n); }

}  // namespace

std::string Gbk(std::u16string_view text) { return Gbk936().FromWide(std::u16string(text)); }

std::string EmptyAddress() { return Gbk(u"[Connect]IP地址为空，无法连接服务器\n"); }
std::string InvalidPort() { return Gbk(u"[Connect]端口号非法，无法连接服务器\n"); }
std::string ConnectingPrefix() { return Gbk(u"[Connect]开始连接"); }
std::string Connecting(const std::string& address, long long port) {
  return ConnectingPrefix() + address + ":" + Number(port) + "\n";
}
std::string Connected() { return Gbk(u"[Connect]连接服务器成功\n"); }
std::string ConnectFailed(long long code) { return Gbk(u"[Connect]连接服务器失败：") + Number(code) + "\n"; }
std::string ServerClosed() { return Gbk(u"[Connect]与服务器连接中断\n"); }
std::string ReceiveFailed() { return Gbk(u"[Connect]接收数据失败，与服务器连接中断\n"); }
std::string Disconnected() { return Gbk(u"[Connect]主动断开Socket连接"); }

std::string SentListenTele(const std::string& command) { return Gbk(u"[Cmd]发送开始监听命令：") + command + "\n"; }
std::string SentListenStop(const std::string& command) { return Gbk(u"[Cmd]发送停止监听命令：") + command + "\n"; }
std::string SentStopTele(const std::string& command) { return Gbk(u"[Cmd]发送终止通话命令：") + command + "\n"; }
std::string SentInsertVoc(const std::string& command) { return Gbk(u"[Cmd]发送插话命令：") + command + "\n"; }

std::string AudioOpenFailedPrefix() { return Gbk(u"[Audio]打开音频设备失败："); }
std::string AudioOpened() { return Gbk(u"[Audio]音频设备已打开\n"); }
std::string AudioClosed() { return Gbk(u"[Audio]音频设备已关闭\n"); }
std::string AudioPlaying(long long length) { return Gbk(u"[Audio]开始播放音频，长度：") + Number(length) + "\n"; }
std::string AudioReleased() { return Gbk(u"[Audio]释放音频数据\n"); }

}  // namespace harkline_it::lines
