#include "foundation/strict_json.h"

#include "foundation/user_error.h"

#include <algorithm>
#include <string>

namespace zaro {
namespace {

// The library's parse error for the NUL byte at offset, with its line and column counted
// as its lexer counts them.
nlohmann::json::parse_error nul_after_value_error(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, offset);
    const std::size_t last_line_feed = before.rfind('\n');
    nlohmann::detail::position_t position;
    position.chars_read_total = offset + 1;
    position.lines_read = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    position.chars_read_current_line =
        last_line_feed == std::string_view::npos ? offset + 1 : offset - last_line_feed;
    return nlohmann::json::parse_error::create(
        101, position,
        "syntax error while parsing value - invalid literal; last read: '<U+0000>'; expected "
        "end of input",
        nullptr);
}

// Counts depth and values, and stops the parse at the first bound that is passed. A
// syntax error only stops it: the parse that follows reports it.
class shape_counter : public nlohmann::json::json_sax_t {
public:
    explicit shape_counter(const json_limits& limits) : limits_(limits) {}

    bool exceeded() const { return exceeded_; }

    bool null() override { return count_value(); }
    bool boolean(bool) override { return count_value(); }
    bool number_integer(number_integer_t) override { return count_value(); }
    bool number_unsigned(number_unsigned_t) override { return count_value(); }
    bool number_float(number_float_t, const string_t&) override { return count_value(); }
    bool string(string_t&) override { return count_value(); }
    bool binary(binary_t&) override { return count_value(); }
    bool key(string_t&) override { return count_value(); }
    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
        return false;
    }

private:
    bool count_value() {
        if (++values_ > limits_.max_values) {
            exceeded_ = true;
        }
        return !exceeded_;
    }
    bool open() {
        if (++depth_ > limits_.max_depth) {
            exceeded_ = true;
        }
        return count_value();
    }
    bool close() {
        --depth_;
        return true;
    }

    const json_limits& limits_;
    std::size_t depth_ = 0;
    std::size_t values_ = 0;
    bool exceeded_ = false;
};

} // namespace

nlohmann::json parse_json_strictly(std::string_view text) {
    nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true,
                                                    /*ignore_comments=*/false);
    // The document passed, so the lexer met no NUL before the value's end: any NUL
    // stands after it.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        throw nul_after_value_error(text, nul);
    }
    return document;
}

nlohmann::json parse_json_strictly(std::string_view text, const json_limits& limits) {
    shape_counter counter(limits);
    nlohmann::json::sax_parse(text, &counter, nlohmann::json::input_format_t::json,
                              /*strict=*/true, /*ignore_comments=*/false);
    if (counter.exceeded()) {
        throw user_error(limits.exceeded_error);
    }
    return parse_json_strictly(text);
}

} // namespace zaro
