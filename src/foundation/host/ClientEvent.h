#pragma once
#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ludo {

class ClientEvent;
// The dynamically typed arguments of one trigger.
using EventArgs = std::vector<std::any>;
using EventHandler = std::function<void(const ClientEvent&, const EventArgs&)>;

// A listener with an identity, so that Remove can find "the same target object and the same function"
// again: a member function of an object, a free function, or any callable named by its owner and a key.
class Listener {
public:
    template <class T, class U>
    static Listener Of(T* target, void (U::*method)(const ClientEvent&, const EventArgs&)) {
        static_assert(std::is_base_of_v<U, T>);
        return Listener(target, MemberId(method), [target, method](const ClientEvent& e, const EventArgs& a) {
            (target->*method)(e, a);
        });
    }
    template <class T, class U>
    static Listener Of(const T* target, void (U::*method)(const ClientEvent&, const EventArgs&) const) {
        static_assert(std::is_base_of_v<U, T>);
        return Listener(target, MemberId(method), [target, method](const ClientEvent& e, const EventArgs& a) {
            (target->*method)(e, a);
        });
    }
    static Listener Of(void (*fn)(const ClientEvent&, const EventArgs&)) {
        return Listener(nullptr, MemberId(fn), fn);
    }
    // A lambda or other callable; two listeners with the same owner and key are equal.
    static Listener Bind(const void* owner, std::string key, EventHandler fn) {
        return Listener(owner, "key:" + key, std::move(fn));
    }

    bool operator==(const Listener& other) const { return target_ == other.target_ && id_ == other.id_; }
    void operator()(const ClientEvent& evt, const EventArgs& args) const { fn_(evt, args); }
    const void* Target() const { return target_; }

private:
    Listener(const void* target, std::string id, EventHandler fn)
        : target_(target), id_(std::move(id)), fn_(std::move(fn)) {}

    // The function's type and bytes: the same member function always gives the same text.
    template <class F>
    static std::string MemberId(F f) {
        std::string id = typeid(F).name();
        id += ':';
        char bytes[sizeof(F)];
        std::memcpy(bytes, &f, sizeof(F));
        id.append(bytes, sizeof(F));
        return id;
    }

    const void* target_;
    std::string id_;
    EventHandler fn_;
};

// A named event; modules declare them as static members. Every operation goes to the current host's
// event bus and does nothing when there is no host.
class ClientEvent {
public:
    // Counter of created events; the first event gets ID 1.
    static inline int32_t EvtID = 0;
    const int32_t ID;

    ClientEvent() : ID(++EvtID) {}
    ClientEvent(const ClientEvent&) = delete;
    ClientEvent& operator=(const ClientEvent&) = delete;

    void Register(Listener listener) const;
    void Remove(const Listener& listener) const;
    void RemoveAll() const;
    template <class... A>
    void Trigger(A&&... args) const {
        TriggerArgs(EventArgs{std::any(std::forward<A>(args))...});
    }
    void TriggerArgs(const EventArgs& args) const;
};

}  // namespace ludo
