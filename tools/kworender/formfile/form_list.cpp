#include "form_list.hpp"

#include <algorithm>
#include <array>

namespace kworender::formfile {
namespace {

// COLUMNS stays last, so that it counts the others; the heading row and describe_form list their
// cells in this same order.
enum Column { INDEX, NAME, OFFSET, RECT, TEXT, ARROW, SKIPPED, ENDS_WITH, COLUMNS };
using Row = std::array<std::string, COLUMNS>;

bool is_right_aligned(std::size_t column) {
    return column != NAME && column != ENDS_WITH;
}

Row describe_form(const DirectoryEntry& entry, const StreamSummary& walk) {
    return Row{std::to_string(entry.index),  display_name(entry),
               std::to_string(entry.offset), std::to_string(walk.rects),
               std::to_string(walk.texts),   std::to_string(walk.arrows),
               std::to_string(walk.skipped), walk_ending(walk)};
}

std::string format_table(const std::vector<Row>& rows) {
    std::array<std::size_t, COLUMNS> widths{};
    for (const Row& row : rows) {
        for (std::size_t column = 0; column < COLUMNS; ++column) {
            widths[column] = std::max(widths[column], row[column].size());
        }
    }
    std::string table;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < COLUMNS; ++column) {
            const std::string padding(widths[column] - row[column].size(), ' ');
            line += column ? "  " : "";
            line += is_right_aligned(column) ? padding + row[column] : row[column] + padding;
        }
        // Drops the padding after the last column. A line of spaces alone would become empty, as
        // npos + 1 is 0.
        line.erase(line.find_last_not_of(' ') + 1);
        table += line + '\n';
    }
    return table;
}

} // namespace

std::string walk_ending(const StreamSummary& walk) {
    if (walk.problem) {
        return "error at offset " + std::to_string(walk.end_offset);
    }
    if (walk.ending_type &&
        form_format::stream_role(*walk.ending_type) == form_format::StreamRole::end_of_form) {
        return "end of form";
    }
    if (walk.ending_type) {
        return "type " + std::to_string(*walk.ending_type) + " record";
    }
    return "";
}

Listing list_form_file(const DecodedFormFile& file) {
    Listing listing;
    std::vector<Row> rows{
        Row{"index", "name", "offset", "rect", "text", "arrow", "skipped", "ends with"}};
    const StreamSummaries walks(file);
    for (const DirectoryEntry& entry : file.directory) {
        const StreamSummary& walk = walks.of(entry);
        rows.push_back(describe_form(entry, walk));
        if (walk.problem) {
            listing.problems.push_back(walk_problem(entry, walk));
        }
    }
    listing.table = format_table(rows);
    return listing;
}

} // namespace kworender::formfile
