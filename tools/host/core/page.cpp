#include "page.h"

#include <cctype>
#include <cstdint>
#include <map>

#include "text/utf.h"

namespace host {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
}

// Elements that never have content, so no end tag closes them.
bool IsVoid(const std::string& tag) {
  static const char* const kVoid[] = {"input", "br", "img", "meta", "link", "hr", "param", "col", "area", "base"};
  for (const char* v : kVoid)
    if (tag == v) return true;
  return false;
}

void AppendCodePoint(std::string& out, uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  text::AppendUtf8(out, static_cast<char32_t>(cp));
}

// Decodes the character references the pages use: the five named ones, &nbsp; and
// numeric ones. Anything else stays as written.
std::string DecodeEntities(const std::string& in) {
  static const std::map<std::string, uint32_t> kNamed = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    const size_t semi = in[i] == '&' ? in.find(';', i) : std::string::npos;
    if (semi == std::string::npos || semi - i > 10) {
      out += in[i];
      continue;
    }
    const std::string name = in.substr(i + 1, semi - i - 1);
    uint32_t cp = 0;
    bool ok = false;
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits = name.substr(hex ? 2 : 1);
      ok = !digits.empty() && digits.size() <= 7;
      for (char c : digits) {
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                      : hex && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                             : -1;
        if (v < 0) ok = false;
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v < 0 ? 0 : v);
      }
    } else if (auto it = kNamed.find(name); it != kNamed.end()) {
      cp = it->second;
      ok = true;
    }
    if (!ok) {
      out += in[i];
      continue;
    }
    AppendCodePoint(out, cp);
    i = semi;
  }
  return out;
}

class Parser {
 public:
  Parser(const std::string& html, Page& page) : s_(html), page_(page) {}

