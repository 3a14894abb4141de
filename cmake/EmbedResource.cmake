# Compiles a file into a target as a named resource that platform/EmbeddedResources reads back
# byte for byte:
#
#   orvanta_embed_resource(<target> <resource name> <file>)
#
# The source holding the bytes is written at build time, so editing the file rebuilds it.
# Run as a script (cmake -DRESOURCE_NAME=... -DINPUT=... -DOUTPUT=... -P this file), this file
# writes that source.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x[0-9a-f][0-9a-f]," 16 sixteen_bytes)
  string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n    " bytes "${bytes}")
  # The closing 0 keeps the array non-empty for an empty file; it is not part of the resource.
  file(WRITE "${OUTPUT}"
"// Generated at build time from ${INPUT}: the resource \"${RESOURCE_NAME}\".
#include <string_view>

#include \"platform/EmbeddedResources.h\"

namespace {

constexpr unsigned char Bytes[] = {
    ${bytes}0};

[[maybe_unused]] const bool Registered = [] {
    platform::RegisterEmbeddedResource(
        \"${RESOURCE_NAME}\", std::string_view(reinterpret_cast<const char*>(Bytes), ${byte_count}));
    return true;
}();

}  // namespace
")
  return()
endif()

function(orvanta_embed_resource target name file)
  if(NOT name MATCHES "^[A-Za-z0-9_]+$")
    message(FATAL_ERROR "orvanta_embed_resource: resource name '${name}' must be letters, digits and _")
  endif()
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_Resource.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DRESOURCE_NAME=${name}" "-DINPUT=${file}" "-DOUTPUT=${output}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    DEPENDS "${file}" "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    COMMENT "Embedding ${file} as resource ${name} of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
