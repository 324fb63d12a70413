// Test-support program for the tests of tools that serve many runs (tool_worker_test.cpp): each
// run does what its arguments say, so that a test can make one run of a series crash, hang or
// end the process.
//   serving_fixture say TEXT | complain TEXT | exit N | crash | hang | count
// "count" prints how many times it ran in this process.
#include "tool_server.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

int Run(int argc, char** argv) {
    const std::string_view what = argc > 1 ? argv[1] : "";
    if (what == "say" && argc == 3) {
        std::printf("%s\n", argv[2]);
        return 0;
    }
    if (what == "complain" && argc == 3) {
        std::fprintf(stderr, "%s\n", argv[2]);
        return 1;
    }
    if (what == "exit" && argc == 3) std::exit(std::atoi(argv[2]));
    if (what == "crash") std::abort();
    if (what == "hang") {
        for (;;) pause();
    }
    if (what == "count") {
        static int runs = 0;
        std::printf("%d\n", ++runs);
        return 0;
    }
    std::fprintf(stderr, "usage: serving_fixture say TEXT | complain TEXT | exit N | crash | hang | count\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) { return halvora::testing::ServeOrRun(argc, argv, Run); }