  bool Run(PageError& error) {
    while (pos_ < s_.size()) {
      if (s_[pos_] != '<') {
        Text();
        continue;
      }
      if (s_.compare(pos_, 4, "<!--") == 0) {
        if (!SkipPast("-->")) return Fail(error, "a comment is not closed");
      } else if (pos_ + 1 < s_.size() && (s_[pos_ + 1] == '!' || s_[pos_ + 1] == '?')) {
        if (!SkipPast(">")) return Fail(error, "a declaration is not closed");
      } else if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        EndTag();
      } else if (!StartTag(error)) {
        return false;
      }
    }
    if (inObject_) return Fail(error, "an <object> is not closed");
    return true;
  }

 private:
  struct Tag {
    std::string name;
    std::map<std::string, std::string> attributes;  // lower-case names
    bool selfClosing = false;
  };

  bool Fail(PageError& error, const std::string& reason) {
    error.line = line_;
    error.reason = reason;
    return false;
  }

  void Advance(size_t to) {
    for (; pos_ < to && pos_ < s_.size(); ++pos_)
      if (s_[pos_] == '\n') ++line_;
  }

  bool SkipPast(const char* end) {
    const size_t at = s_.find(end, pos_);
    if (at == std::string::npos) return false;
    Advance(at + std::char_traits<char>::length(end));
    return true;
  }

  void Text() {
    const size_t next = s_.find('<', pos_);
    const size_t end = next == std::string::npos ? s_.size() : next;
    const std::string text = DecodeEntities(s_.substr(pos_, end - pos_));
    for (size_t index : open_) page_.elements[index].text += text;
    Advance(end);
  }

  void EndTag() {
    size_t p = pos_ + 2;
    size_t start = p;
    while (p < s_.size() && IsNameChar(s_[p])) ++p;
    const std::string name = Lower(s_.substr(start, p - start));
    const size_t close = s_.find('>', p);
    Advance(close == std::string::npos ? s_.size() : close + 1);
    if (name == "object") inObject_ = false;
    for (size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i].first != name) continue;
      for (size_t j = i; j < stack_.size(); ++j)
        if (stack_[j].second) open_.pop_back();
      stack_.resize(i);
      break;
    }
  }

  bool ReadTag(Tag& tag, PageError& error) {
    size_t p = pos_ + 1;
    const size_t start = p;
    while (p < s_.size() && IsNameChar(s_[p])) ++p;
    tag.name = Lower(s_.substr(start, p - start));
    for (;;) {
      while (p < s_.size() && IsSpace(s_[p])) ++p;
      if (p >= s_.size()) return Fail(error, "the tag <" + tag.name + "> is not closed");
      if (s_[p] == '>') break;
      if (s_[p] == '/') {
        tag.selfClosing = true;
        ++p;
        continue;
      }
      const size_t nameStart = p;
      while (p < s_.size() && !IsSpace(s_[p]) && s_[p] != '=' && s_[p] != '>' && s_[p] != '/') ++p;
      std::string name = Lower(s_.substr(nameStart, p - nameStart));
      std::string value;
      while (p < s_.size() && IsSpace(s_[p])) ++p;
      if (p < s_.size() && s_[p] == '=') {
        ++p;
        while (p < s_.size() && IsSpace(s_[p])) ++p;
        if (p < s_.size() && (s_[p] == '"' || s_[p] == '\'')) {
          const char quote = s_[p];
          const size_t close = s_.find(quote, p + 1);
          if (close == std::string::npos) return Fail(error, "an attribute value of <" + tag.name + "> is not closed");
          value = s_.substr(p + 1, close - p - 1);
          p = close + 1;
        } else {
          const size_t valueStart = p;
          while (p < s_.size() && !IsSpace(s_[p]) && s_[p] != '>') ++p;
          value = s_.substr(valueStart, p - valueStart);
        }
      }
      if (name.empty()) {
        ++p;
        continue;
      }
      tag.attributes.emplace(name, DecodeEntities(value));
    }
    Advance(p + 1);
    return true;
  }

  static std::string Attribute(const Tag& tag, const char* name) {
    auto it = tag.attributes.find(name);
    return it == tag.attributes.end() ? std::string() : it->second;
  }

  bool StartTag(PageError& error) {
    const int tagLine = line_;
    Tag tag;
    if (!ReadTag(tag, error)) return false;
    if (tag.name == "script" || tag.name == "style") return RawText(tag, tagLine, error);
    if (tag.name == "object") {
      if (inObject_) return Fail(error, "an <object> inside an <object>");
      PageObject object;
      object.id = Attribute(tag, "id");
      object.classid = Attribute(tag, "classid");
      object.width = Attribute(tag, "width");
      object.height = Attribute(tag, "height");
      object.line = tagLine;
      if (object.classid.empty()) return Fail(error, "an <object> without a classid");
      page_.objects.push_back(object);
      inObject_ = !tag.selfClosing;
      if (inObject_) stack_.emplace_back(tag.name, false);
      return true;
    }
    if (tag.name == "param") {
      if (inObject_) page_.objects.back().params.emplace_back(Attribute(tag, "name"), Attribute(tag, "value"));
      return true;
    }
    const std::string id = Attribute(tag, "id");
    if (!id.empty()) page_.elements.push_back({id, tag.name, Attribute(tag, "value"), {}, Attribute(tag, "onclick")});
    if (tag.selfClosing || IsVoid(tag.name)) return true;
    stack_.emplace_back(tag.name, !id.empty());
    if (!id.empty()) open_.push_back(page_.elements.size() - 1);
    return true;
  }

  bool RawText(const Tag& tag, int tagLine, PageError& error) {
    const std::string close = "</" + tag.name;
    size_t end = pos_;
    for (;; ++end) {
      end = s_.find("</", end);
      if (end == std::string::npos) {
        error.line = tagLine;
        error.reason = "the <" + tag.name + "> is not closed";
        return false;
      }
      if (Lower(s_.substr(end, close.size())) == close) break;
    }
    if (tag.name == "script") {
      PageScript script;
      const std::string language = Attribute(tag, "language").empty() ? Attribute(tag, "type") : Attribute(tag, "language");
      script.language = language.empty() ? "jscript" : ScriptLanguage(language);
      if (script.language.empty()) {
        error.line = tagLine;
        error.reason = "the script language \"" + language + "\" is not known";
        return false;
      }
      script.forId = Attribute(tag, "for");
      const std::string event = Attribute(tag, "event");
      const size_t paren = event.find('(');
      script.event = event.substr(0, paren);
      while (!script.event.empty() && IsSpace(script.event.back())) script.event.pop_back();
      if (paren != std::string::npos) {
        const size_t closeParen = event.find(')', paren);
        script.eventArgs = event.substr(paren + 1, closeParen == std::string::npos ? std::string::npos : closeParen - paren - 1);
      }
      if (script.forId.empty() != script.event.empty()) {
        error.line = tagLine;
        error.reason = "a <script> needs both for and event, or neither";
        return false;
      }
      script.text = s_.substr(pos_, end - pos_);
      script.line = line_;
      page_.scripts.push_back(script);
    }
    Advance(end);
    const size_t gt = s_.find('>', end);
    Advance(gt == std::string::npos ? s_.size() : gt + 1);
    return true;
  }

  const std::string& s_;
  Page& page_;
  size_t pos_ = 0;
  int line_ = 1;
  bool inObject_ = false;
  std::vector<std::pair<std::string, bool>> stack_;  // open tags; true when it has an id
  std::vector<size_t> open_;                          // open elements with an id
};

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

}  // namespace

