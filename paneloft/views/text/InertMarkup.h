#pragma once
// Markup made inert for the HTML log: a log opened later in a browser shows
// the world's text and styles but runs nothing. Portable.
#include <string>

namespace logmarkup {

// The markup with every script-capable element (script, iframe, object,
// embed, frame, meta, base, link, form, svg, ...), comment, declaration and
// unfinished tag written as text ("<" becomes "&lt;"), event-handler
// attributes (on...) renamed to data-inert-on..., and attribute values that
// name a script or data address replaced by "#". Everything else is copied.
std::string Inert(const std::string& markup);
// A style sheet that cannot end its <style> element: "<" becomes "\3c ".
std::string InertSheet(const std::string& sheet);

}  // namespace logmarkup
