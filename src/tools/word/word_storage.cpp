// libgsf's MS-OLE reader over a memory copy of the file: the root's streams are read once, so
// the reader works on bounds-checked spans and never on the library's objects.
#include "tools/word/word_storage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>

namespace halvora::word {

namespace {

struct GObjectUnref {
    void operator()(void* p) const {
        if (p) g_object_unref(p);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// Streams larger than this are refused: the reader holds them in memory.
constexpr gsf_off_t kMaxStream = gsf_off_t{1} << 30;

}  // namespace

bool CompoundFile::Open(std::span<const uint8_t> file) {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // The library reports damaged files on stderr as well; the reader gives its own message.
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
    streams_.clear();
    damaged_.clear();
    if (file.size() < 512) return false;
    GPtr<GsfInput> input(gsf_input_memory_new(file.data(), static_cast<gsf_off_t>(file.size()), FALSE));
    if (!input) return false;
    GError* err = nullptr;
    GPtr<GsfInfile> root(gsf_infile_msole_new(input.get(), &err));
    if (err) g_error_free(err);
    if (!root) return false;
    const int n = gsf_infile_num_children(root.get());
    for (int i = 0; i < n; ++i) {
        const char* name = gsf_infile_name_by_index(root.get(), i);
        GPtr<GsfInput> child(gsf_infile_child_by_index(root.get(), i));
        if (!name || !child || (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0)) continue;
        const gsf_off_t size = gsf_input_size(child.get());
        Bytes bytes;
        if (size >= 0 && size <= kMaxStream) bytes.resize(static_cast<size_t>(size));
        if (size < 0 || size > kMaxStream || (size > 0 && !gsf_input_read(child.get(), static_cast<size_t>(size), bytes.data()))) {
            if (damaged_.empty())
                for (const char* c = name; *c; ++c)
                    if (static_cast<unsigned char>(*c) >= 0x20) damaged_ += *c;
            continue;
        }
        streams_.emplace_back(name, std::move(bytes));
    }
    return true;
}

const Bytes* CompoundFile::Stream(const std::string& name) const {
    for (const auto& [n, bytes] : streams_)
        if (n == name) return &bytes;
    return nullptr;
}

std::array<std::string, 5> CompoundFile::SummaryStrings() const {
    std::array<std::string, 5> out;
    const Bytes* stream = Stream("\005SummaryInformation");
    if (!stream || stream->empty()) return out;
    GPtr<GsfInput> input(gsf_input_memory_new(stream->data(), static_cast<gsf_off_t>(stream->size()), FALSE));
    GPtr<GsfDocMetaData> meta(gsf_doc_meta_data_new());
    if (!input || !meta) return out;
    if (GError* err = gsf_doc_meta_data_read_from_msole(meta.get(), input.get())) {
        g_error_free(err);
        return out;
    }
    constexpr std::array<const char*, 5> names{GSF_META_NAME_TITLE, GSF_META_NAME_SUBJECT, GSF_META_NAME_CREATOR,
                                               GSF_META_NAME_KEYWORDS, GSF_META_NAME_DESCRIPTION};
    for (size_t i = 0; i < names.size(); ++i) {
        GsfDocProp* prop = gsf_doc_meta_data_lookup(meta.get(), names[i]);
        const GValue* value = prop ? gsf_doc_prop_get_val(prop) : nullptr;
        if (value && G_VALUE_HOLDS_STRING(value))
            if (const char* text = g_value_get_string(value)) out[i] = text;
    }
    return out;
}

}  // namespace halvora::word
