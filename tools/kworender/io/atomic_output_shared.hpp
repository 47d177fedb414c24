// What the POSIX and the Windows halves of AtomicOutput share (atomic_output.cpp holds it).
#pragma once

#include <cerrno>
#include <filesystem>
#include <string>

namespace kworender::io::atomic_output_shared {

// A short name, so that it fits beside any target whose own name fits.
inline constexpr const char* TEMPORARY_STEM = ".kworender-";

std::string error_text(int error = errno);

// The folder a file is in, "." for a bare name.
std::filesystem::path directory_of(const std::filesystem::path& file);

// The target as given, "-" (standard output) for an empty -o.
std::string target_named(const std::string& target);

// The tests' hook (set_before_replace_hook), when set.
void before_replace();

} // namespace kworender::io::atomic_output_shared
