#pragma once
#include <algorithm>
#include <array>
#include <cstddef>

namespace ludo {

// Square codes held by two or more slots of the board's occupancy list (Ludo::BoardPos): at most
// one per pair of slots.
class SquareList {
public:
    void Add(int code) {
        if (count_ < codes_.size()) codes_[count_++] = code;
    }
    bool Contains(int code) const { return std::find(begin(), end(), code) != end(); }
    const int* begin() const { return codes_.data(); }
    const int* end() const { return codes_.data() + count_; }
    size_t size() const { return count_; }

private:
    std::array<int, 8> codes_{};  // sixteen slots hold at most eight shared codes
    size_t count_ = 0;
};

}  // namespace ludo
