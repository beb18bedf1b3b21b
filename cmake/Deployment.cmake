# Deployment values: every one has a working default and can be overridden at configure time.
# A release is built as a version newer than the project's (scripts/release sets it); any
# other build is the project's version.
set(PELLORA_RELEASE_VERSION "" CACHE STRING "Version a release is built as (empty: the project's)")
if(PELLORA_RELEASE_VERSION STREQUAL "")
    set(PELLORA_VERSION "${PROJECT_VERSION}")
elseif(PELLORA_RELEASE_VERSION MATCHES "^(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)$")
    set(PELLORA_VERSION "${PELLORA_RELEASE_VERSION}")
else()
    message(FATAL_ERROR "PELLORA_RELEASE_VERSION '${PELLORA_RELEASE_VERSION}' is not MAJOR.MINOR.PATCH")
endif()
option(PELLORA_RELEASE "Release build: load pages from the HTTPS service origin" OFF)
option(PELLORA_SELF_UPDATE "Offer and install updates (OFF where a package manager updates)" ON)
set(PELLORA_SERVICE_ORIGIN "https://pellora.app" CACHE STRING "The service's web origin (HTTPS)")
set(PELLORA_DEV_ORIGIN "http://localhost:3000" CACHE STRING "Development service origin")
# minisign public key (base64 of the two-line public-key file) that signs update packages.
set(PELLORA_UPDATER_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEEyQkY2RTk2RjkyRENBNzgKUldSNHlpMzVsbTYvb2x6K2NSV1NiV090a2k0SkprTyswaVBCd2gxbDd0b3RFVTJEbVVaUUdqSXgK"
    CACHE STRING "Updater public key")
set(PELLORA_TESSDATA_SIZE "4113088" CACHE STRING "Byte length of the published eng.traineddata")
set(PELLORA_TESSDATA_SHA256 "7d4322bd2a7749724879683fc3912cb542f19906c83bcc1a52132556427170b2"
    CACHE STRING "SHA-256 of the published eng.traineddata")

# What a release loads, and the updates it takes, come over HTTPS only.
if(PELLORA_RELEASE AND NOT PELLORA_SERVICE_ORIGIN MATCHES "^https://[^/]+$")
    message(FATAL_ERROR "a release build loads from HTTPS only: PELLORA_SERVICE_ORIGIN "
                        "'${PELLORA_SERVICE_ORIGIN}' is not https://HOST")
endif()
if(PELLORA_RELEASE)
    set(PELLORA_PAGE_ORIGIN "${PELLORA_SERVICE_ORIGIN}")
else()
    set(PELLORA_PAGE_ORIGIN "${PELLORA_DEV_ORIGIN}")
endif()
string(REGEX REPLACE "^[a-z]+://([^/:]+).*$" "\\1" _pellora_host "${PELLORA_SERVICE_ORIGIN}")
string(REPLACE "." ";" _pellora_labels "${_pellora_host}")
list(REVERSE _pellora_labels)
list(JOIN _pellora_labels "." PELLORA_IDENTIFIER)
string(APPEND PELLORA_IDENTIFIER ".desktop")
if(PELLORA_RELEASE)
    set(PELLORA_RELEASE_BOOL true)
else()
    set(PELLORA_RELEASE_BOOL false)
endif()
if(PELLORA_SELF_UPDATE)
    set(PELLORA_SELF_UPDATE_BOOL true)
else()
    set(PELLORA_SELF_UPDATE_BOOL false)
endif()
