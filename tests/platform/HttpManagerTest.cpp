/*
 * Drives an HttpManager against a local test server and checks what its callbacks report. A test
 * queues a request with callbacks from Record and Track, which write into an Outcome, and then
 * calls Update frame by frame through Frames, MoreFrames or a loop of its own. Server and
 * transfers run in real time, while the clock tests put a manual clock behind the request limits,
 * so a limit can be passed without waiting. Outcomes are captured by reference, so one must still
 * exist whenever its callback runs.
 */
#include "platform/http/HttpManager.h"

#include "foundation/log/Log.h"
#include "foundation/time/TimeSource.h"
#include "platform/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace ludo {
namespace {

namespace fs = std::filesystem;

// What one request reported. The response is copied out of the callback, so the checks can read it
// after the callback has returned.
struct Outcome {
    int calls = 0;
    std::optional<std::string> error;
    WebRequest www;
    std::vector<float> progress;
    // Progress calls that came after the completion callback. Tests expect exactly 1: the closing
    // 1.0, which follows the completion.
    int progressAfterDone = 0;
};

class HttpManagerTest : public ::testing::Test {
protected:
    // Declared before http and therefore destroyed after it, so the server outlives the manager
    // that talks to it.
    test::TestHttpServer server;
    HttpManager http;

