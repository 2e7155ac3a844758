#pragma once
#include "foundation/json/Json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ludo {

using NativeCallback = std::function<void(const JObjectPtr&)>;

// A native event listener with an identity, so RemoveEvent can find the same registration again:
// two listeners with the same owner and key are equal.
struct NativeListener {
    const void* owner = nullptr;
    std::string key;
    NativeCallback fn;
    bool operator==(const NativeListener& o) const { return owner == o.owner && key == o.key; }
};

// Pending one-shot answers by callback id and native event listeners by name. Content that is not a
// JSON object reaches the callable as an empty reference; callers read that as failure.
class NativeDelegate {
public:
    std::map<std::string, std::vector<NativeListener>> evtList;
    std::map<int32_t, NativeCallback> cbList;
    int32_t cbID = 0;

    // -1 for an absent callable (nothing stored); otherwise a new id, the first being 1. Ids are
    // never reused.
    int32_t WrapCallback(NativeCallback cb);
    // Calls and forgets the callable stored under id; unknown or answered ids are ignored.
    void OnCallback(int32_t id, const std::string& content);
    // Appends; the same listener registered twice is called twice.
    void RegisterEvent(const std::string& evt, NativeListener listener);
    // Removes the last equal registration.
    void RemoveEvent(const std::string& evt, const NativeListener& listener);
    // Calls the event's listeners in registration order (on a copy: a listener may change the list).
    // A listener that throws is logged and the others still run.
    void OnEvent(const std::string& evt, const std::string& content);
};

}  // namespace ludo
