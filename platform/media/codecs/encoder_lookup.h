// Which encoders the codec library has, by libavcodec name. The codec lists take it as a
// parameter so tests can describe another installation.
#pragma once

#include <functional>

using EncoderLookup = std::function<bool(const char* encoderName)>;

bool LibavcodecHasEncoder(const char* encoderName);
