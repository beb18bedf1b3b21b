#pragma once
// Keys and signatures made with the minisign command-line tool, as a publisher
// would make them. Paths are the tests' own.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/files.hpp"

namespace pellora::test {

inline void run_minisign(const std::string& arguments) {
    const std::string command = "minisign " + arguments + " > /dev/null 2>&1 < /dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

inline std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// A key pair without a password.
inline void make_minisign_key(const std::filesystem::path& public_key,
                              const std::filesystem::path& secret_key) {
    run_minisign("-G -f -W -p " + quoted(public_key) + " -s " + quoted(secret_key));
}

// The text of the signature file of `file` by `secret_key` with the trusted
// comment `comment` (minisign's own when empty), also left as `file`.minisig.
inline std::string minisign_sign(const std::filesystem::path& secret_key,
                                 const std::filesystem::path& file,
                                 const std::string& comment = {}) {
    const std::filesystem::path signature = file.string() + ".minisig";
    run_minisign("-S -s " + quoted(secret_key) + " -m " + quoted(file) + " -x " +
                 quoted(signature) + (comment.empty() ? "" : " -t '" + comment + "'"));
    return read_file(signature);
}

}  // namespace pellora::test
