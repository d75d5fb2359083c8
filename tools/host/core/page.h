#pragma once
// A page as the host's page mode runs it: the <object> elements with their <param>s,
// the <script> blocks in document order, and the elements a script can reach through
// document.getElementById (anything with an id: its value attribute, its text and the
// onclick script a click on it runs).
// Only what the example pages use is read; everything else of HTML is skipped.
#include <string>
#include <utility>
#include <vector>

namespace host {

struct PageObject {
  std::string id;
  std::string classid;  // "clsid:..." as written, or a ProgID
  std::string width, height;
  std::vector<std::pair<std::string, std::string>> params;  // name, value (entities decoded)
  int line = 0;
};

struct PageScript {
  std::string language;  // lower case; "jscript" when the page says nothing
  std::string forId;     // <script for="id" event="name(args)">, else empty
  std::string event;     // the event's name
  std::string eventArgs; // what stands between the parentheses
  std::string text;      // the block's text, as written
  int line = 0;          // the line the text begins on (1-based)
};

struct PageElement {
  std::string id;
  std::string tag;    // lower case
  std::string value;  // the value attribute
  std::string text;   // the text inside it, entities decoded
  std::string onclick;  // the onclick attribute: JScript an operator's click runs
};

struct Page {
  std::vector<PageObject> objects;
  std::vector<PageScript> scripts;
  std::vector<PageElement> elements;
};

struct PageError {
  int line = 0;
  std::string reason;
};

bool ParsePage(const std::string& html, Page& page, PageError& error);

// Engine language of a page's language or type attribute ("javascript", "text/javascript",
// "jscript" -> "jscript"; "vbscript", "text/vbscript" -> "vbscript"); empty when unknown.
std::string ScriptLanguage(const std::string& attribute);

// An event handler a script defines: the object's id, the event's name and the name of
// the script function the host calls when the object fires it.
struct PageHandler {
  std::string objectId;
  std::string event;
  std::string function;
  std::string language;  // the engine that holds the function
};

// The text a script engine is given for a script block, and the handlers it defines:
// a <script for event> block becomes one function named for its object and event (its
// first line stays on the tag's line, so line numbers hold); a JScript
// "function id::event(" becomes "function <that name>(".
std::string PrepareScript(const PageScript& script, std::vector<PageHandler>& handlers);

// The name of the function that handles `event` of `objectId`: "hostevent_<id>_<event>",
// with "_<n>" after it for the n-th handler of the same event (n from 2).
std::string HandlerName(const std::string& objectId, const std::string& event,
                        const std::vector<PageHandler>& earlier);

}  // namespace host
