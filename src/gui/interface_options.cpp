/*
 * Creates the main window's language, style, icon and hint helpers and carries their state between
 * the menus and the program options. The helpers are made first and later looked up through the
 * form, so applying or storing skips one that is not found. Applying settles the language first,
 * then marks the menus, and translates the windows last.
 */
#include "gui/interface_options.h"

#include "gui/languages.h"
#include "gui/main_form.h"
#include "gui/menu_icons.h"
#include "gui/styles.h"
#include "gui/translate_components.h"
#include "model/document_state.h"

namespace halvora {

void InstallInterfaceLook(TMainForm& form) {
    new LanguageMenu(form);
    new StyleMenu(form);
    new MenuIcons(form);
    new HintTranslator(form, form.doc().translation);
}

namespace {

// Whether the dictionary holds any text in the language's column.
bool DictionaryHasLanguage(const Translation& translation, int32_t language) {
    // Tested before the cast below, where a negative number would turn into a huge index.
    if (language < 0 || language >= kTranslationColumns) return false;
    for (const TTranslationEntry& entry : translation.TranslationDictionary)
        if (!entry.columns[static_cast<size_t>(language)].empty()) return true;
    return false;
}

}  // namespace

void ApplyInterfaceOptions(TMainForm& form) {
    TOptions& options = form.doc().program.options;
    // Without a dictionary for the chosen language every text stays English; the Language menu
    // then ticks English, the language the user sees.
    Translation& shown = form.doc().translation;
    // Number 0 is English and needs no check. The reset must come before the menus are marked,
    // since MarkStoredLanguage reads languageaction; LanguageEnglish2 is kept and still decides
    // between the two English items.
    if (shown.TranslationLanguage != 0 && !DictionaryHasLanguage(shown, shown.TranslationLanguage)) {
        shown.TranslationLanguage = 0;
        options.languagesetto = 0;
        options.languageaction = 0;
    }
    if (LanguageMenu* languages = FormLanguageMenu(form)) languages->MarkStoredLanguage(options);
    if (StyleMenu* styles = FormStyleMenu(form)) styles->MarkStoredStyle(options);
    if (MenuIcons* icons = FormMenuIcons(form)) icons->ApplyStoredOptions(options);
    Translation& translation = form.doc().translation;
    if (translation.TranslationLanguage != 0) TranslateAllWindows(translation);
}

void StoreInterfaceOptions(TMainForm& form) {
    TOptions& options = form.doc().program.options;
    if (LanguageMenu* languages = FormLanguageMenu(form)) languages->StoreLanguage(options);
    if (StyleMenu* styles = FormStyleMenu(form)) styles->StoreStyle(options);
    if (MenuIcons* icons = FormMenuIcons(form)) icons->StoreOptions(options);
}

}  // namespace halvora
