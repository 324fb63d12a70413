// Little CMS, opened at the first colour-managed conversion or profile instead of at start-up: a
// run that converts no colour through a profile (a text export, most command-line runs) loads it
// not at all.
#pragma once

#include <lcms2.h>

namespace halvora {

struct LittleCmsFunctions {
    decltype(&cmsCreateContext) createContext = nullptr;
    decltype(&cmsDeleteContext) deleteContext = nullptr;
    decltype(&cmsSetLogErrorHandlerTHR) setLogErrorHandler = nullptr;
    decltype(&cmsOpenProfileFromFileTHR) openProfileFromFile = nullptr;
    decltype(&cmsGetColorSpace) getColorSpace = nullptr;
    decltype(&cmsCreate_sRGBProfileTHR) createSrgbProfileIn = nullptr;
    decltype(&cmsCreate_sRGBProfile) createSrgbProfile = nullptr;
    decltype(&cmsCreateTransformTHR) createTransform = nullptr;
    decltype(&cmsDeleteTransform) deleteTransform = nullptr;
    decltype(&cmsDoTransform) doTransform = nullptr;
    decltype(&cmsCloseProfile) closeProfile = nullptr;
    decltype(&cmsSetProfileVersion) setProfileVersion = nullptr;
    decltype(&cmsSaveProfileToMem) saveProfileToMem = nullptr;
    // All of them are there; otherwise none is used and callers behave as without a profile.
    bool complete = false;
};

const LittleCmsFunctions& LittleCms();

}  // namespace halvora
