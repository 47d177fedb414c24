// The rich text layout behind KWO_Render_RTF_String.
#pragma once

#include "writer/call_output.hpp"

namespace kwo {

// KWO_Render_RTF_String without its guard, into the call's output: it takes the field number
// first, then lets std::bad_alloc reach the caller, so that a form page that runs out of
// memory stops there instead of going on without the text.
//
// A caller whose strings are nearly all one short block, as a form page's TEXT records are,
// says so: such a string is then written without the layout, any other laid out as usual.
enum class RichTextShape { any, mostly_one_block };
void render_rich_text(int xml_envelope, CallOutput& out, int length, int x, int y, int font,
                      int size, int size_switch, const char* text,
                      RichTextShape shape = RichTextShape::any);

} // namespace kwo
