#pragma once
// A PloverControl wired to a scripted world, GBK as the code page, and recorders.
#include <gtest/gtest.h>

#include <string>

#include "fake_world.h"
#include "plover_control.h"
#include "recorders.h"
#include "text/iconv_code_page.h"
#include "wide_text.h"

namespace plover::testing {

class ControlTest : public ::testing::Test {
 protected:
  ControlTest() { world.OpenAsPolling(); }

  static std::string Text(const std::u16string& s) { return Utf16ToUtf8(s); }
  const Bytes& LastSent() const { return world.Sent().back(); }

  FakeWorld world;
  text::IconvCodePage gbk{"GBK"};
  RecordingMessageBox box;
  RecordingEvents events;
  PloverControl control{{world, world, world, gbk, box, events}};
};

}  // namespace plover::testing
