#pragma once
#include <cstdint>

namespace ludo {

// A shared cell that tells whether an object is still there: the object clears it when it goes, the
// holders (references, handles) read it and free the cell with the last of them. Counted without
// atomics: nodes, schedulers and their handles live on the frame loop's thread, and copies of them
// are made on every task and tween.
template <class T>
class LifeLink {
public:
    LifeLink() = default;
    explicit LifeLink(T* object) : cell_(new Cell{object, 1}) {}
    LifeLink(const LifeLink& other) noexcept : cell_(other.cell_) {
        if (cell_) ++cell_->refs;
    }
    LifeLink(LifeLink&& other) noexcept : cell_(other.cell_) { other.cell_ = nullptr; }
    LifeLink& operator=(const LifeLink& other) noexcept {
        if (other.cell_) ++other.cell_->refs;
        Drop();
        cell_ = other.cell_;
        return *this;
    }
    LifeLink& operator=(LifeLink&& other) noexcept {
        if (this != &other) {
            Drop();
            cell_ = other.cell_;
            other.cell_ = nullptr;
        }
        return *this;
    }
    ~LifeLink() { Drop(); }

    // The object, or null once it has gone (or for an empty link).
    T* Get() const { return cell_ ? cell_->object : nullptr; }
    // Linked to some object, gone or not.
    bool Linked() const { return cell_ != nullptr; }
    void Reset() {
        Drop();
        cell_ = nullptr;
    }
    // Owner side: the object is going; every holder reads null from now on.
    void Clear() {
        if (cell_) cell_->object = nullptr;
    }

private:
    struct Cell {
        T* object;
        uint32_t refs;
    };
    void Drop() noexcept {
        if (cell_ && --cell_->refs == 0) delete cell_;
    }
    Cell* cell_ = nullptr;
};

}  // namespace ludo
