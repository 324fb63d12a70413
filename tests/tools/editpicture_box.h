// editpicture: a message box that opens where an editor was expected (a picture that cannot be
// decoded). Its text is kept for the result line and the box is confirmed, so that the run ends.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <string>

// Exit status of a run that met a message box instead of the editor; OUT is not written.
inline constexpr int kEditPictureMessageShown = 3;

// True when the active modal window is a message box; text receives its text.
inline bool AnswerMessageBox(std::string& text) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return false;
    text = box->text().toStdString();
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
    else box->reject();
    return true;
}

// The text as a JSON string.
inline std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}

// The result line: the picture's object, whether it went back, whether the document is modified,
// and the text of a message box met instead of the editor.
inline void PrintEditPictureResult(long long object, bool back, bool modified, const std::string& message) {
    std::string line = "{\"object\": " + std::to_string(object) + ", \"written_back\": " + (back ? "true" : "false") +
                       ", \"modified\": " + (modified ? "true" : "false");
    if (!message.empty()) line += ", \"message\": " + JsonString(message);
    std::printf("%s}\n", line.c_str());
}
