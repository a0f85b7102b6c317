// The source player classes built into the library.
#pragma once

#include "engine/facade/source_selection.h"

// Makes a new source player with one reference, or null.
using SourceFactory = IVMPlayer* (*)();

// The factory of a kind, or null while that source class is not part of the build.
SourceFactory FindSourceFactory(SourceKind kind);
