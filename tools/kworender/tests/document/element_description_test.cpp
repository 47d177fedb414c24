// The per element functions follow the element table: every line but ".N" tells two elements
// apart and shows in the element's fields, the number alone does not, the kind is its keyword.
#include "document/document_format.hpp"
#include "document/element_description.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>

namespace kworender::document {
namespace {

// The element with the one line changed that property describes.
template <typename Kind, typename Property>
Kind changed(Kind element, const Property& property) {
    if constexpr (std::is_same_v<Property, format::StringProperty<Kind>>) {
        element.*property.member += 'x';
    } else if (property.kind == format::PropertyKind::number) {
        element.*property.number += 1;
    } else {
        element.*property.letter = property.line.back();
    }
    return element;
}

template <typename Kind>
void check_kind() {
    const Element plain = Kind{};
    SCOPED_TRACE(std::string(element_kind(plain)));
    EXPECT_EQ(element_kind(plain), format::format_of<Kind>().keyword);

    Kind renumbered{};
    renumbered.number = 7;
    EXPECT_TRUE(equal_but_number(plain, Element{renumbered}));
    EXPECT_EQ(element_fields(plain).size(), element_fields(Element{renumbered}).size());

    std::size_t lines = 0;
    format::for_each_value_but_number<Kind>([&](const auto& property) {
        const Element other = changed(Kind{}, property);
        const std::string key{'.', property.key};
        SCOPED_TRACE(key);
        EXPECT_FALSE(equal_but_number(plain, other));
        const auto fields = element_fields(plain);
        const auto other_fields = element_fields(other);
        ASSERT_GT(fields.size(), lines);
        ASSERT_EQ(other_fields.size(), fields.size());
        EXPECT_EQ(fields[lines].key, key);
        EXPECT_NE(fields[lines].value, other_fields[lines].value);
        ++lines;
    });
    EXPECT_EQ(element_fields(plain).size(), lines);
}

TEST(ElementDescription, FollowsTheElementTable) {
    [&]<std::size_t... kind>(std::index_sequence<kind...>) {
        (check_kind<std::variant_alternative_t<kind, Element>>(), ...);
    }
    (std::make_index_sequence<format::ELEMENT_KINDS>());
}

TEST(ElementDescription, KindsOfDifferentTypesDiffer) {
    EXPECT_FALSE(equal_but_number(Box{}, LineElement{}));
    EXPECT_FALSE(equal_but_number(Arrow{}, Text{}));
}

} // namespace
} // namespace kworender::document
