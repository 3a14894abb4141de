# The public key that downloaded program files must be signed for. A build given
# -DORVANTA_UPDATE_PUBLIC_KEY=<PEM file> compiles its text in (update::EmbeddedUpdatePublicKey);
# without it the build embeds none. The source holding it is ORVANTA_UPDATE_PUBLIC_KEY_SOURCE,
# written at configure time; editing the PEM file configures again and rebuilds it.

set(ORVANTA_UPDATE_PUBLIC_KEY "" CACHE FILEPATH
    "PEM file of the Ed25519 public key that downloaded program files are checked against")

set(ORVANTA_UPDATE_PUBLIC_KEY_SOURCE "${PROJECT_BINARY_DIR}/generated/UpdatePublicKey.cpp")

if(ORVANTA_UPDATE_PUBLIC_KEY)
  get_filename_component(orvanta_update_key_file "${ORVANTA_UPDATE_PUBLIC_KEY}" ABSOLUTE)
  if(NOT EXISTS "${orvanta_update_key_file}")
    message(FATAL_ERROR "ORVANTA_UPDATE_PUBLIC_KEY: ${orvanta_update_key_file} does not exist")
  endif()
  file(READ "${orvanta_update_key_file}" orvanta_update_key_pem)
  # A build that embeds something else than a public key would refuse every update it fetches.
  if(NOT orvanta_update_key_pem MATCHES "^-----BEGIN PUBLIC KEY-----\r?\n[A-Za-z0-9+/=\r\n]+-----END PUBLIC KEY-----\r?\n?$")
    message(FATAL_ERROR "ORVANTA_UPDATE_PUBLIC_KEY: ${orvanta_update_key_file} is not a PEM public key")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${orvanta_update_key_file}")
  set(ORVANTA_UPDATE_KEY_ORIGIN "${orvanta_update_key_file}")
  set(ORVANTA_UPDATE_KEY_LITERAL "R\"PEM(${orvanta_update_key_pem})PEM\"")
  message(STATUS "Update public key: ${orvanta_update_key_file}")
else()
  set(orvanta_update_key_file "")
  set(ORVANTA_UPDATE_KEY_ORIGIN "none, ORVANTA_UPDATE_PUBLIC_KEY is empty")
  set(ORVANTA_UPDATE_KEY_LITERAL "{}")
  message(STATUS "Update public key: none")
endif()

# The absolute path of the key file embedded, empty for none.
set(ORVANTA_UPDATE_PUBLIC_KEY_FILE "${orvanta_update_key_file}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/UpdatePublicKey.cpp.in"
               "${ORVANTA_UPDATE_PUBLIC_KEY_SOURCE}" @ONLY)
