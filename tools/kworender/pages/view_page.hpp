// kworender view's page: every page of a document drawn as preview draws it, a list of the
// pages to jump to, and each element's kind, number and fields on hover.
#pragma once

#include "document/document.hpp"
#include "pages/svg_page.hpp"
#include "pages/text_sink.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kworender::pages {

// The page drawn as the document is read, a page and an element at a time, so that a
// document of any size is drawn without being held: what is drawn waits in sinks until the
// list of pages, which comes first, is complete.
class ViewPage {
  public:
    // name says where the document came from, for the title.
    explicit ViewPage(std::string_view name);
    ~ViewPage();
    ViewPage(const ViewPage&) = delete;
    ViewPage& operator=(const ViewPage&) = delete;

    // Starts the next page; elements go on the page last started.
    void page();
    void element(const document::Element& element);
    // The whole HTML page; once, after the last element.
    void write(TextSink& out);

  private:
    void end_page();

    std::string name_;
    TextSink nav_ = TextSink::kept();
    TextSink main_ = TextSink::kept();
    std::unique_ptr<SvgDrawing> drawing_;
    std::size_t pages_ = 0;
};

std::string view_page(const document::Document& document, std::string_view name);

} // namespace kworender::pages
