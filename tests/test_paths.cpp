// The paths of this build and checkout, given by tests/CMakeLists.txt to this file only.
#include "test_paths.h"

namespace halvora::test_paths {

// Each HALVORA_PATH_ macro has to be defined when this file is compiled, or the build stops here
// on an undeclared name. The header's macros, such as HALVORA_FIXTURES_DIR, expand to calls of
// these functions, so a test gets a run-time pointer and cannot join it to a neighbouring string
// literal.
const char* FixturesDir() { return HALVORA_PATH_FIXTURES; }
const char* TestsDir() { return HALVORA_PATH_TESTS; }
const char* CorpusDir() { return HALVORA_PATH_CORPUS; }
const char* ProbePath() { return HALVORA_PATH_PROBE; }
const char* EditToolPath() { return HALVORA_PATH_EDIT_TOOL; }
const char* RenderPath() { return HALVORA_PATH_RENDER; }
const char* RewritePath() { return HALVORA_PATH_REWRITE; }
const char* WordToolPath() { return HALVORA_PATH_WORD_TOOL; }
const char* ExportsPath() { return HALVORA_PATH_EXPORTS; }
const char* VectorisePath() { return HALVORA_PATH_VECTORISE; }
const char* GesturePath() { return HALVORA_PATH_GESTURE; }
const char* PagelistPath() { return HALVORA_PATH_PAGELIST; }
const char* MeasurePath() { return HALVORA_PATH_MEASURE; }
const char* StampsfilePath() { return HALVORA_PATH_STAMPSFILE; }
const char* PagesPath() { return HALVORA_PATH_PAGES; }
const char* PeripheryPath() { return HALVORA_PATH_PERIPHERY; }

}  // namespace halvora::test_paths
