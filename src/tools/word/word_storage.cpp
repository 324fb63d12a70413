// libgsf's MS-OLE reader over a memory copy of the file: the root's streams are read once, so
// the reader works on bounds-checked spans and never on the library's objects.
#include "tools/word/word_storage.h"

#include "platform/lazy_libgsf.h"

#include <gsf/gsf-meta-names.h>

#include <memory>
#include <mutex>

namespace halvora::word {

namespace {

// Drops one reference through the loaded function table, so the early returns and continues below
// release what they hold.
struct GObjectUnref {
    void operator()(void* p) const {
        if (p) Libgsf().objectUnref(p);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// Streams larger than this are refused: the reader holds them in memory.
constexpr gsf_off_t kMaxStream = gsf_off_t{1} << 30;

}  // namespace

// Discards the previous file first, which invalidates pointers that Stream() gave out. True means
// that the container could be read; a root stream that failed is left out of streams_ and the
// first such name is kept in damaged_.
bool CompoundFile::Open(std::span<const uint8_t> file) {
    streams_.clear();
    damaged_.clear();
    const LibgsfFunctions& gsf = Libgsf();
    if (!gsf.complete) return false;
    static std::once_flag once;
    // Initialisation and log handlers are process-wide, so they are set once however many files or
    // threads come here.
    std::call_once(once, [&gsf] {
        gsf.init();
        // The library reports damaged files on stderr as well; the reader gives its own message.
        for (const char* domain : {"libgsf", "libgsf:msole"})
            gsf.logSetHandler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK), [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
    if (file.size() < 512) return false;
    // FALSE leaves the bytes with the caller: the library neither copies nor frees them, so they
    // must outlive input, root and the children, which all end within this call.
    GPtr<GsfInput> input(gsf.inputMemoryNew(file.data(), static_cast<gsf_off_t>(file.size()), FALSE));
    if (!input) return false;
    GError* err = nullptr;
    GPtr<GsfInfile> root(gsf.infileMsoleNew(input.get(), &err));
    if (err) gsf.errorFree(err);
    if (!root) return false;
    const int n = gsf.infileNumChildren(root.get());
    for (int i = 0; i < n; ++i) {
        const char* name = gsf.infileNameByIndex(root.get(), i);
        GPtr<GsfInput> child(gsf.infileChildByIndex(root.get(), i));
        if (!name || !child) continue;
        // A storage (a folder of streams) is passed over.
        if (gsf.typeCheckInstanceIsA(reinterpret_cast<GTypeInstance*>(child.get()), gsf.infileGetType()) &&
            gsf.infileNumChildren(reinterpret_cast<GsfInfile*>(child.get())) >= 0)
            continue;
        const gsf_off_t size = gsf.inputSize(child.get());
        Bytes bytes;
        // The limit is tested before the allocation: exactly 1 GiB is still accepted, one byte
        // more counts as unreadable. An empty stream needs no read and is stored with no bytes.
        if (size >= 0 && size <= kMaxStream) bytes.resize(static_cast<size_t>(size));
        if (size < 0 || size > kMaxStream || (size > 0 && !gsf.inputRead(child.get(), static_cast<size_t>(size), bytes.data()))) {
            // Only the first failure is named. Control characters are dropped because the name
            // ends up in a message: "\005SummaryInformation" becomes "SummaryInformation".
            if (damaged_.empty())
                for (const char* c = name; *c; ++c)
                    if (static_cast<unsigned char>(*c) >= 0x20) damaged_ += *c;
            continue;
        }
        streams_.emplace_back(name, std::move(bytes));
    }
    return true;
}

// The match is exact, including case and any leading control character. The pointer leads into
// streams_, so it holds only until the next Open or the end of this object.
const Bytes* CompoundFile::Stream(const std::string& name) const {
    for (const auto& [n, bytes] : streams_)
        if (n == name) return &bytes;
    return nullptr;
}

// Each failure on the way returns five empty texts, so a document without usable properties is no
// error.
std::array<std::string, 5> CompoundFile::SummaryStrings() const {
    std::array<std::string, 5> out;
    const Bytes* stream = Stream("\005SummaryInformation");
    const LibgsfFunctions& gsf = Libgsf();
    if (!stream || stream->empty() || !gsf.complete) return out;
    GPtr<GsfInput> input(gsf.inputMemoryNew(stream->data(), static_cast<gsf_off_t>(stream->size()), FALSE));
    GPtr<GsfDocMetaData> meta(gsf.docMetaDataNew());
    if (!input || !meta) return out;
    // A non-null result is the error itself, owned by the caller, hence the free.
    if (GError* err = gsf.docMetaDataReadFromMsole(meta.get(), input.get())) {
        gsf.errorFree(err);
        return out;
    }
    constexpr std::array<const char*, 5> names{GSF_META_NAME_TITLE, GSF_META_NAME_SUBJECT, GSF_META_NAME_CREATOR,
                                               GSF_META_NAME_KEYWORDS, GSF_META_NAME_DESCRIPTION};
    // The index ties each property name to its place in the result, so the order of names must
    // match what callers expect.
    for (size_t i = 0; i < names.size(); ++i) {
        GsfDocProp* prop = gsf.docMetaDataLookup(meta.get(), names[i]);
        const GValue* value = prop ? gsf.docPropGetVal(prop) : nullptr;
        // The type is checked first because the string getter is valid only for string values. The
        // text still belongs to the value and is copied into out before meta is released.
        if (value && gsf.typeCheckValueHolds(value, G_TYPE_STRING))
            if (const char* text = gsf.valueGetString(value)) out[i] = text;
    }
    return out;
}

}  // namespace halvora::word
