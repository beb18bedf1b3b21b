# The project's own facts, read by the build (CMakeLists.txt, Deployment.cmake)
# and, through ProjectFacts.cmake, by the scripts: its version and the
# deployment defaults a release is built and checked against.
set(PELLORA_PROJECT_VERSION 0.5.1)
set(PELLORA_DEFAULT_SERVICE_ORIGIN "https://pellora.app")
# minisign public key (Base64 of the two-line public-key file) that signs update packages.
set(PELLORA_DEFAULT_UPDATER_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEEyQkY2RTk2RjkyRENBNzgKUldSNHlpMzVsbTYvb2x6K2NSV1NiV090a2k0SkprTyswaVBCd2gxbDd0b3RFVTJEbVVaUUdqSXgK")
