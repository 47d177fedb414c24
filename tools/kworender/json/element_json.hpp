// One element of a description document as a JSON object, written a piece at a time: the
// same bytes in the JSON document's pages and in its JSON Lines form.
#pragma once

#include "document/document.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace kworender::json {

// Takes each piece of JSON text in turn; throws when it cannot.
using WritePiece = std::function<void(std::string_view text)>;

class ElementJsonWriter {
  public:
    // Writes element's object through write: its type, number and values, and for a TEXT its
    // style, its text and its runs of one weight, each saying whether it is bold; last_members
    // (",\"name\":value...") go in before its closing brace.
    void write(const document::Element& element, const WritePiece& write,
               std::string_view last_members = {});

  private:
    std::string object_; // an element's object, or a TEXT's first members, kept so that
                         // each element costs no allocation for them
};

} // namespace kworender::json
