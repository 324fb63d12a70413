// The rewriter: header, objects, encryption dictionary, cross-reference table and trailer.
#include "pdf/file/prepass/rewriter.h"

#include "foundation/utf.h"
#include "pdf/file/prepass/atomic_file_writer.h"
#include "pdf/file/prepass/prepass_steps.h"
#include "pdf/file/prepass/prepass_string_codecs.h"
#include "pdf/file/prepass/prepass_texts.h"
#include "pdf/file/prepass/rewrite_object_streams.h"
#include "pdf/file/prepass/rewrite_parts.h"
#include "pdf/file/pdf_string.h"
#include "pdf/file/security/cipher_primitives.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

namespace halvora {

namespace {

struct OutEntry {
    int32_t number = 0;
    int64_t offset = 0;  // for a member of an object stream: its index there
    int32_t gen = 0;
    bool inuse = false;
    int32_t stream = 0;  // a member's object stream (from 1: the first of them, until they are numbered)
};

int32_t ClampGeneration(int32_t gen) { return std::clamp<int32_t>(gen, 0, 65535); }

// Whether the rewrite puts objects back into object streams: an encrypted copy of a file whose
// objects came out of object streams (the plain save wrote them so).
bool PacksObjects(const PrepassState& st, const RewriteOptions& options) {
    if (!options.encrypt) return false;
    for (int32_t s = st.Next(1); s < st.count(); s = st.Next(s + 1)) {
        const TPrepassObj& obj = st.objs[static_cast<size_t>(s)];
        if (obj.inuse && obj.unpacked) return true;
    }
    return false;
}

// With release, each copy written whole is let go at once, so that the copies and the output do
// not both stay whole in memory (a packed member's copy stays: the object stream holds its text).
void WriteObjects(PrepassState& st, Services& services, bool encrypt, RewriteOutput& out,
                  std::vector<OutEntry>& entries, std::vector<PackedMember>* packed, bool release) {
    const int32_t count = st.count();
    // Numbers without an object are left out of the table (entry 0 heads it), so that one high
    // object number does not make a table of millions of free rows. An object whose copy could not
    // be made (its object stream did not decode) is left out the same way.
    entries.push_back({0, 0, 65535, false});
    for (int32_t s = st.Next(1); s < count; s = st.Next(s + 1)) {
        TPrepassObj& obj = st.objs[static_cast<size_t>(s)];
        if (ShowsProgress(obj, s, count)) ShowLoopProgress(services.progress, u"Loop 3::", s, count);
        if (!obj.inuse || obj.data.empty()) continue;
        if (packed != nullptr && obj.unpacked && obj.gen == 0) {
            if (const std::optional<std::string_view> body = PackableBody(obj.data)) {
                const size_t k = packed->size();
                entries.push_back({s, static_cast<int64_t>(k % kMembersPerObjectStream), 0, true,
                                   static_cast<int32_t>(k / kMembersPerObjectStream) + 1});
                packed->push_back({s, *body});
                continue;
            }
        }
        entries.push_back({s, out.Position(), ClampGeneration(obj.gen), true});
        if (encrypt) {
            std::vector<uint8_t> working = obj.data;
            EncryptCopy(st, s, obj.gen, working);
            out.WriteBytes(working);
        } else {
            out.WriteBytes(obj.data);
        }
        out.WriteByte('\r');
        if (release) std::vector<uint8_t>().swap(obj.data);
    }
}

void WriteEncryptionDictionary(const EncryptionState& sec, int32_t number, RewriteOutput& out) {
    const bool r3 = sec.R == 3;
    out.WriteLineCR(std::to_string(number) + " 0 obj");
    out.WriteLineCR("<<");
    out.WriteText("/U (" + EscapeLiteralA(sec.U));
    if (r3) out.WriteText(std::string(16, '\0'));
    out.WriteLineCR(")");
    out.WriteLineCR(r3 ? "/V 2" : "/V 1");
    out.WriteLineCR("/O (" + EscapeLiteralA(sec.O) + ")");
    out.WriteLineCR("/P " + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(sec.P))));
    out.WriteLineCR("/R " + std::to_string(sec.R));
    out.WriteLineCR("/Filter /Standard");
    out.WriteLineCR("/Length " + std::to_string(sec.n * 8));
    out.WriteLineCR(">>");
    out.WriteLineCR("endobj");
}

