// The web loader's requests beyond GET, as the board client sends them: a body and headers out, and the answer's
// status, headers and error body back; a method or header line that is not one never leaves.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "board_peer.h"
#include "platform/log/log.h"
#include "platform/net/web_loader.h"

namespace {

using namespace platform;
using board_test::BoardPeer;

// Polls the loader between short sleeps, for about five seconds at least before giving up. It
// reports nothing on a timeout, so the caller has to check the request itself.
void wait(WebLoader& loader, const std::shared_ptr<WebRequest>& r) {
    for (int i = 0; i < 2500 && !r->done(); ++i) {
        loader.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(WebSend, ABodyAndHeadersGoOutAndTheAnswersStatusHeadersAndBodyComeBack) {
    BoardPeer peer;
    Log log;
    WebLoader loader(log);
    // Covers one post only: the first send gets this 503 and the second, with the same body, is
    // ranked.
    peer.script({503, "busy", "7"});
    // In the raw string \n is still a JSON escape. The peer's parser turns it into a real newline,
    // which is what the recorded replay is compared with further down.
    const std::string run = R"({"board":"ready.m60","name":"Ana","token":"t","replay":"x\nresult score=1 steps=2"})";
    auto busy = loader.send(peer.base() + "/v1/runs", {"POST", run, {"Content-Type: application/json"}});
    wait(loader, busy);
    // Stops the test on a timeout, since the checks below read the answer.
    ASSERT_TRUE(busy->done());
    EXPECT_FALSE(busy->ok());
    EXPECT_EQ(busy->status(), 503);
    EXPECT_EQ(busy->header("retry-after"), "7") << "by name in any case";
    EXPECT_EQ(busy->header("Retry-After"), "7");
    EXPECT_NE(busy->text().find("\"busy\""), std::string::npos) << "an error keeps its body: " << busy->text();
    EXPECT_EQ(peer.seen("POST")[0].body["replay"], "x\nresult score=1 steps=2");
    EXPECT_EQ(peer.seen("POST")[0].content_type, "application/json");

    auto ranked = loader.send(peer.base() + "/v1/runs", {"POST", run, {"Content-Type: application/json"}});
    wait(loader, ranked);
    EXPECT_TRUE(ranked->ok()) << ranked->error();
    EXPECT_EQ(ranked->header("retry-after"), "");

    // Relies on the ranked post before it, which bound Ana to token "t"; the scripted 503 bound
    // nothing, and an unowned name would get a 404.
    auto gone = loader.send(peer.base() + "/v1/players/Ana", {"DELETE", "", {"X-Board-Token: t"}});
    wait(loader, gone);
    EXPECT_TRUE(gone->ok()) << gone->error() << " " << gone->text();
    EXPECT_EQ(peer.seen("DELETE")[0].token_header, "t");
}

TEST(WebSend, AMethodOrHeaderThatIsNotOneIsRefusedBeforeAnythingIsSent) {
    BoardPeer peer;
    Log log;
    WebLoader loader(log);
    const WebSend cases[] = {
        {"TRACE", "", {}},
        {"POST", "", {"X-Board-Token: a\r\nX-Other: b"}},  // a second header smuggled in a value
        {"POST", "", {"no colon"}},
        {"POST", "", {"Bad Name: x"}},
    };
    for (const WebSend& c : cases) {
        // There is no wait here on purpose: the refusal must already be visible when send()
        // returns, without a single poll.
        auto r = loader.send(peer.base() + "/v1/runs", c);
        EXPECT_TRUE(r->done()) << "at once";
        EXPECT_FALSE(r->ok());
    }
    auto file = loader.send("file:///etc/hostname", {"POST", "x", {}});
    wait(loader, file);
    EXPECT_FALSE(file->ok()) << "a file address is only read";
    // Covers the refused sends above as well: the peer records a request to its routes before
    // judging it, so an empty record means none of them got there.
    EXPECT_TRUE(peer.seen().empty());
}

}  // namespace
