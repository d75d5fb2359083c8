#include "text_iconv/iconv_code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace text {
namespace {

// An iconv descriptor that closes itself.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

enum class Step { kDone, kInvalid, kIncomplete };

// Converts as much of [in, in+inLeft) as iconv accepts, appending to out. Leaves `in`
// and `inLeft` at the first byte iconv refused.
Step Convert(IconvHandle& cd, const char*& in, size_t& inLeft, std::string& out) {
  char buffer[1024];
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = iconv(cd.get(), const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno == EINVAL) return Step::kIncomplete;
    return Step::kInvalid;
  }
  // Flush any shift state (none for the code pages in use, but harmless).
  char* outPtr = buffer;
  size_t outLeft = sizeof buffer;
  iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, static_cast<size_t>(outPtr - buffer));
  return Step::kDone;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

struct IconvCodePage::Converters {
  Converters(const std::string& name)
      : toBytes(name.c_str(), "UTF-16LE"), toWide("UTF-16LE", name.c_str()) {}
  IconvHandle toBytes;
  IconvHandle toWide;
  std::mutex mutex;  // iconv descriptors keep state: one conversion at a time
};

IconvCodePage::IconvCodePage(const std::string& name)
    : name_(name), conv_(std::make_unique<Converters>(name)) {
  if (!conv_->toBytes.valid() || !conv_->toWide.valid())
    throw std::invalid_argument("unknown code page: " + name);
  // A lead byte is one that iconv reports as the start of an incomplete character.
  for (int b = 0x80; b <= 0xFF; ++b) {
    conv_->toWide.Reset();
    const char single = static_cast<char>(b);
    const char* in = &single;
    size_t inLeft = 1;
    std::string ignored;
    lead_[b] = Convert(conv_->toWide, in, inLeft, ignored) == Step::kIncomplete;
  }
  conv_->toWide.Reset();
}

IconvCodePage::~IconvCodePage() = default;

std::string IconvCodePage::FromWide(const std::u16string& wide) const {
  std::vector<char> le;
  le.reserve(wide.size() * 2);
  for (char16_t u : wide) {
    le.push_back(static_cast<char>(u & 0xFF));
    le.push_back(static_cast<char>(u >> 8));
  }
  std::lock_guard<std::mutex> lock(conv_->mutex);
  conv_->toBytes.Reset();
  std::string out;
  const char* in = le.data();
  size_t inLeft = le.size();
  while (Convert(conv_->toBytes, in, inLeft, out) != Step::kDone) {
    // A character the code page lacks, or a lone surrogate half: one '?' for the
    // whole character (a surrogate pair counts as one), then carry on.
    size_t index = (le.size() - inLeft) / 2;
    size_t units = 1;
    if (index + 1 < wide.size() && IsHighSurrogate(wide[index]) &&
        IsLowSurrogate(wide[index + 1]))
      units = 2;
    out.push_back('?');
    units = std::min(units, inLeft / 2);
    if (units == 0) break;
    in += units * 2;
    inLeft -= units * 2;
    conv_->toBytes.Reset();
  }
  return out;
}

std::u16string IconvCodePage::ToWide(const std::string& bytes) const {
  std::lock_guard<std::mutex> lock(conv_->mutex);
  conv_->toWide.Reset();
  std::string le;
  const char* in = bytes.data();
  size_t inLeft = bytes.size();
  for (;;) {
    Step step = Convert(conv_->toWide, in, inLeft, le);
    if (step == Step::kDone) break;
    // A byte that forms no character (or a lead byte cut off at the end) reads as
    // U+FFFD; decoding resumes at the next byte.
    le.push_back(static_cast<char>(0xFD));
    le.push_back(static_cast<char>(0xFF));
    ++in;
    --inLeft;
    conv_->toWide.Reset();
  }
  std::u16string out(le.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(le[2 * i]) |
                                   (static_cast<unsigned char>(le[2 * i + 1]) << 8));
  return out;
}

bool IconvCodePage::IsLeadByte(unsigned char lead) const { return lead_[lead]; }

}  // namespace text
