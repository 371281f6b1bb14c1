#pragma once

#include <exception>
#include <string>

namespace zaro::test {

// The message of whatever fn raises; empty when it returns.
template <typename Function> std::string error_of(Function fn) {
    try {
        fn();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

} // namespace zaro::test
