#include "page.h"

#include <gtest/gtest.h>

namespace host {
namespace {

const char kPage[] =
    "<html><head><title>t</title>\n"                                      // 1
    "<!-- <object classid=\"clsid:0\"> in a comment is no object -->\n"   // 2
    "</head><body>\n"                                                     // 3
    "<object id=\"wren\" classid=\"clsid:54A61884-0949-41BE-8FB9-DB55BCCE486C\"\n"  // 4
    "  width=59 height='30'>\n"                                           // 5
    "  <param name=\"Caption\" value=\"a &amp; b &#x4E2D;\">\n"           // 6
    "</object>\n"                                                         // 7
    "<input id=\"port\" type=\"text\" value=\"3\">\n"                     // 8
    "<p>Card: <span id=\"card\">none <b>yet</b></span></p>\n"             // 9
    "<script language=\"JScript\">\n"                                     // 10
    "var x = 1;\n"                                                        // 11
    "</script>\n"                                                         // 12
    "<SCRIPT FOR=\"wren\" EVENT=\"cardevent()\" LANGUAGE=\"VBScript\">\n" // 13
    "  document.getElementById(\"card\").innerText = wren.GetCardNo()\n"  // 14
    "</SCRIPT>\n"                                                         // 15
    "</body></html>\n";

TEST(PageTest, ReadsObjectsScriptsAndElements) {
  Page page;
  PageError error;
  ASSERT_TRUE(ParsePage(kPage, page, error)) << error.line << ": " << error.reason;

  ASSERT_EQ(page.objects.size(), 1u);
  const PageObject& o = page.objects[0];
  EXPECT_EQ(o.id, "wren");
  EXPECT_EQ(o.classid, "clsid:54A61884-0949-41BE-8FB9-DB55BCCE486C");
  EXPECT_EQ(o.width, "59");
  EXPECT_EQ(o.height, "30");
  EXPECT_EQ(o.line, 4);
  ASSERT_EQ(o.params.size(), 1u);
  EXPECT_EQ(o.params[0].first, "Caption");
  EXPECT_EQ(o.params[0].second, "a & b \xE4\xB8\xAD");

  ASSERT_EQ(page.scripts.size(), 2u);
  EXPECT_EQ(page.scripts[0].language, "jscript");
  EXPECT_EQ(page.scripts[0].text, "\nvar x = 1;\n");
  EXPECT_EQ(page.scripts[0].line, 10);  // the text starts right after the tag, on its line
  EXPECT_EQ(page.scripts[1].language, "vbscript");
  EXPECT_EQ(page.scripts[1].forId, "wren");
  EXPECT_EQ(page.scripts[1].event, "cardevent");
  EXPECT_EQ(page.scripts[1].eventArgs, "");
  EXPECT_EQ(page.scripts[1].line, 13);

  ASSERT_EQ(page.elements.size(), 2u);
  EXPECT_EQ(page.elements[0].id, "port");
  EXPECT_EQ(page.elements[0].value, "3");
  EXPECT_EQ(page.elements[1].id, "card");
  EXPECT_EQ(page.elements[1].text, "none yet");  // descendants' text included
}

// A shipped page: a codebase, fallback content for a browser that cannot create the
// control, and buttons whose onclick an operator's click runs.
TEST(PageTest, ReadsFallbackContentAndOnclick) {
  const char kShipped[] =
      "<object id=\"card\" classid=\"clsid:1\" codebase=\"Card.cab#version=1,0,0,1\">\n"
      "  <p class=\"missing\">The control is <b>not</b> available.</p>\n"
      "</object>\n"
      "<button id=\"read\" onclick=\"readCard(&quot;now&quot;)\">Read</button>\n"
      "<button id=\"plain\">No script</button>\n";
  Page page;
  PageError error;
  ASSERT_TRUE(ParsePage(kShipped, page, error)) << error.line << ": " << error.reason;
  ASSERT_EQ(page.objects.size(), 1u);
  EXPECT_TRUE(page.objects[0].params.empty());
  ASSERT_EQ(page.elements.size(), 2u);
  EXPECT_EQ(page.elements[0].id, "read");
  EXPECT_EQ(page.elements[0].onclick, "readCard(\"now\")");
  EXPECT_EQ(page.elements[0].text, "Read");
  EXPECT_EQ(page.elements[1].onclick, "");
}

TEST(PageTest, ForEventBlocksBecomeFunctionsOnTheTagsLine) {
  struct Case {
    const char* language;
    const char* text;
    const char* prepared;
  };
  const Case cases[] = {
      {"jscript", "\n  show(code);\n", "function hostevent_phone_OnConnectSvr(code) {\n  show(code);\n\n}\n"},
      {"vbscript", "\n  show code\n", "Sub hostevent_phone_OnConnectSvr(code)\n  show code\n\nEnd Sub\n"},
      {"vbscript", " show code ", "Sub hostevent_phone_OnConnectSvr(code): show code \nEnd Sub\n"},
  };
  for (const Case& c : cases) {
    PageScript script;
    script.language = c.language;
    script.forId = "phone";
    script.event = "OnConnectSvr";
    script.eventArgs = "code";
    script.text = c.text;
    std::vector<PageHandler> handlers;
    EXPECT_EQ(PrepareScript(script, handlers), c.prepared) << c.language;
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_EQ(handlers[0].objectId, "phone");
    EXPECT_EQ(handlers[0].event, "OnConnectSvr");
    EXPECT_EQ(handlers[0].function, "hostevent_phone_OnConnectSvr");
    EXPECT_EQ(handlers[0].language, c.language);
  }
}

TEST(PageTest, SecondHandlersOfOneEventGetTheirOwnNames) {
  PageScript first;
  first.language = "vbscript";
  first.forId = "probe";
  first.event = "Pinged";
  first.text = "\n";
  PageScript second;
  second.language = "jscript";
  second.text = "function probe::Pinged() {}\nfunction probe::Pinged() {}\n";
  std::vector<PageHandler> handlers;
  PrepareScript(first, handlers);
  EXPECT_EQ(PrepareScript(second, handlers),
            "function hostevent_probe_Pinged_2() {}\nfunction hostevent_probe_Pinged_3() {}\n");
  ASSERT_EQ(handlers.size(), 3u);
  EXPECT_EQ(handlers[0].language, "vbscript");
  EXPECT_EQ(handlers[2].function, "hostevent_probe_Pinged_3");
}

TEST(PageTest, DoubleColonFunctionsAreHandlers) {
  PageScript script;
  script.language = "jscript";
  script.text =
      "function reader::cardEvent() { log(reader.FunGetEveData()); }\n"
      "function plain() {}\n"
      "var myfunction = 1; // myfunction a::b( is no handler\n"
      "function  wren :: x() {}\n";
  std::vector<PageHandler> handlers;
  EXPECT_EQ(PrepareScript(script, handlers),
            "function hostevent_reader_cardEvent() { log(reader.FunGetEveData()); }\n"
            "function plain() {}\n"
            "var myfunction = 1; // myfunction a::b( is no handler\n"
            "function  wren :: x() {}\n");
  ASSERT_EQ(handlers.size(), 1u);
  EXPECT_EQ(handlers[0].objectId, "reader");
  EXPECT_EQ(handlers[0].event, "cardEvent");
}

TEST(PageTest, MalformedPagesSayWhereAndWhy) {
  struct Case {
    const char* html;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"<p>\n<script>\nvar a;\n", 2, "the <script> is not closed"},
      {"\n\n<object id=a width=1></object>", 3, "an <object> without a classid"},
      {"<script language=\"perl\">1</script>", 1, "the script language \"perl\" is not known"},
      {"<script for=\"a\">1</script>", 1, "a <script> needs both for and event, or neither"},
      {"<object classid=\"x\">\n<param name=a value=b>\n", 3, "an <object> is not closed"},
  };
  for (const Case& c : cases) {
    Page page;
    PageError error;
    EXPECT_FALSE(ParsePage(c.html, page, error)) << c.html;
    EXPECT_EQ(error.line, c.line) << c.html;
    EXPECT_EQ(error.reason, c.reason) << c.html;
  }
}

}  // namespace
}  // namespace host
