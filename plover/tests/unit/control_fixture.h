#pragma once
// A reader session over a scripted world, GBK as the code page, and recorders; the
// world's receive notification goes to the session, as the shell wires it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_world.h"
#include "reader_session.h"
#include "recorders.h"
#include "text/runtime_error.h"
#include "text_iconv/iconv_code_page.h"
#include "text/utf.h"

namespace plover::test {

// The call raises the run-time error `kind` (and nothing else).
inline void ExpectRaises(const rt::ErrorKind& kind, const std::function<void()>& call) {
  try {
    call();
    ADD_FAILURE() << "expected " << kind.description;
  } catch (const rt::RuntimeError& e) {
    EXPECT_EQ(e.number(), kind.number);
  }
}

class ControlTest : public ::testing::Test {
 protected:
  ControlTest() {
    world.OpenAsPolling();
    world.SetOnComm([this] { control.OnComm(); });
  }

  static std::string Text(const std::u16string& s) { return text::Utf16ToUtf8(s); }
  const Bytes& LastSent() const { return world.Sent().back(); }

  FakeWorld world;
  text::IconvCodePage gbk{"GBK"};
  RecordingMessageBox box;
  RecordingEvents events;
  ReaderSession control{{world, world, world, gbk, box, events}};
};

}  // namespace plover::test
