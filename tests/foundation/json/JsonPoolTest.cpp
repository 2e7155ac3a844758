#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/json/Json.h"

namespace ludo {
namespace {

// Trees made on one thread and freed on another, also after the making thread has ended, and
// tokens kept while the rest of their tree goes away.
TEST(JsonPool, TreesMoveBetweenThreads) {
    const std::string text = R"({"a":[1,2.5,"three",{"b":null}],"name":"a name longer than sixteen"})";
    std::vector<JTokenPtr> made;
    std::vector<JTokenPtr> kept;
    std::thread maker([&] {
        for (int i = 0; i < 2000; ++i) made.push_back(JToken::Parse(text));
    });
    maker.join();  // its chunks now belong to no thread
    std::thread freer([&] {
        for (size_t i = 0; i < made.size(); ++i) {
            if (i % 100 == 0) kept.push_back(made[i]["a"][2]);
            made[i] = nullptr;
        }
    });
    freer.join();
    ASSERT_EQ(kept.size(), 20u);
    for (const auto& k : kept) EXPECT_EQ(k->AsString(), "three");
    // The main thread builds and frees in between, reusing its own chunks.
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(JToken::Parse(text)["a"]->Count(), 4);
    kept.clear();
}

TEST(JsonPool, ConcurrentThreadsEachWithTheirTrees) {
    std::vector<std::thread> threads;
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &ok] {
            std::vector<JTokenPtr> live;
            for (int i = 0; i < 3000; ++i) {
                JObjectPtr o = JObject::New();
                o->Add("i", i);
                o->Add("list", JArray::New({t, i}));
                live.push_back(o);
                if (live.size() > 50) live.erase(live.begin(), live.begin() + 25);
            }
            ok[static_cast<size_t>(t)] = live.back()["list"][1]->AsInt() == 2999;
        });
    }
    for (auto& th : threads) th.join();
    for (int v : ok) EXPECT_EQ(v, 1);
}

}  // namespace
}  // namespace ludo
