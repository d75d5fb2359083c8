#pragma once
// The control's debugger lines as a page developer reads them, spelled here once in
// Chinese and turned into code-page-936 (GBK) bytes by iconv, independently of the
// control's own byte tables, so the tests compare what the debugger saw with the text.
#include <string>
#include <string_view>

namespace harkline_it::lines {

// The GBK bytes of a text.
std::string Gbk(std::u16string_view text);

std::string EmptyAddress();    // [Connect]IP地址为空，无法连接服务器\n
std::string InvalidPort();     // [Connect]端口号非法，无法连接服务器\n
// [Connect]开始连接%s:%d\n with the address's bytes as passed and the port as passed.
std::string Connecting(const std::string& address, long long port);
// Its bytes before the address: what a line cut at 1023 bytes still begins with.
std::string ConnectingPrefix();
std::string Connected();                    // [Connect]连接服务器成功\n
std::string ConnectFailed(long long code);  // [Connect]连接服务器失败：%d\n
std::string ServerClosed();                 // [Connect]与服务器连接中断\n
std::string ReceiveFailed();                // [Connect]接收数据失败，与服务器连接中断\n
std::string Disconnected();                 // [Connect]主动断开Socket连接 (no line break)

// The line after a command, with its 8 characters ("00050000").
std::string SentListenTele(const std::string& command);  // [Cmd]发送开始监听命令：%s\n
std::string SentListenStop(const std::string& command);  // [Cmd]发送停止监听命令：%s\n
std::string SentStopTele(const std::string& command);    // [Cmd]发送终止通话命令：%s\n
std::string SentInsertVoc(const std::string& command);   // [Cmd]发送插话命令：%s\n

// [Audio]打开音频设备失败：%d has no line break; this is its text before the code.
std::string AudioOpenFailedPrefix();
std::string AudioOpened();                // [Audio]音频设备已打开\n
std::string AudioClosed();                // [Audio]音频设备已关闭\n
std::string AudioPlaying(long long length);  // [Audio]开始播放音频，长度：%d\n
std::string AudioReleased();              // [Audio]释放音频数据\n

// The bracketed areas, as the lines begin.
inline const std::string kAudioArea = "[Audio]";
inline const std::string kCmdArea = "[Cmd]";
inline const std::string kConnectArea = "[Connect]";

}  // namespace harkline_it::lines
