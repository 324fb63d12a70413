// Where the tests find their fixtures, the corpus and the programs they run. The paths are
// compiled into test_paths.cpp alone: every other test file then compiles to the same object in
// any checkout, so a compiler cache that several clones share serves them.
#pragma once

namespace halvora::test_paths {

const char* FixturesDir();
const char* TestsDir();
const char* CorpusDir();
const char* ProbePath();
const char* EditToolPath();
const char* RenderPath();
const char* RewritePath();
const char* WordToolPath();
const char* ExportsPath();
const char* VectorisePath();
const char* GesturePath();
const char* PagelistPath();
const char* MeasurePath();
const char* StampsfilePath();
const char* PagesPath();
const char* PeripheryPath();

}  // namespace halvora::test_paths

#define HALVORA_FIXTURES_DIR (::halvora::test_paths::FixturesDir())
#define HALVORA_TESTS_DIR (::halvora::test_paths::TestsDir())
#define HALVORA_CORPUS_DIR (::halvora::test_paths::CorpusDir())
#define HALVORA_PROBE_PATH (::halvora::test_paths::ProbePath())
#define HALVORA_EDIT_TOOL_PATH (::halvora::test_paths::EditToolPath())
#define HALVORA_RENDER_PATH (::halvora::test_paths::RenderPath())
#define HALVORA_REWRITE_PATH (::halvora::test_paths::RewritePath())
#define HALVORA_WORD_TOOL_PATH (::halvora::test_paths::WordToolPath())
#define HALVORA_EXPORTS_PATH (::halvora::test_paths::ExportsPath())
#define HALVORA_VECTORISE_PATH (::halvora::test_paths::VectorisePath())
#define HALVORA_GESTURE_PATH (::halvora::test_paths::GesturePath())
#define HALVORA_PAGELIST_PATH (::halvora::test_paths::PagelistPath())
#define HALVORA_MEASURE_PATH (::halvora::test_paths::MeasurePath())
#define HALVORA_STAMPSFILE_PATH (::halvora::test_paths::StampsfilePath())
#define HALVORA_PAGES_PATH (::halvora::test_paths::PagesPath())
#define HALVORA_PERIPHERY_PATH (::halvora::test_paths::PeripheryPath())
