#pragma once
#include <ostream>
#include <string>

#include "foundation/json/Json.h"

namespace ludo {

// Readable failures for handles.
template <class T>
void PrintTo(const JRef<T>& r, std::ostream* os) {
    if (!r) {
        *os << "<empty>";
        return;
    }
    *os << JTypeName(r->Type) << " " << typeid(*r.Raw()).name() << " ";
    try {
        *os << r->ToString();
    } catch (const JsonException& e) {
        *os << "<" << e.what() << ">";
    }
}

// The message of the JsonException f raises, or "<no error>".
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const JsonException& e) {
        return e.what();
    }
    return "<no error>";
}

}  // namespace ludo