// The opened file's handler in the state the object encryption reads.
void UseKeptHandler(EncryptionState& sec, const EncryptionState& kept) {
    sec = kept;
    sec.encrypted = true;
}

std::string HexString(std::string_view bytes) { return "<" + BytesToHex(bytes) + ">"; }

// The crypt filter that a kept handler of /V 4 and up names for strings or streams.
std::string FilterName(bool identity) { return identity ? "/Identity" : "/StdCF"; }

// The dictionary of a kept handler (its entries as the opened file had them) or of AES-256.
void WriteKeptEncryptionDictionary(const EncryptionState& sec, int32_t number, RewriteOutput& out) {
    out.WriteLineCR(std::to_string(number) + " 0 obj");
    out.WriteLineCR("<<");
    out.WriteLineCR("/Filter /Standard");
    out.WriteLineCR("/V " + std::to_string(sec.V));
    out.WriteLineCR("/R " + std::to_string(sec.R));
    out.WriteLineCR("/Length " + std::to_string(sec.n * 8));
    out.WriteLineCR("/P " + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(sec.P))));
    out.WriteLineCR("/O " + HexString(sec.O));
    out.WriteLineCR("/U " + HexString(sec.U));
    if (sec.R >= 5) {
        out.WriteLineCR("/OE " + HexString(sec.OE));
        out.WriteLineCR("/UE " + HexString(sec.UE));
        out.WriteLineCR("/Perms " + HexString(sec.Perms));
    }
    if (sec.V >= 4) {
        const bool aes = sec.streamsAES || sec.stringsAES;
        const std::string method = !aes ? "/V2" : sec.R >= 5 ? "/AESV3" : "/AESV2";
        out.WriteLineCR("/CF << /StdCF << /AuthEvent /DocOpen /CFM " + method + " /Length " +
                        std::to_string(sec.R >= 5 ? 32 : sec.n) + " >> >>");
        out.WriteLineCR("/StmF " + FilterName(sec.streamsIdentity));
        out.WriteLineCR("/StrF " + FilterName(sec.stringsIdentity));
    }
    if (!sec.EncryptMetadata) out.WriteLineCR("/EncryptMetadata false");
    out.WriteLineCR(">>");
    out.WriteLineCR("endobj");
}

// One subsection per run of consecutive numbers.
void WriteXRef(const std::vector<OutEntry>& entries, RewriteOutput& out) {
    out.WriteLineCR("xref");
    for (size_t i = 0; i < entries.size();) {
        size_t j = i + 1;
        while (j < entries.size() && entries[j].number == entries[j - 1].number + 1) ++j;
        out.WriteLineCR(std::to_string(entries[i].number) + " " + std::to_string(j - i));
        for (size_t k = i; k < j; ++k) {
            const OutEntry& e = entries[k];
            // 20 bytes a line, formatted in place: a table may hold millions of entries.
            char line[32];
            const int n = std::snprintf(line, sizeof line, "%010lld %05d %c\r\n", static_cast<long long>(e.offset), e.gen,
                                        e.inuse ? 'n' : 'f');
            out.WriteText(std::string_view(line, static_cast<size_t>(n)));
        }
        i = j;
    }
}

