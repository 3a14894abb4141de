/*
 * Keeps a process-wide map from resource names to byte views, filled by registration during
 * start-up and searched by exact name. Each access holds the same mutex. ReadEmbeddedResource
 * copies the bytes out and throws when the name is absent.
 */
#include "EmbeddedResources.h"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>

namespace platform {
namespace {

struct ResourceTable {
    std::mutex lock;
    // std::less<> lets find take a string_view without first building a std::string key.
    std::map<std::string, std::string_view, std::less<>> bytesByName;
};

// Built on first use: resources register from static initialisers of other files, whose
// order against this file's is unspecified.
ResourceTable& resourceTable() {
    static ResourceTable table;
    return table;
}

}  // namespace

void RegisterEmbeddedResource(std::string_view name, std::string_view bytes) {
    ResourceTable& table = resourceTable();
    std::lock_guard guard(table.lock);
    table.bytesByName.insert_or_assign(std::string(name), bytes);
}

std::optional<std::string_view> FindEmbeddedResource(std::string_view name) {
    ResourceTable& table = resourceTable();
    std::lock_guard guard(table.lock);
    const auto found = table.bytesByName.find(name);
    if (found == table.bytesByName.end()) return std::nullopt;
    // The view refers to the bytes given at registration; the lock guards only the lookup itself.
    return found->second;
}

std::string ReadEmbeddedResource(std::string_view name) {
    const std::optional<std::string_view> bytes = FindEmbeddedResource(name);
    if (!bytes) throw std::runtime_error(fmt::format("Ressource introuvable : {}", name));
    return std::string(*bytes);
}

}  // namespace platform
