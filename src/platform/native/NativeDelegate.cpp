#include "platform/native/NativeDelegate.h"

#include "foundation/log/Log.h"

#include <exception>

namespace ludo {

namespace {

JObjectPtr Content(const std::string& content) { return JObject::OptParse(content, nullptr); }

void Guarded(const std::string& what, const NativeCallback& fn, const JObjectPtr& value) {
    try {
        fn(value);
    } catch (const std::exception& e) {
        Log::Error("[Native] " + what + " threw: " + e.what());
    }
}

}  // namespace

int32_t NativeDelegate::WrapCallback(NativeCallback cb) {
    if (!cb) return -1;
    cbList[++cbID] = std::move(cb);
    return cbID;
}

void NativeDelegate::OnCallback(int32_t id, const std::string& content) {
    auto it = cbList.find(id);
    if (it == cbList.end()) return;
    NativeCallback cb = std::move(it->second);
    cbList.erase(it);
    Guarded("callback " + std::to_string(id), cb, Content(content));
}

void NativeDelegate::RegisterEvent(const std::string& evt, NativeListener listener) {
    evtList[evt].push_back(std::move(listener));
}

void NativeDelegate::RemoveEvent(const std::string& evt, const NativeListener& listener) {
    auto it = evtList.find(evt);
    if (it == evtList.end()) return;
    auto& list = it->second;
    for (auto l = list.rbegin(); l != list.rend(); ++l) {
        if (*l == listener) {
            list.erase(std::next(l).base());
            return;
        }
    }
}

void NativeDelegate::OnEvent(const std::string& evt, const std::string& content) {
    auto it = evtList.find(evt);
    if (it == evtList.end() || it->second.empty()) return;
    auto copy = it->second;
    for (const NativeListener& l : copy) Guarded("event " + evt, l.fn, Content(content));
}

}  // namespace ludo
