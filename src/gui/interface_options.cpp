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

void ApplyInterfaceOptions(TMainForm& form) {
    const TOptions& options = form.doc().program.options;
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
