#pragma once
// A page's frame read as a request: a JSON object with an `op` the bridge knows, an `id`
// in 0..2^31-1 and only the fields of that op, each of its type. What fails is a refusal
// with the reply's id (null when the frame gave none that can be echoed).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "refusals.h"

namespace bridge {

enum class Operation { kHello, kCreate, kCall, kRelease };

struct Request {
  std::int64_t id = 0;
  Operation op = Operation::kHello;
  nlohmann::json frame;  // the whole object, its fields checked by CheckFields
};

struct RequestRefusal {
  std::optional<std::int64_t> id;
  Refusal refusal = Refusal::kBadRequest;
  std::string description;
};

struct ParsedRequest {
  std::optional<Request> request;  // empty: `refusal` says why
  RequestRefusal refusal;
};

// The JSON, the id and the op. Never throws but for want of memory.
ParsedRequest ParseRequest(std::string_view text);

// The op's fields: none unknown, every required one there, each of its type. Empty when
// they are right, else the bad-request's description.
std::optional<std::string> CheckFields(const Request& request);

// The frame's id when the frame is a JSON object with a usable one.
std::optional<std::int64_t> IdOf(std::string_view text);

std::string_view NameOf(Operation op);

}  // namespace bridge