bool ParsePage(const std::string& html, Page& page, PageError& error) {
  page = Page{};
  return Parser(html, page).Run(error);
}

std::string ScriptLanguage(const std::string& attribute) {
  const std::string a = Lower(attribute);
  if (a == "javascript" || a == "jscript" || a == "text/javascript" || a == "text/jscript") return "jscript";
  if (a == "vbscript" || a == "text/vbscript") return "vbscript";
  return {};
}

std::string HandlerName(const std::string& objectId, const std::string& event,
                        const std::vector<PageHandler>& earlier) {
  int same = 0;
  for (const PageHandler& h : earlier)
    if (h.objectId == objectId && h.event == event) ++same;
  const std::string name = "hostevent_" + objectId + "_" + event;
  return same == 0 ? name : name + "_" + std::to_string(same + 1);
}

std::string PrepareScript(const PageScript& script, std::vector<PageHandler>& handlers) {
  if (!script.forId.empty()) {
    const std::string name = HandlerName(script.forId, script.event, handlers);
    handlers.push_back({script.forId, script.event, name, script.language});
    if (script.language == "vbscript") {
      const bool newline = !script.text.empty() && (script.text[0] == '\n' || script.text[0] == '\r');
      return "Sub " + name + "(" + script.eventArgs + ")" + (newline ? "" : ":") + script.text + "\nEnd Sub\n";
    }
    return "function " + name + "(" + script.eventArgs + ") {" + script.text + "\n}\n";
  }
  if (script.language != "jscript") return script.text;
  // function id::event(  ->  function hostevent_id_event(
  std::string out;
  const std::string& s = script.text;
  size_t i = 0;
  while (i < s.size()) {
    const size_t at = s.find("function", i);
    if (at == std::string::npos || (at > 0 && IsIdentChar(s[at - 1]))) {
      const size_t next = at == std::string::npos ? s.size() : at + 8;
      out.append(s, i, next - i);
      i = next;
      continue;
    }
    size_t p = at + 8;
    size_t q = p;
    while (q < s.size() && (s[q] == ' ' || s[q] == '\t')) ++q;
    const size_t idStart = q;
    while (q < s.size() && IsIdentChar(s[q])) ++q;
    const std::string id = s.substr(idStart, q - idStart);
    if (id.empty() || q == p || s.compare(q, 2, "::") != 0) {
      out.append(s, i, p - i);
      i = p;
      continue;
    }
    size_t e = q + 2;
    while (e < s.size() && IsIdentChar(s[e])) ++e;
    const std::string event = s.substr(q + 2, e - q - 2);
    if (event.empty()) {
      out.append(s, i, p - i);
      i = p;
      continue;
    }
    const std::string name = HandlerName(id, event, handlers);
    handlers.push_back({id, event, name, script.language});
    out.append(s, i, at - i);
    out += "function " + name;
    i = e;
  }
  return out;
}

}  // namespace host
