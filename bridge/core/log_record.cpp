#include "log_record.h"

#include <cstdio>

#include "log_text.h"

namespace bridge::log {
namespace {

std::string Connection(std::uint64_t connection) { return "connection " + std::to_string(connection); }

std::string Hex(std::int32_t hresult) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(static_cast<std::uint32_t>(hresult)));
  return text;
}

}  // namespace

std::string Listening(unsigned short port) { return "listening on 127.0.0.1:" + std::to_string(port); }

std::string Connected(std::uint64_t connection, std::string_view origin) {
  return Connection(connection) + " opened by origin " + Quoted(origin);
}

std::string Refused(std::string_view origin, std::string_view host, std::string_view why) {
  return "refused origin " + Quoted(origin) + " with host " + Quoted(host) + ": " + Plain(why);
}

std::string Created(std::uint64_t connection, std::uint32_t object, std::string_view progid) {
  return Connection(connection) + " created object " + std::to_string(object) + " (" + Plain(progid) + ")";
}

std::string CreateFailed(std::uint64_t connection, std::string_view progid, std::int32_t hresult) {
  return Connection(connection) + " could not create " + Plain(progid) + ": " + Hex(hresult);
}

std::string StepFailed(std::uint64_t connection, std::string_view progid, std::string_view step,
                       std::int32_t hresult) {
  return Connection(connection) + " embedding " + Plain(progid) + ": step " + Plain(step) + " failed: " + Hex(hresult);
}

std::string Released(std::uint64_t connection, std::uint32_t object) {
  return Connection(connection) + " released object " + std::to_string(object);
}

std::string Closed(std::uint64_t connection, std::string_view why) {
  return Connection(connection) + " closed: " + Plain(why);
}

}  // namespace bridge::log
