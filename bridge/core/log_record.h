#pragma once
// The lines of the bridge's log: connections, refusals and objects made and released.
// Never a method's arguments or results (card numbers are personal data).
#include <cstdint>
#include <string>
#include <string_view>

namespace bridge::log {

std::string Listening(unsigned short port);
std::string Connected(std::uint64_t connection, std::string_view origin);
std::string Refused(std::string_view origin, std::string_view host, std::string_view why);
std::string Created(std::uint64_t connection, std::uint32_t object, std::string_view progid);
std::string CreateFailed(std::uint64_t connection, std::string_view progid, std::int32_t hresult);
// A step of embedding a control (init, site, activate, events…) that failed; the object
// stays as far as it got.
std::string StepFailed(std::uint64_t connection, std::string_view progid, std::string_view step,
                       std::int32_t hresult);
std::string Released(std::uint64_t connection, std::uint32_t object);
std::string Closed(std::uint64_t connection, std::string_view why);

}  // namespace bridge::log
