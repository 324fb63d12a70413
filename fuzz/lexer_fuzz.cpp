// Fuzz target for the lexer, the parsed-object stack and the string decoders: every reading loop
// must end, keep its position within one step past the buffer, and never read outside it.
#include "model/file_buffer.h"
#include "model/parsed_object_stack.h"
#include "pdf/file/pdf_string.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using halvora::FileBuffer;
using halvora::ParsedObjectStack;

// A reading loop that stops moving forward would hang the readers that call it.
void RequireProgress(int32_t before, const FileBuffer& fb) {
    if (fb.fpos <= before || fb.fpos > fb.flen + 1) std::abort();
}

void Tokens(FileBuffer& fb) {
    fb.SetLexPos(0);
    while (fb.fpos <= fb.flen) {
        const int32_t before = fb.fpos;
        const std::string t = fb.ReadToken();
        RequireProgress(before, fb);
        halvora::InterPretString(t);
        if (!t.empty() && t[0] == '/') halvora::UnescapeName(t);
    }
    fb.SetLexPos(0);
    while (fb.fpos <= fb.flen) {
        const int32_t before = fb.fpos;
        fb.ReadIntToken();
        RequireProgress(before, fb);
    }
}

void RawWords(FileBuffer& fb) {
    fb.SetLexPos(0);
    while (fb.fpos <= fb.flen) {
        const int32_t before = fb.fpos;
        fb.ReadRawWord();
        RequireProgress(before, fb);
    }
}

void StepsBack(FileBuffer& fb) {
    fb.SetLexPos(fb.flen);
    while (fb.fpos > 0) {
        const int32_t before = fb.fpos;
        fb.StepBackToken();
        if (fb.fpos >= before || fb.fpos < 0) std::abort();
        const int32_t at = fb.fpos;
        fb.MatchLexString("%%EOF");
        fb.SetLexPos(at);
    }
}

void Operands(FileBuffer& fb) {
    fb.SetLexPos(0);
    while (fb.fpos < fb.flen) {
        const int32_t before = fb.fpos;
        const std::string op = fb.ReadContentOperand();
        RequireProgress(before, fb);
        if (!op.empty() && (op[0] == '(' || op[0] == '<')) halvora::InterPretString(op);
    }
}

// Recorded positions are what the writer splices at; they must lie in the buffer.
void CheckEntries(ParsedObjectStack& stack, const FileBuffer& fb) {
    stack.dirs.First();
    while (stack.dirs.WhileNext()) {
        const halvora::TDirEntry& e = *stack.adir;
        if (e.keypos < 0 || e.keypos > e.valuepos || e.valuepos > fb.flen + 1 || e.endpos > fb.flen + 1)
            std::abort();
        if (stack.TokenCount() == 0) std::abort();
        for (size_t n = 0; n <= stack.TokenCount(); ++n) halvora::InterPretString(stack.Token(n));
    }
}

void Parses(FileBuffer& fb, bool arrays) {
    fb.SetLexPos(0);
    ParsedObjectStack stack;
    while (fb.fpos <= fb.flen) {
        const int32_t before = fb.fpos;
        if (arrays)
            stack.ParseArray(fb);
        else
            stack.ParseDictionary(fb);
        RequireProgress(before, fb);
        CheckEntries(stack, fb);
        stack.FreeParsedObject();
        stack.er = false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy so that any read past the end is caught by the address sanitizer.
    std::vector<uint8_t> bytes(data, data + size);
    FileBuffer fb;
    fb.Load(std::move(bytes));
    Tokens(fb);
    RawWords(fb);
    StepsBack(fb);
    Operands(fb);
    Parses(fb, false);
    Parses(fb, true);
    halvora::InterPretString(std::string(reinterpret_cast<const char*>(data), size));
    halvora::UnescapeName(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