// The trailer's entries besides /Size.
std::vector<std::string> TrailerEntries(const PrepassState& st, const std::string& id, bool encrypt,
                                        int32_t encNumber) {
    std::vector<std::string> lines;
    if (st.infoFound) lines.push_back("/Info " + std::to_string(st.infoNum) + " " + std::to_string(st.infoGen) + " R");
    if (st.rootFound) lines.push_back("/Root " + std::to_string(st.rootNum) + " " + std::to_string(st.rootGen) + " R");
    lines.push_back("/ID[" + id + id + "]");
    if (encrypt) lines.push_back("/Encrypt " + std::to_string(encNumber) + " 0 R");
    return lines;
}

void WriteFileEnd(int64_t xrefPos, RewriteOutput& out) {
    out.WriteLineCR("startxref");
    out.WriteLineCR(std::to_string(xrefPos));
    out.WriteLineCR("%%EOF");
}

void WriteTrailer(const PrepassState& st, size_t entryCount, const std::string& id, bool encrypt, int32_t encNumber,
                  int64_t xrefPos, RewriteOutput& out) {
    out.WriteLineCR("trailer");
    out.WriteLineCR("<<");
    out.WriteLineCR("/Size " + std::to_string(entryCount));
    for (const std::string& line : TrailerEntries(st, id, encrypt, encNumber)) out.WriteLineCR(line);
    out.WriteLineCR(">>");
    WriteFileEnd(xrefPos, out);
}

// The members as object streams numbered from first, their entries pointed at them, and the
// table as a cross-reference stream numbered after them.
void WritePackedEnd(const PrepassState& st, const std::vector<PackedMember>& packed, int32_t first,
                    std::vector<OutEntry>& entries, const std::vector<std::string>& trailer, RewriteOutput& out) {
    int32_t number = first;
    for (size_t k = 0; k < packed.size(); k += kMembersPerObjectStream, ++number) {
        const size_t n = std::min(kMembersPerObjectStream, packed.size() - k);
        entries.push_back({number, out.Position(), 0, true});
        out.WriteText(ObjectStreamObject(st.security, number, std::span(packed).subspan(k, n)));
    }
    for (OutEntry& e : entries) {
        if (e.stream > 0 && e.number < first) e.stream += first - 1;
    }
    std::sort(entries.begin(), entries.end(), [](const OutEntry& a, const OutEntry& b) { return a.number < b.number; });
    const int64_t xrefPos = out.Position();
    std::vector<XRefStreamRow> rows;
    rows.reserve(entries.size() + 1);
    for (const OutEntry& e : entries) {
        if (!e.inuse) {
            rows.push_back({e.number, 0, 0, e.gen});
        } else if (e.stream > 0) {
            rows.push_back({e.number, 2, e.stream, e.offset});
        } else {
            rows.push_back({e.number, 1, e.offset, e.gen});
        }
    }
    rows.push_back({number, 1, xrefPos, 0});
    out.WriteText(XRefStreamObject(number, rows, trailer));
    WriteFileEnd(xrefPos, out);
}

// What the plain copy will take: the objects, their headers' line ends and a table row each, and
// room for header, encryption dictionary and trailer. Reserved at once, so that the copy is not
// moved as it grows and holds no spare half when it stays in memory as the file buffer.
size_t ExpectedOutputSize(const PrepassState& st) {
    size_t size = 4096;
    for (int32_t s = st.Next(1); s < st.count(); s = st.Next(s + 1)) {
        const TPrepassObj& obj = st.objs[static_cast<size_t>(s)];
        if (obj.inuse) size += obj.data.size() + 1 + 20;
    }
    return size;
}

