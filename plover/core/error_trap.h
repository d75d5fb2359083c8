#pragma once
// The error path of trapped methods: a run-time failure anywhere in the method shows
// one message box with the failure's description and the method returns its fixed
// error result. Nothing is retried and the port is left as it is.
#include <string>
#include <utility>

#include "services.h"
#include "text/runtime_error.h"
#include "text/utf.h"

namespace plover {

template <class Result, class Body>
Result RunTrapped(MessageBoxService& box, const Result& errorResult, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (const rt::RuntimeError& failure) {
    box.ShowMessage(text::Utf8ToUtf16(failure.description()));
    return errorResult;
  }
}

}  // namespace plover
