// Named binary resources compiled into the executable (cmake/EmbedResource.cmake generates
// their sources), read back byte for byte by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Called by each generated resource source while the program starts. `bytes` must stay valid
// for the whole run; a name registered again replaces the earlier bytes.
void RegisterEmbeddedResource(std::string_view name, std::string_view bytes);

// The bytes of the resource, or nothing when the executable carries no resource of that name.
// Names are matched exactly.
std::optional<std::string_view> FindEmbeddedResource(std::string_view name);

// A copy of the resource's bytes; std::runtime_error naming the resource when it is missing.
std::string ReadEmbeddedResource(std::string_view name);

}  // namespace platform
