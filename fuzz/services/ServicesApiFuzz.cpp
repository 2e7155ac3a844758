// Any form body reaches the service platform's parser and actions: the answer is always one JSON
// object with exactly one of "E" or "P", and nothing crashes.
#include "server/services/core/ServiceApi.h"

#include "foundation/log/Log.h"

#include <cstdlib>

using namespace ludo;
using namespace ludo::services;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        Log::SetSink([](Log::Level, std::string_view) {});
        return true;
    }();
    (void)quiet;
    static ServiceStore store(":memory:");
    static ServiceApi api(store, [] {
        store.AddCode("GIFT", 100, 10);
        ServiceApi::Settings s;
        s.grantSecret = "fuzz-grant-secret-0123";
        s.products = JArray::Parse(R"([{"id":1,"name":"60","payload":[["diamond",60]],"usPrice":0.99,"cnPrice":6}])");
        s.now = [] { return int64_t{1'700'000'000}; };
        return s;
    }());
    std::string answer = api.HandleBody(std::string_view(reinterpret_cast<const char*>(data), size));
    JObjectPtr o = JObject::Parse(answer);
    if (!o || o->Count() != 1 || (o->ContainsKey("E") == o->ContainsKey("P"))) std::abort();
    return 0;
}
