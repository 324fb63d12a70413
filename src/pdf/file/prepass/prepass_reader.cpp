// The pre-pass from start to result: reset, reading the file, the cross-reference phase, the
// password, the object passes and the final message.
#include "pdf/file/prepass/prepass_reader.h"

#include "foundation/utf.h"
#include "pdf/file/prepass/prepass_steps.h"
#include "pdf/file/prepass/prepass_texts.h"
#include "pdf/file/security/cipher_primitives.h"

#include <fstream>
#include <memory>

namespace halvora {

namespace {

constexpr int64_t kReadBlock = 5242880;

class BusyGuard {
public:
    explicit BusyGuard(PrepassState& st) : st_(st) { st_.busy = true; }
    ~BusyGuard() { st_.busy = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    PrepassState& st_;
};

void ShowCannotOpen(PrepassState& st, Services& services, const std::string& name) {
    services.messages.show(MessageKind::Error, st.Text(27) + FromUtf8(name) + u".");
}

// Reads the whole file in blocks, with the first progress bar after every block but the last.
bool ReadWholeFile(const std::string& filename, Progress& progress, std::vector<uint8_t>& bytes) {
    std::ifstream in(filename, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Positions are 32-bit, so a file of 2 GiB or more cannot be read.
    if (size < 0 || size >= INT32_MAX) return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<size_t>(size));
    int64_t done = 0;
    while (done < size) {
        const int64_t n = std::min<int64_t>(kReadBlock, size - done);
        if (!in.read(reinterpret_cast<char*>(bytes.data() + done), n)) return false;
        done += n;
        if (done < size) progress.step(static_cast<int>(done * 100 / size));
    }
    return true;
}

void ResetForPass(PrepassState& st) {
    st.Clear();
    ResetEncryptionState(st.security, st.results);
    st.damaged = false;
    st.passwordRefused = false;
    st.ciphersMissing = false;
}

void ReadEncryption(PrepassRun& run) {
    PrepassState& st = run.st;
    if (!st.security.encrypted) return;
    st.buffer.InstallFile();
    ReadEncryptionDictionary(st.security, st, st.idToken, st.results);
    if (!CiphersAvailable()) {
        st.damaged = true;
        st.ciphersMissing = true;
        return;
    }
    if (!AskForPassword(st.security, run.services.prompter, run.services.messages, st.results)) {
        st.damaged = true;
        st.passwordRefused = true;
    }
}

bool AnyObjectCopied(const PrepassState& st) {
    for (const TPrepassObj& obj : st.objs) {
        if (obj.inuse && !obj.data.empty()) return true;
    }
    return false;
}

int RunPass(PrepassState& st, Services services) {
    PrepassRun run{st, services};
    if (FindStartOffset(run)) ReadCrossReference(run);
    if (NeedsRepair(st)) RepairByScanning(run);
    ReadEncryption(run);
    if (!st.damaged) CopyObjects(run);
    if (!st.damaged) ResolveCompressedObjects(run);
    if (!st.damaged) DecryptAttachmentStreams(run);
    if (!st.damaged) AddDirectCatalog(st);
    if (!st.damaged) AddPageKidsWrittenInPlace(st);
    // Nothing left to write: no object was found, not even by its header.
    if (!st.damaged && !AnyObjectCopied(st)) st.damaged = true;
    PrepassFreeDict(st.dict);
    st.buffer.InstallFile();
    st.results.encryptionFound = st.security.encrypted;
    if (st.damaged) {
        // Nothing reads a failed table, and it may hold decrypted text: let it go now.
        st.Clear();
        // A file that only wants its password is not damaged: say what it needs.
        services.messages.show(MessageKind::Error, st.ciphersMissing   ? CiphersMissingText()
                                                   : st.passwordRefused ? PasswordNeededText()
                                                                        : st.Text(26));
        return 0;
    }
    st.ready = true;
    return 1;
}

// A handler read for a save goes unseen: its messages and log lines are dropped.
class QuietMessages final : public MessageSink {
public:
    void show(MessageKind, std::u16string_view, std::u16string_view) override {}
};
class QuietLog final : public MessageLog {
public:
    void append(std::u16string_view) override {}
};

}  // namespace

// The cross-reference phase: classic sections, then cross-reference streams where needed.
void ReadCrossReference(PrepassRun& run) {
    PrepassState& st = run.st;
    if (!run.startIsXRefStream) ReadClassicSections(run);
    CheckObjectTable(st);
    if (run.startIsXRefStream || st.damaged) {
        st.damaged = false;
        ReadXRefStreams(run);
        CheckObjectTable(st);
    }
}

int ReadTableInPlace(PrepassState& state, Services services, std::vector<uint8_t> bytes,
                     std::map<int32_t, ObjectStreamPlace>& streams) {
    streams.clear();
    if (state.busy) return 0;
    BusyGuard busy(state);
    ResetForPass(state);
    if (bytes.size() >= INT32_MAX) return 0;
    state.buffer.LoadFile(std::move(bytes));
    PrepassRun run{state, services};
    bool usable = FindStartOffset(run);
    if (usable) ReadCrossReference(run);
    // Repairs, a catalog given in place and encryption change what the objects say: those files
    // take the whole pass.
    usable = usable && !NeedsRepair(state) && state.rootFound && !state.security.encrypted;
    if (usable) {
        streams = FindObjectStreams(run);
        // An object in use whose stream cannot be cut (compressed itself, or naming no object)
        // would be lost: the whole pass decides about it.
        for (int32_t s = state.Next(0); s < state.count() && usable; s = state.Next(s + 1)) {
            const TPrepassObj& obj = state.objs[static_cast<size_t>(s)];
            if (obj.inuse && obj.kind == 2 && !streams.count(obj.offset)) usable = false;
        }
    }
    PrepassFreeDict(state.dict);
    state.buffer.InstallFile();
    return usable ? 1 : 0;
}

std::optional<SourceHandler> ReadSourceHandler(Services services, const std::string& filename,
                                               const std::string& userPassword) {
    QuietMessages messages;
    QuietLog log;
    const Services quiet{messages, services.progress, services.prompter, log};
    auto st = std::make_unique<PrepassState>();
    ResetForPass(*st);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(filename, quiet.progress, bytes)) return std::nullopt;
    st->buffer.LoadFile(std::move(bytes));
    PrepassRun run{*st, quiet};
    if (FindStartOffset(run)) ReadCrossReference(run);
    if (NeedsRepair(*st)) RepairByScanning(run);
    bool opened = false;
    if (st->security.encrypted) {
        st->buffer.InstallFile();
        ReadEncryptionDictionary(st->security, *st, st->idToken, st->results);
        std::string password = PasswordToAnsiBytes(userPassword);
        opened = CheckUserPassword(st->security, password);
        std::fill(password.begin(), password.end(), '\0');
    }
    PrepassFreeDict(st->dict);
    if (!opened) return std::nullopt;
    return SourceHandler{st->security, st->results};
}

int LoadAndDecryptPDF(PrepassState& state, Services services, const std::string& filename) {
    if (state.busy) return 0;
    BusyGuard busy(state);
    ResetForPass(state);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(filename, services.progress, bytes)) {
        ShowCannotOpen(state, services, filename);
        return 0;
    }
    state.buffer.LoadFile(std::move(bytes));
    return RunPass(state, services);
}

int LoadAndDecryptPDFBytes(PrepassState& state, Services services, std::vector<uint8_t> bytes,
                           const std::string& name) {
    if (state.busy) return 0;
    BusyGuard busy(state);
    ResetForPass(state);
    if (bytes.size() >= INT32_MAX) {
        ShowCannotOpen(state, services, name);
        return 0;
    }
    state.buffer.LoadFile(std::move(bytes));
    return RunPass(state, services);
}

}  // namespace halvora
