#pragma once

#include <stdexcept>

namespace zaro {

// The one failure type: its what() is one complete user-facing sentence in UTF-8.
class user_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace zaro
