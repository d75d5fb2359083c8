#pragma once
// The bridge's log under the user's local application data
// (%LOCALAPPDATA%\DeviceBridge\devicebridge.log): one line a record, each with its UTC
// time stamp, appended; written from any thread.
#include <mutex>
#include <string>

#include "core/log_sink.h"
#include "win/unique_handle.h"

namespace devicebridge {

class LogFile final : public bridge::LogSink {
 public:
  // Opens (creating the folder) the log; a bridge that cannot log still runs.
  LogFile();
  void Write(const std::string& line) override;
  const std::wstring& path() const { return path_; }

 private:
  std::mutex mutex_;
  std::wstring path_;
  win::UniqueHandle file_;
};

}  // namespace devicebridge
