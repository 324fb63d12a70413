// Helpers the corpus tests share.
#include "corpus_files.h"

#include "subprocess.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace halvora::integration {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<fs::path> CorpusFiles(const fs::path& corpus, size_t every) {
    std::vector<fs::path> files;
    for (const char* folder : {"qpdf", "pdfjs"}) {
        const fs::path dir = corpus / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().extension() == ".pdf") files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    if (std::getenv("HALVORA_FULL_CORPUS") != nullptr || every <= 1) return files;
    std::vector<fs::path> sample;
    for (size_t i = 0; i < files.size(); i += every) sample.push_back(files[i]);
    return sample;
}

std::string ProgramPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "halvora").string();
}

bool ToolPresent(const std::string& tool) {
    return RunProcess({tool, "--version"}, 20s).started || RunProcess({tool, "-v"}, 20s).started;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path ScratchFolder(const std::string& prefix) {
    const char* base = std::getenv("HALVORA_TEST_TMP");
    const fs::path parent = base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path();
    std::error_code ec;
    fs::create_directories(parent, ec);
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace halvora::integration
