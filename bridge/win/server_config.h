#pragma once
// What the server is started with: its port, who may connect, what it serves, its
// limits and where its log goes.
#include <cstdint>
#include <functional>
#include <string>

#include "core/control_list.h"
#include "core/limits.h"
#include "core/log_sink.h"
#include "core/origin_policy.h"

namespace devicebridge {

struct ServerConfig {
  unsigned short port = 0;
  bridge::OriginAllowlist origins;
  bool examples = false;
  std::wstring files_root;  // the folder beside the program that --examples serves from
  bridge::Limits limits;
  const bridge::ControlList* controls = nullptr;
  bridge::LogSink* log = nullptr;
  // The number of connected pages, whenever it changes (on the network thread).
  std::function<void(std::size_t)> pages_changed;
};

}  // namespace devicebridge
