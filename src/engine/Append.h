#pragma once
#include <vector>

namespace ludo {

// Appends to a list that has mostly room already. Growing goes out of line, so that the often called
// functions that keep such lists need not save registers for it.
template <class T> [[gnu::noinline, gnu::cold]] void GrowAndAppend(std::vector<T>& list, T x) { list.push_back(x); }
template <class T> inline void Append(std::vector<T>& list, T x) {
    if (list.size() == list.capacity()) [[unlikely]]
        GrowAndAppend(list, x);
    else
        list.push_back(x);
}

}  // namespace ludo
