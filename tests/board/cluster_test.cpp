// The Redis client: the slot hash against known values and Redis's own, and the board API played against a
// three-master cluster on loopback, through a MOVED (a stale map after a slot moved) and an ASK (mid-migration).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <set>

#include "board_fixture.h"

namespace {

using fixtures::recorded;
using fixtures::token;

TEST(Slots, Crc16AndHashTagsAsRedisClusterHashes) {
    EXPECT_EQ(board::crc16("123456789"), 0x31C3);
    EXPECT_EQ(board::key_slot("{b:1:ready.m60}:all"), board::key_slot("b:1:ready.m60"));
    EXPECT_EQ(board::key_slot("{b:1:ready.m60}:w:2027-W01:rows"), board::key_slot("{b:1:ready.m60}:replays"));
    EXPECT_EQ(board::key_slot("{}x"), board::crc16("{}x") % 16384);  // an empty tag hashes the whole key
    EXPECT_EQ(board::key_slot("foo"), 12182);
    EXPECT_EQ(board::key_slot("{user1000}.following"), board::key_slot("user1000"));
    // And as the server itself says.
    fixtures::RedisServer server({"--cluster-enabled", "yes"});
    board::Redis redis({board::parse_endpoint(server.address())});
    for (const char* key : {"{b:1:ready.m60}:all", "{p:Ünal}:rows", "rl:t:abc:123", "{bans}"})
        EXPECT_EQ(redis.run("x", {"CLUSTER", "KEYSLOT", key}).integer, board::key_slot(key)) << key;
}

// Three masters, slots spread by redis-cli, every node agreeing the cluster is up.
struct Cluster {
    std::vector<std::unique_ptr<fixtures::RedisServer>> nodes;
    Cluster() {
        std::vector<std::string> args = {"redis-cli", "--cluster", "create"};
        for (int i = 0; i < 3; ++i) {
            nodes.push_back(std::make_unique<fixtures::RedisServer>(
                std::vector<std::string>{"--cluster-enabled", "yes", "--cluster-node-timeout", "2000"}));
            args.push_back(nodes.back()->address());
        }
        args.insert(args.end(), {"--cluster-replicas", "0", "--cluster-yes"});
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execvp("redis-cli", argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("redis-cli --cluster create failed");
        for (int i = 0; i < 250 && !up(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!up()) throw std::runtime_error("the cluster did not come up");
    }
    bool up() {
        for (auto& n : nodes) {
            const board::Endpoint e = board::parse_endpoint(n->address());
            board::Redis r({e});
            try {
                if (r.run_on(e, {"CLUSTER", "INFO"}).str.find("cluster_state:ok") == std::string::npos) return false;
            } catch (const board::RedisError&) {
                return false;
            }
        }
        return true;
    }
    std::string id_of(const board::Endpoint& e) {
        board::Redis r({e});
        return r.run_on(e, {"CLUSTER", "MYID"}).str;
    }
};

class ClusterTest : public fixtures::BoardTest {
protected:
    void SetUp() override {
        cluster = std::make_unique<Cluster>();
        // The service knows one node; it learns the rest from the slot map.
        SetUpWithCluster();
    }
    void SetUpWithCluster() {
        redis = std::make_unique<fixtures::RedisServer>();  // only the clock file's folder
        SetUpWith([&](board::Config& c) { c.redis = {board::parse_endpoint(cluster->nodes[1]->address())}; });
    }
    void TearDown() override {
        BoardTest::TearDown();
        cluster.reset();
    }
    std::unique_ptr<Cluster> cluster;
};

TEST_F(ClusterTest, TheApiPlaysAgainstAClusterThroughMovedAndAsk) {
    ASSERT_TRUE(service->redis().cluster());
    // Boards on more than one node.
    std::set<std::string> owners;
    for (const char* b : {"ready.m60", "reload.m60", "bursts.m60", "stoppage.m60", "bursts.mg7"})
        owners.insert(service->redis().node_of(board::key_slot(std::string("{b:1:") + b + "}")).text());
    EXPECT_GE(owners.size(), 2u);
    for (const auto& [gun, drill] : std::vector<std::pair<std::string, std::string>>{
             {"m60", "ready"}, {"m60", "reload"}, {"m60", "bursts"}, {"m60", "stoppage"}, {"mg7", "bursts"}}) {
        auto r = post(drill + "." + gun, "Ana", token('a'), recorded(gun, drill));
        ASSERT_EQ(r->status, 200) << r->body;
        EXPECT_EQ(body(r)["rank"], 1);
    }
    EXPECT_EQ(post("ready.m60", "Ana", token('b'), recorded("m60", "ready"))->status, 403);
    EXPECT_EQ(get("/v1/boards/bursts.mg7?around=Ana")["around"].size(), 1u);

    // A slot in migration: keys the old node no longer has are asked of the new one (ASKING first).
    const int slot = board::key_slot("{b:1:ready.mg7}");
    const board::Endpoint from = service->redis().node_of(slot);
    board::Endpoint to;
    for (auto& n : cluster->nodes)
        if (!(board::parse_endpoint(n->address()) == from)) to = board::parse_endpoint(n->address());
    const std::string from_id = cluster->id_of(from), to_id = cluster->id_of(to);
    board::Redis admin_client({from});
    admin_client.run_on(to, {"CLUSTER", "SETSLOT", std::to_string(slot), "IMPORTING", from_id});
    admin_client.run_on(from, {"CLUSTER", "SETSLOT", std::to_string(slot), "MIGRATING", to_id});
    const long asked = service->redis().asked;
    EXPECT_TRUE(get("/v1/boards/ready.mg7")["top"].empty());
    EXPECT_GT(service->redis().asked, asked);
    // The migration ends; the service's map still names the old node, which answers MOVED.
    for (auto& n : cluster->nodes)
        admin_client.run_on(board::parse_endpoint(n->address()),
                            {"CLUSTER", "SETSLOT", std::to_string(slot), "NODE", to_id});
    const long moved = service->redis().moved;
    auto r = post("ready.mg7", "Ana", token('a'), recorded("mg7", "ready"));
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_GT(service->redis().moved, moved);
    EXPECT_EQ(service->redis().node_of(slot), to);
    EXPECT_EQ(get("/v1/boards/ready.mg7")["top"][0]["name"], "Ana");

    // A map wrong from the start (a slot pointed at the wrong node) is put right by the first MOVED.
    const int ready_slot = board::key_slot("{b:1:ready.m60}");
    const board::Endpoint owner = service->redis().node_of(ready_slot);
    service->redis().set_slot(ready_slot, owner == to ? from : to);
    EXPECT_EQ(get("/v1/boards/ready.m60")["top"][0]["name"], "Ana");
    EXPECT_EQ(service->redis().node_of(ready_slot), owner);

    // Withdrawal reaches every node.
    auto w = http->Delete("/v1/players/Ana", {{"X-Board-Token", token('a')}});
    ASSERT_EQ(w->status, 200);
    EXPECT_EQ(body(w)["removed"], 12);
}

}  // namespace
