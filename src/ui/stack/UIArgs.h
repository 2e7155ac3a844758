#pragma once
#include <any>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ludo {

// The argument array a screen is opened with: one dynamically typed value per position, in the
// order the screen's OnUIShowArgs takes them. An empty value stands for an absent argument.
using UIArgs = std::vector<std::any>;
// Button actions handed to dialogs.
using UIAction = std::function<void()>;
using UIInputAction = std::function<void(const std::string&)>;

// The argument at `index` as a T: T{} when absent (past the end or empty). Texts also come as
// string literals or views. Any other kind is the opener's mistake and raises std::invalid_argument.
template <class T>
T UIArg(const UIArgs& args, size_t index) {
    if (index >= args.size() || !args[index].has_value()) return T{};
    const std::any& a = args[index];
    if (const T* v = std::any_cast<T>(&a)) return *v;
    if constexpr (std::is_same_v<T, std::string>) {
        if (const char* const* s = std::any_cast<const char*>(&a)) return *s ? std::string(*s) : std::string();
        if (const std::string_view* s = std::any_cast<std::string_view>(&a)) return std::string(*s);
    }
    if (a.type() == typeid(std::nullptr_t)) return T{};
    throw std::invalid_argument("screen argument " + std::to_string(index) + " is a " + a.type().name() +
                                ", expected " + typeid(T).name());
}

}  // namespace ludo