    OnHttpResponse Record(Outcome& o) {
        return [&o](const std::optional<std::string>& error, const WebRequest& www) {
            ++o.calls;
            o.error = error;
            o.www = www;
        };
    }
    OnProgress Track(Outcome& o) {
        return [&o](float p) {
            o.progress.push_back(p);
            if (o.calls) ++o.progressAfterDone;
        };
    }
    // Runs frames until done() or a generous real-time bound.
    template <class Done>
    bool Frames(Done done, double seconds = 10) {
        // Measured on the real steady clock, so the bound still works in tests where the manual
        // clock stands still.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            http.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Keeps polling after an outcome is in, or where none is expected, so that a second or
    // unwanted callback has time to show up.
    void MoreFrames(int n = 20) {
        for (int i = 0; i < n; ++i) {
            http.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(HttpManagerTest, EachOutcomeIsReportedExactlyOnce) {
    struct Case {
        const char* name;
        std::string path;
        // Empty means success with status 200. With "*" just the presence of a text is checked and
        // the body is ignored, because the wording belongs to the library.
        std::optional<std::string> error;  // exact text, or "*" for any libcurl text
        std::string body;
    };
    const Case cases[] = {
        {"answer", "/hello", std::nullopt, "hello"},
        {"error status keeps the body", "/status/404", "HTTP 404", "missing"},
        {"closed mid-body", "/cut", "*", ""},
        {"redirect loop", "/loop", "*", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o;
        http.SimpleGet(server.Url(c.path), Record(o), Track(o));
        ASSERT_TRUE(Frames([&] { return o.calls > 0; }));
        MoreFrames();
        EXPECT_EQ(o.calls, 1);
        // A failed transfer still counts as done here; a request that ran into its time limit does
        // not, as the timeout test shows.
        EXPECT_TRUE(o.www.isDone);
        if (!c.error) {
            EXPECT_FALSE(o.error) << *o.error;
            EXPECT_EQ(o.www.text, c.body);
            EXPECT_EQ(o.www.responseCode, 200);
        } else if (*c.error == "*") {
            ASSERT_TRUE(o.error);
            EXPECT_FALSE(o.error->empty());
        } else {
            EXPECT_EQ(o.error, c.error);
            EXPECT_EQ(o.www.text, c.body);
        }
        ASSERT_FALSE(o.progress.empty());
        EXPECT_EQ(o.progress.back(), 1.0f);
        EXPECT_EQ(o.progressAfterDone, 1);
    }
    // Nine hits are the first request plus eight followed redirects; the server counts each
    // arrival before it answers.
    EXPECT_LE(server.Hits("/loop"), 9) << "the redirect loop is cut off";
    EXPECT_EQ(http.Count(), 0u);
}

TEST_F(HttpManagerTest, FormPostSendsEscapedFieldsInOrder) {
    Outcome o;
    // The second value holds characters with a meaning in a form body. The space becomes %20 and
    // not a plus, & and = become %26 and %3D so they cannot split the field, and é is escaped as
    // its two UTF-8 bytes, %C3%A9. The dot in the first value stays as it is.
    http.SimplePost(server.Url("/echo"), {{"A", "Client.Alive"}, {"P", R"({"a":1 &=é})"}}, Record(o));
    ASSERT_TRUE(Frames([&] { return o.calls > 0; }));
    EXPECT_FALSE(o.error);
    EXPECT_EQ(o.www.text, "A=Client.Alive&P=%7B%22a%22%3A1%20%26%3D%C3%A9%7D");
}

TEST_F(HttpManagerTest, RefusedConnectionIsAnErrorText) {
    std::string url = server.Url("/hello");
    // The last colon is the one before the port, not the one after the scheme, so this swaps port
    // and path for port 1, where no server is expected to listen.
    url.replace(url.rfind(':'), std::string::npos, ":1/hello");
    Outcome o;
    http.SimpleGet(url, Record(o));
    ASSERT_TRUE(Frames([&] { return o.calls > 0; }));
    ASSERT_TRUE(o.error);
    EXPECT_FALSE(o.error->empty());
}

class HttpManagerClockTest : public HttpManagerTest {
protected:
    ManualClock clock{100};
    // The clock is installed globally but lives in this fixture, so TearDown has to take it out
    // before the member is destroyed.
    void SetUp() override { TimeSources::SetClock(&clock); }
    void TearDown() override { TimeSources::SetClock(nullptr); }
};

TEST_F(HttpManagerClockTest, StalledServerTimesOutAtTheLimitOnce) {
    Outcome o;
    http.Get(server.Url("/stall"), Record(o), Track(o), 5);
    // Waits for the request to reach the server, so the silence that follows is the server's and
    // not a slow connect. The manual clock does not move meanwhile.
    ASSERT_TRUE(Frames([&] { return server.Hits("/stall") == 1; }));
    clock.Advance(4.99);
    MoreFrames();
    EXPECT_EQ(o.calls, 0);
    // 4.99 + 0.01 uses up the limit of 5. Reaching it is enough, and a single Update must report
    // it.
    clock.Advance(0.01);
    http.Update();
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(o.error, HttpManager::TIMEOUT_ERROR);
    EXPECT_FALSE(o.www.isDone);
    clock.Advance(100);
    MoreFrames();
    EXPECT_EQ(o.calls, 1);
    EXPECT_EQ(http.Count(), 0u);
}

TEST_F(HttpManagerClockTest, NoLimitNeverTimesOut) {
    Outcome o;
    // A limit of 0 means none: after a million units on the clock the request is still queued and
    // has reported nothing.
    http.Get(server.Url("/stall"), Record(o), nullptr, 0);
    ASSERT_TRUE(Frames([&] { return server.Hits("/stall") == 1; }));
    clock.Advance(1e6);
    MoreFrames();
    EXPECT_EQ(o.calls, 0);
    EXPECT_EQ(http.Count(), 1u);
}

TEST_F(HttpManagerClockTest, FinishingInTheLastFrameCountsAsDone) {
    Outcome o;
    http.Get(server.Url("/slow"), Record(o), Track(o), 5);
    // The server sends 32 of 64 KiB at once, so progress 0.5 means the first half has been read.
    ASSERT_TRUE(Frames([&] { return !o.progress.empty() && o.progress.back() >= 0.5f; }));
    // The rest arrives while no frame runs; the frame that reads it is also past the limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // Passes the limit of 5 while the second half, sent after about 300 ms, already waits in the
    // socket. The one Update must read the data before it judges the time, or a complete answer
    // would be reported as a timeout.
    clock.Advance(10);
    http.Update();
    ASSERT_EQ(o.calls, 1);
    EXPECT_FALSE(o.error) << *o.error;
    EXPECT_EQ(o.www.text.size(), 64u * 1024);
}

TEST_F(HttpManagerTest, ProgressRisesToOneAndEndsAfterCompletion) {
    Outcome o;
    http.SimpleGet(server.Url("/slow"), Record(o), Track(o));
    ASSERT_TRUE(Frames([&] { return o.calls > 0; }));
    MoreFrames();
    ASSERT_FALSE(o.error) << *o.error;
    EXPECT_TRUE(std::is_sorted(o.progress.begin(), o.progress.end()));
    // The pause between the two halves is what makes a value strictly between 0 and 1 observable.
    EXPECT_TRUE(std::any_of(o.progress.begin(), o.progress.end(), [](float p) { return p > 0 && p < 1; }));
    EXPECT_EQ(o.progress.back(), 1.0f);
    EXPECT_EQ(o.progressAfterDone, 1);
}

TEST_F(HttpManagerTest, RequestsDoneInOneFrameAreReportedInQueueOrder) {
    std::vector<std::string> order;
    int frame = 0;
    std::vector<int> frames;
    for (const char* name : {"first", "second"}) {
        http.SimpleGet(server.Url("/hello"), [&, name](const std::optional<std::string>&, const WebRequest&) {
            // Each callback notes the frame it ran in; equal numbers show that both answers were
            // handled by the same Update, which makes the order meaningful.
            order.push_back(name);
            frames.push_back(frame);
        });
    }
    // Slow frames let both answers arrive between two polls.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (order.size() < 2 && std::chrono::steady_clock::now() < until) {
        ++frame;
        http.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(frames[0], frames[1]);
}

TEST_F(HttpManagerTest, DownloadStoresOnlyCompleteFiles) {
    fs::path dir = fs::temp_directory_path() / ("ludo-http-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Outcome ok, cut;
    http.Download(server.Url("/hello"), (dir / "ok.bin").string(), Record(ok), nullptr, 20);
    // This answer promises 100 bytes and delivers 10, so neither the target nor a .part file may
    // remain, and the reported path stays empty.
    http.Download(server.Url("/cut"), (dir / "cut.bin").string(), Record(cut), nullptr, 20);
    ASSERT_TRUE(Frames([&] { return ok.calls && cut.calls; }));
    EXPECT_FALSE(ok.error);
    EXPECT_EQ(ok.www.filePath, (dir / "ok.bin").string());
    std::ifstream in(dir / "ok.bin");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "hello");
    EXPECT_TRUE(cut.error);
    EXPECT_TRUE(cut.www.filePath.empty());
    EXPECT_FALSE(fs::exists(dir / "cut.bin"));
    EXPECT_FALSE(fs::exists(dir / "cut.bin.part"));
    EXPECT_FALSE(fs::exists(dir / "ok.bin.part"));

    Outcome unwritable;
    // The parent directory does not exist, so the target cannot be opened. That has to arrive as
    // an error through the callback although the server answers normally.
    http.Download(server.Url("/hello"), (dir / "no-such-dir" / "x.bin").string(), Record(unwritable), nullptr, 20);
    ASSERT_TRUE(Frames([&] { return unwritable.calls > 0; }));
    EXPECT_TRUE(unwritable.error);
    fs::remove_all(dir);
}

TEST_F(HttpManagerTest, CallbacksMayQueueMoreAndTheirErrorsStayInTheQueue) {
    LogCapture log;
    Outcome second;
    http.SimpleGet(server.Url("/hello"), [&](const std::optional<std::string>&, const WebRequest&) {
        // Queues a request while Update is still handing out results, then throws. The new request
        // must survive both, and the exception must end in the log instead of leaving Update.
        http.SimpleGet(server.Url("/hello"), Record(second));
        throw std::runtime_error("caller bug");
    });
    EXPECT_TRUE(Frames([&] { return second.calls > 0; }));
    EXPECT_FALSE(second.error);
    EXPECT_TRUE(log.ContainsError("caller bug"));
}

TEST_F(HttpManagerTest, CancelAllDropsRunningRequestsSilently) {
    Outcome o;
    http.SimpleGet(server.Url("/stall"), Record(o));
    // Cancels a request the server has already received, not one that is merely queued.
    ASSERT_TRUE(Frames([&] { return server.Hits("/stall") == 1; }));
    http.CancelAll();
    MoreFrames();
    EXPECT_EQ(o.calls, 0);
    EXPECT_EQ(http.Count(), 0u);
}

}  // namespace
}  // namespace ludo
