#pragma once
#include <cstdint>
#include <string_view>

namespace ludo {

// Kind tag of a token. The numbers are part of the model and never change.
enum class JType : int32_t {
    None = 0,
    Null = 1,
    Bool = 2,
    Number = 3,
    String = 4,
    Object = 5,
    Array = 6,
};

// "None", "Null", "Bool", ... as used in error messages.
std::string_view JTypeName(JType type);

}  // namespace ludo
