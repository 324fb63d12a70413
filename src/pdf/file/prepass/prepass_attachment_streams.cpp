// Attached files under their own crypt filter (/EFF). A stream is an attached file when an
// attachment entry names it in /EF, as other readers decide; its dictionary need not say
// /Type /EmbeddedFile. Attachment entries may sit in object streams, so they are looked for
// once every object has a plain copy; the attached files the first pass decrypted under /StmF
// are then copied from the file again and decrypted under /EFF.
#include "pdf/file/prepass/prepass_steps.h"

namespace halvora {

namespace {

std::string NextToken(PrepassBuffer& b) {
    std::string token;
    while (token.empty() && !b.AtEnd()) token = b.PrepassReadTokenText();
    return token;
}

// The object numbers of the "n g R" references among the tokens.
void AddReferences(const std::vector<std::string>& tokens, std::set<int32_t>& out) {
    for (size_t i = 2; i < tokens.size(); ++i) {
        int32_t number = 0, gen = 0;
        if (tokens[i] == "R" && ParsePrepassInt(tokens[i - 2], number) && ParsePrepassInt(tokens[i - 1], gen)) {
            out.insert(number);
        }
    }
}

// The tokens of the dictionary whose "<<" was just read, up to its ">>" (nested ones included).
std::vector<std::string> DictionaryTokens(PrepassBuffer& b) {
    std::vector<std::string> tokens;
    for (int depth = 1; depth > 0 && !b.AtEnd();) {
        std::string token = NextToken(b);
        if (token == "<<") ++depth;
        if (token == ">>") --depth;
        if (token == "stream" || token == ">stream") break;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Reads one object's copy up to its stream data: the references of each /EF dictionary written
// in place go to `streams`, the numbers of /EF dictionaries given by reference to `dictionaries`.
void ScanForEF(PrepassState& st, TPrepassObj& obj, std::set<int32_t>& streams, std::set<int32_t>& dictionaries) {
    PrepassBlockScope scope(st.buffer, obj.data);
    PrepassBuffer& b = st.buffer;
    while (!b.AtEnd()) {
        const std::string token = NextToken(b);
        if (token == "stream" || token == ">stream") return;
        if (token != "/EF") continue;
        const int32_t at = b.PrepassGetPos();
        const std::string first = NextToken(b);
        if (first == "<<") {
            AddReferences(DictionaryTokens(b), streams);
            continue;
        }
        const std::vector<std::string> ref = {first, NextToken(b), NextToken(b)};
        AddReferences(ref, dictionaries);
        if (ref[2] != "R") b.PrepassSetPos(at);
    }
}

// The references in the first dictionary of an object's copy.
void AddDictionaryReferences(PrepassState& st, TPrepassObj& obj, std::set<int32_t>& out) {
    PrepassBlockScope scope(st.buffer, obj.data);
    PrepassBuffer& b = st.buffer;
    while (!b.AtEnd()) {
        const std::string token = NextToken(b);
        if (token == "<<") {
            AddReferences(DictionaryTokens(b), out);
            return;
        }
        if (token == "stream" || token == ">stream") return;
    }
}

}  // namespace

void DecryptAttachmentStreams(PrepassRun& run) {
    PrepassState& st = run.st;
    const EncryptionState& security = st.security;
    // Without a filter of their own, attached files follow /StmF, which the first pass used.
    if (!security.encrypted || security.EFF.empty() || security.EFF == security.StmF) return;
    std::set<int32_t> streams, dictionaries;
    for (int32_t s = st.Next(0); s < st.count(); s = st.Next(s + 1)) {
        TPrepassObj& obj = st.objs[static_cast<size_t>(s)];
        if (obj.inuse && !obj.data.empty()) ScanForEF(st, obj, streams, dictionaries);
    }
    for (const int32_t d : dictionaries) {
        if (d <= 0 || d >= st.count()) continue;
        TPrepassObj& obj = st.objs[static_cast<size_t>(d)];
        if (obj.inuse && !obj.data.empty()) AddDictionaryReferences(st, obj, streams);
    }
    if (!streams.empty()) CopyAttachmentsAgain(run, streams);
}

}  // namespace halvora