void BuildOutput(PrepassState& st, Services& services, const RewriteOptions& options, const std::string& idName,
                 std::vector<uint8_t>& bytes, bool release) {
    bytes.reserve(bytes.size() + ExpectedOutputSize(st));
    RewriteOutput out(bytes);
    const bool packs = PacksObjects(st, options);
    // Object streams need version 1.5: a lower (or no) choice is raised to it, as the save does.
    int version = options.pdfVersionIndex;
    if (packs && (version < 3 || version > 5)) version = 3;
    out.WriteLineCR(VersionLine(version));
    out.WriteText("\x25\xE2\xE3\xCF\xD3");
    out.WriteByte('\r');
    st.security.encrypted = options.encrypt;
    DocumentId id = MakeDocumentId(idName);
    const bool kept = options.encrypt && options.keep != nullptr && options.keep->encrypted;
    if (kept) {
        UseKeptHandler(st.security, *options.keep);
        // Below revision 5 the file key hangs on the first /ID element: it stays the opened file's.
        id.bytes = options.keep->idBytes;
        id.text = HexString(id.bytes);
    } else if (options.encrypt && options.aes256) {
        PrepareRewriteEncryptionR6(st.security, options.userpw, options.ownerpw, PermissionValue(options));
    } else if (options.encrypt) {
        PrepareRewriteEncryption(st.security, PasswordToAnsiBytes(options.userpw),
                                 PasswordToAnsiBytes(options.ownerpw), PermissionValue(options), options.use128,
                                 id.bytes);
    }
    std::vector<OutEntry> entries;
    std::vector<PackedMember> packed;
    WriteObjects(st, services, options.encrypt, out, entries, packs ? &packed : nullptr, release);
    const int32_t encNumber = st.count();
    if (options.encrypt) {
        entries.push_back({encNumber, out.Position(), 0, true});
        if (kept || options.aes256) {
            WriteKeptEncryptionDictionary(st.security, encNumber, out);
        } else {
            WriteEncryptionDictionary(st.security, encNumber, out);
        }
    }
    if (packs) {
        WritePackedEnd(st, packed, encNumber + 1, entries, TrailerEntries(st, id.text, true, encNumber), out);
        return;
    }
    const int64_t xrefPos = out.Position();
    WriteXRef(entries, out);
    const size_t size = entries.empty() ? 0 : static_cast<size_t>(entries.back().number) + 1;
    WriteTrailer(st, size, id.text, options.encrypt, encNumber, xrefPos, out);
}

void ShowCannotCreate(PrepassState& st, Services& services, const std::string& filename) {
    services.messages.show(MessageKind::Error, st.Text(5) + FromUtf8(filename) + u" " + st.Text(56));
}

// An encrypted rewrite without the cipher library would write garbage for every string and
// stream: it is refused with the reason instead.
bool CanEncrypt(Services& services, const RewriteOptions& options) {
    if (!options.encrypt || CiphersAvailable()) return true;
    services.messages.show(MessageKind::Error, CiphersMissingText());
    return false;
}

// After a complete rewrite the file buffer is used up.
void Consume(PrepassState& st) {
    st.buffer.FreeFile();
    st.ready = false;
}

}  // namespace

int RewritePDFFile(PrepassState& state, Services services, const std::string& filename,
                   const RewriteOptions& options) {
    if (!state.ready || !state.buffer.HasFile()) return 0;
    if (!CanEncrypt(services, options)) return 0;
    AtomicFileWriter file;
    if (!file.Create(filename)) {
        ShowCannotCreate(state, services, filename);
        return 0;
    }
    std::vector<uint8_t> bytes;
    // A failed write leaves the pass ready for another try: its copies stay.
    BuildOutput(state, services, options, filename, bytes, false);
    if (!file.Commit(bytes)) {
        ShowCannotCreate(state, services, filename);
        return 0;
    }
    Consume(state);
    return 1;
}

int RewritePDFToMemory(PrepassState& state, Services services, std::vector<uint8_t>& out,
                       const RewriteOptions& options, const std::string& idName) {
    if (!state.ready || !state.buffer.HasFile()) return 0;
    out.clear();
    if (!CanEncrypt(services, options)) return 0;
    // The rewrite reads the object copies only: the whole file goes before the output is made,
    // and each copy once it is written, so that the file, the copies and the output are never
    // all in memory at once.
    Consume(state);
    BuildOutput(state, services, options, idName, out, true);
    return 1;
}

}  // namespace halvora
