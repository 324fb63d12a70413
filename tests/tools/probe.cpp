// Test-support program: opens a PDF file through the system's own opening path and prints
// what was read as one JSON object. Not part of the product.
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: probe FILE [--password P]\n");
        return 2;
    }
    std::fprintf(stderr, "probe: the reader is not built yet\n");
    return 2;
}
