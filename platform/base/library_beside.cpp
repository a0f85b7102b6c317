#include "platform/base/library_beside.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace platform {

void* OpenLibraryBeside(const void* anchor, const char* file, int flags) {
  Dl_info holder{};
  if (dladdr(anchor, &holder) != 0 && holder.dli_fname != nullptr) {
    const std::string path = (std::filesystem::path(holder.dli_fname).parent_path() / file).string();
    if (void* library = dlopen(path.c_str(), flags)) return library;
  }
  return dlopen(file, flags);
}

}  // namespace platform
