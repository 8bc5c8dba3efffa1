// A sequence that awaits a download resumes only once the request is done, with the body there.

#include <gtest/gtest.h>

#include "../net/local_server.h"
#include "platform/net/web_loader.h"
#include "recorder.h"

namespace fireline_test {
namespace {

class Fetcher : public Component {
public:
    static void describe(Describe<Fetcher>&) {}
    std::shared_ptr<WebRequest> request;
    bool resumed = false;
    // Taken right after the await, so the test judges the request as it stood at that moment and
    // not as it is later.
    bool done_when_resumed = false;
    std::string body_when_resumed;
    // The url comes by value, so the coroutine's frame owns it; the caller's temporary string is
    // gone once the starting statement ends.
    Sequence fetch(std::string url) {
        request = world().web().get(std::move(url));
        co_await request;
        resumed = true;
        done_when_resumed = request->done();
        body_when_resumed = request->text();
    }
};
FIRELINE_COMPONENT(Fetcher)

TEST(WebSequence, ASequenceAwaitingARequestResumesOnlyWhenItIsDoneWithTheBody) {
    fireline_test_net::LocalServer server({{"/slow", {200, "the body", "", true, false, 300}}});
    World w;
    w.create_scene("test");
    auto* f = w.create_object("fetcher")->add<Fetcher>();
    w.step(kFrame);
    f->start_sequence(f->fetch(server.base() + "/slow"));
    int frames_waiting = 0;
    // With at least 5 ms a round, the reply has 3 s or more to arrive (600 * 5 ms), and the loop
    // still ends if it never does.
    for (int i = 0; i < 600 && !f->resumed; ++i) {
        w.step(kFrame);
        // Counts the steps that ended with the sequence still waiting; one that resumed in the
        // first step would leave it at 0.
        frames_waiting += !f->resumed;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(f->resumed);
    EXPECT_GT(frames_waiting, 3) << "the server answers after 300 ms: the sequence waited for it";
    EXPECT_TRUE(f->done_when_resumed);
    EXPECT_EQ(f->body_when_resumed, "the body");
}

}  // namespace
}  // namespace fireline_test
