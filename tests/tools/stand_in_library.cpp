// A shared library with the run-time name of one the program opens when needed and none of its
// functions, for tests of runs where that library is missing (tools/CMakeLists.txt names it).
extern "C" {
int halvora_stand_in_library = 0;
}
