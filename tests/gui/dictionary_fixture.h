// A translation dictionary for the window tests, written where the program reads it first: the
// user folder. The file is removed again when the fixture ends, so other tests start without it.
#pragma once

#include "foundation/length_prefixed_string.h"
#include "foundation/translation.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace halvora::testing {

// English and German texts of one entry; the other columns stay empty.
using DictionaryEntry = std::pair<std::u16string, std::u16string>;

// The main window's menus, tabs and tools in German.
inline const std::vector<DictionaryEntry> kGermanWindow = {
    {u"File", u"Datei"},           {u"Advanced", u"Erweitert"},     {u"Color", u"Farbe"},
    {u"Selection", u"Auswahl"},    {u"Edit", u"Bearbeiten"},        {u"View", u"Ansicht"},
    {u"Page", u"Seite"},           {u"Options", u"Optionen"},       {u"Menu style", u"Men\u00fcstil"},
    {u"Language", u"Sprache"},     {u"Help", u"Hilfe"},             {u"Open PDF file", u"PDF-Datei \u00f6ffnen"},
    {u"Pages", u"Seiten"},         {u"Bookmarks", u"Lesezeichen"},  {u"Save PDF file", u"PDF-Datei speichern"},
    {u"Information", u"Information"}, {u"Security", u"Sicherheit"}, {u"Pointer", u"Zeiger"},
    {u"Zoom", u"Lupe"},            {u"Add text", u"Text hinzuf\u00fcgen"}, {u"Add picture", u"Bild hinzuf\u00fcgen"},
    {u"Open...", u"\u00d6ffnen..."}, {u"Save", u"Speichern"},      {u"Quit", u"Beenden"},
    {u"Translate", u"\u00dcbersetzen"}, {u"Back...", u"Zur\u00fcck..."}, {u"Find", u"Suchen"},
    {u"Delete row", u"Zeile l\u00f6schen"}, {u"First column is fixed", u"Erste Spalte fest"},
};

// Writes a dictionary file of these entries.
inline void WriteDictionary(const std::filesystem::path& file, const std::vector<DictionaryEntry>& entries) {
    std::filesystem::create_directories(file.parent_path());
    std::ostringstream out;
    WriteInt32LE(out, kTranslationColumns);
    WriteInt32LE(out, static_cast<int32_t>(entries.size()));
    for (const auto& [english, german] : entries) {
        BlockWriteWideString(out, english);
        BlockWriteWideString(out, german);
        for (int c = 2; c < kTranslationColumns; ++c) BlockWriteWideString(out, u"");
    }
    std::ofstream(file, std::ios::binary) << out.str();
}

class UserDictionary {
public:
    explicit UserDictionary(const std::vector<DictionaryEntry>& entries) { WriteDictionary(path(), entries); }
    ~UserDictionary() {
        std::error_code ignored;
        std::filesystem::remove(path(), ignored);
    }
    UserDictionary(const UserDictionary&) = delete;
    UserDictionary& operator=(const UserDictionary&) = delete;

    static std::filesystem::path path() {
        return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Vorlund" / "Halvora 3" / kTranslationFileName;
    }
};

}  // namespace halvora::testing
