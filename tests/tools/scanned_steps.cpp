/*
 * Turns text commands into calls on a ScannedPage, so that test tools can drive the editor without
 * its window. Commands cuts a list into single commands, and RunCommand splits one into a verb and
 * words, checks their number and form and acts on the page. Objects are addressed by their index
 * in charobjs, deleted ones included, and are selected first because deleting and moving work on
 * the selection.
 */
#include "scanned_steps.h"

#include "gui/tools/scanned_typed_text.h"

#include <QString>

#include <cstdlib>
#include <sstream>

namespace halvora::scanned_steps {

namespace {

bool ToInt(const std::string& s, int32_t& v) {
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    // The whole word must be a number, so "12x" fails at *end. The limits also catch overflow,
    // where strtol returns the end of long's range. v is left alone on failure.
    if (s.empty() || *end != '\0' || n < -1000000000L || n > 1000000000L) return false;
    v = static_cast<int32_t>(n);
    return true;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Selects only object i; false when there is none.
bool SelectOnly(ScannedPage& page, int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= page.charobjs.size()) return false;
    page.DeSelectAll();
    page.charobjs[static_cast<size_t>(i)].selected = true;
    return true;
}

}  // namespace

// Runs one command; a message in why when it is not understood.
bool RunCommand(ScannedPage& page, const std::string& cmd, std::string& why) {
    std::istringstream in(cmd);
    std::string verb;
    in >> verb;
    std::vector<std::string> args;
    for (std::string a; in >> a;) args.push_back(a);
    int32_t i = 0, a = 0, b = 0, c = 0;
    // SelectOnly runs as the last condition, so nothing is selected for a malformed command, and
    // an index without an object ends in the "bad command" branch.
    if (verb == "delete" && args.size() == 1 && ToInt(args[0], i) && SelectOnly(page, i)) {
        page.DeleteSelection();
    } else if (verb == "move" && args.size() == 3 && ToInt(args[0], i) && ToInt(args[1], a) && ToInt(args[2], b) &&
               SelectOnly(page, i)) {
        page.MoveSelection(a, b);
        page.DeSelectAll();
    } else if (verb == "type" && args.size() >= 4 && ToInt(args[0], a) && ToInt(args[1], b) && ToInt(args[2], c)) {
        // The text is the rest of the command after the three numbers, spaces inside kept.
        std::istringstream rest(cmd);
        std::string skip;
        // Skips the verb and three numbers: "type 10 50 40 Hello you" leaves " Hello you", which
        // Trim cleans at both ends.
        for (int k = 0; k < 4; ++k) rest >> skip;
        std::string text;
        std::getline(rest, text);
        text = Trim(text);
        TypedTextStyle style;
        style.family = u"Liberation Sans";
        style.cellHeight = c;
        dib mask, colours;
        if (!DrawTypedText(QString::fromStdString(text).toStdU16String(), style, a, b, page.width(), page.height(),
                           mask, colours)) {
            why = "the text cannot be drawn";
            return false;
        }
        page.AddTextObjects(mask, colours);
    } else if (verb == "rotate" && args.size() == 1 && (args[0] == "left" || args[0] == "right")) {
        if (!(args[0] == "left" ? page.RotateLeft() : page.RotateRight())) {
            why = "the page cannot be turned";
            return false;
        }
    } else if (verb == "undo" && args.empty()) {
        page.ReStoreFromUndo();
    } else {
        why = "bad command \"" + cmd + "\"";
        return false;
    }
    return true;
}

std::vector<std::string> Commands(const std::string& list) {
    std::vector<std::string> out;
    std::string one;
    std::istringstream in(list);
    // "undo; ;delete 0" gives two commands. There is no escape, so a typed text cannot contain
    // ";".
    while (std::getline(in, one, ';')) {
        one = Trim(one);
        if (!one.empty()) out.push_back(one);
    }
    return out;
}

}  // namespace halvora::scanned_steps
