/*
 * Resolves the Little CMS functions for contexts, profiles and transforms at the first call of
 * LittleCms() and shares one read-only table among its callers.
 */
#include "platform/little_cms.h"

#include "platform/lazy_library.h"

namespace halvora {

const LittleCmsFunctions& LittleCms() {
    static const LittleCmsFunctions functions = [] {
        static LazyLibrary library("liblcms2.so.2");
        LittleCmsFunctions f;
        // The two sRGB members differ in their arguments: createSrgbProfileIn gets the THR
        // variant, which takes a context, and createSrgbProfile the one that takes none.
        f.complete = library.Load(f.createContext, "cmsCreateContext") &&
                     library.Load(f.deleteContext, "cmsDeleteContext") &&
                     library.Load(f.setLogErrorHandler, "cmsSetLogErrorHandlerTHR") &&
                     library.Load(f.openProfileFromFile, "cmsOpenProfileFromFileTHR") &&
                     library.Load(f.getColorSpace, "cmsGetColorSpace") &&
                     library.Load(f.createSrgbProfileIn, "cmsCreate_sRGBProfileTHR") &&
                     library.Load(f.createSrgbProfile, "cmsCreate_sRGBProfile") &&
                     library.Load(f.createTransform, "cmsCreateTransformTHR") &&
                     library.Load(f.deleteTransform, "cmsDeleteTransform") &&
                     library.Load(f.doTransform, "cmsDoTransform") &&
                     library.Load(f.closeProfile, "cmsCloseProfile") &&
                     library.Load(f.setProfileVersion, "cmsSetProfileVersion") &&
                     library.Load(f.saveProfileToMem, "cmsSaveProfileToMem");
        // An incomplete table is kept as well: a library installed while the program runs is not
        // looked for again until the next start.
        return f;
    }();
    return functions;
}

}  // namespace halvora
