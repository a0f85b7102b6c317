// Run-time binding of the MP3 encoder library, counted across component instances.
//
// The first load tries the library by name (the program's own library path), then the
// path of the setting INSTPATH in section [VarnDec] of VarnRipper.ini, whose default is the
// program folder. All nine entry points must bind, else the library is released again.
#pragma once

#include <string>

#include "ripper/encoder/mpge_api.h"

namespace ripper {

inline constexpr const char* kEncoderLibraryName = "libvarndec.so";

struct EncoderEntryPoints {
  MpgeInitializeWorkFn initializeWork = nullptr;
  MpgeSetConfigureFn setConfigure = nullptr;
  MpgeGetConfigureFn getConfigure = nullptr;
  MpgeDetectConfigureFn detectConfigure = nullptr;
  MpgeProcessFrameFn processFrame = nullptr;
  MpgeCloseCoderFn closeCoder = nullptr;
  MpgeEndCoderFn endCoder = nullptr;
  MpgeGetUnitStatesFn getUnitStates = nullptr;
  MpgeGetVersionFn getVersion = nullptr;
};

// True when the library is (now) bound; every success must be matched by UnloadEncoderLibrary.
bool LoadEncoderLibrary();
void UnloadEncoderLibrary();
// The bound entry points (all null while unbound).
EncoderEntryPoints EncoderEntries();
// The path taken from the setting when the library was found there, else empty.
std::string EncoderSettingPath();
// Current use count (for tests).
int EncoderLibraryUseCount();

}  // namespace ripper
