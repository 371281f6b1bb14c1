#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace zaro {

// Bounds on a document's shape, checked before any value is built, so that the memory a
// parse takes is bounded by them rather than by the text's size alone.
struct json_limits {
    std::size_t max_depth;  // nested arrays and objects
    std::size_t max_values; // every value and every object key
    const char* exceeded_error;
};

// One JSON document, strictly: exceptions on, no comments, nothing but white space after
// the value. The library ends its input at a NUL byte; such a byte is refused here with a
// parse error in the library's own form, as any other byte after the value is.
nlohmann::json parse_json_strictly(std::string_view text);

// parse_json_strictly, after a pass that refuses with limits.exceeded_error a document
// that nests deeper or holds more values than the limits allow. A syntax error within the
// limits is the library's error, as without them.
nlohmann::json parse_json_strictly(std::string_view text, const json_limits& limits);

} // namespace zaro
