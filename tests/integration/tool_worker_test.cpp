// The runs of a tool that serves many in one process: each run gets its own output, error and
// status as a process of its own would, and a run that crashes, hangs or ends the process fails
// alone, the next run going on in a new process.
#include "subprocess.h"
#include "test_paths.h"
#include "tool_worker.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

namespace halvora::integration {
namespace tool_worker_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Fixture() { return (fs::path(HALVORA_PROBE_PATH).parent_path() / "serving_fixture").string(); }

ProcessResult RunFixture(std::vector<std::string> args, std::chrono::milliseconds limit = 60s) {
    args.insert(args.begin(), Fixture());
    return RunTool(args, limit);
}

TEST(ToolWorker, EachRunOfASeriesGetsItsOwnResult) {
    ASSERT_TRUE(fs::exists(Fixture())) << Fixture();
    struct Case {
        std::vector<std::string> args;
        int exitcode;          // -1: ended by SIGABRT
        std::string out, err;  // err: a part of it
    } cases[] = {
        // The series starts in a process of its own.
        {{"exit", "0"}, 0, "", ""},
        {{"count"}, 0, "1\n", ""},
        {{"say", "first"}, 0, "first\n", ""},
        {{"complain", "not so"}, 1, "", "not so\n"},
        // The output of one run is never the next run's.
        {{"count"}, 0, "2\n", ""},
        // Arguments arrive as given: empty, with spaces and line ends.
        {{"say", ""}, 0, "\n", ""},
        {{"say", "a b\nc\td"}, 0, "a b\nc\td\n", ""},
        {{"nothing known"}, 2, "", "usage:"},
        // A run that ends the process ends with its status; the next run starts a new process.
        {{"exit", "7"}, 7, "", ""},
        {{"count"}, 0, "1\n", ""},
        {{"crash"}, -1, "", ""},
        {{"count"}, 0, "1\n", ""},
        {{"count"}, 0, "2\n", ""},
    };
    for (const Case& c : cases) {
        const ProcessResult r = RunFixture(c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.timedout);
        if (c.exitcode < 0) {
            EXPECT_TRUE(r.signaled);
            EXPECT_EQ(r.signal, SIGABRT);
        } else {
            EXPECT_TRUE(r.Exited(c.exitcode)) << r.exitcode << " " << r.err;
        }
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST(ToolWorker, ARunPastItsLimitIsStoppedAndTheNextGoesOn) {
    const ProcessResult hung = RunFixture({"hang"}, 500ms);
    EXPECT_TRUE(hung.timedout);
    EXPECT_FALSE(hung.Exited(0));
    const ProcessResult next = RunFixture({"count"});
    EXPECT_TRUE(next.Exited(0));
    EXPECT_EQ(next.out, "1\n");
}

}  // namespace
}  // namespace tool_worker_test
}  // namespace halvora::integration
